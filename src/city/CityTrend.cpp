#include "city/cCity.h"

bool cCity::takeTrend(const QString& content) {
  RawTrend = content;
  return true;
}

void cCity::adoptTrend() { m_pendingTrend.reset(); }

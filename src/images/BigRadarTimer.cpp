/*
 * Builds the viewers' timer switched off; its owner must start it.
 */
#include "images/BigRadarTimer.h"

BigRadarTimer::BigRadarTimer(const QString& name, QObject* parent) : Timer(parent) {
  Constructor();
  setObjectName(name);
  SetMode(ModeOff);
  SetPeriod(1000);
}

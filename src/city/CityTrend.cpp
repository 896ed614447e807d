#include "city/TrendData.h"
#include "city/cCity.h"

namespace {
std::shared_ptr<TrendData> newTable() {
  auto table = std::make_shared<TrendData>();
  table->TableMin = 999;
  table->TableMax = kMissingValue;
  return table;
}
} // namespace

bool cCity::takeTrend(const QString& content) {
  // A separate table, so that an answer without rows leaves the city's table
  // and text as they were.
  auto table = newTable();
  table->BreakItDown(content);
  if (table->TrendTable.isEmpty()) return false;
  m_pendingTrend = std::move(table);
  RawTrend = content;
  return true;
}

void cCity::adoptTrend() {
  if (m_pendingTrend) {
    MyTrendData = std::move(m_pendingTrend);
    m_pendingTrend.reset();
    return;
  }
  // The step did not request: the stored text is parsed again.
  if (!MyTrendData) MyTrendData = newTable();
  MyTrendData->BreakItDown(RawTrend);
}

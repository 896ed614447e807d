#include "app/UpdateSchedule.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "platform/ErrorReport.h"

#include <QtGlobal>
#include <cmath>

namespace UpdateSchedule {

Date NextGridTime(const Date& now, int minute, int intervalMinutes) {
  if (intervalMinutes <= 0) intervalMinutes = 60;
  // Whole seconds in 64 bits: any int minute and interval fit with room to
  // spare, and k comes from one division, so no setting can make this loop.
  const qint64 nowSeconds = qint64(std::floor(now.TotalSeconds()));
  const qint64 currentMinute = nowSeconds - qint64(now.Second());
  const qint64 limit = currentMinute + 60;
  const qint64 previousHour = currentMinute - qint64(now.Minute()) * 60 - 3600;
  const qint64 step = qint64(intervalMinutes) * 60;
  qint64 candidate = previousHour + qint64(minute) * 60;
  // A minute far past the hour (a week, or the largest whole number a file
  // can hold) would put the next update that far away and so stop every
  // automatic update without a word. Taken modulo the interval it lies on
  // the same grid, so a time already within one interval stays the same.
  if (candidate >= limit + step) {
    const qint64 phase = ((qint64(minute) % intervalMinutes) + intervalMinutes) % intervalMinutes;
    candidate = previousHour + phase * 60;
  }
  if (candidate < limit) {
    const qint64 k = (limit - candidate + step - 1) / step;
    candidate += k * step;
  }
  return Date::FromTotalSeconds(double(candidate));
}

} // namespace UpdateSchedule

void App::CalcAppUpdateDate() {
  ErrorReport::Guarded(QStringLiteral("app:CalcAppUpdateDate"), [&] {
    NextAutoUpdateDate =
        UpdateSchedule::NextGridTime(Date(), GlobalStuff::UpdMinute, GlobalStuff::UpdInterval);
  });
}

#include "app/UpdateSchedule.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "platform/ErrorReport.h"

#include <cmath>

namespace UpdateSchedule {

Date NextGridTime(const Date& now, int minute, int intervalMinutes) {
  if (intervalMinutes <= 0) intervalMinutes = 60;
  Date current = now;
  current.SetSecond(0);
  const double limit = current.TotalSeconds() + 60;
  Date candidate = current;
  candidate.SetHour(candidate.Hour() - 1);
  candidate.SetMinute(minute);
  // Arithmetic instead of stepping: any minute or interval ends at once.
  const double step = double(intervalMinutes) * 60;
  double t = candidate.TotalSeconds();
  if (t < limit) t += std::ceil((limit - t) / step) * step;
  return Date::FromTotalSeconds(t);
}

} // namespace UpdateSchedule

void App::CalcAppUpdateDate() {
  ErrorReport::Guarded(QStringLiteral("app:CalcAppUpdateDate"), [&] {
    NextAutoUpdateDate =
        UpdateSchedule::NextGridTime(Date(), GlobalStuff::UpdMinute, GlobalStuff::UpdInterval);
  });
}

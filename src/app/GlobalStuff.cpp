#include "app/GlobalStuff.h"

#include "app/UiHooks.h"
#include "platform/ErrorReport.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtGlobal>

namespace GlobalStuff {

QString LogFilePath() { return Log::FilePath(); }

void WriteToConsole(const QString& message) { Log::Write(message); }

void ShowStandardAlert(const QString& message, const QString& explanation, bool flag) {
  Q_UNUSED(flag);
  if (UiHooks::ShowAlert) UiHooks::ShowAlert(message, explanation);
}

void CalcUTCOffset() { UTCOffset = Clock::UTCOffsetMinutes(); }

std::optional<Date> UTCDateToLocal(const std::optional<Date>& utcDate) {
  return ErrorReport::Guarded(
      QStringLiteral("app:UTCDatetoLocal"), std::optional<Date>(), [&]() -> std::optional<Date> {
        Date out = utcDate ? Date::FromTotalSeconds(utcDate->TotalSeconds()) : Date();
        if (UTCConvertOK) out.SetTotalSeconds(out.TotalSeconds() + double(UTCOffset) * 60.0);
        return out;
      });
}

bool DayLightSavingsInEffect() {
  return ErrorReport::Guarded(QStringLiteral("app:DayLightSavingsInEffect"), false, [&]() -> bool {
    // The day goes to 1 before the month changes: on the 31st of a month,
    // "month 11" would otherwise carry into December.
    Date start;
    start.SetDay(1);
    start.SetMonth(3);
    start.SetDay(8);
    start.SetHour(2);
    start.SetMinute(0);
    start.SetSecond(0);
    while (start.DayOfWeek() != 1) start.SetDay(start.Day() + 1);

    Date end;
    end.SetDay(1);
    end.SetMonth(11);
    end.SetDay(1);
    end.SetHour(2);
    end.SetMinute(0);
    end.SetSecond(0);
    while (end.DayOfWeek() != 1) end.SetDay(end.Day() + 1);

    const Date now;
    return start.TotalSeconds() <= now.TotalSeconds() && now.TotalSeconds() < end.TotalSeconds();
  });
}

} // namespace GlobalStuff

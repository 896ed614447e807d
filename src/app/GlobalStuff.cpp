/*
 * Backs the shared helpers: log and alert calls pass straight on to Log and the shell, the time
 * functions work from UTCOffset and the computer's clock, and SetUpDirs creates the folder tree
 * under DataFolderPath. SetUpDirs stores its results in App and in this namespace's variables, so
 * an App must exist before it runs.
 */
#include "app/GlobalStuff.h"

#include "app/App.h"
#include "app/ServiceHosts.h"
#include "app/Shell.h"
#include "platform/ErrorReport.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>
#include <filesystem>
#include <system_error>

namespace GlobalStuff {

QString LogFilePath() { return Log::FilePath(); }

void WriteToConsole(const QString& message) { Log::Write(message); }

void ShowStandardAlert(const QString& message, const QString& explanation, bool flag) {
  Q_UNUSED(flag);
  TheShell().ShowAlert(message, explanation);
}

void CalcUTCOffset() { UTCOffset = Clock::UTCOffsetMinutes(); }

std::optional<Date> UTCDateToLocal(const std::optional<Date>& utcDate) {
  return ErrorReport::Guarded(
      QStringLiteral("app:UTCDatetoLocal"), std::optional<Date>(), [&]() -> std::optional<Date> {
        Date out = utcDate ? Date::FromTotalSeconds(utcDate->TotalSeconds()) : Date();
        // The offset is in minutes and the total in seconds: -300 moves the date by -18000
        // seconds, so 03:00 becomes 22:00 of the day before.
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
    // The second Sunday falls on the 8th to the 14th, so the search starts at the 8th and steps to
    // the first day numbered 1, Sunday. If the 8th is a Friday, it stops at the 10th.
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

namespace {

// Makes `path` when it is missing. Never deletes or replaces what is there.
void makeFolder(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) return;
  // exists() follows links and is false for a dangling one, so isSymLink() is needed to notice
  // that the name is taken.
  if (info.exists() || info.isSymLink()) {
    Log::Write(QStringLiteral("SetUpDirs: cannot use \"") + path +
               QStringLiteral("\": something that is not a folder is in its way"));
    return;
  }
  std::error_code ec;
  // Makes missing parent folders too, and reports failure through ec instead of throwing.
  std::filesystem::create_directories(info.filesystemFilePath(), ec);
  // A new QFileInfo is used because the one above may hold cached answers from before the folder
  // was made.
  if (ec || !QFileInfo(path).isDir())
    Log::Write(QStringLiteral("SetUpDirs: cannot make the folder \"") + path +
               QStringLiteral("\": ") +
               QString::fromStdString(ec ? ec.message() : std::string("it did not appear")));
}

} // namespace

QString DataFolderPath() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The platform can name a Documents folder that does not exist, hence the isDir test.
  if (base.isEmpty() || !QFileInfo(base).isDir()) base = QDir::homePath();
  return QDir(base).filePath(QStringLiteral("StratovaneX Files"));
}

void SetUpDirs() {
  ErrorReport::Guarded(QStringLiteral("app:SetUpDirs"), [&] {
    VerCheckSites = QStringList{VerCheckSite0, VerCheckSite1};
    VerCheckedIndex = 0;
    const QString data = DataFolderPath();
    makeFolder(data);
    const QString radar = QDir(data).filePath(QStringLiteral("Radar"));
    makeFolder(radar);
    // Set even if makeFolder could only log a failure, so a filled path does not prove that the
    // folder exists.
    App::Instance().RadarFI = radar;
    const QString scripts = QDir(DataFolderPath()).filePath(QStringLiteral("Scripts"));
    makeFolder(scripts);
    ScriptsFI = scripts;
  });
}

QString StringInBetween(const QString& source, const QString& startMarker,
                        const QString& endMarker) {
  const qsizetype at = source.indexOf(startMarker, 0, Qt::CaseInsensitive);
  if (at < 0) return QString();
  const qsizetype start = at + startMarker.size();
  // The search starts past the first marker, so both markers may be the same text. For "a[72]b"
  // with "[" and "]", start is 2 and end is 4, giving "72".
  const qsizetype end = source.indexOf(endMarker, start, Qt::CaseInsensitive);
  if (end < 0) return QString();
  return source.mid(start, end - start);
}

} // namespace GlobalStuff

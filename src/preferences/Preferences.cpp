/*
 * Keeps the record of the last load and the helpers the load leans on. ReadPref first calls Reset,
 * then RemoveStaleSaveFiles, and fills the record through LastLoad as it goes. Later it walks
 * HostSettings, tests each stored value with IsHostSetting and writes the result through the row's
 * pointer.
 */
#include "preferences/Preferences.h"

#include "app/ServiceHosts.h"
#include "images/ImageStuff.h"
#include "images/SatelliteQuery.h"
#include "platform/Log.h"
#include "prefs/PrefsRemovals.h"
#include "prefs/prefFileItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace Preferences {

LoadRecord& LastLoad() {
  static LoadRecord record;
  return record;
}

// Reset turns this back to false when a new load begins, and it stays false if that load throws
// before its last step.
bool LoadFinished() { return LastLoad().completed; }

QString DamageNotice() { return LastLoad().notice; }

void RemoveStaleSaveFiles() {
  const QString name = prefFileItem::DefaultFileName();
  const QString folder = prefFileItem::PreferencesFolder();
  // A save writes "<name>.saving-XXXXXX" beside the file it replaces (beside
  // a link's target when the file is a link) and renames it, so such a name
  // is always a leftover. Nothing else is touched: a copy a person made
  // ("<name>.BACKUP", "<name>.before") cannot be told from anything else.
  QStringList folders = {folder};
  const QString target = prefFileItem::FileNamed(QDir(folder).filePath(name));
  if (!target.isEmpty()) {
    const QString targetFolder = QFileInfo(target).absolutePath();
    // Compared as QFileInfo rather than as text, so that one folder spelled in two ways is not
    // searched twice.
    if (QFileInfo(targetFolder) != QFileInfo(folder)) folders << targetFolder;
  }
  static const QRegularExpression leftover(
      QStringLiteral("^%1%2[A-Za-z0-9]{6}$")
          .arg(QRegularExpression::escape(prefFileItem::DefaultFileName()),
               QRegularExpression::escape(prefFileItem::SaveSuffix())));
  for (const QString& where : folders) {
    // The question marks match any character, so this only narrows the list; the expression above
    // decides. Hidden files are asked for because they would otherwise be left out.
    const QFileInfoList entries =
        QDir(where).entryInfoList({name + prefFileItem::SaveSuffix() + QStringLiteral("??????")},
                                  QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
      if (!entry.isFile() || entry.isSymLink()) continue;
      if (!leftover.match(entry.fileName()).hasMatch()) continue;
      if (QFile::remove(entry.filePath()))
        Log::Write(QStringLiteral("Preferences: removed %1, left by a save that was cut short")
                       .arg(entry.filePath()));
      else
        Log::Write(QStringLiteral("Preferences: could not remove %1, left by a save that was cut "
                                  "short")
                       .arg(entry.filePath()));
    }
  }
}

// The list is constant but the value pointers are not, so a reader can set the globals through it.
// An empty or refused value puts publicDefault back into the setting.
const QList<HostSetting>& HostSettings() {
  // The defaults are the public services, spelled here once more so that a
  // value changed at run time never becomes the default.
  static const QList<HostSetting> table = {
      {QStringLiteral("ObservationHost"), &GlobalStuff::ObservationHost,
       QStringLiteral("tgftp.nws.noaa.gov")},
      {QStringLiteral("RegionalHost"), &GlobalStuff::RegionalHost,
       QStringLiteral("radar.weather.gov")},
      {QStringLiteral("IntlForecastHost"), &GlobalStuff::IntlForecastHost,
       QStringLiteral("www.wunderground.com")},
      {QStringLiteral("ZoneForecastHost"), &GlobalStuff::ZoneForecastHost,
       QStringLiteral("forecast.weather.gov")},
      {QStringLiteral("HazardHost"), &GlobalStuff::HazardHost,
       QStringLiteral("forecast.weather.gov")},
      {QStringLiteral("CustomRadarHost"), &GlobalStuff::CustomRadarHost,
       QStringLiteral("radblast.wunderground.com")},
      {QStringLiteral("SatelliteHost"), &GlobalStuff::SatelliteHost,
       QStringLiteral("weather.msfc.nasa.gov")},
      {QStringLiteral("MoonHost"), &GlobalStuff::MoonHost, QStringLiteral("tycho.usno.navy.mil")},
      {QStringLiteral("VerCheckSite0"), &GlobalStuff::VerCheckSite0,
       QStringLiteral("stratovane.example.org/ver.txt")},
      {QStringLiteral("VerCheckSite1"), &GlobalStuff::VerCheckSite1,
       QStringLiteral("mirror.stratovane.example.org/ver.txt")},
      {QStringLiteral("PlaceSearchHost"), &GlobalStuff::PlaceSearchHost,
       QStringLiteral("forecast.weather.gov")},
      {QStringLiteral("StationListHost"), &GlobalStuff::StationListHost,
       QStringLiteral("weather.noaa.gov")},
  };
  return table;
}

// The host starts with a letter or digit and has at most 253 characters. A value with a scheme in
// front fails, since only digits may follow the colon, and so does an empty one.
bool IsHostSetting(const QString& value) {
  static const QRegularExpression shape(QStringLiteral(
      R"(^[A-Za-z0-9](?:[A-Za-z0-9.-]{0,252})(?::[0-9]{1,5})?(?:/[A-Za-z0-9._~%/-]*)?$)"));
  if (!shape.match(value).hasMatch()) return false;
  const qsizetype colon = value.indexOf(QLatin1Char(':'));
  if (colon >= 0) {
    const qsizetype slash = value.indexOf(QLatin1Char('/'), colon);
    // For "host:8080/x" the colon is at 4 and the slash at 9, so four characters from 5 give 8080.
    // The pattern admits five digits, so "host:70000" gets this far and is refused by the range
    // test.
    const int port = value.mid(colon + 1, slash < 0 ? -1 : slash - colon - 1).toInt();
    if (port < 1 || port > 65535) return false;
  }
  return true;
}

// ReadImages appends to arrImage, so without the clearing a second load would list the images
// twice. The cities and the host settings are not touched here.
void Reset() {
  LastLoad() = LoadRecord();
  ImageStuff::arrImage.clear();
  PrefsRemovals::Reset();
}

} // namespace Preferences

// The save: the whole preferences text is rebuilt from the program's state and
// then written over the file in one atomic step. The proxy password goes to
// the credential store only.

#include "preferences/PrefKeys.h"
#include "preferences/Preferences.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/UiHooks.h"
#include "city/CityWindowInterface.h"
#include "city/cCity.h"
#include "platform/CredentialStore.h"
#include "platform/Date.h"
#include "platform/Exceptions.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "prefs/PrefsRemovals.h"
#include "prefs/prefFileItem.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

using namespace PrefKeys;

bool s_saving = false;
bool s_pending = false;

QString Int(qint64 value) { return QString::number(value); }

// The visibility test comes last, so a hidden window is "invisible" even when
// it is also collapsed.
QString WindowStateOf(const cCity& city) {
  const CityWindowInterface* window = city.NewCityPTR.get();
  if (!window) return QStringLiteral("invisible");
  QString state = QStringLiteral("visible");
  if (window->IsCollapsed()) state = QStringLiteral("docked");
  if (!window->IsVisible()) state = QStringLiteral("invisible");
  return state;
}

QString ColourText(const QColor& colour) {
  return QStringLiteral("%1:%2:%3").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

void WriteCity(prefFileItem& pf, const QString& s, const cCity& c) {
  pf.writeItem(s, CityList, c.CityList);
  pf.writeItem(s, Top, Int(c.Top));
  pf.writeItem(s, Left, Int(c.Left));
  pf.writeItem(s, SelectedTab, Int(c.CurrentTab));
  pf.writeItem(s, TempUnit, c.CurrentTempUnit);
  pf.writeItem(s, WindUnit, c.WindUnit);
  pf.writeItem(s, DPUnit, c.DewPointUnit);
  pf.writeItem(s, WCUnit, c.WindChillUnit);
  pf.writeItem(s, BarometerUnit, c.BarometerUnit);
  pf.writeItem(s, VisibilityUnit, c.VisibilityUnit);
  pf.writeItem(s, SunTypeUnit, c.SunTypeUnit);
  pf.writeItem(s, SunTimeDescUnit, c.SunTimeDescUnit);
  pf.writeItem(s, TrendUnit, c.TrendUnit);
  pf.writeItem(s, Longitude, c.Longitude);
  pf.writeItem(s, Latitude, c.Latitude);
  pf.writeItem(s, UTCOffset, Int(c.CityUTCOffset));
  pf.writeItem(s, FCSTURL, c.FCSTURL);
  pf.writeItem(s, RadarTop, Int(c.RadarTop));
  pf.writeItem(s, RadarLeft, Int(c.RadarLeft));
  pf.writeItem(s, RadarWidth, Int(c.RadarWidth));
  pf.writeItem(s, RadarHeight, Int(c.RadarHeight));
  pf.writeItem(s, RadarMag, txt::Format(c.RadarMag, QStringLiteral("0.00")));
  pf.writeBoolean(s, DLAllRadar, c.DLAllRadar);
  pf.writeBoolean(s, ExcludeHazAlert, c.ExcludeHazAlert);
  pf.writeItem(s, WindowState, WindowStateOf(c));
  pf.writeBoolean(s, DoesDLS, c.DoesDLS);
  pf.writeBoolean(s, HomeCity, c.HomeCity);
  pf.writeBoolean(s, DLExclude, c.DLExclude);
  pf.writeBoolean(s, PrefOverride, c.PrefOverride);
  pf.writeBoolean(s, DLOnAppStart, c.DLOnAppStart);
  pf.writeItem(s, DLUpdateInterval, Int(c.DLUpdateInterval));
  pf.writeItem(s, DLUpdMinutes, Int(c.DLUpdMinutes));
  pf.writeItem(s, ShowRadar, Int(c.RadarType));
  pf.writeBoolean(s, CCOk, c.CCOk);
  pf.writeBoolean(s, ForecastOK, c.ForecastOK);
  pf.writeBoolean(s, SpecialStatementsOK, c.SpecialStatementsOK);
  pf.writeItem(s, RadarCustomURL, c.CRURL);
  pf.writeItem(s, RadarCustomName, c.CRName);
  const DockSettings& d = c.DockStuff;
  pf.writeItem(s, DockTitle, d.DockTitle);
  pf.writeItem(s, DockFontFace, d.FontFace);
  pf.writeItem(s, DockFontSize, Int(d.FontSize));
  pf.writeItem(s, DockFontColor, ColourText(d.FontColor));
  pf.writeItem(s, BoxThickness, Int(d.BoxThickness));
  pf.writeBoolean(s, ShowDockIcon, d.ShowIcon);
  pf.writeItem(s, DockLine1, Int(d.Line1));
  pf.writeItem(s, DockLine2, Int(d.Line2));
  pf.writeItem(s, DockOffset1, Int(d.Line1Offset));
  pf.writeItem(s, DockOffset2, Int(d.Line2Offset));
  for (int k = 0; k < cCity::kEventSlots; ++k) {
    pf.writeItem(s, Slot(ScriptName, k), c.ScriptName[size_t(k)]);
    pf.writeBoolean(s, Slot(ScriptMode, k), c.ScriptMode[size_t(k)]);
  }
  for (int k = 0; k < cCity::kEventSlots; ++k)
    pf.writeItem(s, Slot(SoundName, k), c.SoundName[size_t(k)]);
}

void Alert(const QString& message, const QString& explanation) {
  Log::Write(message + QLatin1Char(' ') + explanation);
  GlobalStuff::ShowStandardAlert(message, explanation);
}

// After a failed or damaged load the file on disk is kept beside itself
// before it is first replaced, under a name no earlier backup holds.
bool BackUpDamagedFile(const prefFileItem& pf) {
  Preferences::LoadRecord& load = Preferences::LastLoad();
  if ((load.completed && !load.damaged) || load.backedUp) return true;
  const QString path = pf.fileInfo;
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    Alert(QStringLiteral("The preferences were not saved."),
          QStringLiteral("The preferences file %1 could not be read in whole and could not be "
                         "copied before saving.")
              .arg(path));
    return false;
  }
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString backup = path + QStringLiteral(".bak") + stamp;
  for (int n = 2; QFileInfo::exists(backup); ++n)
    backup = path + QStringLiteral(".bak") + stamp + QLatin1Char('-') + QString::number(n);
  if (!QFile::copy(path, backup)) {
    Alert(QStringLiteral("The preferences were not saved."),
          QStringLiteral("The preferences file %1 could not be read in whole, and a copy of it "
                         "could not be made at %2.")
              .arg(path, backup));
    return false;
  }
  load.backedUp = true;
  load.backupPath = backup;
  Alert(QStringLiteral("The preferences file could not be read in whole."),
        QStringLiteral("A copy of it was kept at %1.").arg(backup));
  return true;
}

bool WriteOnce() {
  try {
    if (!GlobalStuff::PrefFile) throw NilObjectException(QStringLiteral("no preferences file"));
    prefFileItem& pf = *GlobalStuff::PrefFile;
    App& app = App::Instance();
    const Preferences::LoadRecord& load = Preferences::LastLoad();

    // A save must never drop cities (or images) that the load took in and
    // that the user did not remove.
    const int cityCount = int(app.arrCity.size());
    if (cityCount < load.citiesTaken - PrefsRemovals::CitiesRemoved()) {
      Alert(QStringLiteral("The preferences were not saved."),
            QStringLiteral("The city list holds fewer cities than were read from %1; the file "
                           "was left as it is.")
                .arg(pf.fileInfo));
      return false;
    }
    for (const auto& city : app.arrCity)
      if (!city) throw NilObjectException(QStringLiteral("empty slot in the city list"));
    if (!BackUpDamagedFile(pf)) return false;

    const auto& images = Preferences::StoredImages();
    const int highestCity = cityCount - 1;

    pf.clear();
    const QString& S = System;
    pf.writeItem(S, CityCount, Int(highestCity));
    // An image list never stored (first run, or an empty count read) stays
    // the standard list.
    pf.writeItem(S, ImageCount, images ? Int(images->size() - 1) : QString());
    pf.writeBoolean(S, ComputerUTC, GlobalStuff::ComputerUTC);
    pf.writeBoolean(S, UTCConvertOK, GlobalStuff::UTCConvertOK);
    pf.writeItem(S, UTCOffset, Int(GlobalStuff::UTCOffset));
    pf.writeBoolean(S, UpdAppStart, GlobalStuff::UpdAppStart);
    pf.writeItem(S, UpdMinute, Int(GlobalStuff::UpdMinute));
    pf.writeItem(S, UpdInterval, Int(GlobalStuff::UpdInterval));
    pf.writeItem(S, Timeout, Int(app.TimeoutInSeconds));
    pf.writeItem(S, Version, app.Version);
    pf.writeItem(S, NextImageNumber, Int(GlobalStuff::NextImageNumber));
    pf.writeBoolean(S, AutoImageDL, GlobalStuff::AutoImageDL);
    pf.writeBoolean(S, OKToCheckVersion, app.OKToCheckVersion);
    pf.writeBoolean(S, ShouldFloat, GlobalStuff::ShouldFloat);
    pf.writeBoolean(S, DialUp, app.DialUp);
    pf.writeBoolean(S, PPPDisconnect, app.PPPShouldDisconnect);
    pf.writeBoolean(S, DisconnectAlways, app.DisconnectAlways);
    pf.writeBoolean(S, PPPAutoConnect, app.PPPAutoConnect);
    pf.writeBoolean(S, UseProxy, GlobalStuff::GlobalUseProxy);
    pf.writeItem(S, ProxyAddress, GlobalStuff::ProxyAddress);
    pf.writeItem(S, ProxyPort, Int(GlobalStuff::ProxyPort));
    pf.writeItem(S, ProxyType, Int(GlobalStuff::ProxyType));
    pf.writeItem(S, ProxyLoginName, GlobalStuff::ProxyLoginName);
    for (const auto& host : Preferences::HostSettings()) pf.writeItem(S, host.key, *host.value);

    for (int i = 0; i <= highestCity; ++i)
      WriteCity(pf, CityPrefix + QString::number(i), *app.arrCity[i]);

    pf.writeItem(Floater, Top, Int(GlobalStuff::FloatTop));
    pf.writeItem(Floater, Left, Int(GlobalStuff::FloatLeft));
    pf.writeBoolean(Floater, Visible,
                    GlobalStuff::FloatPTR.get() != nullptr ||
                        GlobalStuff::NonFloatPTR.get() != nullptr);

    pf.writeItem(CityManager, Top, Int(GlobalStuff::CMTop));
    pf.writeItem(CityManager, Left, Int(GlobalStuff::CMLeft));
    pf.writeItem(CityManager, Width, Int(GlobalStuff::CMWidth));
    pf.writeItem(CityManager, Height, Int(GlobalStuff::CMHeight));
    pf.writeBoolean(CityManager, Visible,
                    UiHooks::CityManagerVisible && UiHooks::CityManagerVisible());

    if (images) {
      for (int i = 0; i < images->size(); ++i) {
        const QString section = ImagePrefix + QString::number(i);
        for (const auto& [key, value] : images->at(i)) pf.writeItem(section, key, value);
      }
    }
    pf.setCreatorType(QStringLiteral("QXR7"), QStringLiteral("pref"));

    // The only wait of a save: the text is complete before it starts, and a
    // save asked for meanwhile runs after this one.
    CredentialStore::Instance().Store(CredentialStore::ProxyPasswordKey(),
                                      GlobalStuff::ProxyLoginPassword);

    if (!pf.putText()) {
      Alert(QStringLiteral("The preferences could not be saved."),
            QStringLiteral("The file %1 could not be written; it keeps its earlier contents.")
                .arg(pf.fileInfo));
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    App::HandleError(e, QStringLiteral("WritePref"));
    return false;
  }
}

} // namespace

namespace GlobalStuff {
bool WritePref() {
  if (s_saving) {
    s_pending = true;
    return false;
  }
  bool written = false;
  do {
    s_pending = false;
    s_saving = true;
    written = WriteOnce();
    s_saving = false;
  } while (s_pending);
  return written;
}
} // namespace GlobalStuff

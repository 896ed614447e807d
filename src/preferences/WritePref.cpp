// The save: the whole preferences text is rebuilt from the program's state, by
// appending (a look-up per key would make the save quadratic), and then written over the file in
// one atomic step. The proxy password goes to the credential store only.

#include "preferences/PrefKeys.h"
#include "preferences/Preferences.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/ListLimits.h"
#include "app/Shell.h"
#include "city/CityWindowInterface.h"
#include "city/cCity.h"
#include "images/ImageStuff.h"
#include "platform/CredentialStore.h"
#include "platform/Date.h"
#include "platform/Exceptions.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "prefs/PrefsRemovals.h"
#include "prefs/prefFileItem.h"

#include <cstdio>

namespace {

using namespace PrefKeys;

bool s_saving = false;
bool s_pending = false;

QString Int(qint64 value) { return QString::number(value); }

// The visibility test comes last, so a hidden window is "invisible" even when
// it is also collapsed.
QString WindowStateOf(const cCity& city) {
  // A window the start-up has not made yet keeps the state the file gave it.
  if (city.WindowPending && !city.NewCityPTR.get())
    return txt::Equals(city.StartUpState, QStringLiteral("docked")) ? QStringLiteral("docked")
                                                                    : QStringLiteral("visible");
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

void WriteImage(prefFileItem& pf, const QString& s, const cImage& image) {
  pf.appendItem(s, ImageKeys[0], image.Description);
  pf.appendItem(s, ImageKeys[1], image.ImageID);
  pf.appendItem(s, ImageKeys[2], image.Type);
  pf.appendItem(s, ImageKeys[3], image.URL);
  pf.appendItem(s, ImageKeys[4], Int(image.ImageHeight));
  pf.appendItem(s, ImageKeys[5], Int(image.ImageWidth));
  pf.appendItem(s, ImageKeys[6], Int(image.ImageTop));
  pf.appendItem(s, ImageKeys[7], Int(image.ImageLeft));
  pf.appendItem(s, ImageKeys[8], Int(image.Rotation));
  pf.appendItem(s, ImageKeys[9], txt::Str(image.ImageScale));
  pf.appendItem(s, ImageKeys[10], Int(image.ImageUpdateMinutes));
  if (image.IsRadar()) {
    pf.appendItem(s, RadarCodeKey, image.RadarCode);
  } else if (image.IsSatellite()) {
    // Every record is made with its parameters; should one lack them, the
    // save writes empty values rather than failing every later save.
    SatInfo empty;
    const SatInfo* info = image.ImageSatInfo.get();
    if (!info) {
      Log::Write(QStringLiteral("WritePref: the satellite image \"%1\" has no parameters; "
                                "they are saved empty")
                     .arg(image.ImageID));
      info = &empty;
    }
    const QString* fields[] = {&info->SatColor,   &info->SatHeight, &info->SatLat,
                               &info->SatLong,    &info->SatMap,    &info->SatPalette,
                               &info->SatQuality, &info->SatSat,    &info->SatType,
                               &info->SatURL,     &info->SatWidth,  &info->SatZoom};
    for (size_t k = 0; k < std::size(SatKeys); ++k) pf.appendItem(s, SatKeys[k], *fields[k]);
  }
}

void WriteCity(prefFileItem& pf, const QString& s, const cCity& c) {
  pf.appendItem(s, CityList, c.CityList);
  pf.appendItem(s, Top, Int(c.Top));
  pf.appendItem(s, Left, Int(c.Left));
  pf.appendItem(s, SelectedTab, Int(c.CurrentTab));
  pf.appendItem(s, TempUnit, c.CurrentTempUnit);
  pf.appendItem(s, WindUnit, c.WindUnit);
  pf.appendItem(s, DPUnit, c.DewPointUnit);
  pf.appendItem(s, WCUnit, c.WindChillUnit);
  pf.appendItem(s, BarometerUnit, c.BarometerUnit);
  pf.appendItem(s, VisibilityUnit, c.VisibilityUnit);
  pf.appendItem(s, SunTypeUnit, c.SunTypeUnit);
  pf.appendItem(s, SunTimeDescUnit, c.SunTimeDescUnit);
  pf.appendItem(s, TrendUnit, c.TrendUnit);
  pf.appendItem(s, Longitude, c.Longitude);
  pf.appendItem(s, Latitude, c.Latitude);
  pf.appendItem(s, UTCOffset, Int(c.CityUTCOffset));
  pf.appendItem(s, FCSTURL, c.FCSTURL);
  pf.appendItem(s, RadarTop, Int(c.RadarTop));
  pf.appendItem(s, RadarLeft, Int(c.RadarLeft));
  pf.appendItem(s, RadarWidth, Int(c.RadarWidth));
  pf.appendItem(s, RadarHeight, Int(c.RadarHeight));
  pf.appendItem(s, RadarMag, txt::Format(c.RadarMag, QStringLiteral("0.00")));
  pf.appendBoolean(s, DLAllRadar, c.DLAllRadar);
  pf.appendBoolean(s, ExcludeHazAlert, c.ExcludeHazAlert);
  pf.appendItem(s, WindowState, WindowStateOf(c));
  pf.appendBoolean(s, DoesDLS, c.DoesDLS);
  pf.appendBoolean(s, HomeCity, c.HomeCity);
  pf.appendBoolean(s, DLExclude, c.DLExclude);
  pf.appendBoolean(s, PrefOverride, c.PrefOverride);
  pf.appendBoolean(s, DLOnAppStart, c.DLOnAppStart);
  pf.appendItem(s, DLUpdateInterval, Int(c.DLUpdateInterval));
  pf.appendItem(s, DLUpdMinutes, Int(c.DLUpdMinutes));
  pf.appendItem(s, ShowRadar, Int(c.RadarType));
  pf.appendBoolean(s, CCOk, c.CCOk);
  pf.appendBoolean(s, ForecastOK, c.ForecastOK);
  pf.appendBoolean(s, SpecialStatementsOK, c.SpecialStatementsOK);
  pf.appendItem(s, RadarCustomURL, c.CRURL);
  pf.appendItem(s, RadarCustomName, c.CRName);
  const DockSettings& d = c.DockStuff;
  pf.appendItem(s, DockTitle, d.DockTitle);
  pf.appendItem(s, DockFontFace, d.FontFace);
  pf.appendItem(s, DockFontSize, Int(d.FontSize));
  pf.appendItem(s, DockFontColor, ColourText(d.FontColor));
  pf.appendItem(s, BoxThickness, Int(d.BoxThickness));
  pf.appendBoolean(s, ShowDockIcon, d.ShowIcon);
  pf.appendItem(s, DockLine1, Int(d.Line1));
  pf.appendItem(s, DockLine2, Int(d.Line2));
  pf.appendItem(s, DockOffset1, Int(d.Line1Offset));
  pf.appendItem(s, DockOffset2, Int(d.Line2Offset));
  for (int k = 0; k < cCity::kEventSlots; ++k) {
    pf.appendItem(s, Slot(ScriptName, k), c.ScriptName[size_t(k)]);
    pf.appendBoolean(s, Slot(ScriptMode, k), c.ScriptMode[size_t(k)]);
  }
  for (int k = 0; k < cCity::kEventSlots; ++k)
    pf.appendItem(s, Slot(SoundName, k), c.SoundName[size_t(k)]);
  pf.appendItem(s, CityNumber, Int(c.CityNumber));
}

// A save that cannot be made is told in the log only: a save runs at quit
// too, where nobody may be asked anything, and the file keeps what it held.
// At quit it goes to standard error as well, the last place a person who
// started the program from a shell still sees.
void NotSaved(const QString& why) {
  const QString line = QStringLiteral("WritePref: the preferences were not saved: ") + why;
  Log::Write(line);
  const App* app = App::InstanceOrNull();
  if (app && app->QuitBegun) {
    std::fprintf(stderr, "StratovaneX: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
  }
}

bool WriteOnce() {
  // Until the load has run to its end the program's state is not the file's:
  // a quit that comes meanwhile (a signal handled in a wait of the load
  // included) must leave the file as it is.
  if (!Preferences::LoadFinished()) {
    NotSaved(QStringLiteral("the preferences file has not been read in whole in this run; it "
                            "was left as it is"));
    return false;
  }
  try {
    if (!GlobalStuff::PrefFile) throw NilObjectException(QStringLiteral("no preferences file"));
    prefFileItem& pf = *GlobalStuff::PrefFile;
    App& app = App::Instance();
    const Preferences::LoadRecord& load = Preferences::LastLoad();

    // What stands at a path that could not be read is the user's, whatever it is.
    if (load.unusable) {
      NotSaved(QStringLiteral("the preferences file %1 could not be read at start; it was left as "
                              "it is")
                   .arg(pf.fileInfo));
      return false;
    }
    // A save must never drop cities (or images) that the load took in and
    // that the user did not remove.
    if (load.damaged && !load.backedUp) {
      NotSaved(QStringLiteral("the preferences file %1 was damaged and could not be copied; it "
                              "was left as it is")
                   .arg(pf.fileInfo));
      return false;
    }
    const int cityCount = int(app.arrCity.size());
    if (cityCount < load.citiesTaken - PrefsRemovals::CitiesRemoved()) {
      NotSaved(QStringLiteral("the city list holds fewer cities than were read from %1; the file "
                              "was left as it is")
                   .arg(pf.fileInfo));
      return false;
    }
    for (const auto& city : app.arrCity)
      if (!city) throw NilObjectException(QStringLiteral("empty slot in the city list"));
    const auto& images = ImageStuff::arrImage;
    if (int(images.size()) < load.imagesTaken - PrefsRemovals::ImagesRemoved()) {
      NotSaved(QStringLiteral("the image list holds fewer images than were read from %1; the file "
                              "was left as it is")
                   .arg(pf.fileInfo));
      return false;
    }
    for (const auto& image : images)
      if (!image) throw NilObjectException(QStringLiteral("empty slot in the image list"));
    // The reader takes no more than these; a file with more would lose the
    // rest at the next start, so it is not written.
    if (cityCount > GlobalStuff::kMaxCities || images.size() > GlobalStuff::kMaxImages) {
      NotSaved(QStringLiteral("%1 cities and %2 images are more than the %3 cities and %4 images "
                              "the file can hold; %5 was left as it is")
                   .arg(cityCount)
                   .arg(images.size())
                   .arg(GlobalStuff::kMaxCities)
                   .arg(GlobalStuff::kMaxImages)
                   .arg(pf.fileInfo));
      return false;
    }

    const int highestCity = cityCount - 1;
    const int highestImage = int(images.size()) - 1;

    pf.clear();
    const QString& S = System;
    pf.appendItem(S, CityCount, Int(highestCity));
    pf.appendItem(S, ImageCount, Int(highestImage));
    pf.appendBoolean(S, ComputerUTC, GlobalStuff::ComputerUTC);
    pf.appendBoolean(S, UTCConvertOK, GlobalStuff::UTCConvertOK);
    pf.appendItem(S, UTCOffset, Int(GlobalStuff::UTCOffset));
    pf.appendBoolean(S, UpdAppStart, GlobalStuff::UpdAppStart);
    pf.appendItem(S, UpdMinute, Int(GlobalStuff::UpdMinute));
    pf.appendItem(S, UpdInterval, Int(GlobalStuff::UpdInterval));
    pf.appendItem(S, Timeout, Int(app.TimeoutInSeconds));
    pf.appendItem(S, Version, app.Version);
    pf.appendItem(S, NextImageNumber, Int(GlobalStuff::NextImageNumber));
    pf.appendBoolean(S, AutoImageDL, GlobalStuff::AutoImageDL);
    pf.appendBoolean(S, OKToCheckVersion, app.OKToCheckVersion);
    pf.appendBoolean(S, ShouldFloat, GlobalStuff::ShouldFloat);
    pf.appendBoolean(S, DialUp, app.DialUp);
    pf.appendBoolean(S, PPPDisconnect, app.PPPShouldDisconnect);
    pf.appendBoolean(S, DisconnectAlways, app.DisconnectAlways);
    pf.appendBoolean(S, PPPAutoConnect, app.PPPAutoConnect);
    pf.appendBoolean(S, UseProxy, GlobalStuff::GlobalUseProxy);
    pf.appendItem(S, ProxyAddress, GlobalStuff::ProxyAddress);
    pf.appendItem(S, ProxyPort, Int(GlobalStuff::ProxyPort));
    pf.appendItem(S, ProxyType, Int(GlobalStuff::ProxyType));
    pf.appendItem(S, ProxyLoginName, GlobalStuff::ProxyLoginName);
    for (const auto& host : Preferences::HostSettings()) pf.appendItem(S, host.key, *host.value);

    for (int i = 0; i <= highestCity; ++i)
      WriteCity(pf, CityPrefix + QString::number(i), *app.arrCity[i]);

    pf.appendItem(Floater, Top, Int(GlobalStuff::FloatTop));
    pf.appendItem(Floater, Left, Int(GlobalStuff::FloatLeft));
    pf.appendBoolean(Floater, Visible,
                     GlobalStuff::FloatPTR.get() != nullptr ||
                         GlobalStuff::NonFloatPTR.get() != nullptr);

    pf.appendItem(CityManager, Top, Int(GlobalStuff::CMTop));
    pf.appendItem(CityManager, Left, Int(GlobalStuff::CMLeft));
    pf.appendItem(CityManager, Width, Int(GlobalStuff::CMWidth));
    pf.appendItem(CityManager, Height, Int(GlobalStuff::CMHeight));
    pf.appendBoolean(CityManager, Visible, TheShell().CityManagerVisible());

    for (int i = 0; i <= highestImage; ++i)
      WriteImage(pf, ImagePrefix + QString::number(i), *images[i]);
    pf.setCreatorType(QStringLiteral("QXR7"), QStringLiteral("pref"));

    // The only wait of a save: the text is complete before it starts, and a
    // save asked for meanwhile runs after this one.
    CredentialStore::Instance().Store(CredentialStore::ProxyPasswordKey(),
                                      GlobalStuff::ProxyLoginPassword);

    if (!pf.putText()) {
      NotSaved(QStringLiteral("the file %1 could not be written (%2); it keeps its earlier "
                              "contents")
                   .arg(pf.fileInfo, pf.saveError));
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

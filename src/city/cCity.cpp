/*
 * Carries one city through its download run, a chain of numbered steps, and through separate
 * refreshes of a single radar picture. StartDownLoad resets the run's state, then GrabCurrentURL
 * and issueStep either send a request or settle the step at once. Answers enter through
 * PageReceived, FileDownloaded or SocketDownloadError and end in CurDLDone or failStep; both lead
 * to advance, which issues the next step or calls endRun. DoCity must come first, since it splits
 * the city's text and creates the objects and the timer used here. Run and refresh numbers,
 * together with m_retired, keep late answers from touching newer state.
 */
#include "city/cCity.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/PPPConnectThread.h"
#include "app/ServiceHosts.h"
#include "app/SharedServices.h"
#include "app/Shell.h"
#include "app/UpdateSchedule.h"
#include "app/VersionCheck.h"
#include "astro/Observatory.h"
#include "city/CityTimer.h"
#include "city/CityWindowInterface.h"
#include "city/RadarProducts.h"
#include "city/TrendData.h"
#include "net/HttpRequest.h"
#include "parse/MetarDecoder.h"
#include "platform/ErrorReport.h"
#include "platform/Log.h"
#include "platform/PlainName.h"
#include "platform/ReplaceFile.h"
#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <cmath>
#include <utility>

namespace {

const QString kWhite = QStringLiteral("white");

bool isGoodStatus(int status) { return status >= 200 && status <= 299; }

// Letters and digits only: station, zone and radar codes.
bool isPlainCode(const QString& code) {
  // The "+" asks for at least one character, so an empty code is refused as well.
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9]+$"));
  return re.match(code).hasMatch();
}

// Printable ASCII, blank included (a county text such as "No Code").
bool isPrintableAscii(const QString& text) {
  for (QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
  return true;
}

// Makes a value fit for a URL path or query: "No Code" becomes "No%20Code", while letters and
// digits stay as they are.
QString encoded(const QString& value) {
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A stored URL that may be requested: "http://" (any case) and a host, with
// no blank or control character anywhere.
bool isRequestableUrl(const QString& url) {
  static const QRegularExpression re(QStringLiteral("^http://[^/?#@\\s]+([/?#].*)?$"),
                                     QRegularExpression::CaseInsensitiveOption);
  // The pattern's tail would accept a blank after the host, so blanks and control characters are
  // ruled out over the whole text first.
  for (QChar c : url)
    if (c.unicode() <= 0x20 || c.unicode() == 0x7f) return false;
  return re.match(url).hasMatch();
}

// The path must bring its own leading slash, and its parts must be encoded already: nothing is
// added or checked here.
QString hostUrl(const QString& host, const QString& path) {
  return QStringLiteral("http://") + host + path;
}

// Seconds since midnight of a count of seconds.
int secondsOfDay(double totalSeconds) {
  const double day = 86400;
  // fmod keeps the sign of its first argument, so a time before the zero point needs one day
  // added: -3600 leaves -3600, which becomes 82800, or 23:00.
  double s = std::fmod(std::floor(totalSeconds), day);
  if (s < 0) s += day;
  return int(s);
}

// The Sun's declination in degrees on a day of the year (good to a degree:
// enough to tell a polar day from a polar night).
double sunDeclination(int dayOfYear) {
  // The cosine peaks when dayOfYear + 10 reaches 365, so day 355 gives -23.44; day 172, half a
  // year away, gives about +23.44. The sign is that of the hemisphere in summer, which DayOrNight
  // relies on.
  return -23.44 * std::cos(2 * M_PI / 365.0 * (dayOfYear + 10));
}

// An infinite or undefined number becomes 0, so the sun arithmetic is never fed a value that would
// spread through every result.
double readCoordinate(const QString& text) {
  const double v = txt::Val(text);
  return std::isfinite(v) ? v : 0;
}

// Empty when `from` replaced `to`; otherwise why not, in the system's words.
QString replaceFile(const QString& from, const QString& to) {
  const int error = ReplaceFile(from, to);
  if (error == 0) return QString();
  return QStringLiteral("the radar file could not be replaced: ") + SystemText(error);
}

} // namespace

cCity::cCity() {
  // One entry more than the last step, so that a step number is its own index. Entry 0 is never
  // coloured, because UpdateDLStatus refuses step 0.
  for (int i = 0; i <= kLastStep; ++i) DLStatus.append(QString());
}

cCity::~cCity() = default;

// ---- set-up -------------------------------------------------------------------------

void cCity::DoCity() {
  ErrorReport::Guarded(QStringLiteral("cCity:DoCity"), [&] {
    NWAZone = txt::NthField(CityList, QStringLiteral("|"), 1);
    ICAOCode = txt::NthField(CityList, QStringLiteral("|"), 2);
    Title = txt::NthField(CityList, QStringLiteral("|"), 3);
    RadarCode = txt::NthField(CityList, QStringLiteral("|"), 4);
    CWA = txt::NthField(CityList, QStringLiteral("|"), 5);
    FIPS = txt::NthField(CityList, QStringLiteral("|"), 6);
    if (App::Exists()) {
      App& app = App::Instance();
      // Taken as a maximum, so setting up a city with a low number never lowers the mark.
      app.HighestCityNumber = std::max(app.HighestCityNumber, CityNumber);
    }
    StatusUnit = QStringLiteral("DN");
    ImDownloading = false;
    MyTrendData = std::make_shared<TrendData>();
    MyTrendData->TableMin = 999;
    MyTrendData->TableMax = kMissingValue;
    MyMetar = std::make_shared<MetarDecoder>();
    DownloadingSingleRadar = false;
    // Units are filled in only where empty, so a choice already stored with the city survives; the
    // readings between them are reset to missing in any case.
    if (TrendUnit.isEmpty()) TrendUnit = QStringLiteral("E");
    // "ZZ" marks a city outside the US, and the steps test State for it to choose their addresses
    // and parsers. Otherwise the state is the start of the zone code: "ilz014" gives "IL".
    State = txt::Equals(RadarCode, QStringLiteral("ZZZZ")) ? QStringLiteral("ZZ")
                                                           : NWAZone.left(2).toUpper();
    const QString defaultUnit = App::Exists() ? App::Instance().DefaultUnit : QStringLiteral("F");
    CurrentTemp = kMissingValue;
    if (CurrentTempUnit.isEmpty()) CurrentTempUnit = defaultUnit;
    WindChill = kMissingValue;
    HeatIndex = kMissingValue;
    if (WindChillUnit.isEmpty()) WindChillUnit = defaultUnit;
    if (WindUnit.isEmpty()) WindUnit = QStringLiteral("CM");
    Barometer = kMissingValue;
    if (BarometerUnit.isEmpty()) BarometerUnit = QStringLiteral("IM");
    DewPoint = kMissingValue;
    if (DewPointUnit.isEmpty()) DewPointUnit = defaultUnit;
    RH = kMissingValue;
    if (VisibilityUnit.isEmpty()) VisibilityUnit = QStringLiteral("VM");
    if (SunTypeUnit.isEmpty()) SunTypeUnit = QStringLiteral("ST");
    if (SunTimeDescUnit.isEmpty()) SunTimeDescUnit = QStringLiteral("LO");
    while (DLStatus.size() <= kLastStep) DLStatus.append(QString());
    for (int step = 1; step <= kLastStep; ++step) UpdateDLStatus(kWhite, step);
    for (QString& sound : SoundName)
      if (sound.isEmpty()) sound = QStringLiteral("None");
    // A starting value; RecalcSunData below replaces it with what DayOrNight finds.
    DayCheckString = QStringLiteral("day");
    CalcCityUpdateDate();
    RecalcSunData();
    // Made last, when the next update date and the sun data have already been worked out.
    myCityTimer = std::make_unique<CityTimer>(this);
  });
}

// ---- window link --------------------------------------------------------------------

void cCity::CreateWindow() {
  ErrorReport::Guarded(QStringLiteral("cCity:CreateWindow"), [&] {
    WindowPending = false;
    // A window that is already there is brought up again instead of a second one being made.
    if (NewCityPTR && !OpeningWindow) {
      NewCityPTR->Show();
      return;
    }
    // Cleared on every way out, so a failed opening never silences the city.
    struct ClearOnExit {
      bool& flag;
      ~ClearOnExit() { flag = false; }
    } clear{OpeningWindow};
    // While this is set, UpdateWindow and UpdateDLStatus leave the window alone, so a half-built
    // window gets no refresh from elsewhere. The refreshes below therefore call the window
    // directly.
    OpeningWindow = true;
    CityWindowInterface* window = TheShell().MakeCityWindow(*this);
    if (!window) return;
    NewCityPTR = window;
    window->Init();
    // The step number tells how far the current or last run has come, and so which pages have
    // something to show. At step 5 the Conditions, Trend and Forecast pages are filled but the
    // Alerts page is not; the radar, clock, status and almanac parts are filled at any step.
    const int n = CurrentDownloadNumber;
    if (n > 1) window->UpdateTab(WindowUpdate::Conditions);
    if (n > 4) {
      window->UpdateTab(WindowUpdate::Trend);
      window->UpdateTab(WindowUpdate::Forecasts);
    }
    if (n > 25) window->UpdateTab(WindowUpdate::Alerts);
    for (WindowUpdate code : {WindowUpdate::Radar, WindowUpdate::UTCClock, WindowUpdate::StatusLine,
                              WindowUpdate::Almanac})
      window->UpdateTab(code);
    window->Show();
  });
}

void cCity::UpdateWindow(WindowUpdate code) {
  ErrorReport::Guarded(QStringLiteral("cCity:UpdateWindow"), [&] {
    // Without a window, or while one is opening, the refresh is dropped and not kept for later;
    // CreateWindow makes up for it by filling the pages itself.
    if (NewCityPTR && !OpeningWindow) NewCityPTR->UpdateTab(code);
  });
}

void cCity::UpdateDLStatus(const QString& colour, int step) {
  ErrorReport::Guarded(QStringLiteral("cCity:UpdateDLStatus"), [&] {
    // Step 0, the version check, runs through the same calls as the others but has no colour, so
    // it is turned away here.
    if (step < 1 || step > kLastStep) return;
    while (DLStatus.size() <= kLastStep) DLStatus.append(QString());
    DLStatus[step] = colour;
    if (NewCityPTR && !OpeningWindow) NewCityPTR->RepaintProgress();
  });
}

void cCity::UpdateStatus(const QString& statusText) {
  ErrorReport::Guarded(QStringLiteral("cCity:UpdateStatus"), [&] {
    // Unlike the two methods above, this does not look at OpeningWindow, so a status text reaches
    // the window as soon as NewCityPTR is set.
    if (NewCityPTR) NewCityPTR->SetStatusText(statusText);
  });
}

// ---- sun data and schedule -------------------------------------------------------------

namespace {
// The city's offset from UTC in minutes. With daylight saving in effect, an offset of -360 becomes
// -300, but only for a city with DoesDLS set.
int cityOffsetNow(const cCity& city) {
  return city.CityUTCOffset + (city.DoesDLS && GlobalStuff::DayLightSavingsInEffect() ? 60 : 0);
}
} // namespace

void cCity::RecalcSunData() {
  ErrorReport::Guarded(QStringLiteral("cCity:RecalcSunData"), [&] {
    const Date now;
    const double latitude = readCoordinate(Latitude);
    const double longitude = readCoordinate(Longitude);
    // m_sunOffset records the offset that the rise and set times are expressed in. It must change
    // together with MySunTime, because DayOrNight uses it to move them to the city's clock. Any
    // other unit leaves both as they were.
    if (txt::Equals(SunTimeDescUnit, QStringLiteral("LO"))) {
      MySunTime = std::make_shared<Observatory>(now, latitude, longitude, GlobalStuff::UTCOffset);
      m_sunOffset = GlobalStuff::UTCOffset;
    } else if (txt::Equals(SunTimeDescUnit, QStringLiteral("CY"))) {
      const int offset = cityOffsetNow(*this);
      MySunTime = std::make_shared<Observatory>(now, latitude, longitude, offset);
      m_sunOffset = offset;
    }
    // Must follow the new MySunTime, which DayOrNight reads.
    DayCheckString = DayOrNight();
    UpdateWindow(WindowUpdate::Almanac);
  });
}

// The span is half open: the moment of sunrise is day, the moment of sunset is night. With a rise
// at 39600 and a set at 3600, the time 1800 is day and 7200 is night. Equal rise and set times
// give night throughout.
bool cCity::IsDayTime(int riseSeconds, int setSeconds, int tSeconds) {
  if (riseSeconds <= setSeconds) return riseSeconds <= tSeconds && tSeconds < setSeconds;
  // The sunset falls after the city's midnight.
  return tSeconds >= riseSeconds || tSeconds < setSeconds;
}

QString cCity::DayOrNight() const {
  const QString day = QStringLiteral("day");
  const QString night = QStringLiteral("night");
  // Until the sun data exist, the answer is day.
  if (!MySunTime) return day;
  const int offset = cityOffsetNow(*this);
  // The city's own clock: the Clock's UTC now plus the city's offset.
  const QDateTime local = Clock::NowLocal();
  const qint64 cityClock =
      local.toSecsSinceEpoch() - qint64(Clock::UTCOffsetMinutes()) * 60 + qint64(offset) * 60;
  const int t = secondsOfDay(double(cityClock));
  // A total of 0 seconds stands for an event that does not happen on that date.
  const bool noRise = MySunTime->Rise.TotalSeconds() == 0;
  const bool noSet = MySunTime->Set.TotalSeconds() == 0;
  if (noRise || noSet) {
    const double latitude = readCoordinate(Latitude);
    const double declination = sunDeclination(MySunTime->LocalDate.DayOfYear());
    // Latitude and declination have the same sign in the summer half of the year. At latitude 70
    // on day 172 the product is positive, so a missing sunset means day; at latitude 45 the
    // 60-degree limit fails and the sunrise is compared instead.
    const bool polarDay = latitude * declination > 0 && std::fabs(latitude) >= 60;
    // With neither event the sun is up or down all day, so the season alone decides. A product of
    // exactly 0, as on the equator, counts as night.
    if (noRise && noSet) return latitude * declination > 0 ? day : night;
    // Without a sunset the sun stays up (polar day); without a sunrise it
    // stays down. Away from the poles a missing event only means it fell on
    // another day of the clock used, so the one event present decides.
    const int shift = (offset - m_sunOffset) * 60;
    if (noSet) {
      if (polarDay) return day;
      return t >= secondsOfDay(MySunTime->Rise.TotalSeconds() + shift) ? day : night;
    }
    const bool polarNight = latitude * declination < 0 && std::fabs(latitude) >= 60;
    if (polarNight) return night;
    return t < secondsOfDay(MySunTime->Set.TotalSeconds() + shift) ? day : night;
  }
  // Moves the events from the offset they were computed with to the city's own. With offset -300
  // and m_sunOffset -360 the shift is 3600, so a rise at 21600 becomes 25200. It is 0 when both
  // offsets agree.
  const int shift = (offset - m_sunOffset) * 60;
  const int rise = secondsOfDay(MySunTime->Rise.TotalSeconds() + shift);
  const int set = secondsOfDay(MySunTime->Set.TotalSeconds() + shift);
  return IsDayTime(rise, set, t) ? day : night;
}

void cCity::CalcCityUpdateDate() {
  ErrorReport::Guarded(QStringLiteral("cCity:CalcCityUpdateDate"), [&] {
    const Date now;
    // A city follows its own interval only when it overrides the preferences and is not excluded;
    // otherwise it takes the application's next time.
    if (PrefOverride && !DLExclude) {
      NextUpdateDate = UpdateSchedule::NextGridTime(now, DLUpdMinutes, DLUpdateInterval);
    } else {
      App& app = App::Instance();
      Date minute = now;
      minute.SetSecond(0);
      // The limit is the start of the next minute. At 10:15:40 it is 10:16:00, so an application
      // time of 10:15:00 is worked out anew, while 10:16:00 is kept.
      const double limit = minute.TotalSeconds() + 60;
      // A passed application time is never copied: the city would start at
      // once and then every minute until the application timer caught up.
      if (!app.NextAutoUpdateDate || app.NextAutoUpdateDate->TotalSeconds() < limit)
        app.CalcAppUpdateDate();
      if (app.NextAutoUpdateDate)
        NextUpdateDate = Date::FromTotalSeconds(app.NextAutoUpdateDate->TotalSeconds());
    }
    UpdateWindow(WindowUpdate::StatusLine);
  });
}

// ---- download run ------------------------------------------------------------------------

void cCity::StartDownLoad() {
  ErrorReport::Guarded(QStringLiteral("cCity:StartDownLoad"), [&] {
    // A second start during a run would reset the step number under the running chain, so it is
    // ignored. A retired city, or one with CityPrefPTR set, does not start either.
    if (m_retired || ImDownloading || CityPrefPTR) return;
    // The timer stays off for as long as the city runs or waits for the link. endRun and PPPError
    // switch it on again, so every way out of a run has to pass through one of them.
    if (myCityTimer) myCityTimer->SetMode(Timer::ModeOff);
    ScriptChange.fill(false);
    UpdateWindow(WindowUpdate::DownloadStarted);
    ShouldCancelDownload = false;
    PostPPPUpdate = false;
    // These starting values belong to a single run. UseAltConditions lets steps 2 and 3 go out,
    // and RunForecastPeriods at 0 is how step 7 knows that no forecast has been found yet.
    UseAltConditions = true;
    BestConditionNumber = 1;
    BestConditionsTime = 99999999;
    RunForecastPeriods = 0;
    // Keeps the report time from before the run, with 0 when there was none; step 3 compares it
    // with the new time to set ScriptChange[2].
    OldICAODateObj = Date::FromTotalSeconds(ICAODateObj ? ICAODateObj->TotalSeconds() : 0);
    // Step 0 is the version check, which is passed over once some city has settled it.
    CurrentDownloadNumber = GlobalStuff::VersionChecked ? 1 : 0;
    m_reportOk.fill(false);
    if (!GlobalStuff::WeAreConnected()) {
      // Every city that finds the link down waits for the one connect
      // thread, which restarts them all.
      App& app = App::Instance();
      PostPPPUpdate = true;
      // The pointer is stored before Run, so any other city that starts meanwhile finds the thread
      // and only marks itself as waiting.
      if (!app.PPPConnectThreadPTR) {
        auto* thread = new PPPConnectThread(&cCity::resumeWaitingCities, &app);
        app.PPPConnectThreadPTR = thread;
        thread->Run();
      }
      UpdateStatus(QStringLiteral("Waiting for Internet connection..."));
      // ImDownloading is still false here. That matters: the restart from resumeWaitingCities goes
      // through StartDownLoad again, whose first test would turn away a city marked as
      // downloading.
      return;
    }
    // The new number makes WantsStepAnswer refuse whatever an earlier run still has under way.
    ++m_run;
    ImDownloading = true;
    UpdateCityDock();
    GrabCurrentURL();
  });
}

void cCity::resumeWaitingCities(bool linkUp, bool everyCity) {
  if (!App::Exists()) return;
  // A copy of the list, so the loop and the cities in it stay valid even if a start or an error
  // changes the application's own list.
  const auto cities = App::Instance().arrCity;
  for (const auto& city : cities) {
    if (!city) continue;
    if (everyCity) {
      // A city whose run is under way has its link and no error to show.
      if (!city->ImDownloading) city->PPPError(2);
    } else if (city->PostPPPUpdate) {
      if (linkUp)
        city->StartDownLoad();
      else
        city->PPPError(1);
    }
  }
}

// A city waiting for the link counts as busy, and so does a connect thread under way, since either
// still needs the connection. Retired cities do not count.
bool cCity::AllCitiesIdle() {
  if (!App::Exists()) return true;
  const App& app = App::Instance();
  if (app.PPPConnectThreadPTR) return false;
  for (const auto& city : app.arrCity)
    if (city && !city->IsRetired() && (city->ImDownloading || city->PostPPPUpdate)) return false;
  return true;
}

void cCity::PPPError(int code) {
  ErrorReport::Guarded(QStringLiteral("cCity:PPPError"), [&] {
    UpdateStatus(QStringLiteral("Error: Check Dial-Up Settings"));
    GlobalStuff::WriteToConsole(QStringLiteral("Dial-up link not available for city ") +
                                QString::number(CityNumber) + QStringLiteral(" (code ") +
                                QString::number(code) + u')');
    // Cleared even for a retired city, so it no longer counts as waiting for the link.
    PostPPPUpdate = false;
    if (m_retired) return;
    // The city goes back to its schedule instead of waiting for a hand start.
    CalcCityUpdateDate();
    // StartDownLoad had already announced a started download before it found the link down, so the
    // window has to be told that this is over.
    UpdateWindow(WindowUpdate::DownloadFinished);
    if (myCityTimer) myCityTimer->SetMode(Timer::ModeMultiple);
  });
}

void cCity::CancelDownload() {
  ErrorReport::Guarded(QStringLiteral("cCity:CancelDownload"), [&] {
    UpdateWindow(WindowUpdate::DownloadCanceling);
    // Nothing is broken off here. The flag is looked at in advance, so the current step still
    // finishes or fails before the run ends.
    ShouldCancelDownload = true;
  });
}

// Completes the current step, both after an answer was taken and when issueStep finds that the
// step does not apply. The parsing therefore has to cope with a step that fetched nothing.
void cCity::CurDLDone() {
  if (m_retired) return;
  const int n = CurrentDownloadNumber;
  bool ok = true;
  // A parser can refuse its text without throwing by leaving a reason here, so the last step's
  // reason must be gone before the parse.
  m_parseFailure.clear();
  try {
    // Green comes first; if the parse then fails, CurDLError paints the same step red.
    UpdateDLStatus(QStringLiteral("green"), n);
    const bool us = !txt::Equals(State, QStringLiteral("ZZ"));
    switch (n) {
    case 0:
      if (App::Exists()) App::Instance().VerVerify();
      break;
    case 1:
      ParseMETARData(1);
      break;
    case 2:
      if (us && !CurrConditions2.isEmpty()) ParseMETARData(2);
      break;
    case 3:
      if (us && !CurrConditions3.isEmpty()) ParseMETARData(3);
      // The freshest report is taken again only when its step brought it in
      // this run; otherwise its text is empty or an older run's.
      if (us && BestConditionNumber != 3 && BestConditionNumber >= 1 && BestConditionNumber <= 3 &&
          m_reportOk[BestConditionNumber])
        ParseMETARData(BestConditionNumber);
      if (ICAODateObj)
        ScriptChange[2] =
            !OldICAODateObj || ICAODateObj->TotalSeconds() != OldICAODateObj->TotalSeconds();
      break;
    case 4:
      adoptTrend();
      UpdateWindow(WindowUpdate::Trend);
      break;
    case 5:
      // With forecasts off nothing was fetched: a page of an older run, or
      // none, is not taken again.
      if (!ForecastOK) break;
      if (us)
        SiftForecast();
      else
        ParseForignFCST();
      break;
    case 6:
      // This also runs when issueStep skipped the second request because step 5 had already given
      // more than 4 periods.
      if (us && ForecastOK) SiftForecast();
      break;
    case 7:
      if (us && RunForecastPeriods == 0 && ForecastOK) SiftForecast();
      break;
    case 8:
      ParseAlerts();
      break;
    default:
      break;
    }
  } catch (const std::exception& e) {
    ErrorReport::Report(e, QStringLiteral("cCity:CurDLDone"));
    ok = false;
  } catch (...) {
    ErrorReport::Report(RuntimeException(QStringLiteral("unknown exception")),
                        QStringLiteral("cCity:CurDLDone"));
    ok = false;
  }
  // Handled after the try block, because failStep moves the run on and an exception from a later
  // step must not be charged to this one.
  if (!ok) {
    failStep(QStringLiteral("its completion failed"));
    return;
  }
  if (!m_parseFailure.isEmpty()) {
    // The reason is moved out of the member first: failStep can run into the next step's
    // CurDLDone, which clears m_parseFailure while the text is still in use.
    failStep(std::exchange(m_parseFailure, QString()));
    return;
  }
  // Must come before advance, since the subject is built from the current step number.
  m_stepFailures.Succeeded(stepSubject());
  advance();
}

void cCity::CurDLError(bool log) {
  if (m_retired) return;
  ErrorReport::Guarded(QStringLiteral("cCity:CurDLError"), [&] {
    const int n = CurrentDownloadNumber;
    UpdateDLStatus(QStringLiteral("red"), n);
    if (log) GlobalStuff::WriteToConsole(QStringLiteral("Erroring ") + QString::number(n));
    // A location that cannot be reached is left like one without the file.
    if (n == 0) VersionCheck::LocationFailed(m_versionIndex);
    advance();
  });
}

// Failures are counted under this text, for example "City 3 step 5", so each step of each city has
// its own count. It is valid only until advance changes the number.
QString cCity::stepSubject() const {
  return QStringLiteral("City ") + QString::number(CityNumber) + QStringLiteral(" step ") +
         QString::number(CurrentDownloadNumber);
}

void cCity::failStep(const QString& reason) {
  // A server that stays down, or a full disk, fails the same step on every
  // run: the log tells it once and counts the rest.
  CurDLError(m_stepFailures.Failed(stepSubject(), reason));
}

// The one place where the step number moves on. Steps that do not apply come straight back here
// through CurDLDone, so several can pass within one call. After a full run the number rests one
// past kLastStep; after a cancel during step 5 it rests at 6.
void cCity::advance() {
  if (m_retired) return;
  ++CurrentDownloadNumber;
  if (CurrentDownloadNumber <= kLastStep && !ShouldCancelDownload)
    GrabCurrentURL();
  else
    endRun();
}

void cCity::endRun() {
  ErrorReport::Guarded(QStringLiteral("cCity:CurDLDone"), [&] {
    // Must be cleared before AllCitiesIdle is asked below: this city is in the list too, and while
    // it counted as busy the link would not be dropped.
    ImDownloading = false;
    if (m_stepReceiver) m_stepReceiver->Detach();
    m_stepDownload.reset();
    m_pendingTrend.reset();
    // The link is dropped only once no city needs it any more: of two cities
    // on one link, the last to finish hangs up.
    if (App::Exists() && AllCitiesIdle()) App::Instance().DisconnectPPP();
    PostPPPUpdate = false;
    // Set before CalcCityUpdateDate, whose refresh of the status line shows the next or last
    // update time.
    LastUpdateDate = Date();
    // A run that gave no forecast says so on the Forecast page.
    if (ForecastOK && FCSTList.isEmpty()) UpdateWindow(WindowUpdate::Forecasts);
    CalcCityUpdateDate();
    UpdateCityDock();
    CheckScripts();
    GlobalStuff::UpdateManagerRow(*this);
    UpdateWindow(WindowUpdate::DownloadFinished);
    // Comes last, so the timer runs again only after the next update date has been set.
    if (myCityTimer) myCityTimer->SetMode(Timer::ModeMultiple);
  });
}

void cCity::GrabCurrentURL() {
  if (m_retired) return;
  bool ok = true;
  try {
    const int n = CurrentDownloadNumber;
    UpdateDLStatus(QStringLiteral("yellow"), n);
    // The old report is dropped before the request, so a step that fails or is skipped leaves an
    // empty text, and CurDLDone does not parse an older report for steps 2 and 3.
    if (n == 1) CurrConditions.clear();
    if (n == 2) CurrConditions2.clear();
    if (n == 3) CurrConditions3.clear();
    issueStep(n);
  } catch (const std::exception& e) {
    ErrorReport::Report(e, QStringLiteral("cCity:GrabCurrentURL"));
    ok = false;
  } catch (...) {
    ErrorReport::Report(RuntimeException(QStringLiteral("unknown exception")),
                        QStringLiteral("cCity:GrabCurrentURL"));
    ok = false;
  }
  // A step that could not be issued fails, so the run still ends.
  if (!ok) failStep(QStringLiteral("it could not be issued"));
}

// Each path through here must end in one call of request, CurDLDone or failStep. A path without
// one would leave the run standing, with ImDownloading set and the timer off.
void cCity::issueStep(int n) {
  const bool us = !txt::Equals(State, QStringLiteral("ZZ"));
  const QString observation = GlobalStuff::ObservationHost;
  const QString regional = GlobalStuff::RegionalHost;
  auto badCode = [&](const QString& what) {
    failStep(what + QStringLiteral(" is not a valid code"));
  };

  switch (n) {
  case 0: {
    const QStringList& sites = GlobalStuff::VerCheckSites;
    const int index = GlobalStuff::VerCheckedIndex;
    if (index < 0 || index >= sites.size()) {
      // No location left to ask: the check is given up for this run of the
      // program.
      GlobalStuff::VersionChecked = true;
      CurDLDone();
      return;
    }
    // Remembers which location was asked, because the shared index may have moved on by the time
    // the answer or the error arrives.
    m_versionIndex = index;
    const QString url = QStringLiteral("http://") + sites[index];
    if (!isRequestableUrl(url)) {
      failStep(QStringLiteral("the version location is not a plain http address"));
      return;
    }
    request(url);
    return;
  }
  case 1:
  case 2:
  case 3:
  case 4: {
    // Steps 1 and 4 serve every city with conditions switched on. Steps 2 and 3 are further
    // sources for US cities, and fall away once UseAltConditions is cleared.
    const bool applies = CCOk && (n == 1 || n == 4 || (us && UseAltConditions));
    if (!applies) {
      CurDLDone();
      return;
    }
    if (!isPlainCode(ICAOCode)) {
      badCode(QStringLiteral("the station code"));
      return;
    }
    const QString station = encoded(ICAOCode);
    // The last branch serves step 3, and also step 1 of a city outside the US, which has no
    // summary request.
    if (n == 1 && us)
      request(
          hostUrl(regional, QStringLiteral("/data/METAR/") + station + QStringLiteral("_sum.txt")));
    else if (n == 2)
      request(
          hostUrl(regional, QStringLiteral("/data/METAR/") + station + QStringLiteral(".1.txt")));
    else if (n == 4)
      request(hostUrl(observation, QStringLiteral("/pub/data/observations/metar/trend/") + station +
                                       QStringLiteral(".TREND")));
    else
      request(hostUrl(observation, QStringLiteral("/pub/data/observations/metar/stations/") +
                                       station + QStringLiteral(".TXT")));
    return;
  }
  case 5:
    if (!ForecastOK) {
      CurDLDone();
      return;
    }
    if (!us) {
      if (!isPlainCode(ICAOCode)) {
        badCode(QStringLiteral("the station code"));
        return;
      }
      request(
          hostUrl(GlobalStuff::IntlForecastHost,
                  QStringLiteral("/cgi-bin/findweather/getForecast?query=") + encoded(ICAOCode)));
      return;
    }
    if (!isRequestableUrl(FCSTURL)) {
      failStep(QStringLiteral("the forecast address is not a plain http address"));
      return;
    }
    request(FCSTURL);
    return;
  case 6:
    // A second form of the page is asked for when the first gave few periods: with 4 the request
    // goes out, with 5 it is skipped.
    if (!(ForecastOK && us && RunForecastPeriods <= 4)) {
      CurDLDone();
      return;
    }
    if (!isRequestableUrl(FCSTURL)) {
      failStep(QStringLiteral("the forecast address is not a plain http address"));
      return;
    }
    // The text is added with "&", so the stored address must already contain a query.
    request(FCSTURL + QStringLiteral("&TextType=2"));
    return;
  case 7: {
    // The zone page is the forecast of a city whose own page gave none, or
    // that has no address of its own (a city set up from typed codes).
    if (!(ForecastOK && RunForecastPeriods == 0 && us)) {
      CurDLDone();
      return;
    }
    if (!isPlainCode(NWAZone)) {
      badCode(QStringLiteral("the zone code"));
      return;
    }
    QString path =
        QStringLiteral("/forecasts/") + encoded(NWAZone.toUpper()) + QStringLiteral(".php");
    // Tells a real county code from a text: "ILC031" has six characters with a C in third place,
    // while "No Code" has seven and leaves the query out.
    const bool countyForm = FIPS.size() == 6 && (FIPS[2] == u'C' || FIPS[2] == u'c');
    if (countyForm) {
      // The length and the third letter say nothing about the other characters, so the whole code
      // is still checked.
      if (!isPlainCode(FIPS)) {
        badCode(QStringLiteral("the county code"));
        return;
      }
      path += QStringLiteral("?warncounty=") + encoded(FIPS.toUpper());
    }
    request(hostUrl(GlobalStuff::ZoneForecastHost, path));
    return;
  }
  case 8:
    if (!(us && SpecialStatementsOK)) {
      CurDLDone();
      return;
    }
    if (!isPlainCode(NWAZone)) {
      badCode(QStringLiteral("the zone code"));
      return;
    }
    // Here the county text is sent in any form, so a blank is allowed and encoded: "No Code" goes
    // out as "NO%20CODE". Only characters outside printable ASCII are refused.
    if (!isPrintableAscii(FIPS)) {
      badCode(QStringLiteral("the county code"));
      return;
    }
    request(hostUrl(GlobalStuff::HazardHost,
                    QStringLiteral("/showsigwx.php?warnzone=") + encoded(NWAZone.toUpper()) +
                        QStringLiteral("&warncounty=") + encoded(FIPS.toUpper())));
    return;
  default:
    break;
  }

  if (n >= 10 && n <= 17) {
    const QString radarFolder = App::Exists() ? App::Instance().RadarFI : QString();
    const bool custom = n == 17;
    // Steps 10 to 16 need a radar folder and DLAllRadar; step 17, the custom picture, also needs
    // both an address and a name.
    const bool applies = !radarFolder.isEmpty() && DLAllRadar &&
                         (!custom || (!CRURL.isEmpty() && !CRName.isEmpty()));
    if (!applies) {
      CurDLDone();
      return;
    }
    const QString target = radarTarget(n);
    if (target.isEmpty()) {
      failStep(QStringLiteral("the radar code does not make a file name"));
      return;
    }
    if (!QFileInfo(radarFolder).isDir()) {
      failStep(QStringLiteral("the Radar folder is missing"));
      return;
    }
    QString url;
    if (custom) {
      if (!isRequestableUrl(CRURL)) {
        failStep(QStringLiteral("the custom radar address is not a plain http address"));
        return;
      }
      url = CRURL;
    } else {
      url = hostUrl(regional, RadarProducts::ProductPath(RadarProducts::IndexOfStep(n), RadarCode));
    }
    QString why;
    // The joined path is accepted only if it lies inside the radar folder; otherwise `why` holds
    // the reason for the log.
    const auto path = PlainName::PathInside(radarFolder, target, false, &why);
    if (!path) {
      failStep(QStringLiteral("the radar file name is refused: ") + why);
      return;
    }
    m_stepTarget = *path;
    // The picture is loaded under a second name beside the target, so the old one stays in place
    // until FileDownloaded has checked and moved the new one.
    m_stepTemp = m_stepTarget + QStringLiteral(".part");
    request(url, m_stepTemp);
    return;
  }
  // A number without a task, such as 9, counts as done, so gaps in the numbering do not stop the
  // run.
  CurDLDone();
}

QString cCity::radarTarget(int step) const {
  if (step == 17) return RadarProducts::CustomFileName(CityNumber);
  return RadarProducts::ProductFileName(CityNumber, RadarCode, RadarProducts::IndexOfStep(step));
}

void cCity::request(const QString& url, const QString& file) {
  // The receiver carries the run and step it was made for, which WantsStepAnswer compares. It gets
  // a weak pointer, so a request under way does not keep a removed city alive.
  auto receiver = CityRequestReceiver::ForStep(weak_from_this(), m_run, CurrentDownloadNumber);
  if (m_stepReceiver) m_stepReceiver->Detach();
  m_stepReceiver = receiver;
  CityRequest r;
  r.url = url;
  r.file = file;
  r.timeoutSeconds = App::Exists() ? App::Instance().TimeoutInSeconds : 20;
  r.trackingIndex = CurrentDownloadNumber;
  r.maxBodyBytes = CityRequests::StepAnswerLimit(CurrentDownloadNumber);
  r.receiver = receiver;
  // Start may answer at once and lead to a nested call of this method, which stores a download of
  // its own. With the old one moved out beforehand, the reset at the end releases that one and
  // never the newer.
  auto previous = std::move(m_stepDownload);
  auto download = CityRequests::Start(r);
  // An answer given while starting may already have moved the run on.
  if (m_stepReceiver == receiver) m_stepDownload = std::move(download);
  previous.reset();
}

// An answer counts only for the step that is waiting for it: one from run 4 is refused during run
// 5, and one for step 6 is refused once the run has reached step 7.
bool cCity::WantsStepAnswer(int run, int step) const {
  return !m_retired && ImDownloading && run == m_run && step == CurrentDownloadNumber;
}

// The same test for the single refresh, which has its own number because it can go on beside a
// run.
bool cCity::WantsRefreshAnswer(int refresh) const {
  return !m_retired && DownloadingSingleRadar && refresh == m_refresh;
}

// ---- answers ---------------------------------------------------------------------------------

void cCity::DataReceived(int bytes) { Q_UNUSED(bytes); }

void cCity::PageReceived(int status, const QString& headers, const QString& content) {
  Q_UNUSED(headers);
  if (m_retired) return;
  const int n = CurrentDownloadNumber;
  bool ok = true;
  QString reason;
  try {
    // Step 0 sets no reason for a bad status: the location is reported as failed, yet the step
    // itself completes and the run goes on.
    const bool good = isGoodStatus(status);
    const QString statusReason = QStringLiteral("HTTP status ") + QString::number(status);
    if (n == 0) {
      // An error page counts as an empty version file.
      GlobalStuff::VerText = good ? content : QString();
      if (GlobalStuff::VerText.isEmpty()) {
        VersionCheck::LocationFailed(m_versionIndex);
      } else {
        GlobalStuff::VersionChecked = true;
      }
    } else if (n >= 1 && n <= 3) {
      if (!good) {
        reason = statusReason;
      } else if (!HoldsStationReport(content, ICAOCode)) {
        reason = QStringLiteral("no report of the station");
      } else {
        (n == 1 ? CurrConditions : n == 2 ? CurrConditions2 : CurrConditions3) = content;
        // Lets step 3 parse this report a second time if it proves to be the freshest of the run.
        m_reportOk[n] = true;
      }
    } else if (n == 4) {
      if (!good)
        reason = statusReason;
      else if (!takeTrend(content))
        reason = QStringLiteral("no trend row");
    } else if (n >= 5 && n <= 8) {
      // The closing tag shows that the page arrived whole. Steps 5 to 7 share TheForecast, so each
      // good page replaces the one before; a refused page leaves the older text in place.
      if (!good)
        reason = statusReason;
      else if (!content.contains(QStringLiteral("</html>"), Qt::CaseInsensitive))
        reason = QStringLiteral("an incomplete page");
      else
        (n == 8 ? AllAlerts : TheForecast) = content;
    }
  } catch (const std::exception& e) {
    ErrorReport::Report(e, QStringLiteral("cCity:PageReceived"));
    ok = false;
    reason = QStringLiteral("its answer could not be taken");
  }
  if (!ok || !reason.isEmpty()) {
    failStep(reason);
    return;
  }
  CurDLDone();
}

void cCity::FileDownloaded(int status, const QString& headers, const QString& file) {
  Q_UNUSED(headers);
  Q_UNUSED(file);
  if (m_retired) return;
  const int n = CurrentDownloadNumber;
  if (n < 10 || n > 17) return;
  QString reason;
  // The order matters: the target is replaced only after the status is good and the file reads as
  // a picture, so an error page sent with status 200 cannot push out the last good picture.
  if (!isGoodStatus(status))
    reason = QStringLiteral("HTTP status ") + QString::number(status);
  else if (!QImageReader(m_stepTemp).canRead())
    reason = QStringLiteral("not a picture");
  else
    reason = replaceFile(m_stepTemp, m_stepTarget);
  if (!reason.isEmpty()) {
    // Removes the rejected file; the picture shown so far is left alone.
    QFile::remove(m_stepTemp);
    failStep(reason);
    return;
  }
  SingleRadarDone();
}

void cCity::SocketDownloadError(int code, const QString& reason) {
  if (m_retired) return;
  // Only the radar steps write to a file, so only they can leave a partial one behind.
  if (CurrentDownloadNumber >= 10 && CurrentDownloadNumber <= 17) QFile::remove(m_stepTemp);
  failStep(net::FailureText(code, reason));
}

void cCity::SingleRadarDone() {
  ErrorReport::Guarded(QStringLiteral("cCity:SingleRadarDone"),
                       [&] { UpdateWindow(WindowUpdate::Radar); });
  // Stands outside the guarded refresh, so the run moves on separately from the window's redraw.
  CurDLDone();
}

// ---- single radar refresh -----------------------------------------------------------------

bool cCity::StartSingleRadarRefresh() {
  // Fetches the one picture that RadarType selects, with its own receiver, number and file name,
  // so it can run beside a download run. True means that the request was sent, not that a picture
  // came; the false passed here is the result if the body throws.
  return ErrorReport::Guarded(QStringLiteral("cCity:StartSingleRadarRefresh"), false, [&] {
    if (m_retired || DownloadingSingleRadar) return false;
    const QString radarFolder = App::Exists() ? App::Instance().RadarFI : QString();
    if (radarFolder.isEmpty() || !QFileInfo(radarFolder).isDir()) return false;
    QString target;
    QString url;
    if (RadarType >= RadarProducts::kFirstProduct && RadarType <= RadarProducts::kLastProduct) {
      target = RadarProducts::ProductFileName(CityNumber, RadarCode, RadarType);
      url = hostUrl(GlobalStuff::RegionalHost, RadarProducts::ProductPath(RadarType, RadarCode));
    } else if (RadarType == RadarProducts::kCustomImage && !CRName.isEmpty() &&
               isRequestableUrl(CRURL)) {
      target = RadarProducts::CustomFileName(CityNumber);
      url = CRURL;
    }
    // The target is still empty when RadarType is neither a product nor a custom picture with a
    // name and a usable address.
    if (target.isEmpty()) {
      GlobalStuff::WriteToConsole(QStringLiteral("City ") + QString::number(CityNumber) +
                                  QStringLiteral(" radar refresh not sent: no valid product"));
      return false;
    }
    QString why;
    const auto path = PlainName::PathInside(radarFolder, target, false, &why);
    if (!path) {
      GlobalStuff::WriteToConsole(QStringLiteral("City ") + QString::number(CityNumber) +
                                  QStringLiteral(" radar refresh not sent: ") + why);
      return false;
    }
    m_refreshTarget = *path;
    // The ending differs from the one the run uses, so a refresh and a run fetching the same
    // picture never write to one file.
    m_refreshTemp = m_refreshTarget + QStringLiteral(".refresh.part");
    ++m_refresh;
    auto receiver = CityRequestReceiver::ForSingleRadar(weak_from_this(), m_refresh);
    if (m_refreshReceiver) m_refreshReceiver->Detach();
    m_refreshReceiver = receiver;
    // Set before Start, because WantsRefreshAnswer refuses an answer while it is false and the
    // answer may come during the call.
    DownloadingSingleRadar = true;
    CityRequest r;
    r.url = url;
    r.file = m_refreshTemp;
    r.timeoutSeconds = App::Exists() ? App::Instance().TimeoutInSeconds : 20;
    r.trackingIndex = CityRequestReceiver::kSingleRadarIndex;
    r.maxBodyBytes = CityRequests::StepAnswerLimit(CityRequestReceiver::kSingleRadarIndex);
    r.receiver = receiver;
    auto download = CityRequests::Start(r);
    // If the answer came during Start, endSingleRadar has already cleared the flag; the finished
    // download is then let go here instead of being stored.
    if (m_refreshReceiver == receiver && DownloadingSingleRadar)
      m_refreshDownload = std::move(download);
    return true;
  });
}

void cCity::SingleRadarFileDownloaded(int status, const QString& file) {
  Q_UNUSED(file);
  ErrorReport::Guarded(QStringLiteral("cCity:SingleRadarDone"), [&] {
    QString reason;
    if (!isGoodStatus(status))
      reason = QStringLiteral("HTTP status ") + QString::number(status);
    else if (!QImageReader(m_refreshTemp).canRead())
      reason = QStringLiteral("not a picture");
    else
      reason = replaceFile(m_refreshTemp, m_refreshTarget);
    if (reason.isEmpty()) {
      UpdateWindow(WindowUpdate::Radar);
    } else {
      QFile::remove(m_refreshTemp);
      GlobalStuff::WriteToConsole(QStringLiteral("City ") + QString::number(CityNumber) +
                                  QStringLiteral(" radar refresh failed: ") + reason);
    }
  });
  // Called after the guarded block for success and failure alike. If the flag stayed set,
  // StartSingleRadarRefresh would refuse every later refresh.
  endSingleRadar();
}

void cCity::SingleRadarFailed(int code, const QString& reason) {
  QFile::remove(m_refreshTemp);
  GlobalStuff::WriteToConsole(QStringLiteral("City ") + QString::number(CityNumber) +
                              QStringLiteral(" radar refresh failed: ") +
                              net::FailureText(code, reason));
  endSingleRadar();
}

void cCity::endSingleRadar() {
  ErrorReport::Guarded(QStringLiteral("cCity:SingleRadarDone"), [&] {
    // Cleared before the window is told, so a new refresh started from RadarRefreshEnded is not
    // refused.
    DownloadingSingleRadar = false;
    if (m_refreshReceiver) m_refreshReceiver->Detach();
    m_refreshDownload.reset();
    if (NewCityPTR) NewCityPTR->RadarRefreshEnded();
  });
}

// ---- retiring --------------------------------------------------------------------------------

void cCity::EndDownloads() {
  // Receivers are detached first and the downloads dropped next, so nothing is delivered or
  // written any more when the temporary files are removed below.
  if (m_stepReceiver) m_stepReceiver->Detach();
  if (m_refreshReceiver) m_refreshReceiver->Detach();
  m_stepDownload.reset();
  m_refreshDownload.reset();
  // A finished picture waits under this name until its answer is handled,
  // which no longer comes.
  if (!m_stepTemp.isEmpty()) QFile::remove(m_stepTemp);
  if (!m_refreshTemp.isEmpty()) QFile::remove(m_refreshTemp);
}

void cCity::Retire() {
  // Set first, so that whatever the following calls set off finds the city retired and stops.
  // Nothing here sets it back.
  m_retired = true;
  if (myCityTimer) myCityTimer->SetMode(Timer::ModeOff);
  EndDownloads();
  // Raising both numbers makes answers still on their way fail the comparison in WantsStepAnswer
  // and WantsRefreshAnswer.
  ++m_run;
  ++m_refresh;
  ImDownloading = false;
  PostPPPUpdate = false;
  DownloadingSingleRadar = false;
  if (App::Exists()) RadarProducts::RemoveCityFiles(App::Instance().RadarFI, CityNumber);
}

// ---- city numbers ----------------------------------------------------------------------------

int cCity::FreeCityNumber(const QList<std::shared_ptr<cCity>>& cities, int highestEver) {
  // The floor of -1 gives the first city number 0. With highestEver 7 and cities 2 and 5 the
  // result is 8, so the number of a removed city is not handed out again while higher ones remain.
  int highest = std::max(highestEver, -1);
  QSet<int> held;
  for (const auto& city : cities) {
    if (!city) continue;
    held.insert(city->CityNumber);
    highest = std::max(highest, city->CityNumber);
  }
  if (highest < RadarProducts::kMaxCityNumber) return highest + 1;
  // Once the top of the range has been reached, the lowest gap is taken: with 0, 1 and 3 held the
  // result is 2.
  int number = 0;
  while (held.contains(number)) ++number;
  return number;
}

void cCity::SettleCityNumbers(const QList<std::shared_ptr<cCity>>& cities) {
  QSet<int> held;
  // Two passes are needed: all valid numbers must be known before new ones are given, or a new
  // number could collide with a city further down the list. Cities numbered 4, 4 and -1 end up
  // with 4, 5 and 6, the first holder keeping its number.
  QList<cCity*> renumber;
  int highest = -1;
  for (const auto& city : cities) {
    if (!city) continue;
    const int n = city->CityNumber;
    if (n < 0 || n > RadarProducts::kMaxCityNumber || held.contains(n)) {
      renumber.append(city.get());
      continue;
    }
    held.insert(n);
    highest = std::max(highest, n);
  }
  const QString folder = App::Exists() ? App::Instance().RadarFI : QString();
  for (cCity* city : renumber) {
    int number = highest + 1;
    if (highest >= RadarProducts::kMaxCityNumber) {
      number = 0;
      while (held.contains(number)) ++number;
    }
    Log::Write(QStringLiteral("City \"") + city->Title + QStringLiteral("\": its number ") +
               QString::number(city->CityNumber) +
               QStringLiteral(" is out of range or held by another city; it now has ") +
               QString::number(number));
    city->CityNumber = number;
    // Recorded at once, so the next city in this loop gets a different number.
    held.insert(number);
    highest = std::max(highest, number);
    // Radar file names are built from the city number, so pictures left under the new number by an
    // earlier holder would otherwise appear as this city's.
    RadarProducts::RemoveCityFiles(folder, number);
  }
  if (App::Exists()) {
    App& app = App::Instance();
    app.HighestCityNumber = std::max(app.HighestCityNumber, highest);
  }
}

// ---- report and trend checks ---------------------------------------------------------------

bool cCity::HoldsStationReport(const QString& text, const QString& station) {
  // With an empty code the pattern would accept the time group of any station.
  if (station.isEmpty()) return false;
  // The station's code as a word, a blank, the day and time, "Z".
  const QRegularExpression re(QStringLiteral("(?<![A-Za-z0-9])") +
                                  QRegularExpression::escape(station) +
                                  QStringLiteral(" [0-9]{6}Z"),
                              QRegularExpression::CaseInsensitiveOption);
  // For station KORD, "KORD 121951Z" matches, while "XKORD 121951Z" fails on the letter in front
  // and "KORD 1219Z" on the number of digits.
  return re.match(text).hasMatch();
}

#pragma once
// One city the user keeps: its codes at the weather services, its settings,
// the texts downloaded for it and what was decoded from them, the state of
// its download run, its scripts and sounds, and its link to its window.
//
// A city lives in App.arrCity as a shared pointer. Everything that answers it
// later (a download's receiver, its window) holds it weakly or is owned by it,
// so a removed city is never reached after Retire().

#include "city/CityRequests.h"
#include "city/DockSettings.h"
#include "city/WindowUpdate.h"
#include "net/ProxyHTTPSocketCallbacks.h"
#include "parse/ForecastDay.h"
#include "platform/Date.h"
#include "platform/MissingValue.h"
#include "platform/RepeatedFailures.h"
#include "platform/WindowRef.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

class CityTimer;
class CityWindowInterface;
class MetarDecoder;
class Observatory;
class TrendData;
class wBigRadar;
class wCityPref;
namespace ForecastPages {
struct ForecastResult;
struct Observation;
} // namespace ForecastPages

class cCity : public ProxyHTTPSocketCallbacks, public std::enable_shared_from_this<cCity> {
public:
  static constexpr int kLastStep = 26;
  static constexpr int kEventSlots = 9;

  cCity();
  ~cCity() override;
  cCity(const cCity&) = delete;
  cCity& operator=(const cCity&) = delete;

  // ---- identity and codes ------------------------------------------------------
  QString CityList;
  QString NWAZone;
  QString ICAOCode;
  QString Title;
  QString RadarCode;
  QString CWA;
  QString FIPS;
  QString State;
  int CityNumber = 0;
  bool HomeCity = false;
  QString Latitude;
  QString Longitude;
  int CityUTCOffset = 0;
  bool DoesDLS = false;
  QString FCSTURL;

  // ---- download choices and schedule ----------------------------------------
  bool CCOk = false;
  bool ForecastOK = false;
  bool SpecialStatementsOK = false;
  bool DLAllRadar = false;
  QString CRName;
  QString CRURL;
  bool ExcludeHazAlert = false;
  bool DLOnAppStart = false;
  bool DLExclude = false;
  bool PrefOverride = false;
  int DLUpdateInterval = 0;
  int DLUpdMinutes = 0;

  // ---- display settings ----------------------------------------------------------
  QString CurrentTempUnit;
  QString WindChillUnit;
  QString DewPointUnit;
  QString WindUnit;
  QString BarometerUnit;
  QString VisibilityUnit;
  QString SunTypeUnit;
  QString SunTimeDescUnit;
  QString StatusUnit;
  QString TrendUnit;
  int RadarType = 0;
  int CurrentTab = 0;
  int SkyConditionsDisplay = 0;
  int Top = 0;
  int Left = 0;
  QString StartUpState;
  int RadarTop = 0;
  int RadarLeft = 0;
  int RadarWidth = 0;
  int RadarHeight = 0;
  double RadarMag = 0;
  QString RadarBaseURL;
  DockSettings DockStuff;

  // ---- downloaded texts ----------------------------------------------------------
  QString CurrConditions;
  QString CurrConditions2;
  QString CurrConditions3;
  QString RawTrend;
  QString TheForecast;
  QString AllAlerts;

  // ---- decoded observation -------------------------------------------------------
  // CurrentTemp to GustSpeed below are set together, from one
  // ForecastPages::Observation (takeObservation). Until a report fills them
  // they hold the missing value, as a report that lacks one leaves it: a 0
  // would read as a calm wind or no visibility that nobody observed.
  double CurrentTemp = kMissingValue;
  double DewPoint = kMissingValue;
  double WindChill = kMissingValue;
  double HeatIndex = kMissingValue;
  double Barometer = kMissingValue;
  int RH = kMissingValue;
  double Visibility = kMissingValue;
  int WinDirection = kMissingValue;
  double WindSpeed = kMissingValue;
  double GustSpeed = kMissingValue;
  QString CardinalWindDirection;
  QString CardinalWindDirectionShort;
  QString PressureTrend;
  QString Weather;
  QString SkyConditions;
  QString FullConditions;
  QString ObsText;
  std::optional<Date> ICAODateObj;
  std::optional<Date> OldICAODateObj;
  bool UseAltConditions = false;
  int BestConditionNumber = 0;
  double BestConditionsTime = 0;
  QString DayCheckString;
  // The condition picture name the scripting interface last answered; only
  // that interface writes and reads it.
  QString ConditionsIcon;
  std::shared_ptr<MetarDecoder> MyMetar;
  std::shared_ptr<TrendData> MyTrendData;
  std::shared_ptr<Observatory> MySunTime;

  // ---- forecast and hazard statements -----------------------------------------
  QList<ForecastDay> FCSTList;
  // How many periods this run's forecast pages gave: StartDownLoad resets it
  // and a page that gives a forecast sets it. Steps 6 and 7 ask on it, never
  // on a list that a failed page left standing.
  int RunForecastPeriods = 0;
  QStringList FloodStatements;
  QList<Date> FloodExpDate;
  QStringList TStormString;
  QList<Date> TStormExpDate;
  QStringList TornadoString;
  QList<Date> TornadoExpDate;
  QStringList SpecialStatements;
  QList<Date> SpecialExpDate;
  QStringList NonAlertStatements;
  QList<Date> NonAlertExpDate;

  // ---- download run state ------------------------------------------------------
  int CurrentDownloadNumber = 0;
  // Entries 0-26; entry 0 is never used.
  QStringList DLStatus;
  bool ImDownloading = false;
  bool ShouldCancelDownload = false;
  bool PostPPPUpdate = false;
  std::optional<Date> LastUpdateDate;
  std::optional<Date> NextUpdateDate;
  bool DownloadingSingleRadar = false;
  std::unique_ptr<CityTimer> myCityTimer;

  // ---- windows -------------------------------------------------------------------
  // The open city window, or empty; it empties itself when the window goes.
  WindowRef<CityWindowInterface> NewCityPTR;
  bool OpeningWindow = false;
  // The preferences keep this city's window open, and the start-up has not
  // made it yet (it makes one window per turn of the event loop). A save
  // meanwhile records the state the file gave.
  bool WindowPending = false;
  WindowRef<wCityPref> CityPrefPTR;
  WindowRef<wBigRadar> BigRadarPTR;
  QImage DockPicture;

  // ---- per-event scripts and sounds ----------------------------------------------
  std::array<QString, kEventSlots> ScriptName;
  std::array<bool, kEventSlots> ScriptMode{};
  std::array<bool, kEventSlots> ScriptChange{};
  std::array<QString, kEventSlots> SoundName;

  // ---- set-up ----------------------------------------------------------------------
  void DoCity();

  // ---- window link -----------------------------------------------------------------
  void CreateWindow();
  void UpdateWindow(WindowUpdate code);
  void UpdateDLStatus(const QString& colour, int step);
  void UpdateStatus(const QString& statusText);

  // ---- sun data and schedule --------------------------------------------------------
  // Virtual so that a test city can watch the window's calls.
  virtual void RecalcSunData();
  void CalcCityUpdateDate();
  // "day" or "night" now, by the rule below, from the city's sun data.
  QString DayOrNight() const;
  // The day rule on times of day (seconds since midnight in the city's clock):
  // day when rise <= t < set, or, when the sunset falls before the sunrise,
  // when t >= rise or t < set.
  static bool IsDayTime(int riseSeconds, int setSeconds, int tSeconds);

  // ---- download run ------------------------------------------------------------------
  virtual void StartDownLoad();
  void CurDLDone();
  // `log`: false when the failure repeats the step's last one and is only
  // counted.
  void CurDLError(bool log = true);
  virtual void CancelDownload();
  void PPPError(int code = 0);
  // No city downloads or waits for the link, and no connect attempt runs:
  // the end of a run may then hang the link up.
  static bool AllCitiesIdle();
  void GrabCurrentURL();
  void SingleRadarDone();
  // The Images page's Refresh: fetches the chosen radar product once. Returns
  // whether a request went out.
  bool StartSingleRadarRefresh();
  // The city leaves the program: its timer stops for good, a run under way
  // ends without its end sequence, every answer still on its way is dropped,
  // and its radar files go with it (no later city may find them).
  void Retire();
  // The program ends: the run's step and the single radar refresh under way
  // are aborted, and the temporary files they write or have written and not
  // yet put in place are removed. Nothing else of the city changes; nothing
  // more of it runs.
  void EndDownloads();

  // ---- city numbers (the names of a city's radar files) --------------------------
  // A number for a new city: one above every number held and `highestEver`,
  // or, once that would pass RadarProducts::kMaxCityNumber, the lowest number
  // no city holds.
  static int FreeCityNumber(const QList<std::shared_ptr<cCity>>& cities, int highestEver);
  // After a load: a number that is out of range or held by an earlier city of
  // the list is replaced by a free one, so that no two cities share files.
  // Files left under a number given out here are removed first.
  static void SettleCityNumbers(const QList<std::shared_ptr<cCity>>& cities);
  bool IsRetired() const { return m_retired; }

  // ---- download callbacks (reached through a request's receiver) ----------------
  void DataReceived(int bytes) override;
  void FileDownloaded(int status, const QString& headers, const QString& file) override;
  void SocketDownloadError(int code, const QString& reason) override;
  void PageReceived(int status, const QString& headers, const QString& content) override;

  // ---- parsers and event services (built with their own subsystems) ------------
  void ParseMETARData(int report);
  void SiftForecast();
  void ParseForignFCST();
  // The labelled current-conditions page in CurrConditions; no run calls it.
  void ParseCCData();
  // The compass names of WinDirection; none for a negative direction.
  void CompassToCardinal();
  void ParseAlerts();
  void CheckScripts();
  void PlayASound(const QString& name);
  void UpdateCityDock();
  // Draws the city's 128 x 128 Dock picture into DockPicture with `settings`
  // (the preferences window previews its working copy), or with DockStuff.
  void DockStyle1(const DockSettings& settings);
  void DockStyle1();

  // ---- for the receivers -------------------------------------------------------------
  // Whether an answer for step `step` of run `run` is still wanted.
  bool WantsStepAnswer(int run, int step) const;
  bool WantsRefreshAnswer(int refresh) const;
  void SingleRadarFileDownloaded(int status, const QString& file);
  void SingleRadarFailed(int code, const QString& reason);
  int RunNumber() const { return m_run; }

  // Whether `text` holds a report of `station`: its code as a word, a blank,
  // six digits and "Z".
  static bool HoldsStationReport(const QString& text, const QString& station);

private:
  // The rest of a step that succeeded or failed; `reason` goes to the log.
  void failStep(const QString& reason);
  // "City <number> step <step under way>": what the log calls the step.
  QString stepSubject() const;
  void advance();
  void endRun();
  // The step's request, or its failure or completion when it sends nothing.
  void issueStep(int step);
  void request(const QString& url, const QString& file = QString());
  QString radarTarget(int step) const;
  void endSingleRadar();
  // Step 4: parses a trend answer into a new table; keeps it and the text only
  // when the table holds a row.
  bool takeTrend(const QString& content);
  // Step 4's completion: the table taken in this run, or the stored text
  // parsed again.
  void adoptTrend();
  static void resumeWaitingCities(bool linkUp, bool everyCity);
  // Takes a forecast page's result into the city, or notes why it gave none.
  void takeForecast(const ForecastPages::ForecastResult& result);
  // Takes a report's observation into the city's fields, with the compass
  // names of its wind direction.
  void takeObservation(const ForecastPages::Observation& observed);

  int m_run = 0;
  int m_refresh = 0;
  bool m_retired = false;
  // The step of this run whose report was decoded (steps 1-3).
  std::array<bool, 4> m_reportOk{};
  // The offset (minutes) that MySunTime's times are in.
  int m_sunOffset = 0;
  // The radar file a step or the refresh writes, and where it lands first.
  QString m_stepTarget;
  QString m_stepTemp;
  QString m_refreshTarget;
  QString m_refreshTemp;
  std::unique_ptr<CityDownload> m_stepDownload;
  std::unique_ptr<CityDownload> m_refreshDownload;
  std::shared_ptr<CityRequestReceiver> m_stepReceiver;
  std::shared_ptr<CityRequestReceiver> m_refreshReceiver;
  std::shared_ptr<TrendData> m_pendingTrend;
  // Why the answer of the step under way gave nothing to take; CurDLDone fails
  // the step with it.
  QString m_parseFailure;
  // The version-file location this city's step 0 asked.
  int m_versionIndex = -1;
  // A step failing the same way on every run is logged once, then counted.
  RepeatedFailures m_stepFailures;
};

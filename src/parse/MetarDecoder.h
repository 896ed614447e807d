#pragma once
// Decodes one surface observation report (METAR or SPECI, US national form:
// wind in knots, visibility in statute miles, altimeter in inches of mercury)
// into numbers and words. A city keeps one decoder and hands it report after
// report; every decode that finds its report starts from missing values, so
// what the fields hold always describes the last report found.
//
// Missing values: kMissingValue for the numbers, the empty text for the
// texts, no date for UTCReportTime. Temperatures are in degrees Fahrenheit once
// DecodeThis has returned true.

#include "platform/Date.h"
#include "platform/MissingValue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class MetarDecoder {
public:
  // ---- the record, in its fixed order --------------------------------------
  QString ReportType;
  // The report body (before "RMK") and the remarks (after "RMK ").
  QString METARHead;
  QString METARRMK;
  QString ReportStation;
  // The day-hour-minute group, as "141651Z".
  QString ReportTime;
  QString WindReport;
  // The variable wind direction group ("150V210"); empty without one.
  QString VarWindReport;
  // The visibility group after the wind ("10SM", "1 1/2SM", "P6SM"); empty
  // when the report has none in statute miles there.
  QString VisibilityReport;
  // The whole report, single blanks, up to and including its "=" terminator,
  // or up to the next report word or bulletin heading.
  QString NewMETARString;
  QString WeatherReport;
  QString SkyReport;
  QString TempReport;
  QString AltimeterReport;
  // The remarks group "T" with four or eight digits.
  QString BetterTempReport;
  double CurrentTemp = 0;
  // Relative humidity in percent, unrounded; missing without a dew point.
  double RH = 0;
  double DewPoint = 0;
  // Altimeter setting, inches of mercury; missing for a "Q" group or none.
  double Barometer = 0;
  // Day wording of the sky from the first layer ("Mostly Sunny Skies"); empty
  // when the report has no sky group.
  QString SkyCondtions;
  // Present weather words joined by " / " ("Light Rain / Mist").
  QString Weather;
  QString FullConditions;
  // Statute miles; missing for a visibility in metres, "CAVOK" or none.
  double Visibility = 0;
  // Knots; 0 when the wind group has no gust. The three wind values are
  // missing when the report has no wind group in knots (none, "/////KT", MPS).
  double GustSpeed = 0;
  double WindSpeed = 0;
  // Degrees; -1 for a variable direction ("VRB"), 0 for calm.
  qint32 WindDirection = 0;
  QString SkyConditionsNight;
  double WindChill = 0;
  double HeatIndex = 0;
  // The report's UTC wall-clock time, dated in the current UTC month or the
  // last month that has its day; no date when the time group is unreadable.
  std::optional<Date> UTCReportTime;
  // The remarks pressure-tendency group ("56012").
  QString PressureTrendReport;
  // "Rising", "Falling" or "Steady".
  QString PressureTrend;
  // One entry per sky layer ("Broken", "Overcast (CB)") and its height in
  // hundreds of feet, parallel lists.
  QStringList SkyCoverDescription;
  QList<qint32> SkyCoverHeight;

  // ---- operations ----------------------------------------------------------
  // Decodes the first report of `station` in `rawText` (the SPECI when it
  // comes before the METAR). False when the station's report is absent, its
  // time group is unreadable, or it holds nothing else to read (a "NIL"
  // report); never throws.
  bool DecodeThis(const QString& rawText, const QString& station);
  void DecodeWind();
  void DecodeVis();
  void DecodeWeather();
  void DecodeSky();
  void DecodeTemp();
  void DecodeAltimeter();
  void DecodeBetterTemp();
  void CalcWCHIRH();
  static double FToC(double f);
  static double CToF(double c);
  static double KTToMPH(double kt);
  void DecodeTime();
  void TempRecode();
  void DecodePressureTrend();
  // The older choice of report: the last METAR of the station, or the last
  // SPECI after it.
  bool DecodeThisOld(const QString& rawText, const QString& station);

private:
  bool decode(const QString& rawText, const QString& station, bool lastReport);
  void clearForReport();
};

// The city's report and forecast parsing: the methods that take the readers'
// results (MetarDecoder, ForecastPages) into the city. The readers do the text
// work and never throw; what is left here is the choice of the freshest
// report, the copy into the city's fields and the refreshes.

#include "app/ConditionIcons.h"
#include "app/GlobalStuff.h"
#include "app/SharedServices.h"
#include "city/cCity.h"
#include "parse/ForecastPages.h"
#include "parse/MetarDecoder.h"
#include "platform/ErrorReport.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

#include <cmath>
#include <limits>

namespace {

// A relative humidity as a whole number; a missing or unreadable one stays
// missing instead of becoming an undefined conversion.
int roundedHumidity(double rh) {
  if (!std::isfinite(rh) || rh <= kMissingValue || rh > std::numeric_limits<int>::max() ||
      rh < std::numeric_limits<int>::min())
    return kMissingValue;
  return int(std::lround(rh));
}

// What the city takes from a decoded METAR: the sky of the time of day (the
// night's sky after dark), "Unknown" when there is none, and the weather put
// in front of it.
ForecastPages::Observation metarObservation(const MetarDecoder& decoder, bool night) {
  ForecastPages::Observation o;
  o.CurrentTemp = decoder.CurrentTemp;
  o.RH = roundedHumidity(decoder.RH);
  o.DewPoint = decoder.DewPoint;
  o.PressureTrend = decoder.PressureTrend;
  o.Barometer = decoder.Barometer;
  o.SkyConditions = night ? decoder.SkyConditionsNight : decoder.SkyCondtions;
  if (o.SkyConditions.isEmpty()) o.SkyConditions = QStringLiteral("Unknown");
  o.Weather = decoder.Weather;
  o.FullConditions = o.Weather.isEmpty() ? o.SkyConditions
                                         : o.Weather + QStringLiteral(" with ") + o.SkyConditions;
  o.Visibility = decoder.Visibility;
  o.WindSpeed = decoder.WindSpeed;
  o.WinDirection = decoder.WindDirection;
  o.GustSpeed = decoder.GustSpeed;
  o.WindChill = decoder.WindChill;
  o.HeatIndex = decoder.HeatIndex;
  return o;
}

QString timeLabel() {
  return GlobalStuff::UTCConvertOK ? QStringLiteral("Local Time") : QStringLiteral("UTC Time");
}

// "Mar 14, 2007 @ 10:35 AM Local Time": the report time as the user reads it.
QString observationText(const Date& utcTime) {
  const std::optional<Date> local = GlobalStuff::UTCDateToLocal(utcTime);
  if (!local) return QString();
  return local->AbbreviatedDate() + QStringLiteral(" @ ") + local->ShortTime() + u' ' + timeLabel();
}

} // namespace

// ---- current conditions ----------------------------------------------------------------

void cCity::ParseMETARData(int report) {
  ErrorReport::Guarded(QStringLiteral("cCity:ParseMETARData"), [&] {
    const QString* text = report == 1   ? &CurrConditions
                          : report == 2 ? &CurrConditions2
                          : report == 3 ? &CurrConditions3
                                        : nullptr;
    MetarDecoder& decoder = Require(MyMetar.get());
    // DecodeThis gives a time for every report it accepts; one without is
    // taken as not decoded all the same.
    if (!text || !decoder.DecodeThis(*text, ICAOCode) || !decoder.UTCReportTime) {
      UseAltConditions = true;
      return;
    }

    Date utcNow;
    utcNow.SetSecond(0);
    utcNow.SetTotalSeconds(utcNow.TotalSeconds() - double(GlobalStuff::UTCOffset) * 60.0);
    ICAODateObj = Date::FromTotalSeconds(decoder.UTCReportTime->TotalSeconds());

    // The freshest report by age, whichever way the user reads the times: a
    // report is as old as it is whether or not its time is shown converted.
    const double age = utcNow.TotalSeconds() - ICAODateObj->TotalSeconds();
    if (age > 0 && age < BestConditionsTime) {
      BestConditionNumber = report;
      BestConditionsTime = age;
      if (age <= 3900) UseAltConditions = false;
    }

    ObsText = observationText(*ICAODateObj);

    takeObservation(
        metarObservation(decoder, txt::Equals(DayCheckString, QStringLiteral("night"))));

    UpdateWindow(WindowUpdate::Conditions);
    UpdateCityDock();
    GlobalStuff::UpdateManagerRow(*this);
    GlobalStuff::UpdateFloat();
  });
}

void cCity::CompassToCardinal() {
  ErrorReport::Guarded(QStringLiteral("cCity:CompassToCardinal"), [&] {
    struct Point {
      int from;
      const char* name;
      const char* shortName;
    };
    // Whole-degree lower bounds, not the exact sector edges: North is 349 to
    // 360 and 0 to 11.
    static constexpr Point kPoints[] = {
        {349, "North", "N"},      {327, "North Northwest", "NNW"},
        {304, "Northwest", "NW"}, {282, "West Northwest", "WNW"},
        {259, "West", "W"},       {237, "West Southwest", "WSW"},
        {214, "Southwest", "SW"}, {192, "South Southwest", "SSW"},
        {169, "South", "S"},      {147, "South Southeast", "SSE"},
        {124, "Southeast", "SE"}, {102, "East Southeast", "ESE"},
        {79, "East", "E"},        {57, "East Northeast", "ENE"},
        {34, "Northeast", "NE"},  {12, "North Northeast", "NNE"},
        {0, "North", "N"},
    };
    CardinalWindDirection.clear();
    CardinalWindDirectionShort.clear();
    for (const Point& p : kPoints) {
      if (WinDirection >= p.from) {
        CardinalWindDirection = QString::fromLatin1(p.name);
        CardinalWindDirectionShort = QString::fromLatin1(p.shortName);
        break;
      }
    }
  });
}

void cCity::ParseCCData() {
  ErrorReport::Guarded(QStringLiteral("cCity:ParseCCData"), [&] {
    const ForecastPages::CCPageResult page = ForecastPages::ParseCCPage(CurrConditions);
    // The reader has reported its failure; the city stays as it was.
    if (page.Failed) return;
    if (!page.HasPage) {
      CurrentTemp = kMissingValue;
    } else {
      // A second line without a readable time leaves the last one standing.
      if (page.ICAODateObj) {
        ICAODateObj = Date::FromTotalSeconds(page.ICAODateObj->TotalSeconds());
        ObsText = observationText(*ICAODateObj);
      }
      takeObservation(page);
      UpdateWindow(WindowUpdate::Conditions);
    }
    UpdateCityDock();
    GlobalStuff::UpdateManagerRow(*this);
    GlobalStuff::UpdateFloat();
  });
}

void cCity::takeObservation(const ForecastPages::Observation& observed) {
  CurrentTemp = observed.CurrentTemp;
  RH = observed.RH;
  DewPoint = observed.DewPoint;
  PressureTrend = observed.PressureTrend;
  Barometer = observed.Barometer;
  SkyConditions = observed.SkyConditions;
  Weather = observed.Weather;
  FullConditions = observed.FullConditions;
  Visibility = observed.Visibility;
  WinDirection = observed.WinDirection;
  WindSpeed = observed.WindSpeed;
  GustSpeed = observed.GustSpeed;
  WindChill = observed.WindChill;
  HeatIndex = observed.HeatIndex;
  CompassToCardinal();
}

// ---- forecast ----------------------------------------------------------------------------

void cCity::SiftForecast() {
  ErrorReport::Guarded(QStringLiteral("cCity:SiftForecast"), [&] {
    takeForecast(ForecastPages::ParseUSForecast(TheForecast, FIPS, &GlobalStuff::ReturnIcon));
  });
}

void cCity::ParseForignFCST() {
  ErrorReport::Guarded(QStringLiteral("cCity:ParseForignFCST"), [&] {
    takeForecast(ForecastPages::ParseForignFCST(TheForecast, FIPS, &GlobalStuff::ReturnIcon));
  });
}

void cCity::takeForecast(const ForecastPages::ForecastResult& result) {
  if (!result.GaveForecast) {
    // The city goes on showing its last good forecast; the run fails the
    // step with the reason (never page text).
    m_parseFailure =
        result.Reason.isEmpty() ? QStringLiteral("the page gave no forecast") : result.Reason;
    return;
  }
  const QList<ForecastDay> previous = FCSTList;
  FCSTList = result.Periods;
  FIPS = result.FIPS;
  RunForecastPeriods = int(FCSTList.size());
  if (ForecastPages::ForecastChanged(previous, FCSTList)) ScriptChange[3] = true;
  UpdateWindow(WindowUpdate::Forecasts);
}

/*
 * Answers scripting events by reading App's cities or starting a program command, and puts the
 * result in an Answer. An event enters at Event_HandleAppleEvent and goes to Dispatch, which
 * matches its class and ID; data requests go on to GetData, which picks the city and gets most
 * texts from CityValue. CurrentValues fills its record through CityValue too, so a value asked for
 * alone and the same value in the record are formatted alike. Exceptions pass up to
 * Event_HandleAppleEvent, which logs them and answers Failed.
 */
#include "windows/AppleEvents.h"

#include "app/App.h"
#include "app/ConditionIcons.h"
#include "app/GlobalStuff.h"
#include "app/Shell.h"
#include "astro/Observatory.h"
#include "city/cCity.h"
#include "images/ImageStuff.h"
#include "platform/ErrorReport.h"
#include "platform/MissingValue.h"
#include "platform/Text.h"
#include "platform/Units.h"

namespace AppleEvents {
namespace {

const QString kLocation = QStringLiteral("app:HandleAppleEvent");

QString DateText(const std::optional<Date>& date, const QString& separator,
                 const QString& placeholder) {
  if (!date) return placeholder;
  return date->ShortDate() + separator + date->ShortTime();
}

// The mask brings its own sign, so MaskedNumber uses it unchanged.
QString Temperature(double value) { return MaskedNumber(value, QStringLiteral("-##0.0")); }
// Miles per hour; a missing speed answers the missing value itself, as every
// other number does, never that value multiplied into something else.
QString Speed(double knots) {
  // Converted, -999 would come out near -1150, which a caller could not recognise as missing.
  if (IsMissingValue(knots)) return MaskedNumber(knots, QStringLiteral("###.0"));
  return MaskedNumber(Units::KnotsToMph(knots), QStringLiteral("###.0"));
}

// The icon of the current conditions, kept in the city for the next asker.
QString ConditionIcon(cCity& city) {
  const QString conditions =
      city.FullConditions.isEmpty() ? QStringLiteral("NOAA") : city.FullConditions;
  // A request for CICN or CLST therefore writes to the city, which is why CityValue and
  // CurrentValues take it non-const.
  city.ConditionsIcon =
      GlobalStuff::ReturnIcon(city.DayCheckString, conditions, city.DayCheckString);
  return city.ConditionsIcon;
}

// The fields have no keys, so callers depend on their positions in the inner list; inserting or
// reordering one changes what they read. A city without a forecast gives an empty list, which
// still counts as handled.
QList<QStringList> Forecast(const cCity& city) {
  QList<QStringList> periods;
  for (const ForecastDay& day : city.FCSTList)
    periods << QStringList{day.LongDayDesc,
                           day.LongDesc,
                           day.IconName,
                           day.DayDesc,
                           day.ShortDesc,
                           MaskedNumber(day.LowTemp, QStringLiteral("+##0")),
                           MaskedNumber(day.HiTemp, QStringLiteral("+##0"))};
  return periods;
}

Record CurrentValues(cCity& city) {
  // Each pair is the record's key and the CityValue code that fills it; the order here is the
  // order of the reply. A code that CityValue does not know would leave an empty text under its
  // key, not an error. "svut" is not in the table because its separator and placeholder differ
  // from those CityValue uses for TIME.
  static const char* const kKeys[][2] = {
      {"svco", "UTIM"}, {"svct", "TEMP"}, {"svcp", "CPRS"}, {"svpt", "TPRS"}, {"svws", "WINS"},
      {"svwg", "WIGS"}, {"svwd", "WIND"}, {"svhu", "HUMD"}, {"svwc", "WINC"}, {"svhi", "HIDX"},
      {"svdp", "DEWP"}, {"svcd", "COND"}, {"svwe", "WTHR"}, {"svvi", "VISB"}, {"svld", "CWIN"},
      {"svsd", "CWIS"}, {"svci", "CICN"}};
  Record record;
  record << RecordEntry{QStringLiteral("svut"), DateText(city.LastUpdateDate, QStringLiteral(" @ "),
                                                         QStringLiteral("00/00/00 00:00:00"))};
  for (const auto& key : kKeys)
    record << RecordEntry{QString::fromLatin1(key[0]),
                          CityValue(city, QString::fromLatin1(key[1])).value_or(QString())};
  return record;
}

// The city that answers a property: the first home city, or the first whose
// title equals the container's text.
std::shared_ptr<cCity> FindCity(const std::optional<QString>& container) {
  for (const auto& city : App::Instance().arrCity) {
    if (!city) continue;
    // A container that is present but empty is still compared with the titles; only an absent one
    // selects the home city.
    if (container ? txt::Equals(city->Title, *container) : city->HomeCity) return city;
  }
  return nullptr;
}

Answer GetData(const Request& request) {
  // A get-data event without an object specifier cannot be read.
  if (!request.Property) throw TypeMismatchException(QStringLiteral("no property code"));
  const QString code = *request.Property;
  App& app = App::Instance();
  // "ctyl" and "mnil" are answered before a city is looked up, so they ignore the container and
  // work even when it names no city.
  if (txt::Equals(code, QStringLiteral("ctyl"))) {
    QStringList titles;
    for (const auto& city : app.arrCity)
      if (city) titles << city->Title;
    return {Outcome::Handled, titles};
  }
  if (txt::Equals(code, QStringLiteral("mnil"))) {
    // The first city present decides alone, home city or not; a later one with sun data is not
    // tried.
    for (const auto& city : app.arrCity) {
      if (!city) continue;
      // A city whose sun data is not computed yet has no illumination.
      if (!city->MySunTime) return {Outcome::Handled, QString()};
      return {Outcome::Handled, QString::number(city->MySunTime->IlluminatedFraction)};
    }
    return {Outcome::Handled, {}};
  }
  // The city is settled before the code is checked: an unknown code asked of an unknown title
  // answers NoSuchCity, not UnknownProperty.
  const auto city = FindCity(request.Container);
  if (!city) return {Outcome::NoSuchCity, {}};
  // FCST and CLST must be caught before CityValue, which would answer none for them and so make
  // them unknown properties.
  if (txt::Equals(code, QStringLiteral("FCST"))) return {Outcome::Handled, Forecast(*city)};
  if (txt::Equals(code, QStringLiteral("CLST"))) return {Outcome::Handled, CurrentValues(*city)};
  const std::optional<QString> value = CityValue(*city, code);
  if (!value) return {Outcome::UnknownProperty, {}};
  return {Outcome::Handled, *value};
}

Answer Dispatch(const QString& eventClass, const QString& eventID, const Request& request) {
  auto is = [&](const char* cls, const char* id) {
    return txt::Equals(eventClass, QLatin1String(cls)) && txt::Equals(eventID, QLatin1String(id));
  };
  if (is("aevt", "pref")) {
    TheShell().OpenAppPreferences();
    return {Outcome::Handled, {}};
  }
  if (is("aevt", "rapp")) {
    // A copy, so that a change to App's own list while windows are being made cannot disturb the
    // loop. Every home city gets the call; with none, nothing opens and the event still counts as
    // handled.
    const auto cities = App::Instance().arrCity;
    for (const auto& city : cities)
      if (city && city->HomeCity) city->CreateWindow();
    return {Outcome::Handled, {}};
  }
  if (is("GURL", "GURL")) {
    QString reason;
    if (!ImageStuff::DecodeImageURL(request.Link, &reason)) return {Outcome::Refused, reason};
    return {Outcome::Handled, {}};
  }
  if (is("QXR7", "UPDT")) {
    GlobalStuff::UpdateAll();
    return {Outcome::Handled, {}};
  }
  if (is("core", "getd")) return GetData(request);
  return {Outcome::UnknownEvent, {}};
}

} // namespace

QString MaskedNumber(double value, const QString& mask) {
  // For example, -999 with "###.0" is formatted with "-###.0", while 12 keeps "###.0".
  if (value < 0 && !mask.startsWith(u'-') && !mask.startsWith(u'+'))
    return txt::Format(value, u'-' + mask);
  return txt::Format(value, mask);
}

std::optional<QString> CityValue(cCity& city, const QString& code) {
  // Worked out before the code is looked at, whatever is asked.
  std::optional<Date> observed;
  // Only UTIM uses the result, but an exception in the conversion fails a request for any code.
  if (city.ICAODateObj) observed = GlobalStuff::UTCDateToLocal(city.ICAODateObj);
  const QString missingDate = QStringLiteral("00/00/00 00:00");
  const QString blank = QStringLiteral(" ");
  auto is = [&](const char* c) { return txt::Equals(code, QLatin1String(c)); };

  if (is("TIME")) return DateText(city.LastUpdateDate, blank, missingDate);
  if (is("TEMP")) return Temperature(city.CurrentTemp);
  if (is("CPRS")) return MaskedNumber(city.Barometer, QStringLiteral("00.00"));
  if (is("TPRS")) return city.PressureTrend;
  if (is("WINS")) return Speed(city.WindSpeed);
  if (is("WIGS")) return Speed(city.GustSpeed);
  if (is("WIND")) return QString::number(city.WinDirection);
  if (is("HUMD")) return MaskedNumber(city.RH, QStringLiteral("##0"));
  if (is("WINC")) return Temperature(city.WindChill);
  if (is("HIDX")) return Temperature(city.HeatIndex);
  if (is("DEWP")) return Temperature(city.DewPoint);
  if (is("COND")) return city.SkyConditions;
  if (is("WTHR")) return city.Weather;
  if (is("VISB")) return MaskedNumber(city.Visibility, QStringLiteral("#0.0"));
  if (is("CWIN")) return city.CardinalWindDirection;
  if (is("CWIS")) return city.CardinalWindDirectionShort;
  if (is("CICN")) return ConditionIcon(city);
  if (is("UTIM")) return DateText(observed, blank, missingDate);
  // GetData turns this into UnknownProperty, CurrentValues into an empty text.
  return std::nullopt;
}

Answer Event_HandleAppleEvent(const QString& eventClass, const QString& eventID,
                              const Request& request) {
  try {
    // Called inside the try, so an exception thrown by the probe is handled like one from an
    // event.
    if (ErrorReport::Probe) ErrorReport::Probe(kLocation);
    return Dispatch(eventClass, eventID, request);
  } catch (const std::exception& e) {
    // Another program's call must never bring up the fatal-error window,
    // whose closing quits the program: logged only.
    ErrorReport::Report(e, kLocation, false);
  } catch (...) {
    ErrorReport::Report(RuntimeException(QStringLiteral("unknown exception")), kLocation, false);
  }
  // Both catches end here. A "getd" request without a property, for example, throws in GetData, is
  // logged above and comes back as Failed with no value.
  return {Outcome::Failed, {}};
}

} // namespace AppleEvents

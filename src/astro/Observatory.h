#pragma once
// The sun and moon almanac of one city for one local day: sunrise, sunset,
// the three twilights, moonrise, moonset, the Moon's illuminated fraction and
// five lunar quarter phases. Everything is computed by the constructor; the
// record is only read afterwards.
//
// Every date is a local clock time in the frame of the UTC offset given to
// the constructor. An event that does not happen is a Date whose
// TotalSeconds is 0.

#include "astro/CMoonPhases.h"
#include "platform/Date.h"

#include <functional>
#include <memory>

class Observatory {
public:
  // `latitude` north positive, `longitude` east positive (degrees),
  // `utcOffset` minutes of local time minus UTC (UTC-5 is -300).
  Observatory(const Date& date, double latitude, double longitude, int utcOffset);
  // An empty record on which single steps can be run (tests): nothing is
  // computed and the fields keep their initial values.
  Observatory();

  Date LocalDate = Date::FromTotalSeconds(0);
  // Minutes to add to a local clock time to obtain Universal Time.
  double TZ = 0;
  // West positive.
  double longitude = 0;
  double latitude = 0;
  Date Rise = Date::FromTotalSeconds(0);
  Date Set = Date::FromTotalSeconds(0);
  double xeclip = 0;
  double yeclip = 0;
  double zeclip = 0;
  // Hours; the Sun's after radecr, the Moon's after every MoonPos.
  double RA = 0;
  // Degrees; as RA.
  double Dec = 0;
  double r = 0;
  Date StartCT = Date::FromTotalSeconds(0);
  Date StartAT = Date::FromTotalSeconds(0);
  Date StartNT = Date::FromTotalSeconds(0);
  Date EndCT = Date::FromTotalSeconds(0);
  Date EndAT = Date::FromTotalSeconds(0);
  Date EndNT = Date::FromTotalSeconds(0);
  int IlluminatedFraction = 0;
  Date Moonrise = Date::FromTotalSeconds(0);
  Date Moonset = Date::FromTotalSeconds(0);
  std::shared_ptr<CMoonPhases> MoonPhaseData;

  void SunCalc();
  void Earth_Helios();
  void radecr();
  // The Moon's altitude in degrees at a local instant; stores
  // IlluminatedFraction, RA and Dec of that instant.
  double MoonPos(const Date& date);
  static double CalcSigmab(double D, double M, double Mp, double F, double T);
  static double CalcSigmar(double D, double M, double Mp, double F, double T);
  static double CalcSigmal(double D, double M, double Mp, double F, double T);
  void MoonCalc();

  // The altitude curve MoonCalc searches: MoonPos unless a test sets its own.
  std::function<double(const Date&)> MoonAltitude;

  // A sun event at `hours` on `day`'s calendar day, rounded to the minute.
  static Date EventDate(const Date& day, double hours);

private:
  // The altitude from the larger series terms only, and `bound`, the most the
  // full altitude can differ from it. Writes nothing.
  double prunedMoonAltitude(const Date& date, double& bound) const;
};

#include "astro/Common.h"

#include <cmath>

namespace Common {

double JD0(const Date& date) {
  double y = date.Year();
  double m = date.Month();
  const double d = date.Day();
  if (m < 3) {
    m += 12;
    y -= 1;
  }
  // Proleptic Gregorian throughout: the correction applies before 1582 too.
  const double a = std::floor(y / 100);
  const double b = (2 - a) + std::floor(a / 4);
  return std::floor(365.25 * (y + 4716)) + std::floor(30.6001 * (m + 1)) + d + b - 1524.5;
}

double JD(const Date& date, double minutes) {
  return JD0(date) + (date.Hour() + (date.Minute() + minutes) / 60 + date.Second() / 3600.0) / 24;
}

double ReduceAngle(double angle) { return angle - 360 * std::floor(angle / 360); }

double g_sidereal(const Date& date) {
  const double t = (JD0(date) - 2451545.0) / 36525;
  const double angle = 100.46061837 + t * (36000.770053608 + t * (0.000387933 - t / 38710000));
  return ReduceAngle(angle) / 15;
}

double local_sidereal(const Date& date, double minutes, double westLongitude) {
  double s = g_sidereal(date) +
             (date.Hour() + (date.Minute() + minutes + date.Second() / 60.0) / 60) * 1.00273790935 -
             westLongitude / 15;
  // An absurd time offset would make the turn-by-turn loops below run for
  // millions of passes; fold such a value first. Ordinary ones never get here,
  // so their result is the loops' own.
  if (!std::isfinite(s)) return 0;
  if (std::fabs(s) > 240) s = std::fmod(s, 24);
  while (s < 0) s += 24;
  while (s > 24) s -= 24;
  return s;
}

double GetDecimalYear(const Date& date) { return date.Year() + date.DayOfYear() / 367.0; }

Date JulianToDate(double jd) {
  // Far outside any calendar the program meets: the empty date rather than an
  // integer overflow.
  if (!std::isfinite(jd) || std::fabs(jd) > 1e9) return Date::FromTotalSeconds(0);
  const double z = std::floor(jd + 0.5);
  const double f = (jd + 0.5) - z;
  double a = z;
  if (z >= 2299161) {
    const double alpha = std::floor((z - 1867216.25) / 36524.25);
    a = z + 1 + alpha - std::floor(alpha / 4);
  }
  const double b = a + 1524;
  const double c = std::floor((b - 122.1) / 365.25);
  const double d = std::floor(365.25 * c);
  const double e = std::floor((b - d) / 30.6001);
  const int day = int(b - d - std::floor(30.6001 * e));
  const int month = int(e < 14 ? e - 1 : e - 13);
  const int year = int(month > 2 ? c - 4716 : c - 4715);
  Date out = Date::FromFields(year, month, day);
  out.SetTotalSeconds(out.TotalSeconds() + f * 86400);
  return out;
}

} // namespace Common

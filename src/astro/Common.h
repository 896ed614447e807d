#pragma once
// Stateless time and angle functions shared by the sun and moon calculations:
// Julian day and its inverse, sidereal time, angle reduction, trigonometry in
// degrees and the decimal year. A date's calendar fields are read as the clock
// time of whatever frame the caller means; no function converts time zones.

#include "platform/Date.h"

#include <cmath>

namespace Common {

// Julian day at 0 h of the date's calendar day (Gregorian rule for every date).
double JD0(const Date& date);
// Julian day of the date's clock time moved by `minutes`.
double JD(const Date& date, double minutes);
// The same direction in [0, 360).
double ReduceAngle(double angle);
// Greenwich mean sidereal time at 0 h of the date's calendar day, hours [0, 24).
double g_sidereal(const Date& date);
// Local mean sidereal time, hours [0, 24]; `westLongitude` is west positive.
double local_sidereal(const Date& date, double minutes, double westLongitude);

// Inline: the Moon's series call these a few hundred times per position.
constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerRadian = 57.29577951308232;
inline double sind(double x) { return std::sin((x * kPi) / 180); }
inline double cosd(double x) { return std::cos((x * kPi) / 180); }
inline double tand(double x) { return std::tan((x * kPi) / 180); }
inline double asind(double v) { return std::asin(v) * kDegreesPerRadian; }
inline double acosd(double v) { return std::acos(v) * kDegreesPerRadian; }
// Direction of (x, y) in degrees, (-180, 180].
inline double atan2d(double y, double x) { return std::atan2(y, x) * 180 / kPi; }

// Year + day of the year / 367.
double GetDecimalYear(const Date& date);
// The date whose calendar fields show the Julian day's own date and clock
// time (Julian calendar before 1582-10-15), fraction of the day kept.
Date JulianToDate(double jd);

} // namespace Common

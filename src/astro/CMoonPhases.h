#pragma once
// The dates of five consecutive quarter phases of the Moon near a date, in
// local time, and the kind of the first (0 new moon, 1 first quarter, 2 full
// moon, 3 last quarter). Mean phase plus the periodic corrections of the
// published phase theory; the planetary corrections are left out and the
// ephemeris day is taken as universal time.

#include "platform/Date.h"

#include <array>

class CMoonPhases {
public:
  // `tz`: minutes to add to local time to obtain universal time (300 at UTC-5).
  CMoonPhases(const Date& date, int tz);

  Date dStart = Date::FromTotalSeconds(0);
  std::array<Date, 5> MPDates = {Date::FromTotalSeconds(0), Date::FromTotalSeconds(0),
                                 Date::FromTotalSeconds(0), Date::FromTotalSeconds(0),
                                 Date::FromTotalSeconds(0)};
  int MPIndex = 0;

  // Writes the five Julian ephemeris days from dStart; returns the first's kind.
  int GetPhases(std::array<double, 5>& jde) const;
  // Correction in days to the mean phase of lunation `k` (its fraction gives
  // the kind), T in Julian centuries.
  static double Correction(double k, double T);
  // The largest quarter step (0, 0.25, 0.5, 0.75) not above `fraction`.
  static double GetClosestK(double fraction);
};

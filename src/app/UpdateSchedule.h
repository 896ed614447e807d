#pragma once
// The update grid shared by the application's schedule and every city that
// keeps its own: the earliest time (start of the previous hour) + minute +
// k x interval minutes, k = 0, 1, 2, ..., that is not earlier than the start
// of the next minute. No minute puts that time more than one interval after
// now: where the grid from the previous hour would, the minute counts modulo
// the interval, which keeps the grid and every nearer time as they are.

#include "platform/Date.h"

namespace UpdateSchedule {
// The longest update interval anyone may set, in minutes: a week. The
// schedule keeps an interval in seconds in 32 bits, and a week is far more
// than anyone asks for.
inline constexpr int kMaxIntervalMinutes = 10080;
// The interval of a schedule that has none of its own yet: a city the
// assistant adds, or one the preferences file gives without one.
inline constexpr int kDefaultIntervalMinutes = 60;
// How far from the hour, either way, the preferences window lets the update
// minute lie: a week as well. A stored minute beyond it is kept and works too.
inline constexpr int kMaxUpdateMinute = 10080;

// `minute` may lie outside 0-59 (it carries into the hours). An interval of 0
// or less counts as 60, so the result always exists.
Date NextGridTime(const Date& now, int minute, int intervalMinutes);
} // namespace UpdateSchedule

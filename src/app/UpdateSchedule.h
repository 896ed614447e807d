#pragma once
// The update grid shared by the application's schedule and every city that
// keeps its own: the earliest time (start of the previous hour) + minute +
// k x interval minutes, k = 0, 1, 2, ..., that is not earlier than the start
// of the next minute.

#include "platform/Date.h"

namespace UpdateSchedule {
// The longest update interval anyone may set, in minutes: a week. The
// schedule keeps an interval in seconds in 32 bits, and a week is far more
// than anyone asks for.
inline constexpr int kMaxIntervalMinutes = 10080;

// `minute` may lie outside 0-59 (it carries into the hours). An interval of 0
// or less counts as 60, so the result always exists.
Date NextGridTime(const Date& now, int minute, int intervalMinutes);
} // namespace UpdateSchedule

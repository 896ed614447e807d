#pragma once
// The one marker of a number that a report, a page or a table did not give
// (temperatures, humidity, pressure, visibility, wind, trend extremes). It
// lies far below every real reading, so that what only shows a value can treat
// anything that low as missing too.

inline constexpr int kMissingValue = -999;

constexpr bool IsMissingValue(double value) { return value == kMissingValue; }

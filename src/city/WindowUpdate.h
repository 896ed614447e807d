#pragma once
// What a city asks its window to refresh (cCity::UpdateWindow, handed on to
// CityWindowInterface::UpdateTab). The numbers are the window's update codes
// and stay as they are: the dispatcher ignores any other value.

enum class WindowUpdate : int {
  // The Conditions page and the minimum/maximum temperature line.
  Conditions = 0,
  // The Forecast and Ext. Forecast pages.
  Forecasts = 1,
  // The Trend page.
  Trend = 2,
  // The Alerts page and the alert badge.
  Alerts = 3,
  // The radar picture of the Images page.
  Radar = 4,
  // The window title, and that of an open radar viewer of the city.
  Title = 92,
  // The moon picture.
  Moon = 93,
  // The UTC clock line.
  UTCClock = 94,
  // A cancel is under way: the Update button reads "Canceling".
  DownloadCanceling = 95,
  // A download run started: the Update button reads "Cancel".
  DownloadStarted = 96,
  // A download run finished: the Update button reads "Update Now" and the
  // forecast graphics are redrawn.
  DownloadFinished = 97,
  // The status line (next or last update time).
  StatusLine = 98,
  // The almanac (sun and moon times).
  Almanac = 99,
};

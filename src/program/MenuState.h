#pragma once
// What the menu enabling pass reads of the program at one moment. The menu
// bar (a window-side object) applies the rules; this is gathered on the core
// side, where the cities and the image run are known.

#include <QStringList>

struct MenuState {
  bool floatOpen = false;
  bool nonFloatOpen = false;
  bool aboutOpen = false;
  bool prefsOnline = false;
  // The image run is fetching: "Refresh All Images" waits.
  bool imagesBusy = false;
  // The cities' titles in list order.
  QStringList cityTitles;
};

namespace GlobalStuff {
MenuState CurrentMenuState();
} // namespace GlobalStuff

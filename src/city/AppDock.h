#pragma once
// The application's tile: the home city's Dock picture, or the program icon.
// Part of the global module, but it draws a city, so it lives with the city.

class cCity;

namespace GlobalStuff {

// Redraws the city's picture with its own settings and hands it to the tile
// (Shell::SetDockTile); a city without a picture resets the tile to the
// program icon. Only cCity::UpdateCityDock calls it, for the home city.
void UpdateAppDock(cCity& city);

} // namespace GlobalStuff

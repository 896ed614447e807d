#pragma once
// How many cities and images the program keeps. The preferences reader takes
// at most these, the writer never writes more, and every way of adding (the
// new-city assistant, the Image Manager, a link from another program) refuses
// to go past them, so that what is saved always comes back whole.

namespace GlobalStuff {

inline constexpr int kMaxCities = 5000;
inline constexpr int kMaxImages = 10000;

// Image identifiers carry five digits ("C00042"), so the number behind them
// stays within 0..kMaxImageNumber.
inline constexpr int kMaxImageNumber = 99999;

} // namespace GlobalStuff

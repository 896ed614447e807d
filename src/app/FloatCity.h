#pragma once
// The city the mini window shows: GlobalStuff::FloatIndexTowCity turned into a
// city of App.arrCity. An index outside the list counts as 0; with an empty
// list (or no App) there is none.

#include <memory>

class cCity;

namespace GlobalStuff {
std::shared_ptr<cCity> FloatCity();
} // namespace GlobalStuff

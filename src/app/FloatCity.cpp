/*
 * Picks the mini window's city afresh at each call; the caller's shared pointer keeps it alive
 * beyond the list.
 */
#include "app/FloatCity.h"

#include "app/App.h"
#include "app/GlobalStuff.h"

namespace GlobalStuff {
std::shared_ptr<cCity> FloatCity() {
  if (!App::Exists()) return nullptr;
  const auto& cities = App::Instance().arrCity;
  if (cities.isEmpty()) return nullptr;
  const int index =
      (FloatIndexTowCity >= 0 && FloatIndexTowCity < cities.size()) ? FloatIndexTowCity : 0;
  return cities[index];
}
} // namespace GlobalStuff

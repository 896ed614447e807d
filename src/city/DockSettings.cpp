/*
 * Duplicates a tile's settings as a whole object, so no field needs naming.
 */
#include "city/DockSettings.h"

DockSettings DockSettings::Copy(bool includeTitle) const {
  DockSettings copy = *this;
  if (!includeTitle) copy.DockTitle.clear();
  return copy;
}

// Hazard statements, event scripts and sounds, and the Dock tile. Built with
// their own subsystem; until then each does the least its callers rely on.

#include "city/CityWindowInterface.h"
#include "city/cCity.h"

void cCity::ParseAlerts() {}

void cCity::CheckScripts() {}

void cCity::PlayASound(const QString& name) { Q_UNUSED(name); }

void cCity::UpdateCityDock() {
  // The tile of the home city is drawn here once the Dock picture exists.
  if (NewCityPTR) NewCityPTR->UpdateCityDock();
}

#pragma once
// Shared refresh and link services of the global module that the city model
// calls. Their windows and transports are built by their own owners; until
// then each does the least its callers rely on.

class cCity;

namespace GlobalStuff {
// True when dial-up is off, else only while the PPP link is up.
bool WeAreConnected();
// Rebuilds the City Manager's list when that window is open.
void UpdateManager();
// Shows `city` again in its row of the open City Manager: its run ended or
// its values changed, and the other rows stay as they are.
void UpdateManagerRow(const cCity& city);
// Shows the mini windows' cities again when those windows are open.
void UpdateFloat();
// Starts the moon-picture download; marks it still due when it cannot.
void GetMoonImage();
} // namespace GlobalStuff

#pragma once
// The hooks through which the menu commands reach windows of every layer.

namespace ProgramWindows {
// Installs the Arrange City Windows move-and-show and the home city's window
// of a start that shows no window.
void Install();
// Installs every window's hooks, the preferences reader and writer with the
// save guard, and the tray menu: what the program needs before its start-up.
void InstallProgram();
} // namespace ProgramWindows

#pragma once
// The hooks through which the menu commands reach windows of every layer.

namespace ProgramWindows {
// Installs the Arrange City Windows move-and-show and the home city's window
// of a start that shows no window.
void Install();
} // namespace ProgramWindows

#pragma once
// The hooks through which the menu commands reach windows of every layer.

namespace ProgramWindows {
// Installs the Arrange City Windows move-and-show.
void Install();
} // namespace ProgramWindows

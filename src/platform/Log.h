#pragma once
// The program's log file. Every layer writes through here; the program-facing
// name is GlobalStuff::WriteToConsole.

#include <QString>

namespace Log {
// "Stratovane.log" in $XDG_STATE_HOME (~/.local/state).
QString FilePath();
// Appends "YYYY-MM-DD HH:MM:SS: message". A line that cannot be written is
// dropped; a failure while writing is never written again. Never throws.
void Write(const QString& message) noexcept;
} // namespace Log

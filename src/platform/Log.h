#pragma once
// The program's log file. Every layer writes through here; the program-facing
// name is GlobalStuff::WriteToConsole.
//
// The log is bounded: a line that would take the file past kMaxBytes first
// moves it aside to "Stratovane.log.1" (that one to ".2", the oldest goes), so
// the log and its kOldFiles older files never hold much more than a few
// times kMaxBytes, which is weeks of ordinary use.

#include <QString>

namespace Log {

// The size at which the log is moved aside, and how many older logs are kept.
inline constexpr qint64 kMaxBytes = 4LL * 1024 * 1024;
inline constexpr int kOldFiles = 2;

// "Stratovane.log" in $XDG_STATE_HOME (~/.local/state).
QString FilePath();
// The older logs: FilePath() + ".1" (the newer) … + ".<kOldFiles>".
QString OldFilePath(int n);
// Appends "YYYY-MM-DD HH:MM:SS: message". A line that cannot be written is
// dropped; the first such loss (a read-only or full folder) is told once on
// the standard error, and again only after the log has worked meanwhile. A
// failure while writing is never written again. Never throws.
void Write(const QString& message) noexcept;

} // namespace Log

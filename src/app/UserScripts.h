#pragma once
// The user's own scripts in the Scripts folder (GlobalStuff::ScriptsFI), run
// on a city's events. A script name comes from the preferences file, so it is
// only ever a plain file name inside that folder; the file runs as its own
// program (its "#!" line picks the interpreter), never through a shell.

#include <QString>

namespace GlobalStuff {

// Starts the script `name` detached, with no arguments, when `name` is a plain
// name (blanks allowed inside) whose canonical path (links resolved) is a
// regular, executable file inside the Scripts folder. Anything else runs
// nothing and writes one log line with the reason; no window is shown.
// Returns whether the script was started.
bool RunScript(const QString& name);

} // namespace GlobalStuff

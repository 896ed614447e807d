#pragma once
// The preferences reader and writer sit above the city model, so the
// application object (below it) reaches them through these hooks; the
// program installs them at start (Preferences::InstallHooks), tests their own.
// With no hook installed the call does nothing (a save answers false).

#include <functional>

namespace PrefsHooks {
// The load at start-up (GlobalStuff::ReadPref).
inline std::function<void()> ReadPref;
// A whole save (GlobalStuff::WritePref); answers whether the file was written.
inline std::function<bool()> WritePref;
} // namespace PrefsHooks

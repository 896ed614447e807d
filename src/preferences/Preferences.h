#pragma once
// Reading the preferences file at start-up and saving the whole file again.
// Both work on GlobalStuff::PrefFile and reach windows only through the city
// window interface and the hooks of app/UiHooks.h.

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace GlobalStuff {
// Loads every setting and city from the preferences file, or builds the
// first-run state when there was none. Never throws; a failure is reported
// with "ReadPref" and what was read so far is kept.
void ReadPref();
// Rewrites the whole file from the program's state; the proxy password goes
// to the credential store. Answers whether the file was written. A save asked
// for while one is running (the store's call may wait) runs once afterwards.
bool WritePref();
} // namespace GlobalStuff

namespace Preferences {
// What the last load found, so that a save never silently drops what a
// damaged or partial load could not take in.
struct LoadRecord {
  bool completed = false;
  // The file's counts named more sections than it holds.
  bool damaged = false;
  int citiesNamed = 0;
  int citiesTaken = 0;
  int imagesNamed = 0;
  int imagesTaken = 0;
  // The original file was copied beside itself (done once).
  bool backedUp = false;
  QString backupPath;
};
LoadRecord& LastLoad();

// The host settings of the "System" section, one row per setting.
struct HostSetting {
  QString key;
  QString* value;
  QString publicDefault;
};
const QList<HostSetting>& HostSettings();
// A host, an optional ":port" and an optional path prefix.
bool IsHostSetting(const QString& value);

// Points app/PrefsHooks.h at the reader and the writer.
void InstallHooks();

// Puts the state back as before any load (tests).
void Reset();
} // namespace Preferences

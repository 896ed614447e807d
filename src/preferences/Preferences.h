#pragma once
// Reading the preferences file at start-up and saving the whole file again.
// Both work on GlobalStuff::PrefFile and reach windows only through the city
// window interface and the program's shell (app/Shell.h).

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace GlobalStuff {
// Loads every setting and city from the preferences file, or builds the
// first-run state when there was none. Never throws; a failure is reported
// with "ReadPref" and what was read so far is kept. With `windowsLater`, the
// windows the file keeps open are not made here: each city is marked
// (cCity::WindowPending) for its caller to make them one at a time.
void ReadPref(bool windowsLater = false);
// Rewrites the whole file from the program's state; the proxy password goes
// to the credential store. Answers whether the file was written. A save asked
// for while one is running (the store's call may wait) runs once afterwards.
bool WritePref();
} // namespace GlobalStuff

namespace Preferences {
// What the last load found, so that a save never silently drops what a
// damaged or partial load could not take in.
struct LoadRecord {
  // The load ran to its end (see LoadFinished).
  bool completed = false;
  // The file's sections and its counts disagree, a count or the "System"
  // section is missing, or sections could not be taken in: saving would not
  // give the same file back, so it was copied aside when it was read.
  bool damaged = false;
  int citiesNamed = 0;
  int citiesTaken = 0;
  int imagesNamed = 0;
  int imagesTaken = 0;
  // A copy of the damaged file stands beside it (made by this load, or an
  // identical one left by an earlier start).
  bool backedUp = false;
  QString backupPath;
  // The file could not be read (a folder, a link to nowhere, no right to
  // read, not a preferences file): the load built the first-run state, and
  // no save of this run writes over the path.
  bool unusable = false;
  // The text telling the user about the copy, or why the file could not be
  // read or made; empty when the load was whole.
  QString notice;
};
LoadRecord& LastLoad();

// True once ReadPref has run to its end in this process. Until then the
// program's state is not the file's, so WritePref refuses to save (and logs
// why): a quit that comes during the load, from wherever, writes nothing.
bool LoadFinished();

// The notice for the user after a damaged load, naming the copy of the file,
// or after a file that could not be read, naming it and the reason ("" when
// the load was whole). It is logged at the load; the program's shell
// shows it in a message that waits for nobody.
QString DamageNotice();

// Removes the temporary files that a save cut short (the process killed while
// writing) left beside the preferences file, or beside the file it links to:
// the files named exactly like the preferences file followed by ".saving-" and
// six letters or digits. Nothing else is ever touched. ReadPref calls it first.
void RemoveStaleSaveFiles();

// The host settings of the "System" section, one row per setting.
struct HostSetting {
  QString key;
  QString* value;
  QString publicDefault;
};
const QList<HostSetting>& HostSettings();
// A host, an optional ":port" and an optional path prefix.
bool IsHostSetting(const QString& value);

// Puts the state back as before any load (tests).
void Reset();
} // namespace Preferences

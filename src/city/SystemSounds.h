#pragma once
// The sounds a city can play on its events: the files of the XDG sound
// folders. A sound name is a search text, never a path: it is matched only
// against the names of the files found there.

#include <QString>
#include <QStringList>

namespace SystemSounds {

// The sound folders in search order: $XDG_DATA_HOME/sounds (default
// ~/.local/share/sounds), then "sounds" in each $XDG_DATA_DIRS entry (default
// /usr/local/share and /usr/share). Folders that do not exist are included;
// the walk passes over them.
QStringList SoundFolders();

// Whether a file name has the ending of a format the player plays (wav, oga,
// ogg, flac, mp3, aiff; any case).
bool IsSoundFileName(const QString& fileName);

// Every sound file, in folder order, each folder walked depth-first in name
// order. Sub-folders reached through links are walked once at most.
QStringList SoundFiles();

// The first sound file whose name contains `name` ignoring case; the empty
// text when there is none, and for "None" and the empty name.
QString FindSound(const QString& name);

// The names the city preferences window offers: each sound file's name cut
// before its extension, in folder order, each name once (ignoring case).
QStringList SoundNames();

// Plays the sound FindSound gives through Shell::PlaySoundFile. "None",
// the empty name and a name that matches nothing play nothing, show nothing
// and log nothing.
void PlayASound(const QString& name);

} // namespace SystemSounds

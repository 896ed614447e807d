/*
 * Finds sound files in the XDG data folders and plays one by name. Listing, naming and searching
 * all go through walkAll, which takes the folders of SoundFolders in order and lets a callback
 * stop the walk, so they agree on which file is met first. The folders are read afresh for each
 * request; no result is kept between calls.
 */
#include "city/SystemSounds.h"

#include "app/Shell.h"
#include "platform/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <functional>

namespace SystemSounds {

namespace {

// Deep enough for any sound theme; a deeper tree is not a sound folder.
constexpr int kMaxDepth = 16;

QString dataHome() {
  const QString v = qEnvironmentVariable("XDG_DATA_HOME");
  // The XDG rules ignore a relative path.
  if (!v.isEmpty() && QDir::isAbsolutePath(v)) return v;
  return QDir::homePath() + QStringLiteral("/.local/share");
}

QStringList dataDirs() {
  QStringList out;
  const QString v = qEnvironmentVariable("XDG_DATA_DIRS");
  for (const QString& d : v.split(QLatin1Char(':'), Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(d)) out.append(d);
  if (out.isEmpty()) out = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
  return out;
}

// Walks `folder` depth-first in name order and hands every sound file to
// `visit`, which answers true to stop the walk. Returns true when stopped.
bool walk(const QString& folder, int depth, QSet<QString>& seen,
          const std::function<bool(const QFileInfo&)>& visit) {
  // The starting folder is depth 0, so folders down to 16 levels below it are read.
  if (depth > kMaxDepth) return false;
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  // The canonical path resolves symbolic links, so a link back to a parent ends here instead of
  // looping. It is empty for a folder that does not exist.
  if (canonical.isEmpty() || seen.contains(canonical)) return false;
  seen.insert(canonical);
  const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                                           QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& entry : entries) {
    if (entry.isDir()) {
      if (walk(entry.filePath(), depth + 1, seen, visit)) return true;
    } else if (entry.isFile() && IsSoundFileName(entry.fileName())) {
      if (visit(entry)) return true;
    }
  }
  return false;
}

void walkAll(const std::function<bool(const QFileInfo&)>& visit) {
  // Shared by all the folders, so one that is listed twice or linked from another is not walked
  // again.
  QSet<QString> seen;
  for (const QString& folder : SoundFolders())
    if (walk(folder, 0, seen, visit)) return;
}

} // namespace

QStringList SoundFolders() {
  // The user's own folder leads, so its sound wins over a system one that also matches.
  QStringList out{QDir::cleanPath(dataHome() + QStringLiteral("/sounds"))};
  for (const QString& d : dataDirs()) out.append(QDir::cleanPath(d + QStringLiteral("/sounds")));
  return out;
}

bool IsSoundFileName(const QString& fileName) {
  static const QStringList endings{QStringLiteral("wav"), QStringLiteral("oga"),
                                   QStringLiteral("ogg"), QStringLiteral("flac"),
                                   QStringLiteral("mp3"), QStringLiteral("aiff")};
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  // Turns away names without a dot and those whose only dot leads, such as ".wav".
  if (dot <= 0) return false;
  const QString ending = fileName.mid(dot + 1);
  for (const QString& e : endings)
    if (txt::Equals(ending, e)) return true;
  return false;
}

QStringList SoundFiles() {
  QStringList out;
  walkAll([&](const QFileInfo& f) {
    out.append(f.filePath());
    return false;
  });
  return out;
}

QString FindSound(const QString& name) {
  if (name.isEmpty() || txt::Equals(name, QStringLiteral("None"))) return {};
  QString found;
  walkAll([&](const QFileInfo& f) {
    // Part of the file name is enough: "bell" also finds "doorbell.oga" if the walk meets that
    // first.
    if (!f.fileName().contains(name, Qt::CaseInsensitive)) return false;
    found = f.filePath();
    return true;
  });
  return found;
}

QStringList SoundNames() {
  QStringList out;
  QSet<QString> seen;
  walkAll([&](const QFileInfo& f) {
    const QString fileName = f.fileName();
    // A dot is certain to be there, as walk hands over only names that IsSoundFileName accepts.
    const QString name = fileName.left(fileName.lastIndexOf(QLatin1Char('.')));
    // "Bell.wav" and "bell.ogg" give one entry, spelled as first met.
    if (!seen.contains(name.toLower())) {
      seen.insert(name.toLower());
      out.append(name);
    }
    return false;
  });
  return out;
}

void PlayASound(const QString& name) {
  const QString path = FindSound(name);
  if (path.isEmpty()) return;
  TheShell().PlaySoundFile(path);
}

} // namespace SystemSounds

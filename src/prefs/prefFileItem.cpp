#include "prefs/prefFileItem.h"

#include "platform/Exceptions.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringView>

namespace {
constexpr QChar CR = u'\r';

// CR LF and lone LF become CR: a file edited by hand on Linux reads like one
// the program wrote.
QString NormalizeLineEnds(QString text) {
  if (!text.contains(u'\n')) return text;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  text.replace(u'\n', CR);
  return text;
}

bool StartsWithAt(const QString& text, qsizetype pos, const QString& what) {
  return QStringView(text).mid(pos).startsWith(what, Qt::CaseInsensitive);
}
} // namespace

QString prefFileItem::DefaultFileName() { return QStringLiteral("org.stratovane.StratovaneX"); }

QString prefFileItem::PreferencesFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (folder.isEmpty()) throw RuntimeException(QStringLiteral("No preferences folder"));
  return folder;
}

QString prefFileItem::CommentLine() {
  return QStringLiteral("# Stratovane preferences, rewritten whole on every save");
}

qsizetype prefFileItem::NextLine(qsizetype pos) const {
  const qsizetype cr = fileText.indexOf(CR, pos);
  return cr < 0 ? fileText.size() : cr + 1;
}

// Headers count only at the start of a line, so a value holding "[" cannot
// end a section early nor pose as a header.
std::optional<prefFileItem::Section> prefFileItem::FindSection(const QString& section) const {
  const QString header = u'[' + section + u']';
  const qsizetype size = fileText.size();
  for (qsizetype pos = 0; pos < size; pos = NextLine(pos)) {
    if (!StartsWithAt(fileText, pos, header)) continue;
    Section s;
    s.headerStart = pos;
    s.bodyStart = NextLine(pos + header.size());
    s.bodyEnd = s.bodyStart;
    while (s.bodyEnd < size && fileText.at(s.bodyEnd) != u'[') s.bodyEnd = NextLine(s.bodyEnd);
    return s;
  }
  return std::nullopt;
}

// Keys count only at the start of a line, so "Top" is never found inside
// "RadarTop=" nor inside a value that holds "top=".
std::optional<prefFileItem::Item> prefFileItem::FindItem(const Section& s,
                                                         const QString& key) const {
  const QString keyText = key + u'=';
  for (qsizetype pos = s.bodyStart; pos < s.bodyEnd; pos = NextLine(pos)) {
    if (!StartsWithAt(fileText, pos, keyText)) continue;
    Item item;
    item.lineStart = pos;
    item.valueStart = pos + keyText.size();
    const qsizetype cr = fileText.indexOf(CR, item.valueStart);
    item.valueEnd = cr < 0 ? fileText.size() : cr;
    return item;
  }
  return std::nullopt;
}

QString prefFileItem::readItem(const QString& section, const QString& key) const {
  const auto s = FindSection(section);
  if (!s) return {};
  const auto item = FindItem(*s, key);
  if (!item) return {};
  return fileText.mid(item->valueStart, item->valueEnd - item->valueStart);
}

void prefFileItem::writeItem(const QString& section, const QString& key, const QString& value) {
  QString clean = value;
  clean.replace(CR, u' ');
  clean.replace(u'\n', u' ');
  saved = false;

  const auto s = FindSection(section);
  if (!s) {
    fileText += CR + u'[' + section + u']' + CR + key + u'=' + clean + CR;
    return;
  }
  if (const auto item = FindItem(*s, key)) {
    fileText.replace(item->valueStart, item->valueEnd - item->valueStart, clean);
    return;
  }
  QString line = key + u'=' + clean + CR;
  // Only the last section of a file without its final CR lacks a line end
  // before the place of the new line.
  if (s->bodyEnd > 0 && fileText.at(s->bodyEnd - 1) != CR) line.prepend(CR);
  fileText.insert(s->bodyEnd, line);
}

void prefFileItem::deleteItem(const QString& section, const QString& key) {
  saved = false;
  const auto s = FindSection(section);
  if (!s) return;
  const auto item = FindItem(*s, key);
  if (!item) return;
  const qsizetype end = item->valueEnd < fileText.size() ? item->valueEnd + 1 : item->valueEnd;
  fileText.remove(item->lineStart, end - item->lineStart);
}

void prefFileItem::deleteSection(const QString& section) {
  saved = false;
  const auto s = FindSection(section);
  if (!s) return;
  qsizetype start = s->headerStart;
  // The last section takes the empty line before it along, so that the text
  // keeps no trailing empty line; a middle one leaves the empty line that ends
  // its own text before the next header.
  if (s->bodyEnd == fileText.size() && start > 0 && fileText.at(start - 1) == CR) --start;
  fileText.remove(start, s->bodyEnd - start);
}

void prefFileItem::clear() {
  fileText = CommentLine() + CR;
  saved = false;
}

int prefFileItem::getText(const QString& name) {
  fileInfo = QDir(PreferencesFolder()).filePath(name);
  const QFileInfo info(fileInfo);
  if (!info.exists() && !info.isSymLink()) {
    fileText = CommentLine() + CR;
    if (!WriteFile(fileInfo, (fileText + CR).toUtf8()))
      throw RuntimeException(QStringLiteral("Cannot create the preferences file ") + fileInfo);
    saved = true;
    return 1;
  }
  QFile file(fileInfo);
  if (!file.open(QIODevice::ReadOnly))
    throw RuntimeException(QStringLiteral("Cannot open the preferences file ") + fileInfo + u": " +
                           file.errorString());
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw RuntimeException(QStringLiteral("Cannot read the preferences file ") + fileInfo + u": " +
                           file.errorString());
  fileText = NormalizeLineEnds(QString::fromUtf8(bytes));
  // Only the CR that closes the file goes: a file whose last line lacks its
  // line end keeps its last character.
  if (fileText.endsWith(CR)) fileText.chop(1);
  saved = true;
  return 0;
}

bool prefFileItem::putText() {
  if (fileInfo.isEmpty()) throw NilObjectException(QStringLiteral("No preferences file is bound"));
  if (!WriteFile(fileInfo, (fileText + CR).toUtf8())) return false;
  saved = true;
  return true;
}

bool prefFileItem::WriteFile(const QString& path, const QByteArray& bytes) {
  const auto fail = [&](const QString& why) {
    Log::Write(QStringLiteral("Preferences file not saved: ") + path + u": " + why);
    return false;
  };
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    const QString why = file.errorString();
    file.cancelWriting();
    return fail(why);
  }
  if (BeforeCommit && !BeforeCommit(path)) {
    file.cancelWriting();
    return fail(QStringLiteral("the write was interrupted"));
  }
  if (!file.commit()) return fail(file.errorString());
  return true;
}

void prefFileItem::setCreatorType(const QString& creator, const QString& type) {
  Q_UNUSED(creator);
  Q_UNUSED(type);
}

void prefFileItem::DeleteFile(const QString& name) {
  const QString path = QDir(PreferencesFolder()).filePath(name);
  const QFileInfo info(path);
  if ((info.exists() || info.isSymLink()) && !QFile::remove(path))
    Log::Write(QStringLiteral("Cannot delete the preferences file ") + path);
  saved = true;
  fileText.clear();
  fileInfo.clear();
}

bool prefFileItem::readBoolean(const QString& section, const QString& key,
                               bool defaultValue) const {
  const QString value = readItem(section, key);
  if (value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) return true;
  if (value.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) return false;
  return defaultValue;
}

void prefFileItem::writeBoolean(const QString& section, const QString& key, bool value) {
  writeItem(section, key, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

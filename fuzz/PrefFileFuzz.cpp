// Loads arbitrary bytes as a preferences file, saves it untouched, then reads,
// rewrites and re-reads every item found in it, tries names that would change
// the file's layout, saves and loads the file again.

#include "platform/Log.h"
#include "prefs/prefFileItem.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

QString g_folder;

[[noreturn]] void Fail(const char* what, const QString& section, const QString& key) {
  std::fprintf(stderr, "%s: [%s] %s\n", what, qPrintable(section), qPrintable(key));
  std::abort();
}

// Names as the store matches them: a byte that is not UTF-8 (held as 0xDC00
// plus the byte) stands for its Latin-1 character.
QString AsRead(const QString& text) {
  QString read = text;
  for (qsizetype i = 0; i < read.size(); ++i) {
    const char16_t c = read[i].unicode();
    if (c >= 0xDC80 && c <= 0xDCFF && (i == 0 || !read[i - 1].isHighSurrogate()))
      read[i] = QChar(char16_t(c - 0xDC00));
  }
  return read;
}

// Blanks and tabs at both ends of a text go.
QString Trimmed(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && (text[begin] == u' ' || text[begin] == u'\t')) ++begin;
  while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
  return text.mid(begin, end - begin);
}

// Every (section, key) the text holds as the store reads it: a header is a
// whole line "[name]" with blanks or tabs allowed around each bracket, keys
// count only at the start of a line, and a header or any line that begins
// with "[" ends a section.
QList<std::pair<QString, QString>> Items(const QString& text) {
  QList<std::pair<QString, QString>> items;
  QString section;
  bool inSection = false;
  for (const QString& line : text.split(u'\r')) {
    const QString bare = Trimmed(line);
    const bool header = bare.size() >= 2 && bare.startsWith(u'[') && bare.endsWith(u']');
    if (line.startsWith(u'[') || header) {
      const QString name = header ? Trimmed(bare.mid(1, bare.size() - 2)) : QString();
      inSection = header && !name.isEmpty() && !name.contains(u']');
      if (inSection) section = AsRead(name);
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (inSection && eq > 0 && items.size() < 200) items.append({section, AsRead(line.left(eq))});
  }
  return items;
}

// What a save of the untouched text writes: line ends become CR and the file
// ends with one CR after its last line end (a last line without one gets it).
QByteArray SavedUntouched(QByteArray bytes) {
  bytes.replace("\r\n", "\r");
  bytes.replace('\n', '\r');
  if (!bytes.endsWith('\r')) bytes += '\r';
  return bytes;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) std::abort();
  return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every save syncs the file to disk; in memory that costs next to nothing,
  // which multiplies the runs per second.
  char shm[] = "/dev/shm/stratovane-prefs-fuzz-XXXXXX";
  char tmp[] = "/tmp/stratovane-prefs-fuzz-XXXXXX";
  char* pattern = mkdtemp(shm) ? shm : tmp;
  if (pattern == tmp && !mkdtemp(tmp)) std::abort();
  g_folder = QString::fromLocal8Bit(pattern);
  qputenv("XDG_CONFIG_HOME", g_folder.toLocal8Bit() + "/config");
  qputenv("XDG_STATE_HOME", g_folder.toLocal8Bit() + "/state");
  std::atexit([] { QDir(g_folder).removeRecursively(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString name = QStringLiteral("fuzz.prefs");
  const QString path = QDir(prefFileItem::PreferencesFolder()).filePath(name);
  QDir().mkpath(prefFileItem::PreferencesFolder());
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(reinterpret_cast<const char*>(data), qsizetype(size));
  }

  prefFileItem pref;
  if (pref.getText(name) != 0) std::abort();
  if (pref.fileText.contains(u'\n')) Fail("LF left after loading", {}, {});
  // Bytes that are not UTF-8 and every other byte of an untouched file come
  // back as they were.
  if (!pref.putText()) Fail("untouched save failed", {}, {});
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  if (ReadAll(path) != SavedUntouched(input)) Fail("untouched save changed bytes", {}, {});

  // Names that would add a line, a header or a key change nothing.
  const QString loaded = pref.fileText;
  pref.writeItem(QStringLiteral("Fuzz"), QStringLiteral("k\r[Evil]\rinjected"),
                 QStringLiteral("1"));
  pref.writeItem(QStringLiteral("Fuzz]\r[Evil"), QStringLiteral("k"), QStringLiteral("1"));
  pref.writeItem(QStringLiteral("Fuzz"), QStringLiteral("a=b"), QStringLiteral("1"));
  pref.deleteSection(QString());
  if (pref.fileText != loaded) Fail("a refused name changed the text", {}, {});

  const auto items = Items(pref.fileText);
  for (const auto& [section, key] : items) {
    const QString value = pref.readItem(section, key);
    if (value.contains(u'\r') || value.contains(u'\n')) Fail("line end in a value", section, key);
    // A value with "[", "key=" and line ends must neither cut the section
    // short nor survive with its line ends.
    pref.writeItem(section, key, value + QStringLiteral("[x]\r\n") + key + u'=');
    if (pref.readItem(section, key) != value + QStringLiteral("[x]  ") + key + u'=')
      Fail("rewritten value reads differently", section, key);
    pref.writeItem(section, key, value);
    if (pref.readItem(section, key) != value) Fail("restored value differs", section, key);
  }
  pref.writeItem(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("v"));
  if (pref.readItem(QStringLiteral("fuzz"), QStringLiteral("KEY")) != QStringLiteral("v"))
    Fail("new item not found", QStringLiteral("Fuzz"), QStringLiteral("Key"));

  if (!pref.putText()) Fail("save failed", {}, {});
  prefFileItem again;
  if (again.getText(name) != 0) std::abort();
  if (again.fileText != pref.fileText) Fail("text changed by a save and a load", {}, {});
  for (const auto& [section, key] : items) {
    if (again.readItem(section, key) != pref.readItem(section, key))
      Fail("value changed by a save and a load", section, key);
  }
  for (const auto& [section, key] : items) {
    again.deleteItem(section, key);
    again.deleteSection(section);
  }
  // Refused names log a line on every run; the log would only grow.
  QFile::remove(Log::FilePath());
  return 0;
}

// Loads arbitrary bytes as a preferences file, then reads, rewrites and
// re-reads every item found in it, saves and loads the file again.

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

// Every (section, key) the text holds as the store reads it: headers and
// keys only at the start of a line, a line that begins with "[" ends a section.
QList<std::pair<QString, QString>> Items(const QString& text) {
  QList<std::pair<QString, QString>> items;
  QString section;
  bool inSection = false;
  for (const QString& line : text.split(u'\r')) {
    if (line.startsWith(u'[')) {
      const qsizetype close = line.indexOf(u']');
      inSection = close > 0;
      if (inSection) section = line.mid(1, close - 1);
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (inSection && eq >= 0 && items.size() < 200) items.append({section, line.left(eq)});
  }
  return items;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/stratovane-prefs-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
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
  return 0;
}

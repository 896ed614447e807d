#include "app/UserScripts.h"

#include "app/GlobalStuff.h"
#include "platform/Log.h"
#include "platform/PlainName.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <filesystem>

namespace GlobalStuff {

namespace {

// The name as the log may show it: a refused name can hold anything, and a
// line end in it must not start a line of its own.
QString shown(const QString& name) {
  QString out;
  for (const QChar c : name.left(200))
    out += (c.unicode() < 0x20 || c.unicode() == 0x7f) ? QLatin1Char('?') : c;
  if (name.size() > 200) out += QStringLiteral("...");
  return out;
}

bool refuse(const QString& name, const QString& reason) {
  Log::Write(QStringLiteral("RunScript: script \"") + shown(name) + QStringLiteral("\" not run: ") +
             reason);
  return false;
}

} // namespace

bool RunScript(const QString& name) {
  QString reason;
  const std::optional<QString> path = PlainName::PathInside(ScriptsFI, name, true, &reason);
  if (!path) return refuse(name, reason);

  const QString folder = QFileInfo(ScriptsFI).canonicalFilePath();
  if (folder.isEmpty()) return refuse(name, QStringLiteral("the Scripts folder does not exist"));
  const QString file = QFileInfo(*path).canonicalFilePath();
  if (file.isEmpty()) return refuse(name, QStringLiteral("there is no such file"));
  // A link may point anywhere; what runs must still lie in the Scripts folder.
  if (!file.startsWith(folder + QLatin1Char('/')))
    return refuse(name, QStringLiteral("the file lies outside the Scripts folder"));
  const QFileInfo info(file);
  std::error_code ec;
  const bool regular = std::filesystem::is_regular_file(info.filesystemFilePath(), ec);
  if (!regular || !info.isFile()) return refuse(name, QStringLiteral("it is not a regular file"));
  if (!info.isExecutable()) return refuse(name, QStringLiteral("the file is not executable"));

  QProcess process;
  process.setProgram(file);
  process.setArguments({});
  process.setWorkingDirectory(folder);
  if (!process.startDetached()) return refuse(name, QStringLiteral("it could not be started"));
  return true;
}

} // namespace GlobalStuff

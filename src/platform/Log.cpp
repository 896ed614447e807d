#include "platform/Log.h"

#include "platform/Date.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace Log {

QString FilePath() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (state.isEmpty() || !QDir::isAbsolutePath(state))
    state = QDir::homePath() + QStringLiteral("/.local/state");
  return state + QStringLiteral("/Stratovane.log");
}

void Write(const QString& message) noexcept {
  // Reporting a failure of the writer writes to the log again; a failure that
  // repeats would recurse without end, so lines written meanwhile are dropped.
  static bool writing = false;
  if (writing) return;
  writing = true;
  try {
    const QString line = Date().SQLDateTime() + QStringLiteral(": ") + message;
    const QString path = FilePath();
    // ~/.local/state may not exist yet on a fresh system.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
      file.write(line.toUtf8());
      file.write("\n");
      file.close();
    }
  } catch (...) {
    // A log line that cannot be written is lost; the program carries on.
  }
  writing = false;
}

} // namespace Log

#include "platform/Log.h"

#include "platform/Date.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <cstdio>

namespace Log {

namespace {

// Set after a lost line has been told on the standard error; cleared when a
// line is written again.
bool g_lossTold = false;

void TellLoss(const QString& path, const QString& why) {
  if (g_lossTold) return;
  g_lossTold = true;
  std::fprintf(stderr, "Stratovane: cannot write the log %s (%s); its lines are lost\n",
               qPrintable(QDir::toNativeSeparators(path)), qPrintable(why));
}

// Moves the log aside: the oldest goes, each other moves up one.
void MoveAside(const QString& path) {
  QFile::remove(OldFilePath(kOldFiles));
  for (int n = kOldFiles - 1; n >= 1; --n) QFile::rename(OldFilePath(n), OldFilePath(n + 1));
  QFile::rename(path, OldFilePath(1));
}

} // namespace

QString FilePath() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (state.isEmpty() || !QDir::isAbsolutePath(state))
    state = QDir::homePath() + QStringLiteral("/.local/state");
  return state + QStringLiteral("/Stratovane.log");
}

QString OldFilePath(int n) { return FilePath() + u'.' + QString::number(n); }

void Write(const QString& message) noexcept {
  // Reporting a failure of the writer writes to the log again; a failure that
  // repeats would recurse without end, so lines written meanwhile are dropped.
  static bool writing = false;
  if (writing) return;
  writing = true;
  try {
    QByteArray line = (Date().SQLDateTime() + QStringLiteral(": ") + message).toUtf8();
    line += '\n';
    const QString path = FilePath();
    // ~/.local/state may not exist yet on a fresh system.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
      if (file.size() > 0 && file.size() + line.size() > kMaxBytes) {
        file.close();
        MoveAside(path);
        file.open(QIODevice::WriteOnly | QIODevice::Append);
      }
    }
    if (!file.isOpen()) {
      TellLoss(path, file.errorString());
    } else if (file.write(line) != line.size() || !file.flush()) {
      TellLoss(path, file.errorString());
    } else {
      g_lossTold = false;
    }
    file.close();
  } catch (...) {
    // A log line that cannot be written is lost; the program carries on.
  }
  writing = false;
}

} // namespace Log

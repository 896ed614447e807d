#pragma once
// Real scripts for the tests of the script runner: executable "#!/bin/sh"
// files that each create their own marker file, and a bounded wait for it.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QString>
#include <QThread>

namespace testsupport {

// Writes `folder`/`name`: a shell script that creates `marker`.
inline bool WriteMarkerScript(const QString& folder, const QString& name, const QString& marker,
                              bool executable = true) {
  QDir().mkpath(folder);
  QFile f(folder + QLatin1Char('/') + name);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  f.write("#!/bin/sh\n: > '" + marker.toUtf8() + "'\n");
  f.close();
  QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  if (executable) p |= QFileDevice::ExeOwner;
  return f.setPermissions(p);
}

// Waits for `path` to exist, at most `ms` milliseconds.
inline bool WaitForFile(const QString& path, int ms = 30000) {
  QDeadlineTimer deadline(ms);
  while (!QFile::exists(path)) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
}

} // namespace testsupport

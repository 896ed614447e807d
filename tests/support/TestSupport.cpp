#include "TestSupport.h"

#include "app/GlobalStuff.h"

#include <QDir>
#include <QFile>

namespace testsupport {

QString FixturePath(const QString& relative) {
  return QStringLiteral(STRATOVANE_FIXTURES_DIR "/") + relative;
}

QString OutputPath(const QString& name) {
  QDir().mkpath(QStringLiteral(STRATOVANE_TEST_OUTPUT_DIR));
  return QStringLiteral(STRATOVANE_TEST_OUTPUT_DIR "/") + name;
}

QString TempHome() { return qEnvironmentVariable("HOME"); }

QString LogContents() { return QString::fromUtf8(ReadFile(GlobalStuff::LogFilePath())); }

void ClearLog() { QFile::remove(GlobalStuff::LogFilePath()); }

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

} // namespace testsupport

#include "TestSupport.h"

#include "app/GlobalStuff.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define STRATOVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STRATOVANE_ASAN 1
#endif
#endif
#ifdef STRATOVANE_ASAN
// The sanitizer's runtime has it; GCC ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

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

size_t LiveHeapBytes() {
#ifdef STRATOVANE_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  // Large blocks are mapped on their own and counted apart.
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

} // namespace testsupport

namespace testsupport {

DecimalCommaLocale::DecimalCommaLocale() {
  static QTemporaryDir dir;
  static const bool built = [] {
    if (!dir.isValid()) return false;
    QFile charmap(dir.filePath(QStringLiteral("ascii.cm")));
    if (!charmap.open(QIODevice::WriteOnly)) return false;
    charmap.write("<code_set_name> ASCII\n<mb_cur_max> 1\n<mb_cur_min> 1\nCHARMAP\n");
    for (int c = 1; c < 128; ++c)
      charmap.write(QStringLiteral("<U%1> /x%2\n")
                        .arg(c, 4, 16, QLatin1Char('0'))
                        .arg(c, 2, 16, QLatin1Char('0'))
                        .toUpper()
                        .toLatin1());
    charmap.write("END CHARMAP\n");
    charmap.close();
    QFile def(dir.filePath(QStringLiteral("comma.def")));
    if (!def.open(QIODevice::WriteOnly)) return false;
    def.write("LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\n"
              "END LC_NUMERIC\n");
    def.close();
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-c"), QStringLiteral("-f"), charmap.fileName(),
                     QStringLiteral("-i"), def.fileName(), dir.filePath(QStringLiteral("comma"))});
    localedef.waitForFinished(60000);
    return true;
  }();
  m_previous = std::setlocale(LC_NUMERIC, nullptr);
  if (!built) return;
  qputenv("LOCPATH", dir.path().toLocal8Bit());
  m_active = std::setlocale(LC_NUMERIC, "comma") != nullptr;
  qunsetenv("LOCPATH");
  if (m_active) QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

DecimalCommaLocale::~DecimalCommaLocale() {
  std::setlocale(LC_NUMERIC, m_previous.constData());
  if (m_active) QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace testsupport

#pragma once
// Tests that need the real Secret Service run on a session bus of their own:
// libsecret and the GDBus connection under it are bound to one bus for the
// life of a process, and ctest runs test programs side by side on a shared
// bus. So such a test runs its program again, for one test, under its own
// dbus-run-session; the test it runs there is registered only in that run,
// which an environment variable marks.

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

namespace testsupport {

inline constexpr char kOwnBusChild[] = "STRATOVANE_CREDENTIAL_CHILD";

// True in the run started for `mode`.
inline bool InOwnBusChild(const char* mode) {
  return qEnvironmentVariable(kOwnBusChild) == QLatin1String(mode);
}

// Runs `test` of this program under dbus-run-session with `busArgs`, in
// `mode`, and expects it to pass. Skips when the tools are missing.
inline void RunOnOwnBus(const QString& mode, const QString& test, const QStringList& busArgs = {}) {
  for (const char* tool : {"dbus-run-session", "gnome-keyring-daemon"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      GTEST_SKIP() << tool << " is not installed (scripts/deps installs it)";
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kOwnBusChild), mode);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QStringLiteral("dbus-run-session"),
              busArgs + QStringList{QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                                    QStringLiteral("--gtest_filter=") + test});
  ASSERT_TRUE(child.waitForStarted(30000));
  const bool finished = child.waitForFinished(30000);
  if (!finished) child.kill(), child.waitForFinished(2000);
  const QString output = QString::fromUtf8(child.readAll());
  ASSERT_TRUE(finished) << output.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  // The child really ran the test.
  EXPECT_TRUE(output.contains(QStringLiteral("[       OK ] ") + test)) << output.toStdString();
}

// A gnome-keyring-daemon with an unlocked login keyring, on the child's bus.
class KeyringDaemon {
public:
  bool Start(QString* why) {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                     QStringLiteral("--components=secrets")});
    if (!m_process.waitForStarted(30000)) {
      *why = QStringLiteral("gnome-keyring-daemon did not start");
      return false;
    }
    // The login keyring's password comes on stdin; it is created unlocked.
    m_process.write("somepassword");
    m_process.waitForBytesWritten(30000); // no event loop runs here to flush it
    m_process.closeWriteChannel();
    // Until it owns the name, a call would start a second, locked daemon
    // through bus activation.
    const QDeadlineTimer deadline(30000);
    auto* bus = QDBusConnection::sessionBus().interface();
    while (!deadline.hasExpired()) {
      if (bus && bus->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value())
        return true;
      if (m_process.state() == QProcess::NotRunning) break;
      QThread::msleep(20);
    }
    *why =
        QStringLiteral("no Secret Service on the bus: ") + QString::fromUtf8(m_process.readAll());
    return false;
  }
  ~KeyringDaemon() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) m_process.kill(), m_process.waitForFinished(2000);
  }

private:
  QProcess m_process;
};

// Registers a test that exists only in the run started for `mode`.
class OwnBusTest : public ::testing::Test {
public:
  explicit OwnBusTest(void (*body)()) : m_body(body) {}
  void TestBody() override { m_body(); }

private:
  void (*m_body)();
};

inline void RegisterOwnBusTest(const char* mode, const char* suite, const char* name,
                               void (*body)(), const char* file, int line) {
  if (!InOwnBusChild(mode)) return;
  ::testing::RegisterTest(suite, name, nullptr, nullptr, file, line,
                          [body]() -> ::testing::Test* { return new OwnBusTest(body); });
}

} // namespace testsupport

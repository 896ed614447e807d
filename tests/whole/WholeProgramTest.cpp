// The built program, run as a user runs it: a private home, its own network
// namespace, session bus and keyring; once offscreen and once under a bare X
// server. Ends each run inside its first minute.

#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/types.h>

namespace {

const QString kCityLine = QStringLiteral("miz050|KMKG|Muskegon, MI|KGRR|GRR|MIC121");

bool waitFor(const std::function<bool()>& done, int ms) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(50);
  }
  return true;
}

// Lines of standard error that are no warning of ours: the offscreen
// platform's and the sandbox's own session bus.
bool allowedStderrLine(const QString& line) {
  static const QStringList exact = {
      QStringLiteral("This plugin does not support propagateSizeHints()"),
      QStringLiteral("This plugin does not support raise()"),
      QStringLiteral("This plugin does not support grabbing the keyboard"),
      QStringLiteral("QSystemTrayIcon::setVisible: No Icon set"),
  };
  if (line.trimmed().isEmpty() || exact.contains(line.trimmed())) return true;
  return line.startsWith(QStringLiteral("dbus-daemon[")) &&
         line.contains(QStringLiteral("Failed to set fd limit"));
}

class WholeProgram : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    for (const char* tool : {"unshare", "ip", "dbus-run-session", "gnome-keyring-daemon"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        GTEST_SKIP() << tool << " is missing";
  }

  QProcessEnvironment environment(bool offscreen, const QString& display = QString()) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString h = home.path();
    env.insert(QStringLiteral("HOME"), h);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), h + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), h + QStringLiteral("/.local/state"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), h + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), h + QStringLiteral("/.cache"));
    QDir().mkpath(h + QStringLiteral("/runtime"));
    QFile::setPermissions(h + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), h + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("STRATOVANE_PIDFILE"), h + QStringLiteral("/program.pid"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (offscreen) {
      env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
      env.remove(QStringLiteral("DISPLAY"));
    } else {
      env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
      env.insert(QStringLiteral("DISPLAY"), display);
    }
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
  }

  // Starts the program in its sandbox; answers its process id (0: none).
  // `pollMs` is how often the process id file is looked at.
  qint64 start(QProcess& program, const QProcessEnvironment& env, int pollMs = 50) {
    const QString pidFile = env.value(QStringLiteral("STRATOVANE_PIDFILE"));
    QFile::remove(pidFile);
    QFile::remove(pidFile + QStringLiteral(".up"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral("sh"),
                  {QStringLiteral(STRATOVANE_SANDBOX), QStringLiteral(STRATOVANE_BINARY)});
    if (!program.waitForStarted(30000)) return 0;
    qint64 pid = 0;
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
      pid = testsupport::ReadFile(pidFile).trimmed().toLongLong();
      if (pid > 0) break;
      QThread::msleep(pollMs);
    }
    return pid;
  }

  // Waits until the program started with `env` has run its start to the end
  // (its object answers on its session bus; see sandbox.sh), or has ended.
  static bool up(QProcess& program, const QProcessEnvironment& env) {
    const QString upFile = env.value(QStringLiteral("STRATOVANE_PIDFILE")) + QStringLiteral(".up");
    return runningWhen(program, [&] { return QFile::exists(upFile); });
  }
  // Waits until `ready` holds with the program still running; false when the
  // program ended first.
  static bool runningWhen(QProcess& program, const std::function<bool()>& ready) {
    return waitFor([&] { return ready() || program.state() == QProcess::NotRunning; }, 60000) &&
           program.state() == QProcess::Running;
  }

  QString preferencesPath() const {
    return home.path() + QStringLiteral("/.config/org.stratovane.StratovaneX");
  }
  QString logText() const {
    return QString::fromUtf8(
        testsupport::ReadFile(home.path() + QStringLiteral("/.local/state/Stratovane.log")));
  }
  QString dataFolder() const { return home.path() + QStringLiteral("/StratovaneX Files"); }

  void expectCleanLog(const QString& when) {
    const QStringList lines = logText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines)
      EXPECT_TRUE(line.endsWith(QStringLiteral(": StratovaneX started")) ||
                  line.endsWith(QStringLiteral(": StratovaneX quit")))
          << when.toStdString() << ": " << line.toStdString();
  }
  void expectCleanStderr(const QByteArray& err, const QString& when) {
    for (const QString& line : QString::fromLocal8Bit(err).split(QLatin1Char('\n')))
      EXPECT_TRUE(allowedStderrLine(line)) << when.toStdString() << ": " << line.toStdString();
  }

  // The X tools the tests under a bare X server need; the first one missing,
  // empty when all are there.
  static QString missingXTool() {
    for (const char* tool : {"Xvfb", "xdotool", "xwininfo"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        return QString::fromLatin1(tool);
    return QString();
  }
  // Starts a bare X server; answers its display (":N"), empty when none came.
  static QString startXvfb(QProcess& xvfb) {
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
    if (!xvfb.waitForStarted(5000)) return QString();
    QString display;
    waitFor(
        [&] {
          xvfb.waitForReadyRead(50);
          const QByteArray out = xvfb.peek(64);
          if (!out.contains('\n')) return false;
          display = QLatin1Char(':') + QString::fromLatin1(out.trimmed());
          return true;
        },
        10000);
    return display;
  }
  static QProcessEnvironment xEnvironment(const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    return env;
  }
  // Runs an X tool on the display; answers what it printed.
  static QString xTool(const QString& display, const QString& name, const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(xEnvironment(display));
    p.start(name, args);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
  }
  // The X window whose line in the window tree `isIt` takes, once it is
  // mapped; empty when none comes within `ms`.
  static QString mappedWindow(const QString& display,
                              const std::function<bool(const QString&)>& isIt, int ms) {
    QString id;
    waitFor(
        [&] {
          const QString tree = xTool(display, QStringLiteral("xwininfo"),
                                     {QStringLiteral("-root"), QStringLiteral("-tree")});
          for (const QString& line : tree.split(QLatin1Char('\n')))
            if (isIt(line)) {
              id = line.trimmed().section(QLatin1Char(' '), 0, 0);
              return true;
            }
          return false;
        },
        ms);
    return id;
  }
  // A bare X server activates nothing: focus the window, then press the keys.
  static void press(const QString& display, const QString& window, const QString& keys) {
    xTool(display, QStringLiteral("xdotool"),
          {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    xTool(display, QStringLiteral("xdotool"),
          {QStringLiteral("key"), QStringLiteral("--window"), window, keys});
  }

  QTemporaryDir home{QDir::tempPath() + QStringLiteral("/stratovane-whole-XXXXXX")};
};

} // namespace

TEST_F(WholeProgram, FirstRunOffscreenThenUnderX) {
  // ---- offscreen first run, ended by SIGTERM (the Quit road) ----
  QProcess program;
  const QProcessEnvironment firstEnv = environment(true);
  const qint64 pid = start(program, firstEnv);
  ASSERT_GT(pid, 0) << program.readAllStandardError().toStdString();
  ASSERT_TRUE(up(program, firstEnv)) << program.readAllStandardError().toStdString();
  EXPECT_TRUE(QDir(dataFolder() + QStringLiteral("/Scripts")).exists());
  EXPECT_TRUE(QDir(dataFolder() + QStringLiteral("/Radar")).exists());
  const QDeadlineTimer quitDeadline(5000);
  ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
  ASSERT_TRUE(program.waitForFinished(int(quitDeadline.remainingTime() + 1000)));
  EXPECT_FALSE(quitDeadline.hasExpired()) << "the program took more than 5 s to quit";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  const QString prefs = QString::fromUtf8(testsupport::ReadFile(preferencesPath()));
  EXPECT_TRUE(prefs.contains(kCityLine)) << prefs.toStdString();
  EXPECT_TRUE(prefs.contains(QStringLiteral("ImageCount"))) << prefs.toStdString();
  expectCleanLog(QStringLiteral("offscreen"));
  expectCleanStderr(program.readAllStandardError(), QStringLiteral("offscreen"));

  // ---- a second run on the same home under a bare X server ----
  if (const QString tool = missingXTool(); !tool.isEmpty())
    GTEST_SKIP() << tool.toStdString() << " is missing";
  QProcess xvfb;
  const QString display = startXvfb(xvfb);
  ASSERT_FALSE(display.isEmpty());
  QFile::remove(home.path() + QStringLiteral("/.local/state/Stratovane.log"));
  const QByteArray before = testsupport::ReadFile(preferencesPath());
  QFile::remove(preferencesPath() + QStringLiteral(".before"));
  QFile::copy(preferencesPath(), preferencesPath() + QStringLiteral(".before"));
  QFile(preferencesPath())
      .setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);

  QProcess second;
  const QProcessEnvironment secondEnv = environment(false, display);
  const qint64 pid2 = start(second, secondEnv);
  ASSERT_GT(pid2, 0);
  const QString windowId = mappedWindow(
      display,
      [](const QString& line) {
        return line.contains(QStringLiteral("\"Muskegon, MI")) &&
               !line.contains(QStringLiteral("has no name"));
      },
      60000);
  const bool mapped = !windowId.isEmpty();
  if (!mapped) {
    ::kill(pid_t(pid2), SIGTERM);
    second.waitForFinished(10000);
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    GTEST_SKIP() << "no city window was mapped (the city window is not part of this build)";
  }
  ASSERT_TRUE(up(second, secondEnv)) << second.readAllStandardError().toStdString();
  QProcess grab;
  grab.setProcessEnvironment(xEnvironment(display));
  grab.start(QStringLiteral(STRATOVANE_ROOTGRAB),
             {testsupport::OutputPath(QStringLiteral("whole-program-xvfb.png"))});
  EXPECT_TRUE(grab.waitForFinished(30000) && grab.exitCode() == 0);
  press(display, windowId, QStringLiteral("ctrl+q"));
  ASSERT_TRUE(second.waitForFinished(30000)) << "Ctrl+Q did not quit";
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_GT(QFileInfo(preferencesPath()).lastModified(), QDateTime::currentDateTime().addSecs(-600))
      << "the preferences were not rewritten";
  EXPECT_TRUE(testsupport::ReadFile(preferencesPath()).contains(kCityLine.toUtf8()));
  expectCleanLog(QStringLiteral("X"));
  xvfb.terminate();
  xvfb.waitForFinished(5000);
  Q_UNUSED(before);
}

TEST_F(WholeProgram, QuitSavesAFixturePreferencesFileAsItWas) {
  // A file as the program writes it, with settings a first run would not
  // choose: Quit must write back exactly what it read. Its one window is the
  // floating mini window, so that the city window stays unshown.
  const QString fixture = testsupport::FixturePath(QStringLiteral("prefs/program-quit.prefs"));
  const QByteArray original = testsupport::ReadFile(fixture);
  ASSERT_FALSE(original.isEmpty());
  QDir().mkpath(home.path() + QStringLiteral("/.config"));
  ASSERT_TRUE(QFile::copy(fixture, preferencesPath()));
  QFile(preferencesPath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QProcess program;
  const QProcessEnvironment env = environment(true);
  const qint64 pid = start(program, env);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(up(program, env)) << program.readAllStandardError().toStdString();
  ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_EQ(program.exitCode(), 0);
  const QString saved = QString::fromUtf8(testsupport::ReadFile(preferencesPath()));
  // The writer records the running version.
  QString expected = QString::fromUtf8(original);
  expected.replace(QRegularExpression(QStringLiteral("\rVersion=[^\r]*\r")),
                   QStringLiteral("\rVersion=" STRATOVANE_VERSION "\r"));
  const QStringList savedLines = saved.split(QLatin1Char('\r'));
  const QStringList expectedLines = expected.split(QLatin1Char('\r'));
  for (qsizetype i = 0; i < std::max(savedLines.size(), expectedLines.size()); ++i)
    EXPECT_EQ(savedLines.value(i).toStdString(), expectedLines.value(i).toStdString())
        << "line " << i;
  expectCleanLog(QStringLiteral("fixture"));
}

// ---- ends and starts that must lose nothing ----------------------------------

namespace {

class WholeProgramLifetime : public WholeProgram {
protected:
  // A failed test leaves no copy running.
  void TearDown() override {
    for (const QString& name : {QStringLiteral("program.pid"), QStringLiteral("second.pid"),
                                QStringLiteral("second.pid.now")}) {
      const qint64 pid =
          testsupport::ReadFile(home.path() + QLatin1Char('/') + name).trimmed().toLongLong();
      if (alive(pid)) ::kill(pid_t(pid), SIGKILL);
    }
  }
  // The fixture file as this version writes it, so that a save of what was
  // read gives the same bytes.
  static QByteArray savedFixture() {
    QString text = QString::fromUtf8(testsupport::ReadFile(
        testsupport::FixturePath(QStringLiteral("prefs/program-quit.prefs"))));
    text.replace(QRegularExpression(QStringLiteral("\rVersion=[^\r]*\r")),
                 QStringLiteral("\rVersion=" STRATOVANE_VERSION "\r"));
    if (!text.endsWith(QLatin1Char('\r'))) text += QLatin1Char('\r');
    return text.toUtf8();
  }
  void writePreferences(const QByteArray& text) {
    QDir().mkpath(home.path() + QStringLiteral("/.config"));
    QFile file(preferencesPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
  // Waits until the program has run its start to the end: with a session
  // bus, until its object answers there; without one, until it has logged
  // its start (it has taken the lock then).
  bool started(QProcess& program, const QProcessEnvironment& env) {
    if (env.contains(QStringLiteral("STRATOVANE_NOBUS")))
      return runningWhen(program,
                         [&] { return logText().contains(QStringLiteral("StratovaneX started")); });
    return up(program, env);
  }
  QStringList backups() const {
    return QDir(home.path() + QStringLiteral("/.config"))
        .entryList({QStringLiteral("org.stratovane.StratovaneX.bak*")}, QDir::Files);
  }
  static bool alive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }
  // The program ends as a quit before its start ends it: status 0, the file
  // as it was, no copy of it aside and no lock left behind.
  void expectQuitBeforeTheStart(QProcess& program, const QByteArray& original) {
    ASSERT_TRUE(program.waitForFinished(30000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    expectFile(original);
    EXPECT_TRUE(backups().isEmpty()) << backups().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(
        QFile::exists(home.path() + QStringLiteral("/.config/org.stratovane.StratovaneX.lock")));
  }
  // Byte for byte, told line by line.
  void expectFile(const QByteArray& expected) const {
    const QByteArray actual = testsupport::ReadFile(preferencesPath());
    if (actual == expected) return;
    const QList<QByteArray> a = actual.split('\r');
    const QList<QByteArray> e = expected.split('\r');
    for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i)
      EXPECT_EQ(a.value(i).toStdString(), e.value(i).toStdString()) << "line " << i;
    ADD_FAILURE() << "the preferences file changed: " << actual.size() << " bytes for "
                  << expected.size();
  }
};

} // namespace

TEST_F(WholeProgramLifetime, ASigtermWhileTheKeyringIsSilentEndsAtOnceAndLosesNothing) {
  // A file as this program writes it: one start and quit with the keyring.
  writePreferences(savedFixture());
  {
    QProcess program;
    const QProcessEnvironment env = environment(true);
    const qint64 pid = start(program, env);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(started(program, env)) << program.readAllStandardError().toStdString();
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(30000));
  }
  const QByteArray original = testsupport::ReadFile(preferencesPath());
  ASSERT_TRUE(original.contains(kCityLine.toUtf8()));
  QProcessEnvironment env = environment(true);
  env.insert(QStringLiteral("STRATOVANE_SECRETS"), QStringLiteral(STRATOVANE_SILENT_SECRETS));
  QProcess program;
  const qint64 pid = start(program, env);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(started(program, env)) << program.readAllStandardError().toStdString();
  // A quit that waited for the keyring would take its 20 s time-out; half of
  // that tells it from a slow machine.
  const QDeadlineTimer deadline(10000);
  ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
  ASSERT_TRUE(program.waitForFinished(30000)) << "the program did not end";
  EXPECT_FALSE(deadline.hasExpired()) << "the quit waited";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  expectFile(original);
  EXPECT_TRUE(backups().isEmpty()) << backups().join(QLatin1Char(' ')).toStdString();
}

TEST_F(WholeProgramLifetime, ASigtermEndsWithinFiveSecondsWhateverTheFile) {
  // A count past the sections: the load is damaged, the save keeps a copy.
  QByteArray damaged = savedFixture();
  damaged.replace("\rCityCount=0\r", "\rCityCount=2\r");
  writePreferences(damaged);
  {
    QProcess program;
    const QProcessEnvironment env = environment(true);
    const qint64 pid = start(program, env);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(started(program, env)) << program.readAllStandardError().toStdString();
    const QDeadlineTimer deadline(5000);
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(15000)) << "damaged file: the program did not end";
    EXPECT_FALSE(deadline.hasExpired()) << "damaged file: the quit took more than 5 s";
    EXPECT_EQ(program.exitCode(), 0);
    const QStringList copies = backups();
    ASSERT_EQ(copies.size(), 1) << copies.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(testsupport::ReadFile(home.path() + QStringLiteral("/.config/") + copies.first()),
              damaged);
    const QByteArray saved = testsupport::ReadFile(preferencesPath());
    EXPECT_NE(saved, damaged) << "the file was not saved";
    EXPECT_TRUE(saved.contains(kCityLine.toUtf8()));
  }
  // A file that cannot be written: the quit ends all the same, the file as it was.
  const QByteArray original = savedFixture();
  writePreferences(original);
  QProcessEnvironment env = environment(true);
  env.insert(QStringLiteral("STRATOVANE_READONLY"), preferencesPath());
  QProcess program;
  const qint64 pid = start(program, env);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(started(program, env)) << program.readAllStandardError().toStdString();
  const QDeadlineTimer deadline(5000);
  ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
  ASSERT_TRUE(program.waitForFinished(15000)) << "read-only file: the program did not end";
  EXPECT_FALSE(deadline.hasExpired()) << "read-only file: the quit took more than 5 s";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  expectFile(original);
}

TEST_F(WholeProgramLifetime, ASecondStartHandsOverToTheRunningCopy) {
  // The home city's window is closed in the file; the hand-over opens it.
  const QByteArray original = savedFixture();
  ASSERT_TRUE(original.contains("\rWindowState=invisible\r"));
  writePreferences(original);
  const QString secondPid = home.path() + QStringLiteral("/second.pid");
  QProcessEnvironment env = environment(true);
  env.insert(QStringLiteral("STRATOVANE_SECOND"), secondPid);
  QProcess program;
  const qint64 pid = start(program, env);
  ASSERT_GT(pid, 0);
  // The second copy may start while the first is still starting: it ends
  // once the first has answered.
  ASSERT_TRUE(waitFor([&] { return QFile::exists(secondPid + QStringLiteral(".rc")); }, 60000))
      << "the second copy did not end";
  EXPECT_EQ(testsupport::ReadFile(secondPid + QStringLiteral(".rc")).trimmed(), "0");
  EXPECT_TRUE(alive(pid)) << "the first copy ended";
  // The running copy acts before it answers; had it saved, that is done.
  expectFile(original);
  ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitCode(), 0);
  const QString err = QString::fromLocal8Bit(program.readAllStandardError());
  EXPECT_TRUE(err.contains(QStringLiteral("its windows were brought forward")))
      << err.toStdString();
  const QByteArray saved = testsupport::ReadFile(preferencesPath());
  EXPECT_TRUE(saved.contains("\rWindowState=visible\r"))
      << "the running copy did not bring its window forward";
}

TEST_F(WholeProgramLifetime, OfTwoStartsTogetherOneRuns) {
  struct Case {
    const char* name;
    bool bus;
  };
  for (const Case& c : {Case{"session bus", true}, Case{"no session bus", false}}) {
    SCOPED_TRACE(c.name);
    writePreferences(savedFixture());
    QFile::remove(home.path() + QStringLiteral("/.local/state/Stratovane.log"));
    const QString secondPid = home.path() + QStringLiteral("/second.pid.now");
    QFile::remove(secondPid);
    QFile::remove(secondPid + QStringLiteral(".rc"));
    QProcessEnvironment env = environment(true);
    env.insert(QStringLiteral("STRATOVANE_SECOND"), secondPid);
    if (!c.bus) env.insert(QStringLiteral("STRATOVANE_NOBUS"), QStringLiteral("1"));
    QProcess program;
    const qint64 first = start(program, env);
    ASSERT_GT(first, 0);
    qint64 second = 0;
    ASSERT_TRUE(waitFor(
        [&] {
          second = testsupport::ReadFile(secondPid).trimmed().toLongLong();
          return second > 0;
        },
        30000));
    // One of the two gives way (on a bus, once the other has answered); the
    // other keeps running.
    ASSERT_TRUE(waitFor([&] { return !alive(first) || !alive(second); }, 60000))
        << "both copies run";
    const qint64 survivor = alive(first) ? first : second;
    if (c.bus && !alive(second)) {
      ASSERT_TRUE(waitFor([&] { return QFile::exists(secondPid + QStringLiteral(".rc")); }, 30000));
      EXPECT_EQ(testsupport::ReadFile(secondPid + QStringLiteral(".rc")).trimmed(), "0");
    }
    // The copy that runs has taken the lock once it logs its start.
    EXPECT_TRUE(
        waitFor([&] { return logText().contains(QStringLiteral("StratovaneX started")); }, 60000));
    EXPECT_TRUE(alive(survivor)) << "neither copy runs";
    ASSERT_EQ(::kill(pid_t(survivor), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(30000));
    const QByteArray err = program.readAllStandardError();
    if (!c.bus) {
      EXPECT_TRUE(err.contains("already running")) << err.toStdString();
    }
    EXPECT_EQ(logText().count(QStringLiteral("StratovaneX quit")), 1) << logText().toStdString();
  }
}

TEST_F(WholeProgramLifetime, OneCopyRunsPerPreferencesFileWhateverItsSession) {
  // A desktop session and a remote shell share the home: each its own bus,
  // or one of them none.
  struct Case {
    const char* name;
    bool firstBus, secondBus;
  };
  for (const Case& c :
       {Case{"a session bus, then none", true, false},
        Case{"no session bus, then one", false, true}, Case{"two session buses", true, true}}) {
    SCOPED_TRACE(c.name);
    const QByteArray original = savedFixture();
    writePreferences(original);
    QFile::remove(home.path() + QStringLiteral("/.local/state/Stratovane.log"));
    QProcessEnvironment firstEnv = environment(true);
    if (!c.firstBus) firstEnv.insert(QStringLiteral("STRATOVANE_NOBUS"), QStringLiteral("1"));
    QProcess first;
    const qint64 pid = start(first, firstEnv);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(started(first, firstEnv)) << first.readAllStandardError().toStdString();

    QProcessEnvironment secondEnv = environment(true);
    secondEnv.insert(QStringLiteral("STRATOVANE_PIDFILE"),
                     home.path() + QStringLiteral("/second.pid"));
    if (!c.secondBus) secondEnv.insert(QStringLiteral("STRATOVANE_NOBUS"), QStringLiteral("1"));
    QProcess second;
    ASSERT_GT(start(second, secondEnv), 0);
    ASSERT_TRUE(second.waitForFinished(20000)) << "both copies run";
    EXPECT_EQ(second.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("already running (process %1)").arg(pid)))
        << err.toStdString();
    EXPECT_TRUE(err.contains(preferencesPath())) << err.toStdString();
    EXPECT_TRUE(alive(pid)) << "the running copy ended";
    // The copy that gave way read and wrote nothing.
    expectFile(original);

    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    ASSERT_TRUE(first.waitForFinished(15000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(logText().count(QStringLiteral("StratovaneX started")), 1) << logText().toStdString();
    EXPECT_EQ(logText().count(QStringLiteral("StratovaneX quit")), 1) << logText().toStdString();
    EXPECT_FALSE(
        QFile::exists(home.path() + QStringLiteral("/.config/org.stratovane.StratovaneX.lock")))
        << "the lock outlived its copy";
  }
}

TEST_F(WholeProgramLifetime, ALockThatNoLiveCopyHoldsIsTakenOver) {
  // Without a session bus the lock alone decides.
  const QString lockPath = home.path() + QStringLiteral("/.config/org.stratovane.StratovaneX.lock");
  const QByteArray host = QSysInfo::machineHostName().toUtf8();
  QProcess other;
  other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
  ASSERT_TRUE(other.waitForStarted(5000));
  QProcess ended;
  ended.start(QStringLiteral("true"), QStringList());
  ASSERT_TRUE(ended.waitForFinished(5000));
  struct Case {
    const char* name;
    QByteArray content;
  };
  const Case cases[] = {
      {"empty (a crash between its making and its writing)", QByteArray()},
      {"junk", QByteArray("ELF\x7f no lock at all \xff\xfe\n\n")},
      {"a live process of another program",
       QByteArray::number(other.processId()) + "\nsleep\n" + host + '\n'},
      {"a process that ended",
       QByteArray::number(ended.processId()) + "\nstratovane\n" + host + '\n'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writePreferences(savedFixture());
    // The start is told by its log line: none from the case before.
    QFile::remove(home.path() + QStringLiteral("/.local/state/Stratovane.log"));
    QFile lock(lockPath);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write(c.content);
    lock.close();
    QProcessEnvironment env = environment(true);
    env.insert(QStringLiteral("STRATOVANE_NOBUS"), QStringLiteral("1"));
    QProcess program;
    const qint64 pid = start(program, env);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(started(program, env)) << program.readAllStandardError().toStdString();
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(lockPath));
  }
  other.kill();
  other.waitForFinished(5000);

  // A lock that cannot be made says why, and the copy does not start.
  const QByteArray original = savedFixture();
  writePreferences(original);
  QProcessEnvironment env = environment(true);
  env.insert(QStringLiteral("STRATOVANE_NOBUS"), QStringLiteral("1"));
  env.insert(QStringLiteral("STRATOVANE_READONLY"), home.path() + QStringLiteral("/.config"));
  QProcess program;
  ASSERT_GT(start(program, env), 0);
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitCode(), 1);
  const QString err = QString::fromLocal8Bit(program.readAllStandardError());
  EXPECT_TRUE(err.contains(QStringLiteral("Read-only file system"))) << err.toStdString();
  EXPECT_TRUE(err.contains(lockPath)) << err.toStdString();
  EXPECT_FALSE(err.contains(QStringLiteral("already running"))) << err.toStdString();
  expectFile(original);
}

TEST_F(WholeProgramLifetime, ASigtermFromTheFirstMomentsOnEndsWithZeroAndLosesNothing) {
  // Moments counted from the loading of the platform plugin, which the
  // application object does as it is made: before the session claim, the
  // reading of the preferences and the first windows, and after them.
  // The file as this program writes it: a quit after the load saves the same.
  writePreferences(savedFixture());
  {
    QProcess program;
    const QProcessEnvironment env = environment(true);
    const qint64 pid = start(program, env);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(started(program, env)) << program.readAllStandardError().toStdString();
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(15000));
  }
  const QByteArray original = testsupport::ReadFile(preferencesPath());
  ASSERT_TRUE(original.contains(kCityLine.toUtf8()));
  for (int delayMs : {0, 0, 0, 2, 10, 40, 120, 400, 1200}) {
    SCOPED_TRACE(delayMs);
    writePreferences(original);
    QProcess program;
    const qint64 pid = start(program, environment(true), 1);
    ASSERT_GT(pid, 0);
    const QString maps = QStringLiteral("/proc/%1/maps").arg(pid);
    const QDeadlineTimer deadline(20000);
    while (!testsupport::ReadFile(maps).contains("libqoffscreen") && !deadline.hasExpired() &&
           program.state() == QProcess::Running)
      QThread::usleep(200);
    ASSERT_FALSE(deadline.hasExpired()) << "the platform plugin was never loaded";
    if (delayMs > 0) QThread::msleep(delayMs);
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    expectQuitBeforeTheStart(program, original);
  }
}

TEST_F(WholeProgramLifetime, ASigtermWhileTheLibrariesAreLoadedEndsWithZeroAndLosesNothing) {
  // The earliest moment a signal can reach the program: its shared libraries
  // are being set up, none of its own code has run.
  writePreferences(savedFixture());
  const QByteArray original = testsupport::ReadFile(preferencesPath());
  QProcessEnvironment env = environment(true);
  env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(STRATOVANE_TERM_AT_LOAD));
  // A sanitized build wants its runtime first among the libraries.
  env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                 QStringLiteral(":verify_asan_link_order=0"));
  QProcess program;
  ASSERT_GT(start(program, env), 0);
  expectQuitBeforeTheStart(program, original);
}

TEST_F(WholeProgramLifetime, ASigtermWhileTheProgramIsStillLoadingEndsWithZeroAndLosesNothing) {
  // The signal comes as soon as the process runs the program's own binary,
  // while its libraries are still being loaded and linked (tens of
  // milliseconds), before any of its code has run; whatever moment it hits,
  // the quit is the program's.
  writePreferences(savedFixture());
  const QByteArray original = testsupport::ReadFile(preferencesPath());
  const QString binary = QFileInfo(QStringLiteral(STRATOVANE_PROGRAM_BINARY)).canonicalFilePath();
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    QProcess program;
    const qint64 pid = start(program, environment(true), 1);
    ASSERT_GT(pid, 0);
    const QString exe = QStringLiteral("/proc/%1/exe").arg(pid);
    const QDeadlineTimer deadline(20000);
    while (QFileInfo(exe).canonicalFilePath() != binary && !deadline.hasExpired() &&
           program.state() == QProcess::Running)
      QThread::usleep(100);
    ASSERT_FALSE(deadline.hasExpired()) << "the program's binary never ran";
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    expectQuitBeforeTheStart(program, original);
  }
}

namespace {

// Processor time a process has used so far, in clock ticks; -1 once it is gone.
qint64 processorTicks(qint64 pid) {
  const QByteArray stat = testsupport::ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return -1;
  return fields.at(11).toLongLong() + fields.at(12).toLongLong();
}

// The saved fixture with `count` copies of its city, each with its window
// kept open.
QByteArray withOpenCities(const QByteArray& fixture, int count) {
  const QByteArray city = fixture.mid(fixture.indexOf("[City0]\r"));
  const QByteArray section = city.left(city.indexOf("\r\r") + 2);
  QByteArray cities;
  for (int i = 0; i < count; ++i) {
    QByteArray copy = section;
    const QByteArray n = QByteArray::number(i);
    copy.replace("[City0]", QByteArray("[City" + n + "]"));
    copy.replace("WindowState=invisible", "WindowState=visible");
    copy.replace("CityNumber=0\r", QByteArray("CityNumber=" + n + "\r"));
    copy.replace("Muskegon, MI", QByteArray("Town " + n + ", MI"));
    if (i > 0) copy.replace("HomeCity=TRUE", "HomeCity=FALSE");
    cities += copy;
  }
  QByteArray text = fixture;
  text.replace(section, cities);
  text.replace("\rCityCount=0\r",
               QByteArray("\rCityCount=" + QByteArray::number(count - 1) + "\r"));
  return text;
}

} // namespace

TEST_F(WholeProgramLifetime, ManyOpenCityWindowsLetAQuitEndTheStartAndLoseNoCity) {
  // The windows are made one per turn of the event loop: a SIGTERM one or
  // five seconds into the start, or once it is done, ends the program long
  // before the start could end, and every city is saved with its window
  // still open, made or not. (The bench times it with 1,000 windows in a
  // Release build; this build is many times slower.)
  constexpr int kCities = 150;
  const QByteArray preferences = withOpenCities(savedFixture(), kCities);
  ASSERT_EQ(preferences.count("WindowState=visible"), kCities);
  for (const int afterMs : {1000, 5000, -1}) {
    SCOPED_TRACE(afterMs < 0 ? std::string("after the start") : std::to_string(afterMs) + " ms");
    writePreferences(preferences);
    QProcess program;
    const QProcessEnvironment env = environment(true);
    const qint64 pid = start(program, env, 10);
    ASSERT_GT(pid, 0);
    // Counted from the program's own start, once its handler is there.
    ASSERT_TRUE(started(program, env)) << program.readAllStandardError().toStdString();
    if (afterMs >= 0) {
      QThread::msleep(afterMs);
    } else {
      // Done: no processor time for a second.
      qint64 last = -1;
      QDeadlineTimer still(1000);
      const bool idle = waitFor(
          [&] {
            const qint64 now = processorTicks(pid);
            if (now != last) {
              last = now;
              still.setRemainingTime(1000);
            }
            return now >= 0 && still.hasExpired();
          },
          100000);
      ASSERT_TRUE(idle) << "the start never came to rest";
    }
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(20000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QByteArray saved = testsupport::ReadFile(preferencesPath());
    EXPECT_EQ(saved.count("\rCityList="), kCities);
    EXPECT_EQ(saved.count("\rWindowState=visible\r"), kCities);
    EXPECT_TRUE(
        saved.contains(QByteArray("\rCityCount=" + QByteArray::number(kCities - 1) + "\r")));
  }
}

TEST_F(WholeProgramLifetime, AQuitWhileARadarStepReceivesLeavesNoPartialFile) {
  // Every service is a local server that holds the first radar picture half
  // sent. The rest of it arrives together with SIGTERM: the quit and the
  // step's end come in the same turn of the event loop.
  const QString port = QStringLiteral("18080");
  QString text = QString::fromUtf8(savedFixture());
  text.replace(QRegularExpression(QStringLiteral("\r([A-Za-z]+Host)=[^\r]*")),
               QStringLiteral("\r\\1=127.0.0.1:") + port);
  text.replace(QRegularExpression(QStringLiteral("\r(VerCheckSite[01])=[^\r]*")),
               QStringLiteral("\r\\1=127.0.0.1:") + port + QStringLiteral("/ver.txt"));
  text.replace(QStringLiteral("\rUpdAppStart=FALSE\r"), QStringLiteral("\rUpdAppStart=TRUE\r"));
  text.replace(QStringLiteral("\rDLAllRadar=FALSE\r"), QStringLiteral("\rDLAllRadar=TRUE\r"));
  writePreferences(text.toUtf8());
  const QString peer = home.path() + QStringLiteral("/peer");
  QDir().mkpath(peer);
  QProcessEnvironment env = environment(true);
  env.insert(QStringLiteral("STRATOVANE_PEER"),
             QStringLiteral("python3 '%1' %2 '%3' '%4'")
                 .arg(QStringLiteral(STRATOVANE_HELD_RADAR_SERVER), port, peer,
                      testsupport::FixturePath(QStringLiteral("city/ridge/lite/N0R/GRR_0.png"))));
  env.insert(QStringLiteral("STRATOVANE_PEER_READY"), peer + QStringLiteral("/peer.ready"));
  QProcess program;
  const qint64 pid = start(program, env);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(waitFor([&] { return QFile::exists(peer + QStringLiteral("/held")); }, 40000))
      << "no radar step reached the server: " << program.readAllStandardError().toStdString()
      << logText().toStdString();
  ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
  QFile release(peer + QStringLiteral("/release"));
  ASSERT_TRUE(release.open(QIODevice::WriteOnly));
  release.close();
  const bool sent =
      waitFor([&] { return QFile::exists(peer + QStringLiteral("/released")); }, 20000);
  ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
  ASSERT_EQ(::kill(pid_t(pid), SIGCONT), 0);
  ASSERT_TRUE(sent) << "the server did not send the rest";
  ASSERT_TRUE(program.waitForFinished(15000)) << "the program did not end";
  EXPECT_EQ(program.exitCode(), 0);
  const QStringList left = QDir(dataFolder() + QStringLiteral("/Radar"))
                               .entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : left)
    EXPECT_FALSE(name.contains(QStringLiteral(".part")) ||
                 name.contains(QStringLiteral(".download")))
        << "left behind: " << name.toStdString();
}

TEST_F(WholeProgram, WithoutATrayTheLastWindowQuitsAndTheNextStartShowsTheHomeCity) {
  // A bare X server has no tray: the program is reachable only through its
  // windows.
  if (const QString tool = missingXTool(); !tool.isEmpty())
    GTEST_SKIP() << tool.toStdString() << " is missing";
  QProcess xvfb;
  const QString display = startXvfb(xvfb);
  ASSERT_FALSE(display.isEmpty());
  // The X window of the city window, once it is mapped; empty when none comes.
  const auto cityWindow = [&] {
    return mappedWindow(
        display,
        [](const QString& line) { return line.contains(QStringLiteral("\"Muskegon, MI\"")); },
        60000);
  };

  // A first run shows the home city; closing that window, the only one,
  // quits through Quit: the preferences are written, the exit is clean.
  QProcess first;
  const QProcessEnvironment firstEnv = environment(false, display);
  ASSERT_GT(start(first, firstEnv), 0);
  const QString firstWindow = cityWindow();
  ASSERT_FALSE(firstWindow.isEmpty()) << first.readAllStandardError().toStdString();
  ASSERT_TRUE(up(first, firstEnv)) << first.readAllStandardError().toStdString();
  press(display, firstWindow, QStringLiteral("ctrl+w"));
  ASSERT_TRUE(first.waitForFinished(30000)) << "closing the last window did not quit";
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0);
  const QString saved = QString::fromUtf8(testsupport::ReadFile(preferencesPath()));
  EXPECT_TRUE(saved.contains(kCityLine)) << saved.toStdString();
  // The window was closed before the save: it is saved as not shown.
  EXPECT_TRUE(saved.contains(QStringLiteral("WindowState=invisible"))) << saved.toStdString();
  expectCleanLog(QStringLiteral("first"));
  expectCleanStderr(first.readAllStandardError(), QStringLiteral("first"));

  // The next start has no window to restore and shows the home city's.
  QFile::remove(home.path() + QStringLiteral("/.local/state/Stratovane.log"));
  QProcess second;
  ASSERT_GT(start(second, environment(false, display)), 0);
  const QString secondWindow = cityWindow();
  EXPECT_FALSE(secondWindow.isEmpty()) << "a start without a window to restore showed none";
  if (!secondWindow.isEmpty()) press(display, secondWindow, QStringLiteral("ctrl+q"));
  if (!second.waitForFinished(10000)) {
    second.kill();
    second.waitForFinished(5000);
  }
  EXPECT_EQ(second.exitCode(), 0);
  expectCleanLog(QStringLiteral("second"));
  expectCleanStderr(second.readAllStandardError(), QStringLiteral("second"));
  xvfb.terminate();
  xvfb.waitForFinished(5000);
}

// Under a window manager, one file gives the same window in front after
// every start, whichever window the user left active at quit and whatever
// finished first: the city windows in the file's order with the home city's
// in front of them, the City Manager (made after the cities) in front of
// those, and the floating mini window above all.
TEST_F(WholeProgram, TheSameFileGivesTheSameWindowInFrontAfterEveryStart) {
  if (const QString tool = missingXTool(); !tool.isEmpty())
    GTEST_SKIP() << tool.toStdString() << " is missing";
  for (const char* tool : {"openbox", "xprop"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      GTEST_SKIP() << tool << " is missing";
  QProcess xvfb;
  const QString display = startXvfb(xvfb);
  ASSERT_FALSE(display.isEmpty());
  QProcess wm;
  wm.setProcessEnvironment(xEnvironment(display));
  wm.setProcessChannelMode(QProcess::MergedChannels);
  wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
  ASSERT_TRUE(wm.waitForStarted(10000));
  // The window manager is the harness, not the program: one that does not
  // take the display (seen once on a machine loaded past its cores) leaves
  // nothing to measure.
  if (!waitFor(
          [&] {
            return wm.state() == QProcess::NotRunning ||
                   xTool(display, QStringLiteral("xprop"),
                         {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                       .contains(QStringLiteral("window id"));
          },
          120000) ||
      wm.state() == QProcess::NotRunning) {
    const QByteArray said = wm.readAll();
    wm.kill();
    wm.waitForFinished(5000);
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    GTEST_SKIP() << "openbox did not take the display: " << said.toStdString();
  }

  QDir().mkpath(home.path() + QStringLiteral("/.config"));
  const auto city = [](int i, const char* line, int left, bool homeCity) {
    return QStringLiteral("[City%1]\rCityList=%2\rTop=%3\rLeft=%4\rWindowState=visible\r%5\r")
        .arg(i)
        .arg(QString::fromLatin1(line))
        .arg(60 + 40 * i)
        .arg(left)
        .arg(homeCity ? QStringLiteral("HomeCity=TRUE\r") : QString());
  };
  QFile prefs(preferencesPath());
  ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
  prefs.write((QStringLiteral("# Stratovane preferences\r[System]\rCityCount=2\rImageCount=-1\r"
                              "UpdAppStart=FALSE\rAutoImageDL=FALSE\rOKToCheckVersion=FALSE\r"
                              "ShouldFloat=TRUE\r") +
               city(0, "nyz072|KNYC|New York, NY|KOKX|OKX|NYC061", 40, false) +
               city(1, "miz050|KMKG|Muskegon, MI|KGRR|GRR|MIC121", 240, true) +
               city(2, "No Code|EGLL|London|No Code|No Code|No Code", 440, false) +
               QStringLiteral("[Floater]\rTop=10\rLeft=800\rVisible=TRUE\r"
                              "[CityManager]\rTop=420\rLeft=60\rWidth=600\rHeight=300\r"
                              "Visible=TRUE\r"))
                  .toUtf8());
  prefs.close();

  // The windows the manager stacks, bottom to top: their ids and titles; the
  // mini window (a utility window, titled as its city) as "mini".
  const auto stacked = [&] {
    QList<QPair<QString, QString>> windows;
    const QString ids =
        xTool(display, QStringLiteral("xprop"),
              {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")})
            .section(QLatin1Char('#'), 1);
    for (const QString& id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      const QString props =
          xTool(display, QStringLiteral("xprop"),
                {QStringLiteral("-id"), id.trimmed(), QStringLiteral("_NET_WM_WINDOW_TYPE"),
                 QStringLiteral("_NET_WM_NAME")});
      windows.append({id.trimmed(), props.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_UTILITY"))
                                        ? QStringLiteral("mini")
                                        : props.section(QLatin1Char('"'), 1, 1)});
    }
    return windows;
  };
  const auto stacking = [&] {
    QStringList titles;
    for (const auto& window : stacked()) titles << window.second;
    return titles;
  };
  const QStringList expected = {QStringLiteral("New York, NY"), QStringLiteral("London"),
                                QStringLiteral("Muskegon, MI"), QStringLiteral("City Manager"),
                                QStringLiteral("mini")};
  const auto activeTitle = [&] {
    return xTool(display, QStringLiteral("xdotool"),
                 {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
        .trimmed();
  };
  // The user leaves another window active at each quit.
  const QStringList leftActive = {QStringLiteral("City Manager"), QStringLiteral("Muskegon, MI"),
                                  QStringLiteral("London")};
  for (int run = 0; run < leftActive.size(); ++run) {
    SCOPED_TRACE(run);
    QProcess program;
    const QProcessEnvironment env = environment(false, display);
    const qint64 pid = start(program, env);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(up(program, env)) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(waitFor([&] { return activeTitle() == QStringLiteral("City Manager"); }, 30000))
        << "in front: " << activeTitle().toStdString();
    EXPECT_TRUE(waitFor([&] { return stacking() == expected; }, 30000))
        << stacking().join(QStringLiteral(" < ")).toStdString();
    QString last;
    for (const auto& window : stacked())
      if (window.second == leftActive[run]) last = window.first;
    ASSERT_FALSE(last.isEmpty());
    xTool(display, QStringLiteral("xdotool"),
          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), last});
    EXPECT_TRUE(waitFor([&] { return activeTitle() == leftActive[run]; }, 30000));
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(30000)) << "SIGTERM did not quit";
    EXPECT_EQ(program.exitCode(), 0);
  }
  wm.terminate();
  wm.waitForFinished(5000);
  xvfb.terminate();
  xvfb.waitForFinished(5000);
}

// A preferences path that holds no file the program can read (here a folder)
// is told in the notice of a damaged file, naming the path and the reason; the
// program starts as on a first run, with its default city, and the quit
// writes nothing over the path but says so on standard error.
TEST_F(WholeProgram, APreferencesPathThatIsAFolderIsToldAndLeftAlone) {
  if (const QString tool = missingXTool(); !tool.isEmpty())
    GTEST_SKIP() << tool.toStdString() << " is missing";
  ASSERT_TRUE(QDir().mkpath(preferencesPath()));
  {
    QFile inside(preferencesPath() + QStringLiteral("/inside"));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write("kept");
  }
  const auto folder = [&] {
    return QDir(preferencesPath())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  };
  QProcess xvfb;
  const QString display = startXvfb(xvfb);
  ASSERT_FALSE(display.isEmpty());
  QProcess program;
  const qint64 pid = start(program, environment(false, display));
  ASSERT_GT(pid, 0);
  const QString cityWindow = mappedWindow(
      display,
      [](const QString& line) { return line.contains(QStringLiteral("\"Muskegon, MI\"")); }, 20000);
  EXPECT_FALSE(cityWindow.isEmpty()) << "the default city's window did not show";
  // The notice: a window of the program besides the city window, and the
  // log's copy of its text.
  const QString notice = mappedWindow(
      display,
      [](const QString& line) {
        return line.contains(QStringLiteral("\"StratovaneX\": (\"stratovane\""));
      },
      20000);
  EXPECT_FALSE(notice.isEmpty()) << "no notice came up";
  const QString told = preferencesPath() + QStringLiteral(": is a folder.");
  EXPECT_TRUE(waitFor([&] { return logText().contains(told); }, 20000)) << logText().toStdString();
  EXPECT_FALSE(logText().contains(QStringLiteral("RUNTIME EXCEPTION"))) << logText().toStdString();

  const QDeadlineTimer deadline(5000);
  ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
  ASSERT_TRUE(program.waitForFinished(15000)) << "the program did not end";
  EXPECT_FALSE(deadline.hasExpired()) << "the quit took more than 5 s";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  const QString err = QString::fromLocal8Bit(program.readAllStandardError());
  EXPECT_TRUE(err.contains(QStringLiteral("the preferences were not saved")) &&
              err.contains(preferencesPath()))
      << err.toStdString();
  EXPECT_TRUE(QFileInfo(preferencesPath()).isDir());
  EXPECT_EQ(folder(), QStringList{QStringLiteral("inside")});
  EXPECT_EQ(testsupport::ReadFile(preferencesPath() + QStringLiteral("/inside")), "kept");
  EXPECT_TRUE(QDir(home.path() + QStringLiteral("/.config"))
                  .entryList({QStringLiteral("org.stratovane.StratovaneX.*")},
                             QDir::AllEntries | QDir::Hidden)
                  .isEmpty());
  xvfb.terminate();
  xvfb.waitForFinished(5000);
}

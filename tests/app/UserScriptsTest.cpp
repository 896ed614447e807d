/*
 * Checks that GlobalStuff::RunScript starts a script only if its name is that of a plain
 * executable file directly inside the folder held in GlobalStuff::ScriptsFI. The scripts are real
 * shell files in a temporary folder, and a run leaves a marker file, so the tests see the effect
 * of a run and not just the return value. ScriptsFI is static, so the fixture points it at its own
 * folder before a test and clears it afterwards. An accepted name must return true and leave its
 * marker without logging; a refused one must return false, log one line and leave no marker.
 */
#include "app/UserScripts.h"

#include "FakeShell.h"
#include "TestSupport.h"
#include "UserScriptFiles.h"
#include "app/GlobalStuff.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class RunScriptTest : public ::testing::Test {
protected:
  FakeShell shell;
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_scripts = m_dir.path() + QStringLiteral("/Scripts");
    m_outside = m_dir.path() + QStringLiteral("/Outside");
    m_markers = m_dir.path() + QStringLiteral("/markers");
    QDir().mkpath(m_scripts);
    QDir().mkpath(m_outside);
    QDir().mkpath(m_markers);
    GlobalStuff::ScriptsFI = m_scripts;
    m_windows = 0;
    // Counts requests for an error window and opens none. The refusal test expects the count to
    // stay 0: a bad name goes to the log and not to a window.
    shell.on.MakeErrorWindow = [this]() -> ErrorWindowInterface* {
      ++m_windows;
      return nullptr;
    };
    // Lines left by an earlier test would break the check for an empty log at the end of the first
    // test.
    testsupport::ClearLog();
  }
  void TearDown() override { GlobalStuff::ScriptsFI.clear(); }

  QString marker(const QString& name) const { return m_markers + QLatin1Char('/') + name; }

  QTemporaryDir m_dir;
  QString m_scripts, m_outside, m_markers;
  int m_windows = 0;
};

} // namespace

TEST_F(RunScriptTest, PlainExecutableScriptRunsWithoutArguments) {
  ASSERT_TRUE(testsupport::WriteMarkerScript(m_scripts, QStringLiteral("alert.sh"),
                                             marker(QStringLiteral("alert"))));
  ASSERT_TRUE(testsupport::WriteMarkerScript(m_scripts, QStringLiteral("my alert.sh"),
                                             marker(QStringLiteral("blank"))));
  // A script that writes how many arguments it was given.
  {
    QFile f(m_scripts + QStringLiteral("/args.sh"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The count goes to args.tmp first and is then renamed. A file under the final name is
    // therefore complete, and the wait below cannot catch it created but still empty.
    f.write("#!/bin/sh\necho $# > '" + marker(QStringLiteral("args.tmp")).toUtf8() + "'\nmv '" +
            marker(QStringLiteral("args.tmp")).toUtf8() + "' '" +
            marker(QStringLiteral("args")).toUtf8() + "'\n");
    // Closing flushes the text to disk and must come before the run: Linux does not execute a file
    // that is still open for writing.
    f.close();
    // A newly created file has no execute permission, and without it RunScript would refuse the
    // script.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  // A link inside the folder to a script inside it is the script itself.
  ASSERT_TRUE(testsupport::WriteMarkerScript(m_scripts, QStringLiteral("target.sh"),
                                             marker(QStringLiteral("target"))));
  ASSERT_TRUE(QFile::link(m_scripts + QStringLiteral("/target.sh"),
                          m_scripts + QStringLiteral("/link.sh")));

  EXPECT_TRUE(GlobalStuff::RunScript(QStringLiteral("alert.sh")));
  EXPECT_TRUE(GlobalStuff::RunScript(QStringLiteral("my alert.sh")));
  EXPECT_TRUE(GlobalStuff::RunScript(QStringLiteral("args.sh")));
  EXPECT_TRUE(GlobalStuff::RunScript(QStringLiteral("link.sh")));
  EXPECT_TRUE(testsupport::WaitForFile(marker(QStringLiteral("alert"))));
  EXPECT_TRUE(testsupport::WaitForFile(marker(QStringLiteral("blank"))));
  EXPECT_TRUE(testsupport::WaitForFile(marker(QStringLiteral("target"))));
  ASSERT_TRUE(testsupport::WaitForFile(marker(QStringLiteral("args"))));
  // The shell's $# leaves out the script's own name, so 0 means that nothing was passed. trimmed()
  // drops the newline that echo adds.
  EXPECT_EQ(testsupport::ReadFile(marker(QStringLiteral("args"))).trimmed(), QByteArray("0"));
  EXPECT_TRUE(testsupport::LogContents().isEmpty());
}

TEST_F(RunScriptTest, AnythingButAPlainExecutableFileInsideRunsNothing) {
  // Each refused name would create the marker "ran" if it were run.
  const QString ran = marker(QStringLiteral("ran"));
  // A runnable alert.sh has to exist, so that " alert.sh" and "alert.sh; touch x" are refused for
  // their form. If a name were trimmed or handed to a shell, this script would run and leave the
  // marker.
  ASSERT_TRUE(testsupport::WriteMarkerScript(m_scripts, QStringLiteral("alert.sh"), ran));
  ASSERT_TRUE(testsupport::WriteMarkerScript(m_scripts, QStringLiteral(".hidden"), ran));
  ASSERT_TRUE(testsupport::WriteMarkerScript(m_scripts + QStringLiteral("/sub"),
                                             QStringLiteral("alert.sh"), ran));
  // The script outside is runnable as well, so the link to it can be refused only for where it
  // leads.
  ASSERT_TRUE(testsupport::WriteMarkerScript(m_outside, QStringLiteral("real.sh"), ran));
  ASSERT_TRUE(QFile::link(m_outside + QStringLiteral("/real.sh"),
                          m_scripts + QStringLiteral("/outside.sh")));
  ASSERT_TRUE(QFile::link(m_outside, m_scripts + QStringLiteral("/folder link")));
  ASSERT_TRUE(testsupport::WriteMarkerScript(m_scripts, QStringLiteral("plain.sh"), ran, false));
  QDir().mkpath(m_scripts + QStringLiteral("/dir.sh"));
  // A folder with the execute bit passes a test of permissions alone, so this case needs a check
  // for a regular file.
  QFile::setPermissions(m_scripts + QStringLiteral("/dir.sh"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  // "../Scripts/alert.sh" leads back to the runnable alert.sh and is still refused: a name with a
  // path in it does not count, wherever it ends.
  const QStringList refused{
      QStringLiteral("../alert.sh"),
      QStringLiteral("../Scripts/alert.sh"),
      QStringLiteral("/bin/sh"),
      QStringLiteral("sub/alert.sh"),
      QStringLiteral(".hidden"),
      QString(),
      QStringLiteral(" alert.sh"),
      QStringLiteral("alert.sh; touch x"),
      QStringLiteral("alert.sh\nsecond line"),
      QStringLiteral("outside.sh"),
      QStringLiteral("folder link"),
      QStringLiteral("plain.sh"),
      QStringLiteral("dir.sh"),
      QStringLiteral("missing.sh"),
  };
  for (const QString& name : refused) {
    testsupport::ClearLog();
    EXPECT_FALSE(GlobalStuff::RunScript(name)) << name.toStdString();
    const QString log = testsupport::LogContents();
    // Exactly one line break also covers the name with "\n" in it: logged raw, it would split the
    // entry and the count would be 2.
    EXPECT_EQ(log.count(QLatin1Char('\n')), 1) << name.toStdString() << ": " << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("RunScript: script \""))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("not run: "))) << log.toStdString();
  }
  // No folder at all refuses too.
  GlobalStuff::ScriptsFI.clear();
  EXPECT_FALSE(GlobalStuff::RunScript(QStringLiteral("alert.sh")));
  GlobalStuff::ScriptsFI = m_dir.path() + QStringLiteral("/NoSuchFolder");
  EXPECT_FALSE(GlobalStuff::RunScript(QStringLiteral("alert.sh")));

  // A script that does run, started last, shows the others had their chance.
  GlobalStuff::ScriptsFI = m_scripts;
  ASSERT_TRUE(testsupport::WriteMarkerScript(m_scripts, QStringLiteral("last.sh"),
                                             marker(QStringLiteral("last"))));
  EXPECT_TRUE(GlobalStuff::RunScript(QStringLiteral("last.sh")));
  EXPECT_TRUE(testsupport::WaitForFile(marker(QStringLiteral("last"))));
  // Scripts run beside the test, so a wrongly started one may be slower than last.sh. That a file
  // is missing means something only after a wait.
  QThread::msleep(200);
  EXPECT_FALSE(QFile::exists(ran));
  EXPECT_EQ(m_windows, 0);
}

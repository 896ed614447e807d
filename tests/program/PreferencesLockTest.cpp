/*
 * Claims the lock on a preferences folder under real conditions: a file already locked, a folder
 * that cannot take one, a path held by something else, and lock text naming live and ended
 * processes. The tests pass a temporary folder to Lifetime::ClaimPreferences and check the Claim
 * it returns against what is then on disk at Lifetime::LockPath. The last test needs no folder: it
 * hands lock text straight to Lifetime::NamesLiveCopy.
 */
#include "FileFaults.h"
#include "TestSupport.h"
#include "platform/ReplaceFile.h"
#include "program/Lifetime.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray OwnPid() { return QByteArray::number(qint64(::getpid())); }

QString PreferencesFile(const QTemporaryDir& folder) {
  return folder.filePath(QStringLiteral("org.stratovane.StratovaneX"));
}

} // namespace

// A flock belongs to the open file description, not to the process, so a descriptor opened here
// stands against a later open of the same file in this process. That lets one test process play
// both copies.
TEST(PreferencesLock, ACopyThatHoldsItKeepsItAndIsNamed) {
  QTemporaryDir folder;
  const QString path = Lifetime::LockPath(folder.path());
  // Another copy: a file of its own, locked, naming its process.
  const int other = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  const QByteArray content =
      OwnPid() + "\nstratovane\n" + QSysInfo::machineHostName().toUtf8() + '\n';
  ASSERT_EQ(::write(other, content.constData(), size_t(content.size())), content.size());

  const Lifetime::Claim refused = Lifetime::ClaimPreferences(folder.path());
  EXPECT_FALSE(refused.run);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_FALSE(refused.lock);
  EXPECT_TRUE(
      refused.message.contains(QStringLiteral("already running (process ") + OwnPid() + u')'))
      << refused.message.toStdString();
  EXPECT_TRUE(refused.message.contains(PreferencesFile(folder))) << refused.message.toStdString();
  // A refused claim must leave the holder's text as it was, byte for byte.
  EXPECT_EQ(testsupport::ReadFile(path), content);

  // The other copy ends without removing its file: the next start takes it.
  ::close(other);
  // Closing the descriptor drops the kernel lock but leaves the file and its text, so this claim
  // has to succeed over a file that already exists.
  const Lifetime::Claim taken = Lifetime::ClaimPreferences(folder.path());
  ASSERT_TRUE(taken.run) << taken.message.toStdString();
  ASSERT_TRUE(taken.lock);
  EXPECT_TRUE(testsupport::ReadFile(path).startsWith(QByteArray(OwnPid() + '\n')));
  EXPECT_FALSE(Lifetime::ClaimPreferences(folder.path()).run) << "a second start while it is held";
  taken.lock->Release();
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(Lifetime::ClaimPreferences(folder.path()).run);
}

TEST(PreferencesLock, ALockThatCannotBeMadeSaysWhy) {
  // spoil sets the expected errno and returns an object that keeps the fault in force while it
  // lives. shared_ptr<void> lets cases with different guard types share one signature, and the
  // right destructor still runs.
  struct Case {
    const char* name;
    // Spoils the folder for the case's lifetime; the errno the lock meets.
    std::function<std::shared_ptr<void>(const QString& dir, int* error)> spoil;
  } cases[] = {
      {"no right to write the folder",
       [](const QString& dir, int* error) {
         *error = EACCES;
         return std::make_shared<testsupport::ReadOnlyFolder>(dir);
       }},
      {"no space left",
       [](const QString& dir, int* error) {
         auto full = std::make_shared<testsupport::FullFolder>(dir, 64 * 1024);
         *error = ENOSPC;
         // The errno is set before the mount is checked: ENOSPC with a null guard is how the loop
         // knows to skip this case instead of failing it.
         if (!full->Mounted()) return std::shared_ptr<testsupport::FullFolder>();
         // Every block taken: a file can be made, nothing written into it.
         QFile filler(dir + QStringLiteral("/filler"));
         // QFile buffers, so flush is what brings a full disk to light; the loop ends at the first
         // write or flush that fails.
         if (filler.open(QIODevice::WriteOnly))
           while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
           }
         return full;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    int error = 0;
    // Declared after folder, so it is destroyed first: the fault is lifted before QTemporaryDir
    // tries to remove the folder.
    const auto spoiled = c.spoil(folder.path(), &error);
    if (error == ENOSPC && !spoiled) continue; // no file system of its own could be mounted
    // Listed after the spoiling, so the filler file counts as already there and the later
    // comparison shows only what the claim left.
    const QStringList before =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const Lifetime::Claim claim = Lifetime::ClaimPreferences(folder.path());
    EXPECT_FALSE(claim.run);
    EXPECT_EQ(claim.exitCode, 1);
    EXPECT_TRUE(claim.message.contains(SystemText(error))) << claim.message.toStdString();
    EXPECT_TRUE(claim.message.contains(Lifetime::LockPath(folder.path())))
        << claim.message.toStdString();
    EXPECT_FALSE(claim.message.contains(QStringLiteral("already running")))
        << claim.message.toStdString();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before)
        << "an empty lock left behind";
  }
}

// Something other than a plain file in the lock's place is named for what it
// is, and left as it is: a link is not followed, so its target stays as it was.
TEST(PreferencesLock, APathThatIsNotAPlainFileIsNamedAndLeftAlone) {
  QTemporaryDir elsewhere;
  const QString target = elsewhere.filePath(QStringLiteral("target"));
  {
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("kept\n"), 5);
  }
  struct Case {
    const char* what;
    const char* kind; // as the message names it
    std::function<bool(const QByteArray& path)> make;
  } cases[] = {
      {"a link to a file", "a symbolic link",
       [&](const QByteArray& path) {
         return ::symlink(QFile::encodeName(target).constData(), path.constData()) == 0;
       }},
      {"a link to nowhere", "a symbolic link",
       [&](const QByteArray& path) {
         // The target does not exist. An open with O_CREAT that followed the link would make it,
         // and the listing of elsewhere further down would then hold two names.
         return ::symlink(
                    QFile::encodeName(elsewhere.filePath(QStringLiteral("missing"))).constData(),
                    path.constData()) == 0;
       }},
      {"a named pipe", "a FIFO",
       [](const QByteArray& path) { return ::mkfifo(path.constData(), 0600) == 0; }},
      {"a folder", "a folder",
       [](const QByteArray& path) { return ::mkdir(path.constData(), 0700) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir folder;
    const QString path = Lifetime::LockPath(folder.path());
    ASSERT_TRUE(c.make(QFile::encodeName(path)));
    // lstat describes the link itself; stat would follow it, and would fail for the link to
    // nowhere.
    struct stat before {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &before), 0);
    // The second start must get the same refusal, so the first may not clear or replace what it
    // found.
    for (int start = 0; start < 2; ++start) {
      const Lifetime::Claim claim = Lifetime::ClaimPreferences(folder.path());
      EXPECT_FALSE(claim.run);
      EXPECT_EQ(claim.exitCode, 1);
      EXPECT_FALSE(claim.lock);
      EXPECT_TRUE(claim.message.contains(path + QStringLiteral(": is not a plain file (") +
                                         QLatin1String(c.kind) +
                                         QStringLiteral("); remove it to start")))
          << claim.message.toStdString();
      EXPECT_TRUE(claim.message.contains(PreferencesFile(folder))) << claim.message.toStdString();
    }
    struct stat after {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
    // The inode number shows whether the entry was swapped for another, and st_mode covers its
    // type as well as its permissions.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // QDir::System is needed to see the pipe and the broken link, which entryList leaves out
    // otherwise.
    EXPECT_EQ(QDir(folder.path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("org.stratovane.StratovaneX.lock")});
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("target")})
        << "a link's target made";
    EXPECT_EQ(testsupport::ReadFile(target), "kept\n");
  }
}

TEST(PreferencesLock, WithoutKernelLocksTheContentTellsALiveCopy) {
  // `sleep` stands in for a live copy of the program named so.
  QProcess live;
  live.start(QStringLiteral("sleep"), {QStringLiteral("60")});
  ASSERT_TRUE(live.waitForStarted(30000));
  QProcess ended;
  // waitForFinished also reaps the child, so its number no longer belongs to it when the table
  // uses it.
  ended.start(QStringLiteral("true"), QStringList());
  ASSERT_TRUE(ended.waitForFinished(30000));
  const QByteArray host = QSysInfo::machineHostName().toUtf8();
  const QByteArray livePid = QByteArray::number(live.processId());
  // copy is true only for a live process other than this one whose program and, where given, host
  // agree. 99999999999999999999 is beyond the 64-bit maximum of 9223372036854775807, so it does
  // not fit a process number. -1 does fit, yet names no single process: kill takes it as every
  // process it may signal. The junk row gives its length of 8 because a zero byte sits in the
  // middle.
  struct Case {
    const char* name;
    QByteArray content;
    QByteArray program;
    bool copy;
  } cases[] = {
      {"a live process of the program", livePid + "\nsleep\n" + host + '\n', "sleep", true},
      {"written by a version without the host", livePid + '\n', "sleep", true},
      {"a live process of another program", livePid + "\nsleep\n" + host + '\n', "stratovane",
       false},
      {"a process that ended", QByteArray::number(ended.processId()) + "\nsleep\n" + host + '\n',
       "sleep", false},
      {"this very process", OwnPid() + '\n', "sleep", false},
      {"another machine", livePid + "\nsleep\nsomewhere-else.example\n", "sleep", false},
      {"empty", QByteArray(), "sleep", false},
      {"junk", QByteArray("\xff\xfe\x00junk\n", 8), "sleep", false},
      {"a number past any process", "99999999999999999999\n", "sleep", false},
      {"a negative number", "-1\n", "sleep", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Lifetime::NamesLiveCopy(c.content, c.program), c.copy) << c.name;
  live.kill();
  live.waitForFinished(5000);
}

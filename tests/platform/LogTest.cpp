// The log stays bounded: it is moved aside at its cap with two older logs
// kept, a failure repeating on every run is written once and counted, and a
// log that cannot be written is told once on the standard error.

#include "platform/Log.h"
#include "TestSupport.h"
#include "platform/RepeatedFailures.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

QString Contents(const QString& path) { return QString::fromUtf8(testsupport::ReadFile(path)); }

void RemoveLogs() {
  QFile::remove(Log::FilePath());
  for (int n = 1; n <= Log::kOldFiles + 1; ++n) QFile::remove(Log::OldFilePath(n));
}

// Runs `body` with the standard error going to a file; answers what it wrote.
QString StandardErrorOf(const std::function<void()>& body) {
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("stderr")));
  std::fflush(stderr);
  const int saved = ::dup(2);
  FILE* file = std::fopen(path.constData(), "w");
  ::dup2(::fileno(file), 2);
  body();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::fclose(file);
  return Contents(QFile::decodeName(path));
}

} // namespace

TEST(Log, MovedAsideAtItsCapKeepingTwoOlderLogs) {
  RemoveLogs();
  // Lines of 64 KiB: the cap is passed every 64 lines or so.
  const QString filler(64 * 1024, QLatin1Char('x'));
  const int perFile = int(Log::kMaxBytes / (filler.size() + 22));
  int written = 0;
  for (; written < perFile * 4; ++written)
    Log::Write(QStringLiteral("line %1 ").arg(written, 4, 10, QLatin1Char('0')) + filler);
  EXPECT_TRUE(Contents(Log::FilePath())
                  .contains(QStringLiteral("line %1").arg(written - 1, 4, 10, QLatin1Char('0'))));
  for (int n = 1; n <= Log::kOldFiles; ++n) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(QFileInfo::exists(Log::OldFilePath(n)));
    EXPECT_LE(QFileInfo(Log::OldFilePath(n)).size(), Log::kMaxBytes);
    EXPECT_GT(QFileInfo(Log::OldFilePath(n)).size(), Log::kMaxBytes / 2);
  }
  EXPECT_FALSE(QFileInfo::exists(Log::OldFilePath(Log::kOldFiles + 1)));
  EXPECT_LE(QFileInfo(Log::FilePath()).size(), Log::kMaxBytes);
  // Nothing between the newest older log and the log is lost: the older one
  // ends with the line before the log's first.
  const QString newest = Contents(Log::OldFilePath(1));
  const QString current = Contents(Log::FilePath());
  const int first = current.mid(21, 9).mid(5, 4).toInt();
  EXPECT_TRUE(newest.contains(QStringLiteral("line %1 ").arg(first - 1, 4, 10, QLatin1Char('0'))));
  // The older logs come newest first.
  EXPECT_LT(Contents(Log::OldFilePath(2)).mid(26, 4).toInt(), newest.mid(26, 4).toInt());
  RemoveLogs();
}

TEST(Log, ALogThatCannotBeWrittenIsToldOnce) {
  const QByteArray saved = qgetenv("XDG_STATE_HOME");
  QTemporaryDir dir;
  // A file where the log's folder should be: nothing can be made below it.
  const QString blocker = dir.filePath(QStringLiteral("state"));
  QFile f(blocker);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  qputenv("XDG_STATE_HOME", QFile::encodeName(blocker));
  const QString told = StandardErrorOf([] {
    for (int i = 0; i < 5; ++i) Log::Write(QStringLiteral("lost line"));
  });
  qputenv("XDG_STATE_HOME", saved);
  EXPECT_EQ(told.count(QStringLiteral("cannot write the log")), 1) << told.toStdString();
  EXPECT_TRUE(told.contains(blocker)) << told.toStdString();
  // Once the log works again, a later loss is told again.
  testsupport::ClearLog();
  Log::Write(QStringLiteral("works"));
  EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral(": works")));
  qputenv("XDG_STATE_HOME", QFile::encodeName(blocker));
  const QString again = StandardErrorOf([] { Log::Write(QStringLiteral("lost again")); });
  qputenv("XDG_STATE_HOME", saved);
  EXPECT_EQ(again.count(QStringLiteral("cannot write the log")), 1) << again.toStdString();
}

TEST(Log, AFailureRepeatingIsWrittenOnceAndCounted) {
  const QString subject = QStringLiteral("City 3 step 10");
  const QString full =
      QStringLiteral("download error -999 (cannot write: No space left on device)");
  const QString refused = QStringLiteral("download error 102 (Connection refused)");
  struct Case {
    const char* name;
    // After 100 same failures: what happens next.
    std::function<void(RepeatedFailures&)> then;
    QStringList lines; // the log's lines after the first one, in order
  } cases[] = {
      {"still failing", [](RepeatedFailures&) {}, {}},
      {"then it works",
       [&](RepeatedFailures& r) { r.Succeeded(subject); },
       {subject + " failed again 99 times: " + full}},
      {"then it fails otherwise",
       [&](RepeatedFailures& r) { EXPECT_TRUE(r.Failed(subject, refused)); },
       {subject + " failed again 99 times: " + full, subject + " failed: " + refused}},
      {"another subject fails alike",
       [&](RepeatedFailures& r) {
         EXPECT_TRUE(r.Failed(QStringLiteral("City 4 step 10"), full));
         EXPECT_FALSE(r.Failed(QStringLiteral("City 4 step 10"), full));
       },
       {"City 4 step 10 failed: " + full}},
      {"quit, then the same failure and a success",
       [&](RepeatedFailures& r) {
         RepeatedFailures::TellAll();
         EXPECT_FALSE(r.Failed(subject, full));
         r.Succeeded(subject);
       },
       {subject + " failed again 99 times: " + full, subject + " failed again 1 time: " + full}},
      {"its owner goes",
       [&](RepeatedFailures& r) {
         // Another owner's count goes with it; this one's stays.
         auto other = std::make_unique<RepeatedFailures>();
         other->Failed(QStringLiteral("Image W00001"), refused);
         other->Failed(QStringLiteral("Image W00001"), refused);
         other.reset();
         Q_UNUSED(r);
       },
       {"Image W00001 failed: " + refused, "Image W00001 failed again 1 time: " + refused}},
      {"works, then fails alike again",
       [&](RepeatedFailures& r) {
         r.Succeeded(subject);
         EXPECT_TRUE(r.Failed(subject, full));
         r.Succeeded(subject);
       },
       {subject + " failed again 99 times: " + full, subject + " failed: " + full}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ClearLog();
    RepeatedFailures repeats;
    int logged = 0;
    for (int i = 0; i < 100; ++i) logged += repeats.Failed(subject, full) ? 1 : 0;
    EXPECT_EQ(logged, 1);
    c.then(repeats);
    QStringList lines = testsupport::LogContents().split(u'\n', Qt::SkipEmptyParts);
    for (QString& line : lines) line = line.mid(21); // the date and time
    EXPECT_EQ(lines, QStringList{subject + " failed: " + full} + c.lines);
  }
  testsupport::ClearLog();
  RepeatedFailures once;
  once.Failed(subject, full);
  once.Failed(subject, full);
  once.Succeeded(subject);
  EXPECT_TRUE(testsupport::LogContents().contains(subject + " failed again 1 time: " + full));

  // A failure that lasts is told by the round, at the latest after its
  // interval, and counted afresh from there.
  testsupport::ClearLog();
  RepeatedFailures::SetTellInterval(std::chrono::milliseconds(200));
  RepeatedFailures lasting;
  lasting.Failed(subject, full);
  for (int i = 0; i < 5; ++i) lasting.Failed(subject, full);
  QDeadlineTimer deadline(30000);
  while (!testsupport::LogContents().contains(QStringLiteral("failed again")) &&
         !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  RepeatedFailures::SetTellInterval(std::chrono::hours(1));
  lasting.Failed(subject, full);
  lasting.Succeeded(subject);
  QStringList lines = testsupport::LogContents().split(u'\n', Qt::SkipEmptyParts);
  for (QString& line : lines) line = line.mid(21);
  EXPECT_EQ(lines,
            (QStringList{subject + " failed: " + full, subject + " failed again 5 times: " + full,
                         subject + " failed again 1 time: " + full}));
}

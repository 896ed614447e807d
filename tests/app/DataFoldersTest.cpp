/*
 * Checks where SetUpDirs puts the program's data folder and what it does with things already
 * there, then checks the text search StringInBetween. The folder tests work in the real home path
 * of the process, and the fixture empties the places concerned before and after each test. Each
 * test lays out its starting state first, then calls SetUpDirs and looks at the disk, the stored
 * paths and the log.
 */
#include "TestSupport.h"
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/ServiceHosts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// HOME must point at a scratch folder when these tests run, because Documents under it is removed
// with everything inside.
class DataFolders : public ::testing::Test {
protected:
  void SetUp() override {
    home = QDir::homePath();
    QDir(home + QStringLiteral("/Documents")).removeRecursively();
    QDir(home + QStringLiteral("/StratovaneX Files")).removeRecursively();
    // The same path may be a folder or, after the blocker test, a plain file. removeRecursively
    // clears the first and remove the second.
    QFile::remove(home + QStringLiteral("/StratovaneX Files"));
    testsupport::ClearLog();
  }
  void TearDown() override { SetUp(); }
  QString home;
};

} // namespace

TEST_F(DataFolders, WithoutDocumentsTheDataFolderGoesInHome) {
  GlobalStuff::SetUpDirs();
  const QString data = home + QStringLiteral("/StratovaneX Files");
  EXPECT_TRUE(QFileInfo(data + QStringLiteral("/Radar")).isDir());
  EXPECT_TRUE(QFileInfo(data + QStringLiteral("/Scripts")).isDir());
  EXPECT_EQ(App::Instance().RadarFI, data + QStringLiteral("/Radar"));
  EXPECT_EQ(GlobalStuff::ScriptsFI, data + QStringLiteral("/Scripts"));
  EXPECT_EQ(GlobalStuff::VerCheckSites,
            QStringList({GlobalStuff::VerCheckSite0, GlobalStuff::VerCheckSite1}));
  EXPECT_EQ(GlobalStuff::VerCheckedIndex, 0);

  // A second start finds everything and changes nothing.
  QFile keep(data + QStringLiteral("/Scripts/mine.sh"));
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.write("echo\n");
  keep.close();
  GlobalStuff::SetUpDirs();
  // The content must survive, not just the name: a second start that wrote the file afresh would
  // fail here.
  EXPECT_EQ(testsupport::ReadFile(data + QStringLiteral("/Scripts/mine.sh")), "echo\n");
  EXPECT_TRUE(testsupport::LogContents().isEmpty()) << testsupport::LogContents().toStdString();
}

TEST_F(DataFolders, ADocumentsFolderHoldsTheDataFolder) {
  QDir().mkpath(home + QStringLiteral("/Documents"));
  GlobalStuff::SetUpDirs();
  EXPECT_TRUE(QFileInfo(home + QStringLiteral("/Documents/StratovaneX Files/Radar")).isDir());
  // Only one data folder may appear; with Documents present, nothing is made directly in home.
  EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/StratovaneX Files")));
}

TEST_F(DataFolders, AFileInTheWayIsLoggedAndKept) {
  QFile blocker(home + QStringLiteral("/StratovaneX Files"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.write("mine");
  blocker.close();
  GlobalStuff::SetUpDirs();
  EXPECT_EQ(testsupport::ReadFile(home + QStringLiteral("/StratovaneX Files")), "mine");
  const QString log = testsupport::LogContents();
  EXPECT_TRUE(log.contains(QStringLiteral("SetUpDirs"))) << log.toStdString();
  EXPECT_TRUE(log.contains(home + QStringLiteral("/StratovaneX Files"))) << log.toStdString();
  // The blocked folder has to be handled as an ordinary logged failure, not as an exception
  // reaching the general report.
  EXPECT_FALSE(log.contains(QStringLiteral("RUNTIME EXCEPTION")));
  // The places are still set, for the folders a later start may make.
  EXPECT_EQ(GlobalStuff::ScriptsFI, home + QStringLiteral("/StratovaneX Files/Scripts"));
}

// Markers match without regard to case, and the result keeps the source's own spelling and spaces:
// "start" finds "START" and gives " here ". A missing marker, or an end that comes only before the
// start, gives an empty string, the same as "[]" with nothing between.
TEST(StringInBetween, Cases) {
  struct Case {
    const char* source;
    const char* start;
    const char* end;
    const char* expected;
  };
  const Case cases[] = {
      {"<script>document.location.replace('http://a/b')</script>", "document.location.replace('",
       "')</script>", "http://a/b"},
      {"xx[one]yy[two]", "[", "]", "one"},
      {"A START here END b", "start", "end", " here "},
      {"no marker", "[", "]", ""},
      {"[open only", "[", "]", ""},
      {"]end before[", "[", "]", ""},
      {"[]", "[", "]", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GlobalStuff::StringInBetween(QString::fromLatin1(c.source),
                                           QString::fromLatin1(c.start),
                                           QString::fromLatin1(c.end)),
              QString::fromLatin1(c.expected))
        << c.source;
}

// The version file reader, the notice, and App::VerVerify with a recording
// version window.

#include "app/VersionCheck.h"
#include "FakeShell.h"
#include "app/App.h"
#include "app/GlobalStuff.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Lines in the version file and in the notice are separated by a lone carriage return, not by a
// newline.
const QString CR = QStringLiteral("\r");

// Records what VerVerify asks of the version window. The tests then tell from the flags whether
// the notice was shown or the window was closed without being seen.
class RecordingVersionWindow : public QObject, public VersionWindowInterface {
public:
  void SetDownloadURL(const QString& url) override {
    Url = url;
    HasUrl = true;
  }
  void ShowNotice(const QString& notice) override {
    Notice = notice;
    Shown = true;
  }
  void CloseUnseen() override { ClosedUnseen = true; }
  QString Url;
  // Kept apart from Url, so that an address that was never set differs from one set to an empty
  // text.
  bool HasUrl = false;
  QString Notice;
  bool Shown = false;
  bool ClosedUnseen = false;
};

// VerVerify works on static state in App and GlobalStuff, which outlives a test. SetUp therefore
// puts back the version, the user's choice, the window reference and the checked flag; one test
// also calls SetUp and TearDown by hand for each of its cases.
class VersionCheckTest : public ::testing::Test {
protected:
  FakeShell shell;
  void SetUp() override {
    App::Instance().Version = QStringLiteral("2.1.0b");
    App::Instance().OKToCheckVersion = true;
    GlobalStuff::ThreadVerWindow = nullptr;
    GlobalStuff::VersionChecked = false;
    // The fixture owns the windows and hands out bare pointers, so they stay readable after
    // VerVerify has closed them unseen.
    shell.on.MakeVersionWindow = [this]() -> VersionWindowInterface* {
      Windows.push_back(std::make_unique<RecordingVersionWindow>());
      return Windows.back().get();
    };
  }
  void TearDown() override {
    // The reference is emptied before the windows are destroyed, so that it does not point at a
    // dead window in between.
    GlobalStuff::ThreadVerWindow = nullptr;
    Windows.clear();
    GlobalStuff::VerText.clear();
  }
  // Runs one check on the given page text and returns the window opened by this call, or null if
  // none was. Comparing the counts keeps a window from an earlier call from being taken for a new
  // one.
  RecordingVersionWindow* Verify(const QString& text) {
    GlobalStuff::VerText = text;
    const size_t before = Windows.size();
    App::Instance().VerVerify();
    return Windows.size() > before ? Windows.back().get() : nullptr;
  }
  std::vector<std::unique_ptr<RecordingVersionWindow>> Windows;
};

TEST(VersionFileTest, ReaderTakesKeysWholeAndIgnoringCase) {
  // For appver and ur the last line wins: 1.0 gives way to 3.0. Only the field after the first bar
  // counts, so "Tx|a|b" adds the note "a", and a bare "tx" adds an empty one. A blank before or
  // after the key makes it another key, and the line is skipped.
  const VersionFile f = VersionCheck::Read(QStringList{
      "appver|1.0", "UR|http://a.example.org/", "tx|first", "AppVer|3.0|junk", " tx|leading blank",
      "tx |trailing blank", "Tx|a|b", "ur|http://b.example.org/", "", "tx", "garbage line"}
                                               .join(CR));
  EXPECT_EQ(f.OfferedVersion, QStringLiteral("3.0"));
  EXPECT_TRUE(f.HasUrl);
  EXPECT_EQ(f.Url, QStringLiteral("http://b.example.org/"));
  EXPECT_EQ(f.Notes, QStringList({"first", "a", ""}));

  // An error page served in place of the version file has no known key and so offers no version.
  const VersionFile none = VersionCheck::Read(QStringLiteral("<html>\r<body>404</body>"));
  EXPECT_TRUE(none.OfferedVersion.isEmpty());
  EXPECT_FALSE(none.HasUrl);
  EXPECT_TRUE(none.Notes.isEmpty());
}

TEST(VersionFileTest, TheNoticeIsExact) {
  VersionFile f;
  f.OfferedVersion = QStringLiteral("3.0");
  f.HasUrl = true;
  f.Url = QStringLiteral("http://example.org/get");
  EXPECT_EQ(VersionCheck::Notice(f), QStringLiteral("A new version of Stratovane is available.\r"
                                                    "Version 3.0 is available for download.\r"
                                                    "To get the new version visit...\r"
                                                    "http://example.org/get"));
  f.Notes = {QStringLiteral("Fixes radar."), QStringLiteral("Faster.")};
  // Each note ends with a carriage return, while the address above has none after it when there
  // are no notes.
  EXPECT_TRUE(VersionCheck::Notice(f).endsWith(
      QStringLiteral("http://example.org/get\rFixes radar.\rFaster.\r")));
  f.Url.clear();
  f.HasUrl = false;
  f.Notes.clear();
  EXPECT_TRUE(VersionCheck::Notice(f).endsWith(QStringLiteral("visit...\r")));
}

TEST(VersionFileTest, OnlyWebAddressesOpen) {
  EXPECT_TRUE(VersionCheck::IsOpenableLink(QStringLiteral("http://example.org/x")));
  EXPECT_TRUE(VersionCheck::IsOpenableLink(QStringLiteral("HTTPS://example.org/")));
  for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.org/",
                          "http://", "mailto:a@example.org", "example.org"})
    EXPECT_FALSE(VersionCheck::IsOpenableLink(QString::fromLatin1(bad))) << bad;
}

TEST_F(VersionCheckTest, AnnouncesOnlyAnotherVersion) {
  // The comparison ignores case but is otherwise exact, and it asks for a difference, not for a
  // higher number: 2.1.0B equals the running 2.1.0b, while "2.1.0b " with a trailing blank and the
  // older 1.0 are both announced. An empty or absent version announces nothing.
  struct Case {
    const char* appver;
    bool shown;
  } cases[] = {
      {"appver|2.1.0B", false}, {"appver|2.1.0b ", true}, {"appver|1.0", true},
      {"appver|", false},       {"tx|no version", false}, {"appver|9.9", true},
  };
  for (const Case& c : cases) {
    // The case before left its window referenced, and VerVerify opens no second one while that
    // holds. Without this reset Verify would return null from the second case on.
    SetUp();
    RecordingVersionWindow* w = Verify(QString::fromLatin1(c.appver) + CR + "ur|http://x.org/");
    ASSERT_NE(w, nullptr) << c.appver;
    EXPECT_EQ(w->Shown, c.shown) << c.appver;
    EXPECT_EQ(w->ClosedUnseen, !c.shown) << c.appver;
    EXPECT_TRUE(GlobalStuff::VersionChecked) << c.appver;
    // The window stays referenced either way: no second check in this run.
    EXPECT_EQ(GlobalStuff::ThreadVerWindow.get(), w) << c.appver;
    TearDown();
  }
}

TEST_F(VersionCheckTest, NoUrlGivesAnEmptyLineAndNoLink) {
  RecordingVersionWindow* w = Verify(QStringLiteral("appver|3.0\rtx|hello"));
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->HasUrl);
  EXPECT_EQ(w->Notice.split(CR).at(3), QString());
  EXPECT_TRUE(w->Notice.endsWith(QStringLiteral("\r\rhello\r")));
}

TEST_F(VersionCheckTest, TheUsersChoiceSilencesTheWindowButEndsTheCheck) {
  App::Instance().OKToCheckVersion = false;
  RecordingVersionWindow* w = Verify(QStringLiteral("appver|3.0"));
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->Shown);
  EXPECT_TRUE(w->ClosedUnseen);
  EXPECT_TRUE(GlobalStuff::VersionChecked);
}

TEST_F(VersionCheckTest, AnEmptyTextLeavesTheCheckOpenAndAnOpenWindowStopsIt) {
  // An empty text stands for a page that has not arrived: no window is made and the flag stays
  // false, so a later page can still be checked.
  EXPECT_EQ(Verify(QString()), nullptr);
  EXPECT_FALSE(GlobalStuff::VersionChecked);
  EXPECT_FALSE(GlobalStuff::ThreadVerWindow);

  RecordingVersionWindow* first = Verify(QStringLiteral("appver|3.0"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Verify(QStringLiteral("appver|4.0")), nullptr);
  // Once the Close button has emptied the reference, the next page is read.
  GlobalStuff::ThreadVerWindow = nullptr;
  // VersionChecked is already true from the first window, yet this page is read: what holds
  // VerVerify back is the reference, not the flag.
  RecordingVersionWindow* second = Verify(QStringLiteral("appver|4.0"));
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->Notice.contains(QStringLiteral("Version 4.0 is")));
}

} // namespace

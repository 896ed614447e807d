// The program's start-up against the fixture server: the moon picture is
// fetched once, by the start-up itself, and not again by a timer it starts.

#include "CityTestSupport.h"
#include "PeerSupport.h"

#include "FakeShell.h"
#include "TestSupport.h"
#include "app/AppTimer.h"
#include "city/CityTimer.h"
#include "images/ImageStuff.h"
#include "net/ProxyHTTPSocket.h"
#include "prefs/prefFileItem.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUuid>

namespace {

// What the server was asked under `tag`, one target a line.
QStringList SeenUnder(const QString& tag) {
  const auto seen = peers::Fetch(peers::Url(QStringLiteral("/seen/") + tag));
  EXPECT_EQ(seen->Outcomes.size(), 1);
  if (seen->Outcomes.isEmpty()) return {QStringLiteral("<no answer>")};
  // The page arrives with its line ends made the program's own.
  return seen->Outcomes.first().Content.split(QRegularExpression(QStringLiteral("[\\r\\n]+")),
                                              Qt::SkipEmptyParts);
}

class OpenPeer : public CityTest {
protected:
  void SetUp() override {
    CityTest::SetUp();
    peers::UseRoute(peers::Route::Direct);
    GlobalStuff::CMVisible = false;
    GlobalStuff::UpdAppStart = false;
    GlobalStuff::AutoImageDL = false;
    GlobalStuff::AppTimerPTR = nullptr;
    GlobalStuff::MoonTimerPTR = nullptr;
    GlobalStuff::PrefFile.reset();
    GlobalStuff::MoonPicture = QImage();
    GlobalStuff::MoonDirty = true;
    m_oldMoonHost = GlobalStuff::MoonHost;
    // A tag of its own, so that other tests on the shared server do not count.
    m_tag = QUuid::createUuid().toString(QUuid::Id128);
    GlobalStuff::MoonHost = QStringLiteral("127.0.0.1:%1/n-%2").arg(peers::Get().Http).arg(m_tag);
    testsupport::ClearLog();
  }
  void TearDown() override {
    delete GlobalStuff::AppTimerPTR;
    GlobalStuff::AppTimerPTR = nullptr;
    delete GlobalStuff::MoonTimerPTR;
    GlobalStuff::MoonTimerPTR = nullptr;
    GlobalStuff::MoonHost = m_oldMoonHost;
    peers::FlushDeletes();
    CityTest::TearDown();
  }

  QString m_tag;
  QString m_oldMoonHost;
};

} // namespace

TEST_F(OpenPeer, TheMoonPictureIsRequestedOnceDuringOpen) {
  // A city in the list, as on a usual start; it is not set to download.
  shell.on.ReadPref = [this] {
    auto city = MakeCity(QStringLiteral("miz050|KMKG|Muskegon, MI|KGRR|GRR|MIC121"), 0);
    city->DLExclude = true;
  };
  app().Event_Open();
  ASSERT_TRUE(peers::WaitUntil([] { return !GlobalStuff::MoonDirty; }, 30000))
      << testsupport::LogContents().toStdString();
  ASSERT_TRUE(peers::WaitUntil(
      [] {
        return QCoreApplication::instance()
            ->findChildren<ProxyHTTPSocket*>(Qt::FindDirectChildrenOnly)
            .isEmpty();
      },
      30000));
  EXPECT_FALSE(GlobalStuff::MoonPicture.isNull());
  // Time for a second request, had one been started.
  peers::Settle(500);
  EXPECT_EQ(SeenUnder(m_tag), QStringList{QStringLiteral("/cgi-bin/phase.gif")});
  EXPECT_TRUE(testsupport::LogContents().isEmpty()) << testsupport::LogContents().toStdString();
}

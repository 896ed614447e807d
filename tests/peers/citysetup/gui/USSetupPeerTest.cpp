// The new-city assistant end to end against the fixture server's look-up
// route: a US search to Add, several matches then Continue, and the non-US
// path from the country list to the first city's position.

#include "PeerSupport.h"

#include "TestSupport.h"
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/ServiceHosts.h"
#include "app/UiHooks.h"
#include "city/CityRequests.h"
#include "city/cCity.h"
#include "citysetup/gui/ChasingArrows.h"
#include "citysetup/gui/wUSSetup.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace peers;

namespace {

class AssistantPeerTest : public ::testing::Test {
protected:
  void SetUp() override {
    UseRoute(Route::Direct);
    app.TimeoutInSeconds = 5;
    UiHooks::ShowAlert = [this](const QString& m, const QString&) { Alerts << m; };
    CityRequests::SetStarter([](const CityRequest&) -> std::unique_ptr<CityDownload> {
      struct Nowhere : CityDownload {
        void Abort() override {}
      };
      return std::make_unique<Nowhere>();
    });
  }
  void TearDown() override {
    if (auto* w = Window()) w->close();
    FlushDeletes();
    UiHooks::ShowAlert = {};
    CityRequests::SetStarter({});
    for (const auto& c : app.arrCity) c->Retire();
  }
  void UseScenario(const QString& scenario) {
    const QString host = QStringLiteral("127.0.0.1:%1/lookup/").arg(Get().Http) + scenario;
    GlobalStuff::PlaceSearchHost = host;
    GlobalStuff::StationListHost = host;
  }
  static wUSSetup* Window() { return dynamic_cast<wUSSetup*>(GlobalStuff::wUSSetupPTR.get()); }

  App app;
  QStringList Alerts;
};

} // namespace

TEST_F(AssistantPeerTest, AlbanySearchFillsCodesAndPositionThenAdds) {
  UseScenario("albany");
  wUSSetup::StartNewCity(false);
  wUSSetup* w = Window();
  ASSERT_TRUE(w);
  w->efTitle->setText("Albany");
  w->efLookup->setText("Albany, NY");
  w->PopupMenu1->setCurrentIndex(1);
  w->pbLookup_Action();
  ASSERT_TRUE(WaitUntil([&] { return !w->efLat->text().isEmpty(); }, 10000));
  EXPECT_FALSE(w->caLookup->isVisible());
  EXPECT_TRUE(WaitUntil([&] { return !w->caLatLong->isVisible(); }));
  EXPECT_EQ(w->efCondCode->text(), "KALB");
  EXPECT_EQ(w->efFCSTCode->text(), "NYZ054");
  EXPECT_EQ(w->efRadarCode->text(), "KENX");
  EXPECT_TRUE(w->FCSTURL().endsWith("/zipcity.php?inputstring=Albany%2C%20NY"));
  QPointer<wUSSetup> alive(w);
  w->pbAdd_Action();
  EXPECT_TRUE(Alerts.isEmpty()) << Alerts.join(", ").toStdString();
  ASSERT_EQ(app.arrCity.size(), 1);
  EXPECT_EQ(app.arrCity[0]->Title, "Albany");
  EXPECT_EQ(app.arrCity[0]->CityUTCOffset, -300);
  FlushDeletes();
  EXPECT_FALSE(alive);
}

TEST_F(AssistantPeerTest, SeveralMatchesThenContinue) {
  UseScenario("several2");
  wUSSetup::StartNewCity(false);
  wUSSetup* w = Window();
  w->efLookup->setText("Portland");
  w->pbLookup_Action();
  ASSERT_TRUE(WaitUntil([&] { return w->pmAllCities->count() > 0; }, 10000));
  EXPECT_TRUE(w->pbContinue->isVisible());
  // Site-relative links were given the place-search host, which serves the
  // single-place page for them.
  int local = -1;
  for (int i = 0; i < w->pmAllCities->count(); ++i)
    if (w->pmAllCities->itemData(i).toString().startsWith(GlobalStuff::PlaceSearchHost)) local = i;
  ASSERT_GE(local, 0);
  w->pmAllCities->setCurrentIndex(local);
  w->pbContinue_Action();
  ASSERT_TRUE(WaitUntil([&] { return w->efCondCode->text() == "KALB"; }, 10000));
  EXPECT_TRUE(WaitUntil([&] { return !w->efLong->text().isEmpty(); }, 10000));
}

TEST_F(AssistantPeerTest, NonUSCountriesCitiesAndFirstPosition) {
  UseScenario("ok");
  wUSSetup::StartNewCity(true);
  wUSSetup* w = Window();
  ASSERT_TRUE(WaitUntil([&] { return w->pmCountry->count() > 1; }, 10000));
  EXPECT_FALSE(w->caNonUS->isVisible());
  w->pmCountry->setCurrentIndex(1);
  w->pbGetNonUSCities_Action();
  ASSERT_TRUE(WaitUntil([&] { return w->pmNonUSCity->count() > 0; }, 10000));
  EXPECT_EQ(w->efCondCode->text(), w->pmNonUSCity->itemData(0).toString());
  EXPECT_TRUE(WaitUntil([&] { return !w->efLat->text().isEmpty(); }, 10000));

  // A failed country page gives the failure row.
  UseScenario("dropped");
  w->pbGetNonUSCities_Action();
  ASSERT_TRUE(WaitUntil([&] { return w->pmNonUSCity->count() == 1 && !w->caNonUS->isVisible(); }));
  EXPECT_EQ(w->pmNonUSCity->itemText(0), "No Cities Possible for this Country");
}

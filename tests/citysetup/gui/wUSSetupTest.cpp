// The new-city assistant without a network: the time zones, the Add checks
// and what Add passes to App::NewCity, the pages applied to the window, the
// fields that refuse "|", and the pictures.

#include "citysetup/gui/wUSSetup.h"
#include "CitySetupGuiSupport.h"
#include "RefusalPicture.h"
#include "app/ServiceHosts.h"
#include "city/RadarProducts.h"
#include "citysetup/gui/ChasingArrows.h"
#include "net/HttpRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

// Reads a look-up fixture and turns every line end into a single CR. The CRLF replacement has to
// run before the LF one: "a\r\nb\nc" becomes "a\rb\rc", while the other order would leave "\r\r"
// after the a.
QString Page(const QString& name) {
  return net::PageText(testsupport::ReadFile(testsupport::FixturePath("lookup/" + name)))
      .replace("\r\n", "\r")
      .replace('\n', '\r');
}

class USSetupTest : public SetupWindowTest {
protected:
  void SetUp() override {
    SetupWindowTest::SetUp();
    // Nothing listens there: a look-up the window starts fails at once.
    GlobalStuff::StationListHost = "127.0.0.1:1";
    // PagesFillTheWindow expects this exact text as the start of a site-relative link, so the two
    // must change together.
    GlobalStuff::PlaceSearchHost = "127.0.0.1:1";
  }
  // Opens the assistant the way the program does and fetches it back through the global pointer.
  // StartNewCity raises a window that is already open instead of making a new one, so a test that
  // calls this repeatedly has to get rid of the old window first.
  wUSSetup* Open(bool nonUS) {
    wUSSetup::StartNewCity(nonUS);
    auto* w = dynamic_cast<wUSSetup*>(GlobalStuff::wUSSetupPTR.get());
    EXPECT_NE(w, nullptr);
    return w;
  }
};

} // namespace

TEST_F(USSetupTest, TimeZoneRowsWriteTheirOffsets) {
  // Offsets are minutes from UTC in the order of the menu rows: -240 is four hours behind, 600 is
  // ten hours ahead.
  const QStringList expected = {"-240", "-300", "-360", "-420", "-480",
                                "-540", "-600", "600",  "-660"};
  wUSSetup* w = Open(false);
  for (int row = 0; row < expected.size(); ++row) {
    w->PopupMenu1->setCurrentIndex(row);
    EXPECT_EQ(w->efUTCOffset->text(), expected[row]) << w->PopupMenu1->itemText(row).toStdString();
  }
  // -1 is the combo box's index for "nothing chosen". It still maps to a number, "0", and no row
  // carries that text as its label.
  EXPECT_EQ(wUSSetup::ZoneOffsetText(-1), "0");
  EXPECT_EQ(w->PopupMenu1->findText("0"), -1);
  EXPECT_FALSE(w->cbDaylightSavings->isChecked());
  w->close();
}

TEST_F(USSetupTest, AddCodeChecksInOrderThenCreatesTheCity) {
  wUSSetup* w = Open(false);
  QPointer<wUSSetup> alive(w);
  // The value is set only after the alert has been seen, so step n shows that the first n-1 checks
  // pass and that check n is the next one to stop Add.
  struct Step {
    QLineEdit* field;
    const char* value;
    const char* alert;
  };
  // Three spaces count as a title: the check asks for text and does not trim it. The same spaces
  // turn up as the third part of CityList below.
  const QList<Step> steps = {
      {w->efTitle, "   ", "No Title"},
      {w->efCondCode, "KALB", "No Condition Code"},
      {w->efFCSTCode, "NYZ054", "No Forecast Code"},
      {w->efRadarCode, "KENX", "No Radar Code"},
      {w->efLong, "-73.8000", "No Longitude"},
      {w->efLat, "42.7500", "No Latitude"},
      {w->efUTCOffset, "-300", "No UTC/Time Zone offset"},
  };
  for (QLineEdit* f : {w->efLong, w->efLat}) f->clear();
  for (const Step& s : steps) {
    Alerts.clear();
    w->pbAdd_Action();
    ASSERT_EQ(Alerts.size(), 1);
    EXPECT_TRUE(Alerts[0].startsWith(QString::fromLatin1(s.alert) + " / "))
        << Alerts[0].toStdString();
    s.field->setText(QString::fromLatin1(s.value));
  }
  // Filling a field raises no alert, so the list still holds the one about the offset. "fieldor"
  // is the expected spelling; correcting it in the window breaks this line.
  EXPECT_TRUE(Alerts.last().contains("fieldor picking")) << "the typing error is kept";
  w->efCountyCode->setText("No Code");
  w->cbDaylightSavings->setChecked(true);
  w->SetFCSTURL("http://forecast.example/MapClick.php?x=1");
  Alerts.clear();
  w->pbAdd_Action();
  EXPECT_TRUE(Alerts.isEmpty());
  ASSERT_EQ(app.arrCity.size(), 1);
  const cCity& c = *app.arrCity[0];
  // The parts are the forecast zone in lower case, the station, the title, the radar, "ZZZ" while
  // the county field reads "No Code", and an empty last part.
  EXPECT_EQ(c.CityList, "nyz054|KALB|   |KENX|ZZZ|");
  EXPECT_EQ(c.CityUTCOffset, -300);
  EXPECT_TRUE(c.DoesDLS);
  EXPECT_EQ(c.Longitude, "-73.8000");
  EXPECT_EQ(c.Latitude, "42.7500");
  EXPECT_EQ(c.FCSTURL, "http://forecast.example/MapClick.php?x=1");
  EXPECT_FALSE(c.HomeCity);
  // A deferred delete waits for the event loop, which a test does not run by itself. Sending the
  // events here destroys the window, which clears the QPointer.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(alive);
  EXPECT_EQ(GlobalStuff::wUSSetupPTR.get(), nullptr);
}

TEST_F(USSetupTest, AddRefusesANumberOutOfRangeOrMalformedByNameAndMakesNoCity) {
  struct Case {
    bool nonUS;
    const char* longitude;
    const char* latitude;
    const char* offset;
    const char* message;
  };
  const char* const longitude = "\"Longitude\" must be a number from -180 to 180.";
  const char* const latitude = "\"Latitude\" must be a number from -90 to 90.";
  const char* const offset = "\"UTC offset\" must be a whole number from -1440 to 1440.";
  // Each case spoils one field and leaves the others valid, so the message must name that field.
  // -1441 lies one below the limit, and "-300.5" is in range but not whole.
  const Case cases[] = {
      {false, "-73.8", "42.75", "abc", offset},      {false, "-73.8", "42.75", "-1441", offset},
      {false, "-73.8", "42.75", "-300.5", offset},   {false, "east!", "42.75", "-300", longitude},
      {false, "-180.5", "42.75", "-300", longitude}, {false, "-73.8", "999", "-300", latitude},
      {false, "-73.8", "42.75N", "-300", latitude},  {true, "2.55", "49.01", "abc", offset},
      {true, "2.55E", "49.01", "60", longitude},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.longitude) + " " + c.latitude + " " + c.offset);
    wUSSetup* w = Open(c.nonUS);
    w->show();
    (c.nonUS ? w->efNonUSTitle : w->efTitle)->setText("Albany");
    w->efCondCode->setText(c.nonUS ? "LFPG" : "KALB");
    w->efFCSTCode->setText("NYZ054");
    w->efRadarCode->setText("KENX");
    // setText does not consult a field's validator, so malformed text such as "east!" gets as far
    // as the check made by Add.
    w->efLong->setText(c.longitude);
    w->efLat->setText(c.latitude);
    w->efUTCOffset->setText(c.offset);
    Alerts.clear();
    w->pbAdd->click();
    // This refusal is a message box belonging to the window and not one of the recorded alerts, so
    // the list stays empty.
    EXPECT_TRUE(Alerts.isEmpty());
    EXPECT_TRUE(app.arrCity.isEmpty());
    QMessageBox* box = testsupport::RefusalBox(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QString::fromLatin1(c.message));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    // The last "abc" case is a non-US one, so the condition saves the picture once, for the US
    // page.
    if (!c.nonUS && QByteArray(c.offset) == "abc") {
      EXPECT_TRUE(testsupport::SaveWithRefusal(w, "assistant-refused-offset.png"));
    }
    w->close();
    // Without this the next Open could meet the old window, possibly of the other kind, instead of
    // a fresh one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The bounds are taken.
  wUSSetup* w = Open(false);
  w->efTitle->setText("Edge");
  w->efCondCode->setText("KALB");
  w->efFCSTCode->setText("NYZ054");
  w->efRadarCode->setText("KENX");
  w->efLong->setText("-180");
  w->efLat->setText("90.0000");
  w->efUTCOffset->setText("1440");
  w->pbAdd->click();
  ASSERT_EQ(app.arrCity.size(), 1);
  // Position texts are stored as typed, trailing zeros included, while the offset is converted to
  // a number.
  EXPECT_EQ(app.arrCity[0]->Longitude, "-180");
  EXPECT_EQ(app.arrCity[0]->Latitude, "90.0000");
  EXPECT_EQ(app.arrCity[0]->CityUTCOffset, 1440);
}

TEST_F(USSetupTest, ARadarCodeWithOrWithoutItsKGivesTheSameAddresses) {
  // exchange hands back the previous host so that the last line can restore it for later tests.
  const QString host = std::exchange(GlobalStuff::CustomRadarHost, "radar.example");
  // All four spellings must end up as the stored code "KGRR": blanks are trimmed, case is raised
  // and a missing K is added. The addresses then use the code without its K, hence GRR19_0.gif and
  // GRR_0.png.
  for (const char* typed : {"GRR", "KGRR", "grr", " kgrr "}) {
    SCOPED_TRACE(typed);
    wUSSetup* w = Open(false);
    w->efTitle->setText("Grand Rapids");
    w->efCondCode->setText("KGRR");
    w->efFCSTCode->setText("MIZ050");
    w->efRadarCode->setText(typed);
    w->efLong->setText("-85.5");
    w->efLat->setText("42.9");
    w->efUTCOffset->setText("-300");
    w->pbAdd->click();
    ASSERT_FALSE(app.arrCity.isEmpty());
    // Cities pile up over the rounds of the loop, so the one just added is the last.
    const cCity& c = *app.arrCity.last();
    EXPECT_EQ(c.CRURL, "http://radar.example/data/nids/GRR19_0.gif");
    EXPECT_EQ(c.RadarCode, "KGRR");
    EXPECT_EQ(RadarProducts::ProductPath(1, c.RadarCode), "/ridge/lite/N0R/GRR_0.png");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  GlobalStuff::CustomRadarHost = host;
}

TEST_F(USSetupTest, PositionAndOffsetFieldsTakeOnlyWhatTheirNumberCanHold) {
  wUSSetup* w = Open(false);
  w->show();
  // Keys arrive one at a time and a refused key is dropped without stopping the rest. In "N42.9.1"
  // the N and the second point are refused, which leaves "42.91"; the offset takes no point at
  // all, so "-300." ends as "-300".
  const std::tuple<QLineEdit*, const char*, const char*> typed[] = {
      {w->efLong, "east-85.5!", "-85.5"},
      {w->efLat, "N42.9.1", "42.91"},
      {w->efUTCOffset, "abc-300.", "-300"}};
  for (const auto& [field, keys, shown] : typed) {
    field->clear();
    QTest::keyClicks(field, QString::fromLatin1(keys));
    EXPECT_EQ(field->text(), QString::fromLatin1(shown)) << keys;
  }
  w->close();
}

TEST_F(USSetupTest, AddNonUSChecksFiveFieldsAndRefusesNoStation) {
  wUSSetup* w = Open(true);
  // Page 1 of the stack holds the non-US fields, page 0 the US ones.
  EXPECT_EQ(w->ppCitySetup->currentIndex(), 1);
  EXPECT_FALSE(w->efFCSTCode->isVisible());
  struct Step {
    QLineEdit* field;
    const char* value;
    const char* alert;
  };
  // The condition code appears twice because "ZZZZ" is text but stands for no station. After the
  // second step sets it, Add still stops at the same check, and only "LFPG" lets it go on to the
  // longitude. No step asks for a forecast or radar code.
  const QList<Step> steps = {
      {w->efNonUSTitle, "Paris", "No Title"},
      {w->efCondCode, "ZZZZ", "No Condition Code"},
      {w->efCondCode, "LFPG", "No Condition Code"},
      {w->efLong, "2.5500", "No Longitude"},
      {w->efLat, "49.0167", "No Latitude"},
      {w->efUTCOffset, "60", "No UTC/Time Zone offset"},
  };
  for (const Step& s : steps) {
    Alerts.clear();
    w->pbAdd_Action();
    ASSERT_EQ(Alerts.size(), 1);
    EXPECT_TRUE(Alerts[0].startsWith(QString::fromLatin1(s.alert) + " / "));
    s.field->setText(QString::fromLatin1(s.value));
  }
  Alerts.clear();
  w->pbAdd_Action();
  EXPECT_TRUE(Alerts.isEmpty());
  ASSERT_EQ(app.arrCity.size(), 1);
  // A non-US city has the same six parts, with fixed z fillers where a US city carries its zone
  // and radar.
  EXPECT_EQ(app.arrCity[0]->CityList, "zzzzz|LFPG|Paris|ZZZZ|ZZZZZZ|ZZZZZZ");
  EXPECT_EQ(app.arrCity[0]->CityUTCOffset, 60);
}

TEST_F(USSetupTest, PagesFillTheWindow) {
  wUSSetup* w = Open(false);
  w->efTitle->setText("Springfield");
  w->efLookup->setText("Springfield");
  Save(w, "wUSSetup-page0-idle");

  // Starting a look-up empties the old position and shows the arrows before any answer comes. The
  // answers are then handed to the readers directly.
  w->pbLookup_Action();
  EXPECT_TRUE(w->caLookup->isVisible());
  EXPECT_TRUE(w->efLong->text().isEmpty());
  // A page with several matches fills the menu and reveals Continue instead of filling the code
  // fields.
  w->FindUSCodes(Page("us-several-form1.html"));
  EXPECT_FALSE(w->caLookup->isVisible());
  EXPECT_TRUE(w->pbContinue->isVisible());
  EXPECT_TRUE(w->pmAllCities->isEnabled());
  ASSERT_GE(w->pmAllCities->count(), 2);
  EXPECT_EQ(w->pmAllCities->currentIndex(), 0);
  // A site-relative link gets the place-search host.
  EXPECT_TRUE(w->pmAllCities->itemData(0).toString().startsWith("127.0.0.1:1/MapClick.php"))
      << w->pmAllCities->itemData(0).toString().toStdString();
  Save(w, "wUSSetup-page0-several");

  w->pbContinue_Action();
  EXPECT_EQ(w->FCSTURL(), "http://" + w->pmAllCities->itemData(0).toString());
  EXPECT_EQ(w->stFCSTURL->text(), w->FCSTURL());
  // The address comes from a downloaded page. Plain text keeps the label from rendering any markup
  // in it.
  EXPECT_EQ(w->stFCSTURL->textFormat(), Qt::PlainText);
  // A page for a single place fills the codes and goes straight on to look up the station's
  // position, which is why the second arrows appear.
  w->FindUSCodes(Page("us-single.html"));
  EXPECT_EQ(w->efCondCode->text(), "KALB");
  EXPECT_EQ(w->efFCSTCode->text(), "NYZ054");
  EXPECT_EQ(w->efCountyCode->text(), "NYC001");
  EXPECT_EQ(w->efRadarCode->text(), "KENX");
  EXPECT_TRUE(w->caLatLong->isVisible());
  w->FindLatLong(Page("station.html"));
  EXPECT_FALSE(w->efLat->text().isEmpty());
  w->HideIndicator(LookupKind::StationPosition);
  w->efUTCOffset->setText("-300");
  Save(w, "wUSSetup-page0-codes");

  // On failure the look-up field itself carries the message, and the station read earlier is
  // removed.
  w->FindUSCodes(Page("us-error.html"));
  EXPECT_EQ(w->efLookup->text(), "Lookup Failed");
  EXPECT_TRUE(w->efCondCode->text().isEmpty());
  w->close();
}

// The readers run in order and each failure empties the station and the zone
// as it happens, so a zone read after a missing station stays in its field.
TEST_F(USSetupTest, APlacePageWithoutAStationKeepsItsZone) {
  const QString single = Page("us-single.html");
  const struct {
    const char* what;
    QString page;
    // An empty string here also marks the row as a failed look-up; the checks below test its first
    // character.
    const char* cond;
    const char* zone;
  } rows[] = {
      {"all codes", single, "KALB", "NYZ054"},
      {"no station", Page("us-single-no-station.html"), "", "NYZ054"},
      {"no zone", QString(single).replace("warnzone=NYZ054", "place=x"), "", ""},
      {"no radar", QString(single).replace("DS.p19r0/", "none/"), "", ""},
  };
  wUSSetup* w = Open(false);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    w->efLookup->setText("Albany");
    // Old values are put in first, so an empty field afterwards proves that the reader cleared it.
    w->efCondCode->setText("OLD1");
    w->efFCSTCode->setText("OLD002");
    // In the "no radar" row the station and zone have already been read as KALB and NYZ054 when
    // the radar reader fails, so its failure wipes both. In the "no station" row the wipe comes
    // first and the zone is written after it.
    w->FindUSCodes(row.page);
    EXPECT_EQ(w->efCondCode->text(), QLatin1String(row.cond));
    EXPECT_EQ(w->efFCSTCode->text(), QLatin1String(row.zone));
    EXPECT_EQ(w->efCountyCode->text(), "NYC001");
    EXPECT_EQ(w->efLookup->text(), *row.cond ? "Albany" : "Lookup Failed");
    EXPECT_EQ(w->caLatLong->isVisible(), *row.cond != 0);
    // Hidden by hand so that the next row's visibility check starts from a known state.
    w->HideIndicator(LookupKind::StationPosition);
  }
  w->close();
}

TEST_F(USSetupTest, NonUSPageListsCountriesAndCities) {
  wUSSetup* w = Open(true);
  // Opening the non-US window already asks for the country list, without any button.
  EXPECT_TRUE(w->caNonUS->isVisible());
  w->HideIndicator(LookupKind::NonUSPage);
  // Nothing chosen: Lookup Cities does nothing.
  w->pmCountry->clear();
  w->pbGetNonUSCities_Action();
  EXPECT_FALSE(w->caNonUS->isVisible());

  // The same method takes both kinds of page: this one fills the country menu, the later one the
  // city menu.
  w->ReturnFromNonUSSocket(Page("countries.html"));
  ASSERT_GE(w->pmCountry->count(), 2);
  EXPECT_EQ(w->pmCountry->itemText(0), "Pick a Country");
  EXPECT_TRUE(w->stCountryList->text().startsWith("Please pick a country"));
  // Row 0 is the prompt, so the first real country is row 1.
  w->pmCountry->setCurrentIndex(1);
  w->pbGetNonUSCities_Action();
  EXPECT_TRUE(w->caNonUS->isVisible());
  w->HideIndicator(LookupKind::NonUSPage);
  // Row 0 chosen from code still starts the first city's position look-up.
  w->ReturnFromNonUSSocket(Page("country.html"));
  ASSERT_GE(w->pmNonUSCity->count(), 1);
  EXPECT_EQ(w->pmNonUSCity->currentIndex(), 0);
  // Each city row carries its station code as item data, and choosing the row copies it to the
  // condition code field.
  EXPECT_EQ(w->efCondCode->text(), w->pmNonUSCity->itemData(0).toString());
  EXPECT_TRUE(w->caLatLong->isVisible());
  w->FindLatLong(Page("station.html"));
  w->HideIndicator(LookupKind::StationPosition);
  w->efNonUSTitle->setText("Abroad");
  Save(w, "wUSSetup-page1-filled");

  // The flag tells which list failed: false for the cities, true for the countries.
  w->NonUSLookupFailed(false);
  EXPECT_EQ(w->pmNonUSCity->itemText(0), "No Cities Possible for this Country");
  // The message sits in the menu as a row, but nothing is selected, so it cannot be taken for a
  // chosen city.
  EXPECT_EQ(w->pmNonUSCity->currentIndex(), -1);
  w->NonUSLookupFailed(true);
  EXPECT_EQ(w->stCountryList->text(),
            "Country list not available. Close this window and try again.");
  w->close();
}

TEST_F(USSetupTest, TitlesAndCodesRefuseBarsAndControlCharacters) {
  wUSSetup* w = Open(false);
  for (QLineEdit* f : {w->efTitle, w->efNonUSTitle, w->efCondCode, w->efFCSTCode, w->efRadarCode,
                       w->efCountyCode}) {
    f->setFocus();
    QTest::keyClicks(f, "a|b");
    EXPECT_EQ(f->text(), "ab");
    f->clear();
    // Unlike setText, insert validates its result. It may refuse the whole text or drop the tab,
    // and either outcome is accepted.
    f->insert("x\ty");
    EXPECT_TRUE(f->text().isEmpty() || !f->text().contains('\t'));
  }
  // The other window of either kind brings this one to the front.
  wUSSetup::StartNewCity(true);
  EXPECT_EQ(GlobalStuff::wUSSetupPTR.get(), static_cast<USSetupInterface*>(w));
  EXPECT_EQ(w->ppCitySetup->currentIndex(), 0);
  w->close();
}

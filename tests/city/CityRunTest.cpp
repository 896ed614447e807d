// The download run and its steps, answered by hand through captured requests.

#include "CityTestSupport.h"

#include "TestSupport.h"
#include "app/PPPConnectThread.h"
#include "city/CityTimer.h"
#include "city/RadarProducts.h"
#include "city/TrendData.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

namespace {
// The fields are split at the bars in this order: zone, station, title, radar code, office code
// and county code. The zone is lower case on purpose, so the run has to raise it to "MIZ050" in
// its addresses, while the radar code "KGRR" turns into "GRR" in addresses and "kgrr" in file
// names.
const QString kMuskegon = QStringLiteral("miz050|KMKG|Muskegon, MI|KGRR|GRR|MIC121");
// Older than 65 minutes: the run goes on to reports 2 and 3.
const QString kReport =
    QStringLiteral("2007/03/14 12:35\rKMKG 141235Z 27010KT 10SM CLR 05/M03 A3012\r");
// A complete page that holds no forecast. Its text is still stored in TheForecast and AllAlerts,
// although steps 5, 6 and 7 end red with it and step 8 ends green.
const QString kPage = QStringLiteral("<html><body>forecast</body></HTML>");

// Answers every request of a run well until it ends.
void AnswerAllGood(CapturedRequests& r, cCity& city, const QString& report = kReport) {
  // The longest run here needs 16 answers, so 40 leaves room. The bound turns a run that never
  // ends into a failed ImDownloading check in the caller instead of a test that hangs.
  for (int guard = 0; guard < 40 && city.ImDownloading; ++guard) {
    // Each answer makes the city send its next request before the call returns, so the last
    // captured request is the one still open. Its step number picks the kind of answer: a picture
    // from 10 up, a report for 1 to 3, the trend text for 4 and a page for the rest, the version
    // step 0 included.
    const int step = r.Last().trackingIndex;
    if (step >= 10)
      r.File(TinyPng());
    else if (step >= 1 && step <= 3)
      r.Page(report);
    else if (step == 4)
      r.Page(kTrendText);
    else
      r.Page(kPage);
  }
}
} // namespace

TEST_F(CityTest, UsRunRequestsEveryStepInOrder) {
  CapturedRequests r;
  auto city = MakeCity(kMuskegon, 3);
  city->StartDownLoad();
  AnswerAllGood(r, *city);
  EXPECT_FALSE(city->ImDownloading);
  // There is no step 9, so a position in the address list and its step number drift apart: urls[7]
  // belongs to step 8, but urls[8] to step 10, urls[13] to step 15 and urls[15] to step 17.
  EXPECT_EQ(r.Steps(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17}));
  const QStringList urls = r.Urls();
  EXPECT_EQ(urls[0], "http://regional.test/data/METAR/KMKG_sum.txt");
  EXPECT_EQ(urls[1], "http://regional.test/data/METAR/KMKG.1.txt");
  EXPECT_EQ(urls[2], "http://obs.test/pub/data/observations/metar/stations/KMKG.TXT");
  EXPECT_EQ(urls[3], "http://obs.test/pub/data/observations/metar/trend/KMKG.TREND");
  EXPECT_EQ(urls[4], "http://fcst.test/MapClick.php?zoneid=MIZ050");
  EXPECT_EQ(urls[5], "http://fcst.test/MapClick.php?zoneid=MIZ050&TextType=2");
  EXPECT_EQ(urls[6], "http://zone.test/forecasts/MIZ050.php?warncounty=MIC121");
  EXPECT_EQ(urls[7], "http://hazard.test/showsigwx.php?warnzone=MIZ050&warncounty=MIC121");
  EXPECT_EQ(urls[8], "http://regional.test/ridge/lite/N0R/GRR_0.png");
  EXPECT_EQ(urls[13], "http://regional.test/ridge/lite/N1P/GRR_0.png");
  EXPECT_EQ(urls[15], "http://radblast.test/data/nids/GRR19_0.gif");
  for (int step : {1, 2, 3, 4, 8, 10, 17}) EXPECT_EQ(city->DLStatus[step], "green") << step;
  // The placeholder page gives no forecast, which is why steps 6 and 7 ask.
  for (int step : {5, 6, 7}) EXPECT_EQ(city->DLStatus[step], "red") << step;
  // 27 is the value of an ended run. It lies one past the last status slot, 26, although the last
  // request was step 17.
  EXPECT_EQ(city->CurrentDownloadNumber, 27);
  EXPECT_EQ(city->myCityTimer->GetMode(), Timer::ModeMultiple);
  EXPECT_TRUE(city->LastUpdateDate);
  // The name is the city number, the radar code in lower case, the product number and a zero. Step
  // 10 fetches product 1, giving "3kgrr10", and step 16 fetches product 7, giving "3kgrr70". The
  // custom picture of step 17 carries no radar code.
  EXPECT_TRUE(QFile::exists(QDir(Radar.path()).filePath("3kgrr10")));
  EXPECT_TRUE(QFile::exists(QDir(Radar.path()).filePath("3kgrr70")));
  EXPECT_EQ(testsupport::ReadFile(QDir(Radar.path()).filePath("City3Custom")), TinyPng());
  EXPECT_EQ(city->TheForecast, kPage);
  EXPECT_EQ(city->AllAlerts, kPage);
  EXPECT_EQ(city->CurrConditions, kReport);
}

TEST_F(CityTest, RadarFileNamesAndProductPaths) {
  EXPECT_EQ(RadarProducts::ProductFileName(3, "KLOT", 1), "3klot10");
  EXPECT_EQ(RadarProducts::ProductFileName(3, "KLOT", 7), "3klot70");
  EXPECT_EQ(RadarProducts::ProductFileName(12, "kmkx", 6), "12kmkx60");
  // The path drops the first letter of the code and raises the rest, so "KLOT" becomes "LOT" and
  // "kmkx" becomes "MKX". File names do the opposite: they keep all four letters and lower them.
  EXPECT_EQ(RadarProducts::ProductPath(1, "KLOT"), "/ridge/lite/N0R/LOT_0.png");
  EXPECT_EQ(RadarProducts::ProductPath(6, "kmkx"), "/ridge/lite/N1P/MKX_0.png");
  EXPECT_EQ(RadarProducts::CustomFileName(12), "City12Custom");
  // A code that could change the folder, the address or the request line yields no name and no
  // path at all. An empty result is how callers learn that the code was refused.
  for (const char* bad : {"", "../x", "K LOT", "k/ot", "KL\nOT"}) {
    EXPECT_TRUE(RadarProducts::ProductFileName(3, QString::fromLatin1(bad), 1).isEmpty()) << bad;
    EXPECT_TRUE(RadarProducts::ProductPath(1, QString::fromLatin1(bad)).isEmpty()) << bad;
  }
  // Products run from 1 to 7. The values on either side of that range and a negative city number
  // give an empty name, never a name that looks usable.
  EXPECT_TRUE(RadarProducts::ProductFileName(3, "KLOT", 0).isEmpty());
  EXPECT_TRUE(RadarProducts::ProductFileName(3, "KLOT", 8).isEmpty());
  EXPECT_TRUE(RadarProducts::ProductFileName(-1, "KLOT", 1).isEmpty());
}

TEST_F(CityTest, RadarStepWritesItsFileByNumberAndCode) {
  CapturedRequests r;
  auto city = MakeCity(QStringLiteral("wiz066|KMKE|Milwaukee|kmkx|MKX|WIC079"), 12);
  // With reports, forecast and statements off, the run begins at step 10, so each answer below is
  // a radar answer.
  city->CCOk = city->ForecastOK = city->SpecialStatementsOK = false;
  city->StartDownLoad();
  ASSERT_EQ(r.Last().trackingIndex, 10);
  // Five pictures answer steps 10 to 14 and leave step 15 open. That step is product 6, because
  // the product number is the step less 9.
  for (int step = 10; step < 15; ++step) r.File(TinyPng());
  ASSERT_EQ(r.Last().trackingIndex, 15);
  EXPECT_EQ(r.Last().url, "http://regional.test/ridge/lite/N1P/MKX_0.png");
  r.File(TinyPng());
  EXPECT_TRUE(QFile::exists(QDir(Radar.path()).filePath("12kmkx60")));
  // These two answers belong to step 16 and to the custom picture of step 17, after which the run
  // has nothing left and ends.
  r.File(TinyPng());
  r.File(TinyPng());
  EXPECT_TRUE(QFile::exists(QDir(Radar.path()).filePath("City12Custom")));
  EXPECT_FALSE(city->ImDownloading);
}

TEST_F(CityTest, NonUsCityRequestsOnlyItsSteps) {
  CapturedRequests r;
  auto city = MakeCity(QStringLiteral("ZZZZZ|EGLL|London|ZZZZ|ZZZZZZ|ZZZZZZ"), 1);
  city->StartDownLoad();
  AnswerAllGood(r, *city, QStringLiteral("EGLL 141420Z 24012KT 9999 FEW030 11/06 Q1012\r"));
  // Outside the US, steps 2, 3, 6, 7 and 8 are left out even though their switches are on. Step 1
  // goes straight to the station address that a US run reaches at step 3, and step 5 asks by
  // station code instead of by zone.
  EXPECT_EQ(r.Steps(), (QList<int>{1, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17}));
  EXPECT_EQ(r.Urls()[0], "http://obs.test/pub/data/observations/metar/stations/EGLL.TXT");
  EXPECT_EQ(r.Urls()[2], "http://intl.test/cgi-bin/findweather/getForecast?query=EGLL");
  EXPECT_EQ(r.Urls()[3], "http://regional.test/ridge/lite/N0R/ZZZ_0.png");
  // Without a custom image, no step 17.
  CapturedRequests r2;
  // The same city runs again with one field changed. The second capture takes over from the first,
  // so r2 holds the steps of this run alone.
  city->CRURL.clear();
  city->StartDownLoad();
  AnswerAllGood(r2, *city, QStringLiteral("EGLL 141420Z 24012KT 9999 FEW030 11/06 Q1012\r"));
  EXPECT_EQ(r2.Steps(), (QList<int>{1, 4, 5, 10, 11, 12, 13, 14, 15, 16}));
}

TEST_F(CityTest, CountyFormsOfTheZoneAndStatementRequests) {
  struct Case {
    // The statement request passes the county field on as it stands, raised to upper case and
    // percent-encoded. The zone page is stricter: "MIC121" in either case adds warncounty, whereas
    // "MIZ050" and "No Code" are dropped from it.
    QString fips;
    QString zone, hazard;
  } cases[] = {
      {"MIC121", "/forecasts/MIZ050.php?warncounty=MIC121",
       "/showsigwx.php?warnzone=MIZ050&warncounty=MIC121"},
      {"mic121", "/forecasts/MIZ050.php?warncounty=MIC121",
       "/showsigwx.php?warnzone=MIZ050&warncounty=MIC121"},
      {"MIZ050", "/forecasts/MIZ050.php", "/showsigwx.php?warnzone=MIZ050&warncounty=MIZ050"},
      {"No Code", "/forecasts/MIZ050.php", "/showsigwx.php?warnzone=MIZ050&warncounty=NO%20CODE"},
      {"", "/forecasts/MIZ050.php", "/showsigwx.php?warnzone=MIZ050&warncounty="},
  };
  for (const Case& c : cases) {
    CapturedRequests r;
    auto city = MakeCity(QStringLiteral("miz050|KMKG|M|KGRR|GRR|") + c.fips);
    // Without reports and radar just steps 5 to 8 remain, which puts the zone page at index 2 and
    // the statements at index 3.
    city->CCOk = false;
    city->DLAllRadar = false;
    city->StartDownLoad();
    AnswerAllGood(r, *city);
    // This has to be an assertion that stops the test, since the lines after it index the address
    // list by position.
    ASSERT_EQ(r.Steps(), (QList<int>{5, 6, 7, 8})) << c.fips.toStdString();
    EXPECT_EQ(r.Urls()[2], "http://zone.test" + c.zone);
    EXPECT_EQ(r.Urls()[3], "http://hazard.test" + c.hazard);
  }
}

TEST_F(CityTest, AUsCityWithoutAForecastAddressTakesTheZonePage) {
  // A city made from typed codes has no forecast page of its own.
  for (const QString& fips : {QString(), QStringLiteral("MIC121")}) {
    CapturedRequests r;
    auto city = MakeCity(QStringLiteral("miz050|KMKG|M|KGRR|GRR|") + fips);
    // With no forecast address, steps 5 and 6 are passed over without a request and step 7 is
    // asked in their place. The other groups are off, so the zone page must be the sole request.
    city->FCSTURL.clear();
    city->CCOk = city->SpecialStatementsOK = city->DLAllRadar = false;
    city->StartDownLoad();
    AnswerAllGood(r, *city);
    ASSERT_EQ(r.Steps(), (QList<int>{7})) << fips.toStdString();
    EXPECT_EQ(r.Urls()[0], fips.isEmpty()
                               ? "http://zone.test/forecasts/MIZ050.php"
                               : "http://zone.test/forecasts/MIZ050.php?warncounty=MIC121");
    EXPECT_FALSE(city->ImDownloading);
  }
}

TEST_F(CityTest, BadCodesAndAddressesSendNothingAndGoRed) {
  struct Case {
    const char* what;
    // Each function damages a single field, so a red step can be traced to that field.
    std::function<void(cCity&)> spoil;
    int step;
  } cases[] = {
      {"station with a slash", [](cCity& c) { c.ICAOCode = "KM/G"; }, 1},
      {"station with a blank", [](cCity& c) { c.ICAOCode = "KM G"; }, 1},
      {"empty forecast URL", [](cCity& c) { c.FCSTURL = ""; }, 5},
      {"file forecast URL", [](cCity& c) { c.FCSTURL = "file:///etc/passwd"; }, 5},
      {"https forecast URL", [](cCity& c) { c.FCSTURL = "https://fcst.test/x"; }, 5},
      {"forecast URL with CR LF", [](cCity& c) { c.FCSTURL = "http://fcst.test/x\r\nX: y"; }, 5},
      {"zone with a dot", [](cCity& c) { c.NWAZone = "miz.50"; }, 7},
      {"county with a line end", [](cCity& c) { c.FIPS = "MI\nC121"; }, 8},
      {"radar code with a slash", [](cCity& c) { c.RadarCode = "K/../GRR"; }, 10},
      {"custom radar https", [](cCity& c) { c.CRURL = "https://x.test/a.gif"; }, 17},
  };
  for (const Case& c : cases) {
    CapturedRequests r;
    auto city = MakeCity(kMuskegon);
    // The field is changed after set-up has split the code string, so the bad value meets the step
    // that uses it and no earlier check.
    c.spoil(*city);
    testsupport::ClearLog();
    city->StartDownLoad();
    AnswerAllGood(r, *city);
    // A refused step must leave three traces: no request, a red status and a log line. The run
    // then carries on with the following steps and still ends, so one bad field costs one step.
    EXPECT_FALSE(r.Steps().contains(c.step)) << c.what;
    EXPECT_EQ(city->DLStatus[c.step], "red") << c.what;
    EXPECT_TRUE(testsupport::LogContents().contains("Erroring " + QString::number(c.step)))
        << c.what;
    EXPECT_FALSE(city->ImDownloading) << c.what;
  }
}

TEST_F(CityTest, PeriodsLeftStandingDoNotDecideTheFallbacks) {
  // Pages that give no forecast this run ask for both fall-backs, whatever
  // an earlier run left in the list.
  auto city = MakeCity(kMuskegon);
  city->CCOk = city->SpecialStatementsOK = city->DLAllRadar = false;
  // 0, 4 and 5 stand for lists of different length left by an earlier run. All three must lead to
  // the same requests, because the fall-backs depend on what this run's pages gave and not on the
  // size of the list.
  for (int periods : {0, 4, 5}) {
    CapturedRequests r;
    city->FCSTList.clear();
    for (int i = 0; i < periods; ++i) city->FCSTList.append(ForecastDay());
    city->StartDownLoad();
    AnswerAllGood(r, *city);
    EXPECT_EQ(r.Steps(), (QList<int>{5, 6, 7})) << periods;
    // A run that reads no forecast leaves the old periods in place, neither clearing nor adding to
    // them.
    EXPECT_EQ(city->FCSTList.size(), periods);
  }
}

// ---- run -----------------------------------------------------------------------------------

TEST_F(CityTest, RefusedStartsChangeNothing) {
  CapturedRequests r;
  auto city = MakeCity(kMuskegon);
  FakeCityWindow* w = OpenWindow(*city);
  city->StartDownLoad();
  const int requests = r.Count();
  // The first start has already sent its codes. Clearing them means that a 96 seen below could
  // come from the second start alone.
  w->Codes.clear();
  city->StartDownLoad(); // already downloading
  EXPECT_FALSE(w->Codes.contains(96));
  EXPECT_EQ(r.Count(), requests);
  AnswerAllGood(r, *city);
  wCityPref prefs;
  // An open preferences window refuses a start just as a running download does, again without code
  // 96.
  city->CityPrefPTR = &prefs;
  w->Codes.clear();
  city->StartDownLoad();
  EXPECT_FALSE(w->Codes.contains(96));
  // The preferences object is a local of this test and goes before the city does, so the link is
  // cut first.
  city->CityPrefPTR = nullptr;
}

TEST_F(CityTest, FirstRunFetchesTheVersionFileThenNever) {
  CapturedRequests r;
  // These are application-wide values, not fields of the city, so the test sets them itself before
  // the city starts.
  GlobalStuff::VersionChecked = false;
  GlobalStuff::VerCheckSites = QStringList{"ver1.test/ver.txt", "ver2.test/ver.txt"};
  auto city = MakeCity(kMuskegon);
  city->StartDownLoad();
  EXPECT_EQ(r.Last().trackingIndex, 0);
  EXPECT_EQ(r.Last().url, "http://ver1.test/ver.txt");
  // A usable version file is stored as it came and settles the check. The run then goes on to step
  // 1 as if step 0 had not been there.
  r.Page(QStringLiteral("appver|2.0"));
  EXPECT_TRUE(GlobalStuff::VersionChecked);
  EXPECT_EQ(GlobalStuff::VerText, "appver|2.0");
  AnswerAllGood(r, *city);
  CapturedRequests r2;
  city->StartDownLoad();
  // The first entry is read, not the last, because the question is how the run begins: with step
  // 1, since the check is already done.
  EXPECT_EQ(r2.Entries.front()->request.trackingIndex, 1);
}

TEST_F(CityTest, VersionTable) {
  struct Case {
    // The index names the location to ask. A usable page leaves it alone and sets checked. An
    // empty page, a 404 or a transport error moves it on by one, and once it reaches 2, the length
    // of the list, checked is set as well because no location is left.
    int index;
    bool error;
    QString page;
    int status;
    int nextIndex;
    bool checked;
  } cases[] = {
      {0, false, "appver|2.0", 200, 0, true},
      {0, false, "", 200, 1, false},
      {1, false, "", 200, 2, true},
      {0, true, "", 0, 1, false},
      {1, true, "", 0, 2, true},
      {0, false, "<html>404</html>", 404, 1, false},
  };
  for (const Case& c : cases) {
    CapturedRequests r;
    GlobalStuff::VersionChecked = false;
    GlobalStuff::VerCheckSites = QStringList{"ver1.test/ver.txt", "ver2.test/ver.txt"};
    GlobalStuff::VerCheckedIndex = c.index;
    auto city = MakeCity(kMuskegon);
    city->StartDownLoad();
    ASSERT_EQ(r.Last().trackingIndex, 0);
    testsupport::ClearLog();
    if (c.error)
      r.Error();
    else
      r.Page(c.page, c.status);
    EXPECT_EQ(GlobalStuff::VerCheckedIndex, c.nextIndex) << c.index << c.page.toStdString();
    EXPECT_EQ(GlobalStuff::VersionChecked, c.checked) << c.index << c.page.toStdString();
    // Only a transport error writes the log line. An empty page and a 404 move the index without
    // it.
    EXPECT_EQ(testsupport::LogContents().contains("Erroring 0"), c.error);
    // Whatever became of the version file, the run goes on to step 1.
    EXPECT_EQ(r.Last().trackingIndex, 1);
    // The run still waits for step 1 here. Retiring the city ends it before the next case sets the
    // shared values again.
    city->Retire();
  }
}

TEST_F(CityTest, AFailedVersionLocationGivesWayToTheNextThenTheCheckStops) {
  GlobalStuff::VersionChecked = false;
  GlobalStuff::VerCheckedIndex = 0;
  GlobalStuff::VerCheckSites = QStringList{"unresolvable.invalid/ver.txt", "ver2.test/ver.txt"};
  auto a = MakeCity(kMuskegon);
  auto b = MakeCity(kMuskegon, 1);
  // Two cities ask the first location at once; both fail (host not found).
  CapturedRequests r;
  a->StartDownLoad();
  b->StartDownLoad();
  ASSERT_EQ(r.Count(), 2);
  EXPECT_EQ(r.Entries[0]->request.url, "http://unresolvable.invalid/ver.txt");
  EXPECT_EQ(r.Entries[1]->request.url, "http://unresolvable.invalid/ver.txt");
  // The second city fails first and moves the index from 0 to 1. When the first city's failure
  // arrives later, it is about location 0, which has already been given up, so the index must stay
  // at 1. Counting both would skip the second location without asking it.
  r.Entries[1]->request.receiver->SocketDownloadError(-10, QStringLiteral("host not found"));
  AnswerAllGood(r, *b);
  r.Entries[0]->request.receiver->SocketDownloadError(-10, QStringLiteral("host not found"));
  EXPECT_EQ(GlobalStuff::VerCheckedIndex, 1) << "one failed location moves the check on once";
  EXPECT_FALSE(GlobalStuff::VersionChecked);
  AnswerAllGood(r, *a);
  // The next run asks the second location; it fails too.
  CapturedRequests r2;
  a->StartDownLoad();
  ASSERT_EQ(r2.Last().trackingIndex, 0);
  EXPECT_EQ(r2.Last().url, "http://ver2.test/ver.txt");
  // The failure at index 1 uses up the list of two, so the check counts as done although no
  // version text was ever received.
  r2.Error();
  EXPECT_TRUE(GlobalStuff::VersionChecked);
  AnswerAllGood(r2, *a);
  // No run asks for the version file again.
  for (int run = 0; run < 3; ++run) {
    CapturedRequests r3;
    a->StartDownLoad();
    ASSERT_GE(r3.Count(), 1);
    EXPECT_EQ(r3.Entries.front()->request.trackingIndex, 1);
    AnswerAllGood(r3, *a);
  }
}

TEST_F(CityTest, CancelDuringStepFiveEndsAfterIt) {
  CapturedRequests r;
  auto city = MakeCity(kMuskegon);
  FakeCityWindow* w = OpenWindow(*city);
  city->StartDownLoad();
  while (r.Last().trackingIndex < 5) r.Page(r.Last().trackingIndex == 4 ? kTrendText : kReport);
  ASSERT_EQ(r.Last().trackingIndex, 5);
  w->Codes.clear();
  // Cancelling does not break off the open request. The answer to step 5 is still taken and moves
  // the counter to 6, and only then does the run stop, so the request count stays at 5.
  city->CancelDownload();
  r.Page(kPage);
  EXPECT_EQ(city->CurrentDownloadNumber, 6);
  EXPECT_FALSE(city->ImDownloading);
  EXPECT_EQ(r.Count(), 5);
  // Code 95 comes at once from the cancel and 97 from the end of the run, so 95 has to be first.
  EXPECT_EQ(w->Codes.first(), 95);
  EXPECT_TRUE(w->Codes.contains(97));
  EXPECT_EQ(city->myCityTimer->GetMode(), Timer::ModeMultiple);
}

TEST_F(CityTest, ReportTimeChangeFlag) {
  auto city = MakeCity(kMuskegon);
  // This leaves steps 1 to 4, the ones that deal with reports and trend.
  city->DLAllRadar = city->ForecastOK = city->SpecialStatementsOK = false;
  // No report decoded: stays false.
  {
    CapturedRequests r;
    city->StartDownLoad();
    for (int guard = 0; guard < 5 && city->ImDownloading; ++guard)
      r.Page(r.Last().trackingIndex == 4 ? kTrendText : QStringLiteral("no report"));
    EXPECT_FALSE(city->ScriptChange[2]);
    EXPECT_FALSE(city->ICAODateObj);
  }
  const QString newer =
      QStringLiteral("2007/03/14 13:35\rKMKG 141335Z 27010KT 10SM CLR 05/M03 A3012\r");
  // The same city runs three times, so each report is compared with the one before it. The first
  // is a change because nothing was decoded earlier, the same 12:35 report again is none, and the
  // 13:35 report is one.
  for (const auto& [report, changed] :
       {std::pair{kReport, true}, std::pair{kReport, false}, std::pair{newer, true}}) {
    CapturedRequests r;
    city->StartDownLoad();
    AnswerAllGood(r, *city, report);
    EXPECT_EQ(city->ScriptChange[2], changed) << report.toStdString();
  }
}

TEST_F(CityTest, UnusableAnswersFailTheStepAndKeepWhatItFeeds) {
  struct Case {
    // A good report with status 404 shows that the status counts even when the text is fine.
    // "KMKGX" shows that the station code must match whole, and "<html>cut off" that a page
    // without its end is refused.
    int step;
    QString content;
    int status;
  } cases[] = {
      {1, kReport, 404},         {1, "no report here", 200},
      {2, "KMKGX 141435Z", 200}, {5, "<html>cut off", 200},
      {5, kPage, 500},           {8, "garbage", 200},
  };
  for (const Case& c : cases) {
    CapturedRequests r;
    auto city = MakeCity(kMuskegon);
    // With the radar off no step from 10 up runs, so the count of "Erroring 1" further down cannot
    // pick up "Erroring 10" too.
    city->DLAllRadar = false;
    city->StartDownLoad();
    // A first good run fills the fields. Without it, the checks for kept values would compare
    // empty with empty.
    AnswerAllGood(r, *city);
    const QString forecast = city->TheForecast;
    const QString alerts = city->AllAlerts;
    const QString trend = city->RawTrend;
    const auto table = city->MyTrendData;
    ASSERT_EQ(table->TrendTable.size(), 1);
    CapturedRequests r2;
    city->StartDownLoad();
    testsupport::ClearLog();
    while (city->ImDownloading) {
      const int step = r2.Last().trackingIndex;
      if (step == c.step)
        r2.Page(c.content, c.status);
      else
        r2.Page(step <= 3 ? kReport : step == 4 ? kTrendText : kPage);
    }
    EXPECT_EQ(city->DLStatus[c.step], "red") << c.step << c.content.toStdString();
    EXPECT_EQ(testsupport::LogContents().count("Erroring " + QString::number(c.step)), 1);
    // Reports are treated differently from the rest: a failed step 1, 2 or 3 leaves its text
    // empty, while forecast, alerts and trend keep what the earlier run stored.
    if (c.step <= 3) {
      const QString& text = c.step == 1   ? city->CurrConditions
                            : c.step == 2 ? city->CurrConditions2
                                          : city->CurrConditions3;
      EXPECT_TRUE(text.isEmpty());
    }
    EXPECT_EQ(city->TheForecast, forecast);
    EXPECT_EQ(city->AllAlerts, alerts);
    EXPECT_EQ(city->RawTrend, trend);
    if (c.step == 4) {
      EXPECT_EQ(city->MyTrendData, table);
    }
    city->Retire();
  }
}

TEST_F(CityTest, BadRadarAnswerKeepsTheGoodFile) {
  CapturedRequests r;
  auto city = MakeCity(kMuskegon, 3);
  city->CCOk = city->ForecastOK = city->SpecialStatementsOK = false;
  city->StartDownLoad();
  AnswerAllGood(r, *city);
  const QString file = QDir(Radar.path()).filePath("3kgrr10");
  const QByteArray good = testsupport::ReadFile(file);
  ASSERT_FALSE(good.isEmpty());
  // The bytes are no picture. Status 200 therefore tests the check of the content and 404 the
  // check of the status, and in both cases the good file must stay byte for byte and no ".part"
  // file may remain.
  for (int status : {200, 404}) {
    CapturedRequests r2;
    city->StartDownLoad();
    r2.File(QByteArray(2048, 'x'), status);
    EXPECT_EQ(city->DLStatus[10], "red");
    EXPECT_EQ(testsupport::ReadFile(file), good);
    EXPECT_FALSE(QFile::exists(file + ".part"));
    // The rest of the run is answered so that the next case can start; a start during a download
    // would be refused.
    AnswerAllGood(r2, *city);
  }
}

TEST_F(CityTest, OldReceiversAnswersAreDropped) {
  CapturedRequests r;
  auto city = MakeCity(kMuskegon);
  city->StartDownLoad();
  // The receiver is kept from step 1 and used after step 2 has begun. Both of its ways to answer,
  // a page and an error, must then leave the counter, the stored report and the "yellow" of the
  // waiting step 2 alone.
  auto stepOne = r.Last().receiver;
  r.Page(kReport);
  ASSERT_EQ(city->CurrentDownloadNumber, 2);
  testsupport::ClearLog();
  stepOne->PageReceived(200, QString(), QStringLiteral("late"));
  stepOne->SocketDownloadError(-10, QString());
  EXPECT_EQ(city->CurrentDownloadNumber, 2);
  EXPECT_EQ(city->CurrConditions, kReport);
  EXPECT_EQ(city->DLStatus[2], "yellow");
  // A receiver of an ended run changes nothing either.
  AnswerAllGood(r, *city);
  auto last = r.Last().receiver;
  const auto lastUpdate = city->LastUpdateDate;
  last->FileDownloaded(200, QString(), QString());
  last->SocketDownloadError(-10, QString());
  EXPECT_FALSE(city->ImDownloading);
  EXPECT_EQ(city->LastUpdateDate->TotalSeconds(), lastUpdate->TotalSeconds());
}

TEST_F(CityTest, RetireDuringStepFour) {
  CapturedRequests r;
  auto city = MakeCity(kMuskegon);
  FakeCityWindow* w = OpenWindow(*city);
  city->StartDownLoad();
  AnswerAllGood(r, *city); // to the end once
  CapturedRequests r2;
  city->StartDownLoad();
  // Three reports answer steps 1 to 3, which makes the trend request the fourth and leaves it
  // open.
  for (int i = 0; i < 3; ++i) r2.Page(kReport);
  ASSERT_EQ(r2.Last().trackingIndex, 4);
  auto receiver = r2.Last().receiver;
  w->Codes.clear();
  city->Retire();
  // Retiring, unlike cancelling, breaks off the open request. A page that still arrives is
  // ignored, and the end code 97 is not sent.
  EXPECT_TRUE(*r2.Entries.back()->aborted);
  receiver->PageReceived(200, QString(), kTrendText);
  EXPECT_FALSE(city->ImDownloading);
  EXPECT_FALSE(w->Codes.contains(97));
  EXPECT_EQ(city->myCityTimer->GetMode(), Timer::ModeOff);
  // A retired city cannot be started again, neither directly nor by a timer tick with a due time
  // long past. The count stays at 4 through both attempts.
  city->StartDownLoad();
  EXPECT_EQ(r2.Count(), 4);
  city->NextUpdateDate = Date::FromTotalSeconds(0);
  city->myCityTimer->RealAction();
  EXPECT_EQ(r2.Count(), 4);
}

TEST_F(CityTest, SingleRadarRefreshNeverTouchesTheRun) {
  CapturedRequests r;
  auto city = MakeCity(kMuskegon, 3);
  FakeCityWindow* w = OpenWindow(*city);
  // 0 and 9 lie outside the products, so nothing is started and the call says so with false.
  city->RadarType = 0;
  EXPECT_FALSE(city->StartSingleRadarRefresh());
  city->RadarType = 9;
  EXPECT_FALSE(city->StartSingleRadarRefresh());
  city->RadarType = 2;
  // With no run: a failure ends the refresh only.
  ASSERT_TRUE(city->StartSingleRadarRefresh());
  // The refresh uses number 500, far from the run's own steps, so its answer cannot be taken for
  // one of theirs.
  EXPECT_EQ(r.Last().trackingIndex, 500);
  EXPECT_EQ(r.Last().url, "http://regional.test/ridge/lite/N0Z/GRR_0.png");
  r.Error();
  EXPECT_FALSE(city->DownloadingSingleRadar);
  EXPECT_EQ(w->RefreshEnded, 1);
  EXPECT_FALSE(city->ImDownloading);
  EXPECT_FALSE(city->LastUpdateDate);
  // During step 5: the refresh's failure leaves the step going.
  city->StartDownLoad();
  while (r.Last().trackingIndex < 5) r.Page(r.Last().trackingIndex == 4 ? kTrendText : kReport);
  // The entry is held because the refresh adds requests after it, and the last captured request is
  // then no longer step 5.
  const auto stepFive = r.Entries.back();
  ASSERT_TRUE(city->StartSingleRadarRefresh());
  r.Error();
  EXPECT_EQ(city->CurrentDownloadNumber, 5);
  EXPECT_NE(city->DLStatus[5], "red");
  EXPECT_EQ(w->RefreshEnded, 2);
  // A good picture sends code 4 and ends the refresh; the step goes on.
  ASSERT_TRUE(city->StartSingleRadarRefresh());
  w->Codes.clear();
  r.File(TinyPng());
  // The list is compared whole: the picture code 4 is all the window may get, with none of the
  // codes that a run sends.
  EXPECT_EQ(w->Codes, QList<int>{4});
  EXPECT_EQ(w->RefreshEnded, 3);
  EXPECT_TRUE(QFile::exists(QDir(Radar.path()).filePath("3kgrr20")));
  EXPECT_EQ(city->CurrentDownloadNumber, 5);
  stepFive->request.receiver->PageReceived(200, QString(), kPage);
  EXPECT_EQ(city->CurrentDownloadNumber, 6);
}

TEST_F(CityTest, OfflineCitiesWaitAndRestart) {
  CapturedRequests r;
  FakeDialUp* link = FakeDialUp::Install();
  link->Up = false;
  app().DialUp = true;
  app().PPPAutoConnect = true;
  auto a = MakeCity(kMuskegon, 0);
  auto b = MakeCity(kMuskegon, 1);
  FakeCityWindow* wa = OpenWindow(*a);
  a->StartDownLoad();
  b->StartDownLoad();
  EXPECT_TRUE(a->PostPPPUpdate);
  EXPECT_TRUE(b->PostPPPUpdate);
  EXPECT_EQ(wa->Status, "Waiting for Internet connection...");
  EXPECT_EQ(r.Count(), 0);
  // Both cities wait on this one connection attempt; starting the second does not need an attempt
  // of its own.
  PPPConnectThread* thread = app().PPPConnectThreadPTR;
  ASSERT_TRUE(thread);
  // The link has to be up before Finish is called, since that is what makes the outcome a success.
  // Finish then restarts both waiting cities itself, giving one request each.
  link->Up = true;
  thread->Finish();
  EXPECT_EQ(app().PPPConnectThreadPTR, nullptr);
  EXPECT_TRUE(a->ImDownloading);
  EXPECT_TRUE(b->ImDownloading);
  EXPECT_EQ(r.Count(), 2);
  // The ended thread's own start, still queued, does nothing more.
  QCoreApplication::processEvents();
  // Qt handles deferred deletes apart from ordinary events here, so they are sent explicitly to
  // let the ended thread go within the test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(link->Connects, 0);
  EXPECT_TRUE(a->ImDownloading);
}

TEST_F(CityTest, AConnectAttemptUnderWayGoesWithTheApp) {
  FakeDialUp* link = FakeDialUp::Install();
  link->Up = false;
  app().DialUp = true;
  app().PPPAutoConnect = true;
  auto city = MakeCity(kMuskegon);
  city->StartDownLoad();
  // The QPointer turns null when the object is destroyed, which lets the last check see that the
  // attempt went with the application.
  const QPointer<PPPConnectThread> attempt = app().PPPConnectThreadPTR.data();
  ASSERT_TRUE(attempt);
  city->Retire();
  app().arrCity.clear();
  testsupport::WithoutApp([] {});
  EXPECT_FALSE(attempt);
}

TEST_F(CityTest, WithoutAutomaticDialingEveryCityHearsTheFailure) {
  FakeDialUp* link = FakeDialUp::Install();
  link->Up = false;
  app().DialUp = true;
  app().PPPAutoConnect = false;
  auto a = MakeCity(kMuskegon, 0);
  auto b = MakeCity(kMuskegon, 1);
  FakeCityWindow* wb = OpenWindow(*b);
  a->StartDownLoad();
  ASSERT_TRUE(app().PPPConnectThreadPTR);
  // The failure comes through the event loop, not from within StartDownLoad. Five rounds are the
  // limit, so an attempt that never ends fails the next check instead of blocking.
  for (int i = 0; i < 5 && app().PPPConnectThreadPTR; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(app().PPPConnectThreadPTR, nullptr);
  EXPECT_FALSE(a->PostPPPUpdate);
  // This city was never started, yet its window shows the error, because the failure is told to
  // every city and not just to the one that waited.
  EXPECT_EQ(wb->Status, "Error: Check Dial-Up Settings");
  EXPECT_EQ(a->myCityTimer->GetMode(), Timer::ModeMultiple);
}

TEST_F(CityTest, DialUpFailureGoesBackToTheSchedule) {
  FakeDialUp* link = FakeDialUp::Install();
  link->Up = false;
  app().DialUp = true;
  app().PPPAutoConnect = true;
  auto city = MakeCity(kMuskegon);
  FakeCityWindow* w = OpenWindow(*city);
  city->StartDownLoad();
  // The city's timer is off while it waits for the link. The failure must switch it on again and
  // set a next time in the future, or the city would never update by itself.
  EXPECT_EQ(city->myCityTimer->GetMode(), Timer::ModeOff);
  testsupport::ClearLog();
  app().PPPConnectThreadPTR->Finish();
  EXPECT_EQ(w->Status, "Error: Check Dial-Up Settings");
  EXPECT_FALSE(city->PostPPPUpdate);
  EXPECT_TRUE(w->Codes.contains(97));
  EXPECT_EQ(city->myCityTimer->GetMode(), Timer::ModeMultiple);
  EXPECT_GT(city->NextUpdateDate->TotalSeconds(), Date().TotalSeconds());
  EXPECT_TRUE(testsupport::LogContents().contains("code 1"));
}

TEST_F(CityTest, ACityWhoseStepsAllDoNotApplyRunsWithinTheStart) {
  auto city = MakeCity(kMuskegon);
  city->CCOk = city->ForecastOK = city->SpecialStatementsOK = city->DLAllRadar = false;
  FakeCityWindow* w = OpenWindow(*city);
  city->StartDownLoad();
  EXPECT_FALSE(city->ImDownloading);
  // With no step to ask for, the counter passes through all of them inside StartDownLoad and
  // reaches 27. The end code 97 is sent as after any other run, so callers must expect a run to be
  // over when the start returns.
  EXPECT_EQ(city->CurrentDownloadNumber, 27);
  EXPECT_TRUE(w->Codes.contains(97));
}

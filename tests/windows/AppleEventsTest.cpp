// The scripting engine over a hand-built city list, with the test locale
// (English, United States) fixed by the test main.

#include "windows/AppleEvents.h"
#include "TestSupport.h"
#include "WindowsTestSupport.h"
#include "astro/Observatory.h"
#include "images/ImageStuff.h"
#include "platform/ErrorReport.h"

using AppleEvents::Answer;
using AppleEvents::Outcome;
using AppleEvents::Request;

namespace {

// Builds a core/getd request for one property code. With no container the request names no city
// and the engine picks one itself; a container is the title to look up. Property is set on each
// call, so the case of a request without a property has to call the handler directly.
Answer Get(const QString& code, std::optional<QString> container = std::nullopt) {
  Request r;
  r.Property = code;
  r.Container = std::move(container);
  return AppleEvents::Event_HandleAppleEvent(QStringLiteral("core"), QStringLiteral("getd"), r);
}

// Reads the variant with get_if, so an answer of another kind turns into a marker text that fails
// the caller's comparison instead of throwing. The Outcome check is an EXPECT and does not stop
// the test.
QString Text(const Answer& a) {
  EXPECT_EQ(a.Result, Outcome::Handled);
  const QString* text = std::get_if<QString>(&a.Value);
  return text ? *text : QStringLiteral("<not a text>");
}

class AppleEventsTest : public CityListTest {};

// Alpha is in the list but is not a home city, so a request without a container finds nobody to
// answer it.
TEST_F(AppleEventsTest, TheAnsweringCityIsTheFirstHomeOrTheFirstTitleIgnoringCase) {
  auto a = AddCity(QStringLiteral("Alpha"));
  EXPECT_EQ(Get(QStringLiteral("TEMP")).Result, Outcome::NoSuchCity);

  // Both titles are equal once case is ignored, and both cities are home. Only the different
  // temperatures, 50 and 60, show which of them answered.
  auto b = AddCity(QStringLiteral("Beta"), true);
  auto c = AddCity(QStringLiteral("BETA"), true);
  b->CurrentTemp = 50;
  c->CurrentTemp = 60;
  EXPECT_EQ(Text(Get(QStringLiteral("TEMP"))), QStringLiteral("50.0"));
  EXPECT_EQ(Text(Get(QStringLiteral("TEMP"), QStringLiteral("beta"))), QStringLiteral("50.0"));
  // An exact match in case gains nothing: "BETA" still reaches the earlier Beta and answers 50.0,
  // not 60.0.
  EXPECT_EQ(Text(Get(QStringLiteral("TEMP"), QStringLiteral("BETA"))), QStringLiteral("50.0"));
  EXPECT_EQ(Get(QStringLiteral("TEMP"), QStringLiteral("Gamma")).Result, Outcome::NoSuchCity);
  // An empty entry is skipped, never read.
  App::Instance().arrCity.insert(0, nullptr);
  // The null entry now sits ahead of Alpha, so the search by title has to pass over it. Alpha was
  // given no temperature and answers the missing value.
  EXPECT_EQ(Text(Get(QStringLiteral("TEMP"), QStringLiteral("Alpha"))), QStringLiteral("-999.0"));

  // "rapp" opens the window of every home city, not only the first.
  const Answer reopen =
      AppleEvents::Event_HandleAppleEvent(QStringLiteral("aevt"), QStringLiteral("rapp"), {});
  EXPECT_TRUE(reopen.Handled());
  EXPECT_EQ(WindowOf(*a), nullptr);
  ASSERT_NE(WindowOf(*b), nullptr);
  ASSERT_NE(WindowOf(*c), nullptr);
  EXPECT_TRUE(b->NewCityPTR);
  EXPECT_TRUE(c->NewCityPTR);
}

// Every request of a run fails the way a closed port does.
void FailEveryStep(cCity& city) {
  // Receivers wait here until the loop fails them. The starter captures this local by reference,
  // so it must not stay installed after the function returns.
  std::vector<std::shared_ptr<CityRequestReceiver>> pending;
  struct Held : CityDownload {
    void Abort() override {}
  };
  // Has to be installed before StartDownLoad, or the first request would not land in pending.
  CityRequests::SetStarter([&](const CityRequest& r) {
    pending.push_back(r.receiver);
    return std::make_unique<Held>();
  });
  city.StartDownLoad();
  // A run has 27 steps; the bound only stops a run that never ends.
  for (int answered = 0; city.ImDownloading && !pending.empty() && answered < 100; ++answered) {
    // The receiver is copied out and popped before the callback, because failing one step can
    // start the next, which pushes onto pending and may reallocate it. The copy also keeps the
    // receiver alive during its own callback.
    const auto receiver = pending.back();
    pending.pop_back();
    receiver->SocketDownloadError(-1, QStringLiteral("Connection refused"));
  }
  CityRequests::SetStarter({});
}

// A city no report has filled, whether it never ran or its run failed at every
// step: every number of the table answers the text of the missing value (the
// wind speeds unmultiplied), every date its placeholder, every text nothing.
TEST_F(AppleEventsTest, ACityWithoutAReportAnswersPlaceholdersAndMissingNumbers) {
  AddCity(QStringLiteral("Fresh"));
  auto failed = AddCity(QStringLiteral("Failed"));
  FailEveryStep(*failed);
  // If the loop had stopped at its bound of 100 the city would still be downloading, and the rest
  // would be checking a half-finished run.
  ASSERT_FALSE(failed->ImDownloading);
  ASSERT_EQ(failed->CurrentDownloadNumber, 27) << "the run went through every step";
  struct Row {
    const char* code;
    const char* reply;
  } rows[] = {
      {"UTIM", "00/00/00 00:00"},
      {"TEMP", "-999.0"},
      {"WINC", "-999.0"},
      {"HIDX", "-999.0"},
      {"DEWP", "-999.0"},
      // Masks without a sign still show the minus: never a real-looking 999.
      {"CPRS", "-999.00"},
      {"HUMD", "-999"},
      {"WINS", "-999.0"},
      {"WIGS", "-999.0"},
      {"WIND", "-999"},
      {"VISB", "-999.0"},
      {"COND", ""},
      {"WTHR", ""},
      {"TPRS", ""},
      {"CWIN", ""},
      {"CWIS", ""},
      {"CICN", "NOAA"},
  };
  // Pairs each record key with the property code that must give the same text, in record order.
  // "svut" is left out because its text differs from the TIME property: its placeholder carries
  // seconds, 00:00:00 against 00:00.
  const std::pair<const char*, const char*> keys[] = {
      {"svco", "UTIM"}, {"svct", "TEMP"}, {"svcp", "CPRS"}, {"svpt", "TPRS"}, {"svws", "WINS"},
      {"svwg", "WIGS"}, {"svwd", "WIND"}, {"svhu", "HUMD"}, {"svwc", "WINC"}, {"svhi", "HIDX"},
      {"svdp", "DEWP"}, {"svcd", "COND"}, {"svwe", "WTHR"}, {"svvi", "VISB"}, {"svld", "CWIN"},
      {"svsd", "CWIS"}, {"svci", "CICN"}};
  for (const QString& title : {QStringLiteral("Fresh"), QStringLiteral("Failed")}) {
    SCOPED_TRACE(title.toStdString());
    for (const Row& row : rows)
      EXPECT_EQ(Text(Get(QString::fromLatin1(row.code), title)), QString::fromLatin1(row.reply))
          << row.code;
    const Answer all = Get(QStringLiteral("CLST"), title);
    ASSERT_EQ(all.Result, Outcome::Handled);
    const auto& record = std::get<AppleEvents::Record>(all.Value);
    QStringList got;
    for (const auto& e : record) got << e.Key;
    QStringList want{QStringLiteral("svut")};
    for (const auto& k : keys) want << QString::fromLatin1(k.first);
    // Must be an ASSERT: the loop below indexes keys by record position, which is only in range
    // when the record holds "svut" plus exactly these keys in this order.
    ASSERT_EQ(got, want);
    // The failed run has ended: only its time is known.
    if (title == QLatin1String("Fresh")) {
      EXPECT_EQ(record.at(0).Value, QStringLiteral("00/00/00 00:00:00"));
    }
    // Starts at 1 to pass over "svut", so record entry i belongs to keys[i - 1]; entry 1, "svco",
    // is compared with the UTIM reply.
    for (qsizetype i = 1; i < record.size(); ++i)
      EXPECT_EQ(record.at(i).Value, Text(Get(QString::fromLatin1(keys[i - 1].second), title)))
          << keys[i - 1].first;
  }
  EXPECT_EQ(Text(Get(QStringLiteral("TIME"), QStringLiteral("Fresh"))),
            QStringLiteral("00/00/00 00:00"));
  EXPECT_EQ(failed->ConditionsIcon, QStringLiteral("NOAA"));
}

TEST_F(AppleEventsTest, ObservedValuesAndDates) {
  auto city = AddCity(QStringLiteral("Testville"), true);
  // -1 is a value of its own here and must come back as "-1", unlike the missing value -999.
  city->WinDirection = -1;
  // Wind speeds are scaled by about 1.15 on the way out: 10 answers 11.5 and the gust of 20
  // answers 23.0.
  city->WindSpeed = 10;
  city->GustSpeed = 20;
  city->Barometer = 29.92;
  city->RH = 45;
  // One decimal is kept and rounded, so 0.26 answers 0.3.
  city->Visibility = 0.26;
  city->FullConditions = QStringLiteral("Light Rain Overcast");
  city->LastUpdateDate = Date::FromFields(2007, 3, 14, 9, 5, 0);
  // 12:00 UTC, shown 5 hours earlier with conversion on.
  city->ICAODateObj = Date::FromFields(2007, 3, 14, 12, 0, 0);
  EXPECT_EQ(Text(Get(QStringLiteral("WIND"))), QStringLiteral("-1"));
  EXPECT_EQ(Text(Get(QStringLiteral("WINS"))), QStringLiteral("11.5"));
  EXPECT_EQ(Text(Get(QStringLiteral("WIGS"))), QStringLiteral("23.0"));
  EXPECT_EQ(Text(Get(QStringLiteral("CPRS"))), QStringLiteral("29.92"));
  EXPECT_EQ(Text(Get(QStringLiteral("HUMD"))), QStringLiteral("45"));
  EXPECT_EQ(Text(Get(QStringLiteral("VISB"))), QStringLiteral("0.3"));
  const Date updated = *city->LastUpdateDate;
  EXPECT_EQ(Text(Get(QStringLiteral("TIME"))), updated.ShortDate() + " " + updated.ShortTime());
  // Only the observation time is shifted, 12:00 to 7:00; the update time above is answered as
  // stored. The expected texts go through ShortDate and ShortTime, so they follow the same formats
  // as the replies.
  const Date local = Date::FromFields(2007, 3, 14, 7, 0, 0);
  EXPECT_EQ(Text(Get(QStringLiteral("UTIM"))), local.ShortDate() + " " + local.ShortTime());
  const auto record = std::get<AppleEvents::Record>(Get(QStringLiteral("CLST")).Value);
  // The record joins date and time with " @ ", while the TIME property uses a single space.
  EXPECT_EQ(record.at(0).Value, updated.ShortDate() + " @ " + updated.ShortTime());
  const QString icon = Text(Get(QStringLiteral("CICN")));
  EXPECT_NE(icon, QStringLiteral("NOAA"));
  EXPECT_EQ(city->ConditionsIcon, icon);
}

TEST_F(AppleEventsTest, ForecastPeriodsEndWithSignedLowThenHigh) {
  auto city = AddCity(QStringLiteral("Testville"), true);
  // A city without a forecast still answers with a list, an empty one; another kind of value would
  // make std::get throw.
  EXPECT_TRUE(std::get<QList<QStringList>>(Get(QStringLiteral("FCST")).Value).isEmpty());
  ForecastDay day;
  day.LongDayDesc = QStringLiteral("Tuesday Night");
  day.LongDesc = QStringLiteral("Snow likely.");
  day.IconName = QStringLiteral("p20");
  day.DayDesc = QStringLiteral("Tue. Night");
  day.ShortDesc = QStringLiteral("Snow");
  day.LowTemp = -5;
  day.HiTemp = 12;
  city->FCSTList = {day, day};
  const auto periods = std::get<QList<QStringList>>(Get(QStringLiteral("fcst")).Value);
  ASSERT_EQ(periods.size(), 2);
  // The seven columns have distinct texts, so a swapped pair would show. The low of -5 keeps its
  // minus and the high of 12 gains a plus.
  EXPECT_EQ(periods.at(0), QStringList({"Tuesday Night", "Snow likely.", "p20", "Tue. Night",
                                        "Snow", "-5", "+12"}));
}

TEST_F(AppleEventsTest, CodesIgnoreCaseAndUnknownOnesAreNotHandled) {
  auto city = AddCity(QStringLiteral("Testville"), true);
  // Chosen to tell rounding from cutting off: 71.96 rounds to 72.0, where truncation would give
  // 71.9.
  city->CurrentTemp = 71.96;
  EXPECT_EQ(Text(Get(QStringLiteral("temp"))), QStringLiteral("72.0"));
  EXPECT_EQ(Get(QStringLiteral("XXXX")).Result, Outcome::UnknownProperty);
  // Both the code and the city are unknown here, and the missing city decides the outcome.
  EXPECT_EQ(Get(QStringLiteral("XXXX"), QStringLiteral("Nowhere")).Result, Outcome::NoSuchCity);
  EXPECT_EQ(AppleEvents::Event_HandleAppleEvent(QStringLiteral("core"), QStringLiteral("setd"), {})
                .Result,
            Outcome::UnknownEvent);
}

TEST_F(AppleEventsTest, CityListAndMoonComeFromTheListItself) {
  const Answer none = Get(QStringLiteral("ctyl"));
  EXPECT_TRUE(std::get<QStringList>(none.Value).isEmpty());
  const Answer noMoon = Get(QStringLiteral("mnil"));
  EXPECT_TRUE(noMoon.Handled());
  // With no cities the answer is handled but carries no value at all, which differs from the empty
  // text given below when a city exists without sun data.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(noMoon.Value));

  auto first = AddCity(QStringLiteral("First"));
  auto home = AddCity(QStringLiteral("Home"), true);
  // Without sun data the first city has no illumination to give.
  first->MySunTime.reset();
  EXPECT_EQ(Text(Get(QStringLiteral("mnil"))), QString());
  first->MySunTime = std::make_shared<Observatory>();
  first->MySunTime->IlluminatedFraction = 37;
  home->MySunTime = std::make_shared<Observatory>();
  home->MySunTime->IlluminatedFraction = 90;
  // The container is ignored for this property: naming Home still gives the first city's 37, not
  // 90. The city list below likewise accepts a title that matches nothing.
  EXPECT_EQ(Text(Get(QStringLiteral("MNIL"), QStringLiteral("Home"))), QStringLiteral("37"));
  EXPECT_EQ(std::get<QStringList>(Get(QStringLiteral("ctyl"), QStringLiteral("x")).Value),
            QStringList({"First", "Home"}));
}

TEST_F(AppleEventsTest, CommandsReachTheirServices) {
  auto a = AddCity(QStringLiteral("A"));
  auto b = AddCity(QStringLiteral("B"));
  // The image list is global, so it is emptied here for the size checks to count only this test's
  // links, and again at the end for later tests.
  ImageStuff::arrImage.clear();
  int prefs = 0;
  shell.on.OpenAppPreferences = [&] { ++prefs; };
  Request link;
  link.Link = QStringLiteral("stratovane://example.org/a.gif?desc=A&image=B");
  EXPECT_TRUE(
      AppleEvents::Event_HandleAppleEvent(QStringLiteral("GURL"), QStringLiteral("gurl"), link)
          .Handled());
  ASSERT_EQ(ImageStuff::arrImage.size(), 1);
  EXPECT_EQ(ImageStuff::arrImage[0]->ImageID, QStringLiteral("B"));
  EXPECT_EQ(ImageStuff::arrImage[0]->Description, QStringLiteral("A"));
  // A link the list refuses is answered as refused, with the reason.
  link.Link = QStringLiteral("stratovane://example.org/b.gif?image=B");
  // This link names another file and has no description, but it repeats image B, which is enough
  // for the refusal.
  const Answer again =
      AppleEvents::Event_HandleAppleEvent(QStringLiteral("GURL"), QStringLiteral("GURL"), link);
  EXPECT_EQ(again.Result, Outcome::Refused);
  EXPECT_TRUE(std::get<QString>(again.Value).contains(QStringLiteral("listed already")));
  EXPECT_EQ(ImageStuff::arrImage.size(), 1);
  EXPECT_TRUE(
      AppleEvents::Event_HandleAppleEvent(QStringLiteral("aevt"), QStringLiteral("pref"), {})
          .Handled());
  EXPECT_EQ(prefs, 1);
  {
    // Holds the downloads while in scope, so it must exist before the update event. Neither city
    // is home, yet both start, with one request each.
    HeldRequests held;
    EXPECT_TRUE(
        AppleEvents::Event_HandleAppleEvent(QStringLiteral("QXR7"), QStringLiteral("UPDT"), {})
            .Handled());
    EXPECT_TRUE(a->ImDownloading);
    EXPECT_TRUE(b->ImDownloading);
    EXPECT_EQ(held.Urls.size(), 2);
  }
  ImageStuff::arrImage.clear();
}

TEST_F(AppleEventsTest, AFailureIsLoggedAndNeverShownAsFatal) {
  AddCity(QStringLiteral("Testville"), true);
  int windows = 0;
  // The sink captures a local counter, so it has to be removed before the test returns.
  ErrorReport::SetWindowSink(
      [&](const QString&, const QString&, const RuntimeException&) { ++windows; });
  // Emptied so that the count at the end covers only the two failures provoked here.
  testsupport::ClearLog();
  // A get-data event without an object specifier.
  const Answer unreadable =
      AppleEvents::Event_HandleAppleEvent(QStringLiteral("core"), QStringLiteral("getd"), {});
  EXPECT_EQ(unreadable.Result, Outcome::Failed);
  // Throws at this one place only, leaving other reporting points alone. It stays in force until
  // cleared, so it is reset before the next request.
  ErrorReport::Probe = [](const QString& where) {
    if (where == QLatin1String("app:HandleAppleEvent")) throw OutOfBoundsException();
  };
  EXPECT_EQ(Get(QStringLiteral("TEMP")).Result, Outcome::Failed);
  ErrorReport::Probe = nullptr;
  // A failed event leaves nothing behind: the same request is handled again, with the missing
  // value because no temperature was set.
  EXPECT_EQ(Text(Get(QStringLiteral("TEMP"))), QStringLiteral("-999.0"));
  EXPECT_EQ(windows, 0);
  // One entry comes from the request without a property and one from the probe; the successful
  // request adds none.
  EXPECT_EQ(testsupport::LogContents().count(QStringLiteral("app:HandleAppleEvent")), 2);
  ErrorReport::SetWindowSink({});
}

} // namespace

// The scripting engine over a hand-built city list, with the test locale
// (English, United States) fixed by the test main.

#include "windows/AppleEvents.h"
#include "TestSupport.h"
#include "WindowsTestSupport.h"
#include "astro/Observatory.h"
#include "platform/ErrorReport.h"

using AppleEvents::Answer;
using AppleEvents::Outcome;
using AppleEvents::Request;

namespace {

Answer Get(const QString& code, std::optional<QString> container = std::nullopt) {
  Request r;
  r.Property = code;
  r.Container = std::move(container);
  return AppleEvents::Event_HandleAppleEvent(QStringLiteral("core"), QStringLiteral("getd"), r);
}

QString Text(const Answer& a) {
  EXPECT_EQ(a.Result, Outcome::Handled);
  const QString* text = std::get_if<QString>(&a.Value);
  return text ? *text : QStringLiteral("<not a text>");
}

class AppleEventsTest : public CityListTest {};

TEST_F(AppleEventsTest, TheAnsweringCityIsTheFirstHomeOrTheFirstTitleIgnoringCase) {
  auto a = AddCity(QStringLiteral("Alpha"));
  EXPECT_EQ(Get(QStringLiteral("TEMP")).Result, Outcome::NoSuchCity);

  auto b = AddCity(QStringLiteral("Beta"), true);
  auto c = AddCity(QStringLiteral("BETA"), true);
  b->CurrentTemp = 50;
  c->CurrentTemp = 60;
  EXPECT_EQ(Text(Get(QStringLiteral("TEMP"))), QStringLiteral("50.0"));
  EXPECT_EQ(Text(Get(QStringLiteral("TEMP"), QStringLiteral("beta"))), QStringLiteral("50.0"));
  EXPECT_EQ(Text(Get(QStringLiteral("TEMP"), QStringLiteral("BETA"))), QStringLiteral("50.0"));
  EXPECT_EQ(Get(QStringLiteral("TEMP"), QStringLiteral("Gamma")).Result, Outcome::NoSuchCity);
  // An empty entry is skipped, never read.
  App::Instance().arrCity.insert(0, nullptr);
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

TEST_F(AppleEventsTest, AFreshCityAnswersPlaceholdersAndMissingNumbers) {
  auto city = AddCity(QStringLiteral("Testville"));
  const QString title = QStringLiteral("Testville");
  struct Row {
    const char* code;
    const char* reply;
  } rows[] = {
      {"TIME", "00/00/00 00:00"},
      {"UTIM", "00/00/00 00:00"},
      {"TEMP", "-999.0"},
      {"WINC", "-999.0"},
      {"HIDX", "-999.0"},
      {"DEWP", "-999.0"},
      // Masks without a sign still show the minus: never a real-looking 999.
      {"CPRS", "-999.00"},
      {"HUMD", "-999"},
      {"WINS", ".0"},
      {"WIGS", ".0"},
      {"WIND", "0"},
      {"VISB", "0.0"},
      {"COND", ""},
      {"WTHR", ""},
      {"TPRS", ""},
      {"CWIN", ""},
      {"CWIS", ""},
      {"CICN", "NOAA"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(Text(Get(QString::fromLatin1(row.code), title)), QString::fromLatin1(row.reply))
        << row.code;
  EXPECT_EQ(city->ConditionsIcon, QStringLiteral("NOAA"));

  const Answer all = Get(QStringLiteral("CLST"), title);
  ASSERT_EQ(all.Result, Outcome::Handled);
  const auto& record = std::get<AppleEvents::Record>(all.Value);
  QStringList keys;
  for (const auto& e : record) keys << e.Key;
  EXPECT_EQ(keys,
            QStringList({"svut", "svco", "svct", "svcp", "svpt", "svws", "svwg", "svwd", "svhu",
                         "svwc", "svhi", "svdp", "svcd", "svwe", "svvi", "svld", "svsd", "svci"}));
  EXPECT_EQ(record.at(0).Value, QStringLiteral("00/00/00 00:00:00"));
  EXPECT_EQ(record.at(1).Value, QStringLiteral("00/00/00 00:00"));
  EXPECT_EQ(record.at(2).Value, QStringLiteral("-999.0"));
  EXPECT_EQ(record.at(17).Value, QStringLiteral("NOAA"));
}

TEST_F(AppleEventsTest, ObservedValuesAndDates) {
  auto city = AddCity(QStringLiteral("Testville"), true);
  city->WinDirection = -1;
  city->WindSpeed = 10;
  city->GustSpeed = 20;
  city->Barometer = 29.92;
  city->RH = 45;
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
  const Date local = Date::FromFields(2007, 3, 14, 7, 0, 0);
  EXPECT_EQ(Text(Get(QStringLiteral("UTIM"))), local.ShortDate() + " " + local.ShortTime());
  const auto record = std::get<AppleEvents::Record>(Get(QStringLiteral("CLST")).Value);
  EXPECT_EQ(record.at(0).Value, updated.ShortDate() + " @ " + updated.ShortTime());
  const QString icon = Text(Get(QStringLiteral("CICN")));
  EXPECT_NE(icon, QStringLiteral("NOAA"));
  EXPECT_EQ(city->ConditionsIcon, icon);
}

TEST_F(AppleEventsTest, ForecastPeriodsEndWithSignedLowThenHigh) {
  auto city = AddCity(QStringLiteral("Testville"), true);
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
  EXPECT_EQ(periods.at(0), QStringList({"Tuesday Night", "Snow likely.", "p20", "Tue. Night",
                                        "Snow", "-5", "+12"}));
}

TEST_F(AppleEventsTest, CodesIgnoreCaseAndUnknownOnesAreNotHandled) {
  auto city = AddCity(QStringLiteral("Testville"), true);
  city->CurrentTemp = 71.96;
  EXPECT_EQ(Text(Get(QStringLiteral("temp"))), QStringLiteral("72.0"));
  EXPECT_EQ(Get(QStringLiteral("XXXX")).Result, Outcome::UnknownProperty);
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
  EXPECT_EQ(Text(Get(QStringLiteral("MNIL"), QStringLiteral("Home"))), QStringLiteral("37"));
  EXPECT_EQ(std::get<QStringList>(Get(QStringLiteral("ctyl"), QStringLiteral("x")).Value),
            QStringList({"First", "Home"}));
}

TEST_F(AppleEventsTest, CommandsReachTheirServices) {
  auto a = AddCity(QStringLiteral("A"));
  auto b = AddCity(QStringLiteral("B"));
  QStringList links;
  AppleEvents::LinkHandler = [&](const QString& link, QString*) {
    links << link;
    return true;
  };
  int prefs = 0;
  shell.on.OpenAppPreferences = [&] { ++prefs; };
  Request link;
  link.Link = QStringLiteral("stratovane://example.org/a.gif?desc=A&image=B");
  EXPECT_TRUE(
      AppleEvents::Event_HandleAppleEvent(QStringLiteral("GURL"), QStringLiteral("gurl"), link)
          .Handled());
  EXPECT_EQ(links, QStringList{link.Link});
  EXPECT_TRUE(
      AppleEvents::Event_HandleAppleEvent(QStringLiteral("aevt"), QStringLiteral("pref"), {})
          .Handled());
  EXPECT_EQ(prefs, 1);
  {
    HeldRequests held;
    EXPECT_TRUE(
        AppleEvents::Event_HandleAppleEvent(QStringLiteral("QXR7"), QStringLiteral("UPDT"), {})
            .Handled());
    EXPECT_TRUE(a->ImDownloading);
    EXPECT_TRUE(b->ImDownloading);
    EXPECT_EQ(held.Urls.size(), 2);
  }
  AppleEvents::LinkHandler = {};
}

TEST_F(AppleEventsTest, AFailureIsLoggedAndNeverShownAsFatal) {
  AddCity(QStringLiteral("Testville"), true);
  int windows = 0;
  ErrorReport::SetWindowSink(
      [&](const QString&, const QString&, const RuntimeException&) { ++windows; });
  testsupport::ClearLog();
  // A get-data event without an object specifier.
  const Answer unreadable =
      AppleEvents::Event_HandleAppleEvent(QStringLiteral("core"), QStringLiteral("getd"), {});
  EXPECT_EQ(unreadable.Result, Outcome::Failed);
  ErrorReport::Probe = [](const QString& where) {
    if (where == QLatin1String("app:HandleAppleEvent")) throw OutOfBoundsException();
  };
  EXPECT_EQ(Get(QStringLiteral("TEMP")).Result, Outcome::Failed);
  ErrorReport::Probe = nullptr;
  EXPECT_EQ(Text(Get(QStringLiteral("TEMP"))), QStringLiteral("-999.0"));
  EXPECT_EQ(windows, 0);
  EXPECT_EQ(testsupport::LogContents().count(QStringLiteral("app:HandleAppleEvent")), 2);
  ErrorReport::SetWindowSink({});
}

} // namespace

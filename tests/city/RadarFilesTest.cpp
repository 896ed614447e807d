// A city's radar files belong to the city: their names carry its number,
// which stays with it, and they leave with it. No other city, and no image,
// ever finds them under its own name.

#include "CityTestSupport.h"
#include "TestSupport.h"
#include "app/ListLimits.h"
#include "city/RadarProducts.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QStringList FilesIn(const QTemporaryDir& dir) {
  QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
  names.sort();
  return names;
}

void Touch(const QTemporaryDir& dir, const QStringList& names) {
  for (const QString& name : names) {
    QFile file(QDir(dir.path()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    file.write("x");
  }
}

const QString kMuskegon = QStringLiteral("miz050|KMKG|Muskegon|KGRR|GRR|MIC121");

TEST(RadarFileNames, CityFilesAreKnownByTheirForm) {
  const struct {
    const char* name;
    int number; // -1: no city file
  } cases[] = {
      {"3klot10", 3},     {"12kmkx60", 12},     {"0kgrr00", 0},
      {"1kgrr-10", 1},    {"3KLOT70", 3},       {"City12Custom", 12},
      {"city0custom", 0}, {"3klot10.part", 3},  {"City3Custom.refresh.part", 3},
      {"C00042", -1},     {"W00001", -1},       {"kgrr10", -1},
      {"3klot1", -1},     {"3klot15", -1},      {"3_lot10", -1},
      {"CityCustom", -1}, {"City3Custom1", -1}, {".3klot10", -1},
  };
  for (const auto& c : cases) {
    const QString name = QString::fromLatin1(c.name);
    EXPECT_EQ(RadarProducts::IsCityFileName(name), c.number >= 0) << c.name;
    EXPECT_EQ(RadarProducts::CityNumberOfFile(name).value_or(-1), c.number) << c.name;
  }
  // A number past the range is still a city's name, but no number.
  EXPECT_TRUE(RadarProducts::IsCityFileName(QStringLiteral("99999999999kgrr10")));
  EXPECT_FALSE(RadarProducts::CityNumberOfFile(QStringLiteral("99999999999kgrr10")));
}

// "12abc10" is city 12's with code "abc": a code that begins with a digit
// would give city 1 the same name.
TEST(RadarFileNames, ARadarCodeBeginningWithADigitNamesNoFile) {
  EXPECT_EQ(RadarProducts::ProductFileName(12, QStringLiteral("abc"), 1),
            QStringLiteral("12abc10"));
  EXPECT_TRUE(RadarProducts::ProductFileName(1, QStringLiteral("2abc"), 1).isEmpty());
  EXPECT_EQ(RadarProducts::ProductPath(1, QStringLiteral("2abc")),
            QStringLiteral("/ridge/lite/N0R/ABC_0.png"));
}

TEST_F(CityTest, ARemovedCityTakesItsRadarFilesAlong) {
  auto gone = MakeCity(kMuskegon, 1);
  auto stays = MakeCity(kMuskegon, 10);
  Touch(Radar, {"1kgrr10", "1kabc40", "City1Custom", "1kgrr70.part", "City1Custom.refresh.part",
                "10kgrr10", "City10Custom", "11kgrr10", "C00001", "W00001"});
  gone->Retire();
  EXPECT_EQ(FilesIn(Radar),
            QStringList({"10kgrr10", "11kgrr10", "C00001", "City10Custom", "W00001"}));
  Q_UNUSED(stays);
}

TEST_F(CityTest, NumbersSettleAfterALoad) {
  const int numbers[] = {4, 4, -3, 2, RadarProducts::kMaxCityNumber + 1, 0};
  for (const int n : numbers) MakeCity(kMuskegon)->CityNumber = n;
  Touch(Radar, {"4kgrr10", "5kgrr10", "City6Custom", "2kgrr10", "9kgrr10"});
  testsupport::ClearLog();
  cCity::SettleCityNumbers(app().arrCity);
  QList<int> settled;
  for (const auto& city : app().arrCity) settled << city->CityNumber;
  EXPECT_EQ(settled, QList<int>({4, 5, 6, 2, 7, 0}));
  // Files an earlier run left under a number given out now are no
  // pictures of the city that gets it.
  EXPECT_EQ(FilesIn(Radar), QStringList({"2kgrr10", "4kgrr10", "9kgrr10"}));
  EXPECT_GE(app().HighestCityNumber, 7);
  EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("now has 5")));

  // At the top of the range the lowest free number is taken.
  TearDown();
  SetUp();
  MakeCity(kMuskegon)->CityNumber = RadarProducts::kMaxCityNumber;
  MakeCity(kMuskegon)->CityNumber = RadarProducts::kMaxCityNumber;
  MakeCity(kMuskegon)->CityNumber = 0;
  cCity::SettleCityNumbers(app().arrCity);
  EXPECT_EQ(app().arrCity[1]->CityNumber, 1);
}

TEST_F(CityTest, ANewCityNeverFindsFilesLeftUnderItsNumber) {
  for (int i = 0; i < 3; ++i) MakeCity(kMuskegon, i);
  // Left by a city an earlier run removed.
  Touch(Radar, {"3kgrr10", "City3Custom", "2kgrr10"});
  app().NewCity("miz050", "KMKG", "New", "KGRR", "ZZZ", "MIC121", 0, false, "0", "0", "", false);
  EXPECT_EQ(app().arrCity.last()->CityNumber, 3);
  EXPECT_EQ(FilesIn(Radar), QStringList({"2kgrr10"}));

  // No number past the range: the lowest free one instead.
  TearDown();
  SetUp();
  MakeCity(kMuskegon, 0);
  MakeCity(kMuskegon, RadarProducts::kMaxCityNumber);
  app().NewCity("miz050", "KMKG", "New", "KGRR", "ZZZ", "MIC121", 0, false, "0", "0", "", false);
  EXPECT_EQ(app().arrCity.last()->CityNumber, 1);
  EXPECT_EQ(cCity::FreeCityNumber(app().arrCity, -1), 2);
}

TEST_F(CityTest, AFullCityListTakesNoNewCity) {
  QStringList alerts;
  shell.on.ShowAlert = [&](const QString& m, const QString& e) {
    alerts << m + QLatin1Char(' ') + e;
  };
  testsupport::ClearLog();
  auto& list = app().arrCity;
  list.reserve(GlobalStuff::kMaxCities);
  for (int i = 0; i < GlobalStuff::kMaxCities; ++i) {
    auto city = std::make_shared<cCity>();
    city->CityNumber = i;
    list.append(city);
  }
  app().NewCity("miz050", "KMKG", "One Too Many", "KGRR", "ZZZ", "MIC121", 0, false, "0", "0", "",
                false);
  EXPECT_EQ(list.size(), GlobalStuff::kMaxCities);
  ASSERT_EQ(alerts.size(), 1);
  EXPECT_TRUE(alerts[0].contains(QStringLiteral("at most 5000 cities"))) << alerts[0].toStdString();
  EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("\"One Too Many\" not added")));

  list.removeLast();
  app().NewCity("miz050", "KMKG", "Fits", "KGRR", "ZZZ", "MIC121", 0, false, "0", "0", "", false);
  EXPECT_EQ(list.size(), GlobalStuff::kMaxCities);
  EXPECT_EQ(list.last()->Title, QStringLiteral("Fits"));
  EXPECT_EQ(alerts.size(), 1);
  shell.on.ShowAlert = {};
}

} // namespace

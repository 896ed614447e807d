#include "city/TrendData.h"

#include "app/GlobalStuff.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString CR = QStringLiteral("\r");

QString lines(const QStringList& l) { return l.join(CR); }

QString when(const std::optional<Date>& d) { return d ? d->SQLDateTime() : QStringLiteral("none"); }

class Trend : public ::testing::Test {
protected:
  void SetUp() override {
    // Mid-August, UTC; the program converts to local time by default.
    Clock::Set(2026, 8, 15, 12, 0, 0, 0);
    GlobalStuff::UTCConvertOK = false;
    GlobalStuff::UTCOffset = -300;
  }
  void TearDown() override {
    Clock::Clear();
    GlobalStuff::UTCConvertOK = true;
    GlobalStuff::UTCOffset = -300;
  }
};

void expectAllMissing(const TrendData& t) {
  EXPECT_EQ(t.TrendMax6, kMissingValue);
  EXPECT_EQ(t.TrendMin6, kMissingValue);
  EXPECT_EQ(t.TrendMax24, kMissingValue);
  EXPECT_EQ(t.TrendMin24, kMissingValue);
  EXPECT_EQ(t.Trace3, -1);
  EXPECT_EQ(t.Trace6, -1);
  EXPECT_EQ(t.Trace24, -1);
  EXPECT_FALSE(t.TrendDate6);
  EXPECT_FALSE(t.TrendDate24);
  EXPECT_FALSE(t.Trace3Date);
  EXPECT_FALSE(t.Trace6Date);
  EXPECT_FALSE(t.Trace24Date);
  EXPECT_TRUE(t.TrendTable.isEmpty());
  EXPECT_EQ(t.TableMin, 999);
  EXPECT_EQ(t.TableMax, kMissingValue);
}

// A full text: every summary line and three rows given oldest first.
const QString kFull = lines({
    QStringLiteral("81 (27)#64 (18)#x#8|133"),
    QStringLiteral("85 (29)#60 (16)#x#8|110"),
    QStringLiteral("0.12 in#x#8|130"),
    QStringLiteral("0.30#x#8|127"),
    QStringLiteral("T#x#8|109"),
    QStringLiteral("a:b:8|130:70 (21):60 (16):30.01 (1016):SW 10:Clear:extra#"
                   "a:b:8|131:72 (22):61 (16):30.02 (1017):S 12:Haze#"
                   "a:b:8|132:75 (24):62 (17):30.03 (1017):S 14:Light Rain"),
    QStringLiteral("after the table"),
});

} // namespace

TEST_F(Trend, FullTextFillsEveryField) {
  TrendData t;
  t.BreakItDown(kFull);
  EXPECT_EQ(t.TrendMax6, 81);
  EXPECT_EQ(t.TrendMin6, 64);
  EXPECT_EQ(when(t.TrendDate6), QStringLiteral("2026-08-06 12:55:00"));
  EXPECT_EQ(t.TrendMax24, 85);
  EXPECT_EQ(t.TrendMin24, 60);
  EXPECT_EQ(when(t.TrendDate24), QStringLiteral("2026-08-05 13:55:00"));
  EXPECT_DOUBLE_EQ(t.Trace3, 0.12);
  EXPECT_EQ(when(t.Trace3Date), QStringLiteral("2026-08-06 09:55:00"));
  EXPECT_DOUBLE_EQ(t.Trace6, 0.30);
  EXPECT_EQ(when(t.Trace6Date), QStringLiteral("2026-08-06 06:55:00"));
  EXPECT_EQ(t.Trace24, 0);
  EXPECT_EQ(when(t.Trace24Date), QStringLiteral("2026-08-05 12:55:00"));

  ASSERT_EQ(t.TrendTable.size(), 3);
  const TrendEntry& newest = t.TrendTable.at(0);
  EXPECT_EQ(when(newest.TrendTime), QStringLiteral("2026-08-06 12:00:00"));
  EXPECT_EQ(newest.TrendTemp, 75);
  EXPECT_EQ(newest.TrendDew, 62);
  EXPECT_DOUBLE_EQ(newest.TrendPressure, 30.03);
  EXPECT_EQ(newest.TrendWind, QStringLiteral("S 14"));
  EXPECT_EQ(newest.TrendWeather, QStringLiteral("Light Rain"));
  EXPECT_EQ(t.TrendTable.at(1).TrendTemp, 72);
  // Fields after the eighth are not part of the weather.
  EXPECT_EQ(t.TrendTable.at(2).TrendWeather, QStringLiteral("Clear"));
  EXPECT_EQ(t.TableMin, 70);
  EXPECT_EQ(t.TableMax, 75);

  // Nothing of an earlier parse survives.
  t.BreakItDown(QString());
  expectAllMissing(t);
}

TEST_F(Trend, EmptyAndShortTexts) {
  TrendData fresh;
  EXPECT_EQ(fresh.TableMin, 999);
  EXPECT_EQ(fresh.TableMax, kMissingValue);

  TrendData t;
  t.BreakItDown(QString());
  expectAllMissing(t);

  // Only two lines: the extremes are read, the rest is missing.
  t.BreakItDown(lines(
      {QStringLiteral("81 (27)#64 (18)#x#7|133"), QStringLiteral("85 (29)#60 (16)#x#7|110")}));
  EXPECT_EQ(t.TrendMax6, 81);
  EXPECT_EQ(t.TrendMin24, 60);
  EXPECT_TRUE(t.TrendDate24);
  EXPECT_EQ(t.Trace3, -1);
  EXPECT_EQ(t.Trace6, -1);
  EXPECT_EQ(t.Trace24, -1);
  EXPECT_FALSE(t.Trace3Date || t.Trace6Date || t.Trace24Date);
  EXPECT_TRUE(t.TrendTable.isEmpty());
  EXPECT_EQ(t.TableMin, 999);
  EXPECT_EQ(t.TableMax, kMissingValue);

  // Line ends only: six empty lines.
  t.BreakItDown(QString(7, QChar(13)));
  expectAllMissing(t);
}

TEST_F(Trend, SixHourLineReadInAugust) {
  const QString line = QStringLiteral("81 (27)#64 (18)#x#7|133");
  TrendData t;
  t.BreakItDown(line);
  EXPECT_EQ(t.TrendMax6, 81);
  EXPECT_EQ(t.TrendMin6, 64);
  EXPECT_EQ(when(t.TrendDate6), QStringLiteral("2026-07-06 12:55:00"));

  GlobalStuff::UTCConvertOK = true;
  t.BreakItDown(line);
  EXPECT_EQ(when(t.TrendDate6), QStringLiteral("2026-07-06 07:55:00"));
}

TEST_F(Trend, ValueWithBracket) {
  const struct {
    const char* field;
    double value;
  } cases[] = {
      {"72", -999},     {" 72.5 (22.5)", 72.5}, {"(22)", 0},  {"", -999},
      {"-3 (-19)", -3}, {"x (5)", 0},           {"72 (", 72}, {"  81(27) (x)", 81},
  };
  for (const auto& c : cases) {
    TrendData t;
    t.BreakItDown(QString::fromLatin1(c.field) + QStringLiteral("#") +
                  QString::fromLatin1(c.field));
    EXPECT_EQ(t.TrendMax6, c.value) << c.field;
    EXPECT_EQ(t.TrendMin6, c.value) << c.field;
  }
}

TEST_F(Trend, PrecipitationFirstWord) {
  const struct {
    const char* field;
    double value;
  } cases[] = {
      {"0.12 in", 0.12}, {"T", 0}, {"", -1}, {" 0.12", -1}, {"0.5", 0.5}, {"0.00 in", 0},
  };
  for (const auto& c : cases) {
    TrendData t;
    const QString line = QString::fromLatin1(c.field) + QStringLiteral("#x#8|100");
    t.BreakItDown(lines({QString(), QString(), line, line, line}));
    EXPECT_DOUBLE_EQ(t.Trace3, c.value) << c.field;
    EXPECT_DOUBLE_EQ(t.Trace6, c.value) << c.field;
    EXPECT_DOUBLE_EQ(t.Trace24, c.value) << c.field;
    // The date does not depend on the total.
    EXPECT_EQ(when(t.Trace24Date), QStringLiteral("2026-08-05 03:55:00")) << c.field;
  }
}

TEST_F(Trend, RowsNewestFirstEqualTimesInTextOrder) {
  auto row = [](const char* time, const char* weather) {
    return QStringLiteral("x:y:%1:70 (21):::W 5:%2")
        .arg(QLatin1String(time), QLatin1String(weather));
  };
  const struct {
    QStringList rows;
    QStringList order;
  } cases[] = {
      // Oldest first ends newest first.
      {{row("8|1", "a"), row("8|2", "b"), row("8|3", "c")}, {"c", "b", "a"}},
      // Already newest first stays.
      {{row("8|3", "a"), row("8|2", "b"), row("8|1", "c")}, {"a", "b", "c"}},
      // Equal times keep the order of the text, around older and newer rows.
      {{row("8|2", "a"), row("8|1", "b"), row("8|2", "c"), row("8|3", "d"), row("8|2", "e")},
       {"d", "a", "c", "e", "b"}},
      // A later row goes to the front; the months order across the year end.
      {{row("12|5", "dec"), row("8|1", "aug"), row("1|0", "jan")}, {"aug", "jan", "dec"}},
  };
  for (const auto& c : cases) {
    TrendData t;
    t.BreakItDown(lines({{}, {}, {}, {}, {}, c.rows.join(QLatin1Char('#'))}));
    QStringList got;
    for (const TrendEntry& e : t.TrendTable) got << e.TrendWeather;
    EXPECT_EQ(got, c.order) << c.rows.join(QLatin1Char('#')).toStdString();
  }
}

TEST_F(Trend, DroppedRowsAndTableExtremes) {
  TrendData t;
  t.BreakItDown(lines({{},
                       {},
                       {},
                       {},
                       {},
                       QStringLiteral("x:y:8|1:70 (21):::W 5:kept#"
                                      "x:y:8|2:72:::W 5:no bracket#"      // dropped, not counted
                                      "x:y::90 (32):::W 5:no time#"       // dropped, counted
                                      "x:y:13|2:20 (-7):::W 5:bad month#" // dropped, counted
                                      "x:y:8|3:-999 (x):::W 5:missing#"   // dropped, counted
                                      "x:y:8|4:65 (18):::W 5:kept too#")}));
  ASSERT_EQ(t.TrendTable.size(), 2);
  EXPECT_EQ(t.TrendTable.at(0).TrendWeather, QStringLiteral("kept too"));
  EXPECT_EQ(t.TrendTable.at(1).TrendWeather, QStringLiteral("kept"));
  EXPECT_EQ(t.TableMin, -999);
  EXPECT_EQ(t.TableMax, 90);

  // A trailing "#" makes an empty last row, which is dropped.
  t.BreakItDown(lines({{}, {}, {}, {}, {}, QStringLiteral("x:y:8|1:70 (21):::W 5:kept#")}));
  ASSERT_EQ(t.TrendTable.size(), 1);
  EXPECT_EQ(t.TableMin, 70);
  EXPECT_EQ(t.TableMax, 70);

  // No bracketed temperature anywhere: the extremes stay missing.
  t.BreakItDown(lines({{}, {}, {}, {}, {}, QStringLiteral("x:y:8|1:70:::W 5#:::#")}));
  EXPECT_TRUE(t.TrendTable.isEmpty());
  EXPECT_EQ(t.TableMin, 999);
  EXPECT_EQ(t.TableMax, kMissingValue);

  // Only the sixth line is the table.
  t.BreakItDown(lines({{}, {}, {}, {}, {}, {}, QStringLiteral("x:y:8|1:70 (21):::W 5:late")}));
  EXPECT_TRUE(t.TrendTable.isEmpty());
  EXPECT_EQ(t.TableMin, 999);
}

TEST(TrendDates, DecodeTraceDate) {
  const struct {
    // Clock: local date and hour, offset in minutes.
    int y, mo, d, h, clockOffset;
    bool convert;
    int utcOffset;
    const char* text;
    bool flag;
    const char* expected;
  } cases[] = {
      // clang-format off
      {2026, 8, 15, 12, 0, false, 0, "1|0", false, "2026-01-01 00:00:00"},
      {2026, 8, 15, 12, 0, false, 0, "2|700", false, "2026-03-02 04:00:00"},   // carries past February
      {2028, 8, 15, 12, 0, false, 0, "2|700", false, "2028-03-01 04:00:00"},   // leap year
      {2026, 12, 20, 12, 0, true, -300, "12|317", false, "2026-12-14 00:00:00"},
      {2026, 12, 20, 12, 0, true, -300, "12|317", true, "2026-12-13 23:55:00"},
      {2026, 12, 20, 12, 0, true, 330, "12|317", false, "2026-12-14 10:30:00"},
      {2026, 12, 20, 12, 0, false, -300, "12|317", false, "2026-12-14 05:00:00"},
      {2027, 1, 1, 12, 0, false, 0, "12|743", false, "2026-12-31 23:00:00"},   // the year before
      {2026, 8, 15, 12, 0, false, 0, "9|0", false, "2025-09-01 00:00:00"},     // later month: last year
      {2026, 8, 15, 12, 0, false, 0, "8|0", false, "2026-08-01 00:00:00"},     // this month
      // The year and month are those of UTC, not of the local clock.
      {2027, 1, 1, 0, 60, false, 0, "1|0", false, "2026-01-01 00:00:00"},      // UTC still 2026-12-31
      {2026, 12, 31, 20, -300, false, 0, "12|0", false, "2026-12-01 00:00:00"},// UTC already 2027-01-01
      // Fractions are cut off.
      {2026, 8, 15, 12, 0, false, 0, "7.9|133.9", false, "2026-07-06 13:00:00"},
      {2026, 8, 15, 12, 0, false, 0, " 7| 133", false, "2026-07-06 13:00:00"},
      {2026, 8, 15, 12, 0, false, 0, "7|-5", false, "2026-06-30 19:00:00"},
      {2026, 8, 15, 12, 0, false, 0, "7|133|9", false, "2026-07-06 13:00:00"},
      {2026, 8, 15, 12, 0, false, 0, "7|x", false, "2026-07-01 00:00:00"},
      // No date.
      {2026, 8, 15, 12, 0, false, 0, "", true, "none"},
      {2026, 8, 15, 12, 0, false, 0, "7", false, "none"},
      {2026, 8, 15, 12, 0, false, 0, "7|", false, "none"},
      {2026, 8, 15, 12, 0, false, 0, "7|  ", false, "none"},
      {2026, 8, 15, 12, 0, false, 0, "0|5", false, "none"},
      {2026, 8, 15, 12, 0, false, 0, "0.9|5", false, "none"},
      {2026, 8, 15, 12, 0, false, 0, "13|5", false, "none"},
      {2026, 8, 15, 12, 0, false, 0, "-1|5", false, "none"},
      {2026, 8, 15, 12, 0, false, 0, "x|5", false, "none"},
      {2026, 8, 15, 12, 0, false, 0, "|5", false, "none"},
      {2026, 8, 15, 12, 0, false, 0, "7|1e300", false, "none"},
      {2026, 8, 15, 12, 0, false, 0, "7|-99999999999", false, "none"},
      // clang-format on
  };
  for (const auto& c : cases) {
    Clock::Set(c.y, c.mo, c.d, c.h, 0, 0, c.clockOffset);
    GlobalStuff::UTCConvertOK = c.convert;
    GlobalStuff::UTCOffset = c.utcOffset;
    EXPECT_EQ(when(TrendData::DecodeTraceDate(QString::fromLatin1(c.text), c.flag)),
              QString::fromLatin1(c.expected))
        << c.text << " at " << c.y << "-" << c.mo << "-" << c.d << " " << c.h << "h";
  }
  Clock::Clear();
  GlobalStuff::UTCConvertOK = true;
  GlobalStuff::UTCOffset = -300;
}

// A text of far more rows than a trend file holds: the newest rows are kept,
// newest first, and the extremes still count every row.
TEST_F(Trend, ManyRowsKeepTheNewest) {
  const int total = 5000;
  QStringList rows;
  // Oldest first, an hour apart; the coldest row is the oldest one.
  for (int i = 0; i < total; ++i)
    rows << QStringLiteral("x:y:8|%1:%2 (0):::W 5:row %3").arg(i).arg(i == 0 ? -40 : 70).arg(i);
  TrendData t;
  t.BreakItDown(lines({{}, {}, {}, {}, {}, rows.join(QLatin1Char('#'))}));
  ASSERT_EQ(t.TrendTable.size(), TrendData::kMaxRows);
  for (qsizetype k = 0; k < t.TrendTable.size(); ++k)
    ASSERT_EQ(t.TrendTable.at(k).TrendWeather, QStringLiteral("row %1").arg(total - 1 - k));
  EXPECT_EQ(t.TableMin, -40);
  EXPECT_EQ(t.TableMax, 70);

  // Newest rows spread over the text, with equal times: still the newest,
  // equal times in text order.
  QStringList mixed;
  for (int i = 0; i < total; ++i)
    mixed << QStringLiteral("x:y:8|%1:70 (21):::W 5:%2").arg(i % 2 ? 600 : i % 500).arg(i);
  t.BreakItDown(lines({{}, {}, {}, {}, {}, mixed.join(QLatin1Char('#'))}));
  ASSERT_EQ(t.TrendTable.size(), TrendData::kMaxRows);
  for (qsizetype k = 0; k < t.TrendTable.size(); ++k)
    ASSERT_EQ(t.TrendTable.at(k).TrendWeather, QString::number(2 * k + 1));
}

// Lines of nothing but separators give no row, whichever line they fill.
TEST_F(Trend, SeparatorFloodsGiveNothing) {
  const qsizetype n = 2 * 1024 * 1024;
  for (const QChar sep : {QLatin1Char('#'), QLatin1Char(':'), QLatin1Char('|')}) {
    const QString flood(n, sep);
    for (int line = 0; line < 6; ++line) {
      QStringList l = {{}, {}, {}, {}, {}, {}};
      l[line] = flood;
      TrendData t;
      t.BreakItDown(lines(l));
      SCOPED_TRACE(line);
      EXPECT_TRUE(t.TrendTable.isEmpty());
      EXPECT_EQ(t.TableMin, 999);
      EXPECT_EQ(t.TableMax, kMissingValue);
      // Only "#" leaves every field empty; a word of ":" or "|" reads as 0.
      if (sep == QLatin1Char('#')) expectAllMissing(t);
    }
  }
}

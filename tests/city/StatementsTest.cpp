/*
 * Checks how a weather page is cut into statements, sorted into flood, thunderstorm, tornado,
 * special and non-alert lists, dated by expiry and compared with an earlier parse. Test pages come
 * from small built blocks or from fixture files and go through one parse helper, which reads the
 * current time from a clock shared by the whole program. That clock must therefore be set before a
 * page is parsed, because whether a statement is kept depends on it. Each kind has a text list and
 * a date list, and the same index in both belongs to the same statement.
 */
#include "city/Statements.h"

#include "TestSupport.h"
#include "platform/Date.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

using Statements::StatementLists;

namespace {

// The clock of these tests: 2026-03-15 12:00 UTC, on a computer at
// `offsetMinutes` from UTC.
void setUtcClock(int year, int month, int day, int hour, int minute, int second,
                 int offsetMinutes = 0) {
  const QDateTime utc(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
  // Clock::Set takes the local wall time together with its offset, so the UTC time is shifted
  // first. 03:04:59 UTC at offset 540 is stored as 12:04:59, and taking the offset off again gives
  // back the UTC time the test asked for.
  Clock::Set(utc.addSecs(qint64(offsetMinutes) * 60), offsetMinutes);
}

class StatementsTest : public ::testing::Test {
protected:
  void SetUp() override { setUtcClock(2026, 3, 15, 12, 0, 0); }
  // The clock is global, so a fixed time left behind would reach tests that run later in the same
  // process.
  void TearDown() override { Clock::Clear(); }

  // The last two arguments change places on the way: this helper takes exclude before convert,
  // while Statements::Parse takes convert before exclude. The time is read anew on each call, so a
  // test can move the clock between two parses.
  static StatementLists parse(const QString& page, bool exclude = false, bool convert = true) {
    return Statements::Parse(page, Statements::UTCNow(), convert, exclude);
  }
  // A page as the download socket hands it over: line ends made CR.
  static QString fixture(const QString& name) {
    return txt::ToCR(QString::fromLatin1(testsupport::ReadFile(
        testsupport::FixturePath(QStringLiteral("city/statements/") + name))));
  }
  // The text goes in unescaped, so markup inside it would count as page markup. The closing tag of
  // the heading and the opening tag of the text must stay adjacent, because together they are the
  // marker without which a page yields nothing.
  static QString block(const QString& heading, const QString& text) {
    return QStringLiteral("<h3>") + heading + QStringLiteral("</h3><pre>") + text +
           QStringLiteral("</pre><hr>\n");
  }
  static QString utc(const Date& d) { return d.SQLDateTime(); }
};

// Which kind a one-statement page went to.
QString kindOf(const StatementLists& s) {
  // Every list is looked at, not just the first filled one, so a statement that landed in two
  // lists shows up as "flood,tornado" and fails the comparison. A dropped statement gives an empty
  // string.
  QStringList kinds;
  if (!s.FloodStatements.isEmpty()) kinds << QStringLiteral("flood");
  if (!s.TStormString.isEmpty()) kinds << QStringLiteral("thunderstorm");
  if (!s.TornadoString.isEmpty()) kinds << QStringLiteral("tornado");
  if (!s.SpecialStatements.isEmpty()) kinds << QStringLiteral("special");
  if (!s.NonAlertStatements.isEmpty()) kinds << QStringLiteral("non-alert");
  return kinds.join(QLatin1Char(','));
}

} // namespace

TEST_F(StatementsTest, KindsByHeadingInTheirOrder) {
  struct Case {
    const char* heading;
    bool exclude;
    const char* kind;
  };
  // Headings match by a word in any letter case, and the order of the checks decides when two
  // words fit: flood wins over tornado, and thunderstorm wins over tornado. A heading with none of
  // these words is special. Excluding moves only the outlook and the short term forecast to the
  // non-alert list, so "Wind Advisory" stays special.
  const Case cases[] = {
      {"Flash Flood Warning", false, "flood"},
      {"Severe Thunderstorm Watch", false, "thunderstorm"},
      {"Tornado Warning", false, "tornado"},
      {"Special Weather Statement", false, "special"},
      {"flood watch", false, "flood"},
      {"THUNDERSTORM AND TORNADO WATCH", false, "thunderstorm"},
      {"TORNADO AND FLOOD EMERGENCY", false, "flood"},
      {"Hazardous Weather Outlook", false, "special"},
      {"Short Term Forecast", false, "special"},
      {"Hazardous Weather Outlook", true, "non-alert"},
      {"SHORT TERM FORECAST", true, "non-alert"},
      {"Wind Advisory", true, "special"},
  };
  for (const Case& c : cases) {
    // The code 151800 means day 15, 18:00 UTC, six hours after the test clock. An expired code
    // would drop the statement and leave no kind to compare.
    const StatementLists s =
        parse(block(QString::fromLatin1(c.heading), QStringLiteral("TXZ205-151800-")), c.exclude);
    EXPECT_EQ(kindOf(s), QString::fromLatin1(c.kind)) << c.heading << " exclude=" << c.exclude;
  }
}

TEST_F(StatementsTest, FixtureWithEveryKind) {
  const QString page = fixture(QStringLiteral("each-kind.html"));
  const StatementLists s = parse(page);
  // The sizes are asserted rather than expected, since indexing an empty list on the next line
  // would end the whole test run.
  ASSERT_EQ(s.FloodStatements.size(), 1);
  EXPECT_TRUE(s.FloodStatements[0].startsWith(QStringLiteral("Flash Flood Warning|FLASH FLOOD")));
  EXPECT_EQ(utc(s.FloodExpDate[0]), QStringLiteral("2026-03-15 16:00:00"));
  ASSERT_EQ(s.TStormString.size(), 1);
  EXPECT_EQ(utc(s.TStormExpDate[0]), QStringLiteral("2026-03-15 19:00:00"));
  ASSERT_EQ(s.TornadoString.size(), 1);
  EXPECT_EQ(utc(s.TornadoExpDate[0]), QStringLiteral("2026-03-15 13:30:00"));
  // Page order reversed: the short-term forecast came last.
  ASSERT_EQ(s.SpecialStatements.size(), 3);
  EXPECT_TRUE(s.SpecialStatements[0].startsWith(QStringLiteral("Short Term Forecast|")));
  EXPECT_TRUE(s.SpecialStatements[1].startsWith(QStringLiteral("Hazardous Weather Outlook|")));
  EXPECT_TRUE(s.SpecialStatements[2].startsWith(QStringLiteral("Special Weather Statement|")));
  // The outlook's date sits at index 1 like its text, which shows that both lists are filled in
  // the same order.
  EXPECT_EQ(utc(s.SpecialExpDate[1]), QStringLiteral("2026-03-16 05:00:00"));
  EXPECT_TRUE(s.NonAlertStatements.isEmpty());

  const StatementLists excluded = parse(page, true);
  // The three special statements of the first parse now divide into one that stays and two
  // non-alert ones, so none is lost or listed twice.
  EXPECT_EQ(excluded.SpecialStatements.size(), 1);
  EXPECT_EQ(excluded.NonAlertStatements.size(), 2);
  EXPECT_EQ(excluded.NonAlertExpDate.size(), 2);

  // With the conversion off the feature is off: all ten lists stay empty.
  EXPECT_TRUE(parse(page, false, false).IsEmpty());
  EXPECT_TRUE(parse(page, true, false).NonAlertExpDate.isEmpty());
}

// The newest entry is put at index 0 of both lists, so the page order A, B, C comes out as C, B,
// A. Adding a text at the front but its date at the end would pair C with the expiry of A.
TEST_F(StatementsTest, EntriesGoInAtTheFrontWithTheirExpiries) {
  const StatementLists s = parse(fixture(QStringLiteral("several-floods.html")));
  ASSERT_EQ(s.FloodStatements.size(), 3);
  ASSERT_EQ(s.FloodExpDate.size(), 3);
  EXPECT_TRUE(s.FloodStatements[0].startsWith(QStringLiteral("Flood Advisory|C: ")));
  EXPECT_TRUE(s.FloodStatements[1].startsWith(QStringLiteral("Flood Watch|B: ")));
  EXPECT_TRUE(s.FloodStatements[2].startsWith(QStringLiteral("Flood Warning|A: ")));
  EXPECT_EQ(utc(s.FloodExpDate[0]), QStringLiteral("2026-03-15 13:15:00"));
  EXPECT_EQ(utc(s.FloodExpDate[1]), QStringLiteral("2026-03-15 23:00:00"));
  EXPECT_EQ(utc(s.FloodExpDate[2]), QStringLiteral("2026-03-16 12:00:00"));
}

TEST_F(StatementsTest, EntryIsTitleCaseHeadingBarAndTrimmedText) {
  // Two blanks, CR, LF in front and LF, blank behind go; the line ends
  // inside stay, and so does a "|" in the text.
  const QString text = QStringLiteral("  \r\nLINE ONE -151800-\r\nA | B\n ");
  // Only the outer white space of the text is trimmed. The first "|" of an entry ends the heading
  // here, and the later one in "A | B" is plain text.
  StatementLists s = parse(block(QStringLiteral("FLASH FLOOD WARNING"), text));
  ASSERT_EQ(s.FloodStatements.size(), 1);
  EXPECT_EQ(s.FloodStatements[0], QStringLiteral("Flash Flood Warning|LINE ONE -151800-\r\nA | B"));

  // The heading is not trimmed, and an empty heading still gives "|".
  s = parse(block(QStringLiteral(" Flood Watch "), QStringLiteral("-151800-")));
  ASSERT_EQ(s.FloodStatements.size(), 1);
  EXPECT_EQ(s.FloodStatements[0], QStringLiteral(" Flood Watch |-151800-"));
  s = parse(block(QString(), QStringLiteral("X -151800-")));
  // An empty heading contains none of the alert words, so the statement falls through to the
  // special list instead of being dropped.
  ASSERT_EQ(s.SpecialStatements.size(), 1);
  EXPECT_EQ(s.SpecialStatements[0], QStringLiteral("|X -151800-"));
}

TEST_F(StatementsTest, ExpiryCodes) {
  struct Case {
    const char* text;
    const char* expiry; // nullptr: dropped
  };
  // A code is exactly six ASCII digits between dashes, read as day, hour and minute. A run of five
  // or seven digits is no code, so the search goes on and "-1234567- THEN -151800-" still finds
  // 18:00. Six digits do end the search even when out of range, so "-991200-" drops the statement
  // although a good code follows.
  const Case cases[] = {
      {"TXZ205-151400-151800-", "2026-03-15 14:00:00"}, // the first code counts
      {"-12345- FIVE DIGITS", nullptr},
      {"-1234567- SEVEN DIGITS", nullptr},
      {"-1234567- THEN -151800-", "2026-03-15 18:00:00"},
      {"NO CODE AT ALL", nullptr},
      {"-321200- DAY 32", nullptr},
      {"-001200- DAY 0", nullptr},
      {"-152400- HOUR 24", nullptr},
      {"-151260- MINUTE 60", nullptr},
      // Out of range is no expiry code, and only the first code counts.
      {"-991200- THEN -151800-", nullptr},
      // Digits of another script are not ASCII digits.
      {"-\u0661\u0665\u0661\u0664\u0660\u0660-", nullptr},
  };
  for (const Case& c : cases) {
    const StatementLists s =
        parse(block(QStringLiteral("Flood Warning"), QString::fromUtf8(c.text)));
    if (!c.expiry) {
      EXPECT_TRUE(s.FloodStatements.isEmpty()) << c.text;
      continue;
    }
    ASSERT_EQ(s.FloodExpDate.size(), 1) << c.text;
    EXPECT_EQ(utc(s.FloodExpDate[0]), QString::fromLatin1(c.expiry)) << c.text;
  }
}

// A code names no month, so the expiry is the matching day nearest to now, and the statement is
// dropped if that moment has passed. On 30 January the code 010600 is 1 February, two days ahead,
// and not 1 January, 29 days back.
TEST_F(StatementsTest, ExpiryNearestMonthOnTheUtcClock) {
  struct Case {
    int y, mo, d, h, mi, s;
    const char* code;
    const char* expiry; // nullptr: dropped
  };
  // Close calls are decided by hours. From 30 April 12:00, 31 March 06:00 lies 30 days 6 hours
  // back and 31 May 06:00 lies 30 days 18 hours ahead, so March wins and the statement is dropped.
  // From 28 February 2027 12:00, 29 January is 30 days 6 hours back but 29 March only 28 days 18
  // hours ahead, so March is kept.
  const Case cases[] = {
      {2026, 1, 31, 10, 0, 0, "-010600-", "2026-02-01 06:00:00"},
      {2025, 12, 31, 10, 0, 0, "-010600-", "2026-01-01 06:00:00"},
      {2026, 1, 30, 12, 0, 0, "-010600-", "2026-02-01 06:00:00"},
      {2026, 3, 15, 12, 0, 0, "-151400-", "2026-03-15 14:00:00"},
      // Expired on an earlier day: dropped, not dated a month ahead.
      {2026, 3, 15, 12, 0, 0, "-101200-", nullptr},
      {2026, 3, 1, 0, 30, 0, "-282359-", nullptr},
      // The current minute is kept, the next drops it.
      {2026, 3, 15, 12, 0, 59, "-151200-", "2026-03-15 12:00:00"},
      {2026, 3, 15, 12, 1, 0, "-151200-", nullptr},
      // A month without day 31 offers no candidate: April has none, so the
      // nearest 31st is in March or May.
      {2026, 4, 30, 12, 0, 0, "-310600-", nullptr},
      {2026, 4, 2, 12, 0, 0, "-310600-", nullptr},
      {2026, 4, 20, 12, 0, 0, "-310600-", nullptr},
      {2026, 5, 30, 12, 0, 0, "-310600-", "2026-05-31 06:00:00"},
      // 29 February only in a leap year.
      {2028, 2, 28, 12, 0, 0, "-290600-", "2028-02-29 06:00:00"},
      {2027, 2, 28, 12, 0, 0, "-290600-", "2027-03-29 06:00:00"},
  };
  // The same results whatever the computer's zone: the UTC clock decides.
  for (int offset : {0, 540, -300}) {
    for (const Case& c : cases) {
      // Offset -300 turns 1 March 00:30 UTC into 28 February 19:30 local time. Code 282359 would
      // still look valid on the local clock, but it is 31 minutes past in UTC.
      setUtcClock(c.y, c.mo, c.d, c.h, c.mi, c.s, offset);
      const StatementLists s =
          parse(block(QStringLiteral("Tornado Warning"), QString::fromLatin1(c.code)));
      // Several rows share a code and each row runs at three offsets, so the code alone would not
      // tell which case failed.
      const QString label = QStringLiteral("%1-%2-%3 %4:%5:%6 %7 offset %8")
                                .arg(c.y)
                                .arg(c.mo)
                                .arg(c.d)
                                .arg(c.h)
                                .arg(c.mi)
                                .arg(c.s)
                                .arg(QString::fromLatin1(c.code))
                                .arg(offset);
      if (!c.expiry) {
        EXPECT_TRUE(s.TornadoString.isEmpty()) << label.toStdString();
        continue;
      }
      ASSERT_EQ(s.TornadoExpDate.size(), 1) << label.toStdString();
      EXPECT_EQ(utc(s.TornadoExpDate[0]), QString::fromLatin1(c.expiry)) << label.toStdString();
    }
  }
}

TEST_F(StatementsTest, UtcNowIsTheClockLessItsOffsetWithoutSeconds) {
  setUtcClock(2026, 1, 1, 3, 4, 59, 540);
  EXPECT_EQ(Statements::UTCNow().SQLDateTime(), QStringLiteral("2026-01-01 03:04:00"));
  // The local clock here reads 22:04:05 on 31 December 2025, so removing the offset must also
  // carry over the day, month and year.
  setUtcClock(2026, 1, 1, 3, 4, 5, -300);
  EXPECT_EQ(Statements::UTCNow().SQLDateTime(), QStringLiteral("2026-01-01 03:04:00"));
}

TEST_F(StatementsTest, ChangeFlags) {
  const QString a = block(QStringLiteral("Flood Warning"), QStringLiteral("A -151800-"));
  const QString b = block(QStringLiteral("Flood Watch"), QStringLiteral("B -152000-"));
  const QString t = block(QStringLiteral("Tornado Warning"), QStringLiteral("T -151300-"));
  const QString h =
      block(QStringLiteral("Hazardous Weather Outlook"), QStringLiteral("H -160000-"));
  // Both pages are parsed with the same exclude setting, so a reported difference comes from the
  // pages and not from statements moving between lists.
  auto flags = [&](const QString& first, const QString& second, bool exclude = false) {
    return Statements::ChangedFlags(parse(first, exclude), parse(second, exclude));
  };
  const QList<int> none;

  EXPECT_EQ(flags(a + b + t, a + b + t), none);
  // The same two statements in another order count as a change, because the lists are compared
  // position by position.
  EXPECT_EQ(flags(a + b, b + a), QList<int>{8});
  // Letter case is ignored in the comparison, so a page sent again in lower case raises no flag.
  EXPECT_EQ(flags(a, a.toLower()), none);
  EXPECT_EQ(flags(a, QString(a).replace(QStringLiteral("-151800-"), QStringLiteral("-151801-"))),
            QList<int>{8});
  // Non-alert statements are not compared.
  EXPECT_EQ(
      flags(a + h, a + QString(h).replace(QStringLiteral("H -"), QStringLiteral("H2 -")), true),
      none);
  // The first parse after start: the kept copy is empty.
  EXPECT_EQ(Statements::ChangedFlags(StatementLists{}, parse(a + t)), (QList<int>{8, 7}));
  // Every alert kind changed: flood, tornado, thunderstorm, special.
  const QString s =
      block(QStringLiteral("Severe Thunderstorm Warning"), QStringLiteral("-151900-"));
  const QString w = block(QStringLiteral("Wind Advisory"), QStringLiteral("-151900-"));
  EXPECT_EQ(flags(QString(), a + t + s + w), (QList<int>{8, 7, 6, 5}));
}

TEST_F(StatementsTest, PageWithoutStatementMarkerEmptiesEverything) {
  const StatementLists before = parse(fixture(QStringLiteral("each-kind.html")));
  // Without a filled starting point, the change flags checked below would prove nothing.
  ASSERT_FALSE(before.TornadoString.isEmpty());
  const StatementLists after = parse(fixture(QStringLiteral("none.html")));
  EXPECT_TRUE(after.IsEmpty());
  EXPECT_TRUE(after.FloodExpDate.isEmpty() && after.SpecialExpDate.isEmpty());
  // Going from filled to empty is a change for each of the four compared kinds, while two empty
  // parses give no flag.
  EXPECT_EQ(Statements::ChangedFlags(before, after), (QList<int>{8, 7, 6, 5}));
  EXPECT_EQ(Statements::ChangedFlags(parse(QString()), after), QList<int>{});
  // Without "</h3><pre>" nothing is cut, even blocks that look whole.
  EXPECT_TRUE(parse(QStringLiteral("<h3>Flood Warning</h3>\r<pre>-151800-</pre>")).IsEmpty());
}

TEST_F(StatementsTest, CopiesInAndOutOfARecordWithTheTenFields) {
  // This struct has no tie to StatementLists; the copying works by field names alone, so the names
  // and types here must match those of the lists.
  struct Record {
    QStringList FloodStatements;
    QList<Date> FloodExpDate;
    QStringList TStormString;
    QList<Date> TStormExpDate;
    QStringList TornadoString;
    QList<Date> TornadoExpDate;
    QStringList SpecialStatements;
    QList<Date> SpecialExpDate;
    QStringList NonAlertStatements;
    QList<Date> NonAlertExpDate;
  } record;
  // Excluding is on so that the non-alert lists hold entries. They are checked directly below
  // because ChangedFlags passes over them and would miss a lost copy.
  const StatementLists parsed = parse(fixture(QStringLiteral("each-kind.html")), true);
  parsed.CopyInto(record);
  EXPECT_EQ(record.NonAlertStatements, parsed.NonAlertStatements);
  EXPECT_EQ(record.TStormExpDate, parsed.TStormExpDate);
  EXPECT_TRUE(Statements::ChangedFlags(StatementLists::From(record), parsed).isEmpty());
}

TEST_F(StatementsTest, MarkersMissingOrOutOfOrderYieldNoStatement) {
  for (const char* name : {"markers-missing.html", "markers-out-of-order.html"}) {
    // Each page also holds one whole statement, which must survive: a broken block may neither
    // become a statement nor swallow the good one.
    const StatementLists s = parse(fixture(QString::fromLatin1(name)));
    EXPECT_EQ(s.FloodStatements.size() + s.TStormString.size() + s.TornadoString.size(), 0) << name;
    ASSERT_EQ(s.SpecialStatements.size(), 1) << name;
    EXPECT_EQ(s.SpecialStatements[0],
              QStringLiteral("Special Weather Statement|GOOD STATEMENT\rTXZ205-151700-"))
        << name;
  }
  // Markers in any letter case count.
  EXPECT_EQ(
      parse(QStringLiteral("<H3>Flood Warning</H3><PRE>-151800-</Pre>")).FloodStatements.size(), 1);
}

TEST_F(StatementsTest, HugeHostilePagesEnd) {
  const qsizetype size = 16 * 1024 * 1024;
  auto repeated = [&](const QString& piece) {
    QString out;
    out.reserve(size + 64);
    // The marker comes first because a page without it yields nothing at once, and the long walk
    // meant to be tested would never start.
    out = QStringLiteral("</h3><pre>");
    while (out.size() < size) out += piece;
    return out;
  };
  // No time is asserted: a walk that is not linear would not end in the
  // lifetime of the test run.
  EXPECT_TRUE(parse(repeated(QStringLiteral("<h3>"))).IsEmpty());
  EXPECT_TRUE(parse(repeated(QStringLiteral("</pre>")) + QStringLiteral("<h3>")).IsEmpty());
  EXPECT_TRUE(parse(repeated(QStringLiteral("<h3></h3>"))).IsEmpty());
  EXPECT_TRUE(parse(repeated(QStringLiteral("-1-"))).IsEmpty());
  // Many statements: each goes in at the front without moving the others.
  QString page = QStringLiteral("</h3><pre>");
  // One block is 41 characters, so 4 * 1024 * 1024 characters hold about 102300 of them, just
  // above the 100000 checked below. A longer heading or a smaller page would break that check.
  while (page.size() < 4 * 1024 * 1024)
    page += QStringLiteral("<h3>Wind Advisory</h3><pre>-151800-</pre>");
  const StatementLists many = parse(page);
  EXPECT_EQ(many.SpecialStatements.size(), many.SpecialExpDate.size());
  EXPECT_GT(many.SpecialStatements.size(), 100000);
}

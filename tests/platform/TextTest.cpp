/*
 * Checks text helpers that search, cut, split and rewrite strings, read a leading number and write
 * a number by a pattern. Positions and field numbers start at 1, searches ignore case, and a miss
 * gives 0 or an empty text instead of an error. Numbers are read and written with a decimal point
 * even under a decimal-comma locale, which one test sets up for a single block.
 */
#include "platform/Text.h"
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>

using namespace txt;

TEST(Text, PositionsAreOneBasedAndIgnoreCase) {
  EXPECT_EQ(InStr(QStringLiteral("Light Rain"), QStringLiteral("rain")), 7);
  EXPECT_EQ(InStr(QStringLiteral("abc"), QStringLiteral("x")), 0);
  // An empty search text counts as not found, not as a match at 1.
  EXPECT_EQ(InStr(QStringLiteral("abc"), QString()), 0);
  // The search starts at position 3 but the answer counts from the start of the text: from the "c"
  // on, the next "a" is the 4th character.
  EXPECT_EQ(InStr(3, QStringLiteral("abcabc"), QStringLiteral("A")), 4);
  EXPECT_EQ(InStr(99, QStringLiteral("abc"), QStringLiteral("a")), 0);
  EXPECT_TRUE(Equals(QStringLiteral("KJFK"), QStringLiteral("kjfk")));
  EXPECT_EQ(Mid(QStringLiteral("abcdef"), 2, 3), QStringLiteral("bcd"));
  EXPECT_EQ(Mid(QStringLiteral("abcdef"), 5), QStringLiteral("ef"));
  EXPECT_EQ(Mid(QStringLiteral("abc"), 9), QString());
  EXPECT_EQ(Left(QStringLiteral("abc"), -1), QString());
  EXPECT_EQ(Right(QStringLiteral("abc"), 2), QStringLiteral("bc"));
}

TEST(Text, FieldsBetweenSeparators) {
  const QString s = QStringLiteral("KJFK 141251Z 27015G25KT");
  EXPECT_EQ(CountFields(s, QStringLiteral(" ")), 3);
  EXPECT_EQ(NthField(s, QStringLiteral(" "), 2), QStringLiteral("141251Z"));
  EXPECT_EQ(NthField(s, QStringLiteral(" "), 4), QString());
  // "a||b" has three fields with an empty second one, so an empty result does not tell an empty
  // field from a missing one.
  EXPECT_EQ(NthField(QStringLiteral("a||b"), QStringLiteral("|"), 2), QString());
  EXPECT_EQ(NthField(QStringLiteral("a||b"), QStringLiteral("|"), 3), QStringLiteral("b"));
  EXPECT_EQ(CountFields(QString(), QStringLiteral(" ")), 0);
  EXPECT_EQ(NthField(QStringLiteral("aXbxc"), QStringLiteral("x"), 3), QStringLiteral("c"));
}

TEST(Text, EditingHelpers) {
  EXPECT_EQ(ReplaceAll(QStringLiteral("a-B-b"), QStringLiteral("b"), QStringLiteral("c")),
            QStringLiteral("a-c-c"));
  EXPECT_EQ(TitleCase(QStringLiteral("FLOOD WARNING for ohio")),
            QStringLiteral("Flood Warning For Ohio"));
  EXPECT_EQ(Trim(QStringLiteral(" \t x y \t")), QStringLiteral("x y"));
  EXPECT_EQ(ToCR(QStringLiteral("a\r\nb\nc\rd")), QStringLiteral("a\rb\rc\rd"));
  // Reads as LF, CRLF, CR, CRLF, LF: five line ends become five CRs, so a pair must be taken as
  // one and not as two.
  EXPECT_EQ(ToCR(QStringLiteral("\n\r\n\r\r\n\n")), QStringLiteral("\r\r\r\r\r"));
  // Matches are taken left to right and never overlap; the replacement is
  // not searched again.
  EXPECT_EQ(ReplaceAll(QStringLiteral("aAa"), QStringLiteral("aa"), QStringLiteral("b")),
            QStringLiteral("ba"));
  EXPECT_EQ(ReplaceAll(QStringLiteral("xx"), QStringLiteral("x"), QStringLiteral("xx")),
            QStringLiteral("xxxx"));
  EXPECT_EQ(ReplaceAll(QStringLiteral("abc"), QStringLiteral("z"), QStringLiteral("y")),
            QStringLiteral("abc"));
}

TEST(Text, ValReadsTheLeadingNumberAndNeverThrows) {
  struct Case {
    const char* in;
    double out;
  } cases[] = {
      {"12", 12}, {"  -3.5abc", -3.5}, {"+7", 7}, {".5", 0.5}, {"abc", 0},      {"", 0},
      {"-", 0},   {"1e3", 1000},       {"1e", 1}, {"2.", 2},   {"1e999999", 0}, {"0015", 15},
      {"M02", 0}, {"29.92in", 29.92}};
  // Reading stops at the first character that does not fit: "1e" gives 1 because the exponent has
  // no digits. An exponent too large gives 0, not infinity.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Val(QString::fromLatin1(c.in)), c.out) << c.in;
}

// QCoreApplication adopts the user's LC_NUMERIC; the numbers of reports and
// preferences must not follow it.
TEST(Text, NumbersIgnoreTheUsersDecimalComma) {
  // Declared outside the block so that the checks run after the locale object is gone.
  double pressure = 0;
  double negative = 0;
  QString formatted;
  {
    testsupport::DecimalCommaLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "localedef could not build a decimal-comma locale";
    pressure = Val(QStringLiteral("29.92"));
    negative = Val(QStringLiteral("-0.5e1"));
    formatted = Format(29.92, QStringLiteral("###0.00"));
  }
  EXPECT_DOUBLE_EQ(pressure, 29.92);
  EXPECT_DOUBLE_EQ(negative, -5);
  EXPECT_EQ(formatted, QStringLiteral("29.92"));
}
TEST(Text, NumberPatterns) {
  struct Case {
    double value;
    // A "0" forces a digit and a "#" only allows one: 0.5 is ".5" with "-###.0", but 0.25 is
    // "00.25" with "00.00". Zero with "-###" is still "0". A value that rounds to zero loses its
    // minus, so -0.04 gives ".0". Optional decimals drop trailing zeros: 0.6000001 rounds to
    // 0.60000 and is written "0.6".
    const char* pattern;
    const char* out;
  } cases[] = {
      {72, "-###.0", "72.0"},
      {22.2222, "-###.0", "22.2"},
      {-40, "-###.0", "-40.0"},
      {0.5, "-###.0", ".5"},
      {0, "-###.0", ".0"},
      {-0.04, "-###.0", ".0"},
      {71.6, "-###", "72"},
      {22.2222, "-###", "22"},
      {0.3, "-###", "0"},
      {0, "-###", "0"},
      {-0.4, "-###", "0"},
      {-12.6, "-###", "-13"},
      {11.508, "###.0", "11.5"},
      {0.046, "###.0", ".0"},
      {1013.21, "###0", "1013"},
      {0.2, "###0", "0"},
      {29.92, "###0.00", "29.92"},
      {30, "###0.00", "30.00"},
      {9.5, "-##0.0", "9.5"},
      {0.25, "00.00", "00.25"},
      {123456.7, "-###", "123457"},
      {-98765.43, "-##0.0", "-98765.4"},
      {1e12, "###0", "1000000000000"},
      // A trailing "%" writes a percentage.
      {1.5, "#%", "150%"},
      {0.01, "#%", "1%"},
      {0.75, "#%", "75%"},
      {9.99, "#%", "999%"},
      {10, "#%", "1000%"},
      {0.001, "#%", "0%"},
      // The scale popup's comparison text and the frame label's counts.
      {0.6000001, "###0.0####", "0.6"},
      {1.0, "###0.0####", "1.0"},
      {0.75, "###0.0####", "0.75"},
      {3, "00", "03"},
      {100, "00", "100"},
      // A leading "+" signs every value; zero is never negative.
      {12, "+##0", "+12"},
      {-5, "+##0", "-5"},
      {0, "+##0", "+0"},
      {-0.4, "+##0", "+0"},
      {-999, "+##0", "-999"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Format(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.out))
        << c.value << " " << c.pattern;
}

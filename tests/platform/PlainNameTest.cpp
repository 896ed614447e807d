/*
 * Runs tables of names through two checks, a narrow one and a wider one for file names, and
 * compares both the verdict and the reason they hand back. PathInside is then tried with a name
 * that fits its folder and with input it has to refuse.
 */
#include "platform/PlainName.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* name;
  // Handed to IsPlain as its second argument: with it "x y" passes, but a blank at either end or a
  // newline is still refused.
  bool blanks;
  bool plain;
};

TEST(PlainName, AcceptsOnlyPlainNames) {
  const Case cases[] = {
      {"W00001", false, true},
      {"3klot10", false, true},
      {"City12Custom", false, true},
      {"a.b_c-d", false, true},
      {"", false, false},
      {".hidden", false, false},
      {"..", false, false},
      {"../x", false, false},
      {"a/b", false, false},
      {"a\\b", false, false},
      {"x y", false, false},
      {"x y", true, true},
      {"my alert.sh", true, true},
      {" x", true, false},
      {"x ", true, false},
      {"a\nb", true, false},
      {"Z\u00fcrich", false, false},
      {"a:b", false, false},
  };
  for (const Case& c : cases) {
    QString reason;
    EXPECT_EQ(PlainName::IsPlain(QString::fromUtf8(c.name), c.blanks, &reason), c.plain) << c.name;
    // A reason is given exactly when the name is refused.
    EXPECT_EQ(reason.isEmpty(), c.plain) << c.name;
  }
}

// What a folder listing of sounds shows, without the separators, control
// characters and leading dots that could point elsewhere.
TEST(PlainName, FileNamesAsTheSoundListOffersThem) {
  // 255 characters pass and 256 do not. The bell is a valid surrogate pair and passes, while the
  // lone half 0xD800 is refused.
  const std::pair<QString, bool> cases[] = {
      {QStringLiteral("ding (2)"), true},
      {QStringLiteral("Gl\u00f6ckchen"), true},
      {QStringLiteral("\u9234 \u266A"), true},
      {QStringLiteral("x y "), true},
      {QStringLiteral("a.b_c-d,e+f'g"), true},
      {QString::fromUtf16(u"\U0001F514 bell"), true},
      {QString(255, u'a'), true},
      {QString(256, u'a'), false},
      {QString(), false},
      {QStringLiteral(".hidden"), false},
      {QStringLiteral(".."), false},
      {QStringLiteral("a..b"), false},
      {QStringLiteral("../x"), false},
      {QStringLiteral("a/b"), false},
      {QStringLiteral("a\\b"), false},
      {QStringLiteral("a\tb"), false},
      {QStringLiteral("a\rb"), false},
      {QStringLiteral("a\x7f"), false},
      {QString(QChar(0xD800)) + QStringLiteral("x"), false},
  };
  for (const auto& [name, ok] : cases) {
    QString reason;
    EXPECT_EQ(PlainName::IsFileName(name, &reason), ok) << name.toStdString();
    EXPECT_EQ(reason.isEmpty(), ok) << name.toStdString();
  }
}

TEST(PlainName, PathStaysInsideItsFolder) {
  const auto ok =
      PlainName::PathInside(QStringLiteral("/tmp/some/Radar/"), QStringLiteral("x.png"));
  ASSERT_TRUE(ok);
  // The folder's own trailing slash is not doubled.
  EXPECT_EQ(*ok, QStringLiteral("/tmp/some/Radar/x.png"));

  QString reason;
  EXPECT_FALSE(PlainName::PathInside(QStringLiteral("/tmp/some/Radar"), QStringLiteral("../x"),
                                     false, &reason));
  EXPECT_FALSE(reason.isEmpty());
  // The empty folder is what gets refused here; the name holds no separator or dot.
  EXPECT_FALSE(PlainName::PathInside(QString(), QStringLiteral("x"), false, &reason));
}

} // namespace

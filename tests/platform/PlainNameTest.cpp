#include "platform/PlainName.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* name;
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
    EXPECT_EQ(reason.isEmpty(), c.plain) << c.name;
  }
}

TEST(PlainName, PathStaysInsideItsFolder) {
  const auto ok =
      PlainName::PathInside(QStringLiteral("/tmp/some/Radar/"), QStringLiteral("x.png"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, QStringLiteral("/tmp/some/Radar/x.png"));

  QString reason;
  EXPECT_FALSE(PlainName::PathInside(QStringLiteral("/tmp/some/Radar"), QStringLiteral("../x"),
                                     false, &reason));
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_FALSE(PlainName::PathInside(QString(), QStringLiteral("x"), false, &reason));
}

} // namespace

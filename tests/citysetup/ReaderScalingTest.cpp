// Every page reader on hostile pages at two sizes, the larger four times the
// smaller: each returns, gives nothing where the page holds nothing usable,
// and gives at most as many items as the page grows. The times are the
// benchmark's business (bench/ReaderScalingBench.cpp).

#include "HostilePages.h"

#include <gtest/gtest.h>

namespace {

TEST(ReaderScaling, HostilePagesAtTwoSizes) {
  constexpr qsizetype kSmall = 32 * 1024;
  for (const hostile::Case& c : hostile::Cases()) {
    SCOPED_TRACE(c.Name);
    const QString small = c.Page(kSmall);
    const QString large = c.Page(4 * kSmall);
    const qsizetype a = c.Read(small);
    const qsizetype b = c.Read(large);
    EXPECT_GE(a, 0);
    EXPECT_GE(b, 0);
    if (c.GivesNothing) {
      EXPECT_EQ(a, 0);
      EXPECT_EQ(b, 0);
    } else {
      EXPECT_GT(b, 0);
      EXPECT_LE(b, 4 * a + 4);
    }
  }
}

} // namespace

/*
 * Checks that a thrown exception keeps its message, number and a stack, and that At and Require
 * throw their own kinds.
 */
#include "platform/Exceptions.h"

#include <QList>
#include <gtest/gtest.h>

TEST(Exceptions, CarryMessageNumberAndStack) {
  try {
    throw RuntimeException(QStringLiteral("abc"), 7);
  } catch (const RuntimeException& e) {
    EXPECT_EQ(e.Message, QStringLiteral("abc"));
    EXPECT_EQ(e.ErrorNumber, 7);
    EXPECT_FALSE(e.Stack.isEmpty());
    EXPECT_STREQ(e.what(), "abc");
  }
}

TEST(Exceptions, ChecksThrowTheMatchingKind) {
  QList<int> list{1, 2, 3};
  // Three elements make 2 the last valid index; 3 and -1 are refused.
  EXPECT_EQ(At(list, 2), 3);
  EXPECT_THROW(At(list, 3), OutOfBoundsException);
  EXPECT_THROW(At(list, -1), OutOfBoundsException);
  int* none = nullptr;
  EXPECT_THROW(Require(none), NilObjectException);
}

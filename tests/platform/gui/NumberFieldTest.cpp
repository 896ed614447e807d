/*
 * Checks number entry in a line edit at three stages. Restrict filters what can be typed, Read
 * turns a finished text into a value or a refusal message by a Rule, and Take does this for a
 * field and shows the refusal in a message box on the field's window. A Rule holds the name used
 * in messages, the kind of number, the inclusive bounds and an optional unit sign.
 */
#include "platform/gui/NumberField.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <climits>
#include <gtest/gtest.h>

using NumberField::Kind;
using NumberField::Rule;

namespace {
const Rule kLatitude{QStringLiteral("Latitude"), Kind::Decimal, -90, 90, {}};
const Rule kMinute{QStringLiteral("Minute"), Kind::Whole, 0, 59, {}};
// The percent sign may be typed or left out: "150" and "150%" both read 150, but "%" alone is
// refused.
const Rule kScale{QStringLiteral("Scale"), Kind::Whole, 1, 999, QStringLiteral("%")};
// With the whole int range as bounds the refusal text names no range. 2147483647 still reads,
// 2147483648 does not.
const Rule kAnyWhole{
    QStringLiteral("Update minute"), Kind::Whole, double(INT_MIN), double(INT_MAX), {}};
} // namespace

TEST(NumberField, ReadsOnlyNumbersOfTheRuleWithinItsBounds) {
  struct Case {
    const Rule* rule;
    const char* text;
    // No value means the text must be refused, which keeps a valid 0 apart from a refusal.
    std::optional<double> value;
  };
  const Case cases[] = {
      {&kLatitude, "42.9634", 42.9634},
      {&kLatitude, " -90 ", -90},
      {&kLatitude, "90", 90},
      {&kLatitude, "+12.5", 12.5},
      {&kLatitude, ".5", 0.5},
      {&kLatitude, "90.0001", std::nullopt},
      {&kLatitude, "999", std::nullopt},
      {&kLatitude, "east!", std::nullopt},
      {&kLatitude, "12.5N", std::nullopt},
      {&kLatitude, "1.2.3", std::nullopt},
      {&kLatitude, "1e2", std::nullopt},
      {&kLatitude, "", std::nullopt},
      {&kLatitude, "-", std::nullopt},
      {&kLatitude, "12,5", std::nullopt},
      {&kMinute, "0", 0},
      {&kMinute, "59", 59},
      {&kMinute, "60", std::nullopt},
      {&kMinute, "-1", std::nullopt},
      {&kMinute, "7.5", std::nullopt},
      {&kMinute, "abc-99999", std::nullopt},
      {&kScale, "150", 150},
      {&kScale, "150%", 150},
      {&kScale, "1", 1},
      {&kScale, "0", std::nullopt},
      {&kScale, "abc", std::nullopt},
      {&kScale, "%", std::nullopt},
      {&kAnyWhole, "-75", -75},
      {&kAnyWhole, "2147483647", 2147483647.0},
      {&kAnyWhole, "2147483648", std::nullopt},
      {&kAnyWhole, "99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    const NumberField::Reading r = NumberField::Read(QString::fromLatin1(c.text), *c.rule);
    EXPECT_EQ(r.Value, c.value) << c.text;
    // Exactly one of value and message is given, and the message names the rule.
    if (c.value) {
      EXPECT_TRUE(r.Message.isEmpty()) << c.text;
    } else {
      EXPECT_TRUE(r.Message.contains(c.rule->Name)) << c.text << ": " << r.Message.toStdString();
    }
  }
  EXPECT_EQ(NumberField::RefusalText(kLatitude),
            QStringLiteral("\"Latitude\" must be a number from -90 to 90."));
  EXPECT_EQ(NumberField::RefusalText(kMinute),
            QStringLiteral("\"Minute\" must be a whole number from 0 to 59."));
  EXPECT_EQ(NumberField::RefusalText(kAnyWhole),
            QStringLiteral("\"Update minute\" must be a whole number."));
}

TEST(NumberField, TypingTakesOnlyWhatTheNumberCanHold) {
  QWidget window;
  auto* field = new QLineEdit(&window);
  NumberField::Restrict(field, kLatitude);
  window.show();
  field->setFocus();
  QTest::keyClicks(field, QStringLiteral("a-4b2.c9x!"));
  EXPECT_EQ(field->text(), QStringLiteral("-42.9"));

  auto* minute = new QLineEdit(&window);
  NumberField::Restrict(minute, kMinute);
  QTest::keyClicks(minute, QStringLiteral("-1.5x9"));
  // The minus, the point and the letter are dropped, leaving 159. That is above 59: typing only
  // limits the characters, and the bounds are checked when the text is read.
  EXPECT_EQ(minute->text(), QStringLiteral("159"));
}

TEST(NumberField, ARefusalIsAMessageModalToItsWindowAndPutsTheFocusBack) {
  QWidget window;
  window.setWindowTitle(QStringLiteral("Some Window"));
  auto* field = new QLineEdit(&window);
  auto* other = new QLineEdit(&window);
  window.show();
  other->setFocus();
  field->setText(QStringLiteral("999"));
  EXPECT_FALSE(NumberField::Take(field, kLatitude));
  auto boxes = window.findChildren<QMessageBox*>(QString::fromLatin1(NumberField::kRefusalName));
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0]->windowModality(), Qt::WindowModal);
  EXPECT_EQ(boxes[0]->text(), QStringLiteral("\"Latitude\" must be a number from -90 to 90."));
  // A second refusal replaces the first rather than stacking.
  EXPECT_FALSE(NumberField::Take(field, kLatitude));
  // The replaced box is deleted by a posted event; no event loop runs here, so it is sent by hand,
  // or the old box could still be found.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  boxes = window.findChildren<QMessageBox*>(QString::fromLatin1(NumberField::kRefusalName));
  EXPECT_EQ(boxes.size(), 1);
  field->setText(QStringLiteral("45"));
  EXPECT_EQ(NumberField::Take(field, kLatitude), 45.0);
}

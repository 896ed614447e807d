#pragma once
// The one way every window reads a number the user typed: a field takes only
// the characters its number can have, and Save or Apply reads it as a whole
// or decimal number within its bounds, or refuses it with a message that
// names the field, so that nothing is stored from a malformed or
// out-of-range text.

#include <QString>
#include <optional>

class QLineEdit;
class QWidget;

namespace NumberField {

enum class Kind { Whole, Decimal };

struct Rule {
  QString Name; // the field's name as the window shows it, used in the message
  Kind Type = Kind::Whole;
  double Min = 0;
  double Max = 0;
  // A text the number may end with, such as "%"; empty for none.
  QString Suffix;
};

struct Reading {
  std::optional<double> Value; // no value when refused
  QString Message;             // why it was refused, naming the field
};

// Reads the text (outer spaces ignored) by the rule. A sign is allowed when
// the rule's lower bound is below 0; a decimal number uses "." only.
Reading Read(const QString& text, const Rule& rule);

// The message for a text the rule refuses.
QString RefusalText(const Rule& rule);

// Lets the field take, while typing or pasting, only texts that are a number
// of the rule or the start of one; the bounds are checked by Read.
void Restrict(QLineEdit* field, const Rule& rule);

// Shows `message` in a message box modal to `window` (never blocking the
// caller); a refusal still open is replaced.
void ShowRefusal(QWidget* window, const QString& message);

// Reads the field; when refused shows the message over the field's window,
// puts the focus into the field and gives no value.
std::optional<double> Take(QLineEdit* field, const Rule& rule);

// The object name of the refusal message box (tests find it by this).
inline constexpr const char* kRefusalName = "NumberFieldRefusal";

} // namespace NumberField

namespace NumberField {

// The rules several windows share.
inline Rule LatitudeRule() { return {QStringLiteral("Latitude"), Kind::Decimal, -90, 90, {}}; }
inline Rule LongitudeRule() { return {QStringLiteral("Longitude"), Kind::Decimal, -180, 180, {}}; }
// Minutes of local standard time minus UTC: within a day either way.
inline Rule UtcOffsetRule() { return {QStringLiteral("UTC offset"), Kind::Whole, -1440, 1440, {}}; }

} // namespace NumberField

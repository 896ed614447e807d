#pragma once
// Text fields whose value ends up in the "|"-joined code string or in the
// preferences file refuse "|" and control characters, typed or pasted.

class QLineEdit;
class QString;

namespace FieldFilter {
void Apply(QLineEdit* field);
// The text holds no "|" and no control character.
bool Acceptable(const QString& text);
} // namespace FieldFilter

/*
 * Keeps "|" and control characters out of a line edit: the validator answers Invalid, so Qt
 * refuses the typed or pasted text. Empty text passes.
 */
#include "citysetup/gui/FieldFilter.h"

#include <QLineEdit>
#include <QValidator>

namespace {

class NoSeparators : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    return FieldFilter::Acceptable(input) ? Acceptable : Invalid;
  }
};

} // namespace

namespace FieldFilter {

bool Acceptable(const QString& text) {
  for (const QChar c : text) {
    if (c == QLatin1Char('|') || c.category() == QChar::Other_Control) return false;
  }
  return true;
}

// The field is the validator's parent and deletes it.
void Apply(QLineEdit* field) { field->setValidator(new NoSeparators(field)); }

} // namespace FieldFilter

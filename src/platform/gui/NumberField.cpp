/*
 * Checks typed numbers in two stages. While the user types, Filter lets Shape judge only the form
 * of the text; on Take, Read checks the form again, converts the text and applies the bounds. A
 * refusal travels as a message from Read through Take to ShowRefusal, and the caller gets no
 * value.
 */
#include "platform/gui/NumberField.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QValidator>
#include <cmath>
#include <limits>

namespace NumberField {

namespace {

// Accepts ASCII digits only; QChar::isDigit would also let through digits of other scripts.
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// How far `text` is a number of the rule: 2 whole, 1 the start of one, 0 not.
int Shape(QStringView text, const Rule& rule) {
  // With the suffix "%", "50%" is judged as "50" and gives 2, while "%" alone leaves an empty text
  // and gives 1.
  if (!rule.Suffix.isEmpty() && text.endsWith(rule.Suffix)) text.chop(rule.Suffix.size());
  qsizetype i = 0;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    if (text[i] == u'-' && rule.Min >= 0) return 0;
    ++i;
  }
  int digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (IsDigit(c)) {
      ++digits;
    } else if (c == u'.' && rule.Type == Kind::Decimal && !point) {
      point = true;
    } else {
      return 0;
    }
  }
  return digits > 0 ? 2 : 1;
}

// Twelve digits keep larger bounds readable: the default of six would show 1234567 as 1.23457e+06.
QString Bound(double v) { return QString::number(v, 'g', 12); }

class Filter : public QValidator {
public:
  // Copies the rule, so a temporary one may be passed.
  Filter(const Rule& rule, QObject* parent) : QValidator(parent), m_rule(rule) {}
  State validate(QString& input, int&) const override {
    const QString text = input.trimmed();
    // A suffix the program wrote may stand alone while the number is retyped.
    switch (Shape(text, m_rule)) {
    case 2:
      return Acceptable;
    case 1:
      return Intermediate;
    default:
      return Invalid;
    }
  }

private:
  Rule m_rule;
};

} // namespace

QString RefusalText(const Rule& rule) {
  const QString kind =
      rule.Type == Kind::Whole ? QStringLiteral("a whole number") : QStringLiteral("a number");
  // A range that covers all of int is left out of the message.
  const bool unbounded = rule.Min <= double(std::numeric_limits<int>::min()) &&
                         rule.Max >= double(std::numeric_limits<int>::max());
  QString text = QLatin1Char('"') + rule.Name + QStringLiteral("\" must be ") + kind;
  if (!unbounded)
    text += QStringLiteral(" from ") + Bound(rule.Min) + QStringLiteral(" to ") + Bound(rule.Max);
  return text + QLatin1Char('.');
}

Reading Read(const QString& text, const Rule& rule) {
  Reading r;
  QString t = text.trimmed();
  if (Shape(t, rule) != 2) {
    r.Message = RefusalText(rule);
    return r;
  }
  if (!rule.Suffix.isEmpty() && t.endsWith(rule.Suffix)) t.chop(rule.Suffix.size());
  bool ok = false;
  const double value = t.toDouble(&ok);
  if (!ok || !std::isfinite(value) || value < rule.Min || value > rule.Max) {
    r.Message = RefusalText(rule);
    return r;
  }
  r.Value = value;
  return r;
}

void Restrict(QLineEdit* field, const Rule& rule) { field->setValidator(new Filter(rule, field)); }

void ShowRefusal(QWidget* window, const QString& message) {
  const QString name = QString::fromLatin1(kRefusalName);
  if (auto* open = window->findChild<QMessageBox*>(name, Qt::FindDirectChildrenOnly)) {
    // Closing deletes the box later, so its name is cleared now to keep findChild from finding it
    // again.
    open->setObjectName(QString());
    open->close();
  }
  auto* box = new QMessageBox(QMessageBox::Warning, window->windowTitle(), message, QMessageBox::Ok,
                              window);
  box->setObjectName(name);
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  box->open();
}

std::optional<double> Take(QLineEdit* field, const Rule& rule) {
  const Reading r = Read(field->text(), rule);
  // Tests whether a value is present, so a typed 0 is returned like any other number.
  if (r.Value) return r.Value;
  ShowRefusal(field->window(), r.Message);
  field->setFocus();
  field->selectAll();
  return std::nullopt;
}

} // namespace NumberField

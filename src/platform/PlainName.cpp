/*
 * Checks outside names by two rules and builds paths from the stricter one. IsPlain allows a short
 * ASCII list, while IsFileName allows whatever it does not refuse. PathInside joins a name to a
 * folder only after IsPlain accepts it. Each check stops at the first broken rule, so the reason
 * names that one alone, and it is left untouched on success.
 */
#include "platform/PlainName.h"

#include <QDir>

namespace PlainName {

namespace {
void say(QString* reason, const QString& text) {
  if (reason) *reason = text;
}
} // namespace

bool IsPlain(const QString& name, bool allowBlanks, QString* reason) {
  if (name.isEmpty()) {
    say(reason, QStringLiteral("the name is empty"));
    return false;
  }
  if (name.front() == QLatin1Char('.')) {
    say(reason, QStringLiteral("the name begins with a dot"));
    return false;
  }
  // Without allowBlanks this step is skipped, and the loop below refuses a blank anywhere.
  if (allowBlanks && (name.front() == QLatin1Char(' ') || name.back() == QLatin1Char(' '))) {
    say(reason, QStringLiteral("the name begins or ends with a blank"));
    return false;
  }
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                    (u >= u'0' && u <= u'9') || u == u'.' || u == u'_' || u == u'-' ||
                    (allowBlanks && u == u' ');
    if (!ok) {
      say(reason, QStringLiteral("the name holds a character other than letters, digits, "
                                 "\".\", \"_\" and \"-\""));
      return false;
    }
  }
  return true;
}

bool IsFileName(const QString& name, QString* reason) {
  if (name.isEmpty()) {
    say(reason, QStringLiteral("the name is empty"));
    return false;
  }
  // The size counts UTF-16 units, so a character stored as a surrogate pair counts as two.
  if (name.size() > 255) {
    say(reason, QStringLiteral("the name is longer than 255 characters"));
    return false;
  }
  if (name.front() == QLatin1Char('.')) {
    say(reason, QStringLiteral("the name begins with a dot"));
    return false;
  }
  if (name.contains(QStringLiteral(".."))) {
    say(reason, QStringLiteral("the name holds \"..\""));
    return false;
  }
  for (qsizetype i = 0; i < name.size(); ++i) {
    const QChar c = name[i];
    if (c == QLatin1Char('/') || c == QLatin1Char('\\')) {
      say(reason, QStringLiteral("the name holds a path separator"));
      return false;
    }
    // Control characters (line ends among them), and halves of characters
    // that stand alone.
    const bool pair = c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate();
    // A high half directly followed by a low half is one character and passes; either half alone
    // is refused.
    if (c.category() == QChar::Other_Control || (c.isSurrogate() && !pair)) {
      say(reason, QStringLiteral("the name holds a control character"));
      return false;
    }
    // Steps over the low half, which would otherwise be taken for a lone one in the next round.
    if (pair) ++i;
  }
  return true;
}

std::optional<QString> PathInside(const QString& folder, const QString& name, bool allowBlanks,
                                  QString* reason) {
  if (!IsPlain(name, allowBlanks, reason)) return std::nullopt;
  if (folder.isEmpty()) {
    say(reason, QStringLiteral("there is no folder for it"));
    return std::nullopt;
  }
  // Both paths are made absolute and cleaned, so the prefix test compares like with like.
  const QString base = QDir::cleanPath(QDir(folder).absolutePath());
  const QString path = QDir::cleanPath(base + QLatin1Char('/') + name);
  // A plain name has no separator and no leading dot, so this holds; it is
  // checked anyway because the callers rely on it for safety.
  if (!path.startsWith(base + QLatin1Char('/'))) {
    say(reason, QStringLiteral("the name leads outside its folder"));
    return std::nullopt;
  }
  return path;
}

} // namespace PlainName

/*
 * Lays 1-based text functions over Qt's 0-based ones, and reads and writes numbers. InStr and
 * ReplaceAll search through NoCase, which picks FindAscii for an ASCII search text and Qt's case
 * folding for any other. NthField and CountFields split by the same search, so their field numbers
 * agree. No function keeps state between calls, and positions out of range give 0 or an empty
 * text. Number conversion does not depend on the user's locale.
 */
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace txt {

bool Equals(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

int InStr(const QString& source, const QString& find) { return InStr(1, source, find); }

namespace {

// A text searched for ignoring case. An ASCII one (every marker and keyword)
// is searched without Qt's case folding, which costs several times as much
// per character.
class NoCase {
public:
  explicit NoCase(const QString& find)
      : m_find(find),
        m_ascii(std::all_of(find.begin(), find.end(), [](QChar c) { return c.unicode() < 128; })),
        m_latin1(m_ascii ? find.toLatin1() : QByteArray()) {}
  // Its position in `source` from `from` on; -1 when absent.
  qsizetype In(const QString& source, qsizetype from) const {
    return m_ascii ? FindAscii(source, QLatin1StringView(m_latin1), from)
                   : source.indexOf(m_find, from, Qt::CaseInsensitive);
  }

private:
  // Only a reference, so the searched-for text must outlive this object. m_ascii has to stay
  // declared before m_latin1, whose initialiser reads it.
  const QString& m_find;
  bool m_ascii;
  QByteArray m_latin1;
};

} // namespace

int InStr(int start, const QString& source, const QString& find) {
  if (find.isEmpty() || start < 1 || start > source.size()) return 0;
  // Searching "abc" for "c" from 1 starts at index 0, finds index 2 and answers 3; a miss turns -1
  // into 0.
  const qsizetype at = NoCase(find).In(source, start - 1);
  return at < 0 ? 0 : int(at) + 1;
}

int InStrB(int start, const QString& source, const QString& find) {
  if (find.isEmpty() || start < 1 || start > source.size()) return 0;
  const qsizetype at = source.indexOf(find, start - 1, Qt::CaseSensitive);
  return at < 0 ? 0 : int(at) + 1;
}

QString Mid(const QString& source, int start, int length) {
  // The length is not shortened when the start is raised: Mid("abc", -1, 2) gives "ab".
  if (start < 1) start = 1;
  if (start > source.size()) return {};
  if (length < 0) return source.mid(start - 1);
  return source.mid(start - 1, length);
}

QString Left(const QString& source, int count) {
  if (count <= 0) return {};
  return source.left(count);
}

QString Right(const QString& source, int count) {
  if (count <= 0) return {};
  return source.right(count);
}

QString NthField(const QString& source, const QString& separator, int n) {
  if (n < 1) return {};
  if (separator.isEmpty()) return n == 1 ? source : QString();
  qsizetype from = 0;
  for (int field = 1;; ++field) {
    const qsizetype at = source.indexOf(separator, from, Qt::CaseInsensitive);
    // The last field has no separator after it and runs to the end. Two separators in a row
    // enclose an empty field: field 2 of "a,,b" is empty and field 3 is "b".
    if (field == n) return at < 0 ? source.mid(from) : source.mid(from, at - from);
    if (at < 0) return {};
    from = at + separator.size();
  }
}

int CountFields(const QString& source, const QString& separator) {
  if (source.isEmpty()) return 0;
  if (separator.isEmpty()) return 1;
  // One more field than separators, so "a," counts 2, the second being empty.
  int count = 1;
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = source.indexOf(separator, from, Qt::CaseInsensitive);
    if (at < 0) return count;
    ++count;
    from = at + separator.size();
  }
}

qsizetype FindAscii(QStringView hay, QLatin1StringView needle, qsizetype from, qsizetype to) {
  // Folds A to Z only; other characters must match exactly.
  auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; };
  const qsizetype n = needle.size();
  if (to < 0 || to > hay.size()) to = hay.size();
  if (from < 0) from = 0;
  // Also covers a start beyond the end, where the difference is negative; past this point the
  // needle has at least one character to read.
  if (n == 0 || to - from < n) return -1;
  const char16_t* h = hay.utf16();
  const char* nd = needle.data();
  const char16_t first = fold(char16_t(uchar(nd[0])));
  const char16_t firstUpper = (first >= u'a' && first <= u'z') ? char16_t(first - 32) : first;
  // The last index where the whole needle still fits, which keeps h[i + j] below `to`.
  const qsizetype last = to - n;
  for (qsizetype i = from; i <= last; ++i) {
    const char16_t c = h[i];
    // Comparing against both cases of the first letter rejects most positions without entering the
    // inner loop.
    if (c != first && c != firstUpper) continue;
    qsizetype j = 1;
    while (j < n && fold(h[i + j]) == fold(char16_t(uchar(nd[j])))) ++j;
    if (j == n) return i;
  }
  return -1;
}

QString ReplaceAll(const QString& source, const QString& find, const QString& replacement) {
  if (find.isEmpty()) return source;
  // One pass over the text. QString::replace moves the rest of the text again
  // for every batch of matches, which grows with the square of a text full of
  // them (a downloaded page can be).
  const NoCase needle(find);
  auto next = [&](qsizetype from) { return needle.In(source, from); };
  qsizetype at = next(0);
  if (at < 0) return source;
  const QStringView text(source);
  QString out;
  out.reserve(source.size());
  qsizetype from = 0;
  do {
    out.append(text.sliced(from, at - from));
    out.append(replacement);
    // The search goes on behind the match, so matches never overlap and the replacement is not
    // searched again: "aaa" with "aa" replaced by "b" gives "ba".
    from = at + find.size();
    at = next(from);
  } while (at >= 0);
  out.append(text.sliced(from));
  return out;
}

QString TitleCase(const QString& source) {
  QString out = source.toLower();
  bool startOfWord = true;
  for (QChar& c : out) {
    if (c.isLetter()) {
      if (startOfWord) c = c.toUpper();
      startOfWord = false;
    } else {
      // Only white space starts a new word; other non-letters end the chance of a capital, so
      // "o'neil 3rd new-york" becomes "O'neil 3rd New-york".
      startOfWord = c.isSpace();
    }
  }
  return out;
}

static bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

QString Trim(const QString& source) { return LTrim(RTrim(source)); }

QString LTrim(const QString& source) {
  qsizetype i = 0;
  while (i < source.size() && isBlank(source.at(i))) ++i;
  return source.mid(i);
}

QString RTrim(const QString& source) {
  qsizetype n = source.size();
  while (n > 0 && isBlank(source.at(n - 1))) --n;
  return source.left(n);
}

double Val(const QString& source) {
  qsizetype i = 0;
  const qsizetype n = source.size();
  while (i < n && isBlank(source.at(i))) ++i;
  // The accepted characters are gathered here first, so that trailing text such as a unit never
  // reaches the conversion.
  QByteArray digits;
  digits.reserve(32);
  if (i < n && (source.at(i) == QLatin1Char('-') || source.at(i) == QLatin1Char('+'))) {
    digits.append(char(source.at(i).unicode()));
    ++i;
  }
  bool any = false;
  while (i < n && source.at(i) >= QLatin1Char('0') && source.at(i) <= QLatin1Char('9')) {
    digits.append(char(source.at(i).unicode()));
    ++i;
    any = true;
  }
  if (i < n && source.at(i) == QLatin1Char('.')) {
    digits.append('.');
    ++i;
    while (i < n && source.at(i) >= QLatin1Char('0') && source.at(i) <= QLatin1Char('9')) {
      digits.append(char(source.at(i).unicode()));
      ++i;
      any = true;
    }
  }
  // A sign or a point without a digit is no number.
  if (!any) return 0.0;
  // The exponent is read ahead with its own index and joined only if a digit follows, so "12em"
  // still gives 12.
  if (i < n && (source.at(i) == QLatin1Char('e') || source.at(i) == QLatin1Char('E'))) {
    qsizetype j = i + 1;
    QByteArray exp("e");
    if (j < n && (source.at(j) == QLatin1Char('-') || source.at(j) == QLatin1Char('+'))) {
      exp.append(char(source.at(j).unicode()));
      ++j;
    }
    bool expDigits = false;
    while (j < n && source.at(j) >= QLatin1Char('0') && source.at(j) <= QLatin1Char('9') &&
           exp.size() < 8) {
      exp.append(char(source.at(j).unicode()));
      ++j;
      expDigits = true;
    }
    if (expDigits) digits.append(exp);
  }
  // Not strtod: QCoreApplication adopts the user's LC_NUMERIC, and under a
  // locale whose decimal mark is a comma strtod stops at the point.
  const char* begin = digits.constData();
  // std::from_chars accepts a leading minus but not a plus.
  if (*begin == '+') ++begin;
  double v = 0.0;
  const auto [end, error] = std::from_chars(begin, digits.constData() + digits.size(), v);
  Q_UNUSED(end);
  // A number outside the range of double, such as "1e999", ends here as 0.
  if (error != std::errc()) return 0.0;
  return std::isfinite(v) ? v : 0.0;
}

QString Format(double value, const QString& pattern) {
  if (!std::isfinite(value)) value = 0.0;
  QString pat = pattern;
  // A trailing "%" writes the value as a percentage: times 100, then the sign.
  if (pat.endsWith(QLatin1Char('%'))) {
    pat.chop(1);
    const double percent = value * 100.0;
    // Handles the rest of the pattern by a second call; the product is checked because a huge
    // finite value can overflow when multiplied.
    return Format(std::isfinite(percent) ? percent : 0.0, pat) + QLatin1Char('%');
  }
  bool sign = false;
  bool plus = false;
  if (pat.startsWith(QLatin1Char('-'))) {
    sign = true;
    pat.remove(0, 1);
  } else if (pat.startsWith(QLatin1Char('+'))) {
    plus = true;
    pat.remove(0, 1);
  }
  const qsizetype point = pat.indexOf(QLatin1Char('.'));
  const QString wholePat = point < 0 ? pat : pat.left(point);
  const QString fracPat = point < 0 ? QString() : pat.mid(point + 1);
  // Every character after the point counts as one decimal, whether "0" or "#".
  const int decimals = int(fracPat.size());
  const int minWhole = int(wholePat.count(QLatin1Char('0')));

  // Rounded at the pattern's last digit from the exact binary value.
  const double magnitude = std::fabs(value);
  const QString digits = QString::number(magnitude, 'f', decimals);
  QString whole = decimals > 0 ? digits.section(QLatin1Char('.'), 0, 0) : digits;
  QString frac = decimals > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();

  // Judged on the rounded digits, not the value: -0.04 through "-0.0" gives "0.0" without a minus.
  bool isZero = true;
  for (QChar c : digits)
    if (c.isDigit() && c != QLatin1Char('0')) isZero = false;

  // Whole part: no leading zeros beyond what the "0"s ask for.
  while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
  // With no "0" before the point, a lone zero is dropped: 0.5 through "#.00" gives ".50".
  if (whole == QLatin1String("0") && minWhole == 0) whole.clear();
  while (whole.size() < minWhole) whole.prepend(QLatin1Char('0'));

  // Fraction: trailing "#" positions drop trailing zeros.
  for (int i = decimals - 1; i >= 0; --i) {
    // Stops at the first "0" position or non-zero digit from the right: 1.5 through "0.0#" goes
    // from "50" to "5" and gives "1.5".
    if (fracPat.at(i) == QLatin1Char('#') && frac.endsWith(QLatin1Char('0')))
      frac.chop(1);
    else
      break;
  }

  QString out = whole;
  if (!frac.isEmpty()) out += QLatin1Char('.') + frac;
  if (out.isEmpty() || out == QLatin1String(".")) out = QStringLiteral("0");
  if ((sign || plus) && value < 0 && !isZero)
    out.prepend(QLatin1Char('-'));
  else if (plus)
    out.prepend(QLatin1Char('+'));
  return out;
}

QString Str(double value) {
  if (!std::isfinite(value)) return QStringLiteral("0");
  // Below this bound a whole number fits qint64 exactly and needs no trimming.
  if (value == std::floor(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
  // Seven decimals guarantee a point, so trimming zeros cannot eat into the whole part: 2.5 goes
  // from "2.5000000" to "2.5".
  QString s = QString::number(value, 'f', 7);
  while (s.endsWith(QLatin1Char('0'))) s.chop(1);
  if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  return s;
}

QString Str(qint64 value) { return QString::number(value); }

QString ToCR(const QString& source) {
  // One pass (see ReplaceAll): CR LF and a lone LF both become CR.
  QString out;
  out.reserve(source.size());
  const qsizetype n = source.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = source.at(i);
    // Skips the LF of a pair, so that the CR just read is written once for both.
    if (c == QLatin1Char('\r') && i + 1 < n && source.at(i + 1) == QLatin1Char('\n')) ++i;
    out.append(c == QLatin1Char('\n') ? QLatin1Char('\r') : c);
  }
  return out;
}

QByteArray ToCR(const QByteArray& source) {
  QByteArray out = source;
  // Pairs must go first; replacing single LFs first would turn each CR LF into two CRs.
  out.replace("\r\n", "\r");
  out.replace('\n', '\r');
  return out;
}

} // namespace txt

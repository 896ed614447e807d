#pragma once
// The text kit: the string conventions the rest of the program is written in.
// Positions are 1-based and 0 means "not found"; equality and search ignore
// letter case; nothing here throws.

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace txt {

// Case-insensitive equality.
bool Equals(const QString& a, const QString& b);

// 1-based position of `find` in `source`, starting the search at `start`
// (1-based); 0 when not found or when `find` is empty. Ignores case.
int InStr(const QString& source, const QString& find);
int InStr(int start, const QString& source, const QString& find);
// Case-sensitive variant, for the few places that need an exact match.
int InStrB(int start, const QString& source, const QString& find);

// 1-based substring; `length` < 0 means "to the end". Out-of-range starts
// give the empty text, never an error.
QString Mid(const QString& source, int start, int length = -1);
QString Left(const QString& source, int count);
QString Right(const QString& source, int count);

// Field n (1-based) of `source` split on `separator`; the empty text when
// there is no such field. The separator is matched ignoring case.
QString NthField(const QString& source, const QString& separator, int n);
// Number of fields `source` splits into; an empty text has 0 fields.
int CountFields(const QString& source, const QString& separator);

// Replaces every occurrence of `find` (ignoring case) with `replacement`.
QString ReplaceAll(const QString& source, const QString& find, const QString& replacement);

// Position of the ASCII text `needle` in hay[from, to), ignoring the case of
// ASCII letters; -1 when absent. `to` < 0 means the end of hay. A miss costs
// a bounded number of compares per character, and a call no set-up, so a
// page reader can search many times over a long page.
qsizetype FindAscii(QStringView hay, QLatin1StringView needle, qsizetype from = 0,
                    qsizetype to = -1);

// Every word's first letter upper case, the rest lower case.
QString TitleCase(const QString& source);

// Blanks and tabs removed from both ends (Trim), the left (LTrim), the right (RTrim).
QString Trim(const QString& source);
QString LTrim(const QString& source);
QString RTrim(const QString& source);

// Reads the decimal number at the start of `source` (after leading blanks):
// an optional sign, digits, an optional point and digits, an optional
// exponent. Anything else gives 0. Never throws.
double Val(const QString& source);

// Writes `value` through a number pattern such as "-###.0", "###0.00":
// "0" always-shown digit, "#" digit shown only when significant, "." the
// decimal point, a leading "-" a minus sign shown before negatives only, a
// leading "+" a sign shown before every value ("+##0": 12 gives "+12", -5
// gives "-5", 0 gives "+0"), a
// trailing "%" the value times 100 followed by a percent sign ("#%": 1.5 gives
// "150%").
// The value is rounded to the pattern's last digit;
// the whole part always shows all its digits. Two deliberate differences from
// a literal reading: a result never has no digit at all ("-###" writes 0.3 as
// "0"), and a value that rounds to zero never carries a minus sign.
QString Format(double value, const QString& pattern);

// Shortest decimal text of a number, as the framework's Str() wrote it
// (no exponent for ordinary magnitudes, no trailing zeros).
QString Str(double value);
QString Str(qint64 value);

// Line ends CR LF and LF become CR, the program's line end for text.
QString ToCR(const QString& source);
QByteArray ToCR(const QByteArray& source);

} // namespace txt

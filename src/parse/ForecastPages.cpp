/*
 * Reads weather pages by searching for fixed pieces of their markup or text, without a full HTML
 * parser, and turns them into forecast periods or current conditions. ParseUSForecast chooses a
 * reader through DecidePageKind. The forecast readers cut the page into rows and cells by
 * position, fill one ForecastDay per period and end in finish, which turns an empty list into a
 * failure with a reason. The public Parse functions run the readers under ErrorReport::Guarded, so
 * an exception becomes a failed result. The string views point into the caller's page text and
 * must not outlive it.
 */
#include "parse/ForecastPages.h"

#include "parse/MetarDecoder.h"
#include "platform/ErrorReport.h"
#include "platform/Text.h"

#include <QDate>
#include <charconv>
#include <cmath>
#include <string>

namespace ForecastPages {
namespace {

using L1 = QLatin1String;

// Only A to Z are folded, by adding 32: 'A' (65) becomes 'a' (97). One character stays one
// character, so positions found in folded text are valid in the original.
constexpr char16_t foldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// Position of `needle` inside hay[from, to), ignoring the letter case of ASCII
// letters (every marker is plain ASCII); -1 when absent. `to` < 0 means the end.
qsizetype find(QStringView hay, L1 needle, qsizetype from = 0, qsizetype to = -1) {
  return txt::FindAscii(hay, needle, from, to);
}

bool contains(QStringView hay, L1 needle) { return find(hay, needle) >= 0; }

// Whether `needle` occurs anywhere, searched from the end: a whole page ends
// with its closing tag, so this is quick for the pages that matter.
bool containsFromEnd(QStringView hay, L1 needle) {
  const qsizetype n = needle.size();
  if (n == 0 || hay.size() < n) return false;
  const char16_t* h = hay.utf16();
  // The first try is the last place where the needle still fits: with 100 characters and a needle
  // of 7 that is position 93. A page without the needle costs a full pass.
  for (qsizetype i = hay.size() - n; i >= 0; --i) {
    qsizetype j = 0;
    while (j < n && foldAscii(h[i + j]) == foldAscii(char16_t(uchar(needle.data()[j])))) ++j;
    if (j == n) return true;
  }
  return false;
}

// The readers take the closing tag as proof that the download is complete. A page cut short is
// refused instead of giving a forecast with periods missing.
bool hasHtmlEnd(QStringView page) { return containsFromEnd(page, L1("</html>")); }

// Clamps its bounds because QStringView::sliced requires them to be in range. A negative start
// becomes 0, an end past the text becomes its size, and an empty or reversed range, such as an end
// of -1 from a failed search, gives an empty view.
QStringView slice(QStringView s, qsizetype from, qsizetype to) {
  if (from < 0) from = 0;
  if (to > s.size()) to = s.size();
  if (to <= from) return {};
  return s.sliced(from, to - from);
}

// The first occurrence at or after a position that only ever grows. A search
// that has to be repeated on every pass of a loop (the "<br>&&" that ends the
// paragraphs) is made once per occurrence instead of once per pass.
class Cursor {
public:
  // Holds views only, so the text must live as long as the cursor. The limit has the same meaning
  // as in find: a negative one stands for the end.
  Cursor(QStringView hay, L1 needle, qsizetype to) : m_hay(hay), m_needle(needle), m_to(to) {}
  // The positions passed in must not go down. An occurrence found at 50 answers 10 and 50 without
  // a new search, while 51 searches again. After one failed search m_done answers -1 at once, as
  // nothing can turn up further on.
  qsizetype from(qsizetype pos) {
    if (m_done || (m_found >= 0 && m_found >= pos)) return m_done ? -1 : m_found;
    m_found = find(m_hay, m_needle, pos, m_to);
    if (m_found < 0) m_done = true;
    return m_found;
  }

private:
  QStringView m_hay;
  L1 m_needle;
  qsizetype m_to;
  qsizetype m_found = -1;
  bool m_done = false;
};

// ---- numbers ----------------------------------------------------------------

struct Number {
  double value = 0;
  // It has digits, but no double holds it.
  bool outOfRange = false;
};

// The decimal number at the start of `s`, read as txt::Val reads it (leading
// blanks, sign, digits, point, exponent), but telling a number too large to
// hold apart from no number at all.
Number readNumber(QStringView s) {
  Number out;
  qsizetype i = 0;
  const qsizetype n = s.size();
  auto isDigit = [&](qsizetype at) { return at < n && s[at] >= u'0' && s[at] <= u'9'; };
  while (i < n && (s[i] == u' ' || s[i] == u'\t')) ++i;
  std::string digits;
  // std::from_chars accepts a leading minus but no leading plus, so a minus is copied and a plus
  // is only stepped over.
  if (i < n && (s[i] == u'-' || s[i] == u'+')) {
    if (s[i] == u'-') digits.push_back('-');
    ++i;
  }
  bool any = false;
  while (isDigit(i)) {
    digits.push_back(char(s[i].unicode()));
    ++i;
    any = true;
  }
  if (i < n && s[i] == u'.') {
    digits.push_back('.');
    ++i;
    while (isDigit(i)) {
      digits.push_back(char(s[i].unicode()));
      ++i;
      any = true;
    }
  }
  // Without a digit the result stays 0 and is not marked out of range, so the callers read a text
  // such as "N/A" as 0 and not as a missing value.
  if (!any) return out;
  // The exponent counts only if a digit follows it: "5e" reads as 5. It is collected apart and cut
  // at 8 characters, so a long run of digits cannot grow it, yet "1e400" still arrives whole and
  // is reported as out of range.
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    std::string exp = "e";
    qsizetype j = i + 1;
    if (j < n && (s[j] == u'-' || s[j] == u'+')) exp.push_back(char(s[j++].unicode()));
    bool expDigits = false;
    while (isDigit(j) && exp.size() < 8) {
      exp.push_back(char(s[j++].unicode()));
      expDigits = true;
    }
    if (expDigits) digits += exp;
  }
  double v = 0;
  // The text is copied to plain chars because from_chars works on those; it also ignores the
  // locale, so the decimal mark is a point on any system. From "-12.5F" it is given "-12.5".
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  (void)end;
  if (error == std::errc::result_out_of_range || (error == std::errc() && !std::isfinite(v)))
    out.outOfRange = true;
  else if (error == std::errc())
    out.value = v;
  return out;
}

// The number of a text as a whole number (the fraction dropped); `missing`
// when it does not fit a 32-bit integer.
qint32 wholeNumber(QStringView s, qint32 missing) {
  const Number num = readNumber(s);
  if (num.outOfRange) return missing;
  // The cast drops the fraction, so the limits lie one past the integer range and are themselves
  // excluded: 2147483647.9 becomes 2147483647, while 2147483648 gives `missing`. The test has to
  // come first, as casting a double that does not fit is undefined behaviour.
  if (!(num.value > -2147483649.0 && num.value < 2147483648.0)) return missing;
  return qint32(num.value);
}

// Keeps the fraction, unlike wholeNumber. Only a number out of range becomes kMissingValue; a text
// with no digits gives 0.
double realNumber(QStringView s) {
  const Number num = readNumber(s);
  return num.outOfRange ? double(kMissingValue) : num.value;
}

// ---- small text steps --------------------------------------------------------

QString collapseBlanks(QStringView s) {
  // Only the plain space is folded. Tabs and line ends are copied as they are, which is why
  // readForeign turns tabs into spaces before it calls this.
  QString out;
  out.reserve(s.size());
  bool blank = false;
  for (QChar c : s) {
    if (c == u' ') {
      if (blank) continue;
      blank = true;
    } else {
      blank = false;
    }
    out.append(c);
  }
  return out;
}

// The rule may be null; the period then has an empty picture name. The last argument is fixed to
// "day" for night periods too.
QString iconFor(IconRule icon, const QString& period, const QString& text) {
  return icon ? icon(period, text, QStringLiteral("day")) : QString();
}

// The alt text of a gridpoint or printable cell, split at the probability
// phrase into the short forecast and the chance of precipitation.
void takeAltText(QStringView alt, ForecastDay& day) {
  static const L1 phrase("Chance for Measurable Precipitation");
  const qsizetype at = find(alt, phrase);
  if (at < 0) {
    day.ShortDesc = alt.toString();
    return;
  }
  day.ShortDesc = txt::Trim(alt.left(at).toString());
  // Takes the phrase out and reads what is left. "Rain Chance for Measurable Precipitation 60%"
  // gives the short text "Rain" and the rest "60%", of which the number reader takes 60 and stops
  // at the percent sign.
  const QString rest = txt::Trim(txt::ReplaceAll(alt.sliced(at).toString(), phrase, QString()));
  day.POP = wholeNumber(rest, 0);
}

// Works on a copy and keeps its FIPS and Kind, so the caller still learns those from a failed
// read. Periods gathered so far are dropped, so a failure carries no partial list.
ForecastResult noForecast(ForecastResult r, const QString& reason) {
  r.GaveForecast = false;
  r.Periods.clear();
  r.Reason = reason;
  return r;
}

ForecastResult finish(ForecastResult r, const QString& noPeriodReason) {
  // The success flag is set here and nowhere else in the readers, and only with at least one
  // period in the list.
  if (r.Periods.isEmpty()) return noForecast(std::move(r), noPeriodReason);
  r.GaveForecast = true;
  r.Reason.clear();
  return r;
}

const QString kNotWhole = QStringLiteral("the page is not whole (no \"</html>\")");

// Runs a page reader so that no exception leaves it: a failure is reported
// under the reader's location and the page gives no forecast.
template <typename F>
ForecastResult guardedRead(const char* location, const QString& fips, PageKind kind, F&& body) {
  // The answer for a failure is prepared before the reader runs. It holds the code the caller
  // passed in, not one the reader may have learned from the page.
  ForecastResult failed;
  failed.FIPS = fips;
  failed.Kind = kind;
  failed.Reason = QStringLiteral("the page could not be read");
  return ErrorReport::Guarded(QString::fromLatin1(location), failed, std::forward<F>(body));
}

// ---- zone page ------------------------------------------------------------------

// One "Hi"/"Lo" part of a temperature cell: the word before "<span", the
// number between the first `">` and the "&deg;" after it.
void readZoneTemperature(QStringView part, ForecastDay& day) {
  // A part reading Hi, a span tag, 75 and the degree entity gives the word "Hi" and the value 75.
  // If one of the three markers is absent, both temperatures stay as they were, which is
  // kMissingValue for a new period.
  const qsizetype span = find(part, L1("<span"));
  if (span < 0) return;
  const QString word = txt::Trim(part.left(span).toString());
  const qsizetype open = find(part, L1("\">"));
  if (open < 0) return;
  const qsizetype deg = find(part, L1("&deg;"), open + 2);
  if (deg < 0) return;
  const qint32 value = wholeNumber(slice(part, open + 2, deg), kMissingValue);
  // The word before the span decides which field is set. The two tests are independent, and a word
  // holding neither sets nothing.
  if (txt::InStr(word, QStringLiteral("LO")) > 0) day.LowTemp = value;
  if (txt::InStr(word, QStringLiteral("HI")) > 0) day.HiTemp = value;
}

ForecastResult readZone(const QString& pageText, const QString& fips, IconRule icon) {
  const QStringView page = pageText;
  ForecastResult r;
  r.Kind = PageKind::Zone;
  // Done before the check for a whole page, so that even a refused page can supply the county
  // code.
  r.FIPS = LearnCountyCode(fips, page);
  if (!hasHtmlEnd(page)) return noForecast(r, kNotWhole);
  QList<ForecastDay>& periods = r.Periods;

  // Without the anchor the table is read from the top of the page.
  const qsizetype anchor = find(page, L1("alt=\"7-Day Forecast\""));
  const qsizetype tableStart = anchor < 0 ? 0 : anchor;
  const qsizetype tableClose = find(page, L1("</table>"), tableStart);
  // An unclosed table is read to the end of the page, but the detail paragraphs further down are
  // then skipped, because they are looked for after the closing tag.
  const qsizetype tableEnd = tableClose < 0 ? page.size() : tableClose;
  auto rowEnd = [&](qsizetype from) {
    const qsizetype e = find(page, L1("</tr>"), from, tableEnd);
    return e < 0 ? tableEnd : e;
  };
  // Steps over the 5 characters of the row's closing tag. When the rows have run out it stays at
  // the table's end, so the searches that follow find nothing and leave their fields alone.
  auto nextRow = [&](qsizetype end) { return end < tableEnd ? end + 5 : tableEnd; };

  const qsizetype rowsStart = find(page, L1("<td><b>"), tableStart, tableEnd);
  if (rowsStart >= 0) {
    // Names: the table count is fixed here.
    const qsizetype row1End = rowEnd(rowsStart);
    // Each name cell creates a period, up to kMaxPeriods. The opening marker is 7 characters long,
    // so the name starts at cell + 7; a cell that is not closed within the row ends the list.
    for (qsizetype cell = rowsStart; cell >= 0 && periods.size() < kMaxPeriods;) {
      const qsizetype close = find(page, L1("</b></td>"), cell + 7, row1End);
      if (close < 0) break;
      ForecastDay day;
      day.LongDayDesc = txt::TitleCase(
          txt::ReplaceAll(slice(page, cell + 7, close).toString(), QStringLiteral("<BR>"), " "));
      day.DayDesc = ShortDayLabel(day.LongDayDesc);
      periods.append(std::move(day));
      cell = find(page, L1("<td><b>"), close, row1End);
    }
    const qsizetype count = periods.size();

    // Short texts from the icons' alt texts; every alt text counts.
    const qsizetype row2Start = nextRow(row1End);
    const qsizetype row2End = rowEnd(row2Start);
    qsizetype k = 0;
    for (qsizetype alt = find(page, L1("alt=\""), row2Start, row2End); alt >= 0;) {
      const qsizetype quote = find(page, L1("\""), alt + 5, row2End);
      if (quote < 0) break;
      // Texts are matched to periods by position. The counter advances even past the last period,
      // so surplus texts are ignored, and a counter of 0 afterwards means that no alt text was
      // found.
      if (k < count) periods[k].ShortDesc = slice(page, alt + 5, quote).toString();
      ++k;
      alt = find(page, L1("alt=\""), quote, row2End);
    }

    // A text row only when the icons gave no alt text at all.
    qsizetype tempStart = nextRow(row2End);
    // This decides which row holds the temperatures: the third when the icons gave texts,
    // otherwise the fourth, after a row of plain texts.
    if (k == 0) {
      const qsizetype row3End = rowEnd(tempStart);
      for (qsizetype open = find(page, L1("<td>"), tempStart, row3End); open >= 0;) {
        const qsizetype close = find(page, L1("</td>"), open + 4, row3End);
        if (close < 0) break;
        if (k < count)
          periods[k].ShortDesc = txt::TitleCase(txt::ReplaceAll(
              slice(page, open + 4, close).toString(), QStringLiteral("<BR>"), " "));
        ++k;
        open = find(page, L1("<td>"), close, row3End);
      }
      tempStart = nextRow(row3End);
    }

    // Temperatures: a word and a value, and maybe a second pair after "<BR>".
    const qsizetype tempEnd = rowEnd(tempStart);
    k = 0;
    for (qsizetype open = find(page, L1("<td>"), tempStart, tempEnd); open >= 0;) {
      const qsizetype close = find(page, L1("</td>"), open + 4, tempEnd);
      if (close < 0) break;
      if (k < count) {
        const QStringView cell = slice(page, open + 4, close);
        // Reads the first pair only, since the helper stops at the first span. The second call
        // starts 4 characters on, behind the line break, and finds the other pair.
        readZoneTemperature(cell, periods[k]);
        const qsizetype br = find(cell, L1("<BR>"));
        if (br >= 0) readZoneTemperature(cell.sliced(br + 4), periods[k]);
      }
      // Counted for a cell without a usable temperature too, so that the cells after it stay in
      // line with their periods.
      ++k;
      open = find(page, L1("<td>"), close + 5, tempEnd);
    }
  }
  const qsizetype count = periods.size();

  // Detail paragraphs, after the table. They are in strong form when a
  // "<strong>" with a "</strong>..." after it comes before the first "<b>".
  if (tableClose >= 0) {
    const qsizetype bold = find(page, L1("<b>"), tableClose);
    const qsizetype strongAt = find(page, L1("<strong>"), tableClose);
    // The closing form with its three points is required, so a stray strong tag elsewhere in the
    // text does not switch the whole section to strong form.
    const bool strong = strongAt >= 0 && find(page, L1("</strong>..."), strongAt + 9) >= 0 &&
                        (bold < 0 || strongAt < bold);
    const qsizetype start = strong ? strongAt : bold;
    if (start >= 0) {
      qsizetype end = find(page, L1("</td>"), start);
      if (end < 0) end = page.size();
      const L1 nameOpen = strong ? L1("<strong>") : L1("<b>");
      const L1 nameClose = strong ? L1("</strong>.") : L1("</b>.");
      // The limit is passed once here, so `end` must be settled before the cursor is made. The
      // loop moves only forward, as the cursor requires.
      Cursor endMark(page, L1("<br>&&"), end);
      qsizetype k = 0;
      for (qsizetype at = start; at < end;) {
        // Every period has its text, or the list is full: nothing further
        // can change.
        if (count == 0 ? periods.size() >= kMaxPeriods : k >= count) break;
        const qsizetype brbr = find(page, L1("<br><br>"), at, end);
        const qsizetype amp = endMark.from(at);
        // A paragraph counts only when one of the two end marks follows it; text after the last
        // mark is not read.
        if (brbr < 0 && amp < 0) break;
        // "<br>&&" ends the last paragraph; without a "<br><br>" after it
        // nothing follows.
        const bool byAmp = amp >= 0 && (brbr < 0 || amp < brbr);
        const QStringView para = slice(page, at, byAmp ? amp : brbr);

        const qsizetype no = find(para, nameOpen);
        const qsizetype nc = no < 0 ? -1 : find(para, nameClose, no + nameOpen.size());
        if (nc >= 0) {
          const QString name = txt::TitleCase(slice(para, no + nameOpen.size(), nc).toString());
          const QString text = txt::Trim(para.sliced(nc + nameClose.size()).toString());
          // With no periods from the table, the paragraphs themselves make the list, and the name
          // comes from the bold or strong text.
          if (count == 0) {
            ForecastDay day;
            day.LongDayDesc = name;
            day.DayDesc = ShortDayLabel(name);
            day.LongDesc = text;
            day.IconName = iconFor(icon, day.DayDesc, text);
            periods.append(std::move(day));
          } else if (k < count && txt::Equals(name, periods[k].LongDayDesc)) {
            // The paragraphs are matched in order against the next period still waiting. A
            // paragraph with another name, such as a notice ahead of "Today", is passed over and
            // the same period is tried on the next one.
            ForecastDay& day = periods[k];
            day.LongDesc = CleanText(text);
            day.IconName = iconFor(icon, day.DayDesc, day.LongDesc);
            ++k;
          }
        }
        if (brbr < 0) break;
        // Goes on behind the double break, 8 characters long, even if the paragraph ended earlier
        // at the other mark.
        at = brbr + 8;
      }
    }
  }
  return finish(std::move(r), QStringLiteral("the zone page gave no period"));
}

// ---- gridpoint page -------------------------------------------------------------

// "Hi " or "Lo " after the alt text: the number after the ">" of its font tag.
qint32 fontTemperature(QStringView s, L1 word) {
  // For Hi, a font tag, 75 and the degree entity with F, the segment runs from the word to the
  // closing font tag. The first ">" in it ends the opening tag, and 75 is read from what follows.
  // A missing word or tag gives kMissingValue.
  const qsizetype at = find(s, word);
  if (at < 0) return kMissingValue;
  const qsizetype close = find(s, L1("</font>"), at + word.size());
  const QStringView seg = slice(s, at, close < 0 ? s.size() : close);
  const qsizetype gt = find(seg, L1(">"));
  if (gt < 0) return kMissingValue;
  return wholeNumber(
      txt::ReplaceAll(seg.sliced(gt + 1).toString(), QStringLiteral("&deg;F"), QString()),
      kMissingValue);
}

ForecastResult readGrid(const QString& pageText, const QString& fips, IconRule icon) {
  const QStringView page = pageText;
  ForecastResult r;
  r.Kind = PageKind::Gridpoint;
  r.FIPS = LearnCountyCode(fips, page);
  if (!hasHtmlEnd(page)) return noForecast(r, kNotWhole);
  QList<ForecastDay>& periods = r.Periods;

  // The row is found by its first cell whose quoted width begins with 1. After that a cell with
  // any width counts, as long as it starts before the row's end.
  const qsizetype rowStart = find(page, L1("<td width=\"1"));
  const qsizetype rowEnd = rowStart < 0 ? -1 : find(page, L1("</tr>"), rowStart);
  if (rowEnd < 0) return noForecast(r, QStringLiteral("the gridpoint page has no icon row"));

  for (qsizetype at = rowStart; periods.size() < kMaxPeriods;) {
    const qsizetype open = find(page, L1("<td width="), at, rowEnd);
    if (open < 0) break;
    const qsizetype close = find(page, L1("</td>"), open + 10, rowEnd);
    if (close < 0) break;
    const QStringView cell = slice(page, open, close);
    // Moved on before the cell is examined, so the loop advances whatever the cell holds.
    at = close + 5;

    ForecastDay day;
    const qsizetype b = find(cell, L1("<b>"));
    // The name counts only when its closing tag is directly followed by a line break. Otherwise
    // the name stays empty and the whole cell is searched for the alt text, but the cell still
    // makes a period.
    const qsizetype nameEnd = b < 0 ? -1 : find(cell, L1("</b><br>"), b + 3);
    QStringView rest = cell;
    QString name;
    if (nameEnd >= 0) {
      name = slice(cell, b + 3, nameEnd).toString();
      rest = cell.sliced(nameEnd + 8);
    }
    day.LongDayDesc = txt::TitleCase(txt::Trim(txt::ReplaceAll(name, QStringLiteral("<br>"), " ")));
    day.DayDesc = ShortDayLabel(day.LongDayDesc);

    // Temperatures are looked for only after the alt text.
    QStringView alt, after = rest;
    const qsizetype marker = find(rest, L1("alt=\""));
    if (marker >= 0) {
      const qsizetype quote = find(rest, L1("\""), marker + 5);
      // If the closing quote is missing, the alt text runs to the end of the cell and nothing is
      // left to search, so both temperatures come out as kMissingValue.
      alt = slice(rest, marker + 5, quote < 0 ? rest.size() : quote);
      after = quote < 0 ? QStringView() : rest.sliced(quote + 1);
    }
    takeAltText(alt, day);
    day.LowTemp = fontTemperature(after, L1("Lo "));
    day.HiTemp = fontTemperature(after, L1("Hi "));
    periods.append(std::move(day));
  }

  // The detail cell: entries "<b>" name "</b>" text "<br>", matched in order.
  const qsizetype detail = find(page, L1("<b>"), rowEnd + 5);
  if (detail >= 0) {
    qsizetype end = find(page, L1("</td>"), detail);
    if (end < 0) end = page.size();
    qsizetype k = 0;
    const qsizetype count = periods.size();
    for (qsizetype at = detail; at < end && k < count;) {
      const qsizetype b = find(page, L1("<b>"), at, end);
      if (b < 0) break;
      const qsizetype br = find(page, L1("<br>"), b, end);
      if (br < 0) break;
      const QStringView entry = slice(page, b, br);
      // The character right after "<br>" is passed over.
      at = br + 5;
      const qsizetype nameEnd = find(entry, L1("</b>"), 3);
      // An entry without a closing bold tag is skipped. `at` already stands behind it, so
      // continuing cannot loop forever.
      if (nameEnd < 0) continue;
      QString name = slice(entry, 3, nameEnd).toString();
      QString text = txt::Trim(entry.sliced(nameEnd + 4).toString());
      // InStr counts from 1 and gives 0 for no match, hence the minus 1. In "Tonight (Jan 5)" the
      // blank before the parenthesis is at 8, and left(7) leaves "Tonight", which can match the
      // icon row's name.
      const int paren = txt::InStr(name, QStringLiteral(" ("));
      if (paren > 0) {
        name = txt::Trim(name.left(paren - 1));
        text = CleanText(text);
      } else {
        name = txt::Trim(txt::ReplaceAll(name, QStringLiteral(":"), QString()));
      }
      // The same matching in order as on the zone page: k moves on only at a match, so entries
      // with other names are passed over.
      if (k < count && txt::Equals(name, periods[k].LongDayDesc)) {
        periods[k].LongDesc = text;
        periods[k].IconName = iconFor(icon, periods[k].DayDesc, text);
        ++k;
      }
    }
  }
  return finish(std::move(r), QStringLiteral("the gridpoint page gave no period"));
}

// ---- printable page -------------------------------------------------------------

qint32 colourTemperature(QStringView tail, L1 marker) {
  // The colour of the font tag tells high from low here, so the marker is the whole opening tag.
  // From "75&deg;F" behind it the number reader takes 75 and stops at the ampersand. Without the
  // marker the value is missing.
  const qsizetype at = find(tail, marker);
  if (at < 0) return kMissingValue;
  const qsizetype close = find(tail, L1("</font>"), at + marker.size());
  return wholeNumber(slice(tail, at + marker.size(), close < 0 ? tail.size() : close),
                     kMissingValue);
}

ForecastResult readPrint(const QString& pageText, const QString& fips, IconRule icon) {
  const QStringView page = pageText;
  ForecastResult r;
  r.Kind = PageKind::Printable;
  // The code is passed through as given; it is not learned from this kind of page.
  r.FIPS = fips;
  if (!hasHtmlEnd(page)) return noForecast(r, kNotWhole);
  QList<ForecastDay>& periods = r.Periods;

  static const L1 cellMarker("<td width=\"11%\"><b>");
  static const L1 highMarker("<font color=\"#FF0000\">");
  static const L1 lowMarker("<font color=\"#0033CC\">");

  // A page recognised by its "Printable" title need not hold "title=Print":
  // it is then read from its top.
  const qsizetype top = qMax<qsizetype>(0, find(page, L1("title=Print")));
  const qsizetype tableClose = find(page, L1("</table>"), top);
  const qsizetype topEnd = tableClose < 0 ? page.size() : tableClose;
  const qsizetype rowStart = find(page, cellMarker, top, topEnd);
  if (rowStart >= 0) {
    qsizetype rowEnd = find(page, L1("</tr>"), rowStart, topEnd);
    if (rowEnd < 0) rowEnd = topEnd;
    for (qsizetype at = rowStart; periods.size() < kMaxPeriods;) {
      const qsizetype m = find(page, cellMarker, at, rowEnd);
      if (m < 0) break;
      const qsizetype nameEnd = find(page, L1("</b>"), m + cellMarker.size(), rowEnd);
      if (nameEnd < 0) break;
      ForecastDay day;
      const QString longName = txt::TitleCase(txt::ReplaceAll(
          slice(page, m + cellMarker.size(), nameEnd).toString(), QStringLiteral("<BR>"), " "));
      // The label is made before trimming, because the abbreviations need the blank beside the day
      // name: "Sunday " becomes "Sun. " and is then trimmed to "Sun.", while "Sunday" without the
      // blank would stay as it is.
      day.DayDesc = txt::Trim(ShortDayLabel(longName));
      day.LongDayDesc = txt::Trim(longName);

      // Everything else of a period stands in its own cell: each search below
      // stops at the cell's end, so a marker missing from every cell costs
      // one pass over the row, not one per cell.
      const qsizetype cellEnd = find(page, L1("</td>"), nameEnd, rowEnd);
      if (cellEnd < 0) break;
      // The alt text follows the picture's path.
      qsizetype pos = nameEnd;
      const qsizetype image = find(page, L1("/images/"), pos, cellEnd);
      if (image >= 0) {
        const qsizetype quote = find(page, L1("\""), image + 8, cellEnd);
        // Behind the quote that ends the picture's path. If there is no picture, the search for
        // the alt text starts right after the name.
        if (quote >= 0) pos = quote;
      }
      const qsizetype alt = find(page, L1("alt=\""), pos, cellEnd);
      if (alt >= 0) {
        const qsizetype quote = find(page, L1("\""), alt + 5, cellEnd);
        // An alt text that is not closed inside its cell ends the row, and this period is not
        // added.
        if (quote < 0) break;
        takeAltText(slice(page, alt + 5, quote), day);
        pos = quote;
      }
      // Begins at the end of the alt text, or wherever the search got to without one, so a colour
      // tag ahead of it is not read as a temperature.
      const QStringView tail = slice(page, pos, cellEnd);
      day.HiTemp = colourTemperature(tail, highMarker);
      day.LowTemp = colourTemperature(tail, lowMarker);
      periods.append(std::move(day));
      at = cellEnd + 5;
    }
  }

  // Detail texts go to the periods by position; a period past the last text
  // keeps an empty one.
  if (tableClose >= 0) {
    qsizetype at = tableClose;
    for (ForecastDay& day : periods) {
      // Each text is what stands between a closing bold tag and the next line break; the names are
      // not compared. `at` then moves behind that break, so the next period gets the next text.
      const qsizetype b = find(page, L1("</b>"), at);
      if (b < 0) break;
      const qsizetype br = find(page, L1("<br>"), b + 4);
      if (br < 0) break;
      day.LongDesc = CleanText(slice(page, b + 4, br).toString());
      at = br + 4;
    }
  }
  // A separate pass, so that periods left without a detail text also get a picture name. The rule
  // is given the full period name here, whereas the other readers pass the short one.
  for (ForecastDay& day : periods) day.IconName = iconFor(icon, day.LongDayDesc, day.LongDesc);
  return finish(std::move(r), QStringLiteral("the printable page gave no period"));
}

// ---- non-US page ----------------------------------------------------------------

ForecastResult readForeign(const QString& pageText, const QString& fips, IconRule icon) {
  const QStringView page = pageText;
  ForecastResult r;
  r.FIPS = fips;
  if (page.isEmpty()) return noForecast(r, QStringLiteral("the page is empty"));
  if (!hasHtmlEnd(page)) return noForecast(r, kNotWhole);
  const qsizetype marker = find(page, L1("<b>Forecast as"));
  if (marker < 0) return noForecast(r, QStringLiteral("the page has no \"<b>Forecast as\""));

  for (qsizetype at = marker; r.Periods.size() < kMaxPeriods;) {
    // The four markers are searched in sequence from the end of the last cell. If one is missing,
    // the loop ends and the periods read so far are kept.
    const qsizetype cell = find(page, L1("<td align=left"), at);
    if (cell < 0) break;
    const qsizetype bold = find(page, L1("<b>"), cell + 14);
    if (bold < 0) break;
    const qsizetype nameEnd = find(page, L1("</b><br>"), bold + 3);
    if (nameEnd < 0) break;
    const qsizetype bodyEnd = find(page, L1("</td></tr>"), nameEnd + 8);
    if (bodyEnd < 0) break;
    at = bodyEnd + 10;

    QString body = slice(page, nameEnd + 8, bodyEnd).toString();
    // "75 F." becomes "75F", which also drops the full stop. This comes before the degree entity
    // turns into a blank, because that blank would create new matches: "25&deg;C." ends as "25
    // C.", but in the opposite order it would end as "25C".
    body = txt::ReplaceAll(body, QStringLiteral(" F."), QStringLiteral("F"));
    body = txt::ReplaceAll(body, QStringLiteral(" C."), QStringLiteral("C"));
    body.remove(QChar(13));
    body = txt::ReplaceAll(body, QStringLiteral("&deg;"), QStringLiteral(" "));
    // Tabs must be blanks before collapseBlanks runs, since it folds blanks only.
    body.replace(QChar(9), QChar(32));

    ForecastDay day;
    day.LongDayDesc = txt::Trim(txt::TitleCase(slice(page, bold + 3, nameEnd).toString()));
    day.DayDesc = ShortDayLabel(day.LongDayDesc);
    day.LongDesc = txt::Trim(collapseBlanks(body));
    day.IconName = iconFor(icon, day.DayDesc, day.LongDesc);
    r.Periods.append(std::move(day));
  }
  return finish(std::move(r), QStringLiteral("the page has no period cell"));
}

// ---- labelled current-conditions page -------------------------------------------

// The line of a label: from the label to the next CR.
std::optional<QStringView> labelLine(QStringView page, L1 label) {
  // Takes the first place where the label occurs, ignoring case. The line starts at the label
  // itself and not at the line's beginning, so the field numbers used by the callers count from
  // the label's first word.
  const qsizetype at = find(page, label);
  if (at < 0) return std::nullopt;
  const qsizetype cr = find(page, L1("\r"), at);
  return slice(page, at, cr < 0 ? page.size() : cr);
}

// Fields are counted from 1 and split at single blanks: in "Dew Point 50 F" field 3 is "50".
QString field(QStringView line, int n) {
  return txt::NthField(line.toString(), QStringLiteral(" "), n);
}

// Turns a line such as "Sky conditions: mostly clear" into "Mostly Clear". A line without a colon
// gives an empty text, which the callers treat as no entry.
QString tailAfterColon(QStringView line) {
  const qsizetype colon = line.indexOf(u':');
  if (colon < 0) return {};
  return txt::TitleCase(txt::Trim(line.sliced(colon + 1).toString()));
}

// Field 1 of the text after the first `open` of `s`.
QString firstFieldAfter(QStringView s, char16_t open) {
  const qsizetype at = s.indexOf(QChar(open));
  return at < 0 ? QString() : field(s.sliced(at + 1), 1);
}

// The remainder behind the first such character, or an empty view if there is none. The wind line
// is read by chaining these calls, and an empty view passes through the chain without harm.
QStringView afterFirst(QStringView s, char16_t c) {
  const qsizetype at = s.indexOf(QChar(c));
  return at < 0 ? QStringView() : s.sliced(at + 1);
}

// Refuses an empty text, and by allowing digits only it keeps out signs and blanks that toInt
// would accept. The length limit keeps the conversions far from overflow.
bool allDigits(QStringView s, qsizetype maxDigits) {
  if (s.isEmpty() || s.size() > maxDigits) return false;
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// "... / 2024.03.01 1653 UTC": the date and the time after the first "/".
std::optional<Date> observationTime(QStringView line) {
  const qsizetype slash = line.indexOf(u'/');
  if (slash < 0) return std::nullopt;
  QStringView part = line.sliced(slash + 1);
  const qsizetype second = part.indexOf(u'/');
  // A second slash ends the part, so only the text between the two is used.
  if (second >= 0) part = part.left(second);
  const QString trimmed = txt::Trim(part.toString());
  const QString date = txt::Trim(txt::NthField(trimmed, QStringLiteral(" "), 1));
  const QString time = txt::Trim(txt::NthField(trimmed, QStringLiteral(" "), 2));
  const QStringList ymd = date.split(QLatin1Char('.'));
  if (ymd.size() < 3 || !allDigits(ymd[0], 4) || !allDigits(ymd[1], 2) || !allDigits(ymd[2], 2))
    return std::nullopt;
  if (!allDigits(time, 4)) return std::nullopt;
  const int year = ymd[0].toInt(), month = ymd[1].toInt(), day = ymd[2].toInt();
  // "1653" gives hour 16 and minute 53. The ranges and the calendar date are checked before the
  // Date is built, so a date such as February 30 gives no time at all.
  const int hour = time.left(2).toInt(), minute = time.right(2).toInt();
  if (!QDate::isValid(year, month, day) || hour > 23 || minute > 59) return std::nullopt;
  return Date::FromFields(year, month, day, hour, minute, 0);
}

// Tenths by scaling: 21.248 becomes 212.48, then 212, then 21.2.
double roundTenth(double v) { return std::round(v * 10.0) / 10.0; }

CCPageResult readCCPage(const QString& pageText) {
  const QStringView page = pageText;
  CCPageResult r;
  if (page.isEmpty()) return r;
  r.HasPage = true;

  // The observation time is expected on the page's second line, between the first and second CR. A
  // page without any CR keeps an empty time and is still searched for the labels.
  const qsizetype cr = page.indexOf(u'\r');
  if (cr >= 0) {
    const qsizetype cr2 = page.indexOf(u'\r', cr + 1);
    r.ICAODateObj = observationTime(slice(page, cr + 1, cr2 < 0 ? page.size() : cr2));
  }

  // Here and below, a label the page lacks leaves its field at the struct's default. The field
  // number depends on the words in the label: one word puts the value in field 2, two words put it
  // in field 3.
  if (auto line = labelLine(page, L1("temperature"))) r.CurrentTemp = realNumber(field(*line, 2));
  if (auto line = labelLine(page, L1("relative humidity"))) {
    QString value = field(*line, 3);
    // Drops the percent sign: "45%" becomes "45".
    value.chop(1);
    r.RH = wholeNumber(value, kMissingValue);
  }
  if (auto line = labelLine(page, L1("Dew Point"))) r.DewPoint = realNumber(field(*line, 3));
  if (auto line = labelLine(page, L1("Pressure tendency"))) {
    // A line with both words reads as rising, as it always has.
    if (contains(*line, L1("lower"))) r.PressureTrend = QStringLiteral("Falling");
    if (contains(*line, L1("high"))) r.PressureTrend = QStringLiteral("Rising");
  }
  if (auto line = labelLine(page, L1("Pressure (altimeter)")))
    r.Barometer = realNumber(field(*line, 3));

  if (auto line = labelLine(page, L1("Sky Condition"))) r.SkyConditions = tailAfterColon(*line);
  // An empty sky text falls back to the aviation code CAVOK anywhere on the page, and failing that
  // to "Unknown", so the sentence built below has something to say.
  if (r.SkyConditions.isEmpty())
    r.SkyConditions =
        contains(page, L1("CAVOK")) ? QStringLiteral("Clear") : QStringLiteral("Unknown");
  if (auto line = labelLine(page, L1("Weather:"))) r.Weather = tailAfterColon(*line);
  // "Light Rain" and "Overcast" give "Light Rain with Overcast skies"; without weather the text is
  // just "Overcast skies".
  r.FullConditions = r.Weather;
  if (!r.FullConditions.isEmpty()) r.FullConditions += QStringLiteral(" with ");
  r.FullConditions += r.SkyConditions + QStringLiteral(" skies");

  if (auto line = labelLine(page, L1("Visibility"))) {
    // The value is the last field but one, since the number of words ahead of it varies:
    // "Visibility: greater than 7 mile(s)" has 5 fields, and field 4 is "7".
    const QString text = line->toString();
    r.Visibility = realNumber(
        txt::NthField(text, QStringLiteral(" "), txt::CountFields(text, QStringLiteral(" ")) - 1));
  }

  if (auto line = labelLine(page, L1("Wind"))) {
    if (contains(*line, L1("calm"))) {
      r.WinDirection = 0;
      r.WindSpeed = 0;
      r.GustSpeed = 0;
    } else {
      // In "Wind: from the NW (320 degrees) at 12 MPH (10 KT) gusting to 20 MPH (17 KT)" the first
      // parenthesis gives the direction 320, the second the speed 10 and the third the gust 17.
      // Each step cuts the line behind a closing parenthesis, so the order of these statements
      // matters.
      r.WinDirection = wholeNumber(firstFieldAfter(*line, u'('), kMissingValue);
      QStringView rest = afterFirst(*line, u')');
      r.WindSpeed = realNumber(firstFieldAfter(rest, u'('));
      rest = afterFirst(rest, u')');
      r.GustSpeed = contains(rest, L1("gust")) ? realNumber(firstFieldAfter(rest, u'(')) : 0.0;
    }
  }

  // The city holds knots; the wind chill formula wants miles per hour.
  const double t = r.CurrentTemp;
  const double mph = MetarDecoder::KTToMPH(r.WindSpeed);
  r.WindChill = kMissingValue;
  // The wind chill formula holds for 50 degrees Fahrenheit and below with wind above 3 mph;
  // outside that range the value stays missing. At 30 degrees and 10 mph the power is about 1.445
  // and the result 21.2.
  if (!IsMissingValue(t) && mph > 3.0 && t <= 50.0) {
    const double v16 = std::pow(mph, 0.16);
    const double wc = 35.74 + 0.6215 * t - 35.75 * v16 + 0.4275 * t * v16;
    if (std::isfinite(wc)) r.WindChill = roundTenth(wc);
  }
  r.HeatIndex = kMissingValue;
  // The heat index regression is used from 80 degrees and 40 percent humidity upward. At 90
  // degrees and 50 percent it gives 94.6.
  if (t >= 80.0 && r.RH >= 40) {
    const double h = r.RH;
    const double hi = -42.379 + 2.04901523 * t + 10.14333127 * h - 0.22475541 * t * h -
                      6.83783e-3 * t * t - 5.481717e-2 * h * h + 1.22874e-3 * t * t * h +
                      8.5282e-4 * t * h * h - 1.99e-6 * t * t * h * h;
    if (std::isfinite(hi)) r.HeatIndex = roundTenth(hi);
  }
  return r;
}

} // namespace

// ---- shared steps -------------------------------------------------------------------

QString CleanText(const QString& text) {
  return ErrorReport::Guarded(QStringLiteral("cCity:CleanText"), QString(), [&] {
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (QChar c : text) {
      // Line ends become blanks before the test for repeats, so a CR and LF pair between two words
      // leaves one blank. Blanks at the start or end are reduced to one but not removed.
      if (c == QChar(10) || c == QChar(13)) c = QChar(32);
      if (c == QChar(32)) {
        if (blank) continue;
        blank = true;
      } else {
        blank = false;
      }
      out.append(c);
    }
    return out;
  });
}

QString ShortDayLabel(const QString& name) {
  static const QList<std::pair<QString, QString>> kReplacements = [] {
    // Each day stands here twice, with a blank after it or before it, so a name that is only a
    // day, such as "Sunday", matches neither form and stays whole.
    const char* const pairs[][2] = {
        {"Sunday ", "Sun. "},    {"Monday ", "Mon. "},    {"Tuesday ", "Tue. "},
        {"Wednesday ", "Wed. "}, {"Thursday ", "Thu. "},  {"Friday ", "Fri. "},
        {"Saturday ", "Sat. "},  {" Sunday", " Sun."},    {" Monday", " Mon."},
        {" Tuesday", " Tue."},   {" Wednesday", " Wed."}, {" Thursday", " Thu."},
        {" Friday", " Fri."},    {" Saturday", " Sat."},  {"Through", "-"}};
    QList<std::pair<QString, QString>> out;
    for (const auto& [from, to] : pairs)
      out.append({QString::fromLatin1(from), QString::fromLatin1(to)});
    return out;
  }();
  // Every replacement holds "day" or is "Through"; most names hold neither
  // twice over, so they are passed through untouched.
  if (!contains(name, L1("day")) && !contains(name, L1("through"))) return name;
  QString out = name;
  // The pairs are applied one after another to the growing result: "Monday Through Wednesday"
  // becomes "Mon. Through Wednesday", then "Mon. Through Wed." and at last "Mon. - Wed.".
  for (const auto& [from, to] : kReplacements) out = txt::ReplaceAll(out, from, to);
  return out;
}

bool IsCountyCode(QStringView code) {
  auto letter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
  auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  // Two letters, a C and three digits, as in "NYC061". The size is tested first, which makes the
  // indexed reads after it valid.
  return code.size() == 6 && letter(code[0]) && letter(code[1]) &&
         (code[2] == u'C' || code[2] == u'c') && digit(code[3]) && digit(code[4]) && digit(code[5]);
}

// A code that already has the right form is kept and the page is not searched. Otherwise the 6
// characters behind the first "warncounty=" are taken if they form a code; fewer than 6 at the
// page's end fail the test. The answer "No Code" is itself no valid code, so a later page can
// still supply one.
QString LearnCountyCode(const QString& fips, QStringView page) {
  if (IsCountyCode(fips)) return fips;
  const qsizetype at = find(page, L1("warncounty="));
  if (at >= 0) {
    const QStringView code = page.sliced(at + 11).left(6);
    if (IsCountyCode(code)) return code.toString();
  }
  return QStringLiteral("No Code");
}

PageKind DecidePageKind(QStringView page) {
  // A title is "<title>" with a "</title>" after it; only then does it decide.
  const qsizetype open = find(page, L1("<title>"));
  const qsizetype close = open < 0 ? -1 : find(page, L1("</title>"), open + 7);
  if (close >= 0) {
    const QStringView title = slice(page, open + 7, close);
    // The order of the tests decides when a title holds several of these words: "Printable" wins
    // over the gridpoint words, and those win over "zone forecast".
    if (contains(title, L1("Printable"))) return PageKind::Printable;
    if (contains(title, L1("gridpoint")) || contains(title, L1("pinpoint")) ||
        contains(title, L1("Point Forecast")) || contains(title, L1("Latitude")))
      return PageKind::Gridpoint;
    if (contains(title, L1("zone forecast"))) return PageKind::Zone;
    // A complete title without a known word settles the matter; the body phrases below serve only
    // pages that have no such title.
    return PageKind::None;
  }
  if (contains(page, L1("Gridpoint forecast for"))) return PageKind::Gridpoint;
  if (contains(page, L1("Zone Forecast"))) return PageKind::Zone;
  if (contains(page, L1("Pinpoint forecast for"))) return PageKind::Gridpoint;
  if (contains(page, L1("title=Print"))) return PageKind::Printable;
  return PageKind::None;
}

// Compares the lists position by position, so the same periods in another order count as a change.
// POP is not among the compared fields.
bool ForecastChanged(const QList<ForecastDay>& previous, const QList<ForecastDay>& current) {
  if (previous.size() != current.size()) return true;
  for (qsizetype i = 0; i < current.size(); ++i) {
    const ForecastDay& a = previous[i];
    const ForecastDay& b = current[i];
    if (!txt::Equals(a.DayDesc, b.DayDesc) || a.HiTemp != b.HiTemp ||
        !txt::Equals(a.IconName, b.IconName) || !txt::Equals(a.LongDayDesc, b.LongDayDesc) ||
        !txt::Equals(a.LongDesc, b.LongDesc) || a.LowTemp != b.LowTemp ||
        !txt::Equals(a.ShortDesc, b.ShortDesc))
      return true;
  }
  return false;
}

// ---- readers ------------------------------------------------------------------------

ForecastResult ParseZONEFCST(const QString& page, const QString& fips, IconRule icon) {
  return guardedRead("cCity:ParseZONEFCST", fips, PageKind::Zone,
                     [&] { return readZone(page, fips, icon); });
}

ForecastResult ParseGRIDFCST(const QString& page, const QString& fips, IconRule icon) {
  return guardedRead("cCity:ParseGRIDFCST", fips, PageKind::Gridpoint,
                     [&] { return readGrid(page, fips, icon); });
}

ForecastResult ParsePRINTFCST(const QString& page, const QString& fips, IconRule icon) {
  // Reports under the same location as ParseUSForecast, so a report with that name can come from
  // either of them.
  return guardedRead("cCity:SiftForecast", fips, PageKind::Printable,
                     [&] { return readPrint(page, fips, icon); });
}

ForecastResult ParseForignFCST(const QString& page, const QString& fips, IconRule icon) {
  return guardedRead("cCity:ParseForignFCST", fips, PageKind::None,
                     [&] { return readForeign(page, fips, icon); });
}

ForecastResult ParseUSForecast(const QString& page, const QString& fips, IconRule icon) {
  return guardedRead("cCity:SiftForecast", fips, PageKind::None, [&] {
    ForecastResult r;
    r.FIPS = fips;
    if (page.isEmpty()) return noForecast(r, QStringLiteral("the page is empty"));
    if (!hasHtmlEnd(page)) return noForecast(r, kNotWhole);
    // Runs only on a page that is neither empty nor cut short. The readers called here carry their
    // own guard, so an exception inside one is reported under that reader's location where it has
    // one of its own.
    switch (DecidePageKind(page)) {
    case PageKind::Zone:
      return ParseZONEFCST(page, fips, icon);
    case PageKind::Gridpoint:
      return ParseGRIDFCST(page, fips, icon);
    case PageKind::Printable:
      return ParsePRINTFCST(page, fips, icon);
    case PageKind::None:
      break;
    }
    return noForecast(r, QStringLiteral("the page is of no known forecast kind"));
  });
}

CCPageResult ParseCCPage(const QString& page) {
  CCPageResult failed;
  // Failed marks a reader that threw. An empty page is no failure: it comes back without HasPage
  // being set.
  failed.Failed = true;
  return ErrorReport::Guarded(QStringLiteral("cCity:ParseCCData"), failed,
                              [&] { return readCCPage(page); });
}

} // namespace ForecastPages

#include "city/TrendData.h"

#include "app/GlobalStuff.h"
#include "platform/Text.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace {

constexpr double kMissing = -999;
constexpr double kNoTotal = -1;

// The first six lines of the text; a line that does not exist is empty. The
// rest of the text, however long, is never split.
std::array<QString, 6> firstSixLines(const QString& text) {
  std::array<QString, 6> lines;
  qsizetype from = 0;
  for (QString& line : lines) {
    if (from > text.size()) break;
    const qsizetype at = text.indexOf(QChar(13), from);
    line = at < 0 ? text.mid(from) : text.mid(from, at - from);
    from = at < 0 ? text.size() + 1 : at + 1;
  }
  return lines;
}

// Field n (from 1) of an already split line; empty beyond the last one.
QString field(const QStringList& fields, int n) {
  return n >= 1 && n <= fields.size() ? fields.at(n - 1) : QString();
}

// "72 (22)" gives 72: the number in front of the bracket. No bracket: -999.
double valueWithBracket(const QString& text) {
  const qsizetype bracket = text.indexOf(QLatin1Char('('));
  if (bracket < 0) return kMissing;
  return txt::Val(txt::Trim(text.left(bracket)));
}

// "0.12 in" gives 0.12, "T" gives 0; an empty first word gives -1.
double firstWord(const QString& text) {
  const qsizetype blank = text.indexOf(QLatin1Char(' '));
  const QString word = blank < 0 ? text : text.left(blank);
  if (word.isEmpty()) return kNoTotal;
  return txt::Val(word);
}

} // namespace

void TrendData::BreakItDown(const QString& text) {
  const std::array<QString, 6> lines = firstSixLines(text);
  const QLatin1Char hash('#');

  const QStringList six = lines[0].split(hash);
  TrendMax6 = valueWithBracket(field(six, 1));
  TrendMin6 = valueWithBracket(field(six, 2));
  TrendDate6 = DecodeTraceDate(field(six, 4), true);

  const QStringList day = lines[1].split(hash);
  TrendMax24 = valueWithBracket(field(day, 1));
  TrendMin24 = valueWithBracket(field(day, 2));
  TrendDate24 = DecodeTraceDate(field(day, 4), true);

  const QStringList trace3 = lines[2].split(hash);
  Trace3 = firstWord(field(trace3, 1));
  Trace3Date = DecodeTraceDate(field(trace3, 3), true);

  const QStringList trace6 = lines[3].split(hash);
  Trace6 = firstWord(field(trace6, 1));
  Trace6Date = DecodeTraceDate(field(trace6, 3), true);

  const QStringList trace24 = lines[4].split(hash);
  Trace24 = firstWord(field(trace24, 1));
  Trace24Date = DecodeTraceDate(field(trace24, 3), true);

  TrendTable.clear();
  TableMin = 999;
  TableMax = -999;
  if (lines[5].isEmpty()) return;

  const QStringList rows = lines[5].split(hash);
  QList<TrendEntry> kept;
  kept.reserve(rows.size());
  for (const QString& row : rows) {
    const QStringList parts = row.split(QLatin1Char(':'));
    TrendEntry entry;
    entry.TrendTime = DecodeTraceDate(field(parts, 3), false);
    const QString temp = field(parts, 4);
    entry.TrendTemp = valueWithBracket(temp);
    entry.TrendDew = valueWithBracket(field(parts, 5));
    entry.TrendPressure = valueWithBracket(field(parts, 6));
    entry.TrendWind = field(parts, 7);
    entry.TrendWeather = field(parts, 8);

    // The extremes count every row with a temperature, also one that is not
    // kept for want of a time.
    if (temp.contains(QLatin1Char('('))) {
      if (entry.TrendTemp < TableMin) TableMin = entry.TrendTemp;
      if (entry.TrendTemp > TableMax) TableMax = entry.TrendTemp;
    }
    // The Trend page shows each row's date and the table is ordered by it, so
    // a row without a time has no place in it.
    if (entry.TrendTemp != kMissing && entry.TrendTime) kept.append(std::move(entry));
  }

  // Newest first, rows of equal time in text order: what inserting each row
  // in front of the first strictly older one gives, without its quadratic cost.
  std::stable_sort(kept.begin(), kept.end(), [](const TrendEntry& a, const TrendEntry& b) {
    return *b.TrendTime < *a.TrendTime;
  });
  TrendTable = std::move(kept);
}

std::optional<Date> TrendData::DecodeTraceDate(const QString& text, bool flag) {
  if (text.isEmpty()) return std::nullopt;
  const QString hoursText = txt::NthField(text, QStringLiteral("|"), 2);
  if (txt::Trim(hoursText).isEmpty()) return std::nullopt;
  const double month = std::trunc(txt::Val(txt::NthField(text, QStringLiteral("|"), 1)));
  const double hours = std::trunc(txt::Val(hoursText));
  if (month < 1 || month > 12) return std::nullopt;
  // Far beyond any real count, and beyond what the date arithmetic holds.
  if (hours < INT_MIN || hours > INT_MAX) return std::nullopt;

  // The text carries no year: it is the most recent such month, so December
  // read in January belongs to the year before. Months are counted in UTC.
  const QDateTime utcNow = Clock::NowLocal().addSecs(-qint64(Clock::UTCOffsetMinutes()) * 60);
  int year = utcNow.date().year();
  if (int(month) > utcNow.date().month()) --year;

  Date date = Date::FromFields(year, int(month), 1, int(hours), 0, 0);
  if (GlobalStuff::UTCConvertOK)
    date.SetTotalSeconds(date.TotalSeconds() + double(GlobalStuff::UTCOffset) * 60.0);
  if (flag) date.SetTotalSeconds(date.TotalSeconds() - 300.0);
  return date;
}

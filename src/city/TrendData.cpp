#include "city/TrendData.h"

#include "app/GlobalStuff.h"
#include "platform/Text.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

namespace {

constexpr double kNoTotal = -1;

// The first `count` fields of a line split at `sep`; the ones past the last
// field are empty. The rest of the line, however many separators it holds, is
// never looked at.
template <std::size_t count> std::array<QStringView, count> fields(QStringView line, QChar sep) {
  std::array<QStringView, count> out;
  qsizetype from = 0;
  for (QStringView& f : out) {
    if (from > line.size()) break;
    const qsizetype at = line.indexOf(sep, from);
    f = at < 0 ? line.sliced(from) : line.sliced(from, at - from);
    from = at < 0 ? line.size() + 1 : at + 1;
  }
  return out;
}

// "72 (22)" gives 72: the number in front of the bracket (blanks around it
// do not count). No bracket: missing.
double valueWithBracket(QStringView text) {
  const qsizetype bracket = text.indexOf(QLatin1Char('('));
  if (bracket < 0) return kMissingValue;
  return txt::Val(text.left(bracket).toString());
}

// "0.12 in" gives 0.12, "T" gives 0; an empty first word gives -1.
double firstWord(QStringView text) {
  const qsizetype blank = text.indexOf(QLatin1Char(' '));
  const QStringView word = blank < 0 ? text : text.left(blank);
  if (word.isEmpty()) return kNoTotal;
  return txt::Val(word.toString());
}

bool onlyBlanks(QStringView s) {
  for (const QChar c : s)
    if (c != QLatin1Char(' ') && c != QLatin1Char('\t')) return false;
  return true;
}

// Reads "month|hours" date texts for one parse: the current time is taken
// once, and the start of each month once, so that a row costs no clock or
// calendar look-up.
class TraceDates {
public:
  TraceDates() : m_now(Clock::NowLocal().addSecs(-qint64(Clock::UTCOffsetMinutes()) * 60)) {}

  std::optional<Date> Decode(QStringView text, bool flag) {
    if (text.isEmpty()) return std::nullopt;
    const std::array<QStringView, 2> parts = fields<2>(text, QLatin1Char('|'));
    if (onlyBlanks(parts[1])) return std::nullopt;
    const double month = std::trunc(txt::Val(parts[0].toString()));
    const double hours = std::trunc(txt::Val(parts[1].toString()));
    if (month < 1 || month > 12) return std::nullopt;
    // Far beyond any real count, and beyond what the date arithmetic holds.
    if (hours < INT_MIN || hours > INT_MAX) return std::nullopt;

    // The hours carry through the days, so the date is the month's start
    // moved on by them.
    Date date = monthStart(int(month));
    double total = date.TotalSeconds() + hours * 3600.0;
    if (GlobalStuff::UTCConvertOK) total += double(GlobalStuff::UTCOffset) * 60.0;
    if (flag) total -= 300.0;
    date.SetTotalSeconds(total);
    return date;
  }

private:
  // 00:00 UTC on the first of the month. The text carries no year: it is the
  // most recent such month, so December read in January belongs to the year
  // before. Months are counted in UTC.
  const Date& monthStart(int month) {
    std::optional<Date>& start = m_starts[size_t(month - 1)];
    if (!start) {
      int year = m_now.date().year();
      if (month > m_now.date().month()) --year;
      start = Date::FromFields(year, month, 1, 0, 0, 0);
    }
    return *start;
  }

  QDateTime m_now;
  std::array<std::optional<Date>, 12> m_starts;
};

// A row on its way into the table, with the time it is ordered by.
struct Candidate {
  double Time = 0;
  TrendEntry Entry;
};

// Newest first, rows of equal time in text order: what inserting each row in
// front of the first strictly older one gives, without its quadratic cost.
// Stable, so rows already in place keep their order among equals.
void newestFirst(std::vector<Candidate>& rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Candidate& a, const Candidate& b) { return b.Time < a.Time; });
}

} // namespace

void TrendData::BreakItDown(const QString& text) {
  // Lines end at CR; only the first six are looked at.
  const std::array<QStringView, 6> lines = fields<6>(text, QChar(13));
  const QLatin1Char hash('#');
  TraceDates dates;

  const auto six = fields<4>(lines[0], hash);
  TrendMax6 = valueWithBracket(six[0]);
  TrendMin6 = valueWithBracket(six[1]);
  TrendDate6 = dates.Decode(six[3], true);

  const auto day = fields<4>(lines[1], hash);
  TrendMax24 = valueWithBracket(day[0]);
  TrendMin24 = valueWithBracket(day[1]);
  TrendDate24 = dates.Decode(day[3], true);

  const auto trace3 = fields<3>(lines[2], hash);
  Trace3 = firstWord(trace3[0]);
  Trace3Date = dates.Decode(trace3[2], true);

  const auto trace6 = fields<3>(lines[3], hash);
  Trace6 = firstWord(trace6[0]);
  Trace6Date = dates.Decode(trace6[2], true);

  const auto trace24 = fields<3>(lines[4], hash);
  Trace24 = firstWord(trace24[0]);
  Trace24Date = dates.Decode(trace24[2], true);

  TrendTable.clear();
  TableMin = 999;
  TableMax = kMissingValue;
  const QStringView table = lines[5];
  if (table.isEmpty()) return;

  // The rows are walked in place, one "#" after the other. Only the newest
  // kMaxRows are kept: the candidates gather up to twice that many and are
  // then cut back to the newest, so however long the text, the rows held at
  // any time stay few. Once the table is full, a row no newer than its oldest
  // kept row cannot enter (among equal times the earlier row wins), and is
  // passed over before its texts are taken.
  std::vector<Candidate> kept;
  kept.reserve(size_t(2 * kMaxRows));
  bool full = false;
  double oldestKept = 0;
  for (qsizetype from = 0; from <= table.size();) {
    const qsizetype at = table.indexOf(hash, from);
    const QStringView row = at < 0 ? table.sliced(from) : table.sliced(from, at - from);
    from = at < 0 ? table.size() + 1 : at + 1;
    if (row.isEmpty()) continue;

    const auto parts = fields<8>(row, QLatin1Char(':'));
    const QStringView temp = parts[3];
    const double value = valueWithBracket(temp);
    if (IsMissingValue(value) && !temp.contains(QLatin1Char('('))) continue;
    // The extremes count every row with a temperature, also one that is not
    // kept for want of a time.
    if (value < TableMin) TableMin = value;
    if (value > TableMax) TableMax = value;
    if (IsMissingValue(value)) continue;
    // The Trend page shows each row's date and the table is ordered by it, so
    // a row without a time has no place in it.
    std::optional<Date> time = dates.Decode(parts[2], false);
    if (!time) continue;
    if (full && time->TotalSeconds() <= oldestKept) continue;

    Candidate c;
    c.Time = time->TotalSeconds();
    c.Entry.TrendTime = std::move(time);
    c.Entry.TrendTemp = value;
    c.Entry.TrendDew = valueWithBracket(parts[4]);
    c.Entry.TrendPressure = valueWithBracket(parts[5]);
    c.Entry.TrendWind = parts[6].toString();
    c.Entry.TrendWeather = parts[7].toString();
    kept.push_back(std::move(c));
    if (qsizetype(kept.size()) >= 2 * kMaxRows) {
      newestFirst(kept);
      kept.resize(size_t(kMaxRows));
      full = true;
      oldestKept = kept.back().Time;
    }
  }
  newestFirst(kept);
  if (qsizetype(kept.size()) > kMaxRows) kept.resize(size_t(kMaxRows));
  TrendTable.reserve(qsizetype(kept.size()));
  for (Candidate& c : kept) TrendTable.append(std::move(c.Entry));
}

std::optional<Date> TrendData::DecodeTraceDate(const QString& text, bool flag) {
  return TraceDates().Decode(text, flag);
}

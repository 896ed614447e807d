#include "city/Statements.h"

#include "platform/Text.h"

#include <QDate>
#include <QLatin1StringView>
#include <cmath>

namespace Statements {

namespace {

// The next occurrence of a marker at or after a position, remembered, so that
// walking the page forwards searches each stretch of it once per marker. A
// page of nothing but "<h3>" would otherwise cost a search to the end of the
// page for every pass.
class Marker {
public:
  explicit Marker(QLatin1StringView text) : m_text(text) {}

  // Position of the first occurrence at or after `pos`, or -1.
  qsizetype From(const QString& page, qsizetype pos) {
    if (m_at == kNone || m_at >= pos) return m_at;
    m_at = txt::FindAscii(page, m_text, pos);
    return m_at;
  }

  qsizetype Length() const { return m_text.size(); }

private:
  static constexpr qsizetype kNone = -1;
  QLatin1StringView m_text;
  qsizetype m_at = -2; // not searched yet
};

bool isTrimmed(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Blanks, carriage returns and line feeds at both ends go; inside the text
// every character stays.
QStringView cleaned(QStringView text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isTrimmed(text.at(begin))) ++begin;
  while (end > begin && isTrimmed(text.at(end - 1))) --end;
  return text.mid(begin, end - begin);
}

bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

int twoDigits(QStringView s, qsizetype at) {
  return (s.at(at).unicode() - u'0') * 10 + (s.at(at + 1).unicode() - u'0');
}

// The first "-dddddd-" of the text (ASCII digits only), as day, hour, minute.
bool firstCode(QStringView text, int* day, int* hour, int* minute) {
  for (qsizetype i = text.indexOf(QLatin1Char('-')); i >= 0 && i + 7 < text.size();
       i = text.indexOf(QLatin1Char('-'), i + 1)) {
    if (text.at(i + 7) != QLatin1Char('-')) continue;
    bool digits = true;
    for (qsizetype k = i + 1; k <= i + 6 && digits; ++k) digits = isAsciiDigit(text.at(k));
    if (!digits) continue;
    *day = twoDigits(text, i + 1);
    *hour = twoDigits(text, i + 3);
    *minute = twoDigits(text, i + 5);
    return true;
  }
  return false;
}

void store(QStringList& texts, QList<Date>& expiries, const QString& entry, const Date& expiry) {
  texts.prepend(entry);
  expiries.prepend(expiry);
}

bool textsDiffer(const QStringList& a, const QStringList& b) {
  if (a.size() != b.size()) return true;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (!txt::Equals(a.at(i), b.at(i))) return true;
  return false;
}

bool expiriesDiffer(const QList<Date>& a, const QList<Date>& b) {
  if (a.size() != b.size()) return true;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a.at(i).TotalSeconds() != b.at(i).TotalSeconds()) return true;
  return false;
}

} // namespace

bool StatementLists::IsEmpty() const {
  return FloodStatements.isEmpty() && TStormString.isEmpty() && TornadoString.isEmpty() &&
         SpecialStatements.isEmpty() && NonAlertStatements.isEmpty();
}

Date UTCNow() {
  Date now;
  now.SetTotalSeconds(now.TotalSeconds() - double(Clock::UTCOffsetMinutes()) * 60.0);
  now.SetSecond(0);
  return now;
}

std::optional<Date> ExpiryFor(int day, int hour, int minute, const Date& nowUtc) {
  if (day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59)
    return std::nullopt;
  const QDate first(nowUtc.Year(), nowUtc.Month(), 1);
  if (!first.isValid()) return std::nullopt;
  const double now = nowUtc.TotalSeconds() - nowUtc.Second();
  std::optional<Date> best;
  double bestDistance = 0;
  for (int months = -1; months <= 1; ++months) {
    const QDate month = first.addMonths(months);
    if (!QDate::isValid(month.year(), month.month(), day)) continue;
    const Date candidate = Date::FromFields(month.year(), month.month(), day, hour, minute, 0);
    const double distance = std::fabs(candidate.TotalSeconds() - now);
    // On a tie the later instant wins: a statement is kept rather than lost.
    if (!best || distance <= bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

StatementLists Parse(const QString& page, const Date& nowUtc, bool utcConvertOK,
                     bool excludeHazAlert) {
  StatementLists out;
  // Without the conversion the whole feature is off: every statement would be
  // dropped, so there is nothing to cut.
  if (!utcConvertOK) return out;
  if (!page.contains(QLatin1StringView("</h3><pre>"), Qt::CaseInsensitive)) return out;

  const double now = nowUtc.TotalSeconds() - nowUtc.Second();
  Marker h3(QLatin1StringView("<h3>"));
  Marker h3End(QLatin1StringView("</h3>"));
  Marker pre(QLatin1StringView("<pre>"));
  Marker preEnd(QLatin1StringView("</pre>"));

  // `pos` is where the rest of the page starts; it only moves forwards.
  qsizetype pos = 0;
  while (h3.From(page, pos) >= 0) {
    const qsizetype a = h3.From(page, pos);
    const qsizetype d = preEnd.From(page, pos);
    // With no "</pre>" left, each further pass would only drop five
    // characters of the rest and could never yield a statement.
    if (d < 0) break;
    const qsizetype b = h3End.From(page, pos);
    const qsizetype c = pre.From(page, pos);
    pos = d + preEnd.Length();

    // Only four markers that all exist and stand in order make a statement.
    if (b < a + h3.Length() || c < b + h3End.Length() || d < c + pre.Length()) continue;

    const QStringView heading = QStringView(page).mid(a + h3.Length(), b - a - h3.Length());
    const QStringView text = cleaned(QStringView(page).mid(c + pre.Length(), d - c - pre.Length()));

    int day = 0, hour = 0, minute = 0;
    if (!firstCode(text, &day, &hour, &minute)) continue;
    const std::optional<Date> expiry = ExpiryFor(day, hour, minute, nowUtc);
    if (!expiry || expiry->TotalSeconds() < now) continue;

    const QString entry = txt::TitleCase(heading.toString()) + QLatin1Char('|') + text;
    auto has = [&](const char* word) {
      return heading.contains(QLatin1StringView(word), Qt::CaseInsensitive);
    };
    if (has("FLOOD"))
      store(out.FloodStatements, out.FloodExpDate, entry, *expiry);
    else if (has("THUNDERSTORM"))
      store(out.TStormString, out.TStormExpDate, entry, *expiry);
    else if (has("TORNADO"))
      store(out.TornadoString, out.TornadoExpDate, entry, *expiry);
    else if (excludeHazAlert && (has("Hazardous Weather Outlook") || has("Short Term Forecast")))
      store(out.NonAlertStatements, out.NonAlertExpDate, entry, *expiry);
    else
      store(out.SpecialStatements, out.SpecialExpDate, entry, *expiry);
  }
  return out;
}

QList<int> ChangedFlags(const StatementLists& before, const StatementLists& after) {
  QList<int> flags;
  auto check = [&](const QStringList& t0, const QList<Date>& e0, const QStringList& t1,
                   const QList<Date>& e1, int flag) {
    if (textsDiffer(t0, t1) || expiriesDiffer(e0, e1)) flags.append(flag);
  };
  check(before.FloodStatements, before.FloodExpDate, after.FloodStatements, after.FloodExpDate, 8);
  check(before.TornadoString, before.TornadoExpDate, after.TornadoString, after.TornadoExpDate, 7);
  check(before.TStormString, before.TStormExpDate, after.TStormString, after.TStormExpDate, 6);
  check(before.SpecialStatements, before.SpecialExpDate, after.SpecialStatements,
        after.SpecialExpDate, 5);
  return flags;
}

} // namespace Statements

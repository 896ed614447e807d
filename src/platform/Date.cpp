#include "platform/Date.h"

#include <QLocale>
#include <cmath>
#include <ctime>
#include <optional>

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's method);
// valid for any year the program can meet.
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d) {
  y -= m <= 2;
  const qint64 era = (y >= 0 ? y : y - 399) / 400;
  const qint64 yoe = y - era * 400;
  const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(qint64 z, int& y, int& m, int& d) {
  z += 719468;
  const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
  const qint64 doe = z - era * 146097;
  const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const qint64 mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yoe + era * 400 + (m <= 2));
}

const qint64 kEpochDays = daysFromCivil(1904, 1, 1);

qint64 floorDiv(qint64 a, qint64 b) {
  qint64 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

struct FixedClock {
  QDateTime local;
  int offsetMinutes = 0;
};
std::optional<FixedClock> g_fixed;

} // namespace

Date::Date() {
  m_gmtOffset = Clock::UTCOffsetMinutes() / 60.0;
  const QDateTime now = Clock::NowLocal();
  const QDate d = now.date();
  const QTime t = now.time();
  setTotalFromFields(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

Date Date::FromTotalSeconds(double totalSeconds) {
  Date out{Raw{}};
  out.m_gmtOffset = Clock::UTCOffsetMinutes() / 60.0;
  out.SetTotalSeconds(totalSeconds);
  return out;
}

Date Date::FromFields(int year, int month, int day, int hour, int minute, int second) {
  Date out{Raw{}};
  out.m_gmtOffset = Clock::UTCOffsetMinutes() / 60.0;
  out.setTotalFromFields(year, month, day, hour, minute, second);
  return out;
}

Date Date::FromQDateTime(const QDateTime& dt) {
  const QDate d = dt.date();
  const QTime t = dt.time();
  return FromFields(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

void Date::SetTotalSeconds(double seconds) {
  // Beyond some 30 million years the seconds no longer fit the whole-number
  // arithmetic of the fields (an undefined cast); such a count only comes from
  // bad input, and is read as the epoch like a non-number is.
  if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15) seconds = 0;
  m_total = seconds;
  setFieldsFromTotal();
}

void Date::setFieldsFromTotal() {
  const qint64 whole = qint64(std::floor(m_total));
  const qint64 days = floorDiv(whole, 86400);
  const qint64 rest = whole - days * 86400;
  civilFromDays(days + kEpochDays, m_year, m_month, m_day);
  m_hour = int(rest / 3600);
  m_minute = int((rest % 3600) / 60);
  m_second = int(rest % 60);
}

void Date::setTotalFromFields(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute,
                              qint64 second) {
  // Months carry into years; days, hours, minutes and seconds carry through
  // the day count, so any field may be out of range.
  const qint64 m0 = month - 1;
  const qint64 y = year + floorDiv(m0, 12);
  const qint64 m = m0 - floorDiv(m0, 12) * 12 + 1;
  const qint64 days = daysFromCivil(y, m, 1) - kEpochDays + (day - 1);
  m_total = double(days * 86400 + hour * 3600 + minute * 60 + second);
  setFieldsFromTotal();
}

int Date::DayOfWeek() const {
  const qint64 days = floorDiv(qint64(std::floor(m_total)), 86400) + kEpochDays;
  // 1970-01-01 was a Thursday (5 in 1 = Sunday numbering).
  qint64 w = (days + 4) % 7;
  if (w < 0) w += 7;
  return int(w) + 1;
}

int Date::DayOfYear() const {
  return int(daysFromCivil(m_year, m_month, m_day) - daysFromCivil(m_year, 1, 1)) + 1;
}

void Date::SetYear(int v) { setTotalFromFields(v, m_month, m_day, m_hour, m_minute, m_second); }
void Date::SetMonth(int v) { setTotalFromFields(m_year, v, m_day, m_hour, m_minute, m_second); }
void Date::SetDay(int v) { setTotalFromFields(m_year, m_month, v, m_hour, m_minute, m_second); }
void Date::SetHour(int v) { setTotalFromFields(m_year, m_month, m_day, v, m_minute, m_second); }
void Date::SetMinute(int v) { setTotalFromFields(m_year, m_month, m_day, m_hour, v, m_second); }
void Date::SetSecond(int v) { setTotalFromFields(m_year, m_month, m_day, m_hour, m_minute, v); }

void Date::SetGMTOffset(double hours) {
  if (!std::isfinite(hours)) return;
  const double shift = (hours - m_gmtOffset) * 3600.0;
  m_gmtOffset = hours;
  SetTotalSeconds(m_total + shift);
}

static QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString Date::SQLDate() const {
  return QStringLiteral("%1-%2-%3")
      .arg(m_year, 4, 10, QLatin1Char('0'))
      .arg(two(m_month), two(m_day));
}

QString Date::SQLDateTime() const {
  return SQLDate() + QLatin1Char(' ') + two(m_hour) + QLatin1Char(':') + two(m_minute) +
         QLatin1Char(':') + two(m_second);
}

QDateTime Date::ToQDateTime() const {
  return QDateTime(QDate(m_year, m_month, m_day), QTime(m_hour, m_minute, m_second), Qt::UTC);
}

QString Date::ShortDate() const {
  return QLocale().toString(QDate(m_year, m_month, m_day), QLocale::ShortFormat);
}

QString Date::LongDate() const {
  return QLocale().toString(QDate(m_year, m_month, m_day), QLocale::LongFormat);
}

QString Date::AbbreviatedDate() const {
  return QLocale().toString(QDate(m_year, m_month, m_day), QStringLiteral("MMM d, yyyy"));
}

QString Date::ShortTime() const {
  return QLocale().toString(QTime(m_hour, m_minute, m_second), QLocale::ShortFormat);
}

QString Date::LongTime() const {
  QString f = QLocale().timeFormat(QLocale::ShortFormat);
  // The long time is the short one with seconds, without a zone name.
  if (!f.contains(QLatin1String("ss"))) f.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
  return QLocale().toString(QTime(m_hour, m_minute, m_second), f);
}

namespace Clock {

// localtime_r reads the zone rules once and then answers in well under a
// microsecond; QDateTime's zone look-up costs several microseconds a call,
// and dates are made in every decode and every sun computation.
static struct tm systemNow(int* millis = nullptr) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm local;
  localtime_r(&ts.tv_sec, &local);
  if (millis) *millis = int(ts.tv_nsec / 1000000);
  return local;
}

QDateTime NowLocal() {
  if (g_fixed) return g_fixed->local;
  int millis = 0;
  const struct tm t = systemNow(&millis);
  return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday),
                   QTime(t.tm_hour, t.tm_min, t.tm_sec, millis), Qt::UTC);
}

int UTCOffsetMinutes() {
  if (g_fixed) return g_fixed->offsetMinutes;
  return int(systemNow().tm_gmtoff / 60);
}

void Set(const QDateTime& localWallClock, int offsetMinutes) {
  g_fixed =
      FixedClock{QDateTime(localWallClock.date(), localWallClock.time(), Qt::UTC), offsetMinutes};
}

void Set(int year, int month, int day, int hour, int minute, int second, int offsetMinutes) {
  Set(QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC), offsetMinutes);
}

void Clear() { g_fixed.reset(); }

bool IsFixed() { return g_fixed.has_value(); }

} // namespace Clock

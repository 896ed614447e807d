#pragma once
// The date value the program is written against: a local calendar date and
// time counted in seconds since 1904-01-01 00:00:00, whose calendar fields can
// be set one by one and carry over when set out of range (month 13 is January
// of the next year, hour -1 is 23:00 of the day before, minute 75 is 15 past
// the next hour). A default-constructed Date holds the Clock's current time.

#include <QDateTime>
#include <QString>
#include <functional>

class Date {
public:
  // The current local date and time of the Clock.
  Date();
  // A date holding `totalSeconds` (seconds since 1904-01-01 00:00:00).
  static Date FromTotalSeconds(double totalSeconds);
  // A date from calendar fields, carried over when out of range.
  static Date FromFields(int year, int month, int day, int hour = 0, int minute = 0,
                         int second = 0);
  // The wall-clock fields of `dt` (its own time spec is respected).
  static Date FromQDateTime(const QDateTime& dt);

  double TotalSeconds() const { return m_total; }
  void SetTotalSeconds(double seconds);

  int Year() const { return m_year; }
  int Month() const { return m_month; }
  int Day() const { return m_day; }
  int Hour() const { return m_hour; }
  int Minute() const { return m_minute; }
  int Second() const { return m_second; }
  // 1 = Sunday ... 7 = Saturday.
  int DayOfWeek() const;
  int DayOfYear() const;

  void SetYear(int v);
  void SetMonth(int v);
  void SetDay(int v);
  void SetHour(int v);
  void SetMinute(int v);
  void SetSecond(int v);

  // Offset of this date's clock from GMT in hours (the computer's zone when
  // made); setting it keeps the instant and moves the wall-clock fields.
  double GMTOffset() const { return m_gmtOffset; }
  void SetGMTOffset(double hours);

  // "2007-03-14" and "2007-03-14 09:05:07".
  QString SQLDate() const;
  QString SQLDateTime() const;
  // Texts in the user's locale.
  QString ShortDate() const;
  QString LongDate() const;
  QString AbbreviatedDate() const;
  QString ShortTime() const;
  QString LongTime() const;

  // The wall-clock fields as a zone-less QDateTime (spec UTC, so that no
  // daylight-saving gap can move them).
  QDateTime ToQDateTime() const;

  bool operator==(const Date& o) const { return m_total == o.m_total; }
  auto operator<=>(const Date& o) const { return m_total <=> o.m_total; }

private:
  struct Raw {};
  explicit Date(Raw) {}
  void setFieldsFromTotal();
  void setTotalFromFields(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute,
                          qint64 second);

  double m_total = 0;
  double m_gmtOffset = 0;
  int m_year = 1904, m_month = 1, m_day = 1, m_hour = 0, m_minute = 0, m_second = 0;
};

// The source of "now". Tests set a fixed local time and zone; the program
// leaves it on the system clock.
namespace Clock {
// The current local wall-clock time and the current offset of the local zone
// from UTC in minutes (local minus UTC).
QDateTime NowLocal();
int UTCOffsetMinutes();
// Fixes the clock at `localWallClock` (its fields are taken as local time) in
// a zone `offsetMinutes` from UTC. Clear() returns to the system clock.
void Set(const QDateTime& localWallClock, int offsetMinutes);
void Set(int year, int month, int day, int hour, int minute, int second, int offsetMinutes);
void Clear();
bool IsFixed();
} // namespace Clock

#pragma once
// The hazard statement page of a US city as five lists of statements, each
// with a twin list of expiry instants in UTC at the same indexes. The parse is
// a pure function of the page and "now"; the city copies the result into its
// fields, tells its window (code 3) and raises the change flags that
// ChangedFlags names.
//
// The city's parse, in its order:
//   const auto before = Statements::StatementLists::From(city);
//   const auto after = Statements::Parse(city.AllAlerts, Statements::UTCNow(),
//                                        GlobalStuff::UTCConvertOK, city.ExcludeHazAlert);
//   after.CopyInto(city);
//   city.UpdateWindow(WindowUpdate::Alerts);
//   for (int flag : Statements::ChangedFlags(before, after)) city.ScriptChange[flag] = true;
//
// An entry is always the heading in title case, "|", and the statement text,
// so readers split at the first "|" (a "|" inside the text is kept). The
// heading and the text are only stored, never interpreted beyond the kind
// tests, and the parse stays linear in the size of the page.

#include "platform/Date.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Statements {

// The ten lists, named as the city's fields they are copied into.
struct StatementLists {
  QStringList FloodStatements;
  QList<Date> FloodExpDate;
  QStringList TStormString;
  QList<Date> TStormExpDate;
  QStringList TornadoString;
  QList<Date> TornadoExpDate;
  QStringList SpecialStatements;
  QList<Date> SpecialExpDate;
  QStringList NonAlertStatements;
  QList<Date> NonAlertExpDate;

  bool IsEmpty() const;

  // Works on any record with the ten fields of these names (the city record),
  // so the copy in and out cannot miss a list.
  template <typename Record> static StatementLists From(const Record& r) {
    StatementLists s;
    s.FloodStatements = r.FloodStatements;
    s.FloodExpDate = r.FloodExpDate;
    s.TStormString = r.TStormString;
    s.TStormExpDate = r.TStormExpDate;
    s.TornadoString = r.TornadoString;
    s.TornadoExpDate = r.TornadoExpDate;
    s.SpecialStatements = r.SpecialStatements;
    s.SpecialExpDate = r.SpecialExpDate;
    s.NonAlertStatements = r.NonAlertStatements;
    s.NonAlertExpDate = r.NonAlertExpDate;
    return s;
  }
  template <typename Record> void CopyInto(Record& r) const {
    r.FloodStatements = FloodStatements;
    r.FloodExpDate = FloodExpDate;
    r.TStormString = TStormString;
    r.TStormExpDate = TStormExpDate;
    r.TornadoString = TornadoString;
    r.TornadoExpDate = TornadoExpDate;
    r.SpecialStatements = SpecialStatements;
    r.SpecialExpDate = SpecialExpDate;
    r.NonAlertStatements = NonAlertStatements;
    r.NonAlertExpDate = NonAlertExpDate;
  }
};

// The Clock's current time as UTC wall-clock fields (its local time less its
// offset from UTC), seconds set to 0. The city's own offset plays no part:
// expiry codes are UTC and so is the computer's idea of now.
Date UTCNow();

// The expiry instant of a code "-DDHHMM-" read against `nowUtc`: day D at
// H:M in the previous, the current or the next UTC month, whichever is
// nearest to now (a month without day D offers none). Nothing when the code
// is out of range (day 1-31, hour 0-23, minute 0-59) or no month has day D.
std::optional<Date> ExpiryFor(int day, int hour, int minute, const Date& nowUtc);

// Parses a statement page. `nowUtc` is UTC wall-clock time; its seconds are
// ignored (a statement expiring in the current minute is kept). With
// `utcConvertOK` false every statement is dropped. `excludeHazAlert` sends
// outlooks and short-term forecasts to the non-alert lists. Page order is
// reversed: each statement goes in at index 0.
StatementLists Parse(const QString& page, const Date& nowUtc, bool utcConvertOK,
                     bool excludeHazAlert);

// The change flags (event slots) of the alert kinds whose lists differ
// between `before` and `after`, in the order 8 (flood), 7 (tornado), 6
// (thunderstorm), 5 (special). Texts compare ignoring letter case, expiries by
// their seconds; the non-alert lists are not compared. The caller sets these
// flags and never clears one.
QList<int> ChangedFlags(const StatementLists& before, const StatementLists& after);

} // namespace Statements

// Arbitrary text as a hazard statement page: the parse must return, never
// crash or hang, and leave twin lists of equal length whose entries all hold
// the "|" between heading and text and whose expiries are not before now.

#include "city/Statements.h"
#include "platform/Date.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void check(const QStringList& texts, const QList<Date>& expiries, const Date& now) {
  if (texts.size() != expiries.size()) std::abort();
  for (const QString& t : texts)
    if (!t.contains(QLatin1Char('|'))) std::abort();
  for (const Date& d : expiries)
    if (d.TotalSeconds() < now.TotalSeconds()) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool clockSet = [] {
    Clock::Set(2026, 1, 31, 23, 59, 30, 540);
    return true;
  }();
  (void)clockSet;
  // The download socket hands text over one character per byte.
  const QString page = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
  const Date now = Statements::UTCNow();
  const bool exclude = size > 0 && (data[0] & 1);

  const Statements::StatementLists s = Statements::Parse(page, now, true, exclude);
  check(s.FloodStatements, s.FloodExpDate, now);
  check(s.TStormString, s.TStormExpDate, now);
  check(s.TornadoString, s.TornadoExpDate, now);
  check(s.SpecialStatements, s.SpecialExpDate, now);
  check(s.NonAlertStatements, s.NonAlertExpDate, now);
  if (!exclude && !s.NonAlertStatements.isEmpty()) std::abort();

  // The same page again changes nothing; the conversion off empties all.
  if (!Statements::ChangedFlags(s, Statements::Parse(page, now, true, exclude)).isEmpty())
    std::abort();
  const Statements::StatementLists off = Statements::Parse(page, now, false, exclude);
  if (!off.IsEmpty()) std::abort();
  (void)Statements::ChangedFlags(off, s);
  return 0;
}

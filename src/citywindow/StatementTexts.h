#pragma once
// What the city window's Alerts page shows of a city's hazard statements,
// made without any widget: the headings of the menus, the search for the
// chosen heading, the expiry told relative to today, and the page's fixed
// texts. An entry of a statement list is its heading, "|" and its text.

#include "platform/Date.h"

#include <QList>
#include <QString>
#include <QStringList>

class cCity;

namespace StatementTexts {

enum class Kind { Special, TStorm, Tornado, Flood };

// The heading: the entry up to its first "|" (the whole entry without one).
QString Heading(const QString& entry);
// The text: everything after the first "|" (empty without one).
QString Body(const QString& entry);

// The menu's single entry for a kind without statements ("No Tornado
// Statements").
QString EmptyMenuEntry(Kind kind);
// The date line when nothing matched ("No Tornado Statements in Effect.").
QString NoStatementLine(Kind kind);
// The notice while UTC conversion is off: its date line, and its two lines
// (CR between them) for the statement field.
QString NoticeDateLine();
QString NoticeText(Kind kind);

// `local` told relative to the Clock's now: "Today at 3:00 PM", "Tonight at
// Midnight", "Tomorrow at 6:00 AM", or the short date, " at " and the time.
QString EnglishDate(const Date& local);

// One list searched for a kind, with the expiry (UTC) of each entry.
struct Source {
  const QStringList* Statements = nullptr;
  const QList<Date>* Expiries = nullptr;
};
// The kind's lists in search order: special statements then the non-alert
// ones for the special kind, the kind's own list otherwise.
QList<Source> SourcesOf(const cCity& city, Kind kind);
// Every entry of a kind, in menu order.
QStringList EntriesOf(const cCity& city, Kind kind);

struct Display {
  QString DateLine;
  QString Text;
};
// The statement shown for the chosen menu text: every entry is searched,
// headings compared ignoring case, and the last match wins. Its date line is
// the chosen text, " Expires ", the expiry in local time and " Local Time".
// A match with no text, or none at all, gives the kind's no-statement line.
// An entry without its expiry throws OutOfBoundsException.
Display Find(Kind kind, const QString& chosen, const QList<Source>& sources);

} // namespace StatementTexts

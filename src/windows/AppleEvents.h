#pragma once
// The scripting engine: the events other programs send (open the
// preferences, reopen, open a link, update all cities, get data) answered
// over App.arrCity. It knows nothing of the bus that carries them
// (ScriptingService does), so tests drive it directly.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

class cCity;

namespace AppleEvents {

// The parameters of an incoming event, as the carrier read them.
struct Request {
  // The direct parameter as text: the link of the open-link event.
  QString Link;
  // The property code ("seld" of the object specifier); none when the event
  // carries no specifier, which get data cannot answer.
  std::optional<QString> Property;
  // The title of the city asked for ("seld" of the container); none when the
  // specifier has no container.
  std::optional<QString> Container;
};

// One key of the "CLST" record, in the order it is filled.
struct RecordEntry {
  QString Key;
  QString Value;
  friend bool operator==(const RecordEntry&, const RecordEntry&) = default;
};
using Record = QList<RecordEntry>;

// A reply: nothing, a text, a list of texts, a list of lists of texts, or a
// record of texts.
using Reply = std::variant<std::monostate, QString, QStringList, QList<QStringList>, Record>;

enum class Outcome {
  Handled,
  // Not handled: get data named no city that exists.
  NoSuchCity,
  // Not handled: get data asked for a code outside the table.
  UnknownProperty,
  // Not handled: an event of no row.
  UnknownEvent,
  // An exception inside the handler (reported, never shown as fatal).
  Failed,
  // Not handled: the event's request was refused (a link that adds no
  // image); the value is the reason, as text.
  Refused,
};

struct Answer {
  Outcome Result = Outcome::UnknownEvent;
  Reply Value;
  bool Handled() const { return Result == Outcome::Handled; }
};

// Answers one event. Never throws: a failure is logged under
// "app:HandleAppleEvent" and answered with Outcome::Failed.
Answer Event_HandleAppleEvent(const QString& eventClass, const QString& eventID,
                              const Request& request);

// The text reply of one code of the city table; none for a code outside it
// (and for "FCST" and "CLST", which are no texts).
std::optional<QString> CityValue(cCity& city, const QString& code);
// A number through a reply mask. A mask without a sign still shows the minus
// of a negative value, so a missing -999 never reads as a real 999.
QString MaskedNumber(double value, const QString& mask);

} // namespace AppleEvents

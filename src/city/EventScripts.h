#pragma once
// Which of a city's event scripts run at the end of a download run, and which
// one sound plays. The decision is pure: the city feeds its four slot arrays
// in and carries the decision out, in order, through GlobalStuff::RunScript
// and SystemSounds::PlayASound.
//
// Slots: 0 "Update Complete", 1 "Any Change", 2 "Current Conditions",
// 3 "Forecast", 4 "Any Alert", 5 "Special Weather Alerts", 6 "Severe
// Thunderstorm Alerts", 7 "Tornado Alerts", 8 "Flood Alerts".

#include <QString>
#include <QStringList>
#include <array>

namespace EventScripts {

inline constexpr int kSlots = 9;

struct Decision {
  // Script names to run, in this order.
  QStringList Scripts;
  // The one sound to play, or the empty text for none.
  QString Sound;
  // The "Any Change" sound plays before any script; every other sound after
  // the scripts.
  bool SoundBeforeScripts = false;
};

// A slot's sound counts as set unless it is "None" (any case) or empty.
bool SoundIsSet(const QString& soundName);

// The rules, in their order: the "Any Change" sound; an "Any Change" script
// stops the rest; slots 2 and 3; an "Any Alert" script stops the rest; slots
// 5 to 8; the "Update Complete" script only when no slot script ran; then at
// most one sound (none when the "Any Change" sound played). A slot's script
// runs when it is set and its box (`scriptMode`) is clear or its change flag
// is set; the sound of slots 2, 3 and 5 to 8 plays when it is set and its
// change flag is set. The flags of slots 0, 1 and 4 are never read.
Decision CheckScripts(const std::array<QString, kSlots>& scriptName,
                      const std::array<bool, kSlots>& scriptMode,
                      const std::array<bool, kSlots>& scriptChange,
                      const std::array<QString, kSlots>& soundName);

// Carries a decision out in its order: the "Any Change" sound, the scripts
// through GlobalStuff::RunScript, then any other sound through
// SystemSounds::PlayASound. Catches nothing: the caller reports a failure
// with its own location and the rest is not carried out.
void Perform(const Decision& decision);

} // namespace EventScripts

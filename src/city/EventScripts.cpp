/*
 * Turns nine slots of script names, tick boxes, change flags and sound names into a Decision, then
 * acts on it. CheckScripts changes nothing outside its result, and an early return from its script
 * rules also ends the search for a sound. Perform relies on SoundBeforeScripts to place that sound
 * before or after the scripts.
 */
#include "city/EventScripts.h"

#include "app/UserScripts.h"
#include "city/SystemSounds.h"
#include "platform/Text.h"

namespace EventScripts {

bool SoundIsSet(const QString& soundName) {
  // The empty name would match every sound file, so it means none as well.
  return !soundName.isEmpty() && !txt::Equals(soundName, QStringLiteral("None"));
}

Decision CheckScripts(const std::array<QString, kSlots>& scriptName,
                      const std::array<bool, kSlots>& scriptMode,
                      const std::array<bool, kSlots>& scriptChange,
                      const std::array<QString, kSlots>& soundName) {
  Decision out;
  auto scriptSet = [&](int k) { return !scriptName[k].isEmpty(); };
  // The slot rule: a set script runs after every run, or with its box ticked
  // only after a run that set its flag.
  auto slotRule = [&](int k) {
    if (scriptSet(k) && (!scriptMode[k] || scriptChange[k])) {
      out.Scripts.append(scriptName[k]);
      return true;
    }
    return false;
  };
  const bool anyAlert = scriptChange[5] || scriptChange[6] || scriptChange[7] || scriptChange[8];
  const bool anyChange = scriptChange[2] || scriptChange[3] || anyAlert;

  if (anyChange && SoundIsSet(soundName[1])) {
    out.Sound = soundName[1];
    out.SoundBeforeScripts = true;
  }
  // Returns even when nothing changed, so with this script set neither the "Update Complete"
  // script nor its sound is reached.
  if (scriptSet(1)) {
    if (anyChange) out.Scripts.append(scriptName[1]);
    return out;
  }

  bool ran = false;
  // slotRule stands left of || because it appends the script; the other way round, a run of slot 2
  // would skip slot 3.
  for (int k : {2, 3}) ran = slotRule(k) || ran;

  if (scriptSet(4)) {
    if (!scriptMode[4] || anyAlert) out.Scripts.append(scriptName[4]);
    return out;
  }

  for (int k : {5, 6, 7, 8}) ran = slotRule(k) || ran;

  if (scriptSet(0) && !ran) out.Scripts.append(scriptName[0]);

  if (out.SoundBeforeScripts) return out;

  auto slotSound = [&](int k) { return SoundIsSet(soundName[k]) && scriptChange[k]; };
  // The first match wins: with flags 3 and 7 set and a sound chosen for both, slot 3's plays.
  for (int k : {2, 3}) {
    if (slotSound(k)) {
      out.Sound = soundName[k];
      return out;
    }
  }
  if (SoundIsSet(soundName[4]) && anyAlert) {
    out.Sound = soundName[4];
    return out;
  }
  for (int k : {5, 6, 7, 8}) {
    if (slotSound(k)) {
      out.Sound = soundName[k];
      return out;
    }
  }
  // Also reached after a change whose own slot has no sound.
  if (SoundIsSet(soundName[0])) out.Sound = soundName[0];
  return out;
}

void Perform(const Decision& decision) {
  if (decision.SoundBeforeScripts) SystemSounds::PlayASound(decision.Sound);
  for (const QString& name : decision.Scripts) GlobalStuff::RunScript(name);
  // An empty Sound is harmless here, as PlayASound finds no file for it.
  if (!decision.SoundBeforeScripts) SystemSounds::PlayASound(decision.Sound);
}

} // namespace EventScripts

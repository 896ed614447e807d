// The city's hazard statements, event scripts and sounds.
// The parse and the decisions are pure functions of their own modules; the
// city feeds its fields in and takes the results back.

#include "app/GlobalStuff.h"
#include "city/EventScripts.h"
#include "city/Statements.h"
#include "city/SystemSounds.h"
#include "city/cCity.h"
#include "platform/ErrorReport.h"

void cCity::ParseAlerts() {
  ErrorReport::Guarded(QStringLiteral("cCity:ParseAlerts"), [&] {
    const auto before = Statements::StatementLists::From(*this);
    const auto after = Statements::Parse(AllAlerts, Statements::UTCNow(), GlobalStuff::UTCConvertOK,
                                         ExcludeHazAlert);
    after.CopyInto(*this);
    UpdateWindow(WindowUpdate::Alerts);
    for (int flag : Statements::ChangedFlags(before, after))
      if (flag >= 0 && flag < kEventSlots) ScriptChange[flag] = true;
  });
}

void cCity::CheckScripts() {
  try {
    EventScripts::Perform(
        EventScripts::CheckScripts(ScriptName, ScriptMode, ScriptChange, SoundName));
  } catch (const std::exception& e) {
    // A script's failure is logged; it never opens the error window.
    ErrorReport::Report(e, QStringLiteral("cCity:CheckScripts"), false);
  } catch (...) {
    ErrorReport::Report(RuntimeException(QStringLiteral("unknown exception")),
                        QStringLiteral("cCity:CheckScripts"), false);
  }
}

void cCity::PlayASound(const QString& name) { SystemSounds::PlayASound(name); }

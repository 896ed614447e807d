#pragma once
// Reporting a failure must itself never fail: it works before the application
// object exists and after it is gone, and it never throws. The log lines are
// always written; the fatal-error window is shown only through a sink that the
// application installs (App::HandleError is the program-facing name).

#include "platform/Exceptions.h"

#include <QString>
#include <exception>
#include <functional>

namespace ErrorReport {

// Shows the fatal-error window: the type text ("Type Mismatch", "OOB",
// "URE:message (n)"), the location text and the exception.
using WindowSink =
    std::function<void(const QString& typeText, const QString& location, const RuntimeException&)>;

// Installs (or, with an empty function, removes) the window sink.
void SetWindowSink(WindowSink sink);

// Writes the exception's log lines and, when asked and a sink is installed,
// shows the window. Never throws.
void Report(const std::exception& e, const QString& location, bool showWindow = true) noexcept;

// Tests only: called with the location at the start of every guarded body, so
// that a test can make a method fail (by throwing) and read what it reports.
// Null in the program.
using FailureProbe = void (*)(const QString& location);
inline FailureProbe Probe = nullptr;

// Runs `body` inside the exception-block convention: an exception is reported
// with `location` and swallowed. The location is stated once per method,
// exactly as the method's own text.
template <typename F> void Guarded(const QString& location, F&& body) noexcept {
  try {
    if (Probe) Probe(location);
    body();
  } catch (const std::exception& e) {
    Report(e, location);
  } catch (...) {
    Report(RuntimeException(QStringLiteral("unknown exception")), location);
  }
}

// As above for a method with a result: `fallback` when the body threw.
template <typename R, typename F>
R Guarded(const QString& location, R fallback, F&& body) noexcept {
  try {
    if (Probe) Probe(location);
    return body();
  } catch (const std::exception& e) {
    Report(e, location);
  } catch (...) {
    Report(RuntimeException(QStringLiteral("unknown exception")), location);
  }
  return fallback;
}

} // namespace ErrorReport

/*
 * Turns a caught exception into log lines and, if asked, a call to the installed window sink.
 * Report first settles on one RuntimeException to describe, then picks its type text, logs its
 * stack and calls the sink last. The sink is shared by the whole process and empty until
 * SetWindowSink fills it.
 */
#include "platform/ErrorReport.h"

#include "platform/Log.h"

namespace ErrorReport {

namespace {
WindowSink& Sink() {
  static WindowSink sink;
  return sink;
}
} // namespace

void SetWindowSink(WindowSink sink) { Sink() = std::move(sink); }

void Report(const std::exception& e, const QString& location, bool showWindow) noexcept {
  try {
    // Exceptions from outside the program's own kinds (std::bad_alloc, a Qt
    // container's) are reported as "any other" run-time exception.
    const auto* rt = dynamic_cast<const RuntimeException*>(&e);
    // Built in both cases, so that ex can bind to an object that lives until the sink returns.
    RuntimeException other(rt ? QString() : QString::fromLocal8Bit(e.what()), 0);
    // A stack taken here would show this function, not the throw.
    if (!rt) other.Stack.clear();
    const RuntimeException& ex = rt ? *rt : other;

    QString typeText;
    if (dynamic_cast<const TypeMismatchException*>(&ex)) {
      Log::Write(QStringLiteral("RUNTIME EXCEPTION: Type Mismatch in ") + location);
      typeText = QStringLiteral("Type Mismatch");
    } else if (dynamic_cast<const NilObjectException*>(&ex)) {
      Log::Write(QStringLiteral("RUNTIME EXCEPTION: Empty Object in ") + location);
      typeText = QStringLiteral("Empty Object");
    } else if (dynamic_cast<const OutOfBoundsException*>(&ex)) {
      Log::Write(QStringLiteral("RUNTIME EXCEPTION: OOB in ") + location);
      typeText = QStringLiteral("OOB");
    } else {
      // Message "disk full" with number 0 logs Message=[disk full(0)] and gives the window
      // "URE:disk full (0)".
      const QString number = QString::number(ex.ErrorNumber);
      Log::Write(QStringLiteral("RUNTIME EXCEPTION: URE in ") + location +
                 QStringLiteral(" Message=[") + ex.Message + QLatin1Char('(') + number +
                 QStringLiteral(")]"));
      typeText =
          QStringLiteral("URE:") + ex.Message + QStringLiteral(" (") + number + QLatin1Char(')');
    }

    if (ex.Stack.isEmpty()) {
      Log::Write(QStringLiteral("Stack Dump Not Available"));
    } else {
      Log::Write(QStringLiteral("Stack Dump Start---"));
      for (qsizetype i = 0; i < ex.Stack.size(); ++i)
        Log::Write(QLatin1Char('[') + QString::number(i) + QStringLiteral("] ") + ex.Stack.at(i));
      Log::Write(QStringLiteral("Stack Dump End---"));
    }

    // ex may refer to the local other, so a sink that needs it after returning must copy it.
    if (showWindow && Sink()) Sink()(typeText, location, ex);
  } catch (...) {
    // The window could not be shown; the log lines above are what remains.
  }
}

} // namespace ErrorReport

#include "app/App.h"

#include "app/GlobalStuff.h"
#include "app/UiHooks.h"

App* App::s_instance = nullptr;

App::App() { s_instance = this; }

App::~App() {
  if (s_instance == this) s_instance = nullptr;
}

App& App::Instance() {
  if (!s_instance) throw NilObjectException();
  return *s_instance;
}

bool App::Exists() { return s_instance != nullptr; }

void App::HandleError(const std::exception& e, const QString& location) {
  HandleError(e, location, true);
}

void App::HandleError(const std::exception& e, const QString& location, bool showWindow) {
  // Exceptions from outside the program's own kinds (std::bad_alloc, a Qt
  // container's) are reported as "any other" run-time exception.
  const auto* rt = dynamic_cast<const RuntimeException*>(&e);
  RuntimeException other(rt ? QString() : QString::fromLocal8Bit(e.what()), 0);
  if (!rt) other.Stack.clear();
  const RuntimeException& ex = rt ? *rt : other;

  QString typeText;
  if (dynamic_cast<const TypeMismatchException*>(&ex)) {
    GlobalStuff::WriteToConsole(QStringLiteral("RUNTIME EXCEPTION: Type Mismatch in ") + location);
    typeText = QStringLiteral("Type Mismatch");
  } else if (dynamic_cast<const NilObjectException*>(&ex)) {
    GlobalStuff::WriteToConsole(QStringLiteral("RUNTIME EXCEPTION: Empty Object in ") + location);
    typeText = QStringLiteral("Empty Object");
  } else if (dynamic_cast<const OutOfBoundsException*>(&ex)) {
    GlobalStuff::WriteToConsole(QStringLiteral("RUNTIME EXCEPTION: OOB in ") + location);
    typeText = QStringLiteral("OOB");
  } else {
    const QString number = QString::number(ex.ErrorNumber);
    GlobalStuff::WriteToConsole(QStringLiteral("RUNTIME EXCEPTION: URE in ") + location +
                                QStringLiteral(" Message=[") + ex.Message + QLatin1Char('(') +
                                number + QStringLiteral(")]"));
    typeText =
        QStringLiteral("URE:") + ex.Message + QStringLiteral(" (") + number + QLatin1Char(')');
  }

  if (ex.Stack.isEmpty()) {
    GlobalStuff::WriteToConsole(QStringLiteral("Stack Dump Not Available"));
  } else {
    GlobalStuff::WriteToConsole(QStringLiteral("Stack Dump Start---"));
    for (qsizetype i = 0; i < ex.Stack.size(); ++i)
      GlobalStuff::WriteToConsole(QLatin1Char('[') + QString::number(i) + QStringLiteral("] ") +
                                  ex.Stack.at(i));
    GlobalStuff::WriteToConsole(QStringLiteral("Stack Dump End---"));
  }

  if (!showWindow) return;
  if (!ErrorWindowPTR && UiHooks::MakeErrorWindow) ErrorWindowPTR = UiHooks::MakeErrorWindow();
  if (ErrorWindowPTR) ErrorWindowPTR->ShowError(typeText, location, ex);
}

bool App::Event_UnhandledException(const std::exception& e) {
  HandleError(e, QStringLiteral("App:UnhandledException"));
  return true;
}

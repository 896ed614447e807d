#include "app/App.h"

#include "app/GlobalStuff.h"
#include "app/Shell.h"
#include "app/VersionCheck.h"
#include "net/TCPSocket.h"
#include "platform/ErrorReport.h"

App* App::s_instance = nullptr;

App::App() : App(NullShell::Instance()) {}

App::App(class Shell& shell) : m_shell(&shell) {
  s_instance = this;
  // The network layer is set up before anything can download.
  TCPSocket::PrepareSocketLayer();
  // The window is made on the first failure that asks for it and then reused.
  ErrorReport::SetWindowSink(
      [this](const QString& typeText, const QString& location, const RuntimeException& ex) {
        // A window that was destroyed meanwhile has emptied the reference.
        if (!ErrorWindowPTR) ErrorWindowPTR = m_shell->MakeErrorWindow();
        if (ErrorWindowInterface* window = ErrorWindowPTR)
          window->ShowError(typeText, location, ex);
      });
}

App::~App() {
  if (s_instance == this) {
    // The version window the check still holds goes with the App.
    VersionCheck::DropWindow();
    ErrorReport::SetWindowSink({});
    s_instance = nullptr;
  }
}

class Shell* App::SwapShell(class Shell* shell) noexcept {
  class Shell* old = m_shell;
  m_shell = shell ? shell : &NullShell::Instance();
  return old;
}

App& App::Instance() {
  if (!s_instance) throw NilObjectException();
  return *s_instance;
}

bool App::Exists() { return s_instance != nullptr; }

App* App::InstanceOrNull() noexcept { return s_instance; }

void App::HandleError(const std::exception& e, const QString& location) noexcept {
  ErrorReport::Report(e, location, true);
}

void App::HandleError(const std::exception& e, const QString& location, bool showWindow) noexcept {
  ErrorReport::Report(e, location, showWindow);
}

bool App::Event_UnhandledException(const std::exception& e) {
  ReportUnhandledException(e);
  return true;
}

void App::ReportUnhandledException(const std::exception& e) noexcept {
  HandleError(e, QStringLiteral("App:UnhandledException"));
}

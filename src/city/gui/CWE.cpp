#include "city/gui/CWE.h"

#include "city/cCity.h"
#include "platform/ErrorReport.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

#include <QEvent>
#include <QWindowStateChangeEvent>

CWE::CWE(QObject* parent) : QObject(parent) {}

CWE::~CWE() {
  MyCity.reset();
  MyWindow = nullptr;
}

void CWE::Listen(QWidget* window) {
  if (m_listened) m_listened->removeEventFilter(this);
  m_listened = window;
  if (window) window->installEventFilter(this);
}

bool CWE::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_listened) {
    if (event->type() == QEvent::Show) {
      Event_WindowShown();
    } else if (event->type() == QEvent::WindowStateChange) {
      const auto* change = static_cast<QWindowStateChangeEvent*>(event);
      const bool wasMinimised = change->oldState().testFlag(Qt::WindowMinimized);
      if (!wasMinimised && m_listened->windowState().testFlag(Qt::WindowMinimized))
        Event_WindowCollapsed();
    }
  }
  return QObject::eventFilter(watched, event);
}

void CWE::Event_WindowShown() {
  ErrorReport::Guarded(QStringLiteral("wNewCity:CWE:WindowShown"), [&] {
    const auto city = MyCity.lock();
    if (!city) throw NilObjectException(QStringLiteral("the listener has no city"));
    if (!txt::Equals(city->StartUpState, QStringLiteral("docked"))) return;
    if (!MyWindow) throw NilObjectException(QStringLiteral("the listener has no window"));
    city->StartUpState.clear();
    // Minimised here, before the window system is asked to show it, the
    // window opens straight into the taskbar. Minimised after it shows, it
    // races the window manager still taking it in, and the activation that
    // follows a show may bring it back up.
    MyWindow->setWindowState(MyWindow->windowState() | Qt::WindowMinimized);
  });
}

void CWE::Event_WindowCollapsed() {
  ErrorReport::Guarded(QStringLiteral("wNewCity:CWE:WindowCollapsed"), [&] {
    const auto city = MyCity.lock();
    if (!city) throw NilObjectException(QStringLiteral("the listener has no city"));
    city->UpdateCityDock();
  });
}

#include "app/PPPConnectThread.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/SharedServices.h"
#include "net/DialUp.h"
#include "platform/ErrorReport.h"

PPPConnectThread::PPPConnectThread(Finisher finished, QObject* parent)
    : QObject(parent), m_finished(std::move(finished)) {
  m_poll.setInterval(5000);
  connect(&m_poll, &QTimer::timeout, this, &PPPConnectThread::poll);
}

void PPPConnectThread::Run() {
  // Like the thread it stands for, it begins once its starter has returned.
  QTimer::singleShot(0, this, &PPPConnectThread::begin);
}

void PPPConnectThread::begin() {
  if (m_done) return;
  ErrorReport::Guarded(QStringLiteral("PPPConnectThread"), [&] {
    App& app = App::Instance();
    if (!app.DialUp || !app.PPPAutoConnect) {
      // Nothing may be dialled: every city learns it at once.
      m_done = true;
      m_poll.stop();
      if (m_finished) m_finished(false, true);
      if (app.PPPConnectThreadPTR == this) app.PPPConnectThreadPTR = nullptr;
      deleteLater();
      return;
    }
    DialUp::Current().PPPConnect();
    m_poll.start();
  });
}

void PPPConnectThread::poll() {
  if (m_done) return;
  m_waitedSeconds += 5;
  if (GlobalStuff::WeAreConnected() || m_waitedSeconds >= 121) {
    m_poll.stop();
    // The link is given a few seconds to settle before it is used.
    QTimer::singleShot(3000, this, &PPPConnectThread::Finish);
  }
}

void PPPConnectThread::Finish() {
  if (m_done) return;
  m_done = true;
  m_poll.stop();
  ErrorReport::Guarded(QStringLiteral("PPPConnectThread"), [&] {
    const bool up = GlobalStuff::WeAreConnected();
    if (App::Exists()) App::Instance().SVStartedConnection = up;
    if (up && GlobalStuff::MoonDirty) GlobalStuff::GetMoonImage();
    if (m_finished) m_finished(up, false);
  });
  if (App::Exists() && App::Instance().PPPConnectThreadPTR == this)
    App::Instance().PPPConnectThreadPTR = nullptr;
  deleteLater();
}

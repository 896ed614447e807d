#include "platform/RepeatedFailures.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace {
// How many subjects are kept before the list starts afresh.
constexpr qsizetype kMaxSubjects = 512;

std::chrono::milliseconds g_tellInterval = std::chrono::hours(1);

// Every owner alive, so that quit and the hourly round reach them all. Never
// freed: owners that are statics of their own may go after it otherwise.
QList<RepeatedFailures*>& Owners() {
  static auto* owners = new QList<RepeatedFailures*>;
  return *owners;
}

// Runs while a count is open; the round writes them all and stops it.
QPointer<QTimer>& RoundTimer() {
  static QPointer<QTimer> timer;
  return timer;
}

void StartRound() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return;
  QPointer<QTimer>& timer = RoundTimer();
  if (!timer) {
    timer = new QTimer(app);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(timer, &QTimer::timeout, app, [] { RepeatedFailures::TellAll(); });
  }
  if (!timer->isActive()) timer->start(g_tellInterval);
}
} // namespace

RepeatedFailures::RepeatedFailures() { Owners().append(this); }

RepeatedFailures::~RepeatedFailures() {
  Owners().removeOne(this);
  // After the application has gone (a static owner at the process's end) the
  // quit has written everything already.
  if (QCoreApplication::instance()) tellAll();
}

bool RepeatedFailures::Failed(const QString& subject, const QString& reason) {
  auto it = m_last.find(subject);
  if (it != m_last.end() && it->Reason == reason) {
    if (it->Again++ == 0) StartRound();
    return false;
  }
  if (it != m_last.end()) {
    tellRepeats(subject, *it);
    it->Reason = reason;
    it->Again = 0;
  } else {
    if (m_last.size() >= kMaxSubjects) {
      tellAll();
      m_last.clear();
    }
    m_last.insert(subject, Last{reason, 0});
  }
  Log::Write(subject + QStringLiteral(" failed: ") + reason);
  return true;
}

void RepeatedFailures::Succeeded(const QString& subject) {
  const auto it = m_last.constFind(subject);
  if (it == m_last.constEnd()) return;
  tellRepeats(subject, *it);
  m_last.erase(it);
}

void RepeatedFailures::TellAll() {
  for (RepeatedFailures* owner : Owners()) owner->tellAll();
  if (QTimer* timer = RoundTimer()) timer->stop();
}

void RepeatedFailures::SetTellInterval(std::chrono::milliseconds interval) {
  g_tellInterval = interval;
  if (QTimer* timer = RoundTimer(); timer && timer->isActive()) timer->start(interval);
}

void RepeatedFailures::tellAll() {
  for (auto it = m_last.begin(); it != m_last.end(); ++it) {
    tellRepeats(it.key(), *it);
    it->Again = 0;
  }
}

void RepeatedFailures::tellRepeats(const QString& subject, const Last& last) {
  if (last.Again <= 0) return;
  Log::Write(subject + QStringLiteral(" failed again ") + QString::number(last.Again) +
             (last.Again == 1 ? QStringLiteral(" time: ") : QStringLiteral(" times: ")) +
             last.Reason);
}

#include "platform/RepeatedFailures.h"

#include "platform/Log.h"

namespace {
// How many subjects are kept before the list starts afresh.
constexpr qsizetype kMaxSubjects = 512;
} // namespace

bool RepeatedFailures::Failed(const QString& subject, const QString& reason) {
  auto it = m_last.find(subject);
  if (it != m_last.end() && it->Reason == reason) {
    ++it->Again;
    return false;
  }
  if (it != m_last.end()) {
    tellRepeats(subject, *it);
    it->Reason = reason;
    it->Again = 0;
  } else {
    if (m_last.size() >= kMaxSubjects) m_last.clear();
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

void RepeatedFailures::tellRepeats(const QString& subject, const Last& last) {
  if (last.Again <= 0) return;
  Log::Write(subject + QStringLiteral(" failed again ") + QString::number(last.Again) +
             (last.Again == 1 ? QStringLiteral(" time: ") : QStringLiteral(" times: ")) +
             last.Reason);
}

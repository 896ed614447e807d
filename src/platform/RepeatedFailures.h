#pragma once
// Keeps one failure that comes back on every run from filling the log. Each
// subject (a city's step, an image) logs "<subject> failed: <reason>" the
// first time it fails and whenever its reason changes; the same reason again
// is only counted. The count is written as one line "<subject> failed again N
// times: <reason>" when the subject then succeeds or fails otherwise, when
// its owner goes, at quit (TellAll), and at the latest an hour after it began,
// so that a failure that lasts for days still shows in the log.

#include <QHash>
#include <QString>
#include <chrono>

class RepeatedFailures {
public:
  RepeatedFailures();
  // Writes what is still counted.
  ~RepeatedFailures();
  RepeatedFailures(const RepeatedFailures&) = delete;
  RepeatedFailures& operator=(const RepeatedFailures&) = delete;

  // Logs the failure unless it repeats the subject's last one; true when it
  // was logged.
  bool Failed(const QString& subject, const QString& reason);
  // The subject worked: a counted failure is told and forgotten.
  void Succeeded(const QString& subject);

  // Writes every count of every owner and starts them again from nothing;
  // the failures stay known, so the next one alike is counted, not logged.
  static void TellAll();
  // How long a count waits at most before TellAll writes it (an hour; tests
  // shorten it). Takes effect when the next count begins.
  static void SetTellInterval(std::chrono::milliseconds interval);

private:
  struct Last {
    QString Reason;
    int Again = 0;
  };
  void tellRepeats(const QString& subject, const Last& last);
  void tellAll();

  // Bounded by the subjects of one owner; emptied if it ever grows past a
  // few hundred (a subject renamed again and again).
  QHash<QString, Last> m_last;
};

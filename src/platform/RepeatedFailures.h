#pragma once
// Keeps one failure that comes back on every run from filling the log. Each
// subject (a city's step, an image) logs "<subject> failed: <reason>" the
// first time it fails and whenever its reason changes; the same reason again
// is only counted. When the subject then succeeds, or fails otherwise, one
// line "<subject> failed again N times: <reason>" tells how often the counted
// failure came back.

#include <QHash>
#include <QString>

class RepeatedFailures {
public:
  // Logs the failure unless it repeats the subject's last one; true when it
  // was logged.
  bool Failed(const QString& subject, const QString& reason);
  // The subject worked: a counted failure is told and forgotten.
  void Succeeded(const QString& subject);

private:
  struct Last {
    QString Reason;
    int Again = 0;
  };
  void tellRepeats(const QString& subject, const Last& last);

  // Bounded by the subjects of one owner; emptied if it ever grows past a
  // few hundred (a subject renamed again and again).
  QHash<QString, Last> m_last;
};

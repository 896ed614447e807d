#pragma once
// Putting a finished file in its place.

#include <QString>

// The system's words for an errno value.
QString SystemText(int error);

// Renames `from` over `to` in one step (rename(2)): a reader of `to` sees the
// old file or the new one, never half of one. Answers 0, or the errno value
// of the failure.
int ReplaceFile(const QString& from, const QString& to);

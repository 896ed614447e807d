#pragma once
// Names that come from outside (an image identifier, a radar code, a script or
// sound name, a link's text) become file names only through here, so a name
// can never reach outside the folder it is meant for.

#include <QString>
#include <optional>

namespace PlainName {

// Letters and digits (ASCII), ".", "_" and "-", not beginning with a dot. With
// `allowBlanks`, blanks may stand inside the name (script and sound names run
// without a shell, so a blank is only a character there), never at its ends.
// On refusal, `reason` (when given) says why in words fit for the log.
bool IsPlain(const QString& name, bool allowBlanks = false, QString* reason = nullptr);

// One file name as a folder listing shows it, without its extension: any
// letters (also outside ASCII), digits, blanks and punctuation ("ding (2)",
// "Glöckchen"), but no "/" or "\\", no control character, no leading dot, no
// ".." and at most 255 characters. Sound names are such names: they are only
// ever compared with the names of the files in the sound folders.
bool IsFileName(const QString& name, QString* reason = nullptr);

// The absolute path of `name` in `folder`, when the name is plain and the path
// stays inside the folder; nothing otherwise, with the reason.
std::optional<QString> PathInside(const QString& folder, const QString& name,
                                  bool allowBlanks = false, QString* reason = nullptr);

} // namespace PlainName

#pragma once
// The three file types the program registers at start. On Linux the desktop
// file declares them to the desktop; the program does not read them again.

#include <QString>

struct FileType {
  QString Name;
  // Extensions separated by ";", each with its leading dot.
  QString Extensions;
};

namespace FileTypes {
inline const FileType pImageGif{QStringLiteral("image/gif"), QStringLiteral(".gif")};
inline const FileType pImageJpeg{QStringLiteral("image/jpeg"), QStringLiteral(".jpeg;.jpg;.jpe")};
inline const FileType pTextPlain{QStringLiteral("text/plain"),
                                 QStringLiteral(".asc;.ascii;.text;.txt")};
} // namespace FileTypes

#pragma once
// The three file types the program registers at start. On Linux the desktop
// file declares them to the desktop; the program does not read them again.

#include <QString>

struct FileType {
  QString Name;
  // Extensions separated by ";", each with its leading dot.
  QString Extensions;
  QString MacType;
  QString MacCreator;
};

namespace FileTypes {
inline const FileType pImageGif{QStringLiteral("image/gif"), QStringLiteral(".gif"),
                                QStringLiteral("GIFf"), QStringLiteral("ogle")};
inline const FileType pImageJpeg{QStringLiteral("image/jpeg"), QStringLiteral(".jpeg;.jpg;.jpe"),
                                 QStringLiteral("JPEG"), QStringLiteral("ogle")};
inline const FileType pTextPlain{QStringLiteral("text/plain"),
                                 QStringLiteral(".asc;.ascii;.text;.txt"), QStringLiteral("TEXT"),
                                 QStringLiteral("ttxt")};
} // namespace FileTypes

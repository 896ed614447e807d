#pragma once
// Pictures downloaded by the image sockets and receivers: temporary files for
// them, reading one by its content (never by its name), and the download
// time-out they run under.

#include <QImage>
#include <QString>
#include <memory>

class QTemporaryFile;

namespace PictureFile {

// A new, empty temporary file in the system's temporary folder, removed when
// the handle goes; null when none can be had.
std::unique_ptr<QTemporaryFile> NewTemporaryFile(const QString& kind);

// The picture in `path`, read by content within QImageReader's allocation
// limit; a null picture when the file holds none that can be read.
QImage Read(const QString& path);
// Whether `path` holds a picture that can be read (reads it whole).
bool IsReadablePicture(const QString& path);

// App.TimeoutInSeconds, or 20 with no application object.
int TimeoutSeconds();

} // namespace PictureFile

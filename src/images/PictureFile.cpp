#include "images/PictureFile.h"

#include "app/App.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryFile>

namespace PictureFile {

std::unique_ptr<QTemporaryFile> NewTemporaryFile(const QString& kind) {
  auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/stratovane-") +
                                               kind + QStringLiteral("-XXXXXX"));
  if (!file->open()) return nullptr;
  // The download writes beside the name and renames over it; the handle only
  // keeps the name and removes it when it goes.
  file->close();
  return file;
}

QImage Read(const QString& path) {
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  QImage picture;
  if (!reader.read(&picture)) return QImage();
  return picture;
}

bool IsReadablePicture(const QString& path) { return !Read(path).isNull(); }

int TimeoutSeconds() {
  const App* app = App::InstanceOrNull();
  return app ? app->TimeoutInSeconds : 20;
}

} // namespace PictureFile

#pragma once
// The user's image list and its one-at-a-time download run over one shared
// socket. Windows are reached only through ImageManagerInterface.

#include "images/cImage.h"
#include "platform/WindowRef.h"

#include <QList>
#include <QString>
#include <memory>

class ImageHTTPSock;

// What the list needs of the open Image Manager (wImageManager implements it).
class ImageManagerInterface {
public:
  virtual ~ImageManagerInterface() = default;
  // The row of `imageID` (column 3, ignoring case, first match) in italics
  // while its image downloads; an unknown identifier changes nothing.
  virtual void SetRowDownloading(const QString& imageID, bool downloading) = 0;
  // The "pbRefresh" button's enabled state, which follows the run.
  virtual void SetRefreshEnabled(bool enabled) = 0;
  // Appends the row of an image just added to the list (AddImage).
  virtual void AppendImageRow(const cImage& image) = 0;
};

namespace ImageStuff {
inline QList<std::shared_ptr<cImage>> arrImage;
// The shared socket, made by InitImageManager; lives until quit.
inline ImageHTTPSock* MyImageSock = nullptr;
// -1 while no run is under way, else the index the run last started.
inline int ImageDLNumber = -1;
// The open Image Manager, or empty.
inline WindowRef<ImageManagerInterface> ImageMGRPTR;

// After the preferences are read: run state reset, the shared socket made
// with the time-out of this moment.
void InitImageManager();
// Appends the national radar mosaic "W00001"; NextImageNumber unchanged.
void StandardImages();
// One step of the run.
void DownloadAll();
// Italic or plain row of `imageID` in the open Image Manager.
void UpdateImageManager(const QString& imageID, bool downloading);
// Adds an image from a link handed over by another program.
void DecodeImageURL(const QString& link);
// The row of a newly appended image in the open Image Manager.
void AddImage(const cImage& image);
// Whether a run or a download is under way (socket busy, or ImageDLNumber
// not -1): starters and the menu enabling ask this one test.
bool RunBusy();
// Starts a full run (ImageDLNumber -1, every image marked, DownloadAll);
// refused (false) while RunBusy().
bool StartFullRun();
} // namespace ImageStuff

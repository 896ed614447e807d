#pragma once
// The user's image list and its one-at-a-time download run over one shared
// socket. Windows are reached only through ImageManagerInterface.

#include "images/cImage.h"
#include "platform/WindowRef.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class ImageHTTPSock;
class wAddImage;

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
// The shared socket, or null before InitImageManager. ImageStuff owns it:
// InitImageManager makes it and replaces (deletes) the one before, and it
// lives until DropImageSock or the end of the program. Everyone else only
// borrows it for the call at hand.
ImageHTTPSock* ImageSock();
// Deletes the shared socket; never from inside one of its own handlers.
void DropImageSock();
// -1 while no run is under way, else the index the run last started.
inline int ImageDLNumber = -1;
// The open Image Manager, or empty.
inline WindowRef<ImageManagerInterface> ImageMGRPTR;
// The open image editor, or empty.
inline WindowRef<wAddImage> AddImagePTR;

// After the preferences are read: run state reset, NextImageNumber brought
// within 0..kMaxImageNumber, the shared socket made with the time-out of
// this moment.
void InitImageManager();
// Appends the national radar mosaic "W00001"; NextImageNumber unchanged.
void StandardImages();
// One step of the run.
void DownloadAll();
// Italic or plain row of `imageID` in the open Image Manager.
void UpdateImageManager(const QString& imageID, bool downloading);
// The longest link DecodeImageURL takes, in characters.
inline constexpr qsizetype kMaxLinkLength = 2048;
// Adds an image from a link handed over by another program. Answers whether
// the image was added; when not, `reason` says why in words fit for the
// caller's reply (the refusal is logged too). A link longer than
// kMaxLinkLength or holding a control character anywhere adds nothing.
bool DecodeImageURL(const QString& link, QString* reason = nullptr);
// The row of a newly appended image in the open Image Manager.
void AddImage(const cImage& image);
// Whether the shared socket is fetching an image.
bool SocketBusy();
// Whether a run or a download is under way (socket busy, or ImageDLNumber
// not -1): starters and the menu enabling ask this one test.
bool RunBusy();
// Starts a full run (ImageDLNumber -1, every image marked, DownloadAll);
// refused (false) while RunBusy().
bool StartFullRun();
// Fetches `image` alone: ImageDLNumber past the end of the list, so the step
// after its download ends the run. Refused (false) while RunBusy().
bool StartImageRefresh(const std::shared_ptr<cImage>& image);

// A typed or stored number made whole: the number the text begins with (0
// when none), cut toward zero and held within the range of int.
int WholeNumber(const QString& text);

// "C" and the number with at least five digits ("C00042", "C123456").
QString MakeImageID(int number);
// Index of the first image whose identifier equals `imageID` ignoring case;
// -1 when none has it.
int FindImageIndex(const QString& imageID);
std::shared_ptr<cImage> FindImage(const QString& imageID);
// The next "C" identifier that no listed image holds, drawn from
// NextImageNumber within 0..kMaxImageNumber (a number out of that range
// starts again at 0; past the top the count wraps to 0, so freed numbers are
// used again). NextImageNumber moves past the one given. Empty when every
// five-digit identifier is listed.
QString NewCustomImageID();
// Whether `imageID` may name an image's picture file: a plain name (see
// PlainName) that is not, and could not be, a file a city keeps in the same
// folder. On refusal `reason` says why.
bool UsableImageID(const QString& imageID, QString* reason = nullptr);
// The picture file of `imageID` in `folder`; none (with the reason) for an
// identifier UsableImageID refuses.
std::optional<QString> ImageFilePath(const QString& folder, const QString& imageID,
                                     QString* reason = nullptr);
// Whether the list has room for one more image (GlobalStuff::kMaxImages);
// when not, `reason` says so.
bool HasRoomForImage(QString* reason = nullptr);
// Tells the person who asked for an image to be added why none was: logged
// under `location`, and shown in an alert. Only for a user's own click.
void RefuseAddition(const QString& location, const QString& reason);
// Removes entry `index` from the list. A run under way keeps its place: an
// entry removed at or before ImageDLNumber lowers it by one, so the run
// neither repeats nor passes over a marked image. The removal is noted for
// the next preferences save.
void RemoveImage(int index);
} // namespace ImageStuff

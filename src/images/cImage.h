#pragma once
// One entry of the user's image list: a picture downloaded into the "Radar"
// folder under its identifier and shown in the image viewer. The list owns the
// records (ImageStuff::arrImage); windows and the shared socket refer to them.

#include "images/SatInfo.h"
#include "platform/Date.h"
#include "platform/WindowRef.h"

#include <QRect>
#include <QString>
#include <memory>
#include <optional>

// What the record needs of its open viewer (wBigImage implements it).
class ImageDisplayInterface {
public:
  virtual ~ImageDisplayInterface() = default;
  // Loads the picture file again and shows it, unless the viewer animates.
  virtual void AttachPicture() = 0;
};

// Where a new image's viewer opens and how large it is: 30 from the screen's
// left, 60 from its top, 400 x 340.
inline constexpr QRect kDefaultImageGeometry{30, 60, 400, 340};

// Records live in shared handles (the list, the shared socket's MyImage).
class cImage : public std::enable_shared_from_this<cImage> {
public:
  QString URL;
  QString Description;
  QString ImageID;
  // "custom", "radar" or "satellite", compared ignoring case.
  QString Type;
  bool CurrentlyDownloading = false;
  // The open viewer; empties itself when the viewer goes.
  WindowRef<ImageDisplayInterface> MyImageDisplay;
  int ImageTop = 0;
  int ImageLeft = 0;
  int ImageWidth = 0;
  int ImageHeight = 0;
  // The viewer's place and size become kDefaultImageGeometry.
  void UseDefaultGeometry() {
    ImageLeft = kDefaultImageGeometry.left();
    ImageTop = kDefaultImageGeometry.top();
    ImageWidth = kDefaultImageGeometry.width();
    ImageHeight = kDefaultImageGeometry.height();
  }
  QString RadarCode;
  // Every record holds one from its creation, so no path meets a missing one.
  std::shared_ptr<SatInfo> ImageSatInfo = std::make_shared<SatInfo>();
  int Rotation = 0;
  double ImageScale = 0;
  std::optional<Date> TimeLastDownloaded;
  int ImageUpdateMinutes = 0;
  bool ShouldDownload = false;

  // Starts this image's download on the shared socket; returns at once.
  void DownloadImage();
  // The shared socket's end of this image, whatever the outcome.
  void ImageFinished();
  // URL from RadarCode: the radar host and the mosaic's or site's path, with
  // no scheme in front.
  void MakeRadarFileCode();

  bool IsRadar() const;
  bool IsSatellite() const;
  bool IsCustom() const;
};

namespace ImageCodes {
// The eleven regional mosaics, in the order the image editor lists them.
struct Mosaic {
  const char* code;
  const char* region;
  const char* path;
};
inline constexpr Mosaic Mosaics[] = {
    {"NATL", "National Mosaic", "/ridge/Conus/RadarImg/latest_Small.gif"},
    {"PACN", "Pacific Northwest Mosaic", "/ridge/Conus/RadarImg/pacnorthwest.gif"},
    {"NROC", "Northern Rockies Mosaic", "/ridge/Conus/RadarImg/northrockies.gif"},
    {"UMIS", "Upper Mississippi Valley Mosaic", "/ridge/Conus/RadarImg/uppermissvly.gif"},
    {"CGRL", "Central Great Lakes Mosaic", "/ridge/Conus/RadarImg/centgrtlakes.gif"},
    {"NESM", "Northeast Mosaic", "/ridge/Conus/RadarImg/northeast.gif"},
    {"SESM", "Southeast Mosaic", "/ridge/Conus/RadarImg/southeast.gif"},
    {"SMIS", "South Mississippi Valley Mosaic", "/ridge/Conus/RadarImg/southmissvly.gif"},
    {"SPLA", "Southern Plains Mosaic", "/ridge/Conus/RadarImg/southplains.gif"},
    {"SROC", "Southern Rockies Mosaic", "/ridge/Conus/RadarImg/southrockies.gif"},
    {"PACS", "Pacific Southwest Mosaic", "/ridge/Conus/RadarImg/pacsouthwest.gif"},
};
// The mosaic of `code` (ignoring case), or nullptr for a radar site.
const Mosaic* FindMosaic(const QString& code);
// The site part of a radar site's file names: the last three characters of
// `code` in upper case (the whole code when shorter), percent-encoded. Nothing,
// with the reason logged, when a non-empty code is not a plain name.
std::optional<QString> SiteOf(const QString& code);
} // namespace ImageCodes

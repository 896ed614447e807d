#include "images/ImageStuff.h"

#include "app/GlobalStuff.h"
#include "images/ImageHTTPSock.h"
#include "platform/Log.h"
#include "platform/PlainName.h"
#include "platform/Text.h"
#include "prefs/PrefsRemovals.h"

#include <QByteArray>
#include <QLatin1String>
#include <algorithm>
#include <climits>
#include <cmath>

namespace ImageStuff {

void StandardImages() {
  auto image = std::make_shared<cImage>();
  image->Type = QStringLiteral("radar");
  image->ImageID = QStringLiteral("W00001");
  image->Description = QStringLiteral("National Radar Reflectivity Mosaic");
  image->RadarCode = QStringLiteral("NATL");
  image->ImageTop = 60;
  image->ImageLeft = 30;
  image->ImageWidth = 400;
  image->ImageHeight = 340;
  image->Rotation = 0;
  image->ImageScale = 1.0;
  image->MakeRadarFileCode();
  arrImage.append(image);
}

int WholeNumber(const QString& text) {
  const double v = txt::Val(text);
  if (!std::isfinite(v)) return 0;
  return int(std::trunc(std::clamp(v, double(INT_MIN), double(INT_MAX))));
}

QString MakeImageID(int number) {
  return QStringLiteral("C") + QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'));
}

int FindImageIndex(const QString& imageID) {
  for (int i = 0; i < arrImage.size(); ++i)
    if (arrImage[i] && txt::Equals(arrImage[i]->ImageID, imageID)) return i;
  return -1;
}

std::shared_ptr<cImage> FindImage(const QString& imageID) {
  const int i = FindImageIndex(imageID);
  return i < 0 ? nullptr : arrImage[i];
}

QString NewCustomImageID() {
  QString id;
  do {
    id = MakeImageID(GlobalStuff::NextImageNumber);
    ++GlobalStuff::NextImageNumber;
  } while (FindImageIndex(id) >= 0);
  return id;
}

void RemoveImage(int index) {
  if (index < 0 || index >= arrImage.size()) return;
  arrImage.removeAt(index);
  if (ImageDLNumber != -1 && index <= ImageDLNumber) --ImageDLNumber;
  PrefsRemovals::NoteImageRemoved();
}

namespace {

// A control character could split the request line the socket sends.
bool IsControl(QChar c) {
  const char16_t u = c.unicode();
  return u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F);
}

// The link's path as a request target: characters outside the URL path set
// are percent-encoded (UTF-8); "%" escapes pass as they are, since the link
// is not decoded.
QString EncodePath(const QString& path) {
  static const QByteArray keep = QByteArrayLiteral("/:@!$&'()*+,;=-._~%");
  QString out;
  for (const char c : path.toUtf8()) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
        keep.contains(c))
      out += QLatin1Char(c);
    else
      out += QStringLiteral("%%1").arg(int(u), 2, 16, QLatin1Char('0')).toUpper();
  }
  return out;
}

} // namespace

void DecodeImageURL(const QString& link) {
  auto image = std::make_shared<cImage>();

  const int schemeEnd = txt::InStr(link, QStringLiteral("://"));
  const QString rest = schemeEnd > 0 ? txt::Mid(link, schemeEnd + 3) : txt::Mid(link, 3);
  const int question = txt::InStr(rest, QStringLiteral("?"));
  const QString path = question > 0 ? txt::Left(rest, question - 1) : rest;
  if (path.isEmpty()) return;
  for (const QChar c : path) {
    if (IsControl(c)) {
      Log::Write(QStringLiteral("DecodeImageURL: link refused, its path holds a control "
                                "character"));
      return;
    }
  }

  const QString url = QStringLiteral("http://") + EncodePath(path);
  const QString query = question > 0 ? txt::NthField(rest, QStringLiteral("?"), 2) : QString();
  QString description = QStringLiteral("No Description");
  QString imageID = MakeImageID(GlobalStuff::NextImageNumber);
  ++GlobalStuff::NextImageNumber;

  if (!query.isEmpty()) {
    for (const QString& field : query.split(QLatin1Char('&'))) {
      const QString key = txt::Trim(txt::NthField(field, QStringLiteral("="), 1));
      const QString value = txt::Trim(txt::NthField(field, QStringLiteral("="), 2));
      if (txt::Equals(key, QStringLiteral("desc"))) {
        description = QString(value).replace(QLatin1Char('+'), QLatin1Char(' '));
      } else if (txt::Equals(key, QStringLiteral("image"))) {
        // The identifier names the picture's file: only a plain name.
        QString reason;
        if (PlainName::IsPlain(value, false, &reason))
          imageID = value;
        else if (!value.isEmpty())
          Log::Write(QStringLiteral("DecodeImageURL: image name refused: ") + reason);
      }
    }
  }

  image->URL = url;
  image->Description = description;
  image->ImageID = imageID;
  image->Type = QStringLiteral("custom");
  image->ImageTop = 60;
  image->ImageLeft = 30;
  image->ImageWidth = 400;
  image->ImageHeight = 340;
  image->Rotation = 0;
  image->ImageScale = 1.0;

  if (FindImageIndex(imageID) >= 0) return;
  arrImage.append(image);
  AddImage(*image);
}

void AddImage(const cImage& image) {
  if (auto* manager = ImageMGRPTR.get()) manager->AppendImageRow(image);
}

bool SocketBusy() { return MyImageSock && MyImageSock->IsDownloading; }

bool RunBusy() { return SocketBusy() || ImageDLNumber != -1; }

bool StartFullRun() {
  if (RunBusy()) return false;
  ImageDLNumber = -1;
  for (const auto& image : arrImage)
    if (image) image->ShouldDownload = true;
  DownloadAll();
  return true;
}

bool StartImageRefresh(const std::shared_ptr<cImage>& image) {
  if (!image || RunBusy()) return false;
  ImageDLNumber = int(arrImage.size());
  try {
    image->DownloadImage();
  } catch (...) {
    // A refresh that never started must not hold off every later start.
    if (!SocketBusy()) ImageDLNumber = -1;
    throw;
  }
  return true;
}

} // namespace ImageStuff

#include "images/ImageStuff.h"

#include "app/GlobalStuff.h"
#include "app/ListLimits.h"
#include "city/RadarProducts.h"
#include "images/ImageHTTPSock.h"
#include "platform/Log.h"
#include "platform/PlainName.h"
#include "platform/Text.h"
#include "prefs/PrefsRemovals.h"

#include <QByteArray>
#include <QLatin1String>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace ImageStuff {

void StandardImages() {
  auto image = std::make_shared<cImage>();
  image->Type = QStringLiteral("radar");
  image->ImageID = QStringLiteral("W00001");
  image->Description = QStringLiteral("National Radar Reflectivity Mosaic");
  image->RadarCode = QStringLiteral("NATL");
  image->UseDefaultGeometry();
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
  constexpr int kNumbers = GlobalStuff::kMaxImageNumber + 1;
  // One pass over the list marks the numbers in use, so a draw costs the
  // list's length plus at most one pass over the numbers.
  static const QRegularExpression generated(QStringLiteral("^[Cc]([0-9]{5})$"));
  std::vector<bool> used(size_t(kNumbers), false);
  for (const auto& image : arrImage) {
    if (!image) continue;
    const QRegularExpressionMatch m = generated.match(image->ImageID);
    if (m.hasMatch()) used[size_t(m.captured(1).toInt())] = true;
  }
  const int next = GlobalStuff::NextImageNumber;
  const int start = next >= 0 && next < kNumbers ? next : 0;
  for (int k = 0; k < kNumbers; ++k) {
    const int n = (start + k) % kNumbers;
    if (used[size_t(n)]) continue;
    GlobalStuff::NextImageNumber = (n + 1) % kNumbers;
    return MakeImageID(n);
  }
  return {};
}

bool UsableImageID(const QString& imageID, QString* reason) {
  if (!PlainName::IsPlain(imageID, false, reason)) return false;
  if (RadarProducts::IsCityFileName(imageID)) {
    if (reason) *reason = QStringLiteral("it is the name of a city's radar file");
    return false;
  }
  return true;
}

std::optional<QString> ImageFilePath(const QString& folder, const QString& imageID,
                                     QString* reason) {
  if (!UsableImageID(imageID, reason)) return std::nullopt;
  return PlainName::PathInside(folder, imageID, false, reason);
}

bool HasRoomForImage(QString* reason) {
  if (arrImage.size() < GlobalStuff::kMaxImages) return true;
  if (reason)
    *reason = QStringLiteral("the image list is full (at most ") +
              QString::number(GlobalStuff::kMaxImages) + QStringLiteral(" images)");
  return false;
}

void RefuseAddition(const QString& location, const QString& reason) {
  Log::Write(location + QStringLiteral(": no image added: ") + reason);
  GlobalStuff::ShowStandardAlert(QStringLiteral("Cannot Add the Image"),
                                 QStringLiteral("No image was added: ") + reason +
                                     QStringLiteral(". Delete an image before adding another."));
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

// The address's host and port, as the link gives them before its first "/":
// a host name or IPv4 address with an optional port of 1-65535.
bool IsHostAndPort(const QString& authority) {
  static const QRegularExpression re(
      QStringLiteral("^([A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
                     "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*)(?::([0-9]{1,5}))?$"));
  const QRegularExpressionMatch m = re.match(authority);
  if (!m.hasMatch()) return false;
  if (m.hasCaptured(2)) {
    const int port = m.captured(2).toInt();
    if (port < 1 || port > 65535) return false;
  }
  return true;
}

} // namespace

bool DecodeImageURL(const QString& link, QString* reason) {
  auto refuse = [&](const QString& why) {
    Log::Write(QStringLiteral("DecodeImageURL: link refused: ") + why);
    if (reason) *reason = why;
    return false;
  };

  // The link comes from any program on the bus and its description and
  // address end up in the preferences file, the Image Manager and a request
  // line: a bounded length, and no control character wherever it stands.
  if (link.size() > kMaxLinkLength)
    return refuse(QStringLiteral("the link is longer than %1 characters")
                      .arg(QLocale(QLocale::English).toString(kMaxLinkLength)));
  for (const QChar c : link) {
    if (IsControl(c)) return refuse(QStringLiteral("the link holds a control character"));
  }

  const int schemeEnd = txt::InStr(link, QStringLiteral("://"));
  const QString rest = schemeEnd > 0 ? txt::Mid(link, schemeEnd + 3) : txt::Mid(link, 3);
  const int question = txt::InStr(rest, QStringLiteral("?"));
  const QString path = question > 0 ? txt::Left(rest, question - 1) : rest;
  if (path.isEmpty()) return refuse(QStringLiteral("the link holds no address"));
  // Only a link to a server is a picture the image socket can fetch.
  const QString authority = path.section(QLatin1Char('/'), 0, 0);
  if (authority.isEmpty()) return refuse(QStringLiteral("its address names no host"));
  if (!IsHostAndPort(authority))
    return refuse(QStringLiteral("its address does not begin with a host name"));
  QString why;
  if (!HasRoomForImage(&why)) return refuse(why);

  const QString url = QStringLiteral("http://") + EncodePath(path);
  const QString query = question > 0 ? txt::NthField(rest, QStringLiteral("?"), 2) : QString();
  QString description = QStringLiteral("No Description");
  QString givenID;

  if (!query.isEmpty()) {
    for (const QString& field : query.split(QLatin1Char('&'))) {
      const QString key = txt::Trim(txt::NthField(field, QStringLiteral("="), 1));
      const QString value = txt::Trim(txt::NthField(field, QStringLiteral("="), 2));
      if (txt::Equals(key, QStringLiteral("desc"))) {
        description = QString(value).replace(QLatin1Char('+'), QLatin1Char(' '));
      } else if (txt::Equals(key, QStringLiteral("image"))) {
        // The identifier names the picture's file: only a plain name, and
        // never one of a city's files.
        if (RadarProducts::IsCityFileName(value))
          return refuse(QStringLiteral("the image name is that of a city's radar file"));
        if (PlainName::IsPlain(value, false, &why))
          givenID = value;
        else if (!value.isEmpty())
          Log::Write(QStringLiteral("DecodeImageURL: image name refused: ") + why);
      }
    }
  }

  QString imageID = NewCustomImageID();
  if (!givenID.isEmpty()) imageID = givenID;
  if (imageID.isEmpty()) return refuse(QStringLiteral("every image number is in use"));

  auto image = std::make_shared<cImage>();
  image->URL = url;
  image->Description = description;
  image->ImageID = imageID;
  image->Type = QStringLiteral("custom");
  image->UseDefaultGeometry();
  image->Rotation = 0;
  image->ImageScale = 1.0;

  if (FindImageIndex(imageID) >= 0)
    return refuse(QStringLiteral("an image named \"") + imageID +
                  QStringLiteral("\" is listed already"));
  arrImage.append(image);
  AddImage(*image);
  return true;
}

void AddImage(const cImage& image) {
  if (auto* manager = ImageMGRPTR.get()) manager->AppendImageRow(image);
}

bool SocketBusy() {
  const ImageHTTPSock* sock = ImageSock();
  return sock && sock->IsDownloading;
}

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

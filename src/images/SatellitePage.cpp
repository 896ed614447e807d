/*
 * Turns a result page into the address of the picture it names, by plain text search rather than
 * by parsing HTML. PictureAddress cuts out the path, refuses one that could lead off the
 * configured host, then encodes it character by character. Each refusal goes through Refuse, which
 * logs the reason and gives the empty result.
 */
#include "images/SatellitePage.h"

#include "images/SatelliteQuery.h"
#include "platform/Log.h"

namespace {

bool IsHex(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
         (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Characters a path may carry as they are (RFC 3986 pchar and "/", less "@").
bool InPathSet(QChar c) {
  // Must come before the cast, which keeps only the low byte: U+0141 would otherwise pass as "A".
  if (c.unicode() >= 0x80) return false;
  const char a = char(c.unicode());
  if ((a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z') || (a >= '0' && a <= '9')) return true;
  return QByteArray("-._~!$&'()*+,;=:/").contains(a);
}

std::optional<QString> Refuse(const QString& why) {
  Log::Write(QStringLiteral("Satellite page: ") + why);
  return std::nullopt;
}

} // namespace

namespace SatellitePage {

std::optional<QString> PictureAddress(const QString& page) {
  const qsizetype p = page.indexOf(QLatin1String("IMG SRC="), 0, Qt::CaseInsensitive);
  if (p < 0) return Refuse(QStringLiteral("no \"IMG SRC=\" in the page"));
  // Past the eight characters and the quote that follows them.
  const qsizetype start = p + 9;
  // A page that ends right after "IMG SRC=" puts start one past its size, hence the test before
  // searching.
  const qsizetype q =
      start <= page.size() ? page.indexOf(QLatin1String(".jpg"), start, Qt::CaseInsensitive) : -1;
  if (q < 0) return Refuse(QStringLiteral("no \".jpg\" after \"IMG SRC=\""));
  // The length takes in the dot: with start 9 and q 13, "/a/B.JPG" gives the five characters
  // "/a/B." and then "jpg".
  const QString path = page.mid(start, q - start + 1) + QStringLiteral("jpg");
  if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//")))
    return Refuse(QStringLiteral("the picture address is not a path on the service"));

  QString encoded;
  encoded.reserve(path.size());
  for (qsizetype i = 0; i < path.size(); ++i) {
    const QChar c = path.at(i);
    if (c == QLatin1Char(' ') || c.category() == QChar::Other_Control || c == QLatin1Char('@') ||
        c == QLatin1Char('\\') || c.unicode() == 0x7f)
      return Refuse(QStringLiteral("the picture address holds a refused character"));
    if (InPathSet(c)) {
      encoded += c;
    } else if (c == QLatin1Char('%') && i + 2 < path.size() && IsHex(path.at(i + 1)) &&
               IsHex(path.at(i + 2))) {
      // Already encoded.
      encoded += c;
    } else {
      // A "?" becomes "%3F" and so cannot begin a query; a "%" without two hex digits becomes
      // "%25".
      encoded += QString::fromLatin1(QString(c).toUtf8().toPercentEncoding());
    }
  }
  return QStringLiteral("http://") + GlobalStuff::SatelliteHost + encoded;
}

} // namespace SatellitePage

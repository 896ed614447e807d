/*
 * Translates a product index into its code, label, file name and server path, and recovers the
 * city number from a file name. An index outside 1 to 7 yields an empty string. ProductFileName
 * and CustomFileName build names that CityFilePattern must keep recognising, because
 * RemoveCityFiles finds a city's files through it alone.
 */
#include "city/RadarProducts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <array>

namespace RadarProducts {
namespace {
struct Product {
  const char* code;
  const char* label;
};
// Position fixes the index: the first row is index 1, so moving a row changes which product the
// suffix "10" means.
constexpr std::array<Product, 7> kProducts{{
    {"N0R", "Base - Short"},
    {"N0Z", "Base - Long"},
    {"NCR", "Composite Reflectivity"},
    {"N0S", "Storm Velocity"},
    {"N0V", "Base Velocity"},
    {"N1P", "One Hour Rainfall"},
    {"NTP", "Storm Rainfall"},
}};

bool inRange(int index) { return index >= kFirstProduct && index <= kLastProduct; }
} // namespace

QString ProductCode(int index) {
  return inRange(index) ? QString::fromLatin1(kProducts[index - 1].code) : QString();
}

QString Label(int index) {
  return inRange(index) ? QString::fromLatin1(kProducts[index - 1].label) : QString();
}

QString Suffix(int index) { return inRange(index) ? QString::number(index) + u'0' : QString(); }

bool IsValidSiteCode(const QString& radarCode) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9]+$"));
  return re.match(radarCode).hasMatch();
}

bool IsFileSiteCode(const QString& radarCode) {
  // The validity test comes first because it rejects an empty code, on which front() must not be
  // called.
  return IsValidSiteCode(radarCode) && radarCode.front().isLetter();
}

QString ProductFileName(int cityNumber, const QString& radarCode, int index) {
  if (cityNumber < 0 || !inRange(index) || !IsFileSiteCode(radarCode)) return {};
  return QString::number(cityNumber) + radarCode.toLower() + Suffix(index);
}

QString CustomFileName(int cityNumber) {
  if (cityNumber < 0) return {};
  return QStringLiteral("City") + QString::number(cityNumber) + QStringLiteral("Custom");
}

namespace {
// The page reads row 0 ("1kgrr00") and, with no row chosen, "1kgrr-10" too.
const QRegularExpression& CityFilePattern() {
  // Group 1 holds the number of a product name, group 2 that of a custom one. The letter required
  // after group 1 ends the number, so "12kmkx60" gives 12.
  static const QRegularExpression re(
      QStringLiteral("^(?:([0-9]+)[a-z][a-z0-9]*-?[0-9]0|city(-?[0-9]+)custom)(?:\\..*)?$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  return re;
}
} // namespace

bool IsCityFileName(const QString& name) { return CityFilePattern().match(name).hasMatch(); }

std::optional<int> CityNumberOfFile(const QString& name) {
  const QRegularExpressionMatch m = CityFilePattern().match(name);
  if (!m.hasMatch()) return std::nullopt;
  const QString digits = m.hasCaptured(1) ? m.captured(1) : m.captured(2);
  bool ok = false;
  const int number = digits.toInt(&ok);
  // toInt fails on a number too large for an int; "City-1Custom" matches the pattern but is turned
  // away here as negative.
  if (!ok || number < 0 || number > kMaxCityNumber) return std::nullopt;
  return number;
}

void RemoveCityFiles(const QString& folder, int number) {
  // QDir takes an empty path as the current directory, so without this test files there could be
  // removed.
  if (folder.isEmpty() || number < 0) return;
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    // An empty optional never equals a number, so files of other owners stay.
    if (CityNumberOfFile(name) == number) QFile::remove(dir.filePath(name));
  }
}

QString ProductPath(int index, const QString& radarCode) {
  if (!inRange(index) || !IsValidSiteCode(radarCode)) return {};
  return QStringLiteral("/ridge/lite/") + ProductCode(index) + u'/' + radarCode.right(3).toUpper() +
         QStringLiteral("_0.png");
}

QString DefaultCustomRadarUrl(const QString& host, const QString& radarCode) {
  // Trimming comes before right(3), so "KGRR " still gives "GRR".
  return QStringLiteral("http://") + host + QStringLiteral("/data/nids/") +
         radarCode.trimmed().right(3).toUpper() + QStringLiteral("19_0.gif");
}

} // namespace RadarProducts

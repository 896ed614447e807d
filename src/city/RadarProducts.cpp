#include "city/RadarProducts.h"

#include <QRegularExpression>
#include <array>

namespace RadarProducts {
namespace {
struct Product {
  const char* code;
  const char* label;
};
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

QString ProductFileName(int cityNumber, const QString& radarCode, int index) {
  if (cityNumber < 0 || !inRange(index) || !IsValidSiteCode(radarCode)) return {};
  return QString::number(cityNumber) + radarCode.toLower() + Suffix(index);
}

QString CustomFileName(int cityNumber) {
  if (cityNumber < 0) return {};
  return QStringLiteral("City") + QString::number(cityNumber) + QStringLiteral("Custom");
}

QString ProductPath(int index, const QString& radarCode) {
  if (!inRange(index) || !IsValidSiteCode(radarCode)) return {};
  return QStringLiteral("/ridge/lite/") + ProductCode(index) + u'/' + radarCode.right(3).toUpper() +
         QStringLiteral("_0.png");
}

QString DefaultCustomRadarUrl(const QString& host, const QString& radarCode) {
  return QStringLiteral("http://") + host + QStringLiteral("/data/nids/") +
         radarCode.trimmed().right(3).toUpper() + QStringLiteral("19_0.gif");
}

} // namespace RadarProducts

#pragma once
// A city's radar products: their order, codes, labels and file names, and the
// checks on the codes that go into a request or a file name. The download
// steps, the single radar refresh, the Images page and the radar viewer all
// use only this.

#include <QString>
#include <optional>

namespace RadarProducts {

// A city's files carry its number, which stays with the city for good (it is
// saved with the city). Numbers run from 0 to this; a new one never passes it.
constexpr int kMaxCityNumber = 999999999;

// Product indexes 1-7 are the radar products; 8 is the custom radar image.
constexpr int kFirstProduct = 1;
constexpr int kLastProduct = 7;
constexpr int kCustomImage = 8;
// Download step of product index i (10-17).
constexpr int StepOfIndex(int index) { return index + 9; }
constexpr int IndexOfStep(int step) { return step - 9; }

// "N0R", "N0Z", "NCR", "N0S", "N0V", "N1P", "NTP" for 1-7; empty otherwise.
QString ProductCode(int index);
// The label of the city window's radar list ("Base - Short", ...); empty
// outside 1-7 (row 8 shows the custom image's name).
QString Label(int index);
// "10" ... "70" for 1-7; empty otherwise.
QString Suffix(int index);

// A radar site code as it may go into a path or a file name: letters and
// digits only, not empty.
bool IsValidSiteCode(const QString& radarCode);
// A radar code as it may go into a file name: a valid site code that begins
// with a letter, so that the number in front of it reads back alone ("12kmkx60"
// is city 12's; a code "2kmkx" would make city 1's name the same).
bool IsFileSiteCode(const QString& radarCode);
// The product image's file name: the city number, the lower-cased radar code
// and the suffix ("3klot10"). Empty when the index or the code is not valid
// or the number is negative.
QString ProductFileName(int cityNumber, const QString& radarCode, int index);
// "City12Custom"; empty for a negative number.
QString CustomFileName(int cityNumber);
// Whether `name` is, or could be, a file a city keeps in the Radar folder:
// "<number><code><digit>0" and "City<number>Custom", letter case ignored,
// alone or followed by "." and anything (the downloads' leftovers). No other
// owner's file may take such a name.
bool IsCityFileName(const QString& name);
// The city number a city file name carries; none for any other name and for
// a number out of range.
std::optional<int> CityNumberOfFile(const QString& name);
// Removes every file of `folder` that carries city number `number`: its
// products under any radar code, its custom picture and download leftovers.
void RemoveCityFiles(const QString& folder, int number);

// "/ridge/lite/N0R/LOT_0.png": the product code and the last three characters
// of the radar code in upper case. Empty when the index or code is not valid.
QString ProductPath(int index, const QString& radarCode);

// The default custom radar image of a site: the last three characters of the
// radar code name it, so "KGRR" and "GRR" give the same address
// ("http://host/data/nids/GRR19_0.gif").
QString DefaultCustomRadarUrl(const QString& host, const QString& radarCode);

} // namespace RadarProducts

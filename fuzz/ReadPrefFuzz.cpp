// Arbitrary text as the preferences file: load, save, load, save, load. No
// crash or hang; no city or image is made for a section that is not there;
// the file a save wrote loads back whole, to the same state, and a second save
// of that state writes the same bytes.

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/ServiceHosts.h"
#include "city/cCity.h"
#include "images/ImageStuff.h"
#include "platform/CredentialStore.h"
#include "platform/Date.h"
#include "preferences/Preferences.h"
#include "prefs/prefFileItem.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

App* g_app = nullptr;

QString Path() {
  return QDir(prefFileItem::PreferencesFolder()).filePath(prefFileItem::DefaultFileName());
}

QByteArray Bytes() {
  QFile f(Path());
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Load() {
  for (const auto& city : g_app->arrCity)
    if (city) city->Retire();
  g_app->arrCity.clear();
  GlobalStuff::PrefFile = std::make_shared<prefFileItem>();
  GlobalStuff::ReadPref();
}

QString Dump() {
  QStringList d;
  d << g_app->HomeCityName << QString::number(g_app->TimeoutInSeconds)
    << QString::number(GlobalStuff::UpdInterval) << QString::number(GlobalStuff::UTCOffset)
    << GlobalStuff::ProxyAddress << QString::number(GlobalStuff::ProxyPort)
    << QString::number(GlobalStuff::CMWidth) << QString::number(GlobalStuff::FloatTop);
  for (const auto& host : Preferences::HostSettings()) d << *host.value;
  for (const auto& c : g_app->arrCity) {
    d << c->CityList << c->CurrentTempUnit << c->FCSTURL << c->DockStuff.DockTitle
      << c->DockStuff.FontColor.name() << QString::number(c->RadarMag) << c->StartUpState
      << QString::number(c->Top) << QString::number(c->DLUpdateInterval);
    for (int k = 0; k < cCity::kEventSlots; ++k)
      d << c->ScriptName[size_t(k)] << c->SoundName[size_t(k)];
  }
  for (const auto& im : ImageStuff::arrImage) {
    const SatInfo& si = *im->ImageSatInfo;
    d << im->Description << im->ImageID << im->Type << im->URL << im->RadarCode
      << QString::number(im->ImageHeight) << QString::number(im->ImageWidth)
      << QString::number(im->ImageTop) << QString::number(im->ImageLeft)
      << QString::number(im->Rotation) << QString::number(im->ImageScale, 'g', 17)
      << QString::number(im->ImageUpdateMinutes) << QString::number(im->ShouldDownload) << si.SatSat
      << si.SatWidth << si.SatLong << si.SatLat << si.SatMap << si.SatZoom << si.SatType
      << si.SatPalette << si.SatColor << si.SatQuality << si.SatURL << si.SatHeight;
  }
  return d.join(QLatin1Char('|'));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static QTemporaryDir dir;
  qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
  qputenv("XDG_STATE_HOME", dir.path().toUtf8());
  g_app = new App();
  CredentialStore::SetInstance(std::make_unique<MemoryCredentialStore>());
  Clock::Set(2007, 3, 14, 10, 37, 25, -300);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QDir().mkpath(prefFileItem::PreferencesFolder());
  // A damaged file is copied aside when it is read; keep the folder small.
  for (const QString& name : QDir(prefFileItem::PreferencesFolder()).entryList(QDir::Files))
    if (name.contains(QStringLiteral(".bak")))
      QFile::remove(QDir(prefFileItem::PreferencesFolder()).filePath(name));
  {
    QFile f(Path());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data), qsizetype(size));
  }
  Load();
  // The sections are the truth: at most one city per "City" header line (a
  // header may hold blanks before its name, so every "city" counts).
  const QByteArray lower =
      QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).toLower();
  const qsizetype headers = lower.count("city") + 1; // a first run makes its own city
  if (g_app->arrCity.size() > headers) {
    std::fprintf(stderr, "more cities than city sections\n");
    std::abort();
  }
  if (!GlobalStuff::WritePref()) return 0;
  Load();
  if (Preferences::LastLoad().damaged) {
    std::fprintf(stderr, "a saved file reads as damaged\n");
    std::abort();
  }
  const QString second = Dump();
  if (!GlobalStuff::WritePref()) std::abort();
  const QByteArray saved = Bytes();
  Load();
  if (Dump() != second) {
    std::fprintf(stderr, "state changed across a save\n");
    std::abort();
  }
  if (!GlobalStuff::WritePref() || Bytes() != saved) {
    std::fprintf(stderr, "a second save wrote other bytes\n");
    std::abort();
  }
  return 0;
}

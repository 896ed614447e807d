// Reading a preferences file of cities and images (the cities' set-up
// included, windows faked away) and saving the same state again: 50 cities
// and 100 images, 100 and 1,000, and 1,000 and 10,000. Ten times the file
// should cost about ten times the time, and the largest stay under a second.

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "city/cCity.h"
#include "platform/CredentialStore.h"
#include "platform/Date.h"
#include "preferences/Preferences.h"
#include "prefs/prefFileItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Lines end in a bare carriage return, and the counts hold the highest index: 50 cities give
// CityCount=49 and the sections City0 to City49.
QString BigFile(int cities, int images) {
  QString t = prefFileItem::CommentLine() +
              QStringLiteral("\r\r[System]\rCityCount=%1\rImageCount=%2\rUpdInterval=60\r"
                             "Timeout=20\r")
                  .arg(cities - 1)
                  .arg(images - 1);
  for (int i = 0; i < cities; ++i) {
    t += QStringLiteral("\r[City%1]\rCityList=miz0%1|KMKG|City %1|KGRR|GRR|MIC121\r"
                        "Top=10\rLeft=20\rWindowState=invisible\rRadarMag=1.00\r")
             .arg(i);
    // Each city gets 27 script and sound lines beside its six others, with k running from 0 to 8.
    for (int k = 0; k < 9; ++k) t += QStringLiteral("ScriptName0%1=\rScriptMode0%1=FALSE\r").arg(k);
    for (int k = 0; k < 9; ++k) t += QStringLiteral("SoundName0%1=None\r").arg(k);
  }
  for (int i = 0; i < images; ++i)
    t += QStringLiteral("\r[Image%1]\rDescription=Image %1\rImageID=img%1\rType=satellite\r"
                        "URL=http://x.test/%1\rImageScale=1\rSatColor=1\rSatZoom=2\r")
             .arg(i);
  return t + "\r";
}

struct Setup {
  Setup(int cities, int images) {
    // Set before the preferences folder is asked for below, so that a folder derived from it lies
    // in the temporary directory.
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    // An App that already exists is used as it is; one made here ends with this Setup.
    if (!App::Exists()) app = std::make_unique<App>();
    CredentialStore::SetInstance(std::make_unique<MemoryCredentialStore>());
    Clock::Set(2007, 3, 14, 10, 37, 25, -240);
    QDir().mkpath(prefFileItem::PreferencesFolder());
    QFile f(QDir(prefFileItem::PreferencesFolder()).filePath(prefFileItem::DefaultFileName()));
    f.open(QIODevice::WriteOnly);
    f.write(BigFile(cities, images).toUtf8());
  }
  // Can be called again and again: the cities of the last load are retired and dropped first, so
  // that the list ends with one load's worth, as BM_ReadPref checks. From the second pass on, that
  // clearing is part of the measured time.
  void Load() {
    for (const auto& c : App::Instance().arrCity) c->Retire();
    App::Instance().arrCity.clear();
    GlobalStuff::PrefFile = std::make_shared<prefFileItem>();
    GlobalStuff::ReadPref();
  }
  // Declared before app and so destroyed after it: the folder still exists while the App is torn
  // down.
  QTemporaryDir dir;
  std::unique_ptr<App> app;
};

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"cities", "images"})->Args({50, 100})->Args({100, 1000})->Args({1000, 10000});
}

void BM_ReadPref(benchmark::State& state) {
  Setup s(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) s.Load();
  // Checked once, after the timed loop: a load that dropped cities would otherwise pass for a fast
  // one.
  if (App::Instance().arrCity.size() != state.range(0)) state.SkipWithError("cities lost");
}
BENCHMARK(BM_ReadPref)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_WritePref(benchmark::State& state) {
  Setup s(int(state.range(0)), int(state.range(1)));
  // One untimed load fills the state that the timed passes then save.
  s.Load();
  for (auto _ : state)
    if (!GlobalStuff::WritePref()) state.SkipWithError("not saved");
}
BENCHMARK(BM_WritePref)->Apply(Sizes)->Unit(benchmark::kMillisecond);

} // namespace

// Written out in place of BENCHMARK_MAIN so that a QCoreApplication exists before the first
// benchmark runs and outlives them all.
int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}

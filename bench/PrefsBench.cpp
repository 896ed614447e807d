// Reading a preferences file of 50 cities and 100 images (the cities' set-up
// included, windows faked away) and saving the same state again.

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/UiHooks.h"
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

QString BigFile() {
  QString t = prefFileItem::CommentLine() + "\r\r[System]\rCityCount=49\rImageCount=99\r"
                                            "UpdInterval=60\rTimeout=20\r";
  for (int i = 0; i < 50; ++i) {
    t += QStringLiteral("\r[City%1]\rCityList=miz0%1|KMKG|City %1|KGRR|GRR|MIC121\r"
                        "Top=10\rLeft=20\rWindowState=invisible\rRadarMag=1.00\r")
             .arg(i);
    for (int k = 0; k < 9; ++k) t += QStringLiteral("ScriptName0%1=\rScriptMode0%1=FALSE\r").arg(k);
    for (int k = 0; k < 9; ++k) t += QStringLiteral("SoundName0%1=None\r").arg(k);
  }
  for (int i = 0; i < 100; ++i)
    t += QStringLiteral("\r[Image%1]\rDescription=Image %1\rImageID=img%1\rType=satellite\r"
                        "URL=http://x.test/%1\rImageScale=1\rSatColor=1\rSatZoom=2\r")
             .arg(i);
  return t + "\r";
}

struct Setup {
  Setup() {
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    if (!App::Exists()) app = std::make_unique<App>();
    UiHooks::MakeCityWindow = {};
    CredentialStore::SetInstance(std::make_unique<MemoryCredentialStore>());
    Clock::Set(2007, 3, 14, 10, 37, 25, -240);
    QDir().mkpath(prefFileItem::PreferencesFolder());
    QFile f(QDir(prefFileItem::PreferencesFolder()).filePath(prefFileItem::DefaultFileName()));
    f.open(QIODevice::WriteOnly);
    f.write(BigFile().toUtf8());
  }
  void Load() {
    for (const auto& c : App::Instance().arrCity) c->Retire();
    App::Instance().arrCity.clear();
    GlobalStuff::PrefFile = std::make_shared<prefFileItem>();
    GlobalStuff::ReadPref();
  }
  QTemporaryDir dir;
  std::unique_ptr<App> app;
};

void BM_ReadPref(benchmark::State& state) {
  Setup s;
  for (auto _ : state) s.Load();
  benchmark::DoNotOptimize(App::Instance().arrCity.size());
}
BENCHMARK(BM_ReadPref)->Unit(benchmark::kMillisecond);

void BM_WritePref(benchmark::State& state) {
  Setup s;
  s.Load();
  for (auto _ : state) benchmark::DoNotOptimize(GlobalStuff::WritePref());
}
BENCHMARK(BM_WritePref)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}

// One hundred US cities with every download switch (radar included) start
// their runs together against the loopback fixture server; measured: the wall
// time until the last run has ended, and the heap each city holds afterwards.
// Aim: 100 runs in under 2 s, under 200 KB per city. The floor is the same
// requests (each city's in sequence, the cities side by side) made by bare
// download sockets without cities.
//
// The program starts its own fixture server from tests/peers and stops it at
// the end. Pin it to one core to compare with the aim: taskset -c 0.

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/ServiceHosts.h"
#include "city/cCity.h"
#include "net/ProxyHTTPSocket.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kCities = 100;
int g_port = 0;
QString g_radar;

QString Base() { return QStringLiteral("127.0.0.1:%1/ok").arg(g_port); }

// Runs the event loop until `done` holds (or a minute has passed).
bool Wait(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(1);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return done();
}

std::shared_ptr<cCity> MakeCity(int number) {
  auto city = std::make_shared<cCity>();
  city->CityNumber = number;
  city->CityList = QStringLiteral("miz050|KMKG|Muskegon, MI|KGRR|GRR|MIC121");
  city->Latitude = QStringLiteral("43.17");
  city->Longitude = QStringLiteral("-86.24");
  city->CityUTCOffset = -300;
  city->CCOk = city->ForecastOK = city->SpecialStatementsOK = city->DLAllRadar = true;
  city->FCSTURL =
      QStringLiteral("http://") + Base() + QStringLiteral("/MapClick.php?zoneid=MIZ050");
  city->CRName = QStringLiteral("Custom");
  city->CRURL = QStringLiteral("http://") + Base() + QStringLiteral("/data/nids/GRR19_0.gif");
  App::Instance().arrCity.append(city);
  city->DoCity();
  return city;
}

void BM_HundredCityRuns(benchmark::State& state) {
  App::Instance().arrCity.clear();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  malloc_trim(0);
  const size_t before = mallinfo2().uordblks;
  std::vector<std::shared_ptr<cCity>> cities;
  for (int i = 0; i < kCities; ++i) cities.push_back(MakeCity(i));
  int failedSteps = 0;
  for (auto _ : state) {
    for (auto& city : cities) city->StartDownLoad();
    const bool ended = Wait([&] {
      for (auto& city : cities)
        if (city->ImDownloading) return false;
      return true;
    });
    if (!ended) {
      state.SkipWithError("runs did not end");
      break;
    }
    for (auto& city : cities)
      for (int step = 1; step <= 26; ++step) failedSteps += city->DLStatus[step] == "red";
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const size_t after = mallinfo2().uordblks;
  state.counters["KB/city"] = double(after > before ? after - before : 0) / 1024.0 / kCities;
  state.counters["red steps"] = failedSteps;
  for (auto& city : cities) city->Retire();
  App::Instance().arrCity.clear();
}

// The floor: each "city" asks its 16 addresses in turn with bare sockets.
class Chain : public ProxyHTTPSocketCallbacks, public std::enable_shared_from_this<Chain> {
public:
  Chain(QStringList urls, QStringList files) : m_urls(std::move(urls)), m_files(std::move(files)) {}
  void Next() {
    if (m_next >= m_urls.size()) {
      Done = true;
      return;
    }
    // The finished socket may be the caller: it goes once the event is over.
    if (m_socket) m_socket.release()->deleteLater();
    m_socket = std::make_unique<ProxyHTTPSocket>(shared_from_this(), 20, m_next);
    const int i = m_next++;
    if (m_files[i].isEmpty())
      m_socket->GetFile(m_urls[i]);
    else
      m_socket->GetFile(m_urls[i], m_files[i]);
  }
  void DataReceived(int) override {}
  void FileDownloaded(int, const QString&, const QString&) override { Next(); }
  void SocketDownloadError(int, const QString&) override {
    ++Errors;
    Next();
  }
  void PageReceived(int, const QString&, const QString&) override { Next(); }
  // The socket holds its chain: the cycle is broken here.
  void Release() { m_socket.reset(); }
  bool Done = false;
  int Errors = 0;

private:
  QStringList m_urls;
  QStringList m_files;
  int m_next = 0;
  std::unique_ptr<ProxyHTTPSocket> m_socket;
};

void BM_FloorBareSockets(benchmark::State& state) {
  const QString b = QStringLiteral("http://") + Base();
  QStringList urls{b + "/data/METAR/KMKG_sum.txt",
                   b + "/data/METAR/KMKG.1.txt",
                   b + "/pub/data/observations/metar/stations/KMKG.TXT",
                   b + "/pub/data/observations/metar/trend/KMKG.TREND",
                   b + "/MapClick.php?zoneid=MIZ050",
                   b + "/MapClick.php?zoneid=MIZ050&TextType=2",
                   b + "/forecasts/MIZ050.php?warncounty=MIC121",
                   b + "/showsigwx.php?warnzone=MIZ050&warncounty=MIC121"};
  for (const char* code : {"N0R", "N0Z", "NCR", "N0S", "N0V", "N1P", "NTP"})
    urls << b + "/ridge/lite/" + code + "/GRR_0.png";
  urls << b + "/data/nids/GRR19_0.gif";
  int errors = 0;
  for (auto _ : state) {
    std::vector<std::shared_ptr<Chain>> chains;
    for (int c = 0; c < kCities; ++c) {
      QStringList files;
      for (int i = 0; i < urls.size(); ++i)
        files << (i < 8 ? QString() : g_radar + QStringLiteral("/floor%1_%2").arg(c).arg(i));
      chains.push_back(std::make_shared<Chain>(urls, files));
    }
    for (auto& chain : chains) chain->Next();
    Wait([&] {
      for (auto& chain : chains)
        if (!chain->Done) return false;
      return true;
    });
    for (auto& chain : chains) {
      errors += chain->Errors;
      chain->Release();
    }
  }
  state.counters["errors"] = errors;
}

BENCHMARK(BM_HundredCityRuns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FloorBareSockets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int Peers(const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // The server is a process of its own: when this program is pinned to one
  // core, the server is let go to every core, as a real server would be.
  const int cores = int(sysconf(_SC_NPROCESSORS_ONLN));
  QStringList argv{QStringLiteral(STRATOVANE_PEERS_DIR "/peers.py")};
  if (cores > 1)
    argv = QStringList{QStringLiteral("-c"), QStringLiteral("0-%1").arg(cores - 1),
                       QStringLiteral("python3")} +
           argv;
  p.start(cores > 1 ? QStringLiteral("taskset") : QStringLiteral("python3"), argv + args);
  p.waitForFinished(60000);
  return p.exitCode();
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  App app;
  QTemporaryDir dir;
  g_radar = dir.filePath(QStringLiteral("Radar"));
  QDir().mkpath(g_radar);
  app.RadarFI = g_radar;
  const QString state = dir.filePath(QStringLiteral("peers"));
  if (Peers({QStringLiteral("start"), state, QStringLiteral("http")}) != 0) {
    std::fprintf(stderr, "could not start the fixture server\n");
    return 1;
  }
  QFile ports(state + QStringLiteral("/ports.env"));
  if (ports.open(QIODevice::ReadOnly))
    for (const QByteArray& line : ports.readAll().split('\n'))
      if (line.startsWith("http=")) g_port = line.mid(5).toInt();
  GlobalStuff::VersionChecked = true;
  GlobalStuff::GlobalUseProxy = false;
  GlobalStuff::ObservationHost = GlobalStuff::RegionalHost = GlobalStuff::IntlForecastHost =
      GlobalStuff::ZoneForecastHost = GlobalStuff::HazardHost = Base();
  GlobalStuff::UpdMinute = 10;
  GlobalStuff::UpdInterval = 60;

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Peers({QStringLiteral("stop"), state});
  return 0;
}

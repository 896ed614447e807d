// Downloads a 32 MiB file from the loopback fixture server into a file with
// the download socket, directly and through danted (SOCKS5), and the same
// with "curl -o" against the same servers in the same run, so that the two
// throughputs can be compared (aim: at least 80% of curl's).
//
// The program starts its own fixture server and danted from tests/peers and
// stops them at the end.

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "net/ProxyHTTPSocket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr qint64 kSize = 32LL * 1024 * 1024;

struct Peers {
  int Http = 0;
  int Danted = 0;
};
Peers g_peers;
QString g_dir;
std::map<std::string, double> g_mbps;

QString Url() { return QStringLiteral("http://127.0.0.1:%1/big/%2").arg(g_peers.Http).arg(kSize); }

class Done : public ProxyHTTPSocketCallbacks {
public:
  void DataReceived(int) override {}
  void FileDownloaded(int status, const QString&, const QString&) override {
    Status = status;
    Finished = true;
  }
  void SocketDownloadError(int code, const QString&) override {
    Status = code;
    Finished = true;
  }
  void PageReceived(int status, const QString&, const QString&) override {
    Status = status;
    Finished = true;
  }
  bool Finished = false;
  int Status = 0;
};

bool Download(bool viaSocks, const QString& file) {
  GlobalStuff::GlobalUseProxy = viaSocks;
  GlobalStuff::ProxyType = 5;
  GlobalStuff::ProxyAddress = QStringLiteral("127.0.0.1");
  GlobalStuff::ProxyPort = g_peers.Danted;
  auto done = std::make_shared<Done>();
  auto socket = std::make_unique<ProxyHTTPSocket>(done, 20, 0);
  socket->GetFile(Url(), file);
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done->Finished) loop.quit();
  });
  poll.start(1);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return done->Finished && done->Status == 200 && QFileInfo(file).size() == kSize;
}

bool Curl(bool viaSocks, const QString& file) {
  QStringList args{QStringLiteral("-s"), QStringLiteral("-o"), file};
  if (viaSocks)
    args << QStringLiteral("--socks5") << QStringLiteral("127.0.0.1:%1").arg(g_peers.Danted);
  args << Url();
  return QProcess::execute(QStringLiteral("curl"), args) == 0 && QFileInfo(file).size() == kSize;
}

void Run(benchmark::State& state, bool curl, bool viaSocks) {
  const QString file = g_dir + QStringLiteral("/download.bin");
  for (auto _ : state) {
    QFile::remove(file);
    const bool ok = curl ? Curl(viaSocks, file) : Download(viaSocks, file);
    if (!ok) {
      state.SkipWithError("download failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * kSize);
  state.counters["MB/s"] =
      benchmark::Counter(double(state.iterations()) * kSize / 1e6, benchmark::Counter::kIsRate);
}

void BM_DownloadDirect(benchmark::State& s) { Run(s, false, false); }
void BM_CurlDirect(benchmark::State& s) { Run(s, true, false); }
void BM_DownloadDanted(benchmark::State& s) { Run(s, false, true); }
void BM_CurlDanted(benchmark::State& s) { Run(s, true, true); }

BENCHMARK(BM_DownloadDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CurlDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DownloadDanted)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CurlDanted)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Keeps each benchmark's MB/s for the comparison at the end.
class Reporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const auto it = r.counters.find("MB/s");
      const std::string name = r.benchmark_name();
      if (it != r.counters.end()) g_mbps[name.substr(0, name.find('/'))] = it->second.value;
    }
  }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void Interleaved(bool viaSocks, const char* name) {
  const QString file = g_dir + QStringLiteral("/download.bin");
  std::vector<double> ours, curl;
  for (int i = 0; i < 7; ++i) {
    for (bool useCurl : {false, true}) {
      QFile::remove(file);
      QElapsedTimer t;
      t.start();
      const bool ok = useCurl ? Curl(viaSocks, file) : Download(viaSocks, file);
      const double mbps = double(kSize) / 1e6 / (double(t.nsecsElapsed()) / 1e9);
      if (ok) (useCurl ? curl : ours).push_back(mbps);
    }
  }
  const double a = Median(ours), b = Median(curl);
  std::printf("  %-8s socket %8.0f MB/s   curl %8.0f MB/s   %5.1f%% of curl\n", name, a, b,
              b > 0 ? 100.0 * a / b : 0.0);
}

int Peers(const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(QStringLiteral("python3"),
          QStringList{QStringLiteral(STRATOVANE_PEERS_DIR "/peers.py")} + args);
  p.waitForFinished(60000);
  return p.exitCode();
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  App app;
  QTemporaryDir dir;
  g_dir = dir.path();
  const QString state = dir.filePath(QStringLiteral("peers"));
  if (Peers({QStringLiteral("start"), state, QStringLiteral("http,danted")}) != 0) {
    std::fprintf(stderr, "could not start the peers\n");
    return 1;
  }
  QFile ports(state + QStringLiteral("/ports.env"));
  if (ports.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : ports.readAll().split('\n')) {
      if (line.startsWith("http=")) g_peers.Http = line.mid(5).toInt();
      if (line.startsWith("danted=")) g_peers.Danted = line.mid(7).toInt();
    }
  }
  // The server builds its 32 MiB body on the first request.
  Curl(false, dir.filePath(QStringLiteral("warm.bin")));

  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto ratio = [](const char* ours, const char* curl) {
    if (!g_mbps.count(ours) || !g_mbps.count(curl) || g_mbps[curl] <= 0) return;
    std::printf("%-18s %8.0f MB/s   curl %8.0f MB/s   %5.1f%% of curl\n", ours, g_mbps[ours],
                g_mbps[curl], 100.0 * g_mbps[ours] / g_mbps[curl]);
  };
  ratio("BM_DownloadDirect", "BM_CurlDirect");
  ratio("BM_DownloadDanted", "BM_CurlDanted");
  if (g_peers.Http > 0) {
    // The two clients taking turns, so that a busy machine weighs on both alike.
    std::printf("interleaved, median of 7 downloads each:\n");
    Interleaved(false, "direct");
    Interleaved(true, "danted");
  }
  Peers({QStringLiteral("stop"), state});
  return 0;
}

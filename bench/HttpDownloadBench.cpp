// The download socket against curl, file by file, measured the same way for
// both: 1 KiB, 1 MiB and 32 MiB files from the loopback fixture server,
// directly and through danted (SOCKS5), each written as a new file into the
// same folder.
//
// - Interleaved: every round runs one of ours and one curl, the order turning
//   from round to round, so that a busy machine weighs on both alike.
// - Pinned: the clients (ours and curl, in turn) run on one core, the fixture
//   server on another and danted on a third; this program waits on a fourth.
//   STRATOVANE_BENCH_CORES="client,server,proxy,self" changes them.
// - Each download's own time: curl's time_total (its transfer, not its
//   process's start-up) and, for ours, the time from the socket's start to its
//   outcome as bench_download_once reports it.
// - The first download of a process: each round starts a new process of ours
//   (bench_download_once), whose first download is the one compared; the same
//   process then downloads the file again, and those later downloads are
//   compared too.
// - Peak memory: ours the helper's VmHWM after its first download and after
//   all, curl's ru_maxrss from wait4.
// - A floor, on the direct route: bench_download_floor, the least a Qt
//   program does for the same first download (a bare socket, the body written
//   as it comes, no checks), in the same rounds; its ratio to curl is what
//   the framework and the process leave for any program built on them.
// The ratios are curl's time over ours (above 1: ours is faster), per round;
// min / median / max over the rounds. Aims: the first download at least 1.0x
// curl directly and 0.9x through danted at the median, later downloads no
// slower than the first, and 32 MiB's peak within 4 MB of 1 KiB's.
// STRATOVANE_BENCH_ROUNDS sets the rounds per case (default 15).
//
// The program starts its own fixture server and danted from tests/peers and
// stops them at the end.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Later downloads per process of ours, after its first.
constexpr int kLater = 3;

struct Cores {
  int Client = 1;
  int Server = 3;
  int Proxy = 5;
  int Self = 7;
};
Cores g_cores;
int g_rounds = 15;
int g_http = 0;
int g_danted = 0;
QString g_dir;

struct Ran {
  bool Ok = false;
  QByteArray Out;
  long MaxRssKiB = 0;
};

// Runs argv on `core` and waits for it; its standard output and its own peak
// memory come back.
Ran Spawn(const std::vector<std::string>& argv, int core) {
  Ran ran;
  // Everything the child needs is made before the fork: it only execs.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  int out[2];
  if (::pipe(out) != 0) return ran;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::sched_setaffinity(0, sizeof set, &set);
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  if (pid < 0) {
    ::close(out[0]);
    return ran;
  }
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ran.Out.append(buf, n);
  }
  ::close(out[0]);
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  ran.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  ran.MaxRssKiB = usage.ru_maxrss;
  return ran;
}

std::string Url(qint64 size) {
  return "http://127.0.0.1:" + std::to_string(g_http) + "/big/" + std::to_string(size);
}

std::string Target(const char* who) { return g_dir.toStdString() + "/" + who; }

struct Ours {
  bool Ok = false;
  double FirstNs = 0;
  std::vector<double> LaterNs;
  double FirstPeakMB = 0; // VmHWM after the first download
  double AllPeakMB = 0;   // after the later ones
};

Ours RunOurs(qint64 size, bool viaSocks) {
  std::vector<std::string> argv{QCoreApplication::applicationDirPath().toStdString() +
                                    "/bench_download_once",
                                Url(size), Target("ours.bin"), std::to_string(1 + kLater)};
  if (viaSocks) argv.push_back(std::to_string(g_danted));
  const Ran ran = Spawn(argv, g_cores.Client);
  Ours ours;
  const QList<QByteArray> lines = ran.Out.trimmed().split('\n');
  if (!ran.Ok || lines.size() != 1 + kLater) return ours;
  for (int i = 0; i < lines.size(); ++i) {
    const QList<QByteArray> f = lines[i].split(' ');
    if (f.size() != 4 || f[1] != "200" || f[2].toLongLong() != size) return ours;
    const double ns = f[0].toDouble();
    const double peak = f[3].toDouble() / 1024.0;
    if (i == 0) {
      ours.FirstNs = ns;
      ours.FirstPeakMB = peak;
    } else {
      ours.LaterNs.push_back(ns);
    }
    ours.AllPeakMB = peak;
  }
  ours.Ok = true;
  return ours;
}

struct Curl {
  bool Ok = false;
  double Ns = 0;
  double PeakMB = 0;
};

// The floor's first download; its figures come as curl's do.
Curl RunFloor(qint64 size) {
  const Ran ran =
      Spawn({QCoreApplication::applicationDirPath().toStdString() + "/bench_download_floor",
             Url(size), Target("floor.bin")},
            g_cores.Client);
  const QList<QByteArray> f = ran.Out.trimmed().split(' ');
  Curl floor;
  if (!ran.Ok || f.size() != 4 || f[1] != "200" || f[2].toLongLong() != size) return floor;
  floor.Ns = f[0].toDouble();
  floor.PeakMB = f[3].toDouble() / 1024.0;
  floor.Ok = true;
  return floor;
}

Curl RunCurl(qint64 size, bool viaSocks) {
  const std::string file = Target("curl.bin");
  ::unlink(file.c_str());
  // -N: curl writes each piece out as it comes, so that its time_total, like
  // our time, ends with the whole body in the file, not partly in its stdio
  // buffer (a 1 KiB body would reach the file only after time_total).
  std::vector<std::string> argv{"curl", "-s", "-N", "-o", file, "-w", "%{time_total} %{http_code}"};
  if (viaSocks) {
    // The host name goes to the proxy, as ours sends it (address type 3), so
    // that both ask danted the same.
    argv.push_back("--socks5-hostname");
    argv.push_back("127.0.0.1:" + std::to_string(g_danted));
  }
  argv.push_back(Url(size));
  const Ran ran = Spawn(argv, g_cores.Client);
  Curl curl;
  const QList<QByteArray> f = ran.Out.trimmed().split(' ');
  if (!ran.Ok || f.size() != 2 || f[1] != "200") return curl;
  QFile written(QString::fromStdString(file));
  if (written.size() != size) return curl;
  curl.Ns = f[0].toDouble() * 1e9;
  curl.PeakMB = double(ran.MaxRssKiB) / 1024.0;
  curl.Ok = true;
  return curl;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Spread {
  double Min = 0, Median = 0, Max = 0;
};
Spread Of(const std::vector<double>& v) {
  if (v.empty()) return {};
  return {*std::min_element(v.begin(), v.end()), ::Median(v),
          *std::max_element(v.begin(), v.end())};
}

struct Result {
  std::vector<double> FirstVsCurl, LaterVsCurl, LaterVsFirst, FloorVsCurl, FirstVsFloor;
  std::vector<double> OursFirstMBps, CurlMBps;
  std::vector<double> OursFirstPeak, OursAllPeak, CurlPeak;
};
std::map<std::string, Result> g_results;
std::vector<std::string> g_order;

void Case(benchmark::State& state, qint64 size, bool viaSocks, const std::string& name) {
  Result& r = g_results[name];
  if (std::find(g_order.begin(), g_order.end(), name) == g_order.end()) g_order.push_back(name);
  int round = 0;
  for (auto _ : state) {
    Ours ours;
    Curl curl, floor;
    floor.Ok = viaSocks;
    // Each takes each place in turn.
    const std::function<void()> runs[] = {[&] { ours = RunOurs(size, viaSocks); },
                                          [&] { curl = RunCurl(size, viaSocks); },
                                          [&] {
                                            if (!viaSocks) floor = RunFloor(size);
                                          }};
    for (int i = 0; i < 3; ++i) runs[(round + i) % 3]();
    ++round;
    if (!ours.Ok || !curl.Ok || !floor.Ok) {
      state.SkipWithError(!ours.Ok   ? "our download failed"
                          : !curl.Ok ? "curl failed"
                                     : "the floor failed");
      break;
    }
    if (!viaSocks) {
      r.FloorVsCurl.push_back(curl.Ns / floor.Ns);
      r.FirstVsFloor.push_back(floor.Ns / ours.FirstNs);
    }
    state.SetIterationTime(ours.FirstNs / 1e9);
    const double later = Median(ours.LaterNs);
    r.FirstVsCurl.push_back(curl.Ns / ours.FirstNs);
    r.LaterVsCurl.push_back(curl.Ns / later);
    r.LaterVsFirst.push_back(ours.FirstNs / later);
    r.OursFirstMBps.push_back(double(size) / 1e6 / (ours.FirstNs / 1e9));
    r.CurlMBps.push_back(double(size) / 1e6 / (curl.Ns / 1e9));
    r.OursFirstPeak.push_back(ours.FirstPeakMB);
    r.OursAllPeak.push_back(ours.AllPeakMB);
    r.CurlPeak.push_back(curl.PeakMB);
  }
  state.counters["vs_curl"] = Median(r.FirstVsCurl);
  state.counters["later_vs_curl"] = Median(r.LaterVsCurl);
  state.counters["peak_MB"] = Median(r.OursFirstPeak);
  state.counters["curl_peak_MB"] = Median(r.CurlPeak);
  if (!r.FloorVsCurl.empty()) state.counters["floor_vs_curl"] = Median(r.FloorVsCurl);
}

void Register() {
  const std::pair<qint64, const char*> sizes[] = {
      {1024, "1KiB"}, {1024 * 1024, "1MiB"}, {32LL * 1024 * 1024, "32MiB"}};
  for (bool viaSocks : {false, true}) {
    for (const auto& [size, label] : sizes) {
      const std::string name = std::string(viaSocks ? "danted/" : "direct/") + label;
      benchmark::RegisterBenchmark(
          ("BM_Download/" + name).c_str(),
          [size = size, viaSocks, name](benchmark::State& s) { Case(s, size, viaSocks, name); })
          ->Iterations(g_rounds)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
}

void PrintSummary() {
  auto line = [](const char* what, const std::vector<double>& v, const char* unit) {
    const Spread s = Of(v);
    std::printf("    %-22s %8.2f / %8.2f / %8.2f %s\n", what, s.Min, s.Median, s.Max, unit);
  };
  std::printf("\nmin / median / max over %d interleaved rounds "
              "(client core %d, server %d, danted %d)\n",
              g_rounds, g_cores.Client, g_cores.Server, g_cores.Proxy);
  for (const std::string& name : g_order) {
    const Result& r = g_results[name];
    std::printf("  %s\n", name.c_str());
    line("first vs curl", r.FirstVsCurl, "x");
    line("later vs curl", r.LaterVsCurl, "x");
    line("later vs first", r.LaterVsFirst, "x");
    if (!r.FloorVsCurl.empty()) {
      line("floor first vs curl", r.FloorVsCurl, "x");
      line("first vs floor", r.FirstVsFloor, "x");
    }
    line("ours first", r.OursFirstMBps, "MB/s");
    line("curl", r.CurlMBps, "MB/s");
    line("ours peak, first", r.OursFirstPeak, "MB");
    line("ours peak, all", r.OursAllPeak, "MB");
    line("curl peak", r.CurlPeak, "MB");
  }
  for (const char* route : {"direct", "danted"}) {
    const std::string small = std::string(route) + "/1KiB", big = std::string(route) + "/32MiB";
    if (!g_results.count(small) || !g_results.count(big)) continue;
    std::printf("  %s: 32 MiB peak - 1 KiB peak (medians) %+.2f MB\n", route,
                Median(g_results[big].OursFirstPeak) - Median(g_results[small].OursFirstPeak));
  }
}

int Peers(const QString& state, const char* names, int core) {
  return Spawn({"python3", STRATOVANE_PEERS_DIR "/peers.py", "start", state.toStdString(), names},
               core)
                 .Ok
             ? 0
             : 1;
}

void StopPeers(const QString& state) {
  Spawn({"python3", STRATOVANE_PEERS_DIR "/peers.py", "stop", state.toStdString()}, g_cores.Self);
}

int PortOf(const QString& state, const char* name) {
  QFile ports(state + QStringLiteral("/ports.env"));
  if (!ports.open(QIODevice::ReadOnly)) return 0;
  const QByteArray key = QByteArray(name) + '=';
  for (const QByteArray& line : ports.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(key.size()).toInt();
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (const char* cores = std::getenv("STRATOVANE_BENCH_CORES")) {
    const QList<QByteArray> c = QByteArray(cores).split(',');
    if (c.size() == 4) g_cores = {c[0].toInt(), c[1].toInt(), c[2].toInt(), c[3].toInt()};
  }
  if (const char* rounds = std::getenv("STRATOVANE_BENCH_ROUNDS"))
    g_rounds = std::max(1, std::atoi(rounds));
  cpu_set_t self;
  CPU_ZERO(&self);
  CPU_SET(g_cores.Self, &self);
  ::sched_setaffinity(0, sizeof self, &self);

  QTemporaryDir dir;
  g_dir = dir.path();
  const QString httpState = dir.filePath(QStringLiteral("peers-http"));
  const QString dantedState = dir.filePath(QStringLiteral("peers-danted"));
  if (Peers(httpState, "http", g_cores.Server) != 0 ||
      Peers(dantedState, "danted", g_cores.Proxy) != 0) {
    std::fprintf(stderr, "could not start the peers\n");
    StopPeers(httpState);
    StopPeers(dantedState);
    return 1;
  }
  g_http = PortOf(httpState, "http");
  g_danted = PortOf(dantedState, "danted");
  // The server builds each body on its first request.
  for (qint64 size : {1024LL, 1024LL * 1024, 32LL * 1024 * 1024}) RunCurl(size, false);

  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary();
  StopPeers(httpState);
  StopPeers(dantedState);
  return 0;
}

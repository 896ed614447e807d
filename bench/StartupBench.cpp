// Time from exec to the first top-level window on the screen, and the peak
// memory at start, of the Release program and of a minimal Qt Widgets program
// (the floor), each in the whole-program test's sandbox under its own Xvfb,
// pinned to one core.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace {

double bootSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            int stdoutFd = -1) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// One Xvfb for the whole run.
struct Display {
  pid_t pid = -1;
  std::string name;
  bool Start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    pid = spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, env,
                fds[1]);
    close(fds[1]);
    if (pid < 0) return false;
    char buf[32] = {};
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) return false;
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    if (n <= 0) return false;
    std::string number(buf, strnlen(buf, sizeof buf));
    number.resize(std::min(number.size(), number.find('\n')));
    name.assign(1, ':');
    name.append(number);
    return true;
  }
  ~Display() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

Display& display() {
  static Display d;
  static const bool started = d.Start();
  (void)started;
  return d;
}

struct Outcome {
  double firstWindowMs = -1;
  double peakRssMb = -1;
};

std::optional<double> processStartSeconds(pid_t pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray stat = f.readAll();
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 20) return std::nullopt;
  // Field 22 of the whole line (20 after the name): start time in ticks.
  return double(fields.at(19).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

double vmHwmMb(pid_t pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
  return -1;
}

const QString kPrefsName = QStringLiteral("/.config/org.stratovane.StratovaneX");

// Runs `program` once in the sandbox, in a new home that holds `preferences`
// when they are given; `saved` receives the preferences it left behind.
Outcome runOnce(const std::string& program, const QByteArray& preferences,
                QByteArray* saved = nullptr) {
  Outcome out;
  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/stratovane-bench-XXXXXX"));
  const std::string h = home.path().toStdString();
  QDir().mkpath(home.path() + QStringLiteral("/.config"));
  QDir().mkpath(home.path() + QStringLiteral("/runtime"));
  QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  if (!preferences.isEmpty()) {
    QFile f(home.path() + kPrefsName);
    if (!f.open(QIODevice::WriteOnly) || f.write(preferences) != preferences.size()) return out;
  }
  const std::string pidFile = h + "/program.pid";
  std::vector<std::string> env = {"HOME=" + h,
                                  "XDG_CONFIG_HOME=" + h + "/.config",
                                  "XDG_STATE_HOME=" + h + "/.local/state",
                                  "XDG_DATA_HOME=" + h + "/.local/share",
                                  "XDG_CACHE_HOME=" + h + "/.cache",
                                  "XDG_RUNTIME_DIR=" + h + "/runtime",
                                  "DISPLAY=" + display().name,
                                  "QT_QPA_PLATFORM=xcb",
                                  "STRATOVANE_PIDFILE=" + pidFile,
                                  "PATH=" + std::string(getenv("PATH") ? getenv("PATH") : "")};

  xcb_connection_t* c = xcb_connect(display().name.c_str(), nullptr);
  if (xcb_connection_has_error(c)) return out;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);

  const pid_t sandbox = spawn({"taskset", "-c", "0", "sh", STRATOVANE_SANDBOX, program}, env);
  double mapped = -1;
  const double deadline = bootSeconds() + 15;
  while (mapped < 0 && bootSeconds() < deadline) {
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    poll(&p, 1, 100);
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
        auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
        if (!m->override_redirect && mapped < 0) mapped = bootSeconds();
      }
      free(e);
    }
  }
  xcb_disconnect(c);
  const pid_t pid = pid_t(QFile(QString::fromStdString(pidFile)).exists()
                              ? [&] {
                                  QFile f(QString::fromStdString(pidFile));
                                  f.open(QIODevice::ReadOnly);
                                  return f.readAll().trimmed().toLongLong();
                                }()
                              : 0);
  if (pid > 0) {
    if (mapped > 0)
      if (const auto started = processStartSeconds(pid))
        out.firstWindowMs = (mapped - *started) * 1000;
    out.peakRssMb = vmHwmMb(pid);
    kill(pid, SIGTERM);
  }
  int status = 0;
  rusage usage{};
  wait4(sandbox, &status, 0, &usage);
  if (saved) {
    QFile f(home.path() + kPrefsName);
    if (f.open(QIODevice::ReadOnly)) *saved = f.readAll();
  }
  return out;
}

// What a first run of the program leaves behind when it is ended: its city
// with a visible window, as a user's second start finds it.
const QByteArray& firstRunPreferences(const std::string& program) {
  static QByteArray saved;
  if (saved.isEmpty()) runOnce(program, QByteArray(), &saved);
  return saved;
}

void run(benchmark::State& state, const std::string& program, bool withPreferences) {
  if (display().name.empty()) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  const QByteArray preferences = withPreferences ? firstRunPreferences(program) : QByteArray();
  if (withPreferences && preferences.isEmpty()) {
    state.SkipWithError("the first run left no preferences");
    return;
  }
  double windowMs = 0, rssMb = 0;
  int n = 0;
  for (auto _ : state) {
    const Outcome o = runOnce(program, preferences);
    if (o.firstWindowMs < 0) {
      state.SkipWithError("no top-level window was mapped");
      return;
    }
    windowMs += o.firstWindowMs;
    rssMb = std::max(rssMb, o.peakRssMb);
    ++n;
  }
  state.counters["first_window_ms"] = windowMs / n;
  state.counters["peak_rss_MB"] = rssMb;
}

} // namespace

BENCHMARK_CAPTURE(run, ProgramFirstRun, STRATOVANE_BINARY, false)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(run, ProgramWithPreferences, STRATOVANE_BINARY, true)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(run, Floor, STRATOVANE_FLOOR, false)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();

// Time from exec to the first top-level window on the screen, and the peak
// memory at start, of the Release program and of a minimal Qt Widgets program
// (the floor), each in the whole-program test's sandbox under its own Xvfb,
// pinned to one core.
//
// Then the start-up with 10, 100 and 1,000 cities whose windows are kept
// open, on the offscreen platform: the processor time and the memory each
// window adds (against the same cities with their windows hidden), and how
// long a SIGTERM takes to end the program once it is up and one second into
// its start.
//
// Last, the quit with 1,000, 2,500 and 5,000 open city windows, offscreen and
// on a bare X server: it must end within 5 s of SIGTERM and save every city.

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
  ~Display() { end(pid); }
  static void end(pid_t process) {
    if (process > 0) {
      kill(process, SIGTERM);
      waitpid(process, nullptr, 0);
    }
  }
};

Display& display() {
  static Display d;
  static const bool started = d.Start();
  (void)started;
  return d;
}

// A second Xvfb, managed by openbox, as a desktop is: a window manager gives
// a new window the focus, which the first one never does. Empty name when
// either is missing.
struct ManagedDisplay : Display {
  pid_t manager = -1;
  bool StartManaged() {
    if (!Start()) return false;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("DISPLAY=" + name);
    manager = spawn({"openbox"}, env);
    if (manager < 0) return false;
    // Managed once openbox has named itself on the root window.
    xcb_connection_t* c = xcb_connect(name.c_str(), nullptr);
    if (xcb_connection_has_error(c)) return false;
    const char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kCheck - 1, kCheck), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    bool managed = false;
    for (const double until = bootSeconds() + 20; atom && !managed && bootSeconds() < until;) {
      xcb_get_property_reply_t* p = xcb_get_property_reply(
          c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
      managed = p && xcb_get_property_value_length(p) > 0;
      free(p);
      if (!managed) usleep(20000);
    }
    free(atom);
    xcb_disconnect(c);
    return managed;
  }
  ~ManagedDisplay() { end(manager); }
};

ManagedDisplay& managedDisplay() {
  static ManagedDisplay d;
  static const bool started = d.StartManaged();
  if (!started) d.name.clear();
  return d;
}

struct Outcome {
  double firstWindowMs = -1;
  double peakRssMb = -1;
};

// The fields of /proc/PID/stat after the process's name; empty once it is gone.
QList<QByteArray> statFields(pid_t pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray stat = f.readAll();
  return stat.mid(stat.lastIndexOf(')') + 2).split(' ');
}

// A "Vm…:" line of /proc/PID/status (`key` with its colon), in MB; -1 when
// there is none.
double statusMb(pid_t pid, const QByteArray& key) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024;
  return -1;
}

std::optional<double> processStartSeconds(pid_t pid) {
  const QList<QByteArray> fields = statFields(pid);
  if (fields.size() < 20) return std::nullopt;
  // Field 22 of the whole line (20 after the name): start time in ticks.
  return double(fields.at(19).toLongLong()) / double(sysconf(_SC_CLK_TCK));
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
    out.peakRssMb = statusMb(pid, "VmHWM:");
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

namespace {

// Processor time (user and system) of a process, in milliseconds.
std::optional<double> processorMs(pid_t pid) {
  const QList<QByteArray> fields = statFields(pid);
  if (fields.size() < 13) return std::nullopt;
  // Fields 14 and 15 of the whole line (12 and 13 after the name).
  const double ticks = double(fields.at(11).toLongLong() + fields.at(12).toLongLong());
  return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The quit fixture with `count` cities, each a copy of its one city, their
// windows kept open (or hidden).
QByteArray manyCities(int count, bool visible) {
  QFile f(QStringLiteral(STRATOVANE_FIXTURES_DIR "/prefs/program-quit.prefs"));
  if (!f.open(QIODevice::ReadOnly)) return QByteArray();
  const QList<QByteArray> sections = f.readAll().split('\r').join('\n').split('\n');
  // Rebuilt line by line: the city section is copied, the rest kept.
  QList<QByteArray> head, city, tail;
  QList<QByteArray>* into = &head;
  for (const QByteArray& line : sections) {
    if (line.startsWith('[')) into = line == "[City0]" ? &city : (into == &head ? &head : &tail);
    if (line.startsWith("[Floater]")) into = &tail;
    into->append(line);
  }
  QByteArray out;
  for (QByteArray line : head) {
    if (line == "CityCount=0") line = "CityCount=" + QByteArray::number(count - 1);
    out += line + '\r';
  }
  for (int i = 0; i < count; ++i)
    for (QByteArray line : city) {
      const QByteArray n = QByteArray::number(i);
      if (line == "[City0]")
        line = "[City" + n + "]";
      else if (line.startsWith("WindowState="))
        line = visible ? "WindowState=visible" : "WindowState=invisible";
      else if (line.startsWith("CityNumber="))
        line = "CityNumber=" + n;
      else if (line.startsWith("HomeCity=") && i > 0)
        line = "HomeCity=FALSE";
      else if (line.startsWith("CityList="))
        line.replace("Muskegon, MI", QByteArray("Town " + n + ", MI"));
      out += line + '\r';
    }
  for (const QByteArray& line : tail) out += line + '\r';
  return out;
}

struct StartUp {
  // Processor time until the start-up went idle, and the memory then.
  double processorMs = -1;
  double rssMb = -1;
  // From SIGTERM to the end of the process, and when it ended (bootSeconds).
  double quitMs = -1;
  double endedAt = -1;
  int exitStatus = -1;
  QByteArray saved;
};

// Starts the program in the sandbox on `preferences`, offscreen, or on the X
// display `x` when one is named. With `termAfterMs` >= 0 the SIGTERM comes
// that long after the process started; otherwise once its start-up has gone
// idle (no processor time for a second).
StartUp startProgram(const QByteArray& preferences, int termAfterMs, const std::string& x = {}) {
  StartUp out;
  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/stratovane-bench-XXXXXX"));
  const std::string h = home.path().toStdString();
  QDir().mkpath(home.path() + QStringLiteral("/.config"));
  QDir().mkpath(home.path() + QStringLiteral("/runtime"));
  QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  {
    QFile f(home.path() + kPrefsName);
    if (!f.open(QIODevice::WriteOnly) || f.write(preferences) != preferences.size()) return out;
  }
  const std::string pidFile = h + "/program.pid";
  const std::vector<std::string> env = {
      "HOME=" + h,
      "XDG_CONFIG_HOME=" + h + "/.config",
      "XDG_STATE_HOME=" + h + "/.local/state",
      "XDG_DATA_HOME=" + h + "/.local/share",
      "XDG_CACHE_HOME=" + h + "/.cache",
      "XDG_RUNTIME_DIR=" + h + "/runtime",
      x.empty() ? "QT_QPA_PLATFORM=offscreen" : "QT_QPA_PLATFORM=xcb",
      "DISPLAY=" + x,
      "STRATOVANE_PIDFILE=" + pidFile,
      "PATH=" + std::string(getenv("PATH") ? getenv("PATH") : "")};
  // STRATOVANE_BENCH_PROGRAM runs another build of the program (an older
  // one, to compare).
  const char* other = getenv("STRATOVANE_BENCH_PROGRAM");
  const std::string program = other && *other ? other : STRATOVANE_BINARY;
  const pid_t sandbox = spawn({"sh", STRATOVANE_SANDBOX, program}, env);
  if (sandbox < 0) return out;
  pid_t pid = 0;
  for (const double until = bootSeconds() + 20; pid <= 0 && bootSeconds() < until;) {
    QFile f(QString::fromStdString(pidFile));
    if (f.open(QIODevice::ReadOnly)) pid = pid_t(f.readAll().trimmed().toLongLong());
    if (pid <= 0) usleep(5000);
  }
  if (pid > 0) {
    const std::optional<double> startedAt = processStartSeconds(pid);
    const double begun = startedAt ? *startedAt : bootSeconds();
    if (termAfterMs >= 0) {
      while (bootSeconds() < begun + termAfterMs / 1000.0) usleep(5000);
    } else {
      // Idle: no processor time for a second, within ten minutes.
      double last = -1, lastChange = bootSeconds();
      for (const double until = bootSeconds() + 600; bootSeconds() < until;) {
        const std::optional<double> now = processorMs(pid);
        if (!now) break;
        if (*now != last) {
          last = *now;
          lastChange = bootSeconds();
        } else if (bootSeconds() - lastChange > 1.0) {
          break;
        }
        usleep(20000);
      }
      out.processorMs = last;
    }
    out.rssMb = statusMb(pid, "VmRSS:");
    const double term = bootSeconds();
    kill(pid, SIGTERM);
    while (kill(pid, 0) == 0 && bootSeconds() < term + 120) usleep(2000);
    out.endedAt = bootSeconds();
    out.quitMs = (out.endedAt - term) * 1000;
  }
  int status = 0;
  waitpid(sandbox, &status, 0);
  out.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  QFile f(home.path() + kPrefsName);
  if (f.open(QIODevice::ReadOnly)) out.saved = f.readAll();
  return out;
}

int citiesIn(const QByteArray& saved) { return int(saved.count("\rWindowState=")); }

void manyWindowsOn(benchmark::State& state, const std::string& x) {
  const int n = int(state.range(0));
  const QByteArray visible = manyCities(n, true), hidden = manyCities(n, false);
  double perWindowMs = 0, perWindowMb = 0, quitMs = 0, quitEarlyMs = 0;
  int runs = 0;
  for (auto _ : state) {
    const StartUp shown = startProgram(visible, -1, x);
    const StartUp none = startProgram(hidden, -1, x);
    const StartUp early = startProgram(visible, 1000, x);
    if (shown.processorMs < 0 || none.processorMs < 0 || shown.exitStatus != 0 ||
        early.exitStatus != 0) {
      state.SkipWithError("the program did not start or end as it should");
      return;
    }
    if (citiesIn(shown.saved) != n || citiesIn(early.saved) != n) {
      const std::string counts = "a quit lost cities: " + std::to_string(citiesIn(shown.saved)) +
                                 " and " + std::to_string(citiesIn(early.saved)) + " of " +
                                 std::to_string(n);
      state.SkipWithError(counts.c_str());
      return;
    }
    perWindowMs += (shown.processorMs - none.processorMs) / n;
    perWindowMb += (shown.rssMb - none.rssMb) / n;
    quitMs = std::max(quitMs, shown.quitMs);
    quitEarlyMs = std::max(quitEarlyMs, early.quitMs);
    ++runs;
  }
  state.counters["cpu_ms_per_window"] = perWindowMs / runs;
  state.counters["MB_per_window"] = perWindowMb / runs;
  state.counters["quit_after_start_ms"] = quitMs;
  state.counters["quit_1s_into_start_ms"] = quitEarlyMs;
}

void manyWindows(benchmark::State& state) { manyWindowsOn(state, {}); }

// The same on an X server with a window manager: there the offscreen
// platform's activation of every window it shows, whose cost grows with all
// the widgets already made, does not happen.
void manyWindowsUnderOpenbox(benchmark::State& state) {
  const std::string x = managedDisplay().name;
  if (x.empty()) {
    state.SkipWithError("Xvfb or openbox is missing");
    return;
  }
  manyWindowsOn(state, x);
}

// The quit with thousands of city windows open, once the start has gone
// idle: from SIGTERM to the end of the process, which must come within 5 s at
// every count, with every city in the file and its window still open there.
constexpr double kQuitLimitMs = 5000;

// Waits until the X server has dealt with every request before this one.
void roundTrip(xcb_connection_t* c) {
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// On the X display `x`, `held` is a connection to it: each start waits until
// the server is done with the windows of the one before, and the time the
// server takes to clear the program's windows once it has ended is counted.
void quitWithManyWindowsOn(benchmark::State& state, const std::string& x = {},
                           xcb_connection_t* held = nullptr) {
  const int n = int(state.range(0));
  const QByteArray visible = manyCities(n, true);
  for (auto _ : state) {
    if (held) roundTrip(held);
    const StartUp up = startProgram(visible, -1, x);
    if (held && up.endedAt > 0) {
      roundTrip(held);
      state.counters["display_clear_after_exit_ms"] = (bootSeconds() - up.endedAt) * 1000;
    }
    if (up.processorMs < 0 || up.exitStatus != 0) {
      state.SkipWithError("the program did not start or end as it should");
      return;
    }
    const int open = int(up.saved.count("\rWindowState=visible\r"));
    if (citiesIn(up.saved) != n || open != n) {
      const std::string lost = "a quit lost cities or their windows: " + std::to_string(open) +
                               " open of " + std::to_string(n);
      state.SkipWithError(lost.c_str());
      return;
    }
    if (up.quitMs > kQuitLimitMs) {
      const std::string slow = "the quit took " + std::to_string(int(up.quitMs)) + " ms";
      state.SkipWithError(slow.c_str());
      return;
    }
    state.counters["quit_ms"] = up.quitMs;
    state.counters["start_cpu_ms_per_window"] = up.processorMs / n;
  }
}

void quitWithManyWindows(benchmark::State& state) { quitWithManyWindowsOn(state); }

// On an X server without a window manager, where no window is ever activated.
// A connection is held for the whole run, as a desktop's own programs hold
// theirs: a server that its last client leaves starts afresh.
void quitWithManyWindowsOnBareX(benchmark::State& state) {
  xcb_connection_t* held =
      display().name.empty() ? nullptr : xcb_connect(display().name.c_str(), nullptr);
  if (!held || xcb_connection_has_error(held)) {
    if (held) xcb_disconnect(held);
    state.SkipWithError("Xvfb did not start");
    return;
  }
  quitWithManyWindowsOn(state, display().name, held);
  xcb_disconnect(held);
}

} // namespace

// 10, 100 and 1,000 windows, one start each.
void windowCounts(benchmark::internal::Benchmark* b) {
  b->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}
BENCHMARK(manyWindowsUnderOpenbox)->Apply(windowCounts);
BENCHMARK(manyWindows)->Apply(windowCounts);
// 1,000, 2,500 and 5,000 windows, one start each.
void quitCounts(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(2500)->Arg(5000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}
BENCHMARK(quitWithManyWindows)->Apply(quitCounts);
BENCHMARK(quitWithManyWindowsOnBareX)->Apply(quitCounts);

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

// The decode and draw of a 20-frame 600 x 550 radar loop (written with giflib
// as the radar service writes them: radar palette, a transparent "no echo"
// colour, full and partial images): read from memory, its frames composed and
// each drawn at scale 1.0 into an offscreen 620 x 620 canvas the way the
// viewers' canvas draws it. The peer is Qt's QMovie, decoding the same bytes
// through the same drawing; both give the same frames (checked first). Aim:
// ours at most 1.2 x QMovie's time at the median.
//
// Ours and QMovie alternate in one run, and every figure is a ratio of one
// run of ours to the QMovie run beside it:
//   cold: each run in a new process of its own (the first loop the process
//         plays), after a one-pixel GIF through the same path has loaded the
//         libraries; the child's own time, not its start-up;
//   warm: one process, each side playing the loop again and again with the
//         objects it keeps (our reader and composer, one QMovie rewound);
//   anew: one process, each run with objects made for it.
// Counters: ratio min / median / max, and each side's median milliseconds
// (cold also the median peak memory of the child in KiB).
// Also quarter and half turns of a 1024 x 1024 ARGB32 picture (aim: under
// 10 ms per turn).
//
// Run it on one core: taskset -c 3 build/rel/bench/bench_ImageAnimationBench

#include "../tests/support/GifWriter.h"
#include "images/AnimatedGIF.h"
#include "images/CScrollerModel.h"
#include "images/GifLoop.h"
#include "images/PictureRotation.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMovie>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 550;
constexpr int kFrames = 20;
constexpr int kColdPairs = 15;
constexpr int kWarmPairs = 40;

const QByteArray& Loop() {
  static const QByteArray bytes = [] {
    const auto written = gifwriter::Write(gifwriter::StormLoop(kWidth, kHeight, kFrames));
    return written.Ok ? written.Bytes : QByteArray();
  }();
  return bytes;
}

// A one-pixel GIF: it loads what the first loop of a process would otherwise
// pay for (libraries, plug-ins, the painter) without warming the loop's data.
const QByteArray& Pixel() {
  static const QByteArray bytes = [] {
    gifwriter::Loop loop;
    loop.ScreenWidth = 1;
    loop.ScreenHeight = 1;
    loop.GlobalPalette = {{1, 2, 3}, {4, 5, 6}};
    gifwriter::Image image;
    image.Width = 1;
    image.Height = 1;
    image.Pixels = {1};
    loop.Images = {image, image};
    return gifwriter::Write(loop).Bytes;
  }();
  return bytes;
}

// The viewers' canvas: erased white once, each frame drawn at its place.
struct Canvas {
  QImage Image{620, 620, QImage::Format_ARGB32_Premultiplied};
  CScrollerModel Model;
  Canvas() { Image.fill(Qt::white); }
  void Draw(const QImage& frame) {
    const auto paint = Model.PaintMe(frame.size(), Image.size());
    if (!paint) return;
    QPainter painter(&Image);
    painter.drawImage(paint->Destination, frame, paint->Source);
  }
};

// Ours: the loop read, its frames composed one after another, each drawn;
// kept, the composer keeps its canvas and row buffer from pass to pass.
class OursPlayer {
public:
  // Plays the loop once; the number of frames drawn, -1 when unreadable.
  int Play(const QByteArray& bytes, Canvas& canvas,
           const std::function<void(const QImage&)>& seen = {}) {
    const auto gif = GifLoop::FromBytes(bytes);
    if (!gif) return -1;
    m_composer.Restart(*gif);
    int frames = 0;
    for (;;) {
      const QImage frame = m_composer.Next();
      if (frame.isNull()) break;
      canvas.Draw(frame);
      if (seen) seen(frame);
      ++frames;
    }
    return frames;
  }

private:
  AnimatedGIF::Composer m_composer;
};

// QMovie on the same bytes; kept, it is rewound to the first frame.
class MoviePlayer {
public:
  explicit MoviePlayer(const QByteArray& bytes) {
    m_buffer.setData(bytes);
    m_buffer.open(QIODevice::ReadOnly);
    m_movie = std::make_unique<QMovie>(&m_buffer, "gif");
    m_movie->setCacheMode(QMovie::CacheNone);
  }
  int Play(Canvas& canvas, const std::function<void(const QImage&)>& seen = {}) {
    if (!m_movie->jumpToFrame(0)) return -1;
    int frames = 0;
    do {
      const QImage frame = m_movie->currentImage();
      canvas.Draw(frame);
      if (seen) seen(frame);
      ++frames;
    } while (frames < kFrames && m_movie->jumpToNextFrame());
    return frames;
  }

private:
  QBuffer m_buffer;
  std::unique_ptr<QMovie> m_movie;
};

double Milliseconds(const std::function<int()>& run, int& frames) {
  const auto start = std::chrono::steady_clock::now();
  frames = run();
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Pairs {
  std::vector<double> Ours, Movie, Ratios;
  void Add(double ours, double movie) {
    Ours.push_back(ours);
    Movie.push_back(movie);
    Ratios.push_back(ours / movie);
  }
  void Report(benchmark::State& state) const {
    state.counters["ratio_min"] = *std::min_element(Ratios.begin(), Ratios.end());
    state.counters["ratio_med"] = Median(Ratios);
    state.counters["ratio_max"] = *std::max_element(Ratios.begin(), Ratios.end());
    state.counters["ours_ms"] = Median(Ours);
    state.counters["qmovie_ms"] = Median(Movie);
    state.counters["pairs"] = double(Ratios.size());
  }
};

// Both sides must show the same frames, or the race means nothing.
bool SameFrames() {
  std::vector<QImage> ours, movie;
  Canvas canvas;
  auto keep = [](std::vector<QImage>& into) {
    return [&into](const QImage& frame) {
      into.push_back(frame.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    };
  };
  OursPlayer player;
  MoviePlayer peer(Loop());
  return player.Play(Loop(), canvas, keep(ours)) == kFrames &&
         peer.Play(canvas, keep(movie)) == kFrames && ours == movie;
}

// Plays ours and QMovie in turn, the order swapping from pair to pair, two
// pairs to warm up and kWarmPairs measured; false once a side misses frames.
bool RaceInTurns(benchmark::State& state, Pairs& pairs, const std::function<int()>& playOurs,
                 const std::function<int()>& playMovie) {
  for (int i = -2; i < kWarmPairs; ++i) {
    int a = 0, b = 0;
    double tOurs = 0, tMovie = 0;
    auto runOurs = [&] { tOurs = Milliseconds(playOurs, a); };
    auto runMovie = [&] { tMovie = Milliseconds(playMovie, b); };
    if (i % 2) {
      runMovie();
      runOurs();
    } else {
      runOurs();
      runMovie();
    }
    if (a != kFrames || b != kFrames) {
      state.SkipWithError("frames missing");
      return false;
    }
    if (i >= 0) pairs.Add(tOurs, tMovie);
  }
  return true;
}

void BM_LoopVsQMovieWarm(benchmark::State& state) {
  if (!SameFrames()) {
    state.SkipWithError("ours and QMovie give different frames");
    return;
  }
  Canvas canvas;
  OursPlayer ours;
  MoviePlayer movie(Loop());
  Pairs pairs;
  for (auto _ : state)
    if (!RaceInTurns(
            state, pairs, [&] { return ours.Play(Loop(), canvas); },
            [&] { return movie.Play(canvas); }))
      return;
  pairs.Report(state);
}
BENCHMARK(BM_LoopVsQMovieWarm)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoopVsQMovieAnew(benchmark::State& state) {
  Pairs pairs;
  for (auto _ : state)
    if (!RaceInTurns(
            state, pairs,
            [] {
              Canvas canvas;
              return OursPlayer().Play(Loop(), canvas);
            },
            [] {
              Canvas canvas;
              return MoviePlayer(Loop()).Play(canvas);
            }))
      return;
  pairs.Report(state);
}
BENCHMARK(BM_LoopVsQMovieAnew)->Iterations(1)->Unit(benchmark::kMillisecond);

// The cold child: plays the loop in `path` once with `side` ("ours" or
// "qmovie") and prints its milliseconds.
int ColdChild(const char* side, const char* path) {
  QFile file(QString::fromLocal8Bit(path));
  if (!file.open(QIODevice::ReadOnly)) return 2;
  const QByteArray bytes = file.readAll();
  const bool ours = std::strcmp(side, "ours") == 0;
  int frames = 0;
  Canvas canvas;
  if (ours)
    OursPlayer().Play(Pixel(), canvas);
  else
    MoviePlayer(Pixel()).Play(canvas);
  const double ms = Milliseconds(
      [&] { return ours ? OursPlayer().Play(bytes, canvas) : MoviePlayer(bytes).Play(canvas); },
      frames);
  if (frames != kFrames) return 3;
  // The peak of this program alone: the parent's pages do not count.
  long peakKiB = 0;
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("VmHWM:")) peakKiB = line.mid(6).trimmed().split(' ').value(0).toLong();
  std::printf("%.4f %ld\n", ms, peakKiB);
  return 0;
}

// Runs the child for one side; its milliseconds and peak memory (KiB).
std::optional<std::pair<double, long>> RunChild(const char* side, const std::string& path) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string self = "/proc/self/exe";
  std::string sideArg = std::string("--cold-child=") + side;
  std::vector<char*> argv = {const_cast<char*>(self.c_str()), sideArg.data(),
                             const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return std::nullopt;
  }
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
  close(fds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  double ms = 0;
  long peakKiB = 0;
  if (std::sscanf(out.c_str(), "%lf %ld", &ms, &peakKiB) != 2) return std::nullopt;
  return std::make_pair(ms, peakKiB);
}

void BM_LoopVsQMovieCold(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/loop.gif");
  QFile file(path);
  if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(Loop()) != Loop().size()) {
    state.SkipWithError("cannot write the loop");
    return;
  }
  file.close();
  const std::string where = path.toStdString();
  Pairs pairs;
  std::vector<double> oursKiB, movieKiB;
  for (auto _ : state) {
    for (int i = 0; i < kColdPairs; ++i) {
      std::optional<std::pair<double, long>> a, b;
      if (i % 2) {
        b = RunChild("qmovie", where);
        a = RunChild("ours", where);
      } else {
        a = RunChild("ours", where);
        b = RunChild("qmovie", where);
      }
      if (!a || !b) {
        state.SkipWithError("a child failed");
        return;
      }
      pairs.Add(a->first, b->first);
      oursKiB.push_back(double(a->second));
      movieKiB.push_back(double(b->second));
    }
  }
  pairs.Report(state);
  state.counters["ours_peak_KiB"] = Median(oursKiB);
  state.counters["qmovie_peak_KiB"] = Median(movieKiB);
}
BENCHMARK(BM_LoopVsQMovieCold)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RotatePict(benchmark::State& state) {
  const int mode = int(state.range(0));
  QImage picture(1024, 1024, QImage::Format_ARGB32);
  for (int y = 0; y < 1024; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < 1024; ++x) row[x] = qRgba(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF, 255);
  }
  for (auto _ : state) {
    QImage turned = PictureRotation::RotatePict(picture, mode);
    benchmark::DoNotOptimize(turned.constBits());
  }
}
BENCHMARK(BM_RotatePict)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc == 3 && std::strncmp(argv[1], "--cold-child=", 13) == 0)
    return ColdChild(argv[1] + 13, argv[2]);
  benchmark::Initialize(&argc, argv);
  if (Loop().isEmpty()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The decode and draw of a 20-frame 600 x 550 radar loop (written with giflib
// as the radar service writes them: radar palette, a transparent "no echo"
// colour, full and partial images): read from memory, its frames read into
// the frames the viewer holds for playing and each drawn at scale 1.0 into an
// offscreen 620 x 620 canvas the way the viewers' canvas draws it. The peer
// is Qt's QMovie, decoding the same bytes through the same drawing; both give
// the same frames (checked first). Aim: ours at most 1.2 x QMovie's time at
// the median.
//
// Ours and QMovie alternate in one run, and every figure is a ratio of one
// run of ours to the QMovie run beside it:
//   cold: each run in a new process of its own (the first loop the process
//         plays), after a one-pixel GIF through the same path has loaded the
//         libraries; the child's own time, not its start-up;
//   warm: one process, each side playing the loop again and again with the
//         objects it keeps (our frames held for playing, one QMovie rewound);
//   anew: one process, each run with objects made for it.
// Counters: ratio min / median / max, and each side's median milliseconds
// (cold also the median peak memory of the child in KiB).
// Also quarter and half turns of a 1024 x 1024 ARGB32 picture (aim: under
// 10 ms per turn).
//
// And a large loop, 40 whole images of 1600 x 1200, each side in a process
// of its own as the viewer plays it, holding the frame shown: ours reads
// every frame, plays them forward and steps back through them one by one;
// QMovie plays them once. Counters: each side's milliseconds for the first
// pass (and its ratio), ours' median and longest step forward and back, and
// each child's peak memory above what it held before the loop (aim: under
// the loop's cap of 256 MiB of decoded and composed pictures).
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

// Ours: the loop read, its frames read one after another into the frames
// held for playing, each drawn; kept, it plays them again from what it holds,
// as the viewer plays a loop it has loaded.
class OursPlayer {
public:
  // Plays the loop once; the number of frames drawn, -1 when unreadable.
  int Play(const QByteArray& bytes, Canvas& canvas,
           const std::function<void(const QImage&)>& seen = {}) {
    int count = 0;
    auto draw = [&](const QImage& frame) {
      if (frame.isNull()) return false;
      canvas.Draw(frame);
      if (seen) seen(frame);
      ++count;
      return true;
    };
    if (m_frames) {
      for (int i = 0; i < m_frames->Count(); ++i)
        if (!draw(m_frames->Frame(i))) return -1;
      return count;
    }
    const auto gif = GifLoop::FromBytes(bytes);
    if (!gif) return -1;
    m_frames = std::make_unique<AnimatedGIF::FrameStore>(*gif);
    while (draw(m_frames->ReadNext())) {
    }
    return count;
  }

private:
  std::unique_ptr<AnimatedGIF::FrameStore> m_frames;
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

// Both sides must show the same frames, ours when read and when played
// again, or the race means nothing.
bool SameFrames() {
  std::vector<QImage> ours, again, movie;
  Canvas canvas;
  auto keep = [](std::vector<QImage>& into) {
    return [&into](const QImage& frame) {
      into.push_back(frame.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    };
  };
  OursPlayer player;
  MoviePlayer peer(Loop());
  return player.Play(Loop(), canvas, keep(ours)) == kFrames &&
         player.Play(Loop(), canvas, keep(again)) == kFrames &&
         peer.Play(canvas, keep(movie)) == kFrames && ours == movie && again == movie;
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

// A field of this process's status in KiB ("VmRSS:", "VmHWM:"); 0 when
// unreadable.
long StatusKiB(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLong();
  return 0;
}

// Runs a child of this program with `arguments`; its standard output.
std::optional<std::string> RunSelf(const std::vector<std::string>& arguments) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string self = "/proc/self/exe";
  std::vector<std::string> args = arguments;
  std::vector<char*> argv = {const_cast<char*>(self.c_str())};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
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
  return out;
}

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
  std::printf("%.4f %ld\n", ms, StatusKiB("VmHWM:"));
  return 0;
}

// Runs the child for one side; its milliseconds and peak memory (KiB).
std::optional<std::pair<double, long>> RunChild(const char* side, const std::string& path) {
  const auto out = RunSelf({std::string("--cold-child=") + side, path});
  double ms = 0;
  long peakKiB = 0;
  if (!out || std::sscanf(out->c_str(), "%lf %ld", &ms, &peakKiB) != 2) return std::nullopt;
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

constexpr int kLargeWidth = 1600;
constexpr int kLargeHeight = 1200;
constexpr int kLargeFrames = 40;

// The large-loop child: plays the loop in `path` with `side` and prints the
// first pass's milliseconds, ours' median and longest step forward and back
// (0 for QMovie), and its peak memory above what it held before, in KiB.
int LargeChild(const char* side, const char* path) {
  QFile file(QString::fromLocal8Bit(path));
  if (!file.open(QIODevice::ReadOnly)) return 2;
  const QByteArray bytes = file.readAll();
  const bool ours = std::strcmp(side, "ours") == 0;
  Canvas canvas;
  // Libraries and the painter loaded first, as in the cold children.
  if (ours)
    OursPlayer().Play(Pixel(), canvas);
  else
    MoviePlayer(Pixel()).Play(canvas);
  const long before = StatusKiB("VmRSS:");
  QImage shown; // the viewer's canvas holds the frame it shows
  std::vector<double> forward, back;
  int frames = 0;
  double first = 0;
  if (ours) {
    const auto gif = GifLoop::FromBytes(bytes);
    if (!gif) return 3;
    AnimatedGIF::FrameStore store(*gif);
    first = Milliseconds(
        [&] {
          int n = 0;
          for (QImage frame = store.ReadNext(); !frame.isNull(); frame = store.ReadNext(), ++n) {
            canvas.Draw(frame);
            shown = frame;
          }
          return n;
        },
        frames);
    auto step = [&](int index, std::vector<double>& into) {
      int drawn = 0;
      into.push_back(Milliseconds(
          [&] {
            const QImage frame = store.Frame(index);
            if (frame.isNull()) return 0;
            canvas.Draw(frame);
            shown = frame;
            return 1;
          },
          drawn));
      return drawn == 1;
    };
    for (int i = 0; i < frames; ++i)
      if (!step(i, forward)) return 4;
    for (int i = frames - 2; i >= 0; --i)
      if (!step(i, back)) return 4;
    if (!step(frames - 1, back)) return 4;
  } else {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QMovie movie(&buffer, "gif");
    movie.setCacheMode(QMovie::CacheNone);
    first = Milliseconds(
        [&] {
          if (!movie.jumpToFrame(0)) return 0;
          int n = 0;
          do {
            shown = movie.currentImage();
            canvas.Draw(shown);
            ++n;
          } while (n < kLargeFrames && movie.jumpToNextFrame());
          return n;
        },
        frames);
  }
  if (frames != kLargeFrames) return 3;
  const double fwdMax = forward.empty() ? 0 : *std::max_element(forward.begin(), forward.end());
  const double backMax = back.empty() ? 0 : *std::max_element(back.begin(), back.end());
  std::printf("%.4f %.4f %.4f %.4f %.4f %ld\n", first, Median(forward), fwdMax, Median(back),
              backMax, StatusKiB("VmHWM:") - before);
  return 0;
}

void BM_LargeLoopPlayback(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/large.gif");
  {
    const auto written =
        gifwriter::Write(gifwriter::BandLoop(kLargeWidth, kLargeHeight, kLargeFrames));
    QFile file(path);
    if (!written.Ok || !dir.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write(written.Bytes) != written.Bytes.size()) {
      state.SkipWithError("cannot write the loop");
      return;
    }
  }
  const std::string where = path.toStdString();
  constexpr int kPairs = 5;
  Pairs pairs;
  std::vector<double> fwdMed, fwdMax, backMed, backMax, oursKiB, movieKiB;
  for (auto _ : state) {
    for (int i = 0; i < kPairs; ++i) {
      std::optional<std::string> a, b;
      if (i % 2) {
        b = RunSelf({"--large-child=qmovie", where});
        a = RunSelf({"--large-child=ours", where});
      } else {
        a = RunSelf({"--large-child=ours", where});
        b = RunSelf({"--large-child=qmovie", where});
      }
      double o[5] = {}, m[5] = {};
      long oKiB = 0, mKiB = 0;
      if (!a || !b ||
          std::sscanf(a->c_str(), "%lf %lf %lf %lf %lf %ld", &o[0], &o[1], &o[2], &o[3], &o[4],
                      &oKiB) != 6 ||
          std::sscanf(b->c_str(), "%lf %lf %lf %lf %lf %ld", &m[0], &m[1], &m[2], &m[3], &m[4],
                      &mKiB) != 6) {
        state.SkipWithError("a child failed");
        return;
      }
      pairs.Add(o[0], m[0]);
      fwdMed.push_back(o[1]);
      fwdMax.push_back(o[2]);
      backMed.push_back(o[3]);
      backMax.push_back(o[4]);
      oursKiB.push_back(double(oKiB));
      movieKiB.push_back(double(mKiB));
    }
  }
  pairs.Report(state);
  state.counters["step_fwd_med_ms"] = Median(fwdMed);
  state.counters["step_fwd_max_ms"] = *std::max_element(fwdMax.begin(), fwdMax.end());
  state.counters["step_back_med_ms"] = Median(backMed);
  state.counters["step_back_max_ms"] = *std::max_element(backMax.begin(), backMax.end());
  state.counters["ours_peak_KiB"] = *std::max_element(oursKiB.begin(), oursKiB.end());
  state.counters["qmovie_peak_KiB"] = *std::max_element(movieKiB.begin(), movieKiB.end());
}
BENCHMARK(BM_LargeLoopPlayback)->Iterations(1)->Unit(benchmark::kMillisecond);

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
  if (argc == 3 && std::strncmp(argv[1], "--large-child=", 14) == 0)
    return LargeChild(argv[1] + 14, argv[2]);
  benchmark::Initialize(&argc, argv);
  if (Loop().isEmpty()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

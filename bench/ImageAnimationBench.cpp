// A 20-frame 600 x 550 radar loop, written with giflib as the radar service
// writes them (radar palette, a transparent "no echo" colour, full and partial
// images), read from memory, composed and each frame drawn at scale 1.0 into
// an offscreen 620 x 620 canvas the way the viewers' canvas draws it. Qt's
// QMovie decodes the same bytes through the same drawing in the same run, as
// the peer (aim: at least 100 frames per second). Also quarter and half
// turns of a 1024 x 1024 ARGB32 picture (aim: under 10 ms per turn).
//
// Run it on one core: taskset -c 3 build/bench-release/bench/bench_ImageAnimationBench

#include "../tests/support/GifWriter.h"
#include "images/AnimatedGIF.h"
#include "images/CScrollerModel.h"
#include "images/GifLoop.h"
#include "images/PictureRotation.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QMovie>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 550;
constexpr int kFrames = 20;
constexpr int kNoEcho = 0;

// The reflectivity colours of a radar picture, then map colours.
const std::vector<gifwriter::Colour> kRadarPalette = {
    {0, 0, 0},       {4, 233, 231}, {1, 159, 244},   {3, 0, 244},   {2, 253, 2},
    {1, 197, 1},     {0, 142, 0},   {253, 248, 2},   {229, 188, 0}, {253, 149, 0},
    {253, 0, 0},     {212, 0, 0},   {188, 0, 0},     {248, 0, 253}, {152, 84, 198},
    {253, 253, 253}, {96, 96, 96},  {140, 140, 140}, {40, 60, 110}, {200, 190, 160}};

int Echo(int x, int y, int frame) {
  // A few storm cells drifting east, their cores strongest.
  int best = kNoEcho;
  for (int cell = 0; cell < 5; ++cell) {
    const double cx = 60 + cell * 110 + frame * 6.0;
    const double cy = 90 + (cell * 97) % 380 + frame * 2.0;
    const double r = 40 + cell * 9;
    const double d = std::hypot((x - cx) * 0.8, y - cy) + ((x * 7 + y * 3) % 11);
    if (d < r) best = std::max(best, 1 + int((1.0 - d / r) * 13.99));
  }
  return best;
}

QByteArray RadarLoop() {
  gifwriter::Loop loop;
  loop.ScreenWidth = kWidth;
  loop.ScreenHeight = kHeight;
  loop.GlobalPalette = kRadarPalette;
  for (int f = 0; f < kFrames; ++f) {
    gifwriter::Image image;
    // Every fourth image redraws the whole picture; the rest only the part
    // where the storms are.
    const bool full = f % 4 == 0;
    image.Left = full ? 0 : 40;
    image.Top = full ? 0 : 60;
    image.Width = full ? kWidth : 520;
    image.Height = full ? kHeight : 440;
    image.Transparent = f == 0 ? -1 : kNoEcho;
    image.Pixels.resize(size_t(image.Width) * size_t(image.Height));
    for (int y = 0; y < image.Height; ++y)
      for (int x = 0; x < image.Width; ++x) {
        const int gx = image.Left + x;
        const int gy = image.Top + y;
        int index = Echo(gx, gy, f);
        if (index == kNoEcho && f == 0) // the map under the first image
          index = ((gx / 40 + gy / 40) % 2) ? 18 : 19;
        if (f == 0 && (gx % 97 == 0 || gy % 89 == 0)) index = 16;
        image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)] = uint8_t(index);
      }
    loop.Images.push_back(std::move(image));
  }
  const auto written = gifwriter::Write(loop);
  return written.Ok ? written.Bytes : QByteArray();
}

const QByteArray& Loop() {
  static const QByteArray bytes = RadarLoop();
  return bytes;
}

// The canvas's drawing of one frame at its current scale and offsets.
void DrawOnCanvas(QImage& canvas, CScrollerModel& model, const QImage& frame) {
  const auto paint = model.PaintMe(frame.size(), canvas.size());
  if (!paint) return;
  QPainter painter(&canvas);
  painter.drawImage(paint->Destination, frame, paint->Source);
}

void BM_GifLoopComposeDraw(benchmark::State& state) {
  const QByteArray& bytes = Loop();
  QImage canvas(620, 620, QImage::Format_ARGB32_Premultiplied);
  CScrollerModel model;
  qint64 frames = 0;
  for (auto _ : state) {
    canvas.fill(Qt::white);
    const auto gif = GifLoop::FromBytes(bytes);
    if (!gif) {
      state.SkipWithError("unreadable loop");
      return;
    }
    AnimatedGIF::Composer composer(*gif);
    for (QImage frame = composer.Next(); !frame.isNull(); frame = composer.Next()) {
      DrawOnCanvas(canvas, model, frame);
      ++frames;
    }
    benchmark::DoNotOptimize(canvas.constBits());
  }
  if (frames != qint64(state.iterations()) * kFrames) state.SkipWithError("frames missing");
  state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.counters["loop_bytes"] = double(bytes.size());
}
BENCHMARK(BM_GifLoopComposeDraw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_QMovieDecodeDraw(benchmark::State& state) {
  const QByteArray& bytes = Loop();
  QImage canvas(620, 620, QImage::Format_ARGB32_Premultiplied);
  CScrollerModel model;
  qint64 frames = 0;
  for (auto _ : state) {
    canvas.fill(Qt::white);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QMovie movie(&buffer, "gif");
    movie.setCacheMode(QMovie::CacheNone);
    for (int i = 0; i < kFrames && movie.jumpToNextFrame(); ++i) {
      DrawOnCanvas(canvas, model, movie.currentImage());
      ++frames;
    }
    benchmark::DoNotOptimize(canvas.constBits());
  }
  if (frames != qint64(state.iterations()) * kFrames) state.SkipWithError("frames missing");
  state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QMovieDecodeDraw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
  benchmark::Initialize(&argc, argv);
  if (Loop().isEmpty()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// Arbitrary bytes as a radar loop GIF: reading and composing must return,
// never crash or hang, and the one-pass frames must equal the frames
// composed anew.

#include "images/AnimatedGIF.h"
#include "images/GifLoop.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  // Small caps keep each run quick; the caps' own paths are fuzzed too.
  GifLimits limits;
  limits.MaxImages = 40;
  limits.MaxSide = 2048;
  limits.MaxImagePixels = 1 << 20;
  limits.MaxDecodedBytes = qint64(8) << 20;
  const auto gif = GifLoop::FromBytes(bytes, limits);
  if (!gif) return 0;
  if (gif->Count() > limits.MaxImages) std::abort();

  AnimatedGIF::Composer composer(*gif);
  int index = 0;
  for (QImage frame = composer.Next(); !frame.isNull(); frame = composer.Next(), ++index) {
    const GifImage& first = gif->Images.at(0);
    if (frame.width() != first.Width || frame.height() != first.Height) std::abort();
    // Composing anew is quadratic: compare the first frames and the last.
    if ((index < 3 || index == gif->Count() - 1) && frame != AnimatedGIF::GetPicture(*gif, index))
      std::abort();
  }
  if (index > gif->Count()) std::abort();
  if (!AnimatedGIF::GetPicture(*gif, gif->Count()).isNull()) std::abort();
  return 0;
}

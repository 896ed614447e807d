// Decodes arbitrary bytes as a property blob of every class: a blob is either
// refused with an offset inside it or decodes into settings that encode and
// decode again to the same settings.

#include "platform/WindowDescription.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace WindowDescription;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray blob(reinterpret_cast<const char*>(data), qsizetype(size));
  for (int c = 0; c <= int(ControlClass::Window); ++c) {
    const auto cls = ControlClass(c);
    Settings settings;
    try {
      settings = Decode(cls, blob);
    } catch (const BlobError& e) {
      if (e.Offset < 0 || e.Offset >= blob.size()) {
        std::fprintf(stderr, "offset %lld outside a blob of %lld bytes\n",
                     static_cast<long long>(e.Offset), static_cast<long long>(blob.size()));
        std::abort();
      }
      continue;
    }
    if (Decode(cls, Encode(cls, settings)) != settings) {
      std::fprintf(stderr, "%s: settings change through a round trip\n",
                   qPrintable(ClassName(cls)));
      std::abort();
    }
  }
  return 0;
}

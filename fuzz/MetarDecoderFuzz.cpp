// Arbitrary text into the report decoder: it must return, never crash or hang.

#include "parse/MetarDecoder.h"
#include "platform/Date.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool clockSet = [] {
    Clock::Set(2024, 3, 1, 8, 0, 0, 600);
    return true;
  }();
  (void)clockSet;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  // Mostly the station of the seeds; sometimes the text's own first word, so
  // that odd stations (empty, blanks, long) are tried too.
  const QString station = (size > 0 && data[0] % 4 == 0) ? text.section(QLatin1Char(' '), 0, 0)
                                                         : QStringLiteral("KXYZ");
  MetarDecoder decoder;
  (void)decoder.DecodeThis(text, station);
  (void)decoder.DecodeThisOld(text, station);
  // The same decoder again, as a city decodes report after report.
  (void)decoder.DecodeThis(text, QStringLiteral("KXYZ"));
  return 0;
}

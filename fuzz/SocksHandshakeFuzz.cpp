// The SOCKS4 and SOCKS5 reply handling fed arbitrary proxy bytes in pieces,
// as a socket would hand them over. The first byte picks the version, the
// login and the piece size.

#include "net/SocksHandshake.h"

#include <cstdint>
#include <cstdlib>

using net::SocksHandshake;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const QByteArrayView input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const QByteArray login = (mode & 0x02) ? QByteArray("user") : QByteArray();
  SocksHandshake h = (mode & 0x01)
                         ? SocksHandshake::Socks4(0x7F000001, 80, login)
                         : SocksHandshake::Socks5("example.com", 8080, login, QByteArray("pw"));
  if (h.Opening().isEmpty()) std::abort();
  const qsizetype piece = 1 + (mode >> 2);

  QByteArray waiting;
  SocksHandshake::Result last = SocksHandshake::Result::NeedMore;
  for (qsizetype i = 0; i < input.size(); i += piece) {
    waiting.append(input.sliced(i, std::min(piece, input.size() - i)));
    qsizetype consumed = -1;
    QByteArray toWrite;
    const SocksHandshake::Result r = h.Feed(waiting, consumed, toWrite);
    if (consumed < 0 || consumed > waiting.size()) std::abort();
    if (last != SocksHandshake::Result::NeedMore) {
      // A finished handshake neither changes its answer nor sends anything.
      if (r != last || !toWrite.isEmpty()) std::abort();
      continue;
    }
    if (toWrite.size() > 1024) std::abort();
    waiting.remove(0, consumed);
    last = r;
  }
  return 0;
}

// The least a Qt program does to download a file, timed as
// bench_download_once times the program's own download: the first download
// of a process, after the event loop's first turn, through a non-blocking
// socket of the system's watched by the event loop, the body written as it
// comes to a file opened when the header block has ended. No proxy, no
// parsing beyond the status and the header block's end, no safe replacement
// of the file. What the program's download costs above this is the
// program's own; what this costs above curl is the event loop's and the
// process's.
//
//   bench_download_floor http://HOST:PORT/PATH FILE
// prints <nanoseconds> <status> <file size> <peak RSS in KiB>

#include "Measure.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

char g_block[64 * 1024];

} // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strncmp(argv[1], "http://", 7) != 0) {
    std::fprintf(stderr, "usage: %s http://HOST:PORT/PATH FILE\n", argv[0]);
    return 2;
  }
  QCoreApplication application(argc, argv);
  TurnTheEventLoopOnce();
  const std::string url = argv[1] + 7;
  const size_t colon = url.find(':'), slash = url.find('/');
  if (colon == std::string::npos || slash == std::string::npos || colon > slash) return 2;
  const std::string host = url.substr(0, colon), path = url.substr(slash);
  const int port = std::atoi(url.substr(colon + 1, slash - colon - 1).c_str());
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + url.substr(0, slash) +
                              "\r\nConnection: close\r\n\r\n";
  ::unlink(argv[2]);

  const long long start = NowNs();
  QEventLoop loop;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(quint16(port));
  if (fd < 0 || ::inet_pton(AF_INET, host.c_str(), &peer.sin_addr) != 1) return 1;
  ::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
  QSocketNotifier writable(fd, QSocketNotifier::Write);
  QSocketNotifier readable(fd, QSocketNotifier::Read);
  readable.setEnabled(false);
  int status = 0, out = -1;
  long long size = 0, end = 0;
  std::string head;
  QObject::connect(&writable, &QSocketNotifier::activated, [&] {
    writable.setEnabled(false);
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0 ||
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
      loop.quit();
      return;
    }
    readable.setEnabled(true);
  });
  QObject::connect(&readable, &QSocketNotifier::activated, [&] {
    const ssize_t n = ::recv(fd, g_block, sizeof g_block, 0);
    if (n < 0 && errno == EAGAIN) return;
    if (n <= 0) {
      if (out >= 0) ::close(out);
      end = NowNs();
      readable.setEnabled(false);
      loop.quit();
      return;
    }
    const char* body = g_block;
    if (out < 0) {
      head.append(g_block, size_t(n));
      const size_t headEnd = head.find("\r\n\r\n");
      if (headEnd == std::string::npos) return;
      status = head.size() > 12 ? std::atoi(head.c_str() + 9) : 0;
      out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (out < 0) {
        loop.quit();
        return;
      }
      body = g_block + n - (head.size() - headEnd - 4);
    }
    const ssize_t bodyBytes = g_block + n - body;
    if (bodyBytes > 0 && ::write(out, body, size_t(bodyBytes)) == bodyBytes) size += bodyBytes;
  });
  loop.exec();
  ::close(fd);
  if (end == 0) return 1;
  std::printf("%lld %d %lld %ld\n", end - start, status, size, PeakKiB());
  return 0;
}

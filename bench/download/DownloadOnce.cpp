// Downloads one URL into a file with the download socket, COUNT times in a
// row in this one process, and prints one line per download:
//   <nanoseconds> <status> <file size> <peak RSS in KiB so far>
// The time runs from the socket's start to its outcome, as curl's
// time_total runs from its transfer's start to its end: the process's own
// start-up is left out. The file is removed before each download, so that
// every download writes a new file.
//
// The timed span is one function, DownloadOnceTimed, so that a profiler can
// count it alone:
//   valgrind --tool=callgrind --toggle-collect='DownloadOnceTimed*' ...
//
//   bench_download_once URL FILE COUNT [SOCKS5_PORT]

#include "Measure.h"
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "net/ProxyHTTPSocket.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <unistd.h>

namespace {

class Outcome : public ProxyHTTPSocketCallbacks {
public:
  explicit Outcome(QEventLoop& loop) : m_loop(loop) {}
  void DataReceived(int) override {}
  void FileDownloaded(int status, const QString&, const QString&) override { end(status); }
  void SocketDownloadError(int code, const QString& reason) override {
    std::fprintf(stderr, "download failed: %d %s\n", code, qPrintable(reason));
    end(code);
  }
  void PageReceived(int status, const QString&, const QString&) override { end(status); }
  long long EndNs = 0;
  int Status = 0;

private:
  void end(int status) {
    EndNs = NowNs();
    Status = status;
    m_loop.quit();
  }
  QEventLoop& m_loop;
};

} // namespace

// One download, from making the socket to its outcome; answers its time in
// nanoseconds, or -1 when no outcome came.
__attribute__((noinline)) long long DownloadOnceTimed(const QString& url, const QString& file,
                                                      QEventLoop& loop,
                                                      const std::shared_ptr<Outcome>& outcome) {
  const long long start = NowNs();
  {
    auto socket = std::make_unique<ProxyHTTPSocket>(outcome, 60, 0);
    socket->GetFile(url, file);
    loop.exec();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return outcome->EndNs > 0 ? outcome->EndNs - start : -1;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s URL FILE COUNT [SOCKS5_PORT]\n", argv[0]);
    return 2;
  }
  QCoreApplication application(argc, argv);
  // Made as the program makes it at start-up, with the network layer's
  // set-up (TCPSocket::PrepareSocketLayer), before any time is taken: as
  // curl's global set-up comes before its time_total.
  App app;
  TurnTheEventLoopOnce();
  const QString url = QString::fromLocal8Bit(argv[1]);
  const QString file = QString::fromLocal8Bit(argv[2]);
  const int count = std::atoi(argv[3]);
  GlobalStuff::GlobalUseProxy = argc > 4;
  if (argc > 4) {
    GlobalStuff::ProxyType = 5;
    GlobalStuff::ProxyAddress = QStringLiteral("127.0.0.1");
    GlobalStuff::ProxyPort = std::atoi(argv[4]);
  }
  const QByteArray path = QFile::encodeName(file);
  for (int i = 0; i < count; ++i) {
    ::unlink(path.constData());
    QEventLoop loop;
    auto outcome = std::make_shared<Outcome>(loop);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    const long long ns = DownloadOnceTimed(url, file, loop, outcome);
    std::printf("%lld %d %lld %ld\n", ns, outcome->Status, QFileInfo(file).size(), PeakKiB());
    std::fflush(stdout);
    if (outcome->Status != 200) return 1;
  }
  return 0;
}

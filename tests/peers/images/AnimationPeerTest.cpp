// The image viewer's animation socket, the radar viewer's frame receiver and
// the moon picture's receiver against the fixture server, with recording
// viewers: one call per request, nothing after a close, no temporary file left.

#include "ImagePeerSupport.h"

#include "TestSupport.h"
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/ServiceHosts.h"
#include "app/SharedServices.h"
#include "images/BigRadarDownloader.h"
#include "images/ImageAnimationHTTPSock.h"
#include "net/ProxyHTTPSocket.h"
#include "platform/ErrorReport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

using namespace imagepeers;
using peers::WaitUntil;

namespace {

// QImage's comparison takes the pixel format into account, so fixtures and received pictures are
// both brought to ARGB32 before they are compared.
QImage FixtureImage(const QString& name) {
  QImage image;
  image.loadFromData(Fixture(name));
  return image.convertToFormat(QImage::Format_ARGB32);
}

// The image viewer as its animation socket sees it.
class FakeAnimationWindow : public QObject, public AnimationWindowInterface {
public:
  // The call list belongs to the test and not to this window, so it can still be read after the
  // window is destroyed.
  explicit FakeAnimationWindow(QStringList* calls) : m_calls(calls) {}
  // The picture and the call are recorded before OnPict runs, because OnPict may start the next
  // request. A null picture means that data arrived but could not be read, which is a different
  // outcome from BadPICT.
  void GotPICT(const QImage& picture) override {
    Pictures << picture;
    add(picture.isNull() ? QStringLiteral("GotPICT null") : QStringLiteral("GotPICT picture"));
    if (OnPict) OnPict();
  }
  void GotGIF(std::shared_ptr<const GifLoop> gif) override {
    Gif = gif;
    add(QStringLiteral("GotGIF ") + (gif ? QString::number(gif->Count()) : "null"));
  }
  void GotGOESHTTP(const QString& page) override {
    Page = page;
    add(QStringLiteral("GotGOESHTTP"));
  }
  void GotGOESPICT(const QImage& picture) override {
    Pictures << picture;
    add(QStringLiteral("GotGOESPICT ") + (picture.isNull() ? "null" : "picture"));
  }
  // Progress is kept out of the call list, so that list holds only the calls that end a request.
  void PercentDone(int percent) override { Percents << percent; }
  void BadDIR() override { add(QStringLiteral("BadDIR")); }
  void BadPICT() override { add(QStringLiteral("BadPICT")); }

  QList<QImage> Pictures;
  std::shared_ptr<const GifLoop> Gif;
  QString Page;
  QList<int> Percents;
  std::function<void()> OnPict;

private:
  void add(const QString& call) { m_calls->append(call); }
  QStringList* m_calls;
};

// The socket under test is real and only the viewer is a recorder. A test sets the viewer's
// address fields, starts a request on the socket and reads the outcome from m_calls.
class AnimationSocket : public ImagePeerTest {
protected:
  void SetUp() override {
    ImagePeerTest::SetUp();
    Make();
  }
  // The socket goes first, so no request is left that could reach for the window, and both go
  // before the base class clears up.
  void TearDown() override {
    m_socket.reset();
    m_window.reset();
    ImagePeerTest::TearDown();
  }
  // A test may call this again to get a socket with another period. The assignments destroy the
  // old socket before the old window.
  void Make() {
    m_socket = std::make_unique<ImageAnimationHTTPSock>();
    m_window = std::make_unique<FakeAnimationWindow>(&m_calls);
    m_socket->MyCallingWindow = m_window.get();
  }
  // The wait ends at the first sufficient count. Tests that allow one call therefore settle for a
  // moment and then compare the whole list, so that a late second call is noticed.
  bool WaitForCall(int count = 1, int ms = 30000) {
    return WaitUntil([&] { return m_calls.size() >= count; }, ms);
  }
  // The socket takes its address from the viewer, as the entry of FileNames at RadarDLPTR; a list
  // of one with index 0 asks for a single frame.
  void Frame(const QString& url) {
    m_window->FileNames = QStringList{url};
    m_window->RadarDLPTR = 0;
    m_socket->GetRadarPict();
  }

  QStringList m_calls;
  std::unique_ptr<ImageAnimationHTTPSock> m_socket;
  std::unique_ptr<FakeAnimationWindow> m_window;
};

// An empty fault means a normal answer.
QString Http(const QString& fault, const QString& path) {
  return QStringLiteral("http://") + Host(fault) + path;
}

} // namespace

TEST_F(AnimationSocket, EachRequestEndsInOneCallAndLeavesNoTemporaryFile) {
  // An HTML page sent in place of a picture is a completed transfer, so it gives a null picture,
  // while an error status, a redirect or a cut body gives a Bad call. A failed page request ends
  // in BadDIR, a failed picture in BadPICT.
  const struct {
    const char* mode;
    const char* fault;
    const char* path;
    const char* call;
  } rows[] = {
      {"PICT", "", "/ridge/lite/N0R/LOT_7.png", "GotPICT picture"},
      {"PICT", "404", "/ridge/lite/N0R/LOT_7.png", "BadPICT"},
      {"PICT", "302", "/ridge/lite/N0R/LOT_7.png", "BadPICT"},
      {"PICT", "cut", "/ridge/lite/N0R/LOT_7.png", "BadPICT"},
      {"PICT", "html", "/ridge/lite/N0R/LOT_7.png", "GotPICT null"},
      {"SATHTTP", "", "/cgi-bin/get-goes?satellite=x&past=0", "GotGOESHTTP"},
      {"SATHTTP", "500", "/cgi-bin/get-goes?satellite=x&past=0", "BadDIR"},
      {"SATPICT", "", "/sat/past-4.jpg", "GotGOESPICT picture"},
      {"SATPICT", "", "/sat/html-4.jpg", "GotGOESPICT null"},
      {"SATPICT", "", "/sat/missing-4.jpg", "BadPICT"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.mode) + " " + row.fault + " " + row.path);
    // The calls and the log are emptied for each row, because the counts below are per request.
    m_calls.clear();
    testsupport::ClearLog();
    const QString url = Http(QString::fromLatin1(row.fault), QString::fromLatin1(row.path));
    if (QLatin1String(row.mode) == QLatin1String("PICT")) {
      Frame(url);
    } else {
      m_window->GOESURL = url;
      if (QLatin1String(row.mode) == QLatin1String("SATHTTP"))
        m_socket->GetGOESHTTP();
      else
        m_socket->GetGOESPict();
    }
    EXPECT_EQ(m_socket->CurrentMode, QString::fromLatin1(row.mode));
    ASSERT_TRUE(WaitForCall());
    peers::Settle(100);
    EXPECT_EQ(m_calls, QStringList{QString::fromLatin1(row.call)});
    // A watchdog left running would later fire into a request that has already ended.
    EXPECT_FALSE(m_socket->MyTimer->IsActive());
    EXPECT_TRUE(FilesIn(TempFolder()).isEmpty()) << FilesIn(TempFolder()).join(' ').toStdString();
    // A failed request is logged once, with its reason.
    const bool failed = QLatin1String(row.call).startsWith(QLatin1String("Bad"));
    const QString log = testsupport::LogContents();
    EXPECT_EQ(log.count(QStringLiteral("Animation frame failed: ")), failed ? 1 : 0)
        << log.toStdString();
    // A fault that begins with a digit is a status code, so "404" must appear in the log as "HTTP
    // status 404". Names such as "cut" and the empty fault are passed over.
    if (*row.fault && QChar::fromLatin1(row.fault[0]).isDigit()) {
      EXPECT_TRUE(log.contains(QStringLiteral("HTTP status ") + QLatin1String(row.fault)))
          << log.toStdString();
    }
  }
  // Pictures is not emptied between rows, so its first entry is still the one from the first row,
  // frame 7.
  EXPECT_EQ(m_window->Pictures.first().convertToFormat(QImage::Format_ARGB32),
            FixtureImage("frame-N0R-7.png"));
  EXPECT_TRUE(m_window->Page.contains(QStringLiteral("<IMG SRC=\"/sat/past-0.JPG\"")));
  // A page's LFs arrive as CRs.
  EXPECT_FALSE(m_window->Page.contains(u'\n'));
}

TEST_F(AnimationSocket, TheViewerMayStartTheNextFrameFromInsideGotPict) {
  for (int n = 0; n < 8; ++n)
    m_window->FileNames << Http(QString(), QStringLiteral("/ridge/lite/N0R/LOT_%1.png").arg(n));
  // The viewer counts down: it starts at 7, each picture lowers the index and asks for the next,
  // and after frame 0 the index is -1 and the chain stops. That makes eight requests.
  m_window->RadarDLPTR = 7;
  m_window->OnPict = [&] {
    // The new request starts while the socket is still inside its call for the old one, so the
    // socket must have finished with the old request before it calls the viewer.
    if (--m_window->RadarDLPTR >= 0) m_socket->GetRadarPict();
  };
  m_socket->GetRadarPict();
  ASSERT_TRUE(WaitForCall(8));
  peers::Settle(100);
  ASSERT_EQ(m_window->Pictures.size(), 8);
  // Pictures arrive in falling order, so entry 0 is frame 7 and entry 7 is frame 0.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(m_window->Pictures[i].convertToFormat(QImage::Format_ARGB32),
              FixtureImage(QStringLiteral("frame-N0R-%1.png").arg(7 - i)));
  EXPECT_TRUE(FilesIn(TempFolder()).isEmpty());
}

TEST_F(AnimationSocket, MosaicLoopsFromTheTable) {
  // GotGIF is followed by the number of images in the loop. The notes count images from 0, so
  // damage in image 5 leaves images 0 to 4, five in all. A damaged loop is still delivered with
  // what could be read; only an answer with no loop in it gives null.
  const struct {
    const char* code;
    const char* call;
  } rows[] = {
      {"SPLA", "GotGIF 12"},   {"spla", "GotGIF 12"}, {"ZZZZ", "GotGIF 12"}, // the national loop
      {"", "GotGIF 12"},                                                     // the national loop
      {"PACN", "GotGIF 1"},                                                  // a loop of one image
      {"UMIS", "GotGIF 5"},    // damaged in image 5: the images before it
      {"NESM", "GotGIF 7"},    // cut inside image 7
      {"CGRL", "GotGIF 12"},   // chunked
      {"SROC", "GotGIF 12"},   // ended by the close
      {"SMIS", "GotGIF null"}, // a 200 HTML page
      {"NROC", "BadDIR"},      // 404
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    m_calls.clear();
    m_socket->GetRadarGIF(QString::fromLatin1(row.code));
    EXPECT_EQ(m_socket->CurrentMode, QStringLiteral("GIF"));
    ASSERT_TRUE(WaitForCall());
    peers::Settle(100);
    EXPECT_EQ(m_calls, QStringList{QString::fromLatin1(row.call)});
    EXPECT_TRUE(FilesIn(TempFolder()).isEmpty());
  }
}

TEST_F(AnimationSocket, ProgressOnlyOnceALengthIsKnownAndNeverPast100) {
  // The body in four parts 0.3 s apart, after the header block alone: the
  // header bytes count too, so the share would pass 100.
  GlobalStuff::RegionalHost = Host(QStringLiteral("trickle"));
  m_socket->GetRadarGIF(QStringLiteral("SPLA"));
  ASSERT_TRUE(WaitForCall());
  EXPECT_EQ(m_calls, QStringList{"GotGIF 12"});
  ASSERT_GE(m_window->Percents.size(), 3);
  // As an example, 200 header bytes and a 1000-byte body would come to 120 % of the length; the
  // viewer must be told 100.
  EXPECT_EQ(m_window->Percents.last(), 100);
  for (int p : m_window->Percents) EXPECT_LE(p, 100);

  // A chunked answer has no length: no progress.
  m_calls.clear();
  // The percentages of the first request would otherwise still be in the list and hide whether
  // this one reported any.
  m_window->Percents.clear();
  GlobalStuff::RegionalHost = Host(QStringLiteral("chunked"));
  m_socket->GetRadarGIF(QStringLiteral("SPLA"));
  ASSERT_TRUE(WaitForCall());
  EXPECT_EQ(m_calls, QStringList{"GotGIF 12"});
  EXPECT_TRUE(m_window->Percents.isEmpty());
}

TEST_F(AnimationSocket, ProgressCountsTheFirstChunkBeforeTheLengthIsKnown) {
  // 120 bytes (the header block and the start of the body), then 80.
  const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 800\r\n\r\n";
  peers::FakePeer peer([&](QTcpSocket* socket, const QByteArray& received) {
    // The handler waits for the blank line that ends the request's header, and the property keeps
    // it from answering twice.
    if (!received.contains("\r\n\r\n") || socket->property("answered").toBool()) return;
    socket->setProperty("answered", true);
    // The header block is 40 bytes long, so 80 filler bytes bring the first piece to 120.
    socket->write(head + QByteArray(120 - head.size(), 'g'));
    socket->flush();
    // The pause makes the second piece a separate arrival. With the socket as context, the timer
    // is dropped if the connection goes first.
    QTimer::singleShot(300, socket, [socket] {
      socket->write(QByteArray(80, 'g'));
      socket->flush();
    });
  });
  GlobalStuff::RegionalHost = QStringLiteral("127.0.0.1:") + QString::number(peer.Port());
  m_socket->GetRadarGIF(QStringLiteral("SPLA"));
  ASSERT_TRUE(WaitUntil([&] { return !m_window->Percents.isEmpty(); }));
  peers::Settle(200);
  // The first 120 bytes give no report, but they are counted: after the second piece the total is
  // 200, and 200 of 800 is 25 %. Leaving them out would give 10 %.
  EXPECT_EQ(m_window->Percents, QList<int>{25});
  EXPECT_EQ(m_socket->BytesSoFar, 200);
  EXPECT_TRUE(peer.Received().startsWith("GET /ridge/Conus/Loop/southplains_loop.gif HTTP/1.1"));
  // The promised 800 bytes never come, so the request is still open here. Aborting it must end it
  // without a call and remove its temporary file.
  m_socket->AbortThis();
  EXPECT_TRUE(m_calls.isEmpty());
  EXPECT_TRUE(FilesIn(TempFolder()).isEmpty());
}

TEST_F(AnimationSocket, AStallEndsAfterTheWatchdogInEveryMode) {
  App::Instance().TimeoutInSeconds = 1;
  Make(); // the period is read when the socket is made
  QElapsedTimer clock;
  clock.start();
  m_window->GOESURL = Http(QStringLiteral("stall"), QStringLiteral("/cgi-bin/get-goes?past=0"));
  m_socket->GetGOESHTTP();
  ASSERT_TRUE(WaitForCall(1));
  // The bound lies below the 1000 ms period because a coarse timer may fire a little early.
  EXPECT_GE(clock.elapsed(), 900);
  EXPECT_EQ(m_calls, QStringList{"BadDIR"});

  m_calls.clear();
  // The same socket is used again after a time-out, so the watchdog must leave it ready for
  // another request, also in another mode.
  Frame(Http(QStringLiteral("stall"), QStringLiteral("/ridge/lite/N0R/LOT_3.png")));
  ASSERT_TRUE(WaitForCall(1));
  EXPECT_EQ(m_calls, QStringList{"BadPICT"});

  m_calls.clear();
  m_socket->GetRadarGIF(QStringLiteral("SESM"));
  ASSERT_TRUE(WaitForCall(1));
  EXPECT_EQ(m_calls, QStringList{"BadDIR"});
}

TEST_F(AnimationSocket, DataThatKeepsComingIsNeverCutOff) {
  // A picture in 20 pieces 0.2 s apart outlasts a 3 s period: each piece
  // starts the period again.
  App::Instance().TimeoutInSeconds = 3;
  Make();
  // Twenty pieces have 19 gaps of 200 ms, about 3.8 s in all. That is longer than the 3 s period,
  // yet each gap is far shorter than it.
  peers::FakePeer peer(peers::InPieces(Fixture(QStringLiteral("frame-N0R-3.png")), 20, 200));
  QElapsedTimer clock;
  clock.start();
  Frame(QStringLiteral("http://127.0.0.1:%1/ridge/lite/N0R/LOT_3.png").arg(peer.Port()));
  ASSERT_TRUE(WaitForCall(1));
  EXPECT_EQ(m_calls, QStringList{"GotPICT picture"});
  // This checks the test itself: an answer that came within the period would say nothing about
  // restarting it.
  EXPECT_GT(clock.elapsed(), 3000) << "the answer did not outlast the period";
  EXPECT_EQ(m_window->Pictures.first().convertToFormat(QImage::Format_ARGB32),
            FixtureImage("frame-N0R-3.png"));
  EXPECT_TRUE(FilesIn(TempFolder()).isEmpty());
}

TEST_F(AnimationSocket, AClosedViewerIsNeverCalledAndNothingIsLeft) {
  App::Instance().TimeoutInSeconds = 1;
  Make();
  Frame(Http(QStringLiteral("stall"), QStringLiteral("/ridge/lite/N0R/LOT_3.png")));
  // The temporary file shows that the request is under way, so the close below really interrupts
  // something.
  EXPECT_TRUE(WaitUntil([&] { return FilesIn(TempFolder()).size() == 1; }));
  // The window goes: its reference empties, and its close aborts the request.
  m_window.reset();
  m_socket->AbortThis();
  EXPECT_FALSE(m_socket->MyTimer->IsActive());
  // The wait is longer than the 1 s period, so a watchdog still running would have fired by its
  // end.
  peers::Settle(1500);
  EXPECT_TRUE(m_calls.isEmpty());
  EXPECT_TRUE(FilesIn(TempFolder()).isEmpty());

  // Destroying the socket mid-request does the same.
  m_window = std::make_unique<FakeAnimationWindow>(&m_calls);
  // The socket's reference emptied with the old window, so the new one has to be set again.
  m_socket->MyCallingWindow = m_window.get();
  Frame(Http(QStringLiteral("stall"), QStringLiteral("/ridge/lite/N0R/LOT_3.png")));
  peers::Settle(300);
  // Here the viewer still exists, so the empty call list shows that the destructor itself makes no
  // call.
  m_socket.reset();
  peers::Settle(1500);
  EXPECT_TRUE(m_calls.isEmpty());
  EXPECT_TRUE(FilesIn(TempFolder()).isEmpty());
}

TEST_F(AnimationSocket, ThroughDantedAndRefusedByMicrosocks) {
  peers::UseRoute(peers::Route::Socks5);
  Frame(Http(QString(), QStringLiteral("/ridge/lite/N0R/LOT_2.png")));
  ASSERT_TRUE(WaitForCall());
  EXPECT_EQ(m_calls, QStringList{"GotPICT picture"});

  m_calls.clear();
  // The password is wrong, so the proxy refuses the connection before any HTTP answer; the viewer
  // must still get its one BadPICT.
  peers::UseProxy(5, peers::Get().Microsocks, QString::fromLatin1(peers::kSocksUser),
                  QStringLiteral("wrong"));
  Frame(Http(QString(), QStringLiteral("/ridge/lite/N0R/LOT_2.png")));
  ASSERT_TRUE(WaitForCall());
  peers::Settle(200);
  EXPECT_EQ(m_calls, QStringList{"BadPICT"});
  peers::UseRoute(peers::Route::Direct);
  EXPECT_TRUE(FilesIn(TempFolder()).isEmpty());
}

// ---- the radar viewer's frame receiver ------------------------------------

namespace {

// This recorder keeps a null picture and BadPICT apart, since the receiver uses both for requests
// that bring no usable frame.
class FakeRadarViewer : public QObject, public RadarFrameViewerInterface {
public:
  explicit FakeRadarViewer(QStringList* calls) : m_calls(calls) {}
  void GotPICT(const QImage& picture) override {
    Pictures << picture;
    m_calls->append(picture.isNull() ? "GotPICT null" : "GotPICT picture");
  }
  void BadPICT() override { m_calls->append("BadPICT"); }
  QList<QImage> Pictures;

private:
  QStringList* m_calls;
};

using RadarFrameReceiver = ImagePeerTest;

} // namespace

TEST_F(RadarFrameReceiver, OneCallPerFrameAndTheFileIsGoneAfterEveryOutcome) {
  App::Instance().TimeoutInSeconds = 1;
  // This receiver differs from the animation socket over an error status: the transfer has
  // completed, so 404 gives a null picture. Only a connection that breaks off or stalls gives
  // BadPICT.
  const struct {
    const char* fault;
    const char* call;
  } rows[] = {
      {"", "GotPICT picture"}, {"html", "GotPICT null"},
      {"404", "GotPICT null"}, // the error page is not written: no picture
      {"cut", "BadPICT"},      {"stall", "BadPICT"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fault);
    QStringList calls;
    FakeRadarViewer viewer(&calls);
    // The caller owns the returned socket. It is declared after the viewer and so is destroyed
    // before it, even when an assertion leaves the loop early.
    std::unique_ptr<ProxyHTTPSocket> socket = BigRadarDownloader::Request(
        &viewer, Http(QString::fromLatin1(row.fault), QStringLiteral("/ridge/lite/N0Z/LOT_7.png")),
        BigRadarDownloader::kFirstFrameIndex);
    ASSERT_TRUE(socket);
    EXPECT_EQ(socket->TrackingIndex, 200);
    ASSERT_TRUE(WaitUntil([&] { return !calls.isEmpty(); }));
    peers::Settle(100);
    EXPECT_EQ(calls, QStringList{QString::fromLatin1(row.call)});
    // The socket is destroyed before the folder is checked, because the temporary file goes with
    // it at the latest.
    socket.reset();
    EXPECT_TRUE(FilesIn(TempFolder()).isEmpty());
    if (!viewer.Pictures.isEmpty() && !viewer.Pictures[0].isNull()) {
      EXPECT_EQ(viewer.Pictures[0].convertToFormat(QImage::Format_ARGB32),
                FixtureImage("frame-other-7.png"));
    }
  }
}

TEST_F(RadarFrameReceiver, AClosedViewerGetsNothingAndTheFileGoesWithTheSocket) {
  QStringList calls;
  auto viewer = std::make_unique<FakeRadarViewer>(&calls);
  std::unique_ptr<ProxyHTTPSocket> socket =
      BigRadarDownloader::Request(viewer.get(), Http(QString(), "/ridge/lite/N0R/LOT_6.png"),
                                  BigRadarDownloader::kNextFrameIndex);
  ASSERT_TRUE(socket);
  // The event loop has not run in this test since the request was made, so the viewer is gone
  // before the answer can be handled.
  viewer.reset();
  // The download runs to its end, and its file goes then.
  EXPECT_TRUE(WaitUntil([&] { return FilesIn(TempFolder()).isEmpty(); }));
  peers::Settle(300);
  EXPECT_TRUE(calls.isEmpty());

  // The long period keeps the watchdog out of the way, so the file can vanish only because the
  // socket is destroyed.
  App::Instance().TimeoutInSeconds = 30;
  viewer = std::make_unique<FakeRadarViewer>(&calls);
  socket = BigRadarDownloader::Request(viewer.get(), Http("stall", "/ridge/lite/N0R/LOT_6.png"),
                                       BigRadarDownloader::kNextFrameIndex);
  // Waiting for the file makes sure there is something to remove.
  EXPECT_TRUE(WaitUntil([&] { return FilesIn(TempFolder()).size() == 1; }));
  socket.reset();
  EXPECT_TRUE(FilesIn(TempFolder()).isEmpty());
  peers::Settle(300);
  EXPECT_TRUE(calls.isEmpty());
}

// ---- the moon picture -------------------------------------------------------

namespace {
using MoonPicture = ImagePeerTest;
}

TEST_F(MoonPicture, OnlyAReadablePictureReplacesItAndClearsDirty) {
  App::Instance().TimeoutInSeconds = 3;
  const QImage old = FixtureImage("still-2.png");
  const struct {
    const char* fault;
    bool replaced;
  } rows[] = {{"", true}, {"404", false}, {"html", false}, {"stall", false}, {"cut", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fault);
    GlobalStuff::MoonHost = Host(QString::fromLatin1(row.fault));
    GlobalStuff::MoonPicture = old;
    // The flag starts as the opposite of the expected end state, so its change signals the end of
    // the request in both cases: success turns true into false, failure turns false into true.
    GlobalStuff::MoonDirty = row.replaced;
    GlobalStuff::GetMoonImage();
    ASSERT_TRUE(WaitUntil([&] { return GlobalStuff::MoonDirty != row.replaced; }, 30000));
    // The socket goes once it has answered.
    ASSERT_TRUE(WaitUntil(
        [] {
          // The moon's socket is a child of the application object. Waiting until none is left
          // keeps one row's request from running into the next and lets its temporary file go
          // before the folder is checked.
          return QCoreApplication::instance()
              ->findChildren<ProxyHTTPSocket*>(Qt::FindDirectChildrenOnly)
              .isEmpty();
        },
        30000));
    if (row.replaced) {
      EXPECT_FALSE(GlobalStuff::MoonDirty);
      EXPECT_EQ(GlobalStuff::MoonPicture.convertToFormat(QImage::Format_ARGB32),
                FixtureImage("still.gif"));
    } else {
      EXPECT_TRUE(GlobalStuff::MoonDirty);
      // A failed fetch must leave the very same picture in place, so it is compared without any
      // conversion.
      EXPECT_EQ(GlobalStuff::MoonPicture, old);
    }
    EXPECT_TRUE(FilesIn(TempFolder()).isEmpty());
  }
}

namespace {
// The probe is given only a location, so the one that should fail is passed to it through this
// variable.
QString g_failAt;
void FailAt(const QString& location) {
  // Other locations pass untouched, so just the chosen start method fails.
  if (location == g_failAt) throw RuntimeException(QStringLiteral("made to fail"));
}
} // namespace

TEST_F(AnimationSocket, ARequestWhoseStartFailsStillEndsInItsCall) {
  const struct {
    const char* location;
    const char* call;
  } rows[] = {{"ImageAnimationHTTPSock:GetRadarPict", "BadPICT"},
              {"ImageAnimationHTTPSock:GetRadarGIF", "BadDIR"},
              {"ImageAnimationHTTPSock:GetGOESHTTP", "BadDIR"},
              {"ImageAnimationHTTPSock:GetGOESPict", "BadPICT"}};
  // The addresses are valid ones, so the probe is the only cause of failure.
  m_window->GOESURL = Http(QString(), QStringLiteral("/sat/past-1.jpg"));
  m_window->FileNames = QStringList{Http(QString(), QStringLiteral("/ridge/lite/N0R/LOT_1.png"))};
  m_window->RadarDLPTR = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.location);
    m_calls.clear();
    g_failAt = QString::fromLatin1(row.location);
    ErrorReport::Probe = FailAt;
    // The part after the colon names the method: "ImageAnimationHTTPSock:GetRadarGIF" gives
    // "GetRadarGIF".
    const QString what = QString::fromLatin1(row.location).section(u':', 1);
    if (what == QLatin1String("GetRadarPict"))
      m_socket->GetRadarPict();
    else if (what == QLatin1String("GetRadarGIF"))
      m_socket->GetRadarGIF(QStringLiteral("SPLA"));
    else if (what == QLatin1String("GetGOESHTTP"))
      m_socket->GetGOESHTTP();
    else
      m_socket->GetGOESPict();
    // The probe is removed as soon as the start method returns, so the code that later reports the
    // failure runs undisturbed.
    ErrorReport::Probe = nullptr;
    // The call must not come from inside the start method. It arrives later, from the event loop,
    // so the viewer is not called back while it is still making its request.
    EXPECT_TRUE(m_calls.isEmpty());
    ASSERT_TRUE(WaitForCall());
    peers::Settle(100);
    EXPECT_EQ(m_calls, QStringList{QString::fromLatin1(row.call)});
  }
}

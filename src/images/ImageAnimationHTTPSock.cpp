/*
 * Fetches the frames, satellite pages and GIF loops of an animation viewer, one request at a time,
 * and reports back through AnimationWindowInterface. The Get methods go through start, which drops
 * the previous request, sets the mode and arms the timeout that MoreData renews. DLFinished turns
 * the page or temporary file into a result for one of the GoodDownload overloads, while errors,
 * refusals and the timeout meet in BadDownload. CurrentMode decides which window call ends the
 * request, and m_busy tells whether one is still owed.
 */
#include "images/ImageAnimationHTTPSock.h"

#include "app/ServiceHosts.h"
#include "images/PictureFile.h"
#include "net/AnswerLimits.h"
#include "net/HttpRequest.h"
#include "platform/ErrorReport.h"
#include "platform/Log.h"
#include "platform/RepeatedFailures.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryFile>
#include <algorithm>

namespace {
// Every viewer's frames fail alike (a full or read-only temporary folder):
// one subject for them all.
RepeatedFailures& FrameFailures() {
  // Shared by all sockets and created on first use.
  static RepeatedFailures repeats;
  return repeats;
}
QString FrameSubject() { return QStringLiteral("Animation frame"); }
} // namespace

namespace {

// The mosaic loops by code; any other code plays the national loop.
struct Loop {
  const char* code;
  const char* path;
};
constexpr Loop Loops[] = {
    {"NATL", "/ridge/Conus/Loop/NatLoop_Small.gif"},
    {"PACN", "/ridge/Conus/Loop/pacnorthwest_loop.gif"},
    {"NROC", "/ridge/Conus/Loop/northrockies_loop.gif"},
    {"UMIS", "/ridge/Conus/Loop/uppermissvly_loop.gif"},
    {"CGRL", "/ridge/Conus/Loop/centgrtlakes_loop.gif"},
    {"NESM", "/ridge/Conus/Loop/northeast_loop.gif"},
    {"SESM", "/ridge/Conus/Loop/southeast_loop.gif"},
    {"SMIS", "/ridge/Conus/Loop/southmissvly_loop.gif"},
    {"SPLA", "/ridge/Conus/Loop/southplains_loop.gif"},
    {"SROC", "/ridge/Conus/Loop/southrockies_loop.gif"},
    {"PACS", "/ridge/Conus/Loop/pacsouthwest_loop.gif"},
};

// The request modes. Each names both what is fetched and which window calls answer it, so a new
// mode needs a branch in DLFinished, GoodDownload and BadDownload.
const QString kPict = QStringLiteral("PICT");
const QString kGif = QStringLiteral("GIF");
const QString kSatHttp = QStringLiteral("SATHTTP");
const QString kSatPict = QStringLiteral("SATPICT");

} // namespace

ImageAnimationTimer::ImageAnimationTimer(QObject* parent) : Timer(parent) {}

ImageAnimationTimer::~ImageAnimationTimer() {
  ErrorReport::Guarded(QStringLiteral("AnimationTimer:~AnimationTimer"),
                       [&] { MyAnimationSock = nullptr; });
}

void ImageAnimationTimer::Action() {
  ErrorReport::Guarded(QStringLiteral("AnimationTimer:Action"), [&] {
    // The pointer is null once the socket is being destroyed, and a late tick then does nothing. A
    // period of 30000 reads "no answer within 30 s".
    if (MyAnimationSock)
      MyAnimationSock->BadDownload(QStringLiteral("no answer within ") +
                                   QString::number(Period() / 1000) + QStringLiteral(" s"));
  });
}

ImageAnimationHTTPSock::ImageAnimationHTTPSock(QObject* parent) : QuobSock(parent) {
  ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:AnimationHTTPSock"), [&] {
    MyTimer = new ImageAnimationTimer(this);
    MyTimer->SetMode(Timer::ModeOff);
    // Read once: a later change of the setting does not reach this socket.
    MyTimer->SetPeriod(PictureFile::TimeoutSeconds() * 1000);
    MyTimer->MyAnimationSock = this;
  });
}

ImageAnimationHTTPSock::~ImageAnimationHTTPSock() {
  ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:~AnimationHTTPSock"), [&] {
    // Cleared before Abort, so that nothing set off by the teardown reaches the viewer. The timer
    // is a child object that QObject deletes only after this body, so it is stopped and loses its
    // way back here first.
    MyCallingWindow = nullptr;
    if (MyTimer) {
      MyTimer->SetMode(Timer::ModeOff);
      MyTimer->MyAnimationSock = nullptr;
    }
    Abort();
    dropFile();
  });
}

QString ImageAnimationHTTPSock::RadarGIFAddress(const QString& code) {
  // The first entry is the fallback, so the national loop must stay at the top of the table. Case
  // is ignored: "pacn" finds PACN.
  const char* path = Loops[0].path;
  for (const Loop& loop : Loops)
    if (code.compare(QLatin1String(loop.code), Qt::CaseInsensitive) == 0) path = loop.path;
  return QStringLiteral("http://") + GlobalStuff::RegionalHost + QLatin1String(path);
}

QString ImageAnimationHTTPSock::TemporaryFilePath() const {
  return TFI ? TFI->fileName() : QString();
}

void ImageAnimationHTTPSock::dropFile() {
  if (!TFI) return;
  // The name is taken first, as it cannot be asked for once TFI is reset.
  const QString path = TFI->fileName();
  TFI.reset();
  // The download may have put a new file under the name.
  if (!path.isEmpty()) QFile::remove(path);
}

// Everything about the old request goes before the new one is described: the raised serial voids a
// failure still queued by failLater, and the transfer is aborted before its file is removed. The
// mode, m_busy and the timer are set before the fetch begins, so that a callback made during that
// call already finds the request under way.
void ImageAnimationHTTPSock::start(const QString& mode, const QString& address, bool toFile) {
  // A request that may still be under way is dropped first.
  ++m_serial;
  Abort();
  dropFile();
  CurrentMode = mode;
  MyGoodDownload = true;
  m_status = 0;
  // Counted per request, so a second loop on the same socket shows its own
  // share.
  BytesSoFar = 0;
  m_busy = true;
  MyTimer->SetMode(Timer::ModeSingle);
  if (!toFile) {
    // Set for each request, because the same socket fetches both pages and pictures and their
    // limits differ.
    MaxBodyBytes = net::AnswerLimits::kPage;
    GetFile(address);
    return;
  }
  MaxBodyBytes = net::AnswerLimits::kPicture;
  TFI = PictureFile::NewTemporaryFile(QStringLiteral("animation"));
  // No temporary file, so nothing is fetched. The timer armed above is switched off when the
  // queued failure reaches endRequest.
  if (!TFI) {
    failLater(mode);
    return;
  }
  DownloadFile(address, TFI->fileName());
}

void ImageAnimationHTTPSock::GetRadarPict() {
  const bool started =
      ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:GetRadarPict"), false, [&] {
        AnimationWindowInterface* window = MyCallingWindow.get();
        // Without a window there is nobody to answer. That counts as handled, so no failure is
        // queued.
        if (!window) return true;
        const int index = window->RadarDLPTR;
        // An index outside the list asks for nothing that exists: the request
        // fails.
        const QString address = index >= 0 && index < window->FileNames.size()
                                    ? window->FileNames.at(index)
                                    : QString();
        start(kPict, address, true);
        return true;
      });
  // The lambda returns true on each of its own ways out, so false can only be the fallback given
  // to Guarded. The viewer then still gets its failure call.
  if (!started) failLater(kPict);
}

void ImageAnimationHTTPSock::GetRadarGIF(const QString& code) {
  const bool started =
      ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:GetRadarGIF"), false, [&] {
        start(kGif, RadarGIFAddress(code), true);
        return true;
      });
  if (!started) failLater(kGif);
}

void ImageAnimationHTTPSock::GetGOESHTTP() {
  const bool started =
      ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:GetGOESHTTP"), false, [&] {
        // The address is read from the window at the time of the call, so the viewer has to set
        // GOESURL beforehand.
        if (AnimationWindowInterface* window = MyCallingWindow.get())
          start(kSatHttp, window->GOESURL, false);
        return true;
      });
  if (!started) failLater(kSatHttp);
}

void ImageAnimationHTTPSock::GetGOESPict() {
  const bool started =
      ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:GetGOESPict"), false, [&] {
        if (AnimationWindowInterface* window = MyCallingWindow.get())
          start(kSatPict, window->GOESURL, true);
        return true;
      });
  if (!started) failLater(kSatPict);
}

void ImageAnimationHTTPSock::failLater(const QString& mode) {
  // Fails like any other request: from the event loop, never inside the
  // viewer's call that started it, so the viewer always hears the end.
  CurrentMode = mode;
  m_busy = true;
  // The queued call acts only if its number is still the current one. A start made in the meantime
  // raises m_serial and AbortThis clears m_busy; either leaves the queued failure without effect.
  const quint64 serial = ++m_serial;
  // Passing this as the context makes Qt discard the queued call if the socket is destroyed first.
  QMetaObject::invokeMethod(
      this,
      [this, serial] {
        if (serial == m_serial && m_busy) BadDownload();
      },
      Qt::QueuedConnection);
}

// Ends the request without any call to the window, unlike BadDownload, so the viewer that aborts
// must update its own state.
void ImageAnimationHTTPSock::AbortThis() {
  ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:AbortThis"), [&] {
    MyTimer->SetMode(Timer::ModeOff);
    Abort();
    dropFile();
    m_busy = false;
  });
}

// Shared end of good and bad requests. It leaves the temporary file to the caller and CurrentMode
// as it is, since the callers still choose the window call by it.
void ImageAnimationHTTPSock::endRequest() {
  MyTimer->SetMode(Timer::ModeOff);
  // Whatever the connection still holds is dropped with it.
  Abort();
  m_busy = false;
}

void ImageAnimationHTTPSock::GoodDownload(const QImage& picture) {
  ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:GoodDownload1"), [&] {
    // The request is closed before the window hears of it; otherwise endRequest would abort
    // whatever the window had just started.
    endRequest();
    FrameFailures().Succeeded(FrameSubject());
    // Last: the viewer usually starts its next request on this socket.
    AnimationWindowInterface* window = MyCallingWindow.get();
    if (!window) return;
    if (CurrentMode == kSatPict)
      window->GotGOESPICT(picture);
    else if (CurrentMode == kPict)
      window->GotPICT(picture);
    else if (CurrentMode == kGif)
      window->GotGIF(nullptr);
  });
}

void ImageAnimationHTTPSock::GoodDownload(const QString& text) {
  ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:GoodDownload2"), [&] {
    endRequest();
    AnimationWindowInterface* window = MyCallingWindow.get();
    // The window may start another request inside this call, so nothing of this one is touched
    // afterwards.
    if (window && CurrentMode == kSatHttp) window->GotGOESHTTP(text);
  });
}

void ImageAnimationHTTPSock::GoodDownload(std::shared_ptr<const GifLoop> gif) {
  ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:GoodDownload3"), [&] {
    endRequest();
    // A loop that could not be read arrives here as null, so GotGIF has to cope with a null
    // pointer.
    if (AnimationWindowInterface* window = MyCallingWindow.get()) window->GotGIF(std::move(gif));
  });
}

void ImageAnimationHTTPSock::BadDownload(const QString& reason) {
  ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:BadDownload"), [&] {
    // A failure that comes in after the request has ended, such as a late cancel, must not give
    // the window a second answer.
    if (!m_busy) return;
    // Without a reason nothing is recorded; the proxy, login and cancel handlers call it that way.
    if (!reason.isEmpty()) FrameFailures().Failed(FrameSubject(), reason);
    endRequest();
    // Before the window call, because a request started from there gets a temporary file of its
    // own, which must not be removed here.
    dropFile();
    AnimationWindowInterface* window = MyCallingWindow.get();
    if (!window) return;
    // Every failed request ends in one call, so no viewer stays "Loading".
    if (CurrentMode == kSatHttp || CurrentMode == kGif)
      window->BadDIR();
    else if (CurrentMode == kPict || CurrentMode == kSatPict)
      window->BadPICT();
  });
}

void ImageAnimationHTTPSock::ProxyIncompatibleVersion() {
  ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:ProxyIncompatibleVersion"),
                       [&] { BadDownload(); });
}

// Nothing to do: the timeout has been running since start.
void ImageAnimationHTTPSock::ProxyConnected() {}

void ImageAnimationHTTPSock::ProxyBadPassword() {
  ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:ProxyBadPassword"),
                       [&] { BadDownload(); });
}

void ImageAnimationHTTPSock::Cancelled() {
  ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:Cancelled"), [&] { BadDownload(); });
}

void ImageAnimationHTTPSock::LoginFailed() {
  ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:LoginFailed"),
                       [&] { BadDownload(); });
}

void ImageAnimationHTTPSock::NeedLoginPass() {
  ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:NeedLoginPass"),
                       [&] { BadDownload(); });
}

void ImageAnimationHTTPSock::RequestConnected() {}

void ImageAnimationHTTPSock::RequestError() {
  ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:Error"), [&] {
    // A frame file that could not be written (a full or read-only temporary
    // folder) says why too; every viewer's frames fail alike, so once is enough.
    BadDownload(net::FailureText(LastErrorCode(), ErrorReason()));
  });
}

void ImageAnimationHTTPSock::ReceivedHeaders(int status, const QString&) {
  ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:ReceivedHeaders"), [&] {
    // The status is only noted here and the request runs on; DLFinished then reports, for example,
    // "HTTP status 404". Any status but 200 counts as a failure, other 2xx answers included.
    if (status != 200) {
      MyGoodDownload = false;
      m_status = status;
    }
  });
}

void ImageAnimationHTTPSock::MoreData() {
  ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:MoreData"), [&] {
    if (!m_busy) return;
    // PercentDone runs viewer code, which may abort the request or delete this socket. Both are
    // checked after the call, before any member is used again.
    QPointer<ImageAnimationHTTPSock> alive(this);
    if (CurrentMode == kGif) {
      BytesSoFar += MoreDataLength;
      // The length is known only from the read after the header block.
      if (ContentLength > 0) {
        // 150000 of 600000 bytes gives 25. The cap below holds the figure at 100 should more
        // arrive than was announced.
        const double share = double(BytesSoFar) / double(ContentLength) * 100.0;
        if (AnimationWindowInterface* window = MyCallingWindow.get())
          window->PercentDone(int(std::min(100.0, share)));
        if (!alive || !m_busy) return;
      }
    }
    // Switching off and on again starts the period afresh, so the timeout measures silence between
    // reads and not the length of the whole download.
    MyTimer->SetMode(Timer::ModeOff);
    MyTimer->SetMode(Timer::ModeSingle);
  });
}

void ImageAnimationHTTPSock::DLFinished(const QString& text) {
  ErrorReport::Guarded(QStringLiteral("ImageAnimationHTTPSock:DLFinished"), [&] {
    // An error page also finishes normally, so the noted status is checked before the body is
    // taken for a picture, page or loop.
    if (!MyGoodDownload) {
      BadDownload(QStringLiteral("HTTP status ") + QString::number(m_status));
      return;
    }
    if (CurrentMode == kSatHttp) {
      QString page = text;
      // The window gets carriage returns as line ends: "a\nb" becomes "a\rb", and a CR LF pair
      // becomes two carriage returns.
      page.replace(QLatin1Char('\n'), QLatin1Char('\r'));
      GoodDownload(page);
    } else if (CurrentMode == kPict || CurrentMode == kSatPict) {
      // The file is read before it is dropped, and dropped before GoodDownload, whose window call
      // may start the next frame and put a new file in TFI.
      const QImage picture = TFI ? PictureFile::Read(TFI->fileName()) : QImage();
      dropFile();
      GoodDownload(picture);
    } else if (CurrentMode == kGif) {
      std::shared_ptr<const GifLoop> gif;
      if (TFI) {
        // A loop cut short still counts as good here, with the images it kept. Only a file that
        // gives no loop at all leaves gif null.
        if (std::optional<GifLoop> loop = GifLoop::FromFile(TFI->fileName()))
          gif = std::make_shared<const GifLoop>(std::move(*loop));
      }
      dropFile();
      GoodDownload(std::move(gif));
    }
  });
}

/*
 * Carries one look-up page request from its URL to a single call on the owner. StartFile clears
 * the last result, arms the deadline and connects; Connected sends the request composed
 * beforehand; DataAvailable and Error pass bytes or the close to the exchange until FinishGetFile
 * or fail ends the request. m_active is the gate between these paths: it is set at the start and
 * cleared first by whichever ending comes, so a later socket event, timeout or queued refusal
 * reports nothing.
 */
#include "net/LookupPump.h"

#include "net/AnswerLimits.h"
#include "net/HttpRequest.h"
#include "net/ProxySettings.h"
#include "platform/ErrorReport.h"
#include "platform/Log.h"

#include <QPointer>
#include <algorithm>
#include <climits>

LookupPump::LookupPump(const char* eventPrefix, const char* opPrefix, bool absoluteLocation,
                       QObject* parent)
    : ProxySock(parent), m_eventPrefix(QString::fromLatin1(eventPrefix)),
      m_opPrefix(QString::fromLatin1(opPrefix)), m_absoluteLocation(absoluteLocation) {
  m_deadline.setSingleShot(true);
  connect(&m_deadline, &QTimer::timeout, this, [this] {
    // Bytes that keep trickling in keep the owner's watchdog quiet, but not
    // past this.
    if (m_active) fail(QStringLiteral("past the overall deadline"));
  });
}

QString LookupPump::onEvent(const char* handler) const {
  return m_eventPrefix + QLatin1Char(':') + QLatin1String(handler);
}

// The two prefixes can differ: LatLongSockPump yields "LatLongSockPump:Error" for an event but
// "DataSockPump:GetFile" for an operation.
QString LookupPump::inOperation(const char* operation) const {
  return m_opPrefix + QLatin1Char(':') + QLatin1String(operation);
}

void LookupPump::GetFile(const QString& url) {
  ErrorReport::Guarded(inOperation("GetFile"), [&] {
    lurl = url;
    StartFile(url);
  });
}

void LookupPump::Abort() {
  m_active = false;
  m_deadline.stop();
  m_exchange.Abandon();
  StopConnection();
}

void LookupPump::StartFile(const QString& url) {
  ErrorReport::Guarded(inOperation("StartFile"), [&] {
    m_active = true;
    m_written = false;
    m_failReason.clear();
    FileComplete = false;
    Chunked = false;
    ContentLength = 0;
    ContentType.clear();
    GotHeaders = false;
    HeaderCode = 0;
    Location.clear();
    // Every pump reads a look-up page.
    net::HttpResponseParser::Limits limits;
    // Just the body limit is narrowed; the header limit keeps its default of 64 KiB.
    limits.MaxBodyBytes = net::AnswerLimits::kPage;
    m_exchange.BeginPage(limits);
    m_deadline.start(std::chrono::seconds(net::DeadlineSeconds(0)));

    const net::HttpTarget target = net::SplitUrl(url);
    const net::ProxySettings settings = net::ProxySettings::Current();
    bool ok = target.Valid;
    if (ok) {
      // Composed before connecting, because Connected merely writes m_sendString.
      m_sendString = net::BuildRequest(target, settings.Type == net::kHttpProxy);
      ok = StartConnection(target.Host, target.Port, settings);
    }
    if (!ok) {
      // Reported from the event loop, never from inside the owner's Get.
      QPointer<LookupPump> self(this);
      // Abort may come before this queued call runs; m_active is then false and the owner hears
      // nothing.
      QMetaObject::invokeMethod(
          this,
          [self] {
            if (self && self->m_active) self->fail(QStringLiteral("the request cannot be sent"));
          },
          Qt::QueuedConnection);
    }
  });
}

void LookupPump::Connected() {
  ErrorReport::Guarded(onEvent("Connected"), [&] {
    if (!m_active) return;
    Write(m_sendString);
    // From here on Error may take a close by the peer as the end of an answer; before it, a close
    // is a plain socket error.
    m_written = true;
  });
}

void LookupPump::ParseHeader() {
  ErrorReport::Guarded(onEvent("ParseHeader"), [&] {
    const net::HttpResponseParser& r = m_exchange.Response();
    GotHeaders = true;
    HeaderCode = r.StatusCode();
    ContentType = QString::fromLatin1(r.ContentType());
    // The sign must survive the narrowing, since DataAvailable tests for a negative length: -1
    // stays -1, while 3000000000 becomes 2147483647.
    ContentLength = int(std::clamp<qint64>(r.ContentLength(), -1, INT_MAX));
    Chunked = r.Chunked();
    Location.clear();
    if (!r.HasHeader("Location")) return;
    const QByteArray value = r.HeaderValue("Location");
    if (m_absoluteLocation) {
      const QString base =
          lurl.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ? lurl : "http://" + lurl;
      Location = net::ResolveRedirectBytes(base, value);
    } else {
      Location = QString::fromLatin1(value).trimmed();
    }
  });
}

void LookupPump::DataAvailable() {
  ErrorReport::Guarded(onEvent("DataAvailable"), [&] {
    // FinishGetFile leaves the connection open, so bytes can still arrive after the result; they
    // are read and dropped.
    if (!m_active) {
      ReadAll();
      return;
    }
    // ResetWatchdog runs the owner's code, which may abort or delete the pump. The pointer has to
    // be tested before m_active, which is gone with the object.
    QPointer<LookupPump> alive(this);
    if (m_owner) m_owner->ResetWatchdog();
    if (!alive || !m_active) return;
    const net::HttpExchange::Progress p = m_exchange.Feed(ReadAll());
    if (p.HeadersNew) ParseHeader();
    if (p.Failed) {
      fail(m_exchange.Response().FailReason());
      return;
    }
    // An answer other than 200 that declares no length (a redirect, an error
    // page) is taken at its header block, with what came along.
    const bool early = GotHeaders && HeaderCode != 200 && !Chunked && ContentLength < 0;
    // A 302 without a length finishes here at once; a 302 that declares 20 bytes has ContentLength
    // 20 and waits for p.Complete.
    if (p.Complete || early) FinishGetFile();
  });
}

void LookupPump::Error() {
  ErrorReport::Guarded(onEvent("Error"), [&] {
    if (!m_active) return;
    if (PeerClosed() && m_written) {
      const net::HttpExchange::Progress p = m_exchange.AtClose();
      // The close itself can settle the header block, so the fields are filled before
      // FinishGetFile passes them on and before GotHeaders picks the failure text.
      if (p.HeadersNew) ParseHeader();
      if (p.Complete) {
        FinishGetFile();
        return;
      }
      fail(GotHeaders ? QStringLiteral("connection lost before the page was whole")
                      : QStringLiteral("connection lost before the header block"));
      return;
    }
    fail(QStringLiteral("socket error %1").arg(LastErrorCode()));
  });
}

// A proxy refusal reaches the owner as the same DownloadError as a lost connection; FailReason
// tells them apart.
void LookupPump::ProxyIncompatibleVersion() {
  ErrorReport::Guarded(onEvent("ProxyIncompatibleVersion"), [&] {
    if (m_active) fail(QStringLiteral("the SOCKS proxy refused the request"));
  });
}

void LookupPump::ProxyBadPassword() {
  ErrorReport::Guarded(onEvent("ProxyBadPassword"), [&] {
    if (m_active) fail(QStringLiteral("the SOCKS proxy refused the login"));
  });
}

void LookupPump::FinishGetFile() {
  ErrorReport::Guarded(inOperation("FinishGetFile"), [&] {
    m_active = false;
    m_deadline.stop();
    if (BytesAvailable() > 0) ReadAll();
    const QString content = net::PageText(m_exchange.TakePage());
    FileComplete = true;
    // The owner is called last, with the timer stopped and FileComplete set, and no member is used
    // after the call.
    if (LookupPumpOwner* owner = m_owner) owner->DownloadDone(lurl, HeaderCode, Location, content);
  });
}

// Callers check m_active first; this method does not. The reason is stored before DownloadError
// because the owner reads it through FailReason, and without an owner the log line is the only
// report.
void LookupPump::fail(const QString& reason) {
  m_active = false;
  m_deadline.stop();
  m_exchange.Abandon();
  StopConnection();
  m_failReason = m_eventPrefix + QStringLiteral(": ") + reason;
  if (LookupPumpOwner* owner = m_owner)
    owner->DownloadError();
  else
    Log::Write(m_failReason + QStringLiteral(" (") + lurl + QLatin1Char(')'));
}

NWSSockPump::NWSSockPump(QObject* parent)
    : LookupPump("NWSSockPump", "NWSSockPump", true, parent) {}

// With false as the third argument a "Location:" of "/a" reaches the owner as "/a"; NWSSockPump
// resolves it against lurl.
LatLongSockPump::LatLongSockPump(QObject* parent)
    : LookupPump("LatLongSockPump", "DataSockPump", false, parent) {}

NonUSSockPump::NonUSSockPump(QObject* parent)
    : LookupPump("NonUSSockPump", "DataSockPump", false, parent) {}

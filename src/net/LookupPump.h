#pragma once
// The pumps that fetch the new-city assistant's look-up pages: one request per
// pump, over the first generation's connection layer (ProxySock) and the
// program's response format (HttpExchange). They report by calling their
// owner, never by events:
// - every read restarts the owner's watchdog (ResetWatchdog);
// - the result is DownloadDone(url, status, location, body as received);
// - a failure is DownloadError.
// Exactly one of the two comes, and only while the owner is set.
//
// A page without a declared length completes at "</html>"; an answer that is
// not 200 and declares no length completes as soon as its header block is
// read, with whatever of its body came with it. A lost connection completes
// only a body that runs to the close after a whole header block; a truncated
// page is a failure, never a result.

#include "net/HttpExchange.h"
#include "net/ProxySock.h"

#include <QString>
#include <QTimer>

class LookupPumpOwner {
public:
  virtual ~LookupPumpOwner() = default;
  virtual void ResetWatchdog() = 0;
  virtual void DownloadDone(const QString& url, int status, const QString& location,
                            const QString& content) = 0;
  virtual void DownloadError() = 0;
};

class LookupPump : public ProxySock {
  Q_OBJECT
public:
  // The owner must clear itself (SetOwner(nullptr)) before it goes.
  void SetOwner(LookupPumpOwner* owner) { m_owner = owner; }
  LookupPumpOwner* Owner() const { return m_owner; }

  void GetFile(const QString& url);
  // Drops the connection; nothing more is reported.
  void Abort();
  // Why the request failed, for the owner's log line; empty until it fails.
  const QString& FailReason() const { return m_failReason; }

  bool Chunked = false;
  // 0 until the header block is read, then the declared length or -1.
  int ContentLength = 0;
  QString ContentType;
  bool GotHeaders = false;
  int HeaderCode = 0;
  // The URL of the request, as the owner gave it.
  QString lurl;
  // The answer's "Location:" value (see the subclasses); empty without one.
  QString Location;
  // The result has been handed over.
  bool FileComplete = false;

protected:
  // `eventPrefix` names the socket event handlers' location texts,
  // `opPrefix` the other operations'. `absoluteLocation`: the "Location:"
  // value is resolved against the request URL (and dropped unless it leads to
  // an http URL); otherwise it is passed on trimmed, as received.
  LookupPump(const char* eventPrefix, const char* opPrefix, bool absoluteLocation, QObject* parent);

  void Connected() final;
  void DataAvailable() final;
  void Error() final;
  void ProxyIncompatibleVersion() final;
  void ProxyBadPassword() final;

private:
  QString onEvent(const char* handler) const;
  QString inOperation(const char* operation) const;
  void StartFile(const QString& url);
  void ParseHeader();
  void FinishGetFile();
  void fail(const QString& reason);

  QString m_eventPrefix;
  QString m_opPrefix;
  bool m_absoluteLocation;
  LookupPumpOwner* m_owner = nullptr;
  net::HttpExchange m_exchange;
  QByteArray m_sendString;
  bool m_active = false;
  bool m_written = false;
  QTimer m_deadline;
  QString m_failReason;
};

// The place search: a relative "Location:" is made absolute.
class NWSSockPump : public LookupPump {
  Q_OBJECT
public:
  explicit NWSSockPump(QObject* parent = nullptr);
};

// A station's information page.
class LatLongSockPump : public LookupPump {
  Q_OBJECT
public:
  explicit LatLongSockPump(QObject* parent = nullptr);
};

// The country list and a country's page.
class NonUSSockPump : public LookupPump {
  Q_OBJECT
public:
  explicit NonUSSockPump(QObject* parent = nullptr);
};

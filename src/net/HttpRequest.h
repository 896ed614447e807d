#pragma once
// The request side of the program's HTTP/1.1 format, shared by both client
// generations: taking a URL apart, checking it, composing the request text,
// the form body of a POST, and where a redirect leads.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace net {

// The program's fixed browser identity.
inline constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 5.13; Mac_PowerPC)";

// Error number of a request the program refuses or a response it cannot take:
// a bad request target, a redirect without a usable location, a target file
// that cannot be written, a response past the size caps.
inline constexpr int kRefused = -999;
// Error number of a download ended by its idle time-out or its overall
// deadline.
inline constexpr int kTimedOut = -10;

// A transport failure for the log: "download error <code>", and its reason
// in brackets when it has one.
QString FailureText(int code, const QString& reason);

struct HttpTarget {
  // The URL as fetched: "http://" in front when it was missing.
  QString Url;
  // Host name without the port, in ASCII (a name beyond ASCII in its ACE form).
  QString Host;
  int Port = 80;
  // Origin-form target: the path with the query, "/" when the URL has none;
  // characters beyond ASCII percent-encoded as UTF-8.
  QByteArray Path;
  // False when the URL cannot be sent: an empty host, a port outside 1 to
  // 65535, or a control character, space, CR or LF in the host or the target.
  bool Valid = false;
};

// Takes a URL apart: "http://" put in front unless it starts with it (any
// letter case); the host runs to the next "/" or "?", the path from there (or
// "/"); a ":" in the host gives the port, else 80. Nothing is escaped but
// characters beyond ASCII.
HttpTarget SplitUrl(const QString& url);

// The request line's target: the origin form, or through an HTTP proxy the
// absolute URI, which keeps a port other than 80.
QByteArray RequestTarget(const HttpTarget& target, bool viaHttpProxy);
// The Host header's value: the host, with the port appended when it is not 80,
// the same directly and through every proxy.
QByteArray HostHeader(const HttpTarget& target);

// The whole request: "GET" (or "POST" when content is given) with the fixed
// headers Host, Accept, User-Agent and Cache-Control, every line ending CR LF.
QByteArray BuildRequest(const HttpTarget& target, bool viaHttpProxy,
                        const QByteArray& content = QByteArray(),
                        const QByteArray& contentType = QByteArray());

// The form body of SetFormData: "&" and "=" in names and values escaped, pairs
// joined, then 20 further characters escaped and blanks made "+".
QString FormBody(const QStringList& names, const QStringList& values);
inline constexpr char kFormContentType[] = "application/x-www-form-urlencoded";

// Where a redirect goes: `location` resolved against the URL of the request.
// Empty when the location is empty or leads anywhere but to an http URL.
QString ResolveRedirect(const QString& requestUrl, const QString& location);
// The same for a Location header's bytes as they came: each byte beyond ASCII
// is percent-encoded as it is, never read as a character first.
QString ResolveRedirectBytes(const QString& requestUrl, const QByteArray& location);

// A downloaded page as text: UTF-8 when the bytes are valid UTF-8, else one
// character per byte (Latin-1), so that no byte is lost.
QString PageText(const QByteArray& body);

} // namespace net

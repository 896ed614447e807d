/*
 * Takes a URL apart, composes the text of a request from it, and reads two things out of an
 * answer: where a redirect leads and a page's text. SplitUrl fills an HttpTarget, which
 * BuildRequest turns into bytes with the help of RequestTarget and HostHeader. None of these three
 * looks at Valid, so the caller has to check it before sending. The functions share no state.
 */
#include "net/HttpRequest.h"

#include <QStringDecoder>
#include <QUrl>

namespace net {

namespace {

// Covers the control characters, the blank and DEL. A blank, CR or LF in the host or path would
// end the request target or its line early.
bool IsForbidden(uint c) { return c < 0x21 || c == 0x7F; }

// "http://" in any case. No character outside ASCII folds to one of these
// letters, so an ASCII comparison answers as a Unicode one would, without
// reaching for the Unicode case tables.
bool StartsWithHttpScheme(const QString& url) {
  static constexpr char16_t kScheme[] = u"http://";
  if (url.size() < 7) return false;
  for (qsizetype i = 0; i < 7; ++i) {
    char16_t c = url.at(i).unicode();
    if (c >= u'A' && c <= u'Z') c = char16_t(c + (u'a' - u'A'));
    if (c != kScheme[i]) return false;
  }
  return true;
}

} // namespace

HttpTarget SplitUrl(const QString& url) {
  HttpTarget t;
  t.Url = url;
  if (!StartsWithHttpScheme(url)) t.Url = QStringLiteral("http://") + url;

  const qsizetype hostStart = t.Url.indexOf(QLatin1String("//")) + 2;
  qsizetype hostEnd = t.Url.size();
  for (qsizetype i = hostStart; i < t.Url.size(); ++i) {
    const QChar c = t.Url.at(i);
    if (c == QLatin1Char('/') || c == QLatin1Char('?')) {
      hostEnd = i;
      break;
    }
  }
  QString host = t.Url.mid(hostStart, hostEnd - hostStart);
  QString path = t.Url.mid(hostEnd);
  if (path.isEmpty())
    path = QStringLiteral("/");
  else if (path.startsWith(QLatin1Char('?')))
    path.prepend(QLatin1Char('/'));

  int port = 80;
  const qsizetype colon = host.indexOf(QLatin1Char(':'));
  if (colon >= 0) {
    // A colon drops the default port: with no digit after it the port stays 0 and fails the range
    // check below.
    port = 0;
    for (qsizetype i = colon + 1; i < host.size() && host.at(i).isDigit(); ++i) {
      // An ASCII digit, the usual one, is read without the Unicode tables.
      const char16_t c = host.at(i).unicode();
      port = port * 10 + (c >= u'0' && c <= u'9' ? c - u'0' : host.at(i).digitValue());
      // Stopping here keeps the int from overflowing on a long run of digits: the largest value
      // reached is 655359.
      if (port > 65535) break;
    }
    host = host.left(colon);
  }
  t.Port = port;

  bool valid = !host.isEmpty() && port >= 1 && port <= 65535;
  for (const QChar c : host)
    if (IsForbidden(c.unicode())) valid = false;
  for (const QChar c : path)
    if (IsForbidden(c.unicode())) valid = false;

  bool ascii = true;
  for (const QChar c : host)
    if (c.unicode() > 0x7F) ascii = false;
  // An ASCII host is kept as written, its letter case included. toAce gives an empty result for a
  // name it cannot convert, which the next line turns into an invalid target.
  t.Host = ascii ? host : QString::fromLatin1(QUrl::toAce(host));
  if (t.Host.isEmpty()) valid = false;

  QByteArray encoded;
  const QByteArray utf8 = path.toUtf8();
  encoded.reserve(utf8.size());
  for (const char ch : utf8) {
    const auto b = static_cast<unsigned char>(ch);
    // Such a byte has two hexadecimal digits, so no padding is needed: "é" is C3 A9 and becomes
    // "%C3%A9". A "%" already in the path is left alone, so existing escapes are not escaped
    // twice.
    if (b > 0x7F) {
      encoded += '%';
      encoded += QByteArray::number(b, 16).toUpper();
    } else {
      encoded += ch;
    }
  }
  t.Path = encoded;
  t.Valid = valid;
  return t;
}

QByteArray HostHeader(const HttpTarget& target) {
  // A server that answers for several sites by name needs the port too when
  // it is not the default one.
  QByteArray host = target.Host.toLatin1();
  if (target.Port != 80) host += ':' + QByteArray::number(target.Port);
  return host;
}

QByteArray RequestTarget(const HttpTarget& target, bool viaHttpProxy) {
  if (!viaHttpProxy) return target.Path;
  return "http://" + HostHeader(target) + target.Path;
}

// Empty content selects GET, so a POST without a body cannot be made here, and contentType is then
// ignored. content-length counts the bytes of `content`, which must already be encoded.
QByteArray BuildRequest(const HttpTarget& target, bool viaHttpProxy, const QByteArray& content,
                        const QByteArray& contentType) {
  QByteArray r;
  r += content.isEmpty() ? "GET " : "POST ";
  r += RequestTarget(target, viaHttpProxy);
  r += " HTTP/1.1\r\n";
  r += "Host: " + HostHeader(target) + "\r\n";
  r += "Accept: */*\r\n";
  r += QByteArray("User-Agent: ") + kUserAgent + "\r\n";
  r += "Cache-Control: no-cache\r\n";
  if (content.isEmpty()) {
    r += "\r\n";
  } else {
    r += "content-type: " + contentType + "\r\n";
    r += "content-length: " + QByteArray::number(content.size()) + "\r\n";
    r += "\r\n";
    r += content;
  }
  return r;
}

QString FormBody(const QStringList& names, const QStringList& values) {
  QString body;
  const qsizetype count = std::min(names.size(), values.size());
  for (qsizetype i = 0; i < count; ++i) {
    QString name = names.at(i);
    QString value = values.at(i);
    // These two are escaped before joining, while they can still be told from the separators. The
    // second pass leaves "%", "&" and "=" alone: "a b" with "x&y/z" gives "a b=x%26y/z", then
    // "a+b=x%26y%2Fz".
    for (QString* s : {&name, &value}) {
      s->replace(QLatin1Char('&'), QLatin1String("%26"));
      s->replace(QLatin1Char('='), QLatin1String("%3D"));
    }
    if (i > 0) body += QLatin1Char('&');
    body += name + QLatin1Char('=') + value;
  }
  static const char kEscaped[] = {',', '/', '\\', ']', '[', '{', '}', '`', '~',  '-',
                                  '_', '(', ')',  '*', '^', '$', '#', '!', '\r', '\n'};
  QString out;
  out.reserve(body.size());
  for (const QChar c : body) {
    bool escape = false;
    for (const char e : kEscaped)
      if (c == QLatin1Char(e)) escape = true;
    if (escape)
      out += QLatin1Char('%') +
             QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    else if (c == QLatin1Char(' '))
      out += QLatin1Char('+');
    else
      out += c;
  }
  return out;
}

QString ResolveRedirect(const QString& requestUrl, const QString& location) {
  const QString loc = location.trimmed();
  if (loc.isEmpty()) return QString();
  const QUrl base(requestUrl, QUrl::TolerantMode);
  const QUrl target = base.resolved(QUrl(loc, QUrl::TolerantMode));
  if (!target.isValid() ||
      target.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 ||
      target.host().isEmpty())
    return QString();
  return target.toString(QUrl::FullyEncoded | QUrl::RemoveFragment);
}

QString ResolveRedirectBytes(const QString& requestUrl, const QByteArray& location) {
  QByteArray ascii;
  ascii.reserve(location.size());
  for (const char ch : location) {
    const auto b = static_cast<unsigned char>(ch);
    // Byte E9 becomes "%E9"; read as a Latin-1 character first, it would come out of QUrl as
    // "%C3%A9", another address.
    if (b > 0x7F) {
      ascii += '%';
      ascii += QByteArray::number(b, 16).toUpper();
    } else {
      ascii += ch;
    }
  }
  return ResolveRedirect(requestUrl, QString::fromLatin1(ascii));
}

QString PageText(const QByteArray& body) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The conversion to QString is what runs the decoder, so hasError means something only after
  // this line. Stateless makes a sequence cut off at the end count as an error.
  QString text = utf8.decode(body);
  if (utf8.hasError()) return QString::fromLatin1(body);
  return text;
}

QString FailureText(int code, const QString& reason) {
  QString text = QStringLiteral("download error ") + QString::number(code);
  if (!reason.isEmpty()) text += QStringLiteral(" (") + reason + u')';
  return text;
}

} // namespace net

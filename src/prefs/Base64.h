#pragma once
// Base64 as RFC 4648 defines it, laid out in MIME lines of 76 characters
// ended by CR LF (RFC 2045). Older preferences files kept the proxy password
// in this form; the reader still decodes it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace B64methods {

// The text's UTF-8 bytes as Base64: lines of 76 characters, each line and the
// last one ended by CR LF; the empty text gives the empty text.
QString base64_encode(const QString& text);
// The decoded bytes taken as UTF-8 text.
QString base64_decode(const QString& text);

// The same on bytes. Decoding skips every character outside the alphabet (CR,
// LF, blanks) and stops at the first pad that falls in a group, so any input
// decodes; input with no Base64 in it gives the empty result.
QByteArray base64_encodeBytes(QByteArrayView bytes);
QByteArray base64_decodeBytes(QByteArrayView text);

} // namespace B64methods

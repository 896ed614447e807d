/*
 * Turns bytes into Base64 lines and back, for byte arrays and for text. Encoding walks the input
 * three bytes at a time; text goes through its UTF-8 bytes first. Both decoders share one
 * template, which looks each character up in a reverse table built from the same alphabet and
 * gathers the values in groups of four.
 */
#include "prefs/Base64.h"

#include <array>
#include <cstdint>

namespace B64methods {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both marks lie above 63, so neither can be taken for a six-bit value in the table.
constexpr std::uint8_t kPad = 254;
constexpr std::uint8_t kSkip = 255;
constexpr int kGroupsPerLine = 19; // 76 characters

// Built at compile time: a table filled on first use is a data race waiting
// for the first second thread, and nothing is gained by filling it late.
constexpr std::array<std::uint8_t, 256> MakeTable() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = kSkip;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = std::uint8_t(i);
  table['='] = kPad;
  return table;
}
constexpr std::array<std::uint8_t, 256> dtable = MakeTable();

static_assert(dtable[0] == kSkip && dtable['A'] == 0 && dtable['/'] == 63 && dtable['='] == kPad);

template <typename Char> QByteArray Decode(const Char* data, qsizetype size) {
  QByteArray out;
  out.reserve(size / 4 * 3 + 3);
  std::uint8_t group[4];
  int collected = 0;
  // Returns false when a pad ends the decoding.
  const auto flush = [&](int count) {
    // A short last group is filled with pads, so "QQ" decodes like "QQ==": 16 and 16 give the one
    // byte 65. A single leftover character gives no byte.
    for (int i = count; i < 4; ++i) group[i] = kPad;
    if (group[0] == kPad || group[1] == kPad) return false;
    out.append(char((group[0] << 2) | (group[1] >> 4)));
    if (group[2] == kPad) return false;
    out.append(char(((group[1] & 0x0F) << 4) | (group[2] >> 2)));
    if (group[3] == kPad) return false;
    out.append(char(((group[2] & 0x03) << 6) | group[3]));
    return true;
  };
  for (qsizetype i = 0; i < size; ++i) {
    const auto code = static_cast<std::uint32_t>(data[i]);
    // UTF-16 units can lie beyond the table's 256 entries, so they are skipped before the look-up.
    if (code > 255) continue;
    const std::uint8_t value = dtable[code];
    if (value == kSkip) continue;
    group[collected++] = value;
    if (collected == 4) {
      collected = 0;
      if (!flush(4)) return out;
    }
  }
  if (collected > 0) flush(collected);
  return out;
}

} // namespace

QByteArray base64_encodeBytes(QByteArrayView bytes) {
  QByteArray out;
  const qsizetype n = bytes.size();
  if (n == 0) return out;
  out.reserve((n + 2) / 3 * 4 + (n / 57 + 1) * 2);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  int groupsOnLine = 0;
  for (qsizetype i = 0; i < n; i += 3) {
    // Breaking before a group, not after one, keeps 57 bytes, exactly 19 groups, from ending in
    // two CR LFs.
    if (groupsOnLine == kGroupsPerLine) {
      out.append("\r\n");
      groupsOnLine = 0;
    }
    const unsigned b1 = in[i];
    // Missing bytes count as zero: the lone byte 65 gives 16 and 16, "QQ", then two pads.
    const unsigned b2 = i + 1 < n ? in[i + 1] : 0;
    const unsigned b3 = i + 2 < n ? in[i + 2] : 0;
    out.append(kAlphabet[b1 >> 2]);
    out.append(kAlphabet[((b1 & 0x03) << 4) | (b2 >> 4)]);
    out.append(i + 1 < n ? kAlphabet[((b2 & 0x0F) << 2) | (b3 >> 6)] : '=');
    out.append(i + 2 < n ? kAlphabet[b3 & 0x3F] : '=');
    ++groupsOnLine;
  }
  out.append("\r\n");
  return out;
}

QByteArray base64_decodeBytes(QByteArrayView text) {
  return Decode(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

QString base64_encode(const QString& text) {
  return QString::fromLatin1(base64_encodeBytes(text.toUtf8()));
}

QString base64_decode(const QString& text) {
  return QString::fromUtf8(Decode(text.utf16(), text.size()));
}

} // namespace B64methods

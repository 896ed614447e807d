// The SOCKS4 and SOCKS5 client handshakes byte by byte.

#include "net/SocksHandshake.h"

#include <QList>
#include <gtest/gtest.h>

using net::SocksHandshake;
using R = SocksHandshake::Result;

namespace {

// Takes ints so that values above 127, such as 0xFF, need no cast at the call, and appends one at
// a time so that zero bytes are kept.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b += char(v);
  return b;
}

struct Step {
  R result;
  qsizetype consumed;
  QByteArray written;
};

// Consumed and written start at 0 and empty for each call. Nothing is removed from the waiting
// bytes here, so a test passes an unfinished reply again from its start.
Step Feed(SocksHandshake& h, const QByteArray& waiting) {
  Step s{R::NeedMore, 0, {}};
  s.result = h.Feed(waiting, s.consumed, s.written);
  return s;
}

// The address as a number with its first octet highest, 0xC0000207; the unsigned suffix keeps 192
// << 24 from overflowing a signed int.
constexpr quint32 k192_0_2_7 = (192u << 24) | (0u << 16) | (2u << 8) | 7u;

} // namespace

TEST(SocksHandshake, Socks4Request) {
  // Version 4, command 1 (connect), the port high byte first (80 is 0x0050), four address bytes,
  // then the user id and its closing zero, which stands even when the id is empty.
  EXPECT_EQ(SocksHandshake::Socks4(k192_0_2_7, 80, "").Opening(),
            Bytes({0x04, 0x01, 0x00, 0x50, 0xC0, 0x00, 0x02, 0x07, 0x00}));
  // 8080 is 0x1F * 256 + 0x90, that is 7936 + 144.
  EXPECT_EQ(SocksHandshake::Socks4(k192_0_2_7, 8080, "").Opening().mid(2, 2), Bytes({0x1F, 0x90}));
  EXPECT_EQ(SocksHandshake::Socks4(1, 80, "bob").Opening(),
            Bytes({0x04, 0x01, 0x00, 0x50, 0, 0, 0, 1, 'b', 'o', 'b', 0x00}));
  // A zero byte ends the user id on the wire, so a login name that contains one cannot be sent.
  EXPECT_FALSE(SocksHandshake::Socks4(1, 80, QByteArray("a\0b", 3)).Valid());
}

TEST(SocksHandshake, Socks4Replies) {
  const QByteArray granted = Bytes({0x00, 90, 0, 0, 0, 0, 0, 0});
  SocksHandshake h = SocksHandshake::Socks4(k192_0_2_7, 80, "");
  // Seven of the eight reply bytes decide nothing and must stay in the caller's buffer.
  Step s = Feed(h, granted.left(7));
  EXPECT_EQ(s.result, R::NeedMore);
  EXPECT_EQ(s.consumed, 0);
  s = Feed(h, granted + QByteArray("HTTP"));
  EXPECT_EQ(s.result, R::Linked);
  EXPECT_EQ(s.consumed, 8) << "what follows the reply belongs to HTTP";

  const std::pair<int, R> refusals[] = {
      {91, R::IncompatibleVersion}, {93, R::BadPassword}, {92, R::Refused}, {0, R::Refused}};
  for (const auto& [code, expected] : refusals) {
    // Each code gets a new handshake, so no refusal can carry over into the next one.
    SocksHandshake r = SocksHandshake::Socks4(k192_0_2_7, 80, "");
    EXPECT_EQ(Feed(r, Bytes({0, code, 0, 0, 0, 0, 0, 0})).result, expected) << code;
  }
}

TEST(SocksHandshake, Socks5WithoutLogin) {
  SocksHandshake h = SocksHandshake::Socks5("example.com", 80, "", "secret");
  EXPECT_EQ(h.Opening(), Bytes({0x05, 0x01, 0x00})) << "no login name: no credentials offered";
  Step s = Feed(h, Bytes({0x05}));
  EXPECT_EQ(s.result, R::NeedMore);
  EXPECT_EQ(s.consumed, 0);
  s = Feed(h, Bytes({0x05, 0x00}));
  EXPECT_EQ(s.result, R::NeedMore);
  EXPECT_EQ(s.consumed, 2);
  // The connect request follows in the same call that accepts the greeting: address type 3 is a
  // domain name, 0x0B its length of 11, and 0x0050 the port.
  EXPECT_EQ(s.written, Bytes({0x05, 0x01, 0x00, 0x03, 0x0B}) + QByteArray("example.com") +
                           Bytes({0x00, 0x50}));

  // The connect reply arriving in pieces is read to its end; nothing is resent.
  const QByteArray reply = Bytes({0x05, 0x00, 0x00, 0x01, 10, 0, 0, 1, 0x1F, 0x90});
  // Two and three bytes end before the address type in the fourth; nine is one short of the whole
  // reply, 4 header bytes + 4 address bytes + 2 port bytes.
  for (int n : {2, 3, 9}) {
    s = Feed(h, reply.left(n));
    EXPECT_EQ(s.result, R::NeedMore) << n;
    EXPECT_EQ(s.consumed, 0);
    EXPECT_TRUE(s.written.isEmpty());
  }
  s = Feed(h, reply);
  EXPECT_EQ(s.result, R::Linked);
  EXPECT_EQ(s.consumed, 10);
}

TEST(SocksHandshake, Socks5WithLogin) {
  SocksHandshake h = SocksHandshake::Socks5("example.com", 8080, "user", "pw");
  // Two methods are offered, login (2) ahead of none (0).
  EXPECT_EQ(h.Opening(), Bytes({0x05, 0x02, 0x02, 0x00}));
  Step s = Feed(h, Bytes({0x05, 0x02}));
  // The login message has its own version, 1, and a length byte before the name and before the
  // password.
  EXPECT_EQ(s.written, Bytes({0x01, 4, 'u', 's', 'e', 'r', 2, 'p', 'w'}));
  EXPECT_TRUE(h.SentPass());
  s = Feed(h, Bytes({0x01, 0x00}));
  EXPECT_EQ(s.written.right(2), Bytes({0x1F, 0x90}));
  // A reply with a domain name as its bound address.
  s = Feed(h, Bytes({0x05, 0x00, 0x00, 0x03, 3, 'a', 'b', 'c', 0, 80}));
  // The length comes from the name's own length byte: 4 header bytes + 1 + 3 for abc + 2 for the
  // port.
  EXPECT_EQ(s.result, R::Linked);
  EXPECT_EQ(s.consumed, 10);

  // The proxy may skip the login.
  SocksHandshake skip = SocksHandshake::Socks5("h", 80, "user", "pw");
  s = Feed(skip, Bytes({0x05, 0x00}));
  EXPECT_EQ(s.written.left(4), Bytes({0x05, 0x01, 0x00, 0x03}));
  EXPECT_FALSE(skip.SentPass());
}

TEST(SocksHandshake, Socks5Refusals) {
  struct Case {
    const char* name;
    QByteArray user;
    QList<QByteArray> replies;
    R expected;
  };
  // A failed connect status ends the handshake from its first two bytes. It counts as BadPassword
  // once a login was sent and as IncompatibleVersion otherwise, so the same reply 05 01 appears
  // with both results.
  const Case cases[] = {
      {"greeting refused", "", {Bytes({0x05, 0x01})}, R::IncompatibleVersion},
      {"no acceptable method", "u", {Bytes({0x05, 0xFF})}, R::IncompatibleVersion},
      {"login asked though none offered", "", {Bytes({0x05, 0x02})}, R::IncompatibleVersion},
      {"not SOCKS5", "", {Bytes({0x04, 0x00})}, R::IncompatibleVersion},
      {"login refused", "u", {Bytes({0x05, 0x02}), Bytes({0x01, 0x01})}, R::BadPassword},
      {"login refused with a version 5 status",
       "u",
       {Bytes({0x05, 0x02}), Bytes({0x05, 0x01})},
       R::BadPassword},
      {"connect failure after login",
       "u",
       {Bytes({0x05, 0x02}), Bytes({0x01, 0x00}), Bytes({0x05, 0x01})},
       R::BadPassword},
      {"connect failure without login",
       "",
       {Bytes({0x05, 0x00}), Bytes({0x05, 0x01})},
       R::IncompatibleVersion},
      {"target unreachable",
       "",
       {Bytes({0x05, 0x00}), Bytes({0x05, 0x04, 0, 1})},
       R::IncompatibleVersion},
      {"unknown address type",
       "",
       {Bytes({0x05, 0x00}), Bytes({0x05, 0x00, 0x00, 0x07, 1})},
       R::IncompatibleVersion},
  };
  for (const Case& c : cases) {
    SocksHandshake h = SocksHandshake::Socks5("example.com", 80, c.user, "pw");
    R last = R::NeedMore;
    // Each entry is one whole message, so only the last result matters; an entry that ended the
    // handshake too early would leave the wrong one here.
    for (const QByteArray& reply : c.replies) last = Feed(h, reply).result;
    EXPECT_EQ(last, c.expected) << c.name;
    // Finished: later bytes change nothing.
    EXPECT_EQ(Feed(h, Bytes({0x05, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0})).result, c.expected);
  }
}

TEST(SocksHandshake, Socks5LimitsOf255Bytes) {
  // SOCKS5 sends each of these lengths in a single byte, so 255 is the longest host, login name or
  // password that fits.
  EXPECT_TRUE(SocksHandshake::Socks5(QByteArray(255, 'h'), 80, "", "").Valid());
  EXPECT_FALSE(SocksHandshake::Socks5(QByteArray(256, 'h'), 80, "", "").Valid());
  EXPECT_FALSE(SocksHandshake::Socks5("h", 80, QByteArray(256, 'u'), "").Valid());
  EXPECT_FALSE(SocksHandshake::Socks5("h", 80, "u", QByteArray(256, 'p')).Valid());
  EXPECT_TRUE(SocksHandshake::Socks5("h", 80, "", QByteArray(300, 'p')).Valid())
      << "the password is not sent without a login name";
  EXPECT_FALSE(SocksHandshake::Socks5("", 80, "", "").Valid());
}

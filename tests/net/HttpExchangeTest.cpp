// A file download's body, fed to the exchange directly: it is written beside
// its target and replaces it whole, or not at all; a write that fails says
// why in the system's words and leaves nothing behind.

#include "net/HttpExchange.h"
#include "FileFaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using net::HttpExchange;

namespace {

// The declared length is taken from the body itself, so the exchange can tell a complete answer
// from a cut one by counting bytes.
QByteArray Response(int status, const QByteArray& body) {
  return "HTTP/1.1 " + QByteArray::number(status) +
         " X\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Since 7 is odd, the pattern takes on each of the 256 byte values before it repeats: 3, 10, 17
// and so on, with byte 37 wrapping to 6. It thus holds zeros and line ends, and a lost or doubled
// piece shows up in the comparison.
QByteArray Picture(qsizetype size) {
  QByteArray bytes(size, '\0');
  for (qsizetype i = 0; i < size; ++i) bytes[i] = char((i * 7 + 3) & 0xff);
  return bytes;
}

// ASSERT_TRUE returns from this helper alone, so the calling test runs on after a failed open. The
// QFile destructor flushes and closes, which makes the bytes visible to the next reader.
void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A path that can't be opened for reading gives the same empty array as an empty file.
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden entries are listed too, so a leftover whose name starts with a dot would still be
// noticed.
QStringList Entries(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

TEST(HttpExchange, AFileIsReplacedWholeOrNotAtAll) {
  const QByteArray body = Picture(300 * 1024);
  const QByteArray whole = Response(200, body);
  struct Case {
    const char* name;
    // Drives the exchange; the file replaced or not.
    std::function<void(std::unique_ptr<HttpExchange>&)> run;
    // Separate from what FinishFile returns: an error page finishes with true and still leaves the
    // old file.
    bool replaced;
  } cases[] = {
      {"2xx in one piece",
       [&](auto& x) {
         x->Feed(whole);
         EXPECT_TRUE(x->FinishFile());
       },
       true},
      {"2xx in small pieces",
       [&](auto& x) {
         // 300 KiB plus a 42-byte head makes 307242 bytes, so this is 308 feeds, the last of 242
         // bytes. mid() clips that last piece.
         for (qsizetype i = 0; i < whole.size(); i += 1000) x->Feed(whole.mid(i, 1000));
         EXPECT_TRUE(x->FinishFile());
       },
       true},
      {"2xx to the close",
       [&](auto& x) {
         // With neither a length nor chunks, only AtClose can tell the exchange that the body has
         // ended.
         x->Feed("HTTP/1.1 200 OK\r\n\r\n" + body);
         x->AtClose();
         EXPECT_TRUE(x->FinishFile());
       },
       true},
      {"an error page",
       [&](auto& x) {
         // The answer is complete, so finishing succeeds, but its status is not 2xx and the page
         // must not overwrite the picture.
         x->Feed(Response(404, "<html>gone</html>"));
         EXPECT_TRUE(x->FinishFile());
       },
       false},
      {"an empty 2xx",
       [&](auto& x) {
         // Success with zero body bytes counts as nothing to store, so the old picture stays
         // instead of becoming an empty file.
         x->Feed(Response(200, ""));
         EXPECT_TRUE(x->FinishFile());
       },
       false},
      {"cut and abandoned",
       [&](auto& x) {
         x->Feed(whole.left(whole.size() / 2));
         x->Abandon();
         EXPECT_FALSE(x->FinishFile());
       },
       false},
      {"cut and destroyed",
       [&](auto& x) {
         x->Feed(whole.left(whole.size() / 2));
         // The case takes the pointer by reference so that it can destroy the exchange halfway,
         // without Abandon or FinishFile. The reset after the run then acts on an empty pointer,
         // which does nothing.
         x.reset();
       },
       false},
      {"cut by the close",
       [&](auto& x) {
         x->Feed(whole.left(whole.size() / 2));
         x->AtClose();
         EXPECT_FALSE(x->FinishFile());
       },
       false},
      {"broken chunks",
       [&](auto& x) {
         // Four good body bytes come before the size "zz", which is not hexadecimal, so data
         // already received has to be discarded as well.
         x->Feed("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\nzz\r\n");
         EXPECT_TRUE(x->Response().HasFailed());
         EXPECT_FALSE(x->FinishFile());
       },
       false},
  };
  // Each also with the file made ready before the answer, as the socket
  // does once its request is out.
  for (bool prepared : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (prepared ? ", prepared" : ""));
      QTemporaryDir dir;
      const QString target = dir.filePath(QStringLiteral("radar.gif"));
      Write(target, "old picture");
      // The old file gets a definite mode, so that a replacement created with other permissions
      // would fail the check at the end.
      QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadGroup);
      auto exchange = std::make_unique<HttpExchange>();
      exchange->BeginFile(target);
      if (prepared) exchange->PrepareFile();
      c.run(exchange);
      // Destroying the exchange first lets its destructor finish any cleanup before the folder is
      // inspected.
      exchange.reset();
      EXPECT_EQ(Read(target), c.replaced ? body : QByteArray("old picture"));
      EXPECT_EQ(Entries(dir.path()), QStringList{"radar.gif"}) << "no temporary file is left";
      // The mask keeps Qt's owner, group and other bits and drops the 0x0700 "user" bits, which
      // describe the current user and would upset the comparison.
      EXPECT_EQ(QFile::permissions(target) & QFileDevice::Permissions(0x7077),
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    }
}

TEST(HttpExchange, TheBodyIsWrittenBesideItsTarget) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("radar.gif"));
  Write(target, "old picture");
  HttpExchange exchange;
  exchange.BeginFile(target);
  const QByteArray whole = Response(200, Picture(100000));
  // Less than the declared 100000 bytes has arrived, so the exchange is in mid-download for the
  // checks that follow.
  exchange.Feed(whole.left(50000));
  // While it arrives, the old picture is whole, and nothing but it and the
  // new one's file beside it is in the folder.
  for (const QString& name : Entries(dir.path()))
    EXPECT_TRUE(name.startsWith(QStringLiteral("radar.gif"))) << name.toStdString();
  EXPECT_EQ(Read(target), "old picture");
  exchange.Feed(whole.mid(50000));
  ASSERT_TRUE(exchange.FinishFile());
  EXPECT_EQ(Read(target), Picture(100000));
  EXPECT_TRUE(exchange.FileError().isEmpty());
}

TEST(HttpExchange, AWriteThatFailsSaysWhy) {
  struct Case {
    const char* name;
    // Puts the old picture in place and spoils the folder for the case's
    // lifetime; the errno the writes meet.
    std::function<std::shared_ptr<void>(const QString& dir, int* error)> spoil;
  } cases[] = {
      {"read-only folder",
       [](const QString& dir, int* error) {
         *error = EACCES;
         // The old picture has to be written before the folder turns read-only. The
         // shared_ptr<void> returned still runs the guard's own destructor when it goes.
         Write(dir + "/radar.gif", "old picture");
         return std::make_shared<testsupport::ReadOnlyFolder>(dir);
       }},
      {"full file system",
       [](const QString& dir, int* error) {
         // The picture fed later is 200 KiB against 64 KiB of room, so it can't fit.
         auto full = std::make_shared<testsupport::FullFolder>(dir, 64 * 1024);
         EXPECT_TRUE(full->Active());
         *error = full->Error();
         Write(dir + "/radar.gif", "old picture");
         return full;
       }},
      {"a folder where the file should be",
       [](const QString& dir, int* error) {
         *error = EISDIR;
         // A directory takes the target's name, and no guard has to be kept alive, hence the empty
         // pointer.
         QDir(dir).mkdir(QStringLiteral("radar.gif"));
         return std::shared_ptr<void>();
       }},
  };
  for (bool prepared : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (prepared ? ", prepared" : ""));
      QTemporaryDir dir;
      const QString target = dir.filePath(QStringLiteral("radar.gif"));
      int error = 0;
      // Declared after dir, so it is destroyed first and the spoiling ends before QTemporaryDir
      // removes the folder.
      auto spoiled = c.spoil(dir.path(), &error);
      // The listing is taken after the spoiling, so whatever that put there belongs to the
      // expected state.
      const QStringList before = Entries(dir.path());
      const QByteArray old = Read(target);
      {
        // The inner scope destroys the exchange before the folder is compared, so its destructor's
        // cleanup is covered too.
        HttpExchange exchange;
        exchange.BeginFile(target);
        if (prepared) exchange.PrepareFile();
        exchange.Feed(Response(200, Picture(200 * 1024)));
        EXPECT_FALSE(exchange.FinishFile());
        EXPECT_TRUE(exchange.FileError().contains(SystemText(error)))
            << exchange.FileError().toStdString() << " / " << SystemText(error).toStdString();
        EXPECT_TRUE(exchange.FileError().contains(dir.path()))
            << exchange.FileError().toStdString();
      }
      EXPECT_EQ(Read(target), old);
      EXPECT_EQ(Entries(dir.path()), before) << "no partial or temporary file";
    }
  HttpExchange none;
  // A null path leaves nowhere to write, and that must end in false with a reason, even for a
  // complete 200 answer.
  none.BeginFile(QString());
  none.Feed(Response(200, "abc"));
  EXPECT_FALSE(none.FinishFile());
  EXPECT_FALSE(none.FileError().isEmpty());
}

TEST(HttpExchange, APageGrowsInOneBuffer) {
  // 700 KB in blocks of 64 KiB: a declared length is the buffer's size from
  // the start; without one the buffer doubles, never growing block by block.
  const QByteArray body = Picture(700 * 1000);
  const struct Case {
    const char* name;
    QByteArray head;
    bool atClose;
    bool exact;
  } cases[] = {
      {"declared length",
       "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n", false,
       true},
      {"to the close", "HTTP/1.1 200 OK\r\n\r\n", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray whole = c.head + body;
    HttpExchange exchange;
    exchange.BeginPage();
    // The body and its short head take 11 blocks, so growth block by block would show in the
    // capacity.
    for (qsizetype i = 0; i < whole.size(); i += 64 * 1024) exchange.Feed(whole.mid(i, 64 * 1024));
    if (c.atClose) exchange.AtClose();
    ASSERT_TRUE(exchange.Response().IsComplete());
    const QByteArray page = exchange.TakePage();
    // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print both 700000-byte arrays
    // on a mismatch.
    EXPECT_TRUE(page == body);
    // With a declared length not a byte is reserved beyond the 700000; otherwise doubling must
    // stay below 1400000.
    if (c.exact)
      EXPECT_EQ(page.capacity(), body.size());
    else
      EXPECT_LT(page.capacity(), 2 * body.size());
  }
}

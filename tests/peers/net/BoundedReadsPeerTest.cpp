// Both client generations read a block at a time: the end of a body is found
// wherever the block boundaries fall, the bytes that came with the close are
// all kept, and no read takes more than a block however much the server
// sends.

#include "PeerSupport.h"

#include "TestSupport.h"
#include "net/ProxyHTTPSocket.h"
#include "net/QuobSock.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace peers;

namespace {

constexpr int kBlock = 512;

// The first-generation client, recording its page and the length of every
// read.
class Reader : public QuobSock {
public:
  QString Text;
  bool Finished = false;
  bool Failed = false;
  QList<int> Reads;

protected:
  void DLFinished(const QString& text) override {
    Text = text;
    Finished = true;
    Close();
  }
  void RequestError() override {
    Failed = true;
    Close();
  }
  void MoreData() override { Reads.append(MoreDataLength); }
};

QByteArray Filler(int size) {
  QByteArray b(size, '\0');
  for (int i = 0; i < size; ++i) b[i] = char('a' + i % 26);
  return b;
}

// A page whose body ends by a mark: its header block, the body as sent
// (framing and mark included) and the mark.
struct Shape {
  const char* name;
  QByteArray head;
  QByteArray (*frame)(const QByteArray& body);
  QByteArray mark;
};

QByteArray Chunked(const QByteArray& body) {
  return QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n";
}
QByteArray HtmlEnd(const QByteArray& body) { return body + "</HTML>"; }

const Shape kShapes[] = {
    {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", Chunked, "0\r\n\r\n"},
    {"html", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n", HtmlEnd, "</HTML>"},
};

// The body length that puts the mark's first byte at `at` in the answer.
QByteArray BodyPuttingMarkAt(const Shape& shape, qsizetype at) {
  for (int size = 1; size < 2 * kBlock; ++size) {
    const QByteArray answer = shape.head + shape.frame(Filler(size));
    if (answer.size() - shape.mark.size() == at) return Filler(size);
  }
  return QByteArray();
}

FakePeer::Handler AnswerOnce(const QByteArray& answer, bool thenClose) {
  return [answer, thenClose](QTcpSocket* s, const QByteArray& got) {
    if (!got.endsWith("\r\n\r\n") || s->property("answered").toBool()) return;
    s->setProperty("answered", true);
    // One write: the whole answer waits for the client at once, so its
    // reads split it at the block size exactly.
    s->write(answer);
    s->flush();
    if (thenClose) s->disconnectFromHost();
  };
}

} // namespace

TEST(BoundedReads, EndMarksAreFoundAcrossEveryBlockBoundary) {
  UseRoute(Route::Direct);
  QTemporaryDir dir;
  for (const Shape& shape : kShapes) {
    // From the mark wholly in the first block to wholly in the second.
    for (int shift = 0; shift <= shape.mark.size(); ++shift) {
      const QByteArray body = BodyPuttingMarkAt(shape, kBlock - shift);
      ASSERT_FALSE(body.isEmpty()) << shape.name << shift;
      const QByteArray answer = shape.head + shape.frame(body);
      const QByteArray page = shape.mark == "</HTML>" ? body + "</HTML>" : body;
      const std::string what =
          std::string(shape.name) + " mark " + std::to_string(shift) + " bytes before the boundary";

      FakePeer server(AnswerOnce(answer, false));
      const QString url = QStringLiteral("http://127.0.0.1:%1/page").arg(server.Port());

      auto recorder = std::make_shared<Recorder>();
      auto socket = std::make_unique<ProxyHTTPSocket>(recorder, 30, 1);
      socket->SetReadBlock(kBlock);
      socket->GetFile(url);
      ASSERT_TRUE(WaitUntil([&] { return !recorder->Outcomes.isEmpty(); }, 30000)) << what;
      EXPECT_EQ(recorder->Outcomes.first().What, Outcome::Page) << what;
      EXPECT_EQ(recorder->Outcomes.first().Content, QString::fromLatin1(page)) << what;

      Reader reader;
      reader.SetReadBlock(kBlock);
      reader.GetFile(url);
      ASSERT_TRUE(WaitUntil([&] { return reader.Finished || reader.Failed; }, 30000)) << what;
      EXPECT_TRUE(reader.Finished) << what;
      EXPECT_EQ(reader.Text, QString::fromLatin1(page)) << what;
      EXPECT_EQ(reader.Reads.first(), kBlock) << what << ": the first read is a whole block";

      if (shape.mark == "0\r\n\r\n") {
        // A file download ends by its chunks alone, as a page does.
        const QString file = dir.filePath(QStringLiteral("chunked-%1.bin").arg(shift));
        auto fileRecorder = std::make_shared<Recorder>();
        auto fileSocket = std::make_unique<ProxyHTTPSocket>(fileRecorder, 30, 1);
        fileSocket->SetReadBlock(kBlock);
        fileSocket->GetFile(url, file);
        ASSERT_TRUE(WaitUntil([&] { return !fileRecorder->Outcomes.isEmpty(); }, 30000)) << what;
        EXPECT_EQ(fileRecorder->Outcomes.first().What, Outcome::File) << what;
        EXPECT_EQ(testsupport::ReadFile(file), body) << what;
      }
    }
  }
}

TEST(BoundedReads, TheBytesThatCameWithTheCloseAreAllKept) {
  UseRoute(Route::Direct);
  QTemporaryDir dir;
  // Twenty blocks and a bit, then the close, all waiting before the first
  // read: the body runs to the close, so every byte must be in before the
  // close is told.
  const QByteArray body = Filler(20 * kBlock + 77);
  FakePeer server(AnswerOnce("HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\n\r\n" + body, true));
  const QString url = QStringLiteral("http://127.0.0.1:%1/picture").arg(server.Port());

  const QString file = dir.filePath(QStringLiteral("picture.gif"));
  auto recorder = std::make_shared<Recorder>();
  auto socket = std::make_unique<ProxyHTTPSocket>(recorder, 30, 1);
  socket->SetReadBlock(kBlock);
  socket->GetFile(url, file);
  ASSERT_TRUE(WaitUntil([&] { return !recorder->Outcomes.isEmpty(); }, 30000));
  EXPECT_EQ(recorder->Outcomes.first().What, Outcome::File) << recorder->Outcomes.first().Code;
  EXPECT_EQ(testsupport::ReadFile(file), body);

  Reader reader;
  reader.SetReadBlock(kBlock);
  reader.DownloadFile(url, file);
  ASSERT_TRUE(WaitUntil([&] { return reader.Finished || reader.Failed; }, 30000));
  EXPECT_TRUE(reader.Finished);
  EXPECT_EQ(testsupport::ReadFile(file), body);
}

TEST(BoundedReads, NoReadTakesMoreThanABlock) {
  UseRoute(Route::Direct);
  QTemporaryDir dir;
  // The fixture server sends as fast as the system takes it.
  constexpr int kSize = 16 * 1024 * 1024;
  const QString file = dir.filePath(QStringLiteral("big.bin"));
  Reader reader;
  reader.DownloadFile(Url(QStringLiteral("/big/%1").arg(kSize)), file);
  ASSERT_TRUE(WaitUntil([&] { return reader.Finished || reader.Failed; }, 60000));
  ASSERT_TRUE(reader.Finished);
  const QByteArray got = testsupport::ReadFile(file);
  ASSERT_EQ(got.size(), kSize);
  for (int i = 0; i < kSize; i += 4099) ASSERT_EQ(quint8(got[i]), i % 256) << i;
  ASSERT_FALSE(reader.Reads.isEmpty());
  EXPECT_LE(*std::max_element(reader.Reads.begin(), reader.Reads.end()), TCPSocket::kReadBlock);
}

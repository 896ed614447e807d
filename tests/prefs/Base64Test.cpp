#include "prefs/Base64.h"

#include <QList>
#include <gtest/gtest.h>

using namespace B64methods;

TEST(Base64, Rfc4648Vectors) {
  const std::pair<QByteArray, QByteArray> vectors[] = {
      {"", ""},
      {"f", "Zg==\r\n"},
      {"fo", "Zm8=\r\n"},
      {"foo", "Zm9v\r\n"},
      {"foob", "Zm9vYg==\r\n"},
      {"fooba", "Zm9vYmE=\r\n"},
      {"foobar", "Zm9vYmFy\r\n"},
  };
  for (const auto& [plain, coded] : vectors) {
    EXPECT_EQ(base64_encodeBytes(plain), coded) << plain.constData();
    EXPECT_EQ(base64_decodeBytes(coded), plain) << plain.constData();
    EXPECT_EQ(base64_decodeBytes(coded.trimmed()), plain) << plain.constData();
  }
}

TEST(Base64, LinesOf76CharactersEndedByCRLF) {
  const std::pair<int, QList<int>> cases[] = {
      {57, {76}}, {58, {76, 4}}, {114, {76, 76}}, {115, {76, 76, 4}}, {200, {76, 76, 76, 40}}};
  for (const auto& [size, lineLengths] : cases) {
    QByteArray input(size, '\0');
    for (int i = 0; i < size; ++i) input[i] = char(i * 7);
    const QByteArray coded = base64_encodeBytes(input);
    ASSERT_TRUE(coded.endsWith("\r\n")) << size;
    QList<int> lengths;
    for (const QByteArray& line : coded.chopped(2).split('\n')) {
      lengths.append(int(line.size() - (line.endsWith('\r') ? 1 : 0)));
    }
    EXPECT_EQ(lengths, lineLengths) << size;
    EXPECT_FALSE(coded.contains("\r\n\r\n"));
    EXPECT_EQ(base64_decodeBytes(coded), input) << size;
  }
}

TEST(Base64, AllByteValuesRoundTripWhateverTheLineBreaks) {
  QByteArray all;
  for (int i = 0; i < 256; ++i) all.append(char(i));
  for (int start = 0; start < 3; ++start) {
    const QByteArray input = all.mid(start);
    const QByteArray coded = base64_encodeBytes(input);
    EXPECT_EQ(base64_decodeBytes(coded), input);
    EXPECT_EQ(base64_decodeBytes(coded.chopped(2)), input);
    QByteArray loose = coded;
    loose.replace("\r\n", "\n  ");
    EXPECT_EQ(base64_decodeBytes(loose), input);
  }
}

TEST(Base64, BadInputDecodesToNothingAndPadsStopTheDecoding) {
  const std::pair<QByteArray, QByteArray> cases[] = {
      {"Z", ""},            // a lone digit makes no byte
      {"!!** \r\n\t", ""},  // nothing of the alphabet
      {"====", ""},         // pad first
      {"Z=m9v", ""},        // pad in the second place
      {"Zm9v", "foo"},      // a full group with nothing after it
      {"Zm9", "fo"},        // three digits at the end give two bytes
      {"Zg==Zm9v", "f"},    // digits after the stopping pad are ignored
      {"Zm 9\r\nv", "foo"}, // blanks and line ends anywhere are skipped
      {QByteArray("Z\0m9v", 5), "foo"},
      {"\xff\x80Zm9v\xc3\xa9", "foo"},
  };
  for (const auto& [coded, plain] : cases) {
    EXPECT_EQ(base64_decodeBytes(coded), plain) << coded.toHex().constData();
  }
}

TEST(Base64, TextIsCodedAsItsUtf8Bytes) {
  const QString text = QStringLiteral("Pässwörd ☀ 密码");
  const QString coded = base64_encode(text);
  EXPECT_EQ(coded.toLatin1(), base64_encodeBytes(text.toUtf8()));
  EXPECT_EQ(base64_decode(coded), text);
  // The reader hands over the stored text with CR LF appended.
  EXPECT_EQ(base64_decode(QStringLiteral("c2VjcmV0") + QStringLiteral("\r\n")),
            QStringLiteral("secret"));
  // Characters beyond Latin-1 are outside the alphabet and skipped.
  EXPECT_EQ(base64_decode(QStringLiteral("c2Vj☀cmV0")), QStringLiteral("secret"));
  EXPECT_EQ(base64_encode(QString()), QString());
}

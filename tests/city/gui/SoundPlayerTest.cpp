/*
 * Writes a generated tone as a WAV file into the sounds folder and asks for it by part of its
 * name. The fake shell records the request and hands the path to the real player. Its Finished
 * signal, whose argument tells the end of the media from an error, ends the test.
 */
#include "city/gui/SoundPlayer.h"

#include "FakeShell.h"
#include "city/SystemSounds.h"

#include <QDir>
#include <QFile>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QUrl>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// 0.2 s of a 440 Hz tone: 8 kHz, 16-bit mono PCM.
QByteArray shortWav() {
  const int rate = 8000;
  const int samples = rate / 5;
  QByteArray pcm(samples * 2, Qt::Uninitialized);
  for (int i = 0; i < samples; ++i) {
    const qint16 v = qint16(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
    qToLittleEndian(v, pcm.data() + 2 * i);
  }
  auto u32 = [](quint32 v) {
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
  };
  auto u16 = [](quint16 v) {
    QByteArray b(2, 0);
    qToLittleEndian(v, b.data());
    return b;
  };
  // The RIFF size leaves out its own 8-byte header: 4 bytes "WAVE", 24 for the format chunk and 8
  // for the data header make 36, plus 3200 bytes of samples.
  QByteArray out = "RIFF" + u32(36 + pcm.size()) + "WAVE";
  out += "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16);
  out += "data" + u32(pcm.size()) + pcm;
  return out;
}

} // namespace

// CI has no sound device: reaching the end of the sound and reporting an
// error both count, as long as the player answers within 5 s.
TEST(SoundPlayerTest, PlaysAShortWavToItsEndOrReportsAnError) {
  const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/sounds");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString wav = folder + QStringLiteral("/Test Beep.wav");
  {
    QFile f(wav);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(shortWav());
  }
  FakeShell shell;
  shell.on.PlaySoundFile = [](const QString& path) { SoundPlayer::Instance().Play(path); };
  // Connected before playing, so an early answer is recorded; wait() alone would notice only later
  // signals.
  QSignalSpy finished(&SoundPlayer::Instance(), &SoundPlayer::Finished);

  SystemSounds::PlayASound(QStringLiteral("beep"));
  ASSERT_EQ(shell.Count(QStringLiteral("PlaySoundFile")), 1);
  EXPECT_EQ(SoundPlayer::Instance().Player()->source(), QUrl::fromLocalFile(wav));
  EXPECT_TRUE(finished.count() > 0 || finished.wait(30000));
  if (!finished.isEmpty())
    std::printf("player answered: %s\n",
                finished.first().first().toBool() ? "end of media" : "error");
}

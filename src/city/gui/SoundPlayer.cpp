/*
 * Plays local sound files through one QMediaPlayer and reports how each ended. Instance() hands
 * out the shared object, Play() gives it a file, and the two connections made in the constructor
 * turn the player's status and error signals into Finished.
 */
#include "city/gui/SoundPlayer.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

namespace {
// Goes null when the application object deletes the player, so Instance() tests a cleared pointer,
// not a dangling one.
QPointer<SoundPlayer> g_player;
} // namespace

SoundPlayer::SoundPlayer(QObject* parent)
    : QObject(parent), m_player(new QMediaPlayer(this)), m_output(new QAudioOutput(this)) {
  m_player->setAudioOutput(m_output);
  connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
    if (s == QMediaPlayer::EndOfMedia) Q_EMIT Finished(true);
    if (s == QMediaPlayer::InvalidMedia) Q_EMIT Finished(false);
  });
  connect(m_player, &QMediaPlayer::errorOccurred, this,
          [this](QMediaPlayer::Error error, const QString&) {
            // Invalid media is reported by its status as well; say it once.
            if (error != QMediaPlayer::NoError &&
                m_player->mediaStatus() != QMediaPlayer::InvalidMedia)
              Q_EMIT Finished(false);
          });
}

SoundPlayer& SoundPlayer::Instance() {
  if (!g_player) g_player = new SoundPlayer(QCoreApplication::instance());
  return *g_player;
}

void SoundPlayer::Play(const QString& path) {
  m_player->stop();
  m_player->setSource(QUrl::fromLocalFile(path));
  m_player->play();
}

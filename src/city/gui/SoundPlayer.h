#pragma once
// Plays the city's event sounds with Qt Multimedia. One player serves the
// whole program: a new sound replaces the one playing. The program's shell
// puts it behind Shell::PlaySoundFile, which the widget-free sound search
// calls.

#include <QObject>
#include <QString>

class QAudioOutput;
class QMediaPlayer;

class SoundPlayer : public QObject {
  Q_OBJECT
public:
  // The one player, made on first use as a child of the application object so
  // that it goes before the application does. Needs a Qt application object.
  static SoundPlayer& Instance();

  void Play(const QString& path);
  QMediaPlayer* Player() const { return m_player; }

Q_SIGNALS:
  // The sound reached its end (true) or could not be played (false).
  void Finished(bool played);

private:
  explicit SoundPlayer(QObject* parent);
  QMediaPlayer* m_player = nullptr;
  QAudioOutput* m_output = nullptr;
};

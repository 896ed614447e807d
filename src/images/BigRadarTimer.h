#pragma once
// The viewers' frame timer control: the framework's timer with the index and
// owner window of a window's control. The radar viewer registers it as
// "BigRadarTimer", the image viewer as "BigImageTimer"; the owner binds its
// action() to its tick handler.

#include "platform/Timer.h"

#include <QObject>
#include <QPointer>

class BigRadarTimer : public Timer {
  Q_OBJECT
public:
  // Off, 1000 ms, registered under `name`.
  explicit BigRadarTimer(const QString& name = QStringLiteral("BigRadarTimer"),
                         QObject* parent = nullptr);

  void Constructor() {}
  void _SetWindow(QObject* window) { ownerWindow = window; }
  QObject* Window() const { return ownerWindow; }
  int _Index() const { return Index; }
  void _SetIndex(int value) { Index = value; }

  int Index = 0;
  // Cleared by itself when the window goes.
  QPointer<QObject> ownerWindow;
};

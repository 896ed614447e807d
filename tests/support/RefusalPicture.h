#pragma once
// A picture of a window beside the refusal message it shows, for a person to
// look at: the message box is a window of its own, so the two grabs are put
// side by side.

#include "TestSupport.h"
#include "platform/gui/NumberField.h"

#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <algorithm>

namespace testsupport {

// The refusal box the window shows, or null.
inline QMessageBox* RefusalBox(QWidget* window) {
  return window->findChild<QMessageBox*>(QString::fromLatin1(NumberField::kRefusalName));
}

inline bool SaveWithRefusal(QWidget* window, const QString& name) {
  const QPixmap shot = window->grab();
  QMessageBox* box = RefusalBox(window);
  const QPixmap message = box ? box->grab() : QPixmap();
  QPixmap both(shot.width() + message.width() + 12, std::max(shot.height(), message.height()));
  both.fill(Qt::darkGray);
  QPainter p(&both);
  p.drawPixmap(0, 0, shot);
  p.drawPixmap(shot.width() + 12, 0, message);
  p.end();
  return both.save(OutputPath(name));
}

} // namespace testsupport

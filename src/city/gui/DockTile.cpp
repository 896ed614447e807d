#include "city/gui/DockTile.h"

#include "app/Resources.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>

namespace {
QPointer<DockTile> g_tile;
} // namespace

DockTile::DockTile(QObject* parent) : QObject(parent), m_tray(new QSystemTrayIcon(this)) {
  m_tray->setToolTip(QCoreApplication::applicationName());
  showPicture(Resources::ProgramIcon(QSize(128, 128)));
  connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    if (why == QSystemTrayIcon::Trigger && m_click) m_click();
  });
}

DockTile& DockTile::Instance() {
  if (!g_tile) g_tile = new DockTile(QCoreApplication::instance());
  return *g_tile;
}

void DockTile::SetPicture(const QImage& picture) {
  if (picture.isNull()) {
    Reset();
    return;
  }
  showPicture(picture);
}

void DockTile::SetClickAction(std::function<void()> action) { m_click = std::move(action); }

void DockTile::Reset() { showPicture(Resources::ProgramIcon(QSize(128, 128))); }

void DockTile::showPicture(const QImage& picture) {
  m_picture = picture;
  m_tray->setIcon(QIcon(QPixmap::fromImage(picture)));
  // Desktops without a tray have nowhere to show it; the picture is kept so
  // a tray that appears later gets the current one.
  if (QSystemTrayIcon::isSystemTrayAvailable()) m_tray->show();
}

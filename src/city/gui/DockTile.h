#pragma once
// The application's tile: one tray icon whose icon is the home city's Dock
// picture, or the program icon. The program's shell puts it behind
// Shell::SetDockTile and ResetDockTile, which the widget-free city code calls.

#include <QImage>
#include <QObject>
#include <functional>

class QSystemTrayIcon;

class DockTile : public QObject {
  Q_OBJECT
public:
  // The one tile, made on first use as a child of the application object.
  // Needs a Qt GUI application object.
  static DockTile& Instance();

  void SetPicture(const QImage& picture);
  void Reset();
  // What a left click on the icon does (the program's reopen event); the
  // program hands it down. The right click keeps the icon's menu.
  void SetClickAction(std::function<void()> action);

  // What the tile shows now (the program icon after a reset).
  const QImage& Picture() const { return m_picture; }
  QSystemTrayIcon* TrayIcon() const { return m_tray; }

private:
  explicit DockTile(QObject* parent);
  void showPicture(const QImage& picture);

  QSystemTrayIcon* m_tray = nullptr;
  QImage m_picture;
  std::function<void()> m_click;
};

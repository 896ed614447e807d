// Saves a picture of the X server's whole root window: what a person would
// see on that display. Usage: RootGrab out.png (DISPLAY names the server).
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  if (argc < 2) return 2;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 3;
  return screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1])) ? 0 : 4;
}

// The floor of the start-up benchmark: the least a Qt Widgets program does
// to show one window, measured the same way as the program.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Floor"));
  window.resize(400, 300);
  window.show();
  return app.exec();
}

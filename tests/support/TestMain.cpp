// The main of every test program: the offscreen platform, a private
// temporary HOME and XDG folders, a Qt application object and the App state.

#include "TestSupport.h"
#include "app/App.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

#ifdef STRATOVANE_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {
std::unique_ptr<App> g_app;
} // namespace

void testsupport::WithoutApp(const std::function<void()>& body) {
  g_app.reset();
  body();
  g_app = std::make_unique<App>();
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/stratovane-test-XXXXXX"));
  if (!home.isValid()) return 2;
  const QByteArray h = home.path().toLocal8Bit();
  qputenv("HOME", h);
  qputenv("XDG_CONFIG_HOME", h + "/.config");
  qputenv("XDG_STATE_HOME", h + "/.local/state");
  qputenv("XDG_DATA_HOME", h + "/.local/share");
  qputenv("XDG_CACHE_HOME", h + "/.cache");
  // Keeps Qt from warning about an unset runtime folder.
  qputenv("XDG_RUNTIME_DIR", h + "/runtime");
  QDir().mkpath(home.path() + QStringLiteral("/runtime"));
  QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

  TestApplication application(argc, argv);
  g_app = std::make_unique<App>();
  const int rc = RUN_ALL_TESTS();
  g_app.reset();
  return rc;
}

// Quit with the program's real windows: the windows open when Quit begins are
// the ones the next start opens, whichever other windows are open too.

#include "TestSupport.h"
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "city/CityWindowInterface.h"
#include "city/cCity.h"
#include "citysetup/CityManagerCommands.h"
#include "images/ImageStuff.h"
#include "images/gui/wBigImage.h"
#include "platform/CredentialStore.h"
#include "preferences/Preferences.h"
#include "prefs/prefFileItem.h"
#include "program/gui/ProgramShell.h"
#include "windows/gui/MiniWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

enum class Mini { None, Floating, NonFloating };

struct WindowSet {
  bool city = false;
  Mini mini = Mini::None;
  bool cityManager = false;
};

QString PrefPath() {
  return QDir(prefFileItem::PreferencesFolder()).filePath(prefFileItem::DefaultFileName());
}

// The fixture file with every service pointed at a closed local port, so that
// nothing the start-up asks for leaves the machine.
QByteArray LocalFixture() {
  QString text = QString::fromUtf8(
      testsupport::ReadFile(testsupport::FixturePath(QStringLiteral("prefs/program-quit.prefs"))));
  static const QRegularExpression host(QStringLiteral("\r(\\w+Host)=[^\r]*"));
  text.replace(host, QStringLiteral("\r\\1=127.0.0.1:9"));
  static const QRegularExpression site(QStringLiteral("\r(VerCheckSite\\d)=[^\r]*"));
  text.replace(site, QStringLiteral("\r\\1=127.0.0.1:9/ver.txt"));
  // Every window closed, so that each row opens just its own.
  text.replace(QStringLiteral("\rVisible=TRUE"), QStringLiteral("\rVisible=FALSE"));
  return text.toUtf8();
}

QString Value(const QByteArray& file, const QString& section, const QString& key) {
  bool in = false;
  for (const QString& line : QString::fromUtf8(file).split(QLatin1Char('\r'))) {
    if (line.startsWith(QLatin1Char('[')))
      in = line == QLatin1Char('[') + section + QLatin1Char(']');
    else if (in && line.startsWith(key + QLatin1Char('=')))
      return line.mid(key.size() + 1);
  }
  return QString();
}

bool Shown(QWidget* w) { return w && w->isVisible(); }

// The program's own shell, except that Quit leaves the test's event loop
// running and no alert may come up.
class TestShell : public ProgramShell {
public:
  void QuitApplication() override {}
  void ShowAlert(const QString& m, const QString& e) override {
    ADD_FAILURE() << "alert: " << m.toStdString() << " " << e.toStdString();
  }
};

class QuitKeepsTheWindows : public ::testing::Test {
protected:
  void SetUp() override {
    CredentialStore::SetInstance(std::make_unique<MemoryCredentialStore>());
    m_previous = App::Instance().SwapShell(&m_shell);
    QDir().mkpath(prefFileItem::PreferencesFolder());
  }
  void TearDown() override {
    CloseEverything();
    App::Instance().SwapShell(m_previous);
    CredentialStore::SetInstance(nullptr);
  }

  // A start as the program makes it, on the file as it stands.
  void Start() {
    CloseEverything();
    App& app = App::Instance();
    app.PrefsLoaded = false;
    app.QuitBegun = false;
    GlobalStuff::DidQuitMenu = false;
    GlobalStuff::CMVisible = false;
    app.Event_Open();
    ASSERT_TRUE(app.PrefsLoaded);
  }
  static void CloseEverything() {
    // Closed as at a quit, so that no window records anything.
    GlobalStuff::DidQuitMenu = true;
    QApplication::closeAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    App& app = App::Instance();
    for (const auto& city : app.arrCity)
      if (city) city->Retire();
    app.arrCity.clear();
    Preferences::Reset();
  }

  static WindowSet OpenNow() {
    WindowSet set;
    App& app = App::Instance();
    set.city = !app.arrCity.isEmpty() &&
               Shown(dynamic_cast<QWidget*>(app.arrCity.first()->NewCityPTR.get()));
    if (Shown(dynamic_cast<QWidget*>(GlobalStuff::FloatPTR.get())))
      set.mini = Mini::Floating;
    else if (Shown(dynamic_cast<QWidget*>(GlobalStuff::NonFloatPTR.get())))
      set.mini = Mini::NonFloating;
    set.cityManager = Shown(dynamic_cast<QWidget*>(GlobalStuff::CityManagerPTR.get()));
    return set;
  }

  TestShell m_shell;
  Shell* m_previous = nullptr;
};

} // namespace

TEST_F(QuitKeepsTheWindows, TheNextStartOpensWhatWasOpenAtQuit) {
  struct Row {
    const char* name;
    WindowSet open;
    bool imageManager;
    bool imageViewer;
  };
  const WindowSet all{true, Mini::Floating, true};
  const Row rows[] = {
      {"city, floating mini window, City Manager", all, false, false},
      {"the same with the Image Manager", all, true, false},
      {"the same with the Image Manager and an image viewer", all, true, true},
      {"the same with an image viewer", all, false, true},
      {"non-floating mini window, Image Manager", {false, Mini::NonFloating, false}, true, false},
      {"city and City Manager, Image Manager", {true, Mini::None, true}, true, false},
      {"nothing but the Image Manager", {false, Mini::None, false}, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    {
      QFile file(PrefPath());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(LocalFixture());
    }
    Start();
    App& app = App::Instance();
    ASSERT_EQ(app.arrCity.size(), 1);
    ASSERT_EQ(OpenNow().city, false) << "the fixture starts with every window closed";
    if (row.open.city) app._CitiesWindow_Action(0);
    if (row.open.mini == Mini::Floating) app._DoFloat_Action();
    if (row.open.mini == Mini::NonFloating) app._DoNonFloat_Action();
    if (row.open.cityManager) app._CitiesCityManager_Action();
    if (row.imageManager) app._mImageManager_Action();
    if (row.imageViewer) {
      ASSERT_TRUE(wBigImage::OpenFor(ImageStuff::arrImage.first()));
    }
    const WindowSet before = OpenNow();
    ASSERT_EQ(before.city, row.open.city);
    ASSERT_EQ(before.mini, row.open.mini);
    ASSERT_EQ(before.cityManager, row.open.cityManager);

    app._FileQuit_Action();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QByteArray saved = testsupport::ReadFile(PrefPath());
    EXPECT_EQ(Value(saved, QStringLiteral("City0"), QStringLiteral("WindowState")),
              row.open.city ? QStringLiteral("visible") : QStringLiteral("invisible"));
    EXPECT_EQ(Value(saved, QStringLiteral("Floater"), QStringLiteral("Visible")),
              row.open.mini != Mini::None ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    EXPECT_EQ(Value(saved, QStringLiteral("CityManager"), QStringLiteral("Visible")),
              row.open.cityManager ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));

    Start();
    const WindowSet after = OpenNow();
    EXPECT_EQ(after.city, row.open.city);
    EXPECT_EQ(after.mini, row.open.mini);
    EXPECT_EQ(after.cityManager, row.open.cityManager);
  }
}

// A damaged file is told of once, in a message that waits for nobody: the
// start goes on, and the quit closes it and saves as usual.
TEST_F(QuitKeepsTheWindows, ADamagedFileIsToldOfWithoutWaiting) {
  const auto notice = [] {
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QStringLiteral("DamagedPreferencesNotice") && w->isVisible())
        found = w;
    return qobject_cast<QMessageBox*>(found);
  };
  {
    QFile file(PrefPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(LocalFixture().replace("[System]", "[Sy$tem]"));
  }
  Start();
  ASSERT_EQ(App::Instance().arrCity.size(), 1);
  // It comes up once the start-up has shown its windows.
  QCoreApplication::sendPostedEvents();
  QMessageBox* box = notice();
  for (int i = 0; i < 50 && !box; ++i) {
    QTest::qWait(10);
    box = notice();
  }
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->isModal());
  EXPECT_EQ(box->text(), Preferences::DamageNotice());
  EXPECT_TRUE(box->text().contains(PrefPath())) << box->text().toStdString();

  App::Instance()._FileQuit_Action();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(notice(), nullptr);
  Start();
  EXPECT_EQ(notice(), nullptr) << "the saved file is whole";
}

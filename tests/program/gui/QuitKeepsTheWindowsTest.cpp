// Quit with the program's real windows: the windows open when Quit begins are
// the ones the next start opens, whichever other windows are open too, in the
// state and at the place they had.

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
#include <QWindow>
#include <gtest/gtest.h>

// Positions read as positions in a failure.
void PrintTo(const QPoint& p, std::ostream* os) { *os << "(" << p.x() << ", " << p.y() << ")"; }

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

// The file with `key` of `section` set to `value`.
QByteArray WithValue(const QByteArray& file, const QString& section, const QString& key,
                     const QString& value) {
  QStringList lines = QString::fromUtf8(file).split(QLatin1Char('\r'));
  bool in = false;
  for (QString& line : lines) {
    if (line.startsWith(QLatin1Char('[')))
      in = line == QLatin1Char('[') + section + QLatin1Char(']');
    else if (in && line.startsWith(key + QLatin1Char('=')))
      line = key + QLatin1Char('=') + value;
  }
  return lines.join(QLatin1Char('\r')).toUtf8();
}

// The fixture with a second city, Grand Rapids, beside the home city.
QByteArray TwoCities() {
  const QString text = QString::fromUtf8(LocalFixture());
  const qsizetype from = text.indexOf(QStringLiteral("[City0]"));
  const qsizetype to = text.indexOf(QStringLiteral("[Floater]"));
  QString second = text.mid(from, to - from);
  second.replace(QStringLiteral("[City0]"), QStringLiteral("[City1]"));
  second.replace(QStringLiteral("miz050|KMKG|Muskegon, MI|KGRR|GRR|MIC121"),
                 QStringLiteral("miz072|KGRR|Grand Rapids, MI|KGRR|GRR|MIC081"));
  second.replace(QStringLiteral("\rHomeCity=TRUE"), QStringLiteral("\rHomeCity=FALSE"));
  second.replace(QStringLiteral("\rCityNumber=0"), QStringLiteral("\rCityNumber=1"));
  QString result = text.left(to) + second + text.mid(to);
  result.replace(QStringLiteral("\rCityCount=0"), QStringLiteral("\rCityCount=1"));
  return result.toUtf8();
}

bool Shown(QWidget* w) { return w && w->isVisible(); }

// Notes, for every window the window system is asked to show, whether it was
// minimised by then: a window minimised only after it shows races the
// window manager, which may still be taking it in.
class ShowWatch : public QObject {
public:
  ShowWatch() { QCoreApplication::instance()->installEventFilter(this); }
  ~ShowWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
  QHash<QString, bool> minimisedAtShow;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* window = qobject_cast<QWindow*>(watched))
        minimisedAtShow[window->title()] = window->windowStates().testFlag(Qt::WindowMinimized);
    return false;
  }
};

// A viewer's frame requests that never answer: what its loader asks for is
// under way until the viewer ends it.
class HeldFrames : public ImageFrameRequests {
public:
  void GetRadarPict() override {}
  void GetRadarGIF(const QString&) override {}
  void GetGOESHTTP() override {}
  void GetGOESPict() override {}
  void AbortThis() override { ++*aborts; }
  std::shared_ptr<int> aborts;
};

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
    wBigImage::MakeFrameSocket = nullptr;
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
    // The windows the file keeps open come on the next turns of the loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.OpeningStoredWindows(); }, 30000));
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
    // The viewer of the radar image, its animation loading: the quit ends
    // that download (a real one would take its temporary file with it).
    auto aborts = std::make_shared<int>(0);
    wBigImage::MakeFrameSocket = [aborts](wBigImage&) {
      auto socket = std::make_unique<HeldFrames>();
      socket->aborts = aborts;
      return socket;
    };
    if (row.imageViewer) {
      ASSERT_GE(ImageStuff::arrImage.size(), 2);
      ASSERT_EQ(ImageStuff::arrImage.at(1)->Type, QStringLiteral("radar"));
      wBigImage* viewer = wBigImage::OpenFor(ImageStuff::arrImage.at(1));
      ASSERT_TRUE(viewer);
      viewer->pbAnimate_Action();
      ASSERT_TRUE(viewer->Playback().Animating);
    }
    const WindowSet before = OpenNow();
    ASSERT_EQ(before.city, row.open.city);
    ASSERT_EQ(before.mini, row.open.mini);
    ASSERT_EQ(before.cityManager, row.open.cityManager);

    app._FileQuit_Action();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(*aborts, row.imageViewer ? 1 : 0);
    wBigImage::MakeFrameSocket = nullptr;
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
  QMessageBox* box = nullptr;
  EXPECT_TRUE(QTest::qWaitFor([&] { return (box = notice()) != nullptr; }, 30000));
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

// A minimised city window comes back minimised, and is minimised before it is
// shown, whatever else the start shows; the file keeps it minimised.
TEST_F(QuitKeepsTheWindows, AMinimisedCityWindowStaysMinimised) {
  struct Row {
    const char* name;
    bool home;
    bool mini;
    bool cityManager;
  };
  const Row rows[] = {
      {"the home city's window hidden, nothing else", false, false, false},
      {"the home city's window hidden, the mini window and the City Manager", false, true, true},
      {"the home city's window shown", true, false, false},
  };
  const QString title = QStringLiteral("Grand Rapids, MI");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    {
      QFile file(PrefPath());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(TwoCities());
    }
    Start();
    App& app = App::Instance();
    ASSERT_EQ(app.arrCity.size(), 2);
    ASSERT_EQ(app.arrCity.at(1)->Title, title);
    app._CitiesWindow_Action(1);
    auto* window = dynamic_cast<QWidget*>(app.arrCity.at(1)->NewCityPTR.get());
    ASSERT_NE(window, nullptr);
    window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }, 20000));
    if (row.home) app._CitiesWindow_Action(0);
    if (row.mini) app._DoFloat_Action();
    if (row.cityManager) app._CitiesCityManager_Action();
    app._FileQuit_Action();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QByteArray saved = testsupport::ReadFile(PrefPath());
    ASSERT_EQ(Value(saved, QStringLiteral("City1"), QStringLiteral("WindowState")),
              QStringLiteral("docked"));
    ASSERT_EQ(Value(saved, QStringLiteral("City0"), QStringLiteral("WindowState")),
              row.home ? QStringLiteral("visible") : QStringLiteral("invisible"));

    for (int start = 0; start < 2; ++start) {
      SCOPED_TRACE(start == 0 ? "first start" : "second start");
      ShowWatch watch;
      Start();
      ASSERT_EQ(app.arrCity.size(), 2);
      window = dynamic_cast<QWidget*>(app.arrCity.at(1)->NewCityPTR.get());
      ASSERT_NE(window, nullptr);
      ASSERT_TRUE(watch.minimisedAtShow.contains(title));
      EXPECT_TRUE(watch.minimisedAtShow.value(title)) << "shown before it was minimised";
      // Whatever the start-up does after it, the window stays down.
      QTest::qWait(50);
      QCoreApplication::sendPostedEvents();
      EXPECT_TRUE(window->isMinimized());
      EXPECT_TRUE(window->isVisible()) << "minimised, not hidden";
      EXPECT_EQ(Shown(dynamic_cast<QWidget*>(app.arrCity.at(0)->NewCityPTR.get())), row.home);
      EXPECT_EQ(OpenNow().mini != Mini::None, row.mini);
      EXPECT_EQ(OpenNow().cityManager, row.cityManager);
      app._FileQuit_Action();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      saved = testsupport::ReadFile(PrefPath());
      EXPECT_EQ(Value(saved, QStringLiteral("City1"), QStringLiteral("WindowState")),
                QStringLiteral("docked"));
    }
  }
}

// Each window comes back where it was: a stored position to the same pixel
// (the content's top left for a city window, the frame's for the City Manager
// and the mini window), and a window with none keeps the place it first
// opened at. The file holds the same positions after every restart.
TEST_F(QuitKeepsTheWindows, WindowsComeBackWhereTheyWere) {
  struct Places {
    QPoint city;    // content
    QPoint manager; // frame
    QPoint mini;    // frame
  };
  struct Row {
    const char* name;
    bool stored;
    bool floating;
    Places places;
  };
  const Row rows[] = {
      {"stored positions", true, true, {{40, 100}, {380, 60}, {650, 420}}},
      {"stored positions, the non-floating mini window",
       true,
       false,
       {{40, 100}, {380, 60}, {650, 420}}},
      {"no positions yet: the windows cascade", false, true, {{0, 0}, {0, 0}, {0, 0}}},
  };
  const auto cityWindow = [] {
    return dynamic_cast<QWidget*>(App::Instance().arrCity.first()->NewCityPTR.get());
  };
  const auto manager = [] { return dynamic_cast<QWidget*>(GlobalStuff::CityManagerPTR.get()); };
  const auto mini = [] {
    QWidget* floating = dynamic_cast<QWidget*>(GlobalStuff::FloatPTR.get());
    return floating ? floating : dynamic_cast<QWidget*>(GlobalStuff::NonFloatPTR.get());
  };
  const auto filed = [](const QByteArray& file, const char* section) {
    return QPoint(Value(file, QString::fromLatin1(section), QStringLiteral("Left")).toInt(),
                  Value(file, QString::fromLatin1(section), QStringLiteral("Top")).toInt());
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QByteArray text = LocalFixture();
    const auto place = [&](const char* section, QPoint at) {
      text = WithValue(text, QString::fromLatin1(section), QStringLiteral("Left"),
                       QString::number(at.x()));
      text = WithValue(text, QString::fromLatin1(section), QStringLiteral("Top"),
                       QString::number(at.y()));
    };
    place("City0", row.places.city);
    place("CityManager", row.places.manager);
    place("Floater", row.places.mini);
    text = WithValue(text, QStringLiteral("City0"), QStringLiteral("WindowState"),
                     QStringLiteral("visible"));
    text = WithValue(text, QStringLiteral("CityManager"), QStringLiteral("Visible"),
                     QStringLiteral("TRUE"));
    text = WithValue(text, QStringLiteral("Floater"), QStringLiteral("Visible"),
                     QStringLiteral("TRUE"));
    text = WithValue(text, QStringLiteral("System"), QStringLiteral("ShouldFloat"),
                     row.floating ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    {
      QFile file(PrefPath());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(text);
    }

    std::optional<Places> first;
    QByteArray firstFile;
    std::pair<QPoint, QPoint> firstContent;
    for (int start = 0; start < 3; ++start) {
      SCOPED_TRACE(testing::Message() << "start " << start + 1);
      Start();
      QWidget* city = cityWindow();
      ASSERT_TRUE(Shown(city) && Shown(manager()) && Shown(mini()));
      ASSERT_EQ(bool(GlobalStuff::FloatPTR), row.floating);
      QCoreApplication::sendPostedEvents();
      const Places now{city->geometry().topLeft(), manager()->frameGeometry().topLeft(),
                       mini()->frameGeometry().topLeft()};
      const std::pair<QPoint, QPoint> content{manager()->geometry().topLeft(),
                                              mini()->geometry().topLeft()};
      if (row.stored) {
        EXPECT_EQ(now.city, row.places.city);
        EXPECT_EQ(now.manager, row.places.manager);
        EXPECT_EQ(now.mini, row.places.mini);
      }
      if (first) {
        EXPECT_EQ(now.city, first->city);
        EXPECT_EQ(now.manager, first->manager);
        EXPECT_EQ(now.mini, first->mini);
        // The content stays put too, not only the frame.
        EXPECT_EQ(content, firstContent);
      }
      App::Instance()._FileQuit_Action();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      const QByteArray saved = testsupport::ReadFile(PrefPath());
      // What was shown is what is saved.
      EXPECT_EQ(filed(saved, "City0"), now.city);
      EXPECT_EQ(filed(saved, "CityManager"), now.manager);
      EXPECT_EQ(filed(saved, "Floater"), now.mini);
      if (!first) {
        first = now;
        firstFile = saved;
        firstContent = content;
      } else {
        EXPECT_EQ(filed(saved, "City0"), filed(firstFile, "City0"));
        EXPECT_EQ(filed(saved, "CityManager"), filed(firstFile, "CityManager"));
        EXPECT_EQ(filed(saved, "Floater"), filed(firstFile, "Floater"));
      }
    }
  }
}

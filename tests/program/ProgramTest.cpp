/*
 * Drives the program's start, close, quit and menu commands through app(), with a fake shell in
 * place of the windows. A hook set on shell.on runs inside the command under test, so it can both
 * record the call and check the program's state at that moment. The fixture's own hooks and its
 * download starter append to Events, whose order or content several tests compare. Much of the
 * state is global, so SetUp puts it back to known values and TearDown drops the hooks.
 */
#include "../city/CityTestSupport.h"
#include "FakeShell.h"
#include "TestSupport.h"
#include "app/AppTimer.h"
#include "app/MoonSock.h"
#include "app/ServiceHosts.h"
#include "city/CityTimer.h"
#include "images/ImageStuff.h"
#include "platform/CredentialStore.h"
#include "preferences/Preferences.h"
#include "prefs/prefFileItem.h"
#include "program/Lifetime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kCity = QStringLiteral("miz050|KMKG|Muskegon, MI|KGRR|GRR|MIC121");

// A dial-up link whose status the test sets through Up. PPPConnect does nothing, so a link that is
// down stays down until the test raises it, and hang-ups are counted.
class RecordingLink : public DialUp {
public:
  int PPPStatus() override { return Up ? kLinkUp : 0; }
  void PPPConnect(bool) override {}
  void PPPDisconnect() override { ++Disconnects; }
  bool Up = true;
  int Disconnects = 0;
};

// The program's start-up, shut-down and commands with recording hooks.
class ProgramTest : public CityTest {
protected:
  // The base fixture goes first, then the globals that a former test may have changed. Credentials
  // go to a store in memory for the length of the test.
  void SetUp() override {
    CityTest::SetUp();
    CredentialStore::SetInstance(std::make_unique<MemoryCredentialStore>());
    Events.clear();
    GlobalStuff::CMVisible = false;
    GlobalStuff::UpdAppStart = false;
    GlobalStuff::AutoImageDL = false;
    // Start-up makes both timers. Null here lets a test tell a timer made by its own Event_Open
    // from one left over.
    GlobalStuff::AppTimerPTR = nullptr;
    GlobalStuff::MoonTimerPTR = nullptr;
    GlobalStuff::PrefFile.reset();
    GlobalStuff::DidQuitMenu = false;
    app().PrefsLoaded = false;
    app().QuitBegun = false;
    GlobalStuff::FloatIndexTowCity = 0;
    GlobalStuff::ShouldFloat = false;
    // Any value but -1 would do: the start-up test expects to find -1 afterwards.
    ImageStuff::ImageDLNumber = 5;
    shell.on.ResetDockTile = [this] { Events << QStringLiteral("dock"); };
    shell.on.OpenCityManager = [this] { Events << QStringLiteral("city manager"); };
    shell.on.StartScriptingService = [this] { Events << QStringLiteral("scripting"); };
    shell.on.MakeErrorWindow = [this]() -> ErrorWindowInterface* {
      Events << QStringLiteral("error window");
      return nullptr;
    };
    // A city's request ends here: its trackingIndex goes into Events as text, so index 3 reads
    // "download 3", and the returned Download stands for the transfer.
    CityRequests::SetStarter([this](const CityRequest& r) -> std::unique_ptr<CityDownload> {
      Events << QStringLiteral("download ") + QString::number(r.trackingIndex);
      return std::make_unique<CapturedRequests::Download>(std::make_shared<bool>(false));
    });
    testsupport::ClearLog();
  }
  void TearDown() override {
    // A test's answers may hold its locals: only the city windows' maker
    // outlives it.
    auto make = std::move(shell.on.MakeCityWindow);
    shell.on = {};
    shell.on.MakeCityWindow = std::move(make);
    // The starter captures this, so it has to go before the fixture does.
    CityRequests::SetStarter({});
    CredentialStore::SetInstance(nullptr);
    CityTest::TearDown();
  }

  QStringList Events;
};

} // namespace

TEST_F(ProgramTest, OpenRunsItsStepsInOrder) {
  GlobalStuff::CMVisible = true;
  GlobalStuff::UpdAppStart = true;
  // From here to DidQuitMenu the values are the opposite of what start-up should leave, so a reset
  // that does not happen shows.
  GlobalStuff::VersionChecked = true;
  GlobalStuff::VerText = QStringLiteral("9.9");
  app().SVStartedConnection = true;
  app().PrefsOnline = true;
  GlobalStuff::DidQuitMenu = true;
  // Runs in the middle of Event_Open, so its checks catch flags cleared too late, which a look
  // after the return would miss. The cities made here stand in for those a real read would add.
  shell.on.ReadPref = [this] {
    // The folders and the store exist before the preferences are read.
    Events << QStringLiteral("read");
    EXPECT_FALSE(app().RadarFI.isEmpty());
    EXPECT_TRUE(GlobalStuff::PrefFile);
    EXPECT_FALSE(app().SVStartedConnection);
    EXPECT_FALSE(app().PrefsOnline);
    EXPECT_FALSE(GlobalStuff::DidQuitMenu);
    MakeCity(kCity, 0);
    MakeCity(kCity, 1);
    app().CalcAppUpdateDate();
  };
  app().Event_Open();
  ASSERT_GE(Events.size(), 5);
  EXPECT_EQ(Events.mid(0, 3), QStringList({QStringLiteral("dock"), QStringLiteral("read"),
                                           QStringLiteral("city manager")}));
  // Both cities start (the version file first, as the check was reset).
  EXPECT_EQ(Events.count(QStringLiteral("download 0")), 2);
  EXPECT_EQ(Events.last(), QStringLiteral("scripting"));
  // Taken with the next line, which requires an empty VerText, this one requires VersionChecked to
  // be false.
  EXPECT_FALSE(GlobalStuff::VerText.isEmpty() && GlobalStuff::VersionChecked);
  EXPECT_TRUE(GlobalStuff::VerText.isEmpty());
  EXPECT_EQ(ImageStuff::ImageDLNumber, -1);

  ASSERT_NE(GlobalStuff::MoonTimerPTR, nullptr);
  EXPECT_EQ(GlobalStuff::MoonTimerPTR->Period(), 14400000);
  EXPECT_EQ(GlobalStuff::MoonTimerPTR->GetMode(), Timer::ModeMultiple);
  EXPECT_TRUE(GlobalStuff::MoonTimerPTR->IsActive());
  ASSERT_NE(GlobalStuff::AppTimerPTR, nullptr);
  EXPECT_EQ(GlobalStuff::AppTimerPTR->Period(), 60000);
  EXPECT_EQ(GlobalStuff::AppTimerPTR->GetMode(), Timer::ModeMultiple);
  EXPECT_TRUE(GlobalStuff::AppTimerPTR->IsActive());
  EXPECT_TRUE(testsupport::LogContents().isEmpty()) << testsupport::LogContents().toStdString();
}

TEST_F(ProgramTest, TheVersionCheckAsksTheLocationsTheFileNames) {
  // SetUp does not restore these two, so the test puts them back by hand at the end.
  const QString saved[] = {GlobalStuff::VerCheckSite0, GlobalStuff::VerCheckSite1};
  GlobalStuff::VerCheckedIndex = 1;
  // The sites change while the preferences are read, so VerCheckSites matches them only if it is
  // built after the read.
  shell.on.ReadPref = [] {
    GlobalStuff::VerCheckSite0 = QStringLiteral("127.0.0.1:1/ver.txt");
    GlobalStuff::VerCheckSite1 = QStringLiteral("127.0.0.1:2/ver.txt");
  };
  app().Event_Open();
  EXPECT_EQ(GlobalStuff::VerCheckSites, QStringList({QStringLiteral("127.0.0.1:1/ver.txt"),
                                                     QStringLiteral("127.0.0.1:2/ver.txt")}));
  EXPECT_EQ(GlobalStuff::VerCheckedIndex, 0);
  EXPECT_FALSE(GlobalStuff::VersionChecked);
  GlobalStuff::VerCheckSite0 = saved[0];
  GlobalStuff::VerCheckSite1 = saved[1];
}

TEST_F(ProgramTest, TheFirstStartTakesTheOffsetFromTheComputer) {
  // A machine on UTC and one east of it: never the built-in -300 minutes.
  for (const int zone : {0, 60}) {
    Clock::Set(2007, 3, 14, 10, 37, 25, zone);
    // Without its file the program is at a first start again. Cities and windows of the former
    // pass go as well, so both passes begin alike.
    QFile::remove(
        QDir(prefFileItem::PreferencesFolder()).filePath(prefFileItem::DefaultFileName()));
    for (const auto& city : app().arrCity) city->Retire();
    app().arrCity.clear();
    Windows.clear();
    GlobalStuff::UTCOffset = 12345;
    QList<int> offsetAtWindow;
    auto make = shell.on.MakeCityWindow;
    // Wraps the fixture's maker to note the offset at the moment a window is made. A value
    // corrected only after that would still pass the UTCOffset check but fail the list's.
    shell.on.MakeCityWindow = [&](cCity& city) {
      offsetAtWindow << GlobalStuff::UTCOffset;
      return make(city);
    };
    GlobalStuff::PrefFile = std::make_shared<prefFileItem>();
    GlobalStuff::ReadPref();
    // The wrapper refers to locals of this pass, so it must not outlive it.
    shell.on.MakeCityWindow = make;
    EXPECT_TRUE(GlobalStuff::ComputerUTC);
    EXPECT_EQ(GlobalStuff::UTCOffset, zone);
    EXPECT_EQ(offsetAtWindow, QList<int>({zone})) << "the first window saw another offset";
  }
  QFile::remove(QDir(prefFileItem::PreferencesFolder()).filePath(prefFileItem::DefaultFileName()));
  Preferences::Reset();
}

TEST_F(ProgramTest, StartUpDownloads) {
  // An excluded city does not start. Otherwise PrefOverride picks the switch: the city's
  // DLOnAppStart when set, the global UpdAppStart when not. In the last row override_ is true and
  // onAppStart false, so the true updAppStart has no say and nothing starts.
  struct Row {
    bool exclude, override_, updAppStart, onAppStart, starts;
  };
  const Row rows[] = {
      {true, false, true, true, false},  {true, true, true, true, false},
      {false, false, true, false, true}, {false, false, false, true, false},
      {false, true, false, true, true},  {false, true, true, false, false},
  };
  for (const Row& r : rows) {
    Events.clear();
    shell.on.ReadPref = [&] {
      for (const auto& city : app().arrCity) city->Retire();
      app().arrCity.clear();
      auto city = MakeCity(kCity, 0);
      city->DLExclude = r.exclude;
      city->PrefOverride = r.override_;
      city->DLOnAppStart = r.onAppStart;
      GlobalStuff::UpdAppStart = r.updAppStart;
    };
    app().Event_Open();
    EXPECT_EQ(Events.contains(QStringLiteral("download 0")), r.starts)
        << r.exclude << r.override_ << r.updAppStart << r.onAppStart;
  }
}

TEST_F(ProgramTest, AFailedPreferencesReadEndsOpenThere) {
  GlobalStuff::UpdAppStart = true;
  shell.on.ReadPref = [this] {
    // The city is made before the throw, and UpdAppStart is on, so it would have been downloaded
    // had Open carried on.
    MakeCity(kCity, 0);
    throw RuntimeException(QStringLiteral("unreadable"));
  };
  app().Event_Open();
  const QString log = testsupport::LogContents();
  EXPECT_TRUE(log.contains(QStringLiteral("RUNTIME EXCEPTION")) &&
              log.contains(QStringLiteral(" in app:Open")))
      << log.toStdString();
  EXPECT_TRUE(Events.contains(QStringLiteral("error window")));
  EXPECT_FALSE(Events.contains(QStringLiteral("download 0")));
  EXPECT_EQ(GlobalStuff::AppTimerPTR, nullptr);
  EXPECT_EQ(GlobalStuff::MoonTimerPTR, nullptr);
}

TEST_F(ProgramTest, CloseHangsUpByTheTableAndRunsOnce) {
  testsupport::WithoutApp([] {});
  // A new App, which the fixture's shell serves too.
  app().SwapShell(&shell);
  auto link = std::make_unique<RecordingLink>();
  // Install takes ownership, so this pointer is for looking only and is good while the link stays
  // installed.
  RecordingLink* raw = link.get();
  DialUp::Install(std::move(link));
  app().DialUp = true;
  app().PPPShouldDisconnect = true;
  app().DisconnectAlways = true;
  // Another city still downloading does not matter at quit.
  auto city = MakeCity(kCity, 0);
  city->ImDownloading = true;
  // The second call must change nothing: one disconnect and one dock event are expected from the
  // pair.
  app().Event_Close();
  app().Event_Close();
  EXPECT_EQ(raw->Disconnects, 1);
  EXPECT_EQ(Events.count(QStringLiteral("dock")), 1);
  city->ImDownloading = false;
}

TEST_F(ProgramTest, CloseEndsEveryDownloadAndRemovesItsTemporaryFiles) {
  // Nothing runs after the event loop: what Close leaves stays on disk.
  testsupport::WithoutApp([] {});
  app().SwapShell(&shell);
  app().RadarFI = Radar.path();
  QTemporaryDir temp;
  const QByteArray savedTemp = qgetenv("TMPDIR");
  // Qt takes its temporary folder from TMPDIR, so the moon picture's file lands in a folder this
  // test can list.
  qputenv("TMPDIR", temp.path().toLocal8Bit());
  CapturedRequests requests;
  auto city = MakeCity(kCity, 3);
  city->CCOk = city->ForecastOK = city->SpecialStatementsOK = false;
  city->RadarType = 1;
  city->StartDownLoad();
  ASSERT_TRUE(city->StartSingleRadarRefresh());
  ASSERT_EQ(requests.Count(), 2);
  // Both pictures have come whole; their answers are still on the way.
  for (const auto& entry : requests.Entries) {
    QFile part(entry->request.file);
    // Captured requests fetch nothing, so the test writes the files that a finished transfer would
    // have left.
    ASSERT_TRUE(part.open(QIODevice::WriteOnly)) << entry->request.file.toStdString();
    part.write(TinyPng());
  }
  // The moon picture is on its way too, into a file of its own.
  ASSERT_TRUE(MoonSock::Request(QStringLiteral("http://127.0.0.1:9/cgi-bin/phase.gif"), 20));
  // Makes sure the moon's file exists before Close; without this the empty listing at the end
  // would prove nothing about it.
  ASSERT_EQ(QDir(temp.path()).entryList(QDir::Files).size(), 1);

  app().Event_Close();
  for (const auto& entry : requests.Entries) {
    EXPECT_TRUE(*entry->aborted) << entry->request.trackingIndex;
    EXPECT_FALSE(QFile::exists(entry->request.file)) << entry->request.file.toStdString();
  }
  for (const QString& folder : {Radar.path(), temp.path()}) {
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
  }
  qputenv("TMPDIR", savedTemp);
}

// ---- commands ----------------------------------------------------------------

TEST_F(ProgramTest, QuitWritesThePreferencesBeforeTheWindowsClose) {
  // DidQuitMenu must still be false during the write and true by the time the quit returns, so the
  // flag is raised after the save.
  shell.on.WritePref = [this] {
    Events << QStringLiteral("write");
    EXPECT_FALSE(GlobalStuff::DidQuitMenu);
    return true;
  };
  shell.on.CloseAllWindows = [this] { Events << QStringLiteral("close"); };
  shell.on.QuitApplication = [this] { Events << QStringLiteral("quit"); };
  // Before start-up has read the file, a quit writes nothing, even while
  // the store exists (a signal during the load).
  GlobalStuff::PrefFile = std::make_shared<prefFileItem>();
  app()._FileQuit_Action();
  EXPECT_EQ(Events, QStringList({QStringLiteral("close"), QStringLiteral("quit")}));
  Events.clear();
  // With QuitBegun left up, the next call would take the short path checked at the end.
  GlobalStuff::DidQuitMenu = false;
  app().QuitBegun = false;
  app().PrefsLoaded = true;
  EXPECT_FALSE(app()._FileQuit_Action());
  EXPECT_EQ(Events, QStringList({QStringLiteral("write"), QStringLiteral("close"),
                                 QStringLiteral("quit")}));
  EXPECT_TRUE(GlobalStuff::DidQuitMenu);
  // A second quit while the first runs only ends.
  Events.clear();
  app()._FileQuit_Action();
  EXPECT_EQ(Events, QStringList({QStringLiteral("quit")}));
}

TEST_F(ProgramTest, NoSaveBeforeTheLoadNorAfterTheQuitsSave) {
  // Counts the saves the guard lets through: 0 after the load, 1 after the direct call, 2 after
  // the quit. The window that saves on closing comes after the quit's own save and is refused;
  // otherwise the count would be 3.
  int written = 0;
  // The program's save goes through the guard.
  shell.on.WritePref = [&] {
    if (!Lifetime::SaveAllowed()) return false;
    ++written;
    return true;
  };
  // A window that saves as it closes, as the Image Manager does.
  shell.on.CloseAllWindows = [] { TheShell().WritePref(); };
  shell.on.QuitApplication = [] {};
  shell.on.ReadPref = [&] { EXPECT_FALSE(TheShell().WritePref()) << "a save during the load"; };
  GlobalStuff::AutoImageDL = false;
  app().Event_Open();
  EXPECT_EQ(written, 0);
  EXPECT_TRUE(app().PrefsLoaded);
  EXPECT_TRUE(TheShell().WritePref());
  EXPECT_EQ(written, 1);
  app()._FileQuit_Action();
  EXPECT_EQ(written, 2) << "the quit saves once, and nothing after it";
}

TEST_F(ProgramTest, ArrangeCascadesAndKeepsTheCityManagersPlace) {
  struct Move {
    ArrangedWindow kind;
    CityWindowInterface* window;
    int top, left;
  };
  std::vector<Move> moves;
  shell.on.MoveAndShowWindow = [&](ArrangedWindow kind, CityWindowInterface* w, int top, int left) {
    moves.push_back({kind, w, top, left});
  };
  bool managerOpen = true;
  shell.on.CityManagerVisible = [&] { return managerOpen; };
  // Echoes its argument: the floating window counts as open, the non-floating one does not.
  shell.on.MiniWindowOpen = [](bool floating) { return floating; };

  app()._CascadeCities_Action();
  ASSERT_EQ(moves.size(), 2u) << "no city window: the City Manager and the mini window";
  EXPECT_EQ(moves[0].top, 50);
  EXPECT_EQ(moves[1].top, 72);
  moves.clear();

  auto a = MakeCity(kCity, 0);
  auto hidden = MakeCity(kCity, 1);
  auto b = MakeCity(kCity, 2);
  auto c = MakeCity(kCity, 3);
  FakeCityWindow* wa = OpenWindow(*a);
  FakeCityWindow* wb = OpenWindow(*b);
  FakeCityWindow* wc = OpenWindow(*c);
  app()._CascadeCities_Action();
  ASSERT_EQ(moves.size(), 5u);
  // Each step adds 22 to top and 20 to left, so place 4, counted from 0, is 50 + 4 * 22 = 138 and
  // 20 + 4 * 20 = 100. The city without a window uses no place: b follows a directly at 72, 40.
  const std::pair<int, int> expected[] = {{50, 20}, {72, 40}, {94, 60}, {116, 80}, {138, 100}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(moves[i].top, expected[i].first) << i;
    EXPECT_EQ(moves[i].left, expected[i].second) << i;
  }
  EXPECT_EQ(moves[0].window, wa);
  EXPECT_EQ(moves[1].window, wb);
  EXPECT_EQ(moves[2].window, wc);
  EXPECT_EQ(moves[3].kind, ArrangedWindow::CityManager);
  EXPECT_EQ(moves[4].kind, ArrangedWindow::FloatWindow);

  moves.clear();
  managerOpen = false;
  wc->Close();
  app()._CascadeCities_Action();
  // Two cities fill 50 and 72. The closed City Manager is not moved but its place at 94 stays
  // reserved, so the mini window lands at 116, 80.
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[2].kind, ArrangedWindow::FloatWindow);
  EXPECT_EQ(moves[2].top, 116);
  EXPECT_EQ(moves[2].left, 80);

  moves.clear();
  shell.on.MiniWindowOpen = [](bool) { return false; };
  wa->Close();
  wb->Close();
  app()._CascadeCities_Action();
  EXPECT_TRUE(moves.empty());
}

TEST_F(ProgramTest, TheMiniWindowToggles) {
  bool open[2] = {false, false}; // [0] non-floating, [1] floating
  QList<QPair<bool, cCity*>> opened;
  // The hooks keep open up to date, so each action sees the result of the one before, as a toggle
  // needs.
  shell.on.MiniWindowOpen = [&](bool floating) { return open[floating]; };
  shell.on.OpenMiniWindow = [&](bool floating, cCity* city) {
    open[floating] = true;
    opened << qMakePair(floating, city);
  };
  shell.on.CloseMiniWindow = [&](bool floating) { open[floating] = false; };
  auto a = MakeCity(kCity, 0);
  auto b = MakeCity(kCity, 1);
  GlobalStuff::FloatIndexTowCity = 1;

  // Non-floating opens, then Floating closes it and opens its own window, then Floating again
  // closes that. ShouldFloat follows the floating window alone.
  app()._DoNonFloat_Action();
  EXPECT_TRUE(open[0]);
  EXPECT_FALSE(GlobalStuff::ShouldFloat);
  app()._DoFloat_Action();
  EXPECT_TRUE(open[1]);
  EXPECT_FALSE(open[0]) << "Floating replaces Non-Floating";
  EXPECT_TRUE(GlobalStuff::ShouldFloat);
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[1].second, b.get());
  app()._DoFloat_Action();
  EXPECT_FALSE(open[0] || open[1]);
  EXPECT_FALSE(GlobalStuff::ShouldFloat);

  // An index outside the list means city 0; an empty list means none.
  GlobalStuff::FloatIndexTowCity = 7;
  app()._DoFloat_Action();
  EXPECT_EQ(opened.last().second, a.get());
  app()._DoFloat_Action();
  for (const auto& city : app().arrCity) city->Retire();
  app().arrCity.clear();
  app()._DoNonFloat_Action();
  EXPECT_EQ(opened.last().second, nullptr);
}

TEST_F(ProgramTest, UpdateAllSkipsADownloadingCity) {
  auto a = MakeCity(kCity, 0);
  auto b = MakeCity(kCity, 1);
  auto c = MakeCity(kCity, 2);
  // Started before the command, and its event cleared, so the two events counted below belong to a
  // and c.
  b->StartDownLoad();
  ASSERT_TRUE(b->ImDownloading);
  Events.clear();
  app()._CitiesUpdateAll_Action();
  EXPECT_EQ(Events.size(), 2);
  EXPECT_TRUE(a->ImDownloading && c->ImDownloading);
  // An empty list does nothing.
  for (const auto& city : app().arrCity) city->Retire();
  app().arrCity.clear();
  Events.clear();
  GlobalStuff::UpdateAll();
  EXPECT_TRUE(Events.isEmpty());
}

TEST_F(ProgramTest, NewCityCommandsNeedTheConnection) {
  QList<bool> assistant;
  QStringList alerts;
  shell.on.StartNewCity = [&](bool nonUS) { assistant << nonUS; };
  // Each alert adds two entries, heading and explanation, so two refused commands give four.
  shell.on.ShowAlert = [&](const QString& m, const QString& e) { alerts << m << e; };
  auto link = std::make_unique<RecordingLink>();
  RecordingLink* raw = link.get();
  DialUp::Install(std::move(link));
  app().DialUp = true;
  // With DialUp set the commands go by the link's status, which is down here.
  raw->Up = false;
  app()._FileNewCity_Action();
  app()._FileNewNonUSCity_Action();
  EXPECT_TRUE(assistant.isEmpty());
  EXPECT_EQ(
      alerts,
      QStringList({QStringLiteral("Internet Connection Error"),
                   QStringLiteral("You need to be connected to the internet to add a new city."),
                   QStringLiteral("Internet Connection Error"),
                   QStringLiteral("You need to be connected to the internet to add a new city.")}));
  raw->Up = true;
  app()._FileNewCity_Action();
  app()._FileNewNonUSCity_Action();
  EXPECT_EQ(assistant, QList<bool>({false, true}));
}

TEST_F(ProgramTest, ACityItemOpensItsCitysWindow) {
  auto a = MakeCity(kCity, 0);
  auto b = MakeCity(kCity, 1);
  // With two cities the valid indexes are 0 and 1; 5 and -1 must open nothing.
  app()._CitiesWindow_Action(5);
  app()._CitiesWindow_Action(-1);
  EXPECT_TRUE(Windows.empty());
  app()._CitiesWindow_Action(1);
  ASSERT_EQ(Windows.size(), 1u);
  EXPECT_EQ(Windows.front()->MyCity, b.get());
}

TEST_F(ProgramTest, AboutOpensThroughItsHookWhileNoneIsOpen) {
  int shown = 0;
  shell.on.ShowAbout = [&] { ++shown; };
  app()._AppleAboutStratovane_Action();
  EXPECT_EQ(shown, 1);
}

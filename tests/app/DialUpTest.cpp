/*
 * Tests dialling without a modem. A recording DialUp stands in for the link, and a clock held in
 * the fixture lets PPPConnectThread be stepped through its waits at once. A registered attempt
 * asks for the link, waits for it, lets it settle, then decides and hands the outcome to a
 * callback, by which time its global pointer must be empty. The second half tests LinuxDialUp
 * itself, against made-up interface folders and small shell scripts in a temporary folder.
 */
#include "net/DialUp.h"
#include "TestSupport.h"
#include "UserScriptFiles.h"
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/PPPConnectThread.h"
#include "app/SharedServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Counts the calls and returns whatever status the test has set. With Throw set, the query counts
// itself and then fails.
class RecordingDialUp : public DialUp {
public:
  int PPPStatus() override {
    ++Asked;
    if (Throw) throw RuntimeException(QStringLiteral("status failed"));
    return Status;
  }
  void PPPConnect(bool flag) override {
    ++Connects;
    LastFlag = flag;
  }
  void PPPDisconnect() override { ++Disconnects; }
  int Status = 0;
  bool Throw = false;
  int Asked = 0;
  int Connects = 0;
  // Starts true, so a later check for false proves that PPPConnect was called with false.
  bool LastFlag = true;
  int Disconnects = 0;
};

// Each test starts with dialling switched on, no attempt registered and the clock at second 1000.
// The App and GlobalStuff values are global, so whatever a test changes there is seen by the next
// one unless it is set again here.
class DialUpTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto fake = std::make_unique<RecordingDialUp>();
    // Taken before the move, because `fake` is empty afterwards. DialUp owns the object; `link`
    // may be used only until TearDown installs nullptr.
    link = fake.get();
    DialUp::Install(std::move(fake));
    App& a = App::Instance();
    a.DialUp = true;
    a.PPPAutoConnect = true;
    a.PPPShouldDisconnect = false;
    a.DisconnectAlways = true;
    a.SVStartedConnection = false;
    a.PPPConnectThreadPTR = nullptr;
    GlobalStuff::MoonDirty = false;
    PPPConnectThread::SetSecondsSource([this] { return seconds; });
    testsupport::ClearLog();
  }
  void TearDown() override {
    // The clock source set above reads this fixture's `seconds`, so it has to go before the
    // fixture does.
    PPPConnectThread::SetSecondsSource({});
    DialUp::Install(nullptr);
    App& a = App::Instance();
    a.DialUp = false;
    a.PPPAutoConnect = false;
    a.SVStartedConnection = false;
    a.PPPConnectThreadPTR = nullptr;
    // Carries out pending deleteLater calls now, as no event loop runs between the tests to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A thread registered as the running attempt, recording its outcome.
  PPPConnectThread* startThread() {
    // The callback notes the global pointer as it stands during the call, which shows whether it
    // was emptied before the dispatch or after it. onDispatch runs last, so the outcome is already
    // recorded if it throws.
    auto* thread = new PPPConnectThread([this](bool up, bool every) {
      ++outcomes;
      lastUp = up;
      lastEvery = every;
      pointerAtDispatch = App::Instance().PPPConnectThreadPTR;
      if (onDispatch) onDispatch();
    });
    App::Instance().PPPConnectThreadPTR = thread;
    return thread;
  }
  // Steps the machine once per second from the present time up to `until`;
  // returns the second at which it ended, or -1.
  double runUntil(PPPConnectThread* thread, double until) {
    // On an ending, `seconds` stays at the second returned; otherwise it stands one past `until`.
    // The first step uses the present second, so a caller that has just stepped adds 1 first if it
    // does not want that second stepped twice.
    for (; seconds <= until; seconds += 1) {
      thread->Step();
      if (thread->CurrentState() == PPPConnectThread::State::Ended) return seconds;
    }
    return -1;
  }

  RecordingDialUp* link = nullptr;
  double seconds = 1000;
  int outcomes = 0;
  bool lastUp = false;
  bool lastEvery = false;
  // Not null to begin with, so finding nullptr later proves that the callback ran and saw an empty
  // pointer. The value is only compared, never followed.
  PPPConnectThread* pointerAtDispatch = reinterpret_cast<PPPConnectThread*>(1);
  std::function<void()> onDispatch;
};

} // namespace

TEST_F(DialUpTest, WeAreConnected) {
  App::Instance().DialUp = false;
  EXPECT_TRUE(GlobalStuff::WeAreConnected());
  // Without dial-up the answer is yes, and the link is not even asked.
  EXPECT_EQ(link->Asked, 0);
  App::Instance().DialUp = true;
  // 5 is the only one of these statuses that counts as connected; its neighbours 4 and 6 do not.
  for (const auto& [status, connected] :
       std::initializer_list<std::pair<int, bool>>{{5, true}, {0, false}, {4, false}, {6, false}}) {
    link->Status = status;
    EXPECT_EQ(GlobalStuff::WeAreConnected(), connected) << status;
  }
  // A failing status query is reported and counts as not connected.
  link->Throw = true;
  EXPECT_FALSE(GlobalStuff::WeAreConnected());
  EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("WeAreConnected")));
}

// Hanging up needs dial-up in use and a wish to disconnect, and then either "always" or a
// connection this program started. The last row has the first two but neither of the others, so
// the link stays up.
TEST_F(DialUpTest, DisconnectTable) {
  struct Row {
    bool dialUp, shouldDisconnect, always, started, hangUp;
  };
  const Row rows[] = {{false, true, true, true, false},
                      {true, false, true, true, false},
                      {true, true, true, false, true},
                      {true, true, false, true, true},
                      {true, true, false, false, false}};
  App& a = App::Instance();
  for (const Row& r : rows) {
    link->Disconnects = 0;
    a.DialUp = r.dialUp;
    a.PPPShouldDisconnect = r.shouldDisconnect;
    a.DisconnectAlways = r.always;
    a.SVStartedConnection = r.started;
    a.DisconnectPPP();
    EXPECT_EQ(link->Disconnects, r.hangUp ? 1 : 0)
        << r.dialUp << r.shouldDisconnect << r.always << r.started;
    // The hang-up never changes who raised the link.
    EXPECT_EQ(a.SVStartedConnection, r.started);
  }
}

TEST_F(DialUpTest, LinkUpAtStartSettlesThenRestartsTheCities) {
  link->Status = 5;
  PPPConnectThread* thread = startThread();
  thread->Step();
  EXPECT_EQ(link->Connects, 1);
  EXPECT_FALSE(link->LastFlag);
  EXPECT_EQ(thread->CurrentState(), PPPConnectThread::State::Settling);
  const int askedAtStart = link->Asked;
  // The link was up at second 1000 and settling takes 3 seconds, so the attempt ends at 1003.
  EXPECT_EQ(runUntil(thread, 1010), 1003);
  // No polling pass: only the start and the decision asked.
  EXPECT_EQ(link->Asked, askedAtStart + 1);
  EXPECT_EQ(outcomes, 1);
  EXPECT_TRUE(lastUp);
  EXPECT_FALSE(lastEvery);
  EXPECT_TRUE(App::Instance().SVStartedConnection);
  EXPECT_EQ(pointerAtDispatch, nullptr);
}

// The link is polled at intervals, not at every step. It comes up at second 7, but the steps at 7,
// 8 and 9 stay in Waiting; the poll at 10 finds it, and 3 seconds of settling lead to 13.
TEST_F(DialUpTest, LinkUpAfterSevenSecondsIsFoundAtTenAndDecidedAtThirteen) {
  PPPConnectThread* thread = startThread();
  thread->Step(); // second 0
  for (seconds = 1001; seconds < 1007; seconds += 1) thread->Step();
  link->Status = 5;
  for (; seconds < 1010; seconds += 1) {
    thread->Step();
    EXPECT_EQ(thread->CurrentState(), PPPConnectThread::State::Waiting) << seconds;
  }
  thread->Step(); // second 10
  EXPECT_EQ(thread->CurrentState(), PPPConnectThread::State::Settling);
  seconds += 1;
  EXPECT_EQ(runUntil(thread, 1020), 1013);
  EXPECT_TRUE(lastUp);
}

// Waiting gives up at second 121 and the 3 seconds of settling still follow, which makes 124.
// SVStartedConnection starts true here, so the check for false shows that a failed attempt clears
// it.
TEST_F(DialUpTest, ALinkThatNeverComesUpFailsAt124Seconds) {
  App::Instance().SVStartedConnection = true;
  PPPConnectThread* thread = startThread();
  thread->Step();
  seconds += 1;
  EXPECT_EQ(runUntil(thread, 1200), 1124);
  EXPECT_FALSE(lastUp);
  EXPECT_FALSE(App::Instance().SVStartedConnection);
  EXPECT_EQ(App::Instance().PPPConnectThreadPTR, nullptr);
}

// Both rounds change the link after settling has begun. In the first it is down until the wait
// runs out at 1121, then comes up, and the result is up. In the second it is up at the start and
// then drops, and the result is down. What was found before settling therefore does not decide.
TEST_F(DialUpTest, TheSettleDecidesByAFreshTest) {
  for (const bool upDuringSettle : {true, false}) {
    outcomes = 0;
    seconds = 1000;
    link->Status = upDuringSettle ? 0 : 5;
    PPPConnectThread* thread = startThread();
    thread->Step();
    if (upDuringSettle) {
      seconds += 1;
      runUntil(thread, 1121);
      ASSERT_EQ(thread->CurrentState(), PPPConnectThread::State::Settling);
    }
    seconds += 1;
    link->Status = upDuringSettle ? 5 : 0;
    runUntil(thread, seconds + 5);
    EXPECT_EQ(outcomes, 1);
    EXPECT_EQ(lastUp, upDuringSettle);
  }
}

// One step ends the attempt: nothing is dialled, the callback gets its "every" flag, and
// SVStartedConnection keeps its value because no connection was tried.
TEST_F(DialUpTest, WithoutAutomaticDiallingEveryCityHearsAtOnce) {
  App::Instance().PPPAutoConnect = false;
  App::Instance().SVStartedConnection = true;
  PPPConnectThread* thread = startThread();
  thread->Step();
  EXPECT_EQ(outcomes, 1);
  EXPECT_TRUE(lastEvery);
  EXPECT_EQ(link->Connects, 0);
  EXPECT_TRUE(App::Instance().SVStartedConnection);
  EXPECT_EQ(App::Instance().PPPConnectThreadPTR, nullptr);
}

TEST_F(DialUpTest, TheMoonIsFetchedOnlyWhenDue) {
  link->Status = 5;
  GlobalStuff::MoonDirty = false;
  PPPConnectThread* thread = startThread();
  thread->Step();
  // One jump of 3 seconds is enough, since the machine goes by the clock and not by the number of
  // steps.
  seconds += 3;
  thread->Step();
  EXPECT_TRUE(lastUp);
  // No fetch was asked for, so nothing marked it due again.
  EXPECT_FALSE(GlobalStuff::MoonDirty);
}

// The pointer must be emptied before the dispatch and left alone after it. Emptied later, it would
// stop the restarted city from starting an attempt, or wipe out the new one.
TEST_F(DialUpTest, ACityOfflineAgainDuringTheDispatchCanStartANewAttempt) {
  link->Status = 5;
  PPPConnectThread* first = startThread();
  PPPConnectThread* second = nullptr;
  onDispatch = [&] {
    // What a restarted city does when it finds the link down again.
    if (!App::Instance().PPPConnectThreadPTR) {
      second = new PPPConnectThread({});
      App::Instance().PPPConnectThreadPTR = second;
    }
  };
  first->Step();
  seconds += 3;
  first->Step();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(App::Instance().PPPConnectThreadPTR, second);
  // This attempt was never stepped and so never ends by itself; the test made it and deletes it.
  // TearDown then empties the global pointer.
  delete second;
}

// An exception from the callback must not leave the attempt registered, or no later one could
// start. It has to be logged under the thread's name and the machine has to reach Ended.
TEST_F(DialUpTest, AnExceptionIsReportedAndEmptiesThePointer) {
  // WeAreConnected reports its own failures, so the dispatch throws here.
  link->Status = 5;
  PPPConnectThread* thread = startThread();
  onDispatch = [] { throw RuntimeException(QStringLiteral("dispatch failed")); };
  thread->Step();
  seconds += 3;
  thread->Step();
  EXPECT_EQ(App::Instance().PPPConnectThreadPTR, nullptr);
  EXPECT_EQ(thread->CurrentState(), PPPConnectThread::State::Ended);
  const QString log = testsupport::LogContents();
  EXPECT_TRUE(log.contains(QStringLiteral("RUNTIME EXCEPTION"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("PPPConnectThread"))) << log.toStdString();
}

// Uses the real clock and the event loop. Run only schedules the first step, so the state is still
// NotStarted until events are processed; one pass then reaches Settling, too early for an outcome.
TEST_F(DialUpTest, TheTimerDrivesTheMachineWithoutHelp) {
  link->Status = 5;
  PPPConnectThread::SetSecondsSource({});
  PPPConnectThread* thread = startThread();
  thread->Run();
  EXPECT_EQ(thread->CurrentState(), PPPConnectThread::State::NotStarted);
  QCoreApplication::processEvents();
  EXPECT_EQ(thread->CurrentState(), PPPConnectThread::State::Settling);
  EXPECT_EQ(outcomes, 0);
}

// ---- the Linux link ------------------------------------------------------------

namespace {

// A temporary folder plays the part of the system's network interface folder, with one subfolder
// for each interface.
class LinuxDialUpTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    net = dir.path() + QStringLiteral("/net");
    QDir().mkpath(net);
    testsupport::ClearLog();
  }
  // Writes the two files LinuxDialUp is tested on. Opening for writing cuts the old content, so a
  // second call with the same name replaces that interface's state.
  void iface(const QString& name, const QByteArray& flags, const QByteArray& state) {
    QDir().mkpath(net + u'/' + name);
    QFile f(net + u'/' + name + QStringLiteral("/flags"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(flags);
    f.close();
    QFile s(net + u'/' + name + QStringLiteral("/operstate"));
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write(state);
  }
  QTemporaryDir dir;
  QString net;
};

} // namespace

// The lowest bit of the flags means the interface is up: 0x10d1 has it and 0x10d0 does not, so the
// latter fails though its state is the same "unknown". That state is accepted for ppp0. eth0 has
// the bit set as well, but it is no dial-up link and does not count.
TEST_F(LinuxDialUpTest, StatusFromTheInterfaceFolders) {
  LinuxDialUp link(net);
  EXPECT_NE(link.PPPStatus(), 5) << "no interface at all";
  iface(QStringLiteral("eth0"), "0x1003\n", "up\n");
  EXPECT_NE(link.PPPStatus(), 5) << "eth0 alone";
  iface(QStringLiteral("ppp0"), "0x1090\n", "down\n");
  EXPECT_NE(link.PPPStatus(), 5) << "ppp0 down";
  iface(QStringLiteral("ppp0"), "0x10d1\n", "unknown\n");
  EXPECT_EQ(link.PPPStatus(), 5) << "ppp0 up, state unknown";
  iface(QStringLiteral("ppp0"), "0x10d0\n", "unknown\n");
  EXPECT_NE(link.PPPStatus(), 5) << "administratively down";
  iface(QStringLiteral("ppp0"), "garbage\n", "up\n");
  EXPECT_NE(link.PPPStatus(), 5) << "garbled flags";
  iface(QStringLiteral("ppp0"), "0x1\n", "up\n");
  EXPECT_EQ(link.PPPStatus(), 5);
  // A folder that does not exist is simply not connected.
  EXPECT_NE(LinuxDialUp(dir.path() + QStringLiteral("/none")).PPPStatus(), 5);
}

TEST_F(LinuxDialUpTest, PonAndPoffRunWithNoArguments) {
  const QString bin = dir.path() + QStringLiteral("/bin");
  QDir().mkpath(bin);
  for (const QString& name : {QStringLiteral("pon"), QStringLiteral("poff")}) {
    QFile f(bin + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each script writes its argument count and arguments, so a call without any gives "0:". It
    // writes to a .tmp file and then renames it, so the wait below cannot find a half-written .out
    // file.
    f.write("#!/bin/sh\necho \"$#:$*\" > '" + (dir.path() + u'/' + name).toUtf8() + ".tmp'\nmv '" +
            (dir.path() + u'/' + name).toUtf8() + ".tmp' '" + (dir.path() + u'/' + name).toUtf8() +
            ".out'\n");
    f.close();
    // Without the owner's execute permission the scripts could not be started as programs.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  LinuxDialUp link(net, bin + QStringLiteral("/pon"), bin + QStringLiteral("/poff"));
  link.PPPConnect(false);
  link.PPPDisconnect();
  ASSERT_TRUE(testsupport::WaitForFile(dir.path() + QStringLiteral("/pon.out")));
  ASSERT_TRUE(testsupport::WaitForFile(dir.path() + QStringLiteral("/poff.out")));
  EXPECT_EQ(testsupport::ReadFile(dir.path() + QStringLiteral("/pon.out")), "0:\n");
  EXPECT_EQ(testsupport::ReadFile(dir.path() + QStringLiteral("/poff.out")), "0:\n");
}

// A program that cannot be started must not throw out of either call; its name in the log is what
// tells the user which one failed.
TEST_F(LinuxDialUpTest, AMissingProgramIsLogged) {
  LinuxDialUp link(net, dir.path() + QStringLiteral("/no-pon"),
                   dir.path() + QStringLiteral("/no-poff"));
  link.PPPConnect(false);
  link.PPPDisconnect();
  const QString log = testsupport::LogContents();
  EXPECT_TRUE(log.contains(QStringLiteral("no-pon"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("no-poff"))) << log.toStdString();
}

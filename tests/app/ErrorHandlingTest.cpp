/*
 * Drives App::HandleError with several kinds of exception and checks both places a report lands:
 * the log, read back through testsupport, and a fake error window handed out by the shell's hook.
 * The fixture freezes the clock, so log lines can be compared whole, and starts each test with an
 * empty log and no remembered window. Further tests cover reports without a window, a window
 * destroyed between two reports, a log path that cannot be opened, guarded GlobalStuff methods
 * made to fail through ErrorReport::Probe, and reporting while no App exists.
 */
#include "FakeShell.h"
#include "TestSupport.h"
#include "app/App.h"
#include "app/ConditionIcons.h"
#include "app/GlobalStuff.h"
#include "app/ObservationTexts.h"
#include "platform/ErrorReport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A QObject, as every window is: the application watches it.
struct FakeErrorWindow : QObject, ErrorWindowInterface {
  // Counts the calls on this one object, so a replacement window starts again at 0.
  int shown = 0;
  QString typeText, location;
  void ShowError(const QString& t, const QString& l, const RuntimeException&) override {
    ++shown;
    typeText = t;
    location = l;
  }
};

class ErrorHandling : public ::testing::Test {
protected:
  FakeShell shell;
  void SetUp() override {
    testsupport::ClearLog();
    // This instant is the prefix of the expected log lines; the last argument is the zone offset
    // in minutes.
    Clock::Set(2007, 3, 14, 9, 5, 7, -300);
    made = 0;
    window = std::make_unique<FakeErrorWindow>();
    // The App outlives a single test. A window remembered from an earlier one would be used again,
    // and the hook below would not be called.
    App::Instance().ErrorWindowPTR = nullptr;
    // The hook lends out a plain pointer while the fixture keeps ownership. It reads window at the
    // time of the call, so a test can swap in another one first.
    shell.on.MakeErrorWindow = [this]() -> ErrorWindowInterface* {
      ++made;
      return window.get();
    };
  }
  void TearDown() override {
    App::Instance().ErrorWindowPTR = nullptr;
    Clock::Clear();
  }
  // Skipping empty parts drops the piece after the final line end, so the list size is the number
  // of written lines.
  QStringList logLines() {
    return testsupport::LogContents().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  int made = 0;
  std::unique_ptr<FakeErrorWindow> window;
};

} // namespace

TEST_F(ErrorHandling, EachKindWritesItsLineAndTypeText) {
  // The log and the window word the same exception differently: message "abc" with number 7 is
  // "Message=[abc(7)]" in the log but "URE:abc (7)" in the window. An empty message still leaves
  // "(0)", while the three named kinds have no message part.
  struct Case {
    std::function<void()> raise;
    QString line;
    QString typeText;
  } cases[] = {
      {[] { throw OutOfBoundsException(); },
       QStringLiteral("2007-03-14 09:05:07: RUNTIME EXCEPTION: OOB in cCity:ParseAlerts"),
       QStringLiteral("OOB")},
      {[] { throw NilObjectException(); },
       QStringLiteral("2007-03-14 09:05:07: RUNTIME EXCEPTION: Empty Object in cCity:ParseAlerts"),
       QStringLiteral("Empty Object")},
      {[] { throw TypeMismatchException(); },
       QStringLiteral("2007-03-14 09:05:07: RUNTIME EXCEPTION: Type Mismatch in cCity:ParseAlerts"),
       QStringLiteral("Type Mismatch")},
      {[] { throw RuntimeException(QStringLiteral("abc"), 7); },
       QStringLiteral("2007-03-14 09:05:07: RUNTIME EXCEPTION: URE in cCity:ParseAlerts "
                      "Message=[abc(7)]"),
       QStringLiteral("URE:abc (7)")},
      {[] { throw RuntimeException(QString(), 0); },
       QStringLiteral("2007-03-14 09:05:07: RUNTIME EXCEPTION: URE in cCity:ParseAlerts "
                      "Message=[(0)]"),
       QStringLiteral("URE: (0)")},
  };
  for (const Case& c : cases) {
    testsupport::ClearLog();
    try {
      // The exception is caught as std::exception, so HandleError has to find the kind from the
      // object itself and not from the static type.
      c.raise();
    } catch (const std::exception& e) {
      App::Instance().HandleError(e, QStringLiteral("cCity:ParseAlerts"));
    }
    const QStringList lines = logLines();
    // Guards the fixed indexes below. The number of stack frames varies, so only frame [0] and the
    // closing line are compared.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.first(), c.line);
    EXPECT_EQ(lines.at(1), QStringLiteral("2007-03-14 09:05:07: Stack Dump Start---"));
    EXPECT_EQ(lines.last(), QStringLiteral("2007-03-14 09:05:07: Stack Dump End---"));
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("2007-03-14 09:05:07: [0] ")));
    EXPECT_EQ(window->typeText, c.typeText);
    EXPECT_EQ(window->location, QStringLiteral("cCity:ParseAlerts"));
  }
  // One window, filled again by every report.
  EXPECT_EQ(made, 1);
  // Five cases, one ShowError call each, all on the same object.
  EXPECT_EQ(window->shown, 5);
}

TEST_F(ErrorHandling, EmptyStackAndForeignExceptions) {
  RuntimeException e(QStringLiteral("x"), 1);
  // With no frames, a single "Not Available" line takes the place of the whole start-to-end block,
  // which makes two lines in all.
  e.Stack.clear();
  App::Instance().HandleError(e, QStringLiteral("app:Open"));
  QStringList lines = logLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines.at(1), QStringLiteral("2007-03-14 09:05:07: Stack Dump Not Available"));

  // Exceptions that are not the program's own report as "any other" kind.
  testsupport::ClearLog();
  // A std::runtime_error carries no error number, so the log shows 0 after its text.
  App::Instance().HandleError(std::runtime_error("boom"), QStringLiteral("app:Open"));
  lines = logLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(
      lines.at(0),
      QStringLiteral("2007-03-14 09:05:07: RUNTIME EXCEPTION: URE in app:Open Message=[boom(0)]"));
}

TEST_F(ErrorHandling, ScriptFailuresAreLoggedWithoutTheWindow) {
  // The third argument turns the window off: the hook is not even called, but the log line is
  // still written.
  App::Instance().HandleError(OutOfBoundsException(), QStringLiteral("cCity:CheckScripts"), false);
  EXPECT_EQ(made, 0);
  EXPECT_FALSE(testsupport::LogContents().isEmpty());
}

TEST_F(ErrorHandling, UnhandledExceptionsAreReportedAndHandled) {
  // True tells the caller that the exception was dealt with. No location is passed in, so the
  // handler supplies its own.
  EXPECT_TRUE(App::Instance().Event_UnhandledException(NilObjectException()));
  EXPECT_EQ(window->location, QStringLiteral("App:UnhandledException"));
  EXPECT_TRUE(logLines().first().endsWith(
      QStringLiteral("RUNTIME EXCEPTION: Empty Object in App:UnhandledException")));
}

TEST_F(ErrorHandling, LogLineWithEmptyMessageAndUnwritableLog) {
  GlobalStuff::WriteToConsole(QString());
  // Even an empty message gives a full line: time, colon, space and line end.
  EXPECT_EQ(testsupport::LogContents(), QStringLiteral("2007-03-14 09:05:07: \n"));

  // A log that cannot be opened loses the line quietly.
  testsupport::ClearLog();
  const QString path = GlobalStuff::LogFilePath();
  QDir().mkpath(path); // a folder where the file should be
  GlobalStuff::WriteToConsole(QStringLiteral("lost"));
  // The folder has to go before the log is read back, and so that later tests can open a file at
  // this path again.
  QDir().rmdir(path);
  EXPECT_TRUE(testsupport::LogContents().isEmpty());
}

TEST_F(ErrorHandling, DestroyedErrorWindowIsMadeAgainNeverReached) {
  App::HandleError(OutOfBoundsException(), QStringLiteral("app:Open"));
  ASSERT_EQ(App::Instance().ErrorWindowPTR.get(), window.get());

  // The user's window goes (the new one is what the hook makes next).
  window = std::make_unique<FakeErrorWindow>();
  // The assignment above deleted the old window. Nothing here resets the App's pointer, so it must
  // turn null by itself; otherwise the next report would call into a dead object.
  EXPECT_EQ(App::Instance().ErrorWindowPTR.get(), nullptr);

  App::HandleError(NilObjectException(), QStringLiteral("app:Close"));
  EXPECT_EQ(made, 2);
  EXPECT_EQ(App::Instance().ErrorWindowPTR.get(), window.get());
  // One call on the new window, whose count began at 0, shows that the second report went there.
  EXPECT_EQ(window->shown, 1);
  EXPECT_EQ(window->location, QStringLiteral("app:Close"));
}

namespace {

// Makes every guarded method body fail at its start.
void FailHere(const QString&) { throw OutOfBoundsException(); }

// Switches the failure on for one scope. Probe is shared by the whole program, so the destructor
// must clear it even when a failed ASSERT leaves the test early, or guarded methods would go on
// failing in later tests.
struct ProbeOn {
  ProbeOn() { ErrorReport::Probe = FailHere; }
  ~ProbeOn() { ErrorReport::Probe = nullptr; }
};

} // namespace

// A failing method reports under its own location text and returns its
// result type's default value.
TEST_F(ErrorHandling, MethodsReportUnderTheirOwnLocationText) {
  // Each call answers true when it got the default: an empty string, no date, or false. It runs
  // once with the probe and once without, so the arguments must normally give something else;
  // UTCDateToLocal without a date, for example, normally gives the current time.
  struct Case {
    QString location;
    std::function<bool()> callGivesDefault;
  } cases[] = {
      {QStringLiteral("ReturnTempText"),
       [] { return GlobalStuff::ReturnTempText(50, QStringLiteral("F")).isEmpty(); }},
      {QStringLiteral("ReturnShortTemp"),
       [] { return GlobalStuff::ReturnShortTemp(50, QStringLiteral("C")).isEmpty(); }},
      {QStringLiteral("ReturnIntegerTemp"),
       [] { return GlobalStuff::ReturnIntegerTemp(50, QStringLiteral("FT")).isEmpty(); }},
      {QStringLiteral("ReturnShortBarometer"),
       [] { return GlobalStuff::ReturnShortBarometer(30, QStringLiteral("IM")).isEmpty(); }},
      {QStringLiteral("ReturnShortWind"),
       [] {
         return GlobalStuff::ReturnShortWind(10, QStringLiteral("DM"), 90, QStringLiteral("E"))
             .isEmpty();
       }},
      {QStringLiteral("cCity:ReturnIcon"),
       [] {
         return GlobalStuff::ReturnIcon(QStringLiteral("day"), QStringLiteral("rain"),
                                        QStringLiteral("day"))
             .isEmpty();
       }},
      {QStringLiteral("app:UTCDatetoLocal"),
       [] { return !GlobalStuff::UTCDateToLocal(std::nullopt).has_value(); }},
      {QStringLiteral("app:DayLightSavingsInEffect"),
       [] {
         // In winter the normal answer would be false as well, and the two runs could not be told
         // apart. The moved clock does no harm, as the log check below compares only the end of
         // the line.
         Clock::Set(2007, 7, 4, 12, 0, 0, -240); // inside the summer period
         return !GlobalStuff::DayLightSavingsInEffect();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location.toStdString());
    testsupport::ClearLog();
    bool gaveDefault = false;
    {
      // The inner block ends the probe before the same call is repeated further down.
      ProbeOn probe;
      gaveDefault = c.callGivesDefault();
    }
    EXPECT_TRUE(gaveDefault);
    const QStringList lines = logLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(": RUNTIME EXCEPTION: OOB in ") + c.location))
        << lines.first().toStdString();
    EXPECT_EQ(window->location, c.location);
    // Without the failure the same call gives a value.
    EXPECT_FALSE(c.callGivesDefault());
  }
}

TEST_F(ErrorHandling, ReportingWithNoAppWritesTheLogOnly) {
  // An ASSERT that fails in here leaves only the lambda, so the checks after it still run.
  testsupport::WithoutApp([&] {
    ASSERT_FALSE(App::Exists());
    EXPECT_NO_THROW(App::HandleError(OutOfBoundsException(), QStringLiteral("app:Open")));
    EXPECT_NO_THROW(
        App::HandleError(std::runtime_error("boom"), QStringLiteral("app:Close"), false));
    // A method's own handler as well.
    ProbeOn probe;
    EXPECT_TRUE(GlobalStuff::ReturnShortTemp(50, QStringLiteral("F")).isEmpty());
  });
  // The first report did not turn the window off, so it is the absence of the App that keeps the
  // hook from being called.
  EXPECT_EQ(made, 0);
  const QString log = testsupport::LogContents();
  // The line end directly after the location shows that no message part follows for this kind.
  EXPECT_TRUE(log.contains(QStringLiteral("RUNTIME EXCEPTION: OOB in app:Open\n")));
  EXPECT_TRUE(
      log.contains(QStringLiteral("RUNTIME EXCEPTION: URE in app:Close Message=[boom(0)]")));
  EXPECT_TRUE(log.contains(QStringLiteral("RUNTIME EXCEPTION: OOB in ReturnShortTemp\n")));
}

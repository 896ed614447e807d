#include "TestSupport.h"
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/UiHooks.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A QObject, as every window is: the application watches it.
struct FakeErrorWindow : QObject, ErrorWindowInterface {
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
  void SetUp() override {
    testsupport::ClearLog();
    Clock::Set(2007, 3, 14, 9, 5, 7, -300);
    made = 0;
    window = std::make_unique<FakeErrorWindow>();
    App::Instance().ErrorWindowPTR = nullptr;
    UiHooks::MakeErrorWindow = [this]() -> ErrorWindowInterface* {
      ++made;
      return window.get();
    };
  }
  void TearDown() override {
    App::Instance().ErrorWindowPTR = nullptr;
    UiHooks::MakeErrorWindow = nullptr;
    Clock::Clear();
  }
  QStringList logLines() {
    return testsupport::LogContents().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  int made = 0;
  std::unique_ptr<FakeErrorWindow> window;
};

} // namespace

TEST_F(ErrorHandling, EachKindWritesItsLineAndTypeText) {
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
      c.raise();
    } catch (const std::exception& e) {
      App::Instance().HandleError(e, QStringLiteral("cCity:ParseAlerts"));
    }
    const QStringList lines = logLines();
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
  EXPECT_EQ(window->shown, 5);
}

TEST_F(ErrorHandling, EmptyStackAndForeignExceptions) {
  RuntimeException e(QStringLiteral("x"), 1);
  e.Stack.clear();
  App::Instance().HandleError(e, QStringLiteral("app:Open"));
  QStringList lines = logLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines.at(1), QStringLiteral("2007-03-14 09:05:07: Stack Dump Not Available"));

  // Exceptions that are not the program's own report as "any other" kind.
  testsupport::ClearLog();
  App::Instance().HandleError(std::runtime_error("boom"), QStringLiteral("app:Open"));
  lines = logLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(
      lines.at(0),
      QStringLiteral("2007-03-14 09:05:07: RUNTIME EXCEPTION: URE in app:Open Message=[boom(0)]"));
}

TEST_F(ErrorHandling, ScriptFailuresAreLoggedWithoutTheWindow) {
  App::Instance().HandleError(OutOfBoundsException(), QStringLiteral("cCity:CheckScripts"), false);
  EXPECT_EQ(made, 0);
  EXPECT_FALSE(testsupport::LogContents().isEmpty());
}

TEST_F(ErrorHandling, UnhandledExceptionsAreReportedAndHandled) {
  EXPECT_TRUE(App::Instance().Event_UnhandledException(NilObjectException()));
  EXPECT_EQ(window->location, QStringLiteral("App:UnhandledException"));
  EXPECT_TRUE(logLines().first().endsWith(
      QStringLiteral("RUNTIME EXCEPTION: Empty Object in App:UnhandledException")));
}

TEST_F(ErrorHandling, LogLineWithEmptyMessageAndUnwritableLog) {
  GlobalStuff::WriteToConsole(QString());
  EXPECT_EQ(testsupport::LogContents(), QStringLiteral("2007-03-14 09:05:07: \n"));

  // A log that cannot be opened loses the line quietly.
  testsupport::ClearLog();
  const QString path = GlobalStuff::LogFilePath();
  QDir().mkpath(path); // a folder where the file should be
  GlobalStuff::WriteToConsole(QStringLiteral("lost"));
  QDir().rmdir(path);
  EXPECT_TRUE(testsupport::LogContents().isEmpty());
}

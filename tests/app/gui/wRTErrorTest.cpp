/*
 * Checks the fatal error window: its fixed layout and texts, the report it builds from an
 * exception, and its use by App::HandleError. ShowError composes the report in s, which the text
 * field shows and pbCopy_Action puts on the clipboard. App refers to the open window through
 * ErrorWindowPTR, so a second error goes to the same window, and closing that window ends the
 * event loop.
 */
#include "app/gui/wRTError.h"
#include "FakeShell.h"
#include "TestSupport.h"
#include "app/App.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

TEST(wRTError, LayoutAsTheControlTableGivesIt) {
  wRTError w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Fatal Error"));
  EXPECT_EQ(w.size(), QSize(642, 323));
  EXPECT_EQ(w.pbQuit->geometry(), QRect(542, 283, 80, 20));
  EXPECT_EQ(w.pbCopy->geometry(), QRect(76, 283, 155, 20));
  EXPECT_EQ(w.efErrorField->geometry(), QRect(76, 17, 546, 90));
  EXPECT_EQ(w.stErrorMessage->geometry(), QRect(76, 119, 546, 140));
  EXPECT_EQ(w.ErrorPict->geometry(), QRect(14, 17, 52, 51));
  EXPECT_EQ(w.pbQuit->text(), QStringLiteral("Quit"));
  EXPECT_EQ(w.pbCopy->text(), QStringLiteral("Copy to Clipboard"));
  EXPECT_TRUE(w.efErrorField->isReadOnly());
  const QStringList lines = w.stErrorMessage->text().split(QLatin1Char('\n'));
  // Asserted before the lines are read, since at() must not be given an index past the end.
  ASSERT_EQ(lines.size(), 9);
  EXPECT_EQ(lines.at(2), QStringLiteral("1. Push the \"Copy to Clipboard\" button to copy the "
                                        "text above to the clipboard."));
  EXPECT_EQ(lines.at(6),
            QStringLiteral("3. In that email choose \"Paste\" to put the text into the email"));
  EXPECT_EQ(lines.at(8), QStringLiteral("Thanks for helping to improve the software."));
  EXPECT_TRUE(lines.at(0).endsWith(wRTError::SupportAddress));
  EXPECT_TRUE(lines.at(4).endsWith(wRTError::SupportAddress));
  EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(wRTError, ReportWithAndWithoutStack) {
  wRTError w;
  RuntimeException bare(QStringLiteral("m"), 3);
  // Emptied by hand, so that the report without a stack is tested whatever the constructor may
  // have recorded.
  bare.Stack.clear();
  w.ShowError(QStringLiteral("OOB"), QStringLiteral("app:Open"), bare);
  // Without a stack the report also leaves out the error number and message: neither 3 nor "m"
  // appears.
  EXPECT_EQ(w.s, QStringLiteral("An unexpected error occured.\nType:  [OOB]\nCode:  [app:Open]\n"
                                "\nNo Stack Dump Available\n"));
  EXPECT_EQ(w.efErrorField->toPlainText(), w.s);

  RuntimeException withStack(QString(), 12);
  withStack.Stack = QStringList{QStringLiteral("frame a"), QStringLiteral("frame b")};
  w.ShowError(QStringLiteral("URE: (12)"), QStringLiteral("wBigRadar:pbAnimate:Action"), withStack);
  // With a stack come the program version, the number, the message and the frames counted from 0.
  // An empty message still shows its brackets.
  EXPECT_EQ(w.s, QStringLiteral("An unexpected error occured.\nType:  [URE: (12)]\n"
                                "Code:  [wBigRadar:pbAnimate:Action]\n\nStart Stack Dump---\n"
                                "StratovaneX v ") +
                     App::Instance().Version +
                     QStringLiteral("\nError Number: 12\nError Message: []\n[0] frame a\n"
                                    "[1] frame b\nEnd Stack Dump---\n"));

  w.pbCopy_Action();
  EXPECT_EQ(QApplication::clipboard()->text(), w.s);
  w.grab().save(testsupport::OutputPath("fatal-error-window.png"));
}

TEST(wRTError, HandleErrorMakesOneWindowAndClosingQuits) {
  FakeShell shell;
  shell.on.MakeErrorWindow = []() -> ErrorWindowInterface* { return new wRTError(); };
  App& app = App::Instance();
  // App is a single object shared by all tests, and a window left in the reference would be used
  // again instead of a new one.
  app.ErrorWindowPTR = nullptr;
  app.HandleError(OutOfBoundsException(), QStringLiteral("cCity:ParseAlerts"));
  auto* first = dynamic_cast<wRTError*>(app.ErrorWindowPTR.get());
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  // The second error replaces the report in the same window, so its type is the one found in s
  // below.
  app.HandleError(NilObjectException(), QStringLiteral("app:Open"));
  EXPECT_EQ(app.ErrorWindowPTR.get(), first);
  EXPECT_TRUE(first->s.contains(QStringLiteral("Type:  [Empty Object]")));

  // Quit closes the window, and closing it ends the event loop with code 0.
  QTimer::singleShot(0, first, [first] { first->pbQuit_Action(); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  // Closing does not delete the window, so the test does, and then sees the reference go null.
  delete first;
  // The reference empties itself with the window.
  EXPECT_EQ(app.ErrorWindowPTR.get(), nullptr);
}

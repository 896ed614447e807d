/*
 * Turns a failure into a text report that the user can read, copy and then leave by ending the
 * program. The constructor has WindowBuilder::Build create the widgets from Table() and connect
 * them to handlers by event name. ShowError needs those widgets, so it can run only on a
 * constructed window; it writes one report to both the text field and `s`, and the copy button
 * takes it from `s`. Quitting goes through the window's close event, which queues the end of the
 * event loop.
 */
#include "app/gui/wRTError.h"

#include "app/App.h"
#include "platform/Exceptions.h"
#include "platform/gui/WindowBuilder.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

// Table() puts this into the instructions on its first call and keeps the result, so that call
// must come after this static has been initialized.
const QString wRTError::SupportAddress = QStringLiteral("support@stratovane.org");

const WindowDescription::Description& wRTError::Table() {
  using namespace WindowDescription;
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid and each window shares one description.
  static const Description d = [] {
    Description t;
    // A movable modal dialog centred on the main screen, fixed size, with no
    // title-bar buttons: Quit is the only way out.
    t.Layout = {{"Placement", 2},
                {"Width", 642},
                {"Height", 323},
                {"MinWidth", 642},
                {"MinHeight", 323},
                {"MaxWidth", 642},
                {"MaxHeight", 323},
                {"Frame", 1},
                {"Composite", false},
                {"HasBackColor", false},
                {"BackColor", Rgb(0xFFFFFF)},
                {"Title", "Fatal Error"},
                {"Visible", true},
                {"FullScreen", false},
                {"MenuBarVisible", true},
                {"CloseButton", false},
                {"Resizeable", false},
                {"LiveResize", false},
                {"MaximizeButton", false},
                {"MinimizeButton", false},
                {"BalloonHelp", ""},
                {"MacProcId", 0}};
    // Gives each control the common settings first, then its own. It appends to `t` through a
    // reference, so controls are listed in the order of the calls below.
    auto control = [&t](ControlClass cls, const char* name, int left, int top, int width,
                        int height, const Settings& own, const QList<EventBinding>& events) {
      ControlDescription c;
      c.Class = cls;
      c.Name = QString::fromLatin1(name);
      c.Values = Settings{{"Name", c.Name},     {"Index", kNotInArray}, {"Left", left},
                          {"Top", top},         {"Width", width},       {"Height", height},
                          {"TabPanelIndex", 0}, {"Visible", true},      {"Enabled", true}} +
                 own + Settings{{"InitialParent", ""}};
      c.Events = events;
      t.Controls.append(c);
    };
    const Settings button = {
        {"Default", false}, {"Cancel", false}, {"TextFont", "System"}, {"TextSize", 0}};
    // The handler name must match a key of the constructor's `handlers` letter for letter; the
    // compiler cannot check this. The right edge, 542 + 80 = 622, lines up with that of the text
    // field, 76 + 546.
    control(ControlClass::PushButton, "pbQuit", 542, 283, 80, 20,
            Settings{{"Caption", "Quit"}} + button, {{"Action", "pbQuit_Action"}});
    control(ControlClass::PushButton, "pbCopy", 76, 283, 155, 20,
            Settings{{"Caption", "Copy to Clipboard"}} + button, {{"Action", "pbCopy_Action"}});
    control(ControlClass::EditField, "efErrorField", 76, 17, 546, 90,
            {{"Text", ""},
             {"Border", false},
             {"MultiLine", true},
             {"ReadOnly", true},
             {"Styled", false},
             {"ScrollBarVertical", true},
             {"UseFocusRing", false},
             {"TextColor", Rgb(0x000000)},
             {"BackColor", Rgb(0xFFFFFF)},
             {"TextFont", "System"},
             {"TextSize", 12}},
            {});
    // Joined with carriage returns, unlike the report, which uses line feeds. Each empty entry
    // leaves two returns in a row, which is a blank line between steps.
    const QString message =
        QStringList{
            QStringLiteral("Please help us improve this program by sending this report to ") +
                SupportAddress,
            QString(),
            QStringLiteral("1. Push the \"Copy to Clipboard\" button to copy the text above to the "
                           "clipboard."),
            QString(),
            QStringLiteral("2. Start a new email to ") + SupportAddress,
            QString(),
            QStringLiteral("3. In that email choose \"Paste\" to put the text into the email"),
            QString(),
            QStringLiteral("Thanks for helping to improve the software.")}
            .join(QLatin1Char('\r'));
    // Starts 12 pixels below the text field, which ends at 17 + 90 = 107, and ends at 259, above
    // the buttons at 283. A longer message has to fit this fixed height.
    control(ControlClass::StaticText, "stErrorMessage", 76, 119, 546, 140,
            {{"Text", message},
             {"TextAlign", 0},
             {"MultiLine", true},
             {"TextColor", Rgb(0x000000)},
             {"TextFont", "System"},
             {"TextSize", 12}},
            {});
    control(ControlClass::Canvas, "ErrorPict", 14, 17, 52, 51, {{"AcceptFocus", false}},
            {{"Paint", "ErrorPict_Paint"}});
    return t;
  }();
  return d;
}

wRTError::wRTError(QWidget* parent) : QWidget(parent) {
  using namespace WindowBuilder;
  // The handlers capture `this`, so they must not be called once the window is gone.
  const EventHandlers handlers = {{QStringLiteral("pbQuit_Action"),
                                   [this](ControlEvent&) {
                                     pbQuit_Action();
                                     return false;
                                   }},
                                  {QStringLiteral("pbCopy_Action"),
                                   [this](ControlEvent&) {
                                     pbCopy_Action();
                                     return false;
                                   }},
                                  {QStringLiteral("ErrorPict_Paint"), [this](ControlEvent& e) {
                                     ErrorPict_Paint(*e.Graphics);
                                     return false;
                                   }}};
  // Fills m_controls, so the lookups below must follow it. The result is kept until they are done,
  // so the window is shown only with its members set.
  const bool visible = Build(this, Table(), m_controls, handlers);
  pbQuit = m_controls.Get<QPushButton>(QStringLiteral("pbQuit"));
  pbCopy = m_controls.Get<QPushButton>(QStringLiteral("pbCopy"));
  // ShowError uses this pointer without a null check, so Table() must keep an edit field of this
  // name that is built as a QPlainTextEdit.
  efErrorField = m_controls.Get<QPlainTextEdit>(QStringLiteral("efErrorField"));
  stErrorMessage = m_controls.Get<QLabel>(QStringLiteral("stErrorMessage"));
  ErrorPict = m_controls.Get<QWidget>(QStringLiteral("ErrorPict"));
  // The window shows from its creation on.
  if (visible) show();
}

// Asks the current style for the icon at each paint, so a change of style shows at the next
// repaint. The 32 by 32 picture sits in the top left corner of the 52 by 51 canvas.
void wRTError::ErrorPict_Paint(QPainter& g) {
  const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  g.drawPixmap(0, 0, icon.pixmap(32, 32));
}

void wRTError::ShowError(const QString& typeText, const QString& location,
                         const RuntimeException& exception) {
  QString r;
  r += QStringLiteral("An unexpected error occured.\n");
  r += QStringLiteral("Type:  [") + typeText + QStringLiteral("]\n");
  r += QStringLiteral("Code:  [") + location + QStringLiteral("]\n");
  r += QLatin1Char('\n');
  // An empty stack ends the report here: the version, error number and message are written only
  // along with a stack.
  if (exception.Stack.isEmpty()) {
    r += QStringLiteral("No Stack Dump Available\n");
  } else {
    // Part of the failure report: nothing here may throw.
    const App* app = App::InstanceOrNull();
    // The failure may come while no App exists; the version line then ends after "v ".
    const QString version = app ? app->Version : QString();
    r += QStringLiteral("Start Stack Dump---\n");
    r += QStringLiteral("StratovaneX v ") + version + QLatin1Char('\n');
    r += QStringLiteral("Error Number: ") + QString::number(exception.ErrorNumber) +
         QLatin1Char('\n');
    r += QStringLiteral("Error Message: [") + exception.Message + QStringLiteral("]\n");
    for (qsizetype i = 0; i < exception.Stack.size(); ++i)
      r += QLatin1Char('[') + QString::number(i) + QStringLiteral("] ") + exception.Stack.at(i) +
           QLatin1Char('\n');
    r += QStringLiteral("End Stack Dump---\n");
  }
  // Replaces any earlier report, so the clipboard text and the displayed text stay the same
  // report.
  s = r;
  efErrorField->setPlainText(r);
}

// Goes through close() so that the button and a close request from the window system both end in
// closeEvent.
void wRTError::pbQuit_Action() { close(); }

void wRTError::pbCopy_Action() {
  // Without a clipboard the click does nothing. Before the first ShowError `s` is empty, and so is
  // the text copied.
  if (QClipboard* cb = QApplication::clipboard()) cb->setText(s);
}

void wRTError::closeEvent(QCloseEvent* event) {
  event->accept();
  // Queued, so the loop ends only after the current event has been handled. The call is bound to
  // the application object, not to this window, so it still runs if the window is destroyed first.
  QMetaObject::invokeMethod(
      qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

/*
 * Lays out a three-page settings form and moves values between its controls and the shared state
 * in GlobalStuff and App. The constructor builds every control, then Event_Open calls LoadPrefs to
 * fill them before the window shows. Clicks change only the controls and, through
 * applyEnablingRules, which of them are enabled; SavePrefsToApp alone carries values back, for
 * both Apply and Save. Number fields are held to one rule each, used while editing and again when
 * saving. App keeps the pointer and the PrefsOnline flag that closeEvent resets.
 */
#include "windows/gui/AppPrefs.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/Shell.h"
#include "app/UpdateSchedule.h"
#include "city/cCity.h"
#include "platform/ErrorReport.h"
#include "platform/Text.h"
#include "platform/gui/NumberField.h"
#include "platform/gui/WindowBuilder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The number a field's text begins with, as a whole number; 0 when it begins
// with none. Out-of-range values stop at the ends of the integer range.
int WholeNumber(const QString& text) {
  // Cuts toward zero: 12.9 gives 12 and -3.7 gives -3.
  const double value = std::trunc(txt::Val(text));
  if (!std::isfinite(value)) return 0;
  // Clamped while still a double, because converting a double outside the int range is undefined.
  return int(std::clamp(value, double(INT_MIN), double(INT_MAX)));
}

using NumberField::Kind;
using NumberField::Rule;

// A minute outside the hour carries into the hours, up to a week either way;
// the schedule keeps the next update within one interval whatever it is.
Rule MinuteRule() {
  // The first text repeats the label beside the field, so a message about the rule can name the
  // field as the user sees it. The range is the same on both sides of zero, so negative minutes
  // are accepted.
  return {QStringLiteral("Start Auto Update at"),
          Kind::Whole,
          double(-UpdateSchedule::kMaxUpdateMinute),
          double(UpdateSchedule::kMaxUpdateMinute),
          {}};
}
Rule IntervalRule() {
  // The lower end is 5 minutes; the upper end belongs to UpdateSchedule, so the form and the
  // schedule share one limit.
  return {QStringLiteral("Then update every"),
          Kind::Whole,
          double(AppPrefs::kMinUpdateInterval),
          double(UpdateSchedule::kMaxIntervalMinutes),
          {}};
}
Rule TimeoutRule() {
  // In seconds, from 10 up to 3600, which is one hour.
  return {QStringLiteral("Download timeout"),
          Kind::Whole,
          double(AppPrefs::kMinTimeout),
          double(AppPrefs::kMaxTimeout),
          {}};
}

// A control at its place in the window, whatever page holds it.
template <typename T, typename... Args>
T* At(QWidget* parent, int left, int top, int width, int height, Args&&... args) {
  // Place makes the control as a child of its page; SetWindowBounds then applies the same
  // rectangle as window coordinates. The numbers in the constructor therefore count from the
  // window's corner, not the page's.
  T* w = WindowBuilder::Place<T>(parent, left, top, width, height, std::forward<Args>(args)...);
  WindowBuilder::SetWindowBounds(w, QRect(left, top, width, height));
  return w;
}

// Unlike the controls made by At alone, a label gets its own font size: 12 unless the caller asks
// for another, as the 9 pixel example line on the Time page does.
QLabel* Label(QWidget* parent, const QString& text, int left, int top, int width, int height,
              int pixelSize = 12) {
  auto* label = At<QLabel>(parent, left, top, width, height, text);
  label->setTextFormat(Qt::PlainText);
  label->setFont(WindowBuilder::SystemFont(pixelSize));
  return label;
}

QLineEdit* Field(QWidget* parent, int left, int top, int width, int height, QObject* filter) {
  auto* field = At<QLineEdit>(parent, left, top, width, height);
  field->setFont(WindowBuilder::SystemFont(12));
  // Lets the window see the field lose focus. All four number fields are watched, but eventFilter
  // acts on two of them.
  field->installEventFilter(filter);
  return field;
}

} // namespace

// The order matters: the tabs must exist before Page can hand out a parent, and every control must
// exist before Event_Open, since LoadPrefs and applyEnablingRules use them without testing for
// null.
AppPrefs::AppPrefs(QWidget* parent) : QWidget(parent) {
  using WindowBuilder::Place;
  using WindowBuilder::SystemFont;
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
  setWindowTitle(QStringLiteral("Stratovane Preferences"));
  setFont(SystemFont(12));
  WindowBuilder::SetFixedContentSize(this, 463, 350);

  PrefPanel1 = Place<WindowBuilder::TabPanel>(this, 13, 13, 436, 280, true);
  PrefPanel1->SetTabs(
      {QStringLiteral("Time"), QStringLiteral("Connection"), QStringLiteral("Updates")});
  PrefPanel1->SetTabFont(SystemFont(11));
  SaveButton = Place<QPushButton>(this, 13, 310, 69, 20, QStringLiteral("Save"));
  ApplyButton = Place<QPushButton>(this, 95, 310, 69, 20, QStringLiteral("Apply"));
  RevertButton = Place<QPushButton>(this, 179, 310, 69, 20, QStringLiteral("Revert"));
  CancelButton = Place<QPushButton>(this, 263, 310, 69, 20, QStringLiteral("Cancel"));
  WindowBuilder::SetDefaultButton(SaveButton);
  WindowBuilder::SetCancelButton(CancelButton);

  // Time
  QWidget* time = PrefPanel1->Page(0);
  cbUTCConvertOK =
      At<QCheckBox>(time, 19, 48, 379, 20, QStringLiteral("Convert UTC time to my local time"));
  cbComputerUTC =
      At<QCheckBox>(time, 40, 75, 404, 20,
                    QStringLiteral("Let the computer calculate the UTC to Local Time Conversion"));
  Label(time, QStringLiteral("My Local Time is"), 40, 100, 103, 20);
  eUTCOffset = Field(time, 146, 99, 80, 22, this);
  // SavePrefsToApp and eUTCOffset_LostFocus read the field by this same rule; a change to one has
  // to reach all three.
  NumberField::Restrict(eUTCOffset, NumberField::UtcOffsetRule());
  Label(time, QStringLiteral("minutes from UTC time"), 235, 100, 140, 20);
  Label(time, QStringLiteral("For example Eastern Standard time is -300 minutes from UTC time."),
        40, 121, 299, 20, 9);

  // Connection; the group boxes first, so that their rows lie above them.
  QWidget* connection = PrefPanel1->Page(1);
  GroupBox1 = At<QGroupBox>(connection, 23, 41, 417, 134, QStringLiteral("Connection Type"));
  gbDisconnect =
      At<QGroupBox>(connection, 120, 104, 302, 65, QStringLiteral("Disconnect Behavior"));
  gbDisconnect->setFont(SystemFont(10));
  rbDialUp = At<QRadioButton>(connection, 40, 59, 80, 20, QStringLiteral("Dial-Up"));
  rbLAN = At<QRadioButton>(connection, 40, 82, 80, 20, QStringLiteral("LAN"));
  cbAutoConnect = At<QCheckBox>(connection, 119, 59, 297, 20,
                                QStringLiteral("Auto Dial Internet to download data"));
  cbDialUpDisconnect = At<QCheckBox>(connection, 119, 82, 303, 20,
                                     QStringLiteral("Disconnect after downloading data"));
  pbProxy = At<QPushButton>(connection, 32, 106, 78, 20, QStringLiteral("Proxy Setup"));
  pbProxy->setFont(SystemFont(10));
  rbDisconnectAlways =
      At<QRadioButton>(connection, 127, 119, 289, 19, QStringLiteral("Always Disconnect"));
  rbDisconnectAlways->setFont(SystemFont(10));
  rbDisconnectOnly =
      At<QRadioButton>(connection, 127, 143, 289, 20,
                       QStringLiteral("Disconnect Only if Stratovane started the connection"));
  rbDisconnectOnly->setFont(SystemFont(10));
  // Two groups of two, although all four share one page.
  m_connection = new QButtonGroup(this);
  m_connection->addButton(rbDialUp);
  m_connection->addButton(rbLAN);
  // Radio buttons under one parent exclude each other unless they are grouped, so without these
  // groups choosing LAN would clear the disconnect choice.
  m_disconnect = new QButtonGroup(this);
  m_disconnect->addButton(rbDisconnectAlways);
  m_disconnect->addButton(rbDisconnectOnly);
  // This and the other starting values set on this page are placeholders that LoadPrefs overwrites
  // before the window shows.
  rbDisconnectAlways->setChecked(true);
  cbImmUpdate = At<QCheckBox>(connection, 36, 176, 274, 20,
                              QStringLiteral("Download Weather on Application Start "));
  cbImmUpdate->setChecked(true);
  Label(connection, QStringLiteral("Start Auto Update at"), 36, 204, 130, 20);
  eUpdateMinute = Field(connection, 169, 203, 31, 21, this);
  eUpdateMinute->setText(QStringLiteral("10"));
  Label(connection, QStringLiteral("minutes past the hour"), 207, 204, 148, 20);
  Label(connection, QStringLiteral("Then update every"), 36, 234, 123, 20);
  efUpdateInterval = Field(connection, 162, 233, 35, 21, this);
  efUpdateInterval->setText(QStringLiteral("60"));
  Label(connection, QStringLiteral("minutes"), 207, 234, 58, 20);
  Label(connection, QStringLiteral("Download timeout"), 36, 264, 130, 20);
  eTimeout = Field(connection, 162, 263, 45, 22, this);
  eTimeout->setText(QStringLiteral("20"));
  NumberField::Restrict(eUpdateMinute, MinuteRule());
  NumberField::Restrict(efUpdateInterval, IntervalRule());
  NumberField::Restrict(eTimeout, TimeoutRule());
  Label(connection, QStringLiteral("seconds"), 216, 264, 60, 20);

  // Updates
  cbVersionCheck = At<QCheckBox>(PrefPanel1->Page(2), 23, 48, 257, 20,
                                 QStringLiteral("Check for updated versions"));
  cbVersionCheck->setChecked(true);
  PrefPanel1->SetValue(0);

  // Handlers run on a click only; code that sets a value never raises them,
  // so LoadPrefs keeps the enabled states itself.
  connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButton_Action(); });
  connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyButton_Action(); });
  connect(RevertButton, &QPushButton::clicked, this, [this] { RevertButton_Action(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Action(); });
  connect(cbUTCConvertOK, &QCheckBox::clicked, this, [this] { cbUTCConvertOK_Action(); });
  connect(cbComputerUTC, &QCheckBox::clicked, this, [this] { cbComputerUTC_Action(); });
  connect(rbDialUp, &QRadioButton::clicked, this, [this] { rbDialUp_Action(); });
  connect(rbLAN, &QRadioButton::clicked, this, [this] { rbLAN_Action(); });
  connect(cbDialUpDisconnect, &QCheckBox::clicked, this, [this] { cbDialUpDisconnect_Action(); });
  connect(pbProxy, &QPushButton::clicked, this, [this] { pbProxy_Action(); });

  // Runs before show, so the user never sees the placeholders. App.AppPrefPTR is not set yet at
  // this point, because ShowWindow stores it only after the constructor returns.
  Event_Open();
  show();
}

AppPrefs::~AppPrefs() = default;

AppPrefs* AppPrefs::ShowWindow() {
  App& app = App::Instance();
  // An open window is only brought forward, not reloaded, so edits that are not yet saved survive
  // a second request.
  if (AppPrefs* open = app.AppPrefPTR.get()) {
    open->show();
    open->raise();
    open->activateWindow();
    return open;
  }
  // The constructor shows the new window itself.
  auto* window = new AppPrefs();
  app.AppPrefPTR = window;
  return window;
}

void AppPrefs::Event_Open() {
  ErrorReport::Guarded(QStringLiteral("AppPrefs:Open"), [&] {
    // Stays true until closeEvent, so it covers the whole time the form is open.
    App::Instance().PrefsOnline = true;
    LoadPrefs();
  });
}

void AppPrefs::closeEvent(QCloseEvent* event) {
  ErrorReport::Guarded(QStringLiteral("AppPrefs:Close"), [&] {
    // Leaves only the guarded block: the close itself still goes ahead below when App is already
    // gone.
    if (!App::Exists()) return;
    App& app = App::Instance();
    app.PrefsOnline = false;
    // The window is deleted after closing, so the pointer is dropped now and the next ShowWindow
    // builds a fresh one with the settings of that moment.
    app.AppPrefPTR = nullptr;
  });
  QWidget::closeEvent(event);
}

bool AppPrefs::eventFilter(QObject* watched, QEvent* event) {
  // An event filter runs before the field handles the event, so the text is tidied first. The base
  // class then returns false, and the field still gets its own focus handling.
  if (event->type() == QEvent::FocusOut) {
    if (watched == eUpdateMinute) eUpdateMinute_LostFocus();
    if (watched == eUTCOffset) eUTCOffset_LostFocus();
  }
  return QWidget::eventFilter(watched, event);
}

void AppPrefs::applyEnablingRules() {
  // Works only from the controls, so it must run after they are set. With conversion on and the
  // computer's offset chosen, the offset field is locked; with conversion off, both lower controls
  // are. Disabling leaves the ticks alone, so an earlier choice returns when its parent option
  // does.
  cbComputerUTC->setEnabled(cbUTCConvertOK->isChecked());
  eUTCOffset->setEnabled(cbUTCConvertOK->isChecked() && !cbComputerUTC->isChecked());
  const bool dialUp = rbDialUp->isChecked();
  cbDialUpDisconnect->setEnabled(dialUp);
  cbAutoConnect->setEnabled(dialUp);
  // Reads the enabled state set just above, so these lines cannot be swapped. On LAN a ticked
  // disconnect box is disabled, and the two choices below it go grey although the tick remains.
  const bool disconnect = cbDialUpDisconnect->isEnabled() && cbDialUpDisconnect->isChecked();
  rbDisconnectAlways->setEnabled(disconnect);
  rbDisconnectOnly->setEnabled(disconnect);
}

void AppPrefs::resetDisconnectChoice() {
  const bool always = App::Instance().DisconnectAlways;
  // Both calls are needed: Qt ignores an attempt to uncheck the checked button of an exclusive
  // group. When the stored setting is false, the first call may do nothing, and it is checking the
  // second button that clears the first.
  rbDisconnectAlways->setChecked(always);
  rbDisconnectOnly->setChecked(!always);
}

// Overwrites every control with the stored setting, dropping edits that were not applied. It
// serves both the opening of the window and Revert.
void AppPrefs::LoadPrefs() {
  ErrorReport::Guarded(QStringLiteral("AppPrefs:LoadPrefs"), [&] {
    const App& app = App::Instance();
    cbUTCConvertOK->setChecked(GlobalStuff::UTCConvertOK);
    cbComputerUTC->setChecked(GlobalStuff::ComputerUTC);
    // Shows the stored offset even when the computer's is chosen; a new one is worked out only on
    // a click on that box.
    eUTCOffset->setText(QString::number(GlobalStuff::UTCOffset));
    cbImmUpdate->setChecked(GlobalStuff::UpdAppStart);
    eUpdateMinute->setText(QString::number(GlobalStuff::UpdMinute));
    eTimeout->setText(QString::number(app.TimeoutInSeconds));
    efUpdateInterval->setText(QString::number(GlobalStuff::UpdInterval));
    cbVersionCheck->setChecked(app.OKToCheckVersion);
    rbDialUp->setChecked(app.DialUp);
    // One stored flag drives both buttons, and as with the disconnect pair, the one to be checked
    // has to be set explicitly.
    rbLAN->setChecked(!app.DialUp);
    cbDialUpDisconnect->setChecked(app.PPPShouldDisconnect);
    cbAutoConnect->setChecked(app.PPPAutoConnect);
    resetDisconnectChoice();
    // Last, because it reads the boxes and buttons set above.
    applyEnablingRules();
  });
}

int AppPrefs::ConvertUpdateInterval() {
  return ErrorReport::Guarded(QStringLiteral("AppPrefs:ConvertUpdateInterval"), 0, [&] {
    const int interval = WholeNumber(efUpdateInterval->text());
    // A low value is raised only in the result: with "3" in the field this returns 5 and the field
    // still says 3. An empty field counts as 0 and also gives 5.
    if (interval < kMinUpdateInterval) return kMinUpdateInterval;
    if (interval > UpdateSchedule::kMaxIntervalMinutes) {
      // A value that is too high is corrected in the field as well, so the user sees what was
      // used.
      efUpdateInterval->setText(QString::number(UpdateSchedule::kMaxIntervalMinutes));
      return UpdateSchedule::kMaxIntervalMinutes;
    }
    return interval;
  });
}

// Runs in two passes: the first reads all four numbers and returns at the first one refused, the
// second stores everything, writes the file and refreshes the cities. Nothing in the second pass
// may move above the end of the loop, or a refusal would leave settings half changed.
bool AppPrefs::SavePrefsToApp() {
  return ErrorReport::Guarded(QStringLiteral("AppPrefs:SavePrefsToApp"), false, [&] {
    // Every number first: a refused one leaves every setting as it was.
    const std::pair<QLineEdit*, Rule> numbers[] = {{eUTCOffset, NumberField::UtcOffsetRule()},
                                                   {eUpdateMinute, MinuteRule()},
                                                   {efUpdateInterval, IntervalRule()},
                                                   {eTimeout, TimeoutRule()}};
    // Filled in the order of the table above: offset, minute, interval, timeout. The indexes used
    // further down depend on it, so a new row belongs at the end.
    int values[std::size(numbers)] = {};
    for (size_t i = 0; i < std::size(numbers); ++i) {
      const auto& [field, rule] = numbers[i];
      const std::optional<double> value = NumberField::Read(field->text(), rule).Value;
      if (!value) {
        // The refused field may sit on a page that is not in front, so its page is brought up
        // before Take deals with it.
        for (int page = 0; page < PrefPanel1->PageCount(); ++page)
          if (PrefPanel1->Page(page)->isAncestorOf(field)) PrefPanel1->SetValue(page);
        NumberField::Take(field, rule);
        return false;
      }
      values[i] = int(*value);
      // Rewrites the text as the number that will be stored. Fields before a refused one are
      // tidied too, though no setting has changed.
      field->setText(QString::number(values[i]));
    }
    App& app = App::Instance();
    GlobalStuff::UTCConvertOK = cbUTCConvertOK->isChecked();
    GlobalStuff::ComputerUTC = cbComputerUTC->isChecked();
    GlobalStuff::UTCOffset = values[0];
    GlobalStuff::UpdAppStart = cbImmUpdate->isChecked();
    GlobalStuff::UpdMinute = values[1];
    GlobalStuff::UpdInterval = values[2];
    app.TimeoutInSeconds = values[3];
    app.OKToCheckVersion = cbVersionCheck->isChecked();
    app.DialUp = rbDialUp->isChecked();
    // Stored from the tick alone, even while the box is disabled on LAN, so the dial-up choices
    // are kept for a later switch back.
    app.PPPShouldDisconnect = cbDialUpDisconnect->isChecked();
    app.PPPAutoConnect = cbAutoConnect->isChecked();
    app.DisconnectAlways = rbDisconnectAlways->isChecked();
    // After all the assignments, so that the new values are the ones written; the rescheduling
    // below also has to follow them.
    TheShell().WritePref();
    app.CalcAppUpdateDate();
    // A copy: a city may leave the list while another is rescheduled.
    const auto cities = app.arrCity;
    for (const auto& city : cities) {
      // Empty entries in the list are passed over.
      if (!city) continue;
      city->CalcCityUpdateDate();
      city->RecalcSunData();
      // Comes last for each city, so its window is refreshed after the schedule and sun data have
      // been worked out again.
      city->UpdateWindow(WindowUpdate::Conditions);
    }
    return true;
  });
}

void AppPrefs::SaveButton_Action() {
  ErrorReport::Guarded(QStringLiteral("AppPrefs:SaveButton"), [&] {
    // After a refusal the window stays open, with the field at fault still there to correct.
    if (SavePrefsToApp()) close();
  });
}

void AppPrefs::ApplyButton_Action() {
  // The result is not needed, as the window stays open either way.
  ErrorReport::Guarded(QStringLiteral("AppPrefs:ApplyButton"), [&] { SavePrefsToApp(); });
}

void AppPrefs::RevertButton_Action() {
  // Goes back to what is stored now, which after an Apply is the applied state and not the one the
  // window opened with.
  ErrorReport::Guarded(QStringLiteral("AppPrefs:RevertButton"), [&] { LoadPrefs(); });
}

void AppPrefs::CancelButton_Action() {
  // Stores nothing, but does not undo an earlier Apply.
  ErrorReport::Guarded(QStringLiteral("AppPrefs:CancelButton"), [&] { close(); });
}

void AppPrefs::cbUTCConvertOK_Action() {
  ErrorReport::Guarded(QStringLiteral("AppPrefs:cbUTCConvertOK"), [&] { applyEnablingRules(); });
}

void AppPrefs::cbComputerUTC_Action() {
  ErrorReport::Guarded(QStringLiteral("AppPrefs:cbComputerUTC"), [&] {
    if (cbComputerUTC->isChecked()) {
      // Only the field takes the computer's offset: the setting changes on
      // Apply or Save, so Cancel keeps the user's own offset.
      const int kept = GlobalStuff::UTCOffset;
      // Puts its result in the shared setting itself, so that setting is saved before and restored
      // after. With -300 stored and 60 calculated, the field shows 60 while the setting is -300
      // again.
      GlobalStuff::CalcUTCOffset();
      const int computer = GlobalStuff::UTCOffset;
      GlobalStuff::UTCOffset = kept;
      eUTCOffset->setText(QString::number(computer));
    }
    // Runs for both directions. Clearing the box leaves the computer's number in the field, now
    // open for editing.
    applyEnablingRules();
  });
}

void AppPrefs::rbDialUp_Action() {
  ErrorReport::Guarded(QStringLiteral("AppPrefs:rbDialUp"), [&] {
    // Changing the connection kind drops a disconnect choice that was not applied and shows the
    // stored one again.
    resetDisconnectChoice();
    applyEnablingRules();
  });
}

void AppPrefs::rbLAN_Action() {
  ErrorReport::Guarded(QStringLiteral("AppPrefs:rbLAN"), [&] {
    // Same steps as for Dial-Up; here the rules then disable all the dial-up options.
    resetDisconnectChoice();
    applyEnablingRules();
  });
}

void AppPrefs::cbDialUpDisconnect_Action() {
  ErrorReport::Guarded(QStringLiteral("AppPrefs:cbDialUpDisconnect"),
                       [&] { applyEnablingRules(); });
}

void AppPrefs::pbProxy_Action() {
  // The proxy settings window keeps itself single: a second click only
  // brings it to the front.
  ErrorReport::Guarded(QStringLiteral("AppPrefs:pbProxy"), [&] { TheShell().OpenProxySettings(); });
}

void AppPrefs::eUpdateMinute_LostFocus() {
  ErrorReport::Guarded(QStringLiteral("AppPrefs:eUpdateMinute"), [&] {
    // A text that is no number stays for Save to refuse by name.
    if (const auto v = NumberField::Read(eUpdateMinute->text(), MinuteRule()).Value)
      eUpdateMinute->setText(QString::number(int(*v)));
  });
}

void AppPrefs::eUTCOffset_LostFocus() {
  ErrorReport::Guarded(QStringLiteral("AppPrefs:eUTCOffset"), [&] {
    // Same treatment as the minute field, by the offset's own rule: text that gives no value is
    // left as typed, and SavePrefsToApp then refuses it.
    if (const auto v = NumberField::Read(eUTCOffset->text(), NumberField::UtcOffsetRule()).Value)
      eUTCOffset->setText(QString::number(int(*v)));
  });
}

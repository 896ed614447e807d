/*
 * Edits one city's preferences in a fixed window of six tabbed pages. Opening it copies the city's
 * values into the controls, and the city takes the controls' values back when Save or Apply runs
 * SavePrefs, which checks the numbers before it changes anything. The Dock page works on its own
 * copy of the dock settings, MyDockPrefs, from which the preview is drawn; Copy to All hands that
 * copy to every city at once. While LoadPrefs fills the controls the flag LoadingPrefs is set, so
 * that handlers started by the filling do not take it for the user's edits.
 */
#include "citysetup/gui/wCityPref.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/Resources.h"
#include "app/ServiceHosts.h"
#include "app/Shell.h"
#include "app/UpdateSchedule.h"
#include "city/CityWindowInterface.h"
#include "city/RadarProducts.h"
#include "city/SystemSounds.h"
#include "city/cCity.h"
#include "citysetup/gui/FieldFilter.h"
#include "platform/ErrorReport.h"
#include "platform/Log.h"
#include "platform/PlainName.h"
#include "platform/Text.h"
#include "platform/gui/NumberField.h"
#include "platform/gui/WindowBuilder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTreeWidget>
#include <climits>
#include <cmath>

using WindowBuilder::Place;

namespace {

// Top left of the panel in the window. Page controls are given in window coordinates and shifted
// by these two, so moving the panel moves the pages and their controls along with it.
constexpr int kPanelLeft = 13;
constexpr int kPanelTop = 13;
// One row of the Alerts list for each event slot of the city; row i reads and writes ScriptName,
// ScriptMode and SoundName at index i.
constexpr int kEventRows = cCity::kEventSlots;
// Rows 0 and 1 carry their ScriptMode without showing a check box.
constexpr int kModeRole = Qt::UserRole + 1;

// The position of a name is its slot number in the city's three event arrays, so a changed order
// would put stored scripts and sounds under the wrong event.
const char* const kEventNames[kEventRows] = {"Update Complete",
                                             "Any Change",
                                             "Current Conditions",
                                             "Forecast",
                                             "Any Alert",
                                             "Special Weather Alerts",
                                             "Severe Thunderstorm Alerts",
                                             "Tornado Alerts",
                                             "Flood Alerts"};

// The order is shared with the two arrays named data in LoadPrefs and SavePrefs, which pair row i
// with a flag of the city. A row added or moved here needs the same change in both, and in their
// loops over five rows.
const char* const kDataRows[] = {"Download Current Conditions", "Download Forecasts",
                                 "Download Weather Alerts", "Download All Radar Images",
                                 "Don't Treat NWS General Weather Statements as Alerts "};

using NumberField::Kind;
using NumberField::Rule;

// The rules are functions used both by build, to restrict the field, and by SavePrefs, to read it,
// so that typing and saving go by the same bounds.
Rule MinuteRule() { return {QStringLiteral("Update this city at"), Kind::Whole, 0, 59, {}}; }
// The lower bound of 5 minutes stands a second time in SavePrefs, where the value of a disabled
// field is clamped; the two have to change together.
Rule IntervalRule() {
  return {QStringLiteral("Then update every"),
          Kind::Whole,
          5,
          double(UpdateSchedule::kMaxIntervalMinutes),
          {}};
}
// Also used by efFontSize_Enter, so Return in the field and a save refuse the same sizes.
Rule FontSizeRule() {
  return {QStringLiteral("Size"),
          Kind::Whole,
          double(DockSettings::kMinFontSize),
          double(DockSettings::kMaxFontSize),
          {}};
}

// A typed number as a whole number; text that does not begin with one is 0.
int TypedInt(const QString& text) {
  // Converting a double outside the range of int is undefined in C++, hence the test for NaN and
  // infinity and the clamp before the cast. A value of 3000000000 becomes INT_MAX, and -3.7
  // becomes -3, since the fraction is cut off rather than rounded.
  const double v = txt::Val(text);
  if (!std::isfinite(v)) return 0;
  return int(std::trunc(std::clamp(v, double(INT_MIN), double(INT_MAX))));
}

// The format is set to plain text because a QLabel otherwise guesses it: some labels show text
// from the city's data, and a piece that looks like markup would be rendered instead of shown.
QLabel* Label(QWidget* parent, const QString& text, int l, int t, int w, int h) {
  auto* label = Place<QLabel>(parent, l, t, w, h, text);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A page control at its window coordinates.
template <typename T, typename... Args>
T* OnPage(QWidget* page, int l, int t, int w, int h, Args&&... args) {
  // A field given at 23, 43 lands at 10, 30 inside its page, because the page itself starts at 13,
  // 13.
  return Place<T>(page, l - kPanelLeft, t - kPanelTop, w, h, std::forward<Args>(args)...);
}

// Shifts the position as OnPage does, so that a label and the field beside it can be given in the
// same coordinates.
QLabel* PageLabel(QWidget* page, const QString& text, int l, int t, int w, int h,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  QLabel* label = Label(page, text, l - kPanelLeft, t - kPanelTop, w, h);
  label->setAlignment(align);
  return label;
}

// The Dock page's preview: the tile at its real size.
class DockPreview : public QWidget {
public:
  // Keeps a plain pointer to the window. The preview sits on one of the window's pages and is
  // destroyed with it, so the pointer holds for as long as the preview can be painted.
  DockPreview(wCityPref* owner, QWidget* parent) : QWidget(parent), m_owner(owner) {}

protected:
  // Draws the picture anew at each paint, before showing it. A change to the dock settings
  // therefore only has to ask for a repaint, and several changes before the next paint cost one
  // drawing.
  void paintEvent(QPaintEvent*) override {
    m_owner->UpdateDock1();
    QPainter p(this);
    p.drawImage(0, 0, m_owner->Preview());
  }

private:
  wCityPref* m_owner;
};

// The colour swatch: fill and border in the colour.
class ColourSwatch : public QFrame {
public:
  explicit ColourSwatch(QWidget* parent) : QFrame(parent) {}
  QColor Colour;
  // Called on a press of any mouse button; while it is empty a press does nothing. A plain
  // function member spares the class a signal of its own.
  std::function<void()> Clicked;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Colour);
    p.setPen(Colour);
    // A one-pixel outline reaches one pixel past the width and height given to drawRect. Taking
    // one off each keeps it inside: a swatch of 37 by 22 is outlined with 36 by 21.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  void mousePressEvent(QMouseEvent*) override {
    if (Clicked) Clicked();
  }
};

} // namespace

// The window deletes itself when it closes, so it has to be made with new, as Open does.
// CustomizeWindowHint leaves just the title and the minimise button in the frame.
wCityPref::wCityPref(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                          Qt::CustomizeWindowHint) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("City Pref"));
  setFixedSize(431, 308);
  build();
}

wCityPref::~wCityPref() = default;

// Makes every control once, with placeholder values that LoadPrefs replaces. Signals are connected
// after the controls are made and preset, so the presets start no handler.
void wCityPref::build() {
  // Starts 22 pixels below the pages' top, which leaves the strip for the tab bar free of the
  // frame.
  auto* panel = Place<QFrame>(this, kPanelLeft, kPanelTop + 22, 406, 246 - 22);
  panel->setFrameShape(QFrame::StyledPanel);
  const QStringList tabs = {QStringLiteral("General"),  QStringLiteral("Connection"),
                            QStringLiteral("Location"), QStringLiteral("Data"),
                            QStringLiteral("Alerts"),   QStringLiteral("Dock")};
  // The pages lie on top of one another in the same rectangle and ShowPage makes one of them
  // visible. Their order has to follow the tab names, as a tab's index is used as the page's.
  for (int i = 0; i < tabs.size(); ++i)
    Pages << Place<QWidget>(this, kPanelLeft, kPanelTop, 406, 246);
  // The tab bar covers the top 22 pixels of the pages. It is made after them because a later
  // sibling lies above an earlier one and gets the clicks there.
  TabPanel1 = Place<QTabBar>(this, kPanelLeft, kPanelTop, 406, 22);
  TabPanel1->setFont(WindowBuilder::SystemFont(11));
  for (const QString& t : tabs) TabPanel1->addTab(t);
  // Connected after the tabs are added, so the selection of the first tab during addTab goes
  // unheard; the call ShowPage(0) further down sets the first state.
  connect(TabPanel1, &QTabBar::currentChanged, this, [this](int i) { ShowPage(i); });

  bSave = Place<QPushButton>(this, 13, 275, 69, 20, QStringLiteral("Save"));
  bApply = Place<QPushButton>(this, 101, 275, 69, 20, QStringLiteral("Apply"));
  bRevert = Place<QPushButton>(this, 189, 275, 69, 20, QStringLiteral("Revert"));
  bCancel = Place<QPushButton>(this, 278, 275, 69, 20, QStringLiteral("Cancel"));
  // The window has no close box: Return and Escape both leave it unsaved.
  WindowBuilder::SetDefaultButton(bCancel);
  WindowBuilder::SetCancelButton(bCancel);

  // ---- General ----
  QWidget* g = Pages[0];
  efName = OnPage<QLineEdit>(g, 23, 43, 385, 22);
  efName->setMaxLength(40);
  // SavePrefs joins the title into the "|"-separated code string. A "|" in the title would split
  // it and shift the fields after it.
  FieldFilter::Apply(efName);
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  PageLabel(g, QStringLiteral("Forecast Zone: "), 21, 76, 110, 20, right);
  PageLabel(g, QStringLiteral("FIPS Code: "), 21, 105, 110, 20, right);
  PageLabel(g, QStringLiteral("Conditions Code: "), 21, 137, 110, 20, right);
  PageLabel(g, QStringLiteral("Nexrad: "), 233, 76, 57, 20, right);
  const QString blue = QStringLiteral("color: #1822cd");
  // The four values are shown for information: LoadPrefs fills them from the city and SavePrefs
  // does not read them back.
  stZone = PageLabel(g, QStringLiteral("Label:"), 135, 76, 100, 20);
  stFIPS = PageLabel(g, QStringLiteral("Label:"), 135, 105, 100, 20);
  stConditions = PageLabel(g, QStringLiteral("Label:"), 135, 137, 100, 20);
  stNexrad = PageLabel(g, QStringLiteral("Label:"), 293, 76, 100, 20);
  for (QLabel* l : {stZone, stFIPS, stConditions, stNexrad}) l->setStyleSheet(blue);
  auto* sep1 = OnPage<QFrame>(g, 13, 162, 400, 4);
  sep1->setFrameShape(QFrame::HLine);
  cbHomeCity = OnPage<QCheckBox>(g, 22, 174, 283, 20, QStringLiteral("This is my homecity"));
  stCurrentHomeCity = PageLabel(g, QStringLiteral("(Current Home City is:)"), 22, 197, 386, 20);
  QLabel* note =
      PageLabel(g, QStringLiteral("The home city will be the frontmost window on startup."), 22,
                220, 354, 30);
  note->setWordWrap(true);
  note->setFont(WindowBuilder::SystemFont(9));

  // ---- Connection ----
  QWidget* c = Pages[1];
  // Together with "Override" this box decides which of the controls below can be used;
  // connectionRule holds the rule.
  cbDLExclude =
      OnPage<QCheckBox>(c, 22, 48, 304, 20, QStringLiteral("Exclude this city from Auto Update"));
  cbPrefOverride =
      OnPage<QCheckBox>(c, 22, 77, 304, 20, QStringLiteral("Override global connection settings"));
  cbDLOnAppStart = OnPage<QCheckBox>(c, 52, 106, 284, 20,
                                     QStringLiteral("Download this city on Stratovane Start"));
  PageLabel(c, QStringLiteral("Update this city at"), 52, 136, 118, 20);
  efDLUpdMinutes = OnPage<QLineEdit>(c, 177, 135, 31, 21, QStringLiteral("10"));
  PageLabel(c, QStringLiteral("minutes past the hour"), 218, 136, 148, 20);
  PageLabel(c, QStringLiteral("Then update every"), 52, 169, 123, 20);
  efCityUpdMinutes = OnPage<QLineEdit>(c, 177, 166, 40, 22);
  PageLabel(c, QStringLiteral("minutes"), 227, 169, 58, 20);

  // ---- Location ----
  QWidget* l = Pages[2];
  QLabel* intro = PageLabel(l,
                            QStringLiteral("These setting will be used to display time local to "
                                           "this city and calculate astronomical events."),
                            22, 42, 386, 30);
  intro->setWordWrap(true);
  intro->setFont(WindowBuilder::SystemFont(11));
  PageLabel(l, QStringLiteral("This city is "), 22, 77, 73, 20);
  efUTCOffset = OnPage<QLineEdit>(l, 97, 76, 60, 22);
  PageLabel(l, QStringLiteral("minutes from UTC"), 167, 77, 241, 20);
  PageLabel(l, QStringLiteral("when not observing daylight savings."), 22, 101, 244, 19);
  cbDaylightSavings = OnPage<QCheckBox>(l, 22, 127, 386, 20,
                                        QStringLiteral("This city will observe daylight savings"));
  stCurrentUTC = PageLabel(l, QStringLiteral("UTC offset in minutes is currently: 0 minutes."), 22,
                           152, 386, 20);
  auto* sep2 = OnPage<QFrame>(l, 13, 175, 405, 4);
  sep2->setFrameShape(QFrame::HLine);
  PageLabel(l, QStringLiteral("Longitude:"), 22, 187, 73, 20, right);
  efLong = OnPage<QLineEdit>(l, 106, 186, 102, 22);
  PageLabel(l, QStringLiteral("+ is east, - is west"), 218, 187, 165, 20);
  PageLabel(l, QStringLiteral("Latitude:"), 22, 214, 73, 20, right);
  efLat = OnPage<QLineEdit>(l, 106, 213, 102, 22);
  PageLabel(l, QStringLiteral("+ is north, - is south"), 218, 214, 158, 20);

  // ---- Data ----
  QWidget* d = Pages[3];
  // Check boxes in list form. The rows have no stored key, so LoadPrefs and SavePrefs find a
  // setting by its row number.
  lbDataAlerts = OnPage<QTreeWidget>(d, 27, 42, 377, 84);
  lbDataAlerts->setHeaderHidden(true);
  lbDataAlerts->setRootIsDecorated(false);
  for (const char* row : kDataRows) {
    auto* item = new QTreeWidgetItem(lbDataAlerts, {QString::fromLatin1(row)});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
  }
  // Lowered behind its siblings so that the box is drawn under the fields placed within its
  // outline and takes no clicks from them.
  OnPage<QGroupBox>(d, 27, 136, 377, 114, QStringLiteral("Custom Image"))->lower();
  PageLabel(d, QStringLiteral("Name:"), 35, 160, 66, 20, right);
  efCRName = OnPage<QLineEdit>(d, 118, 159, 270, 21);
  PageLabel(d, QStringLiteral("URL:"), 35, 187, 66, 20, right);
  efCRURL = OnPage<QLineEdit>(d, 118, 186, 270, 21);
  pbRadarDefault = OnPage<QPushButton>(d, 118, 219, 103, 20, QStringLiteral("Set to Default"));

  // ---- Alerts ----
  QWidget* a = Pages[4];
  lbCityAlerts = OnPage<QTreeWidget>(a, 27, 42, 377, 168);
  lbCityAlerts->setColumnCount(3);
  lbCityAlerts->setHeaderLabels(
      {QStringLiteral("AppleScript"), QStringLiteral("?"), QStringLiteral("Sound")});
  lbCityAlerts->setRootIsDecorated(false);
  // Column 1 holds the name of the row's script. It stays hidden because the row shows only an
  // icon for it, but SavePrefs reads the name from there.
  lbCityAlerts->setColumnHidden(1, true);
  lbCityAlerts->setColumnWidth(0, 180);
  // Rows 0 and 1 get no check box; their ScriptMode travels from LoadPrefs to SavePrefs in the
  // row's data under kModeRole.
  for (int i = 0; i < kEventRows; ++i) {
    auto* item = new QTreeWidgetItem(lbCityAlerts, {QString::fromLatin1(kEventNames[i])});
    // Only rows 2 to 8 show their ScriptMode as a check box.
    if (i >= 2) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, Qt::Unchecked);
    }
  }
  pmScriptNames = OnPage<QComboBox>(a, 27, 222, 158, 20);
  stScriptMode = PageLabel(a, QString(), 27, 228, 158, 20);
  pmSound = OnPage<QComboBox>(a, 218, 222, 170, 20);

  // ---- Dock ----
  QWidget* k = Pages[5];
  cbShowIcon = OnPage<QCheckBox>(k, 22, 42, 95, 20, QStringLiteral("Show Icon"));
  laBoxThickness = OnPage<WindowBuilder::LittleArrows>(k, 24, 89, 13, 23);
  PageLabel(k, QStringLiteral("Box Thickness"), 46, 91, 100, 20);
  // Made directly rather than through OnPage because it needs the window as its owner besides its
  // parent, so the shift to page coordinates is written out. Its 128 by 128 pixels match the
  // picture UpdateDock1 makes.
  cOSXStyle1 = new DockPreview(this, k);
  cOSXStyle1->setGeometry(22 - kPanelLeft, 120 - kPanelTop, 128, 128);
  auto* font = OnPage<QGroupBox>(k, 189, 46, 215, 75, QStringLiteral("Font"));
  font->setFont(WindowBuilder::SystemFont(11));
  font->lower();
  PageLabel(k, QStringLiteral("Face"), 201, 63, 40, 20);
  pmFontFace = OnPage<QComboBox>(k, 247, 63, 146, 20);
  PageLabel(k, QStringLiteral("Size"), 201, 90, 40, 20);
  efFontSize = OnPage<QLineEdit>(k, 247, 89, 43, 22);
  PageLabel(k, QStringLiteral("Color"), 305, 90, 40, 20);
  auto* swatch = new ColourSwatch(k);
  swatch->setGeometry(351 - kPanelLeft, 90 - kPanelTop, 37, 22);
  // A cancelled colour dialog returns an invalid colour, and the colour in use then stays.
  swatch->Clicked = [this] {
    const QColor chosen =
        QColorDialog::getColor(MyDockPrefs.FontColor, this, QStringLiteral("Choose Text Color"));
    if (chosen.isValid()) SetFontColor(chosen);
  };
  // SetFontColor casts this member back to ColourSwatch, so nothing but a ColourSwatch may be
  // stored in it.
  rFontColor = swatch;
  PageLabel(k, QStringLiteral("Dock Title"), 163, 128, 69, 20);
  efDockTitle = OnPage<QLineEdit>(k, 241, 127, 80, 22);
  FieldFilter::Apply(efDockTitle);
  PageLabel(k, QStringLiteral("Line 1"), 163, 158, 40, 20);
  pmLine1 = OnPage<QComboBox>(k, 207, 158, 146, 20);
  // An entry's index is the value kept in Line1, from 0 for "Blank" to 5 for "WC/HI No Unit". New
  // entries belong at the end: one put in between would change what stored settings mean.
  pmLine1->addItems({QStringLiteral("Blank"), QStringLiteral("Dock Title"), QStringLiteral("Temp."),
                     QStringLiteral("Temp.  No Unit"), QStringLiteral("WC/HI"),
                     QStringLiteral("WC/HI No Unit")});
  pmLine1->setCurrentIndex(1);
  laLine1Offset = OnPage<WindowBuilder::LittleArrows>(k, 365, 156, 13, 23);
  PageLabel(k, QStringLiteral("Line 2"), 163, 192, 40, 20);
  pmLine2 = OnPage<QComboBox>(k, 207, 192, 146, 20);
  pmLine2->addItems({QStringLiteral("Blank"), QStringLiteral("Dock Title"),
                     QStringLiteral("Temperature"), QStringLiteral("Temp.  No Unit"),
                     QStringLiteral("Wind Chill/Heat Idx."), QStringLiteral("WC/HI No Unit")});
  pmLine2->setCurrentIndex(2);
  laLine2Offset = OnPage<WindowBuilder::LittleArrows>(k, 365, 191, 13, 23);
  bCopyToAll = OnPage<QPushButton>(k, 161, 229, 97, 20, QStringLiteral("Copy to All"));

  // The first tab is already the current one, so no tab change will arrive to hide the other five
  // pages.
  ShowPage(0);

  // The two connection boxes use clicked, which setChecked does not emit. LoadPrefs therefore
  // calls connectionRule itself after it has set them.
  connect(cbDLExclude, &QCheckBox::clicked, this, [this] { cbDLExclude_Action(); });
  connect(cbPrefOverride, &QCheckBox::clicked, this, [this] { cbPrefOverride_Action(); });
  connect(bSave, &QPushButton::clicked, this, [this] { bSave_Action(); });
  connect(bApply, &QPushButton::clicked, this, [this] { bApply_Action(); });
  connect(bRevert, &QPushButton::clicked, this, [this] { bRevert_Action(); });
  connect(bCancel, &QPushButton::clicked, this, [this] { bCancel_Action(); });
  connect(pbRadarDefault, &QPushButton::clicked, this, [this] { pbRadarDefault_Action(); });
  connect(lbCityAlerts, &QTreeWidget::itemSelectionChanged, this,
          [this] { lbCityAlerts_Change(); });
  connect(pmScriptNames, &QComboBox::currentIndexChanged, this, [this] { pmScriptNames_Change(); });
  connect(pmSound, &QComboBox::currentIndexChanged, this, [this] { pmSound_Change(); });
  connect(efDockTitle, &QLineEdit::textChanged, this, [this] { efDockTitle_TextChange(); });
  connect(pmFontFace, &QComboBox::currentIndexChanged, this, [this] { pmFontFace_Change(); });
  connect(efFontSize, &QLineEdit::returnPressed, this, [this] { efFontSize_Enter(); });
  connect(pmLine1, &QComboBox::currentIndexChanged, this, [this] { pmLine1_Change(); });
  connect(pmLine2, &QComboBox::currentIndexChanged, this, [this] { pmLine2_Change(); });
  connect(bCopyToAll, &QPushButton::clicked, this, [this] { bCopyToAll_Action(); });
  // Unlike clicked, toggled is also emitted when LoadPrefs sets the box; the handler's test of
  // LoadingPrefs catches that.
  connect(cbShowIcon, &QCheckBox::toggled, this, [this] { cbShowIcon_Action(); });
  connect(laBoxThickness, &WindowBuilder::LittleArrows::up, this, [this] { laBoxThickness_Up(); });
  connect(laBoxThickness, &WindowBuilder::LittleArrows::down, this,
          [this] { laBoxThickness_Down(); });
  connect(laLine1Offset, &WindowBuilder::LittleArrows::up, this, [this] { laLine1Offset_Up(); });
  connect(laLine1Offset, &WindowBuilder::LittleArrows::down, this,
          [this] { laLine1Offset_Down(); });
  connect(laLine2Offset, &WindowBuilder::LittleArrows::up, this, [this] { laLine2Offset_Up(); });
  connect(laLine2Offset, &WindowBuilder::LittleArrows::down, this,
          [this] { laLine2Offset_Down(); });
  // Return in the size field applies the size and is not the default button's.
  efFontSize->installEventFilter(this);

  NumberField::Restrict(efDLUpdMinutes, MinuteRule());
  NumberField::Restrict(efCityUpdMinutes, IntervalRule());
  NumberField::Restrict(efUTCOffset, NumberField::UtcOffsetRule());
  NumberField::Restrict(efLong, NumberField::LongitudeRule());
  NumberField::Restrict(efLat, NumberField::LatitudeRule());
  NumberField::Restrict(efFontSize, FontSizeRule());
}

// Works from both sides: a click on a tab arrives here through currentChanged, and a call from
// code moves the tab bar along. The comparison ends the round trip, since the call made by that
// signal finds the index already equal.
void wCityPref::ShowPage(int page) {
  for (int i = 0; i < Pages.size(); ++i) Pages[i]->setVisible(i == page);
  if (TabPanel1->currentIndex() != page) TabPanel1->setCurrentIndex(page);
  TabPanel1->raise();
}

// Looks at key presses of the size field before the field does. Consuming Return and Enter here
// keeps them from travelling on to the default button, which is Cancel and would close the window
// with the edits lost.
bool wCityPref::eventFilter(QObject* watched, QEvent* event) {
  if (watched == efFontSize && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      efFontSize_Enter();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- opening and closing ------------------------------------------------------------

wCityPref* wCityPref::Open(const std::shared_ptr<cCity>& city) {
  // Returns null for a null city and for one that is downloading; in the second case an alert
  // tells the user why.
  if (!city) return nullptr;
  if (city->ImDownloading) {
    GlobalStuff::ShowStandardAlert(QStringLiteral("Currently Downloading"),
                                   QStringLiteral("Cannot modify prefs while downloading data."),
                                   true);
    return nullptr;
  }
  // A city has at most one such window. An open one is brought to the front without being loaded
  // again, so unsaved edits in it stay.
  if (wCityPref* open = city->CityPrefPTR) {
    open->show();
    open->raise();
    open->activateWindow();
    return open;
  }
  auto* window = new wCityPref;
  window->show();
  // MyCity has to be set before LoadPrefs, which does nothing without a city. A paint of the
  // preview that came earlier would find no city either, and UpdateDock1 returns early for that.
  city->CityPrefPTR = window;
  window->MyCity = city;
  window->LoadPrefs();
  return window;
}

void wCityPref::closeEvent(QCloseEvent* event) {
  ErrorReport::Guarded(QStringLiteral("wCityPref:close"), [&] {
    // The city's pointer is cleared only if it names this window, so closing cannot cut off
    // another window registered with the city.
    if (MyCity && MyCity->CityPrefPTR.get() == this) MyCity->CityPrefPTR = nullptr;
  });
  QWidget::closeEvent(event);
}

// The city's offset in minutes with an hour added while daylight saving is in effect and the city
// observes it: -300 gives -240 in summer and stays -300 for a city that does not take part.
int wCityPref::CurrentOffset(const cCity& city) {
  return city.CityUTCOffset + (city.DoesDLS && GlobalStuff::DayLightSavingsInEffect() ? 60 : 0);
}

// ---- loading and saving ---------------------------------------------------------------

void wCityPref::LoadPrefs() {
  // Fills every page from the city, both when the window opens and on Revert, so it has to reset
  // whatever an earlier load or the user left in the controls.
  ErrorReport::Guarded(QStringLiteral("wCityPref:LoadPrefs"), [&] {
    if (!MyCity) return;
    cCity& city = *MyCity;
    // Setting texts, popups and boxes below emits the same signals as the user's edits. With the
    // flag set the handlers return at once; otherwise clearing the font popup and filling it again
    // would overwrite the face in MyDockPrefs.
    LoadingPrefs = true;
    setWindowTitle(city.Title + QStringLiteral(" Preferences"));
    efName->setText(city.Title);
    stZone->setText(city.NWAZone);
    stFIPS->setText(city.FIPS);
    stConditions->setText(city.ICAOCode);
    efLat->setText(city.Latitude);
    efLong->setText(city.Longitude);
    efUTCOffset->setText(QString::number(city.CityUTCOffset));
    cbDaylightSavings->setChecked(city.DoesDLS);
    stCurrentUTC->setText(QStringLiteral("UTC offset in minutes is currently: ") +
                          QString::number(CurrentOffset(city)) + QStringLiteral(" minutes."));
    stNexrad->setText(city.RadarCode);
    cbHomeCity->setChecked(city.HomeCity);
    // The home city's own window cannot give up the role.
    cbHomeCity->setEnabled(!city.HomeCity);
    stCurrentHomeCity->setText(QStringLiteral("(Current home city is: ") +
                               App::Instance().HomeCityName + QLatin1Char(')'));
    cbDLExclude->setChecked(city.DLExclude);
    cbPrefOverride->setChecked(city.PrefOverride);
    cbDLOnAppStart->setChecked(city.DLOnAppStart);
    // Has to follow the two setChecked calls above, since it works out the enabled state from both
    // boxes.
    connectionRule();
    const bool data[] = {city.CCOk, city.ForecastOK, city.SpecialStatementsOK, city.DLAllRadar,
                         city.ExcludeHazAlert};
    for (int i = 0; i < 5; ++i)
      lbDataAlerts->topLevelItem(i)->setCheckState(0, data[i] ? Qt::Checked : Qt::Unchecked);
    efCityUpdMinutes->setText(QString::number(city.DLUpdateInterval));
    efDLUpdMinutes->setText(QString::number(city.DLUpdMinutes));
    efCRName->setText(city.CRName);
    efCRURL->setText(city.CRURL);

    // Scripts: executable regular files with plain names in the Scripts folder.
    pmScriptNames->clear();
    pmScriptNames->addItem(QStringLiteral("No Script"));
    if (!GlobalStuff::ScriptsFI.isEmpty()) {
      const QFileInfoList items =
          QDir(GlobalStuff::ScriptsFI).entryInfoList(QDir::Files, QDir::Name);
      for (const QFileInfo& f : items) {
        if (f.isFile() && f.isExecutable() && PlainName::IsPlain(f.fileName(), true))
          pmScriptNames->addItem(f.fileName());
      }
    }
    pmScriptNames->setCurrentIndex(0);

    for (int i = 0; i < kEventRows; ++i) {
      QTreeWidgetItem* row = lbCityAlerts->topLevelItem(i);
      // Goes through the helper so that the hidden name and the icon always agree.
      setAlertRowScript(i, city.ScriptName[size_t(i)]);
      if (i >= 2) row->setCheckState(0, city.ScriptMode[size_t(i)] ? Qt::Checked : Qt::Unchecked);
      row->setData(0, kModeRole, city.ScriptMode[size_t(i)]);
      row->setText(2, city.SoundName[size_t(i)].isEmpty() ? QStringLiteral("None")
                                                          : city.SoundName[size_t(i)]);
    }
    SetUpSounds();

    // From here on the Dock page edits this copy. The city's own DockStuff stays as it is until a
    // save or Copy to All, so Cancel needs to undo nothing for the other edits. PrefSettings is
    // set in the copy and cleared again in what a city receives.
    MyDockPrefs = city.DockStuff.Copy(true);
    MyDockPrefs.PrefSettings = true;
    cbShowIcon->setChecked(MyDockPrefs.ShowIcon);
    efDockTitle->setText(MyDockPrefs.DockTitle);
    // A stored number outside the list would leave the popup with no selection. With six entries,
    // 9 shows as entry 5 and -1 as entry 0.
    pmLine1->setCurrentIndex(std::clamp(MyDockPrefs.Line1, 0, pmLine1->count() - 1));
    pmLine2->setCurrentIndex(std::clamp(MyDockPrefs.Line2, 0, pmLine2->count() - 1));
    efFontSize->setText(QString::number(MyDockPrefs.FontSize));

    pmFontFace->clear();
    const QStringList families = QFontDatabase::families();
    pmFontFace->addItems(families);
    // Stays -1 when no installed family has the stored name, compared without regard to case.
    int chosen = -1;
    for (int i = 0; i < families.size(); ++i)
      if (families[i].compare(MyDockPrefs.FontFace, Qt::CaseInsensitive) == 0) chosen = i;
    if (chosen < 0) {
      // A face that is not installed: "Geneva" when it is, else the system's.
      chosen = int(families.indexOf(QStringLiteral("Geneva")));
      if (chosen < 0)
        chosen =
            int(families.indexOf(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()));
      // The last resort is the first installed family; -1 remains only when there is none, and the
      // popup then shows no selection.
      if (chosen < 0) chosen = families.isEmpty() ? -1 : 0;
    }
    pmFontFace->setCurrentIndex(chosen);
    // The stored name is the one shown.
    if (chosen >= 0) MyDockPrefs.FontFace = families[chosen];
    SetFontColor(MyDockPrefs.FontColor);
    // Cleared before the selection is reset, because lbCityAlerts_Change returns at once while the
    // flag is set and the two popups would not be disabled.
    LoadingPrefs = false;
    lbCityAlerts->clearSelection();
    lbCityAlerts->setCurrentItem(nullptr);
    // Called directly as well: on a first load nothing was selected, so clearing the selection
    // emits no signal.
    lbCityAlerts_Change();
    repaintPreview();
  });
  // Repeated outside the guarded body. Should the body stop part-way, a flag left set would make
  // the handlers ignore every later edit.
  LoadingPrefs = false;
}

void wCityPref::SetUpSounds() {
  // The signals are blocked here rather than by LoadingPrefs, so the refill stays silent whoever
  // calls it and no sound is played for a changing index. The popup stays disabled until a row is
  // selected.
  const QSignalBlocker block(pmSound);
  pmSound->clear();
  pmSound->addItem(QStringLiteral("None"));
  pmSound->addItems(SystemSounds::SoundNames());
  pmSound->setCurrentIndex(0);
  pmSound->setEnabled(false);
}

// Works in two stages: all numbers are read and checked first, and only then is the city written.
// Returns false when there is no city or a number was refused, which keeps the window open after
// Save.
bool wCityPref::SavePrefs() {
  return ErrorReport::Guarded(QStringLiteral("wCityPref:SavePrefs"), false, [&] {
    if (!MyCity) return false;
    // Every number first: a refused one leaves the city as it was. Only a
    // field the user can edit is refused: the schedule's two, which only
    // "Override" enables, are stored while disabled as they read, brought
    // within their bounds, so that a value nobody can correct never blocks a
    // save.
    std::optional<double> values[6];
    // The position here is the index into values used further down: 0 minute, 1 interval, 2 UTC
    // offset, 3 longitude, 4 latitude, 5 font size.
    const std::pair<QLineEdit*, Rule> numbers[] = {{efDLUpdMinutes, MinuteRule()},
                                                   {efCityUpdMinutes, IntervalRule()},
                                                   {efUTCOffset, NumberField::UtcOffsetRule()},
                                                   {efLong, NumberField::LongitudeRule()},
                                                   {efLat, NumberField::LatitudeRule()},
                                                   {efFontSize, FontSizeRule()}};
    for (size_t i = 0; i < std::size(numbers); ++i) {
      QLineEdit* field = numbers[i].first;
      const bool schedule = field == efDLUpdMinutes || field == efCityUpdMinutes;
      // Leaves the value empty, which the two blocks after the loop take as the sign to work it
      // out from the text.
      if (schedule && !field->isEnabled()) continue;
      values[i] = NumberField::Read(field->text(), numbers[i].second).Value;
      if (!values[i]) {
        // The refused field may be on a page that is hidden, so its page comes forward first.
        showPageOf(field);
        NumberField::Take(field, numbers[i].second);
        return false;
      }
    }
    // Empty only for a disabled field. A minute out of range becomes 0 rather than the nearest
    // bound: 75 is stored as 0, not 59, and the field is rewritten to show it.
    if (!values[0]) {
      const int minute = TypedInt(efDLUpdMinutes->text());
      const bool within = minute >= 0 && minute <= 59;
      values[0] = within ? minute : 0;
      if (!within) efDLUpdMinutes->setText(QStringLiteral("0"));
    }
    if (!values[1])
      values[1] =
          std::clamp(TypedInt(efCityUpdMinutes->text()), 5, UpdateSchedule::kMaxIntervalMinutes);
    // Past this point no number can be refused any more, so the city is written without a way
    // back.
    cCity& city = *MyCity;
    App& app = App::Instance();
    // The role is taken from every city before this one gets it, so that two cities never hold it
    // after a save. For the present home city the box is checked and disabled, and the role simply
    // stays.
    if (cbHomeCity->isChecked()) {
      for (const std::shared_ptr<cCity>& c : app.arrCity)
        if (c) c->HomeCity = false;
      city.HomeCity = true;
    }
    city.Title = efName->text();
    // The title also lives in the code string, which is what a restart reads.
    QStringList fields = city.CityList.split(QLatin1Char('|'));
    while (fields.size() < 3) fields << QString();
    // Index 2 is the title's place. A shorter string was padded with empty fields above, so "a|b"
    // with the title "Oslo" becomes "a|b|Oslo".
    fields[2] = city.Title;
    city.CityList = fields.join(QLatin1Char('|'));
    if (cbHomeCity->isChecked()) app.HomeCityName = city.Title;
    // Comes after the new title is stored, since the city's window is to show that one.
    city.UpdateWindow(WindowUpdate::Title);
    city.DLExclude = cbDLExclude->isChecked();
    city.PrefOverride = cbPrefOverride->isChecked();
    city.DLOnAppStart = cbDLOnAppStart->isChecked();
    city.DLUpdMinutes = int(*values[0]);
    city.CityUTCOffset = int(*values[2]);
    city.DoesDLS = cbDaylightSavings->isChecked();
    // The text as typed (outer spaces aside): the user's own precision.
    city.Latitude = efLat->text().trimmed();
    city.Longitude = efLong->text().trimmed();
    // Pointers to the flags in the order of kDataRows, so that one loop can write them; the array
    // in LoadPrefs lists the same five.
    bool* data[] = {&city.CCOk, &city.ForecastOK, &city.SpecialStatementsOK, &city.DLAllRadar,
                    &city.ExcludeHazAlert};
    for (int i = 0; i < 5; ++i)
      *data[i] = lbDataAlerts->topLevelItem(i)->checkState(0) == Qt::Checked;
    // A size typed without Return counts as well.
    MyDockPrefs.FontSize = int(*values[5]);
    city.DockStuff = MyDockPrefs.Copy(true);
    // The flag is cleared in the city's settings only; MyDockPrefs keeps it, as the window may
    // stay open after Apply.
    city.DockStuff.PrefSettings = false;
    city.UpdateCityDock();
    city.DLUpdateInterval = int(*values[1]);
    city.CRName = efCRName->text();
    city.CRURL = efCRURL->text();
    // Called by name at run time, so the compiler does not notice when the method is renamed. It
    // comes after the custom image's name and URL have been stored.
    if (city.NewCityPTR) QMetaObject::invokeMethod(city.NewCityPTR.Object(), "MakeRadarList");
    for (int i = 0; i < kEventRows; ++i) {
      QTreeWidgetItem* row = lbCityAlerts->topLevelItem(i);
      // The scripts and sounds come from the rows, not from the popups, which show just the
      // selected row.
      city.ScriptName[size_t(i)] = row->text(1);
      city.ScriptMode[size_t(i)] =
          i >= 2 ? row->checkState(0) == Qt::Checked : row->data(0, kModeRole).toBool();
    }
    for (int i = 0; i < kEventRows; ++i)
      city.SoundName[size_t(i)] = lbCityAlerts->topLevelItem(i)->text(2);
    // Has to follow the new offset, latitude and longitude, from which the sun's times depend.
    city.RecalcSunData();
    stCurrentUTC->setText(QStringLiteral("UTC offset in minutes is currently: ") +
                          QString::number(CurrentOffset(city)) + QStringLiteral(" minutes."));
    // Comes last, when the city holds all its new values. A failed write is logged and the result
    // is still true, because the city in memory has been changed.
    if (!TheShell().WritePref())
      Log::Write(QStringLiteral("wCityPref:SavePrefs: the preferences were not written"));
    return true;
  });
}

// Finds the page by parentage, so a field can move to another page without a change here.
void wCityPref::showPageOf(QWidget* field) {
  for (int i = 0; i < Pages.size(); ++i)
    if (Pages[i]->isAncestorOf(field)) ShowPage(i);
}

// ---- buttons and the Connection page ----------------------------------------------------

void wCityPref::connectionRule() {
  // Excluding the city switches "Override" off but leaves its tick. The three schedule controls
  // need the box both ticked and enabled, so exclusion disables them too, and lifting it brings
  // back the earlier state.
  cbPrefOverride->setEnabled(!cbDLExclude->isChecked());
  const bool own = cbPrefOverride->isChecked() && cbPrefOverride->isEnabled();
  for (QWidget* w :
       std::initializer_list<QWidget*>{cbDLOnAppStart, efDLUpdMinutes, efCityUpdMinutes})
    w->setEnabled(own);
}

void wCityPref::cbDLExclude_Action() {
  ErrorReport::Guarded(QStringLiteral("wCityPref:cbDLExclude:Action"), [&] { connectionRule(); });
}

// Looks at the tick alone: a click can reach the box only while it is enabled, so the result
// agrees with connectionRule.
void wCityPref::cbPrefOverride_Action() {
  ErrorReport::Guarded(QStringLiteral("wCityPref:cbPrefOverride:Action"), [&] {
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbDLOnAppStart, efDLUpdMinutes, efCityUpdMinutes})
      w->setEnabled(cbPrefOverride->isChecked());
  });
}

// Closes only after a successful save; with a refused number the window stays open on the page of
// that field.
void wCityPref::bSave_Action() {
  ErrorReport::Guarded(QStringLiteral("wCityPref:bSave:Action"), [&] {
    if (SavePrefs()) close();
  });
}

void wCityPref::bApply_Action() {
  ErrorReport::Guarded(QStringLiteral("wCityPref:bApply:Action"), [&] { SavePrefs(); });
}

// Goes back to what the city holds now, which includes everything stored by an earlier Apply. The
// working copy of the dock settings is replaced as well.
void wCityPref::bRevert_Action() {
  ErrorReport::Guarded(QStringLiteral("wCityPref:bRevert:Action"), [&] { LoadPrefs(); });
}

// Closes without saving; values already stored by Apply remain.
void wCityPref::bCancel_Action() {
  ErrorReport::Guarded(QStringLiteral("wCityPref:bCancel:Action"), [&] { close(); });
}

void wCityPref::pbRadarDefault_Action() {
  ErrorReport::Guarded(QStringLiteral("wCityPref:pbRadarDefault:Action"), [&] {
    if (!MyCity) return;
    // Fills the two fields only. The city takes them at the next save, so Revert and Cancel still
    // drop them.
    efCRName->setText(QStringLiteral("Weather Underground Radar"));
    efCRURL->setText(
        RadarProducts::DefaultCustomRadarUrl(GlobalStuff::CustomRadarHost, MyCity->RadarCode));
  });
}

// ---- Alerts ------------------------------------------------------------------------------

void wCityPref::setAlertRowScript(int row, const QString& script) {
  QTreeWidgetItem* item = lbCityAlerts->topLevelItem(row);
  // A row number outside the list yields null, and the call then does nothing.
  if (!item) return;
  item->setText(1, script);
  const QImage icon = script.isEmpty() ? Resources::NoASIcon() : Resources::ASIcon();
  item->setIcon(0, QIcon(QPixmap::fromImage(icon)));
}

// Makes the two popups show the selected row. A script or sound that its popup no longer offers is
// removed from the row, and the city loses it at the next save.
void wCityPref::lbCityAlerts_Change() {
  if (LoadingPrefs) return;
  QTreeWidgetItem* item = lbCityAlerts->currentItem();
  // The current item can outlast its selection, so a row that is current but not selected counts
  // as none.
  if (item && !item->isSelected()) item = nullptr;
  if (!item) {
    pmScriptNames->setEnabled(false);
    pmSound->setEnabled(false);
    return;
  }
  const int row = lbCityAlerts->indexOfTopLevelItem(item);
  pmScriptNames->setEnabled(true);
  pmSound->setEnabled(true);

  int script = 0;
  if (!item->text(1).isEmpty()) {
    // MatchFixedString compares without regard to case, so a stored "storm.SH" still finds
    // "Storm.sh". A missing name gives -1.
    script = pmScriptNames->findText(item->text(1), Qt::MatchFixedString);
    if (script < 0) {
      // The script is gone from the folder: the row holds none.
      script = 0;
      setAlertRowScript(row, QString());
    }
  }
  // A changed index runs pmScriptNames_Change, which writes the popup's name into the row. The row
  // is already current at this point, so the name goes to the right one.
  if (script != pmScriptNames->currentIndex()) pmScriptNames->setCurrentIndex(script);

  int sound = 0;
  if (item->text(2).compare(QLatin1String("None"), Qt::CaseInsensitive) != 0) {
    sound = pmSound->findText(item->text(2), Qt::MatchFixedString);
    if (sound < 0) {
      sound = 0;
      item->setText(2, QStringLiteral("None"));
    }
  }
  // A sound previews only when the popup's choice changes.
  if (sound != pmSound->currentIndex()) pmSound->setCurrentIndex(sound);
}

// Writes the choice into the current row, not into the city. Entry 0, "No Script", is kept as an
// empty text, so the label never becomes a file name.
void wCityPref::pmScriptNames_Change() {
  if (LoadingPrefs) return;
  QTreeWidgetItem* item = lbCityAlerts->currentItem();
  if (!item || pmScriptNames->currentIndex() < 0) return;
  const int row = lbCityAlerts->indexOfTopLevelItem(item);
  setAlertRowScript(row,
                    pmScriptNames->currentIndex() == 0 ? QString() : pmScriptNames->currentText());
}

// Also runs when the selection moves to a row with another sound, so choosing such a row plays its
// sound.
void wCityPref::pmSound_Change() {
  if (LoadingPrefs) return;
  QTreeWidgetItem* item = lbCityAlerts->currentItem();
  if (!item || pmSound->currentIndex() < 0) return;
  const bool none = pmSound->currentIndex() == 0;
  item->setText(2, none ? QStringLiteral("None") : pmSound->currentText());
  // "None" is no sound: nothing plays for it.
  if (!none && MyCity) MyCity->PlayASound(pmSound->currentText());
}

// ---- Dock ----------------------------------------------------------------------------------

void wCityPref::repaintPreview() { cOSXStyle1->update(); }

// Called from the preview's paint. It has the city draw with the unsaved MyDockPrefs and copies
// the city's DockPicture onto a transparent tile; if there is no city or the image cannot be
// allocated, the last picture stays.
void wCityPref::UpdateDock1() {
  ErrorReport::Guarded(QStringLiteral("wCityPref:UpdateDock1"), [&] {
    if (!MyCity) return;
    MyCity->DockStyle1(MyDockPrefs);
    QImage picture(128, 128, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) return;
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.drawImage(0, 0, MyCity->DockPicture);
    // Painting has to end before the picture is copied, because a QImage with an active painter
    // cannot be shared and would be copied in full.
    p.end();
    m_preview = picture;
  });
}

void wCityPref::efDockTitle_TextChange() {
  ErrorReport::Guarded(QStringLiteral("wCityPref:efDockTitle:TextChange"), [&] {
    if (LoadingPrefs) return;
    MyDockPrefs.DockTitle = efDockTitle->text();
    repaintPreview();
  });
}

void wCityPref::pmFontFace_Change() {
  // Index -1 occurs while the popup is empty; the face in use is kept then instead of becoming an
  // empty name.
  if (LoadingPrefs || pmFontFace->currentIndex() < 0) return;
  MyDockPrefs.FontFace = pmFontFace->currentText();
  repaintPreview();
}

// Keeps the setting, the swatch and the preview in step; both the colour dialog and LoadPrefs set
// the colour through here.
void wCityPref::SetFontColor(const QColor& colour) {
  MyDockPrefs.FontColor = colour;
  static_cast<ColourSwatch*>(rFontColor)->Colour = colour;
  rFontColor->update();
  repaintPreview();
}

// Raises a size below the least one and rewrites the field to match; text that is not a number
// reads as 0 and goes the same way. The upper bound is left to the caller, so the result may
// exceed it.
int wCityPref::typedFontSize() {
  const int n = std::max(TypedInt(efFontSize->text()), DockSettings::kMinFontSize);
  const QString least = QString::number(DockSettings::kMinFontSize);
  if (n == DockSettings::kMinFontSize && efFontSize->text() != least) efFontSize->setText(least);
  return n;
}

void wCityPref::efFontSize_Enter() {
  const int n = typedFontSize();
  // Refused as Save would refuse it; the size in use stays.
  if (n > DockSettings::kMaxFontSize) {
    NumberField::Take(efFontSize, FontSizeRule());
    return;
  }
  // The preview takes the size only here, on Return; a size typed and left is picked up from the
  // field by SavePrefs.
  MyDockPrefs.FontSize = n;
  repaintPreview();
}

void wCityPref::pmLine1_Change() {
  if (LoadingPrefs) return;
  MyDockPrefs.Line1 = pmLine1->currentIndex();
  repaintPreview();
}

void wCityPref::pmLine2_Change() {
  if (LoadingPrefs) return;
  MyDockPrefs.Line2 = pmLine2->currentIndex();
  repaintPreview();
}

void wCityPref::cbShowIcon_Action() {
  if (LoadingPrefs) return;
  MyDockPrefs.ShowIcon = cbShowIcon->isChecked();
  repaintPreview();
}

void wCityPref::laBoxThickness_Up() {
  if (LoadingPrefs) return;
  // The thickness stays within 0 and 15: at 15 another click changes nothing.
  MyDockPrefs.BoxThickness = std::min(MyDockPrefs.BoxThickness + 1, 15);
  repaintPreview();
}

void wCityPref::laBoxThickness_Down() {
  if (LoadingPrefs) return;
  MyDockPrefs.BoxThickness = std::max(MyDockPrefs.BoxThickness - 1, 0);
  repaintPreview();
}

void wCityPref::laLine1Offset_Up() {
  // The up arrow makes the offset smaller, 5 becoming 4, and stops at 0; the down arrow makes it
  // larger, up to 128, the height of the tile.
  MyDockPrefs.Line1Offset = std::max(MyDockPrefs.Line1Offset - 1, 0);
  repaintPreview();
}

void wCityPref::laLine1Offset_Down() {
  MyDockPrefs.Line1Offset = std::min(MyDockPrefs.Line1Offset + 1, 128);
  repaintPreview();
}

void wCityPref::laLine2Offset_Up() {
  MyDockPrefs.Line2Offset = std::max(MyDockPrefs.Line2Offset - 1, 0);
  repaintPreview();
}

void wCityPref::laLine2Offset_Down() {
  MyDockPrefs.Line2Offset = std::min(MyDockPrefs.Line2Offset + 1, 128);
  repaintPreview();
}

void wCityPref::bCopyToAll_Action() {
  // Takes effect at once for every city, this one included, without waiting for a save.
  for (const std::shared_ptr<cCity>& city : App::Instance().arrCity) {
    if (!city) continue;
    // Every city takes the style and keeps its own title.
    const QString title = city->DockStuff.DockTitle;
    // The whole of DockStuff is replaced, title included, so the title has to be saved before this
    // line and put back after it. The dock is updated last, with the finished settings.
    city->DockStuff = MyDockPrefs.Copy(false);
    city->DockStuff.DockTitle = title;
    city->DockStuff.PrefSettings = false;
    city->UpdateCityDock();
  }
}

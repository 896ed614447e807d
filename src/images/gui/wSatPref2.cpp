/*
 * Builds the satellite settings window and moves values between its controls and the SatInfo of
 * MyImage. Whoever opens the window sets MyImage and then calls LoadPrefs; without MyImage,
 * LoadPrefs and SavePrefs do nothing. Saving checks the four number fields, copies the choices
 * into the record and then derives SatURL from it. The button table in the constructor, the loads
 * table in LoadPrefs and SatelliteValues share one order, 0 to 7, so a change to one has to be
 * made in all three. Choosing a city only fills the coordinate fields; the record changes on Save.
 */
#include "images/gui/wSatPref2.h"

#include "app/App.h"
#include "city/cCity.h"
#include "images/ImageStuff.h"
#include "images/SatelliteQuery.h"
#include "images/gui/wAddImage.h"
#include "platform/Text.h"
#include "platform/gui/NumberField.h"
#include "platform/gui/WindowBuilder.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <algorithm>

using WindowBuilder::Place;
using WindowBuilder::SystemFont;

namespace {

// One rule serves both Restrict in the constructor and Take in SavePrefs, so the two cannot
// disagree. The "(200-1000)" label beside the field is separate text and has to be changed along
// with it.
NumberField::Rule WidthRule() {
  return {QStringLiteral("Width"), NumberField::Kind::Whole, 200, 1000, {}};
}
NumberField::Rule HeightRule() {
  return {QStringLiteral("Height"), NumberField::Kind::Whole, 100, 800, {}};
}

// The caption is what the user sees, the value what SatInfo keeps: the map item "Grid" stores
// "latlon".
struct PopupItem {
  const char* caption;
  const char* value;
};

// Fills a popup whose items each carry the value they store.
void FillPopup(QComboBox* popup, std::initializer_list<PopupItem> items) {
  // The value becomes the item's data, which SelectStored and StoreSelected read back, so a
  // caption can be reworded without affecting stored settings.
  for (const auto& item : items)
    popup->addItem(QString::fromUtf8(item.caption), QString::fromUtf8(item.value));
}

// The item whose stored value equals `value` (ignoring case), else `fallback`.
void SelectStored(QComboBox* popup, const QString& value, int fallback) {
  for (int i = 0; i < popup->count(); ++i) {
    if (txt::Equals(popup->itemData(i).toString(), value)) {
      popup->setCurrentIndex(i);
      return;
    }
  }
  // Reached when no item matches: an empty or unknown zoom, loaded with fallback 1, shows the
  // second item, "2".
  popup->setCurrentIndex(fallback);
}

// The stored value of the selected item; a popup without one leaves `field`.
void StoreSelected(const QComboBox* popup, QString& field) {
  // Without the index check, a popup with no selection would yield an invalid value and blank the
  // field.
  if (popup->currentIndex() >= 0) field = popup->currentData().toString();
}

// Here `size` is the font size, not a dimension. Plain text format keeps QLabel from interpreting
// a caption as markup.
QLabel* Label(QWidget* parent, const QString& text, int left, int top, int width, int height,
              int size, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop) {
  auto* l = Place<QLabel>(parent, left, top, width, height, text);
  l->setTextFormat(Qt::PlainText);
  l->setFont(SystemFont(size));
  l->setAlignment(align);
  return l;
}

} // namespace

HoverLinkLabel::HoverLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
}

void HoverLinkLabel::setUnderline(bool on) {
  // Starting from the current font keeps the size the owner sets after construction; only the
  // underline changes.
  QFont f = font();
  f.setUnderline(on);
  setFont(f);
}

void HoverLinkLabel::enterEvent(QEnterEvent* event) {
  setUnderline(true);
  QLabel::enterEvent(event);
}

void HoverLinkLabel::leaveEvent(QEvent* event) {
  setUnderline(false);
  QLabel::leaveEvent(event);
}

void HoverLinkLabel::mousePressEvent(QMouseEvent* event) {
  // The click is taken here and goes no further.
  event->accept();
  // Emitted on the press itself, without waiting for the release.
  Q_EMIT clicked();
}

// SavePrefs indexes this list with the checked button's id. Only these spellings are written, so a
// record loaded as "GOES-8+CONUS" is saved as "GOES-E+CONUS".
const QStringList wSatPref2::SatelliteValues = {
    QStringLiteral("GOES-8"),           QStringLiteral("GOES-E+CONUS"),
    QStringLiteral("GOES-E+HURRICANE"), QStringLiteral("GOES-W+PACUS"),
    QStringLiteral("GOES-10"),          QStringLiteral("GMS-5"),
    QStringLiteral("Meteosat"),         QStringLiteral("Global+Composite")};

wSatPref2::wSatPref2(QWidget* parent) : QWidget(parent) {
  // Closing also deletes the window, so a pointer to it must not be used after close(); closeEvent
  // clears the one the editor holds.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
  setWindowTitle(QStringLiteral("Satellite Preferences"));
  // The controls sit at absolute positions with no layout to move them, so the size is fixed.
  setFixedSize(407, 436);
  setFont(SystemFont(12));

  gbSatellite = Place<QGroupBox>(this, 10, 7, 184, 280, QStringLiteral("Satellite"));
  rbSatGroup = new QButtonGroup(this);
  struct Button {
    int top;
    const char* caption;
    const char* note;
    int noteTop;
  };
  // The first row has no note, so its noteTop of 0 is never read.
  const Button buttons[] = {{29, "GOES-8 Satellite", nullptr, 0},
                            {55, "GOES-E CONUS", "North America Images", 73},
                            {86, "GOES-E Hurricane", "Hurricane Images", 104},
                            {121, "GOES-W PACUS", "1 km Pacific Images", 139},
                            {154, "GOES-10", "Pacific Images", 172},
                            {185, "GMS-5", "Australia and Japan Images", 203},
                            {216, "Meteosat", "African and European Images", 235},
                            {247, "Global Composite", "Global Images", 266}};
  for (int i = 0; i < 8; ++i) {
    auto* rb = Place<QRadioButton>(this, 15, buttons[i].top, 160, 20,
                                   QString::fromUtf8(buttons[i].caption));
    // The id given here is the index that checkedId() returns in SavePrefs, and rbSatSat keeps the
    // same order for LoadPrefs.
    rbSatGroup->addButton(rb, i);
    rbSatSat.append(rb);
    if (buttons[i].note)
      Label(this, QString::fromUtf8(buttons[i].note), 34, buttons[i].noteTop, 140, 11, 9);
  }

  Label(this, QStringLiteral("Longitude:"), 202, 19, 73, 20, 12, Qt::AlignRight | Qt::AlignTop);
  efLong = Place<QLineEdit>(this, 286, 18, 102, 22);
  Label(this, QStringLiteral("+ is east, - is west"), 286, 43, 100, 10, 9);
  Label(this, QStringLiteral("Latitude:"), 202, 66, 73, 20, 12, Qt::AlignRight | Qt::AlignTop);
  efLat = Place<QLineEdit>(this, 286, 65, 102, 22);
  Label(this, QStringLiteral("+ is north, - is south"), 286, 91, 100, 10, 9);
  Label(this, QStringLiteral("Copy From:"), 202, 110, 73, 20, 12, Qt::AlignRight | Qt::AlignTop);
  pmCities = Place<QComboBox>(this, 279, 110, 110, 21);

  // Makes one labelled popup of the right-hand column and returns it empty for the caller to fill.
  auto popup = [this](int top, const char* label, int labelTop) {
    Label(this, QString::fromUtf8(label), 215, labelTop, 50, 15, 11);
    auto* p = Place<QComboBox>(this, 269, top, 120, 20);
    p->setFont(SystemFont(11));
    return p;
  };
  pmMap = popup(143, "Map", 146);
  FillPopup(pmMap,
            {{"Standard", "standard"}, {"County", "county"}, {"Grid", "latlon"}, {"None", "none"}});
  pmZoom = popup(169, "Zoom", 171);
  FillPopup(pmZoom, {{"1", "1"}, {"2", "2"}, {"4", "4"}});
  pmType = popup(195, "Type", 198);
  FillPopup(pmType, {{"Infrared", "ir"}, {"Visible", "vis"}, {"Water Vapor", "wv"}});
  pmPalette = popup(221, "Palette", 223);
  FillPopup(pmPalette, {{"Infrared", "ir.pal"}, {"Spectral", "spect.pal"}});
  pmColor = popup(247, "Color", 249);
  FillPopup(pmColor, {{"Black", "black"},
                      {"Red", "red"},
                      {"Green", "green"},
                      {"Blue", "blue"},
                      {"Cyan", "cyan"},
                      {"Gray", "gray"},
                      {"Orange", "orange"},
                      {"Yellow", "yellow"},
                      {"Magenta", "magenta"},
                      {"White", "white"}});
  pmQuality = popup(273, "Quality", 275);
  // Gives 16 items, where index i means quality 25 + 5 * i. LoadPrefs and SavePrefs calculate with
  // this spacing, so a new range or step must be carried into both.
  for (int q = 25; q <= 100; q += 5) pmQuality->addItem(QString::number(q), QString::number(q));
  // Index 6 is quality 55, the same default LoadPrefs uses.
  pmQuality->setCurrentIndex(6);

  auto* note = Label(this, QStringLiteral("Not all options will effect all satellite images"), 215,
                     318, 173, 28, 11);
  note->setWordWrap(true);

  Label(this, QStringLiteral("Width"), 11, 306, 40, 15, 11);
  efWidth = Place<QLineEdit>(this, 60, 305, 80, 20);
  efWidth->setFont(SystemFont(11));
  Label(this, QStringLiteral("(200-1000)"), 145, 306, 70, 15, 11);
  Label(this, QStringLiteral("Height"), 11, 334, 40, 15, 11);
  efHeight = Place<QLineEdit>(this, 60, 331, 80, 20);
  efHeight->setFont(SystemFont(11));
  NumberField::Restrict(efLong, NumberField::LongitudeRule());
  NumberField::Restrict(efLat, NumberField::LatitudeRule());
  NumberField::Restrict(efWidth, WidthRule());
  NumberField::Restrict(efHeight, HeightRule());
  Label(this, QStringLiteral("(100-800)"), 145, 334, 70, 15, 11);

  StaticText23 = Place<HoverLinkLabel>(
      this, 11, 362, 173, 29, QStringLiteral("Click here for more information on these options."));
  StaticText23->setFont(SystemFont(11));
  StaticText23->setWordWrap(true);
  StaticText23->setStyleSheet(QStringLiteral("color: #0000FF;"));
  connect(StaticText23, &HoverLinkLabel::clicked, this, [this] { StaticText23_MouseDown(); });

  pbSave = Place<QPushButton>(this, 10, 403, 69, 20, QStringLiteral("Save"));
  pbSave->setDefault(true);
  pbCancel = Place<QPushButton>(this, 93, 403, 69, 20, QStringLiteral("Cancel"));
  connect(pbSave, &QPushButton::clicked, this, [this] { pbSave_Action(); });
  connect(pbCancel, &QPushButton::clicked, this, [this] { pbCancel_Action(); });

  // QComboBox emits activated only when the user picks an item, so filling the list or resetting
  // its index from code never overwrites the coordinates.
  pmCities_Open();
  connect(pmCities, &QComboBox::activated, this, [this] { pmCities_Change(); });
  show();
}

QUrl wSatPref2::HelpURL() {
  return QUrl(QStringLiteral("http://") + GlobalStuff::SatelliteHost +
              QStringLiteral("/GOES/getsatellite.html"));
}

void wSatPref2::LoadPrefs() {
  if (!MyImage) return;
  // An image without a record gets an empty one, so the fallbacks below supply every control. That
  // record stays with the image even if the window is cancelled.
  if (!MyImage->ImageSatInfo) MyImage->ImageSatInfo = std::make_shared<SatInfo>();
  const SatInfo& s = *MyImage->ImageSatInfo;

  // Button 1 also stands for the older code and for anything unknown.
  const QStringList loads[8] = {
      {QStringLiteral("GOES-8")},
      {QStringLiteral("GOES-E+CONUS"), QStringLiteral("GOES-8+CONUS")},
      {QStringLiteral("GOES-E+HURRICANE"), QStringLiteral("GOES-8+HURRICANE")},
      {QStringLiteral("GOES-W+PACUS")},
      {QStringLiteral("GOES-10")},
      {QStringLiteral("GMS-5")},
      {QStringLiteral("Meteosat")},
      {QStringLiteral("Global+Composite")}};
  int button = -1;
  // The outer loop stops once a button is found; -1 means no spelling matched.
  for (int i = 0; i < 8 && button < 0; ++i)
    for (const QString& v : loads[i])
      if (txt::Equals(v, s.SatSat)) button = i;
  if (button < 0) button = 1;
  rbSatSat[button]->setChecked(true);

  // Empty fields get usable defaults, which reach the record only when SavePrefs runs.
  efWidth->setText(s.SatWidth.isEmpty() ? QStringLiteral("620") : s.SatWidth);
  efHeight->setText(s.SatHeight.isEmpty() ? QStringLiteral("620") : s.SatHeight);
  efLong->setText(s.SatLong.isEmpty() ? QStringLiteral("0") : s.SatLong);
  efLat->setText(s.SatLat.isEmpty() ? QStringLiteral("0") : s.SatLat);

  SelectStored(pmMap, s.SatMap, 0);
  SelectStored(pmZoom, s.SatZoom, 1);
  SelectStored(pmType, s.SatType, 0);
  SelectStored(pmPalette, s.SatPalette, 0);
  SelectStored(pmColor, s.SatColor, 0);

  // A quality between two steps takes the lower one; one outside 25 to 100
  // the nearest end.
  const int q = ImageStuff::WholeNumber(s.SatQuality);
  // Dividing by 5 drops the remainder: 57 gives 11 - 5 = 6, which is 55. 10 gives -3 and is raised
  // to 0 (25); 120 gives 19 and is lowered to 15 (100). Zero counts as not set and takes the
  // default.
  const int index = q == 0 ? 6 : std::clamp(q / 5 - 5, 0, pmQuality->count() - 1);
  pmQuality->setCurrentIndex(index);
}

bool wSatPref2::SavePrefs() {
  if (!MyImage) return false;
  // The numbers go into the request address: every one is checked before
  // anything is stored.
  const auto longitude = NumberField::Take(efLong, NumberField::LongitudeRule());
  if (!longitude) return false;
  const auto latitude = NumberField::Take(efLat, NumberField::LatitudeRule());
  if (!latitude) return false;
  const auto width = NumberField::Take(efWidth, WidthRule());
  if (!width) return false;
  const auto height = NumberField::Take(efHeight, HeightRule());
  if (!height) return false;
  // All checks have passed by this point, and no later step returns early, so the record is not
  // left half updated by a refused field.
  if (!MyImage->ImageSatInfo) MyImage->ImageSatInfo = std::make_shared<SatInfo>();
  SatInfo& s = *MyImage->ImageSatInfo;

  // With no button checked the id is -1, and the stored satellite stays as it was.
  if (const int on = rbSatGroup->checkedId(); on >= 0) s.SatSat = SatelliteValues[on];
  // Width and height are written from the parsed numbers, while the coordinates below keep their
  // typed text without outer spaces.
  s.SatWidth = QString::number(int(*width));
  s.SatHeight = QString::number(int(*height));
  s.SatLong = efLong->text().trimmed();
  s.SatLat = efLat->text().trimmed();
  StoreSelected(pmMap, s.SatMap);
  StoreSelected(pmZoom, s.SatZoom);
  StoreSelected(pmType, s.SatType);
  StoreSelected(pmPalette, s.SatPalette);
  StoreSelected(pmColor, s.SatColor);
  // The reverse of the sum in LoadPrefs: index 6 gives (6 + 5) * 5 = 55. An index of -1 is treated
  // as 0 and stores 25.
  s.SatQuality = QString::number((std::max(pmQuality->currentIndex(), 0) + 5) * 5);
  // Comes last because the address is made from the fields just stored.
  s.SatURL = GlobalStuff::MakeSatURL(s);
  return true;
}

void wSatPref2::pbSave_Action() {
  // A refused field leaves the window open with the entries still in place.
  if (SavePrefs()) close();
}

void wSatPref2::pbCancel_Action() { close(); }

void wSatPref2::pmCities_Open() {
  pmCities->clear();
  m_cityRows.clear();
  if (App::Exists()) {
    for (const auto& city : App::Instance().arrCity) {
      // An empty entry is skipped for both lists, so row i of the popup remains entry i of
      // m_cityRows.
      if (!city) continue;
      pmCities->addItem(city->Title);
      m_cityRows.append(city);
    }
  }
  // QComboBox selects the first item added to an empty list by itself; this undoes that, so no
  // city appears chosen.
  pmCities->setCurrentIndex(-1);
}

void wSatPref2::pmCities_Change() {
  const int i = pmCities->currentIndex();
  if (i < 0 || i >= m_cityRows.size()) return;
  // The list holds weak references, so a city removed since the popup was filled gives null and
  // the fields stay unchanged.
  const auto city = m_cityRows[i].lock();
  if (!city) return;
  // The city's text is only placed in the fields; SavePrefs checks it like typed text.
  efLat->setText(city->Latitude);
  efLong->setText(city->Longitude);
}

void wSatPref2::StaticText23_MouseDown() { QDesktopServices::openUrl(HelpURL()); }

void wSatPref2::closeEvent(QCloseEvent* event) {
  // Only the editor that refers to this window lets go of it: a later
  // editor's own settings window stays its own.
  if (auto* editor = ImageStuff::AddImagePTR.get())
    if (editor->SatInfoPTR.get() == this) editor->SatInfoPTR = nullptr;
  QWidget::closeEvent(event);
}

void wSatPref2::keyPressEvent(QKeyEvent* event) {
  // Return presses the default button, as in a dialog.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // A plain QWidget lacks QDialog's handling of the default button, so the key is passed on
    // here. click() takes the same path as the mouse, through pbSave_Action.
    pbSave->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

/*
 * Builds the window that adds a city, with a stacked page for a U.S. place and one for a non-U.S.
 * place above a shared block of codes, position and UTC offset. A look-up button starts a request,
 * whose answer comes back as page text; LookupPages parses it, and the methods here write the
 * result into the edit fields or popups. A station code found this way starts a second request for
 * the station's longitude and latitude. The fields hold the state that counts, since Add reads
 * them, checks them and hands them to App::NewCity before closing the window.
 * GlobalStuff::wUSSetupPTR registers the one open window, and closing takes it out again.
 */
#include "citysetup/gui/wUSSetup.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/ServiceHosts.h"

#include "citysetup/LookupPages.h"
#include "citysetup/gui/ChasingArrows.h"
#include "citysetup/gui/FieldFilter.h"
#include "platform/ErrorReport.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/gui/NumberField.h"
#include "platform/gui/WindowBuilder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QUrl>
#include <cmath>

using WindowBuilder::Place;

namespace {

// Both texts pass through QString::fromLatin1, so they must stay within Latin-1; a UTF-8 character
// here would show as garbage.
struct FieldAlert {
  const char* message;
  const char* explanation;
};

// The texts of the Add checks, typing errors included: users know them.
enum Check { kTitle, kCondCode, kFCSTCode, kRadarCode, kLong, kLat, kUTCOffset };
// Indexed directly by Check, so the rows must keep the order of the enum: kLong is 4 and picks the
// fifth row, "No Longitude". A new check needs its enum value and its row at the same position.
const FieldAlert kAlerts[] = {
    {"No Title", "You need to give this city a name by filling in the \"Title\" field"},
    {"No Condition Code", "You need to give this city a Condition Code by manually filling in the "
                          "field or doing a lookup on a city or zip-code."},
    {"No Forecast Code", "You need to give this city a Forecast Code by manually filling in the "
                         "field or doing a lookup on a city or zip-code."},
    {"No Radar Code", "You need to give this city a Radar Code by manually filling in the field "
                      "or doing a lookup on a city or zip-code."},
    {"No Longitude", "You need to give this city a Longitude by manually filling in the field or "
                     "doing a lookup on a city or zip-code."},
    {"No Latitude", "You need to give this city a Latitude by manually filling in the field or "
                    "doing a lookup on a city or zip-code."},
    {"No UTC/Time Zone offset",
     "You need to give this city a UTC/Time Zone Offset by manually filling in the fieldor "
     "picking a time zone from the drop down menu."},
};

void Alert(Check check) {
  GlobalStuff::ShowStandardAlert(QString::fromLatin1(kAlerts[check].message),
                                 QString::fromLatin1(kAlerts[check].explanation), true);
}

// Plain text format keeps Qt from reading markup into a label, which matters for text set later
// from outside, such as the URL shown beside Add.
QLabel* Label(QWidget* parent, const QString& text, int l, int t, int w, int h, int size = 12) {
  auto* label = Place<QLabel>(parent, l, t, w, h, text);
  label->setTextFormat(Qt::PlainText);
  label->setFont(WindowBuilder::SystemFont(size));
  return label;
}

QLabel* Wrapped(QWidget* parent, const QString& text, int l, int t, int w, int h, int size) {
  QLabel* label = Label(parent, text, l, t, w, h, size);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// A radar site as the requests and file names want it: a three-letter site
// typed without its leading "K" gets it, as the place search gives it.
QString RadarSite(const QString& typed) {
  // Trimming and upper-casing come before the length test, so " abc " becomes "ABC" and then
  // "KABC", while "kabc" becomes just "KABC". Any length other than three passes through without a
  // prefix.
  const QString code = typed.trimmed().toUpper();
  return code.size() == 3 ? QStringLiteral("K") + code : code;
}

// Rows are appended, so the caller empties the popup first. The tag goes into the item's user
// data, where the handlers read it back with currentData(). Adding to an empty popup selects its
// first row and signals a change, which is why callers with a connected handler block signals
// around this.
void ApplyRows(QComboBox* popup, const QList<LookupPages::PopupRow>& rows) {
  for (const LookupPages::PopupRow& row : rows) popup->addItem(row.Label, row.Tag);
}

} // namespace

wUSSetup::wUSSetup(int page, QWidget* parent) : QWidget(parent, Qt::Window) {
  // Closing deletes the window, so nothing may use a pointer to it once control has returned to
  // the event loop after close().
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Setup U.S. Location"));
  build(page);
}

wUSSetup::~wUSSetup() = default;

void wUSSetup::build(int page) {
  resize(659, 493);
  setMinimumSize(475, 466);
  setMaximumSize(32000, 32000);
  setFont(WindowBuilder::SystemFont(12));

  ppCitySetup = Place<QStackedWidget>(this, 10, 6, 639, 202);
  // Controls keep their window coordinates: a page covers the whole window
  // area of the panel, offset by the panel's place.
  auto* page0 = new QWidget;
  auto* page1 = new QWidget;
  ppCitySetup->addWidget(page0);
  ppCitySetup->addWidget(page1);
  // Takes window coordinates and subtracts the panel's origin (10, 6): a heading meant for 23, 11
  // in the window lands at 13, 5 on its page. If the panel is moved, these two numbers must move
  // with it.
  auto at = [](QWidget* w, int l, int t, int width, int h) {
    w->setGeometry(l - 10, t - 6, width, h);
  };

  // ---- page 0 ----
  QLabel* heading0 =
      Label(page0, QStringLiteral("Setup U.S. Location Using National Weather Service Data"), 0, 0,
            613, 15);
  at(heading0, 23, 11, 613, 15);
  at(Wrapped(page0,
             QStringLiteral("Put the name you want displayed in the \"Title\" field then enter "
                            "City,ST or Zipcode in the \"Lookup Text\" field. Click the \"Lookup\" "
                            "button."),
             0, 0, 0, 0, 10),
     23, 28, 426, 31);
  at(Label(page0, QStringLiteral("Title"), 0, 0, 0, 0), 69, 61, 36, 20);
  efTitle = Place<QLineEdit>(page0, 0, 0, 0, 0);
  at(efTitle, 113, 60, 208, 21);
  at(Label(page0, QStringLiteral("Lookup Text"), 0, 0, 0, 0), 26, 88, 79, 20);
  efLookup = Place<QLineEdit>(page0, 0, 0, 0, 0);
  at(efLookup, 113, 87, 208, 22);
  pbLookup = Place<QPushButton>(page0, 0, 0, 0, 0, QStringLiteral("Lookup"));
  at(pbLookup, 333, 88, 69, 20);
  caLookup = new ChasingArrows(page0);
  at(caLookup, 414, 92, 16, 16);
  stMultipleLocations =
      Wrapped(page0,
              QStringLiteral("Multiple Locations Found - Choose one from the list below then click "
                             "the \"Continue\" button."),
              0, 0, 0, 0, 12);
  at(stMultipleLocations, 132, 120, 353, 36);
  // The list of matches and its caption stay disabled, and Continue hidden, until FindUSCodes
  // meets a page with several matches.
  stMultipleLocations->setEnabled(false);
  pmAllCities = Place<QComboBox>(page0, 0, 0, 0, 0);
  at(pmAllCities, 141, 168, 240, 20);
  pmAllCities->setEnabled(false);
  pbContinue = Place<QPushButton>(page0, 0, 0, 0, 0, QStringLiteral("Continue"));
  at(pbContinue, 403, 168, 82, 20);
  pbContinue->setVisible(false);

  // ---- page 1 ----
  at(Label(page1,
           QStringLiteral("Setup Non-U.S. Location Using National Weather Service and Weather "
                          "Underground Data"),
           0, 0, 0, 0),
     23, 11, 613, 15);
  at(Label(page1, QStringLiteral("Title:"), 0, 0, 0, 0), 74, 33, 32, 20);
  efNonUSTitle = Place<QLineEdit>(page1, 0, 0, 0, 0);
  at(efNonUSTitle, 113, 32, 213, 22);
  stCountryList = Label(page1, QStringLiteral("Loading Country List. Please wait..."), 0, 0, 0, 0);
  at(stCountryList, 76, 55, 552, 20);
  pmCountry = Place<QComboBox>(page1, 0, 0, 0, 0);
  at(pmCountry, 74, 75, 261, 20);
  pbGetNonUSCities = Place<QPushButton>(page1, 0, 0, 0, 0, QStringLiteral("Lookup Cities"));
  at(pbGetNonUSCities, 76, 105, 100, 20);
  at(Label(page1, QStringLiteral("Choose a city"), 0, 0, 0, 0), 188, 105, 147, 20);
  caNonUS = new ChasingArrows(page1);
  at(caNonUS, 357, 104, 16, 16);
  pmNonUSCity = Place<QComboBox>(page1, 0, 0, 0, 0);
  at(pmNonUSCity, 74, 133, 261, 20);
  at(Wrapped(page1,
             QStringLiteral("Note: Not all cities listed above will have weather data available. "
                            "You may need to try several cities before you get weather "
                            "information."),
             0, 0, 0, 0, 10),
     74, 163, 261, 38);

  // ---- both pages ----
  auto* group = Place<QGroupBox>(this, 25, 209, 613, 233, QStringLiteral("City Setup Codes"));
  // The codes and position controls are siblings of the group box, not its children, so the box
  // goes to the bottom of the stack to be drawn behind them.
  group->lower();
  stCondCode = Label(this, QStringLiteral("Conditions Code"), 42, 237, 100, 20);
  efCondCode = Place<QLineEdit>(this, 42, 261, 136, 22);
  stFCSTCode = Label(this, QStringLiteral("Forecast Code"), 190, 237, 100, 20);
  efFCSTCode = Place<QLineEdit>(this, 190, 261, 136, 22);
  stRadarCode = Label(this, QStringLiteral("Radar Code"), 340, 237, 100, 20);
  efRadarCode = Place<QLineEdit>(this, 340, 261, 136, 22);
  stCountyCode = Label(this, QStringLiteral("County Warning Code"), 775, 229, 130, 20);
  // Its left edge, 775, lies beyond the initial window width of 659, so the field is out of view
  // until the window is widened. Look-ups still fill it and AddCode still reads it.
  efCountyCode = Place<QLineEdit>(this, 775, 261, 136, 22);
  auto* separator = Place<QFrame>(this, 42, 294, 580, 4);
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  Wrapped(this,
          QStringLiteral("These setting will be used to display time local to this city and "
                         "calculate astronomical events."),
          42, 311, 580, 19, 11);
  Label(this, QStringLiteral("Longitude:"), 26, 335, 79, 20)->setAlignment(Qt::AlignRight);
  efLong = Place<QLineEdit>(this, 113, 335, 136, 22, QStringLiteral("0.0000"));
  Label(this, QStringLiteral("+ is east, - is west"), 113, 359, 100, 12, 10);
  caLatLong = new ChasingArrows(this);
  caLatLong->setGeometry(69, 361, 16, 16);
  Label(this, QStringLiteral("Latitude:"), 42, 384, 63, 20)->setAlignment(Qt::AlignRight);
  efLat = Place<QLineEdit>(this, 113, 383, 136, 22, QStringLiteral("0.0000"));
  Label(this, QStringLiteral("+ is north, - is south"), 113, 408, 136, 12, 10);
  Label(this, QStringLiteral("This city is "), 268, 335, 73, 20);
  efUTCOffset = Place<QLineEdit>(this, 342, 334, 60, 22);
  // Only 21 pixels wide, so it serves as a drop-down arrow beside the offset field. The order of
  // its rows must match the offsets table in ZoneOffsetText, which is indexed by row number.
  PopupMenu1 = Place<QComboBox>(this, 404, 335, 21, 20);
  PopupMenu1->addItems({QStringLiteral("Atlantic"), QStringLiteral("Eastern"),
                        QStringLiteral("Central"), QStringLiteral("Mountain"),
                        QStringLiteral("Pacific"), QStringLiteral("Alaska"),
                        QStringLiteral("Hawaii"), QStringLiteral("Guam"), QStringLiteral("Samoa")});
  // Filling the popup selected its first row. With no selection, choosing "Atlantic" counts as a
  // change too and fills in the offset.
  PopupMenu1->setCurrentIndex(-1);
  Label(this, QStringLiteral("minutes from UTC when not"), 432, 335, 190, 20);
  Label(this, QStringLiteral("observing daylight savings."), 268, 360, 244, 19);
  cbDaylightSavings = Place<QCheckBox>(this, 266, 386, 356, 20,
                                       QStringLiteral("This city will observe daylight savings"));
  pbAdd = Place<QPushButton>(this, 25, 457, 69, 20, QStringLiteral("Add"));
  stFCSTURL = Label(this, QString(), 106, 457, 530, 20, 9);

  // Titles and codes end up in the "|"-joined code string and in the
  // preferences file: no "|" and no control character, typed or pasted.
  for (QLineEdit* field :
       {efTitle, efNonUSTitle, efCondCode, efFCSTCode, efRadarCode, efCountyCode})
    FieldFilter::Apply(field);
  // The same three rules are applied again by checkedPosition when the user presses Add, so a
  // changed rule has to be changed in both places.
  NumberField::Restrict(efLong, NumberField::LongitudeRule());
  NumberField::Restrict(efLat, NumberField::LatitudeRule());
  NumberField::Restrict(efUTCOffset, NumberField::UtcOffsetRule());

  // Any page number other than 1 shows the U.S. page.
  ppCitySetup->setCurrentIndex(page == 1 ? 1 : 0);
  if (page == 1) {
    // A non-U.S. city has no use for these codes: AddNonUS passes fixed fillers in their place, so
    // the fields are hidden.
    for (QWidget* w : std::initializer_list<QWidget*>{stFCSTCode, efFCSTCode, stRadarCode,
                                                      efRadarCode, stCountyCode, efCountyCode})
      w->setVisible(false);
  }

  // The signals are connected after the popups have been filled and reset, so building the window
  // runs none of the handlers.
  connect(pbAdd, &QPushButton::clicked, this, [this] { pbAdd_Action(); });
  connect(PopupMenu1, &QComboBox::currentIndexChanged, this, [this] { PopupMenu1_Change(); });
  connect(pbContinue, &QPushButton::clicked, this, [this] { pbContinue_Action(); });
  connect(pmAllCities, &QComboBox::currentIndexChanged, this, [this] { pmAllCities_Change(); });
  connect(pbLookup, &QPushButton::clicked, this, [this] { pbLookup_Action(); });
  // Return in the look-up text does what the button beside it does.
  connect(efLookup, &QLineEdit::returnPressed, pbLookup, &QPushButton::click);
  connect(pmNonUSCity, &QComboBox::currentIndexChanged, this, [this] { pmNonUSCity_Change(); });
  connect(pbGetNonUSCities, &QPushButton::clicked, this, [this] { pbGetNonUSCities_Action(); });

  CreatingAllCities = false;
  caLookup->setVisible(false);
  (page == 1 ? efNonUSTitle : efTitle)->setFocus();
}

// ---- opening and closing ------------------------------------------------------------

void wUSSetup::StartNewCity(bool nonUS) {
  // A window already open is brought to the front as it is, whichever kind of city was asked for,
  // so entries in progress are kept.
  if (USSetupInterface* open = GlobalStuff::wUSSetupPTR) {
    auto* window = dynamic_cast<QWidget*>(open);
    if (window) {
      window->show();
      window->raise();
      window->activateWindow();
    }
    return;
  }
  auto* window = new wUSSetup(nonUS ? 1 : 0);
  // Registered before StartNonUS sends its request, because an answer is dropped when no window is
  // registered.
  GlobalStuff::wUSSetupPTR = window;
  window->show();
  if (nonUS) {
    ErrorReport::Guarded(QStringLiteral("StartNewNonUSCity"), [&] { window->StartNonUS(); });
  }
}

void wUSSetup::closeEvent(QCloseEvent* event) {
  // The registration is cleared before the base class handles the close, and so before the window
  // is deleted.
  Event_Close();
  QWidget::closeEvent(event);
}

// The pointer is compared with this window first, so that a closing window can clear its own
// registration but not that of another.
void wUSSetup::Event_Close() {
  // Requests still under way find no window and drop their answers.
  if (GlobalStuff::wUSSetupPTR.get() == this) GlobalStuff::wUSSetupPTR = nullptr;
}

// ---- what the requests call ---------------------------------------------------------

void wUSSetup::SetFCSTURL(const QString& url) {
  // The member is what AddCode passes on to the new city; the label merely shows it. Setting both
  // here keeps them the same.
  m_fcstUrl = url;
  stFCSTURL->setText(url);
}

// Each kind of request has its own arrows, so one that ends leaves the arrows of another still
// running.
void wUSSetup::HideIndicator(LookupKind kind) {
  switch (kind) {
  case LookupKind::PlaceSearch:
    caLookup->setVisible(false);
    break;
  case LookupKind::StationPosition:
    caLatLong->setVisible(false);
    break;
  case LookupKind::NonUSPage:
    caNonUS->setVisible(false);
    break;
  }
}

// The failure is reported in the look-up field itself, overwriting what the user typed. The
// conditions and forecast codes are emptied so that AddCode refuses the city until they are
// filled; the radar and county fields are left alone.
void wUSSetup::BadLookup() {
  caLookup->setVisible(false);
  efLookup->setText(QStringLiteral("Lookup Failed"));
  efCondCode->clear();
  efFCSTCode->clear();
}

// Handles the answer to both the first search and the request made by Continue, since either may
// yield a single place. The parser decides the kind of page; this method logs its remarks and
// moves its results into the controls.
void wUSSetup::FindUSCodes(const QString& page) {
  using LookupPages::USPageKind;
  const LookupPages::USCodesResult r = LookupPages::FindUSCodes(page, GlobalStuff::PlaceSearchHost);
  if (!r.Reason.isEmpty()) Log::Write(QStringLiteral("NWSSock:DownloadDone: ") + r.Reason);
  for (const QString& note : r.Matches.Notes)
    Log::Write(QStringLiteral("NWSSock:DownloadDone: ") + note);
  switch (r.Kind) {
  case USPageKind::SeveralMatches: {
    caLookup->setVisible(false);
    // While this is set, pmAllCities_Change ignores changes, so refilling the list cannot wipe the
    // code fields.
    CreatingAllCities = true;
    {
      const QSignalBlocker block(pmAllCities);
      pmAllCities->clear();
      ApplyRows(pmAllCities, r.Matches.Rows);
      // Leaves the list without a selection, so that choosing row 0 further down is a real change
      // and is signalled.
      pmAllCities->setCurrentIndex(-1);
    }
    if (!r.Matches.Found) {
      BadLookup();
      return;
    }
    pmAllCities->setEnabled(true);
    stMultipleLocations->setEnabled(true);
    pbContinue->setVisible(true);
    CreatingAllCities = false;
    // The flag is lowered just before this, so the move from -1 to 0 runs pmAllCities_Change and
    // empties the four code fields. They are filled when Continue fetches the chosen place.
    pmAllCities->setCurrentIndex(0);
    return;
  }
  case USPageKind::Error:
    BadLookup();
    return;
  case USPageKind::SinglePlace:
    caLookup->setVisible(false);
    // Each missing code fails the look-up where it is read, before the next
    // code is written: a zone found after a missing station stays in its
    // field for the user, and a missing radar site still empties both.
    efCondCode->setText(r.CondCode.Code);
    if (!r.CondCode.Found) BadLookup();
    efFCSTCode->setText(r.FCSTCode.Code);
    if (!r.FCSTCode.Found) BadLookup();
    // A missing county does not fail the look-up, unlike the other three codes; AddCode turns the
    // "no code" text into an empty county.
    efCountyCode->setText(r.CountyCode.Code);
    if (r.RadarCode.Found)
      efRadarCode->setText(r.RadarCode.Code);
    else
      BadLookup();
    if (r.StartStationLookup) startStationLookup(r.CondCode.Code);
    return;
  }
}

// Answers false, with the position fields untouched, when no URL can be made for the code.
// Otherwise the request is under way on return, and its answer arrives later in FindLatLong.
bool wUSSetup::startStationLookup(const QString& code) {
  const QString url = LookupPages::StationPositionUrl(GlobalStuff::StationListHost, code);
  if (url.isEmpty()) return false;
  // A failure then leaves no position of an earlier city behind.
  efLat->clear();
  efLong->clear();
  LatLongSock::Start(this, url);
  caLatLong->setVisible(true);
  return true;
}

void wUSSetup::FindLatLong(const QString& page) {
  const LookupPages::LatLongResult r = LookupPages::FindLatLong(page);
  // On failure the position fields stay as startStationLookup left them, empty unless the user has
  // typed into them meanwhile, and an empty one makes Add refuse.
  if (!r.Found) {
    Log::Write(QStringLiteral("LatLongSock:DownloadDone: ") + r.Reason);
    return;
  }
  Lat = r.Lat;
  Long = r.Long;
  // Add reads these texts and not the Lat and Long numbers, so a correction typed by the user is
  // what the new city gets.
  efLat->setText(r.LatText);
  efLong->setText(r.LongText);
}

// Country lists and city lists arrive through this one method, and the parser tells them apart
// from the page itself. The remarks of whichever list it was are logged before the controls
// change.
void wUSSetup::ReturnFromNonUSSocket(const QString& page) {
  const LookupPages::NonUSPageResult r = LookupPages::ReturnFromNonUSSocket(page);
  const QStringList& notes = r.IsCountryList ? r.Countries.Notes : r.Cities.Notes;
  const QString& reason = r.IsCountryList ? r.Countries.Reason : r.Cities.Reason;
  if (!reason.isEmpty()) Log::Write(QStringLiteral("NonUSSock:DownloadDone: ") + reason);
  for (const QString& note : notes) Log::Write(QStringLiteral("NonUSSock:DownloadDone: ") + note);

  if (r.IsCountryList) {
    // When no countries are found the popup keeps its contents, and the status text below is set
    // in either case, so the user sees the outcome.
    if (r.Countries.Found) {
      pmCountry->clear();
      ApplyRows(pmCountry, r.Countries.Rows);
      pmCountry->setCurrentIndex(0);
    }
    stCountryList->setText(r.Countries.StatusText);
    return;
  }
  {
    const QSignalBlocker block(pmNonUSCity);
    // The rows are appended to a popup that pbGetNonUSCities_Action emptied when it sent the
    // request. Signals are blocked because the first row added would otherwise select itself and
    // start a station look-up.
    ApplyRows(pmNonUSCity, r.Cities.Rows);
    pmNonUSCity->setCurrentIndex(r.Cities.SelectFirst ? 0 : -1);
  }
  // A popup does not report a choice made from code; the first city's
  // position is looked up all the same.
  if (r.Cities.SelectFirst) pmNonUSCity_Change();
}

void wUSSetup::NonUSLookupFailed(bool countryList) {
  // A failed country list is reported in the status label. A failed city list becomes a single row
  // in the city popup, left unselected; its tag is kNoStation, so picking it starts no look-up and
  // AddNonUS refuses it.
  if (countryList) {
    stCountryList->setText(QString::fromLatin1(LookupPages::kCountryListFailed));
    return;
  }
  const QSignalBlocker block(pmNonUSCity);
  pmNonUSCity->clear();
  pmNonUSCity->addItem(QString::fromLatin1(LookupPages::kNoCitiesRow),
                       QString::fromLatin1(LookupPages::kNoStation));
  pmNonUSCity->setCurrentIndex(-1);
}

// ---- handlers ---------------------------------------------------------------------

QString wUSSetup::ZoneOffsetText(int row) {
  // Minutes from UTC in standard time, one per row of PopupMenu1 in the same order: row 1,
  // Eastern, gives "-300", five hours behind, and row 7, Guam, gives "600", ten hours ahead.
  static const char* const offsets[] = {"-240", "-300", "-360", "-420", "-480",
                                        "-540", "-600", "600",  "-660"};
  // Covers -1, the index of a popup with no selection, as well as a row added to the popup without
  // an offset here.
  if (row < 0 || row >= int(std::size(offsets))) return QStringLiteral("0");
  return QString::fromLatin1(offsets[row]);
}

void wUSSetup::PopupMenu1_Change() {
  efUTCOffset->setText(ZoneOffsetText(PopupMenu1->currentIndex()));
}

void wUSSetup::pbLookup_Action() {
  caLookup->setVisible(true);
  stMultipleLocations->setEnabled(false);
  pmAllCities->setEnabled(false);
  pbContinue->setVisible(false);
  // Results of an earlier search go before the new one starts, so a failed search cannot leave the
  // codes or position of another place to be added. The title, offset and daylight saving choice
  // are kept.
  for (QLineEdit* field : {efCondCode, efCountyCode, efFCSTCode, efRadarCode, efLong, efLat})
    field->clear();
  // The typed text is percent-encoded as a whole, so "New York,NY" is sent as "New%20York%2CNY"
  // and a typed "&" or "#" cannot cut the query short. The encoded form is pure ASCII, which makes
  // fromLatin1 sufficient.
  const QString url = GlobalStuff::PlaceSearchHost + QStringLiteral("/zipcity.php?inputstring=") +
                      QString::fromLatin1(QUrl::toPercentEncoding(efLookup->text()));
  NWSSock::Start(this, url);
}

void wUSSetup::pmAllCities_Change() {
  // Passes over changes made while the list is being refilled, and the loss of a selection.
  if (CreatingAllCities || pmAllCities->currentIndex() < 0) return;
  // The codes may belong to the match chosen before; emptying them keeps AddCode from joining them
  // to the newly chosen place.
  for (QLineEdit* field : {efCondCode, efFCSTCode, efRadarCode, efCountyCode}) field->clear();
}

void wUSSetup::pbContinue_Action() {
  if (pmAllCities->currentIndex() < 0) return;
  const QString link = pmAllCities->currentData().toString();
  SetFCSTURL(QStringLiteral("http://") + link);
  caLookup->setVisible(true);
  NWSSock::Start(this, link);
}

// Called once the window is on screen, so the "Loading Country List" text is visible while the
// list is fetched. ReturnFromNonUSSocket or NonUSLookupFailed later replaces that text.
void wUSSetup::StartNonUS() {
  caNonUS->setVisible(true);
  pmCountry->clear();
  {
    // The city popup has a change handler and is emptied with signals blocked; the country popup
    // has none and needs no such care.
    const QSignalBlocker block(pmNonUSCity);
    pmNonUSCity->clear();
  }
  efCondCode->clear();
  for (QLineEdit* field : {efFCSTCode, efRadarCode, efCountyCode}) {
    field->clear();
    field->setVisible(false);
  }
  for (QLabel* label : {stFCSTCode, stRadarCode, stCountyCode}) label->setVisible(false);
  efLong->clear();
  efLat->clear();
  // The last argument marks a request for the country list; pbGetNonUSCities_Action passes false
  // for a list of cities.
  NonUSSock::Start(this, LookupPages::CountryListUrl(GlobalStuff::StationListHost), true);
}

void wUSSetup::pbGetNonUSCities_Action() {
  // No country is selected while the list is still loading or after it failed, and then there is
  // no page to ask for.
  if (pmCountry->currentIndex() < 0) return;
  const QString url = LookupPages::CountryPageUrl(GlobalStuff::StationListHost,
                                                  pmCountry->currentData().toString());
  caNonUS->setVisible(true);
  {
    const QSignalBlocker block(pmNonUSCity);
    pmNonUSCity->clear();
  }
  // The old city's position goes along with the old list; startStationLookup fills in a new one
  // once a city is selected.
  efLat->clear();
  efLong->clear();
  NonUSSock::Start(this, url, false);
}

// Runs when the user picks a city, and is called directly by ReturnFromNonUSSocket for the first
// one. The row's tag is the station code; it goes into the conditions field even when it is
// kNoStation, which AddNonUS then refuses.
void wUSSetup::pmNonUSCity_Change() {
  if (pmNonUSCity->currentIndex() < 0) return;
  efCondCode->setText(pmNonUSCity->currentData().toString());
  const QString code = efCondCode->text();
  if (code.isEmpty() ||
      code.compare(QLatin1String(LookupPages::kNoStation), Qt::CaseInsensitive) == 0)
    return;
  startStationLookup(code);
}

void wUSSetup::pbAdd_Action() {
  if (ppCitySetup->currentIndex() == 0)
    AddCode();
  else
    AddNonUS();
}

// Walks the list in order and stops at the first empty field, so the user gets one alert at a time
// and the caller's order decides which. Answers true when the caller must give up. The check
// travels as an int because the Check enum is local to this source.
bool wUSSetup::refuseEmpty(const QList<std::pair<QLineEdit*, int>>& checks) {
  for (const auto& [field, check] : checks) {
    if (field->text().isEmpty()) {
      Alert(Check(check));
      return true;
    }
  }
  return false;
}

// Empty fields are refused first, then numbers outside their rules. The window closes only after
// the city has been handed over, so a refusal leaves the entries in place for correction.
void wUSSetup::AddCode() {
  if (refuseEmpty({{efTitle, kTitle},
                   {efCondCode, kCondCode},
                   {efFCSTCode, kFCSTCode},
                   {efRadarCode, kRadarCode},
                   {efLong, kLong},
                   {efLat, kLat},
                   {efUTCOffset, kUTCOffset}}))
    return;
  const std::optional<int> offset = checkedPosition();
  if (!offset) return;
  // A county the page did not give is no county, not the text "No Code".
  const QString county = efCountyCode->text() == QLatin1String(LookupPages::kNoCode)
                             ? QString()
                             : efCountyCode->text();
  // Longitude and latitude go over as the trimmed text of the fields, already checked by
  // checkedPosition, while the offset goes over as whole minutes.
  App::Instance().NewCity(efFCSTCode->text(), efCondCode->text(), efTitle->text(),
                          RadarSite(efRadarCode->text()), QStringLiteral("ZZZ"), county, *offset,
                          cbDaylightSavings->isChecked(), efLong->text().trimmed(),
                          efLat->text().trimmed(), m_fcstUrl, false);
  close();
}

void wUSSetup::AddNonUS() {
  // The empty checks are split in two so that the test for kNoStation comes between them. A failed
  // city list also leaves the position empty, and the user should hear of the missing station
  // before the missing longitude.
  if (refuseEmpty({{efNonUSTitle, kTitle}, {efCondCode, kCondCode}})) return;
  // The failure row's tag is no station.
  if (efCondCode->text().compare(QLatin1String(LookupPages::kNoStation), Qt::CaseInsensitive) ==
      0) {
    Alert(kCondCode);
    return;
  }
  if (refuseEmpty({{efLong, kLong}, {efLat, kLat}, {efUTCOffset, kUTCOffset}})) return;
  const std::optional<int> offset = checkedPosition();
  if (!offset) return;
  // The fillers of "Z" stand where AddCode passes a forecast code, radar site, zone and county,
  // and the forecast URL is empty.
  App::Instance().NewCity(QStringLiteral("ZZZZZ"), efCondCode->text(), efNonUSTitle->text(),
                          QStringLiteral("ZZZZ"), QStringLiteral("ZZZZZZ"),
                          QStringLiteral("ZZZZZZ"), *offset, cbDaylightSavings->isChecked(),
                          efLong->text().trimmed(), efLat->text().trimmed(), QString(), false);
  close();
}

// Stops at the first number refused, in the order longitude, latitude, offset. Only the offset is
// returned, because the callers read the other two from their fields again. The cast to int cuts
// off any fraction towards zero.
std::optional<int> wUSSetup::checkedPosition() {
  if (!NumberField::Take(efLong, NumberField::LongitudeRule())) return std::nullopt;
  if (!NumberField::Take(efLat, NumberField::LatitudeRule())) return std::nullopt;
  const std::optional<double> offset = NumberField::Take(efUTCOffset, NumberField::UtcOffsetRule());
  if (!offset) return std::nullopt;
  return int(*offset);
}

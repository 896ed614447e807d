#pragma once
// The new-city assistant: page 0 finds a US place through the place search,
// page 1 a station abroad through the station list; both end in Add, which
// creates the city through App::NewCity and closes the window. The page is
// set once, when the window is made. The window exists at most once and is
// reached by its look-up requests only through GlobalStuff::wUSSetupPTR.

#include "citysetup/LookupRequests.h"

#include <QWidget>
#include <optional>

class ChasingArrows;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

class wUSSetup : public QWidget, public USSetupInterface {
  Q_OBJECT
public:
  // Page 0: a US place; page 1: a place abroad.
  explicit wUSSetup(int page, QWidget* parent = nullptr);
  ~wUSSetup() override;

  // Opens the assistant on the page of that kind, or brings the open one to
  // the front on the page it shows.
  static void StartNewCity(bool nonUS);

  // The offset text the time-zone popup writes for a row.
  static QString ZoneOffsetText(int row);

  // ---- what the look-up requests call -------------------------------------------
  QString FCSTURL() const override { return m_fcstUrl; }
  void SetFCSTURL(const QString& url) override;
  void HideIndicator(LookupKind kind) override;
  void FindUSCodes(const QString& page) override;
  void FindLatLong(const QString& page) override;
  void ReturnFromNonUSSocket(const QString& page) override;
  void BadLookup() override;
  void NonUSLookupFailed(bool countryList) override;

  // ---- handlers -----------------------------------------------------------------
  void pbAdd_Action();
  void PopupMenu1_Change();
  void pbContinue_Action();
  void pmAllCities_Change();
  void pbLookup_Action();
  void pmNonUSCity_Change();
  void pbGetNonUSCities_Action();
  void StartNonUS();
  void AddCode();
  void AddNonUS();

  bool CreatingAllCities = false;
  double Lat = 0.0;
  double Long = 0.0;

  QStackedWidget* ppCitySetup = nullptr;
  // Page 0.
  QLineEdit* efTitle = nullptr;
  QLineEdit* efLookup = nullptr;
  QPushButton* pbLookup = nullptr;
  ChasingArrows* caLookup = nullptr;
  QLabel* stMultipleLocations = nullptr;
  QComboBox* pmAllCities = nullptr;
  QPushButton* pbContinue = nullptr;
  // Page 1.
  QLineEdit* efNonUSTitle = nullptr;
  QLabel* stCountryList = nullptr;
  QComboBox* pmCountry = nullptr;
  QPushButton* pbGetNonUSCities = nullptr;
  ChasingArrows* caNonUS = nullptr;
  QComboBox* pmNonUSCity = nullptr;
  // Both pages.
  QLabel* stCondCode = nullptr;
  QLineEdit* efCondCode = nullptr;
  QLabel* stFCSTCode = nullptr;
  QLineEdit* efFCSTCode = nullptr;
  QLabel* stRadarCode = nullptr;
  QLineEdit* efRadarCode = nullptr;
  QLabel* stCountyCode = nullptr;
  QLineEdit* efCountyCode = nullptr;
  QLineEdit* efLong = nullptr;
  ChasingArrows* caLatLong = nullptr;
  QLineEdit* efLat = nullptr;
  QLineEdit* efUTCOffset = nullptr;
  QComboBox* PopupMenu1 = nullptr;
  QCheckBox* cbDaylightSavings = nullptr;
  QPushButton* pbAdd = nullptr;
  QLabel* stFCSTURL = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void build(int page);
  void Event_Close();
  // Starts the position look-up of a station code; false when the code
  // cannot be one.
  bool startStationLookup(const QString& code);
  // The first empty field's alert; false when every field holds text.
  bool refuseEmpty(const QList<std::pair<QLineEdit*, int>>& checks);
  // The offset in minutes when longitude, latitude and offset are numbers
  // within their bounds; else the first refused field's message is shown.
  std::optional<int> checkedPosition();

  QString m_fcstUrl;
};

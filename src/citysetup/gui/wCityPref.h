#pragma once
// One city's preferences: General, Connection, Location, Data, Alerts and
// Dock pages. The window edits the city record itself on Save and Apply; the
// Dock page edits a working copy of the city's Dock settings, which Copy to
// All writes into every city at once. A city has at most one such window,
// behind its CityPrefPTR; while it is open the city starts no download.

#include "city/DockSettings.h"

#include <QWidget>
#include <memory>

class cCity;
namespace WindowBuilder {
class LittleArrows;
}
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTreeWidget;

class wCityPref : public QWidget {
  Q_OBJECT
public:
  explicit wCityPref(QWidget* parent = nullptr);
  ~wCityPref() override;

  // The City Manager's Preferences button: refuses a downloading city (with
  // its alert), brings an open window to the front, or makes, shows and
  // loads a new one. Answers the window, or nullptr when refused.
  static wCityPref* Open(const std::shared_ptr<cCity>& city);

  // The offset in force now: 60 more while the city observes daylight saving
  // and it is in effect.
  static int CurrentOffset(const cCity& city);

  void LoadPrefs();
  // False, with nothing stored, when a number field is refused.
  bool SavePrefs();
  void SetUpSounds();
  void UpdateDock1();

  // ---- handlers --------------------------------------------------------------------
  void cbDLExclude_Action();
  void cbPrefOverride_Action();
  void bSave_Action();
  void bApply_Action();
  void bRevert_Action();
  void bCancel_Action();
  void pbRadarDefault_Action();
  void lbCityAlerts_Change();
  void pmScriptNames_Change();
  void pmSound_Change();
  void efDockTitle_TextChange();
  void pmFontFace_Change();
  void efFontSize_Enter();
  void pmLine1_Change();
  void pmLine2_Change();
  void bCopyToAll_Action();
  void cbShowIcon_Action();
  void laBoxThickness_Up();
  void laBoxThickness_Down();
  void laLine1Offset_Up();
  void laLine1Offset_Down();
  void laLine2Offset_Up();
  void laLine2Offset_Down();
  void SetFontColor(const QColor& colour);

  // Shows a page ("General" 0 … "Dock" 5).
  void ShowPage(int page);

  std::shared_ptr<cCity> MyCity;
  bool LoadingPrefs = false;
  DockSettings MyDockPrefs;

  QTabBar* TabPanel1 = nullptr;
  QList<QWidget*> Pages;
  QPushButton* bSave = nullptr;
  QPushButton* bApply = nullptr;
  QPushButton* bRevert = nullptr;
  QPushButton* bCancel = nullptr;
  // General
  QLineEdit* efName = nullptr;
  QLabel* stZone = nullptr;
  QLabel* stNexrad = nullptr;
  QLabel* stFIPS = nullptr;
  QLabel* stConditions = nullptr;
  QCheckBox* cbHomeCity = nullptr;
  QLabel* stCurrentHomeCity = nullptr;
  // Connection
  QCheckBox* cbDLExclude = nullptr;
  QCheckBox* cbPrefOverride = nullptr;
  QCheckBox* cbDLOnAppStart = nullptr;
  QLineEdit* efDLUpdMinutes = nullptr;
  QLineEdit* efCityUpdMinutes = nullptr;
  // Location
  QLineEdit* efUTCOffset = nullptr;
  QCheckBox* cbDaylightSavings = nullptr;
  QLabel* stCurrentUTC = nullptr;
  QLineEdit* efLong = nullptr;
  QLineEdit* efLat = nullptr;
  // Data
  QTreeWidget* lbDataAlerts = nullptr;
  QLineEdit* efCRName = nullptr;
  QLineEdit* efCRURL = nullptr;
  QPushButton* pbRadarDefault = nullptr;
  // Alerts
  QTreeWidget* lbCityAlerts = nullptr;
  QComboBox* pmScriptNames = nullptr;
  QLabel* stScriptMode = nullptr;
  QComboBox* pmSound = nullptr;
  // Dock
  QCheckBox* cbShowIcon = nullptr;
  WindowBuilder::LittleArrows* laBoxThickness = nullptr;
  QWidget* cOSXStyle1 = nullptr;
  QComboBox* pmFontFace = nullptr;
  QLineEdit* efFontSize = nullptr;
  QWidget* rFontColor = nullptr;
  QLineEdit* efDockTitle = nullptr;
  QComboBox* pmLine1 = nullptr;
  WindowBuilder::LittleArrows* laLine1Offset = nullptr;
  QComboBox* pmLine2 = nullptr;
  WindowBuilder::LittleArrows* laLine2Offset = nullptr;
  QPushButton* bCopyToAll = nullptr;

  // The last preview drawn.
  QImage Preview() const { return m_preview; }

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void build();
  void connectionRule();
  void setAlertRowScript(int row, const QString& script);
  // The font size field's value, at least 8.
  int typedFontSize();
  // Brings up the tab page that holds the field.
  void showPageOf(QWidget* field);
  void repaintPreview();

  QImage m_preview;
};

#pragma once
// The application preferences window: the time conversion, the connection
// kind and dial-up behaviour, the update schedule, the download time-out and
// the version check. It keeps no copy of the settings: Apply and Save write
// the controls into the shared state, save the file and reschedule every city.

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace WindowBuilder {
class TabPanel;
}

class AppPrefs : public QWidget {
  Q_OBJECT
public:
  static constexpr int kMinUpdateInterval = 5;
  static constexpr int kMaxTimeout = 3600;
  static constexpr int kMinTimeout = 10;

  explicit AppPrefs(QWidget* parent = nullptr);
  ~AppPrefs() override;

  // Shows the open window, or makes one and keeps it in App.AppPrefPTR.
  static AppPrefs* ShowWindow();

  void LoadPrefs();
  // False, with nothing stored, when a number field is refused.
  bool SavePrefsToApp();
  int ConvertUpdateInterval();

  void SaveButton_Action();
  void ApplyButton_Action();
  void RevertButton_Action();
  void CancelButton_Action();
  void cbUTCConvertOK_Action();
  void cbComputerUTC_Action();
  void rbDialUp_Action();
  void rbLAN_Action();
  void cbDialUpDisconnect_Action();
  void pbProxy_Action();
  void eUpdateMinute_LostFocus();
  void eUTCOffset_LostFocus();

  WindowBuilder::TabPanel* PrefPanel1 = nullptr;
  QPushButton* SaveButton = nullptr;
  QPushButton* ApplyButton = nullptr;
  QPushButton* RevertButton = nullptr;
  QPushButton* CancelButton = nullptr;
  // Time
  QCheckBox* cbUTCConvertOK = nullptr;
  QCheckBox* cbComputerUTC = nullptr;
  QLineEdit* eUTCOffset = nullptr;
  // Connection
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* rbDialUp = nullptr;
  QRadioButton* rbLAN = nullptr;
  QCheckBox* cbAutoConnect = nullptr;
  QCheckBox* cbDialUpDisconnect = nullptr;
  QPushButton* pbProxy = nullptr;
  QGroupBox* gbDisconnect = nullptr;
  QRadioButton* rbDisconnectAlways = nullptr;
  QRadioButton* rbDisconnectOnly = nullptr;
  QCheckBox* cbImmUpdate = nullptr;
  QLineEdit* eUpdateMinute = nullptr;
  QLineEdit* efUpdateInterval = nullptr;
  QLineEdit* eTimeout = nullptr;
  // Updates
  QCheckBox* cbVersionCheck = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Event_Open();
  // The four enabling rules, from the controls as they stand.
  void applyEnablingRules();
  // The disconnect choice back to the stored setting.
  void resetDisconnectChoice();
  QButtonGroup* m_connection = nullptr;
  QButtonGroup* m_disconnect = nullptr;
};

#pragma once
// The proxy settings dialog: edits the proxy settings in memory. The password
// goes to the credential store at Save; everything else reaches the
// preferences file with the next write of the preferences.

#include "platform/gui/NumberField.h"
#include "platform/gui/WindowBuilder.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class wProxySettings : public QDialog {
  Q_OBJECT
public:
  static constexpr int kWidth = 293;
  static constexpr int kHeight = 248;
  // The password line's room, added below the password field when shown.
  static constexpr int kSessionLineHeight = 30;
  static constexpr const char* kSessionOnlyText =
      "No password store answers on this desktop: the password is kept for this session only.";

  // `supportAddress` is where the note asks the user to report problems.
  explicit wProxySettings(const QString& supportAddress, QWidget* parent = nullptr);

  // Opens the one proxy window, or brings the open one to the front; it is
  // modal and never blocks the caller.
  static wProxySettings* OpenOrShow(const QString& supportAddress);
  static wProxySettings* Current();

  QCheckBox* cbUseProxy = nullptr;
  QComboBox* pmProxyType = nullptr;
  QLineEdit* efProxyAddress = nullptr;
  QLineEdit* efProxyPort = nullptr;
  QLineEdit* efLoginName = nullptr;
  QLineEdit* efLoginPassword = nullptr;
  QPushButton* pbProxySave = nullptr;
  QPushButton* pbProxyCancel = nullptr;
  // Shown when the password cannot outlive the session.
  WindowBuilder::StaticText* stSessionOnly = nullptr;

  void Event_Open();
  void pmProxyType_Change();
  void pbProxySave_Action();
  void pbProxyCancel_Action();

  // The port field's rule: a whole number from 1 to 65535.
  static NumberField::Rule PortRule();

  WindowBuilder::Controls Controls;
};

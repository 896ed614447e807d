#pragma once
// The image editor: adds an image to the list, changes one in place, or shows
// a built-in ("W") image with only its update minutes open to change.

#include "images/cImage.h"
#include "platform/WindowRef.h"
#include "platform/gui/NumberField.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class wSatPref2;

class wAddImage : public QWidget {
  Q_OBJECT
public:
  // Shown at once; InitAddImage sets it up.
  explicit wAddImage(QWidget* parent = nullptr);

  // The settings window of this editor's Setup button, or empty.
  WindowRef<wSatPref2> SatInfoPTR;
  // The list's own entry for a modify or a view; a new record for an add.
  std::shared_ptr<cImage> TempcImage;
  // "add" or "modify" (a view is a modify).
  QString Mode;

  void InitAddImage();
  void pmType_Change();
  // Refuses a malformed or out-of-range interval and an image without an
  // address, storing nothing.
  void pbSave_Action();
  static NumberField::Rule IntervalRule();
  void pbCancel_Action();
  void pbSatSetup_Action();

  QLabel* StaticText1 = nullptr;
  QLabel* stURL = nullptr;
  QLabel* StaticText3 = nullptr;
  QLineEdit* efDescription = nullptr;
  QLineEdit* efURL = nullptr;
  QComboBox* pmType = nullptr;
  QPushButton* pbSave = nullptr;
  QPushButton* pbCancel = nullptr;
  QTreeWidget* lbRadars = nullptr;
  QPushButton* pbSatSetup = nullptr;
  QLineEdit* efDownloadMinutes = nullptr;
  QLabel* StaticText2 = nullptr;
  QLabel* StaticText4 = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  // Shows and enables the controls of a type (0 custom, 1 radar, 2 satellite).
  void ApplyType(int index);
  // The selected radar row, row 0 when none is selected.
  int RadarRow() const;
};

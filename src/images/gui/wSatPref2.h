#pragma once
// The satellite settings of one image: which picture the satellite-image
// service sends, for which place, map, channel, quality and size. It edits the
// image's own SatInfo in place and may outlive the image editor that opened it.

#include "images/cImage.h"

#include <QLabel>
#include <QList>
#include <QWidget>
#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class cCity;

// A label that underlines itself while the pointer is over it and reports a
// click, standing in for a link.
class HoverLinkLabel : public QLabel {
  Q_OBJECT
public:
  explicit HoverLinkLabel(const QString& text, QWidget* parent = nullptr);

Q_SIGNALS:
  void clicked();

protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  void setUnderline(bool on);
};

class wSatPref2 : public QWidget {
  Q_OBJECT
public:
  // Shown at once, no satellite chosen, empty fields: LoadPrefs fills it.
  explicit wSatPref2(QWidget* parent = nullptr);

  std::shared_ptr<cImage> MyImage;

  // The image's satellite record into the controls.
  void LoadPrefs();
  // The controls into the record, then SatURL rebuilt.
  // False, with nothing stored, when a number field is refused.
  bool SavePrefs();

  void pbSave_Action();
  void pbCancel_Action();
  void pmCities_Change();
  void pmCities_Open();
  void StaticText23_MouseDown();

  // The options help page on the satellite service's host.
  static QUrl HelpURL();

  // What each satellite button stores, and what the popups store per item.
  static const QStringList SatelliteValues;

  QGroupBox* gbSatellite = nullptr;
  QList<QRadioButton*> rbSatSat;
  QButtonGroup* rbSatGroup = nullptr;
  QLineEdit* efLong = nullptr;
  QLineEdit* efLat = nullptr;
  QLineEdit* efWidth = nullptr;
  QLineEdit* efHeight = nullptr;
  QComboBox* pmCities = nullptr;
  QComboBox* pmMap = nullptr;
  QComboBox* pmZoom = nullptr;
  QComboBox* pmType = nullptr;
  QComboBox* pmPalette = nullptr;
  QComboBox* pmColor = nullptr;
  QComboBox* pmQuality = nullptr;
  HoverLinkLabel* StaticText23 = nullptr;
  QPushButton* pbSave = nullptr;
  QPushButton* pbCancel = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  // The city of each row of pmCities; a city deleted since gives nothing.
  QList<std::weak_ptr<cCity>> m_cityRows;
};

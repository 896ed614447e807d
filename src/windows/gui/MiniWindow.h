#pragma once
// The one-city mini window in its two flavours: wFloat stays above every
// application, wSummary is an ordinary tool window of the program. Both are
// this one class with the flavour as a parameter; each keeps its own class
// name, its own global reference and its own location texts.

#include "windows/MiniWindowInterface.h"

#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QPainter;
class cCity;

class MiniWindow : public QWidget, public MiniWindowInterface {
  Q_OBJECT
public:
  enum class Flavour { Floating, NonFloating };

  // Shows the window at GlobalStuff::FloatTop / FloatLeft.
  explicit MiniWindow(Flavour flavour, QWidget* parent = nullptr);
  ~MiniWindow() override;

  Flavour WindowFlavour() const { return m_flavour; }

  void UpdateCity(std::shared_ptr<cCity> city) override;
  void UpdateCity() override;
  void Close() override;
  // Empty texts for a window opened with no city to show.
  void ShowNoCity();
  // The condition picture name of the kept city ("pQuestion" without one).
  QString IconName() const;
  // Draws the picture of the kept city, 64 x 64 with its mask.
  void UpdateIcon(QPainter& g);

  // Opens the window of that flavour (or fills the open one) on `city`, and
  // closes the other flavour's window. `city` may be null.
  static MiniWindow* Open(bool floating, cCity* city);
  // Closes the open window of that kind, if any, and empties its reference.
  static void CloseKind(bool floating);
  // Shows the city at GlobalStuff::FloatIndexTowCity in the open windows.
  static void ShowFloatCity();
  // Shows the open windows' cities again.
  static void UpdateFloat();
  // Takes the open window's place again, as it stands now.
  static void NoteOpenPlaces();

  bool opening = false;
  std::shared_ptr<cCity> SaveCityPtr;

  QLabel* stTitle = nullptr;
  QWidget* cFloatIcon = nullptr;
  QLabel* stConditions = nullptr;
  QLabel* stFTemp = nullptr;
  QLabel* stWindChill = nullptr;

protected:
  void moveEvent(QMoveEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  QString location(const char* part) const;
  void Event_Open();
  // Keeps the window's place, its frame's top left, as the position to save.
  void NotePlace();
  void cFloatIcon_Paint(QPainter& g);
  Flavour m_flavour;
};

// Floats above the windows of every application.
class wFloat : public MiniWindow {
  Q_OBJECT
public:
  explicit wFloat(QWidget* parent = nullptr) : MiniWindow(Flavour::Floating, parent) {}
};

// Floats above the program's own windows only.
class wSummary : public MiniWindow {
  Q_OBJECT
public:
  explicit wSummary(QWidget* parent = nullptr) : MiniWindow(Flavour::NonFloating, parent) {}
};

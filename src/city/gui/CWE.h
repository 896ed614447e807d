#pragma once
// Listens to a city window's show and minimise events. The first show of a
// window whose city was stored "docked" minimises it; every minimise redraws
// the city's Dock picture (the tile, for the home city).

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

class cCity;

class CWE : public QObject {
  Q_OBJECT
public:
  explicit CWE(QObject* parent = nullptr);
  ~CWE() override;

  // Starts receiving the events of `window`.
  void Listen(QWidget* window);

  void Event_WindowShown();
  void Event_WindowCollapsed();

  // Filled by the window's set-up once it holds its city.
  std::weak_ptr<cCity> MyCity;
  QPointer<QWidget> MyWindow;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QPointer<QWidget> m_listened;
};

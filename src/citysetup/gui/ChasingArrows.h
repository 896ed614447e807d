#pragma once
// The busy indicator of the look-ups: a small turning arc, hidden when made.

#include <QTimer>
#include <QWidget>

class ChasingArrows : public QWidget {
  Q_OBJECT
public:
  explicit ChasingArrows(QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  QTimer m_turn;
  int m_angle = 0;
};

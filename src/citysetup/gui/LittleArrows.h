#pragma once
// Little arrows: an up and a down arrow that report clicks and show no value.

#include <QWidget>

class QToolButton;

class LittleArrows : public QWidget {
  Q_OBJECT
public:
  explicit LittleArrows(QWidget* parent = nullptr);
  QToolButton* UpButton() const { return m_up; }
  QToolButton* DownButton() const { return m_down; }

Q_SIGNALS:
  void up();
  void down();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QToolButton* m_up;
  QToolButton* m_down;
};

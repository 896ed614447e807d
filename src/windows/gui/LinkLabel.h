#pragma once
// A one-line text that acts as a link: underlined while the pointer is over
// it, and a click hands it to its window. The window decides whether it is a
// link at all (an empty or refused address is plain text).

#include <QLabel>
#include <functional>

class LinkLabel : public QLabel {
  Q_OBJECT
public:
  explicit LinkLabel(QWidget* parent = nullptr);
  // Whether the text is a link now; without it, it always is.
  std::function<bool()> IsLink;
  // The click (only on a link).
  std::function<void()> Clicked;

protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  bool isLink() const { return !IsLink || IsLink(); }
  void setUnderline(bool on);
};

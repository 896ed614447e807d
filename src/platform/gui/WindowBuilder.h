#pragma once
// Windows are built from their descriptions: every control at its left, top,
// width and height in the window's content, no layouts. A tab panel is a tab
// bar with one plain page widget per tab; a control on a page keeps the place
// its table gives it in the window, and only the selected page's controls
// show. Font sizes are pixel sizes; every font name of the tables falls back
// to the default sans font. The builder never shows a window: its owner does.

#include "platform/WindowDescription.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QTreeWidget>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QPushButton;
class QTabBar;
class QToolButton;
class QPainter;
class QTimer;

namespace WindowBuilder {

// Creates a T under `parent` at the given place and shows it.
template <typename T, typename... Args>
T* Place(QWidget* parent, int left, int top, int width, int height, Args&&... args) {
  auto* w = new T(std::forward<Args>(args)..., parent);
  w->setGeometry(left, top, width, height);
  w->show();
  return w;
}

// The system font at a pixel size (0 keeps the default size).
QFont SystemFont(int pixelSize = 0);
// The font of a table's TextFont, TextSize and style flags. Every name falls
// back to the default sans font; size 0 is the default size, a little smaller
// for "SmallSystem".
QFont ControlFont(const QString& name, qint32 pixelSize, bool bold = false, bool italic = false,
                  bool underline = false);

// A fixed-size top-level window of the given content size, centred on the
// primary screen.
void SetFixedContentSize(QWidget* window, int width, int height);
void CentreOnScreen(QWidget* window);

// Plain windows answer Return and Escape as dialogs do (Qt does so for
// dialogs only): Return and Enter press the window's default button, Escape
// its cancel button. A key that the focused control uses itself (Return in a
// multi-line field) stays with it; a disabled or hidden button is not
// pressed. The builder marks the buttons whose descriptions set "Default" or
// "Cancel"; windows made by hand mark theirs with these.
// Makes `button` its window's default button (drawn as such).
void SetDefaultButton(QPushButton* button);
// Makes `button` the one that Escape presses in its window.
void SetCancelButton(QAbstractButton* button);
// Escape closes the window: for a window whose only way out is its close box.
void SetEscapeCloses(QWidget* window);

// Named pictures. The GUI installs the lookup at start (tests their own);
// with none installed, or for an unknown name, a picture is null.
using PictureLookup = std::function<QImage(const QString& name, const QSize& size)>;
void SetPictureLookup(PictureLookup lookup);
QImage Picture(const QString& name, const QSize& size);

// What a bound window method receives. `Control` raised the event; `Index`
// is its array index (kNotInArray for a plain control).
struct ControlEvent {
  QObject* Control = nullptr;
  qint32 Index = WindowDescription::kNotInArray;
  QPainter* Graphics = nullptr; // "Paint"
  int X = 0, Y = 0;             // "MouseDown", "MouseUp", "MouseMove", "DoubleClick"
  QString Key;                  // "KeyDown"
  int Row1 = 0, Row2 = 0, Column = 0, Result = 0; // "CompareRows"
};
// A window method; its result is the event's result where the event has one
// ("MouseDown", "KeyDown", "CompareRows": true when it dealt with it).
using EventHandler = std::function<bool(ControlEvent&)>;
// The window's methods by name ("stTemp_MouseDown"). A binding whose method
// the window does not give stays unbound.
using EventHandlers = QHash<QString, EventHandler>;

// The window's controls by name, and array members by name and index.
class Controls {
public:
  // A control that is no array member; nullptr for an unknown name.
  QObject* Find(const QString& name) const;
  // The array member of that index (kNotInArray: the plain control);
  // nullptr when there is none.
  QObject* Find(const QString& name, qint32 index) const;
  template <typename W> W* Get(const QString& name) const { return dynamic_cast<W*>(Find(name)); }
  template <typename W> W* Get(const QString& name, qint32 index) const {
    return dynamic_cast<W*>(Find(name, index));
  }
  // Every control in the order of creation.
  const QList<QObject*>& All() const { return m_all; }
  // The members of an array, by index.
  QList<QObject*> Array(const QString& name) const;

  // Registers a control; a second control under one name and index throws.
  void Register(const QString& name, qint32 index, QObject* control);
  // Forgets a control (one whose building failed).
  void Remove(QObject* control);

private:
  QHash<QString, QObject*> m_plain;
  QHash<QString, QMap<qint32, QObject*>> m_arrays;
  QList<QObject*> m_all;
};

// A window may declare its own class for some of its controls (a control
// array's class): a description whose DeclaredClass has a maker for the
// window's class is made by that maker, which must return an object of the
// class the description names (a maker's Canvas subclass for a Canvas). The
// builder then treats it as that class. `windowClass` is matched with
// QObject::inherits, so a window's subclasses share its makers.
using ClassMaker = std::function<QObject*(QWidget* window, qint32 index)>;
void SetClassMaker(const QString& windowClass, const QString& declaredClass, ClassMaker maker);

// Applies a layout description to a top-level window: title, content size,
// minimum and maximum, frame kind, title-bar buttons, background and
// placement. Returns the layout's `Visible`, for the owner to act on.
bool ApplyLayout(QWidget* window, const WindowDescription::Settings& layout);
bool ApplyLayoutBlob(QWidget* window, const QByteArray& blob);

// Creates one control: its widget (or timer) owned by the window, registered
// by name and index, given its pictures and its blob, and bound to the
// window's methods. A blob that does not parse throws BlobError; a parent or
// page the window lacks, or an event the class does not raise, throws
// RuntimeException.
QObject* CreateControl(QWidget* window, Controls& controls,
                       const WindowDescription::ControlDescription& description,
                       const EventHandlers& handlers);
// The same from the blob itself (the description's own settings are not
// read); builds the same control as its settings.
QObject* CreateControlFromBlob(QWidget* window, Controls& controls,
                               const WindowDescription::ControlDescription& description,
                               const QByteArray& blob, const EventHandlers& handlers);

// Builds a whole window: the layout, every control in order, then the
// controls' "Open" events in the order of creation. Returns the layout's
// `Visible`; the window is not shown.
bool Build(QWidget* window, const WindowDescription::Description& description, Controls& controls,
           const EventHandlers& handlers);

// Builds the controls of `description` that `which` picks, in order, then
// raises their "Open" events; the layout is left as it is. A window may make
// the controls of a page it does not show yet with a later call.
using ControlPick = std::function<bool(const WindowDescription::ControlDescription&)>;
void BuildControls(QWidget* window, const WindowDescription::Description& description,
                   Controls& controls, const EventHandlers& handlers, const ControlPick& which);

// The controls of `window` lie `top` pixels lower than their descriptions
// place them (a menu bar put above them once they were made); controls made
// from now on, a page made when it first shows, go there too.
void SetContentTop(QWidget* window, int top);

// A control's bounds in its window's content, wherever its parent is.
QRect WindowBounds(const QWidget* control);
void SetWindowBounds(QWidget* control, const QRect& bounds);
// The array index a control was built with (kNotInArray for none).
qint32 IndexOf(const QObject* control);
// Sets the text of a static text, edit field, button, group box or popup
// (the selected row's text); CR and CR LF end lines. Static texts stay plain
// text.
void SetText(QObject* control, const QString& text);
QString Text(const QObject* control);

// The control classes the builder makes where Qt has no ready one.

// A surface its window paints on ("Paint"), with an optional backdrop
// picture drawn at its top left corner first.
class Canvas : public QWidget {
  Q_OBJECT
public:
  explicit Canvas(QWidget* parent = nullptr);
  QImage Backdrop;
  // Paints what "Paint" gives the window, on the given painter.
  void PaintOn(QPainter& painter);

protected:
  void paintEvent(QPaintEvent*) override;
};

// A static text: always plain text, top aligned as the tables place it.
class StaticText : public QLabel {
  Q_OBJECT
public:
  explicit StaticText(QWidget* parent = nullptr);
};

// A tab panel (a tab bar over a framed body) or a page panel (no bar): one
// plain page widget per page; only the selected page shows. `Value` counts
// pages from 0.
class TabPanel : public QWidget {
  Q_OBJECT
public:
  TabPanel(bool withTabs, QWidget* parent = nullptr);
  QTabBar* Bar() const { return m_bar; }
  // Replaces the pages: one per tab text (a page panel: `count` blank pages).
  void SetTabs(const QStringList& tabs);
  void SetPageCount(int count);
  int PageCount() const { return int(m_pages.size()); }
  QWidget* Page(int value) const; // nullptr outside 0 .. PageCount() - 1
  int Value() const { return m_value; }
  void SetValue(int value);
  void SetTabFont(const QFont& font);

Q_SIGNALS:
  void changed();
  // The page `value` is about to show (also when it shows already): its
  // window may make its controls now.
  void showing(int value);

protected:
  void resizeEvent(QResizeEvent*) override;

private:
  void placeParts();
  void showPage();
  QTabBar* m_bar = nullptr;
  QWidget* m_body = nullptr;
  QList<QWidget*> m_pages;
  int m_value = 0;
};

// The busy indicator: a small spinner that turns while it shows.
class BusyIndicator : public QWidget {
  Q_OBJECT
public:
  explicit BusyIndicator(QWidget* parent = nullptr);
  int Step() const { return m_step; }

protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

private:
  QTimer* m_timer = nullptr;
  int m_step = 0;
};

// A filled rectangle with a border of two colours.
class RectangleShape : public QWidget {
  Q_OBJECT
public:
  explicit RectangleShape(QWidget* parent = nullptr);
  QColor Fill = Qt::white, TopLeft = Qt::black, BottomRight = Qt::black;
  int BorderWidth = 1;

protected:
  void paintEvent(QPaintEvent*) override;
};

// Two small arrow buttons, raising "Up" and "Down".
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
  void resizeEvent(QResizeEvent*) override;

private:
  QToolButton* m_up = nullptr;
  QToolButton* m_down = nullptr;
};

// A list box: a flat tree widget whose rows can be ordered by the window
// ("CompareRows").
class Listbox : public QTreeWidget {
  Q_OBJECT
public:
  explicit Listbox(QWidget* parent = nullptr);
  // Appends a row of column texts; returns its row number.
  int AddRow(const QStringList& columns);
  // The window's row order: returns true and sets result (< 0, 0, > 0) when
  // it decides, else the rows compare by text.
  std::function<bool(int row1, int row2, int column, int& result)> CompareRows;
};

} // namespace WindowBuilder

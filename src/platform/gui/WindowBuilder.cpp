/*
 * Turns window descriptions into live Qt widgets. Build applies the window's layout, then makes
 * the controls one after another: the settings are decoded from a blob, a widget is made or taken
 * from a registered maker, entered in a Controls registry, placed, configured and tied to its
 * handlers. Open is raised after that, so its handlers find their neighbours in place. Events
 * reach handlers through a ControlHooks object attached to the control, fed partly by an event
 * filter and partly by Qt signals, while WindowKeys serves Return and Escape for the window. The
 * picture lookup, the icon cache and the list of class makers are shared by the whole process. The
 * custom widgets at the end supply what stock Qt widgets do not offer directly.
 */
#include "platform/gui/WindowBuilder.h"

#include "platform/Timer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QtMath>
#include <utility>
#include <vector>

using namespace WindowDescription;

namespace WindowBuilder {

namespace {

// The one lookup for the whole process, empty until SetPictureLookup fills it. Being a function
// static, it is constructed on first use and does not depend on the order in which source files
// are initialised.
PictureLookup& Lookup() {
  static PictureLookup lookup;
  return lookup;
}

// Button icons by picture and size: every window of a kind shows the same
// ones, and a shared icon is one pixmap instead of one per window. Emptied
// when the lookup changes.
QHash<QString, QIcon>& IconCache() {
  static QHash<QString, QIcon> icons;
  // Pixmaps go with the application, not after it.
  static const bool cleared = [] {
    // The initialiser of a function static runs once, so the routine is registered on the first
    // call and not again. Post routines run while the application object is being destroyed, which
    // is the last point at which pixmaps may still be released.
    qAddPostRoutine([] { icons.clear(); });
    return true;
  }();
  (void)cleared;
  return icons;
}

QIcon IconFor(const QString& picture, const QSize& size) {
  // Picture and size together form the key: a picture "undo" at 16 by 16 is stored as
  // "undo@16x16", so the same picture at 24 by 24 is a separate entry.
  const QString key = picture + QLatin1Char('@') + QString::number(size.width()) +
                      QLatin1Char('x') + QString::number(size.height());
  QHash<QString, QIcon>& icons = IconCache();
  auto it = icons.constFind(key);
  if (it != icons.constEnd()) return *it;
  const QImage image = Picture(picture, size);
  // A null image leads to a null icon, which ApplyClassSettings later reads as "no icon" when it
  // picks the button style.
  const QIcon icon(QPixmap::fromImage(image));
  // A picture that is not there is asked for again next time.
  if (!image.isNull()) icons.insert(key, icon);
  return icon;
}

const char* const kIndexProperty = "stratovaneIndex";
const char* const kContentTopProperty = "stratovaneContentTop";
const char* const kWindowKeysName = "stratovaneWindowKeys";

// The dialog keys of one window: it watches the window's key presses, which
// include those its controls leave unhandled, as Qt hands an ignored key on
// to the control's parents up to the window.
class WindowKeys : public QObject {
public:
  // The window is the QObject parent, so the key handler is destroyed with the window and m_window
  // stays valid for as long as the filter can run.
  explicit WindowKeys(QWidget* window) : QObject(window), m_window(window) {
    setObjectName(QLatin1String(kWindowKeysName));
    window->installEventFilter(this);
  }
  // Finds the window's key handler or makes it on first use, so that the default button, the
  // cancel button and the Escape rule of a window share one object. The class has no Q_OBJECT, so
  // the lookup goes by object name and the cast relies on no other direct child bearing that name.
  static WindowKeys* Of(QWidget* window) {
    if (QObject* keys =
            window->findChild<QObject*>(QLatin1String(kWindowKeysName), Qt::FindDirectChildrenOnly))
      return static_cast<WindowKeys*>(keys);
    return new WindowKeys(window);
  }
  // These are QPointers because a button may be deleted before its window. The pointer then turns
  // null and the key passes on as if no button had been set.
  QPointer<QPushButton> Default;
  QPointer<QAbstractButton> Cancel;
  bool EscapeCloses = false;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != m_window || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys with Shift, Ctrl and the like pass through untouched. The keypad flag is masked out
    // first, since Enter on the numeric keypad carries it and would otherwise not count as a plain
    // key.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return press(Default);
    case Qt::Key_Escape:
      // A cancel button comes before EscapeCloses. If it is set but disabled, press still uses up
      // the key, so Escape does not close the window behind its back.
      if (Cancel) return press(Cancel);
      if (!EscapeCloses) return false;
      m_window->close();
      return true;
    default:
      return false;
    }
  }

private:
  // As in a dialog, a key meant for a button is used up even while the
  // button cannot be pressed.
  static bool press(QAbstractButton* button) {
    if (!button) return false;
    if (button->isVisible() && button->isEnabled()) button->click();
    return true;
  }
  QWidget* m_window;
};

// Layout texts may end their lines with CR or CR LF; Qt's widgets break lines
// at LF only.
QString LineEnds(QString text) {
  // The pairs must go first. With the single CR replaced first, "a\r\nb" would become "a\n\nb" and
  // gain an empty line.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QColor ToQColor(const Colour& c) { return QColor(c.Red, c.Green, c.Blue); }

// The settings of one control, read once.
class Read {
public:
  // Keeps a reference and no copy, so the Settings must outlive the reader. Each getter returns
  // the caller's fallback when the setting is absent, which makes the fallbacks at the call sites
  // the real defaults of the controls.
  explicit Read(const Settings& s) : m_s(s) {}
  bool Has(const char* name) const { return Find(m_s, QLatin1String(name)) != nullptr; }
  QString Text(const char* name, const QString& fallback = {}) const {
    const Value* v = Find(m_s, QLatin1String(name));
    return v ? v->Text() : fallback;
  }
  qint32 Int(const char* name, qint32 fallback = 0) const {
    const Value* v = Find(m_s, QLatin1String(name));
    return v ? v->Int() : fallback;
  }
  bool Bool(const char* name, bool fallback = false) const {
    const Value* v = Find(m_s, QLatin1String(name));
    return v ? v->Bool() : fallback;
  }
  QColor Colour(const char* name, const QColor& fallback) const {
    const Value* v = Find(m_s, QLatin1String(name));
    return v ? ToQColor(v->ColourValue()) : fallback;
  }
  // A TextSize of 0, also the default, leaves the size to ControlFont, which then derives it from
  // the font name.
  QFont Font() const {
    return ControlFont(Text("TextFont", QStringLiteral("System")), Int("TextSize", 0), Bool("Bold"),
                       Bool("Italic"), Bool("Underline"));
  }

private:
  const Settings& m_s;
};

// The window methods bound to one control, and the Qt events that raise them.
class ControlHooks : public QObject {
public:
  // The control is both the parent and the sender reported in events. Of depends on this
  // parentage, as it searches the control's children, and the hooks die with the control.
  explicit ControlHooks(QObject* control) : QObject(control), m_control(control) {}

  // Binding an event a second time replaces its handler, so an event has at most one handler per
  // control.
  void Bind(const QString& event, const EventHandler& handler) {
    if (Handler* h = Find(event))
      h->second = handler;
    else
      m_handlers.emplace_back(event, handler);
  }
  bool Has(const QString& event) const { return Find(event) != nullptr; }

  // Fills in the sender and its array index, calls the handler and passes its answer back. An
  // event without a handler returns false, which callers treat as not dealt with.
  bool Raise(const QString& event, ControlEvent& e) {
    const Handler* h = Find(event);
    if (!h) return false;
    e.Control = m_control;
    e.Index = IndexOf(m_control);
    return h->second(e);
  }
  bool Raise(const QString& event) {
    ControlEvent e;
    return Raise(event, e);
  }

  // Found by its type rather than by a name: an object name costs every
  // hooked control of every window a block of its own.
  static ControlHooks* Of(const QObject* control) {
    // Null is accepted and gives no hooks. The result is also null for a control that had no event
    // bound, because HooksFor creates the hooks on demand.
    if (!control) return nullptr;
    for (QObject* child : control->children())
      if (auto* h = dynamic_cast<ControlHooks*>(child)) return h;
    return nullptr;
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(event);
      const char* name = event->type() == QEvent::MouseButtonPress      ? "MouseDown"
                         : event->type() == QEvent::MouseButtonRelease  ? "MouseUp"
                         : event->type() == QEvent::MouseButtonDblClick ? "DoubleClick"
                                                                        : "MouseMove";
      // Checked before the point is worked out: mouse moves arrive in great numbers, and a control
      // without this handler should cost little.
      if (!Has(QLatin1String(name))) return false;
      // The point within the control, also when the event arrived at a
      // viewport inside it.
      QPoint p = me->position().toPoint();
      // The filter also sits on the viewport of scroll areas. A click at (5, 5) in a viewport that
      // begins at (1, 1) is reported as (6, 6), in the control's own coordinates.
      if (auto* w = qobject_cast<QWidget*>(m_control); w && watched != w)
        p = static_cast<QWidget*>(watched)->mapTo(w, p);
      ControlEvent e;
      e.X = p.x();
      e.Y = p.y();
      const bool handled = Raise(QLatin1String(name), e);
      // Only MouseDown and KeyDown answer whether they dealt with the event.
      return event->type() == QEvent::MouseButtonPress && handled;
    }
    case QEvent::Enter:
      Raise(QStringLiteral("MouseEnter"));
      return false;
    case QEvent::Leave:
      Raise(QStringLiteral("MouseExit"));
      return false;
    case QEvent::FocusIn:
      Raise(QStringLiteral("GotFocus"));
      return false;
    case QEvent::FocusOut:
      Raise(QStringLiteral("LostFocus"));
      return false;
    case QEvent::KeyPress: {
      if (!Has(QStringLiteral("KeyDown"))) return false;
      ControlEvent e;
      e.Key = static_cast<QKeyEvent*>(event)->text();
      // A handler that answers true stops the key here, so the control does not see it. With false
      // the control handles it as usual, and a key it ignores travels up to the window and
      // WindowKeys.
      return Raise(QStringLiteral("KeyDown"), e);
    }
    default:
      return false;
    }
  }

private:
  using Handler = std::pair<QString, EventHandler>;
  Handler* Find(const QString& event) {
    for (Handler& h : m_handlers)
      if (h.first == event) return &h;
    return nullptr;
  }
  const Handler* Find(const QString& event) const {
    return const_cast<ControlHooks*>(this)->Find(event);
  }

  QObject* m_control;
  // A control binds one to three events: a hash's first block of 48 entries
  // made this 2.7 kB per control, a quarter of a city window's heap.
  std::vector<Handler> m_handlers;
};

// Returns the control's hooks, creating them and installing the filter on the first call. Reusing
// them matters: a second hooks object would receive each filtered event as well.
ControlHooks* HooksFor(QObject* control) {
  if (ControlHooks* h = ControlHooks::Of(control)) return h;
  auto* h = new ControlHooks(control);
  control->installEventFilter(h);
  // Edit fields and lists take the mouse in their viewport.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
    area->viewport()->installEventFilter(h);
  return h;
}

// For static texts: 1 is centred, 2 is right, and other values are left. Edit fields number their
// alignments differently, see ApplyClassSettings.
Qt::Alignment TextAlignment(qint32 align) {
  switch (align) {
  case 1:
    return Qt::AlignHCenter;
  case 2:
    return Qt::AlignRight;
  default:
    return Qt::AlignLeft;
  }
}

void SetTextColour(QWidget* w, QPalette::ColorRole role, const QColor& c) {
  QPalette pal = w->palette();
  // The Disabled group is left out on purpose of this helper, so a disabled control keeps the
  // greyed colour of the style.
  pal.setColor(QPalette::Active, role, c);
  pal.setColor(QPalette::Inactive, role, c);
  w->setPalette(pal);
}

QSize IconSizeFor(const QSize& control) {
  // Leaves 4 pixels on each side of the shorter edge and keeps the result between 8 and 32. A 40
  // by 24 button gets 16, a 100 by 100 one would get 92 and is held at 32, and a 10 by 10 one gets
  // 8.
  const int side = qMax(8, qMin(32, qMin(control.width(), control.height()) - 8));
  return QSize(side, side);
}

// Creates the widget of a class. Settings that choose the kind of widget
// (an edit field's MultiLine, a scroll bar's direction) are read here.
QObject* MakeObject(ControlClass cls, const Read& r, QWidget* window) {
  switch (cls) {
  case ControlClass::Canvas:
    return new Canvas(window);
  case ControlClass::StaticText:
    return new StaticText(window);
  case ControlClass::PushButton: {
    auto* b = new QPushButton(window);
    // Inside a dialog Qt makes push buttons auto-default, which lets them take over Return.
    // Turning it off leaves that to the button the description marks as Default.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  }
  case ControlClass::BevelButton: {
    auto* b = new QToolButton(window);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    return b;
  }
  case ControlClass::CheckBox: {
    auto* b = new QCheckBox(window);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  }
  case ControlClass::RadioButton: {
    auto* b = new QRadioButton(window);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  }
  case ControlClass::EditField:
    // The two kinds of edit field share no text interface in Qt, so later code tells them apart
    // again by casting the object.
    if (r.Bool("MultiLine")) {
      auto* e = new QPlainTextEdit(window);
      e->setTabChangesFocus(true);
      return e;
    }
    return new QLineEdit(window);
  case ControlClass::PopupMenu: {
    auto* c = new QComboBox(window);
    c->setFocusPolicy(Qt::NoFocus);
    return c;
  }
  case ControlClass::Listbox:
    return new Listbox(window);
  case ControlClass::ScrollBar:
    // The longer side decides: 200 by 16 is horizontal, 16 by 200 vertical. A square one comes out
    // vertical, as the test is strict.
    return new QScrollBar(r.Int("Width") > r.Int("Height") ? Qt::Horizontal : Qt::Vertical, window);
  case ControlClass::PagePanel:
    return new TabPanel(false, window);
  case ControlClass::TabPanel:
    return new TabPanel(true, window);
  case ControlClass::GroupBox:
    return new QGroupBox(window);
  case ControlClass::Rectangle:
    return new RectangleShape(window);
  case ControlClass::Separator: {
    auto* f = new QFrame(window);
    // Taller than wide gives a vertical line. Equal sides give a horizontal one.
    f->setFrameShape(r.Int("Height") > r.Int("Width") ? QFrame::VLine : QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
  }
  case ControlClass::ChasingArrows:
    return new BusyIndicator(window);
  case ControlClass::LittleArrows:
    return new LittleArrows(window);
  case ControlClass::Timer:
    return new Timer(window);
  case ControlClass::Control:
  case ControlClass::RectControl:
  case ControlClass::Window:
    break;
  }
  // Reached by the classes that stand for no widget of their own, and by a value outside the
  // enumeration.
  throw RuntimeException(ClassName(cls) + QStringLiteral(" cannot be created"));
}

// The widget a control sits in: the window, a page of the panel its
// InitialParent names, or the group box that names.
QWidget* ParentFor(QWidget* window, const Controls& controls, const Read& r, const QString& name) {
  const QString parentName = r.Text("InitialParent");
  const qint32 page = r.Int("TabPanelIndex", 0);
  if (parentName.isEmpty()) {
    if (page != 0) throw RuntimeException(name + QStringLiteral(": a page of no parent"));
    return window;
  }
  // Looks among the plain names registered so far. A parent therefore has to come before its
  // children in the description, and a member of a control array cannot be named as a parent.
  QObject* parent = controls.Find(parentName);
  if (!parent) throw RuntimeException(name + QStringLiteral(": no parent control ") + parentName);
  if (auto* panel = dynamic_cast<TabPanel*>(parent)) {
    // TabPanelIndex counts from 1 and Page from 0, so index 2 asks for Page(1). Index 0, which is
    // also the default, asks for Page(-1), gets null and ends in the error below: a control inside
    // a panel must name its page.
    if (QWidget* p = panel->Page(page - 1)) return p;
    throw RuntimeException(name + QStringLiteral(": ") + parentName +
                           QStringLiteral(" has no page ") + QString::number(page));
  }
  if (auto* w = qobject_cast<QWidget*>(parent); w && page == 0) return w;
  throw RuntimeException(name + QStringLiteral(": ") + parentName +
                         QStringLiteral(" cannot hold controls"));
}

void ApplyFocus(QWidget* w, bool accept) {
  w->setFocusPolicy(accept ? Qt::StrongFocus : Qt::NoFocus);
}

// Applies the settings of a widget's class; look-only settings that Qt has no
// counterpart for (lock flags, bevel styles, tab facing, data binding) do
// nothing.
void ApplyClassSettings(ControlClass cls, QObject* object, const Read& r) {
  // The static casts below rest on the object matching cls. MakeObject creates it that way, and
  // MakeDeclared checks with IsOfClass what a window's own maker returns.
  switch (cls) {
  case ControlClass::Canvas: {
    auto* c = static_cast<Canvas*>(object);
    ApplyFocus(c, r.Bool("AcceptFocus"));
    break;
  }
  case ControlClass::StaticText: {
    auto* l = static_cast<StaticText*>(object);
    l->setText(LineEnds(r.Text("Text")));
    l->setAlignment(TextAlignment(r.Int("TextAlign")) | Qt::AlignTop);
    l->setWordWrap(r.Bool("MultiLine"));
    l->setFont(r.Font());
    SetTextColour(l, QPalette::WindowText, r.Colour("TextColor", Qt::black));
    break;
  }
  case ControlClass::PushButton: {
    auto* b = static_cast<QPushButton*>(object);
    b->setText(r.Text("Caption"));
    b->setDefault(r.Bool("Default"));
    // SetDefaultButton and SetCancelButton look up the button's window, so the button must already
    // sit under its final parent here. Create moves it before calling this function.
    if (r.Bool("Default")) SetDefaultButton(b);
    if (r.Bool("Cancel")) SetCancelButton(b);
    b->setFont(r.Font());
    break;
  }
  case ControlClass::BevelButton: {
    auto* b = static_cast<QToolButton*>(object);
    b->setText(r.Text("Caption"));
    b->setFont(r.Font());
    ApplyFocus(b, r.Bool("AcceptFocus"));
    // Depends on the icon already being set, which is why Create runs SetPictures first. No
    // caption shows the icon alone, a caption without icon the text alone, and both together put
    // the text under the icon.
    b->setToolButtonStyle(b->text().isEmpty()  ? Qt::ToolButtonIconOnly
                          : b->icon().isNull() ? Qt::ToolButtonTextOnly
                                               : Qt::ToolButtonTextUnderIcon);
    // The menu starts empty and must exist before events are bound, because BindEvent connects to
    // it when Action is bound. A menu that the window's own maker has already attached is kept.
    if (r.Int("HasMenu") != 0 && !b->menu()) {
      auto* menu = new QMenu(b);
      b->setMenu(menu);
      b->setPopupMode(QToolButton::DelayedPopup);
    }
    // Holds the position of the menu entry chosen last. The Action handler set up in BindEvent
    // updates it before the event is raised.
    b->setProperty("MenuValue", r.Int("MenuValue"));
    break;
  }
  case ControlClass::CheckBox: {
    auto* b = static_cast<QCheckBox*>(object);
    b->setText(r.Text("Caption"));
    b->setChecked(r.Bool("Value"));
    b->setFont(r.Font());
    break;
  }
  case ControlClass::RadioButton: {
    auto* b = static_cast<QRadioButton*>(object);
    b->setText(r.Text("Caption"));
    b->setChecked(r.Bool("Value"));
    b->setFont(r.Font());
    break;
  }
  case ControlClass::EditField: {
    auto* w = static_cast<QWidget*>(object);
    w->setFont(r.Font());
    QPalette pal = w->palette();
    // Set without naming a colour group, these apply to all groups, so a disabled field keeps both
    // colours, unlike a text coloured through SetTextColour.
    pal.setColor(QPalette::Text, r.Colour("TextColor", Qt::black));
    pal.setColor(QPalette::Base, r.Colour("BackColor", Qt::white));
    w->setPalette(pal);
    // A read-only field takes the focus only when clicked, so that the window
    // keeps Return and the arrow keys when it comes to the front.
    w->setFocusPolicy(r.Bool("ReadOnly") ? Qt::ClickFocus : Qt::StrongFocus);
    const qint32 align = r.Int("Alignment");
    // Here 2 is centred and 3 is right, one higher than in TextAlignment. The two numberings must
    // not be mixed.
    const Qt::Alignment a = align == 2   ? Qt::AlignHCenter
                            : align == 3 ? Qt::AlignRight
                                         : Qt::AlignLeft;
    if (auto* e = qobject_cast<QPlainTextEdit*>(object)) {
      e->setPlainText(LineEnds(r.Text("Text")));
      e->setReadOnly(r.Bool("ReadOnly"));
      e->setFrameShape(r.Bool("Border", true) ? QFrame::StyledPanel : QFrame::NoFrame);
      e->setVerticalScrollBarPolicy(r.Bool("ScrollBarVertical") ? Qt::ScrollBarAlwaysOn
                                                                : Qt::ScrollBarAlwaysOff);
      e->setHorizontalScrollBarPolicy(r.Bool("ScrollBarHorizontal") ? Qt::ScrollBarAsNeeded
                                                                    : Qt::ScrollBarAlwaysOff);
      // A horizontal scroll bar and wrapping exclude each other: with the bar allowed, long lines
      // run on and scroll, and without it they wrap at the width of the field.
      e->setLineWrapMode(r.Bool("ScrollBarHorizontal") ? QPlainTextEdit::NoWrap
                                                       : QPlainTextEdit::WidgetWidth);
      e->setTabChangesFocus(!r.Bool("AcceptTabs"));
      // The alignment belongs to the document's default text option, which is copied, changed and
      // put back so that its other options survive.
      QTextOption option = e->document()->defaultTextOption();
      option.setAlignment(a);
      e->document()->setDefaultTextOption(option);
    } else if (auto* line = qobject_cast<QLineEdit*>(object)) {
      line->setText(r.Text("Text"));
      line->setReadOnly(r.Bool("ReadOnly"));
      line->setFrame(r.Bool("Border", true));
      line->setEchoMode(r.Bool("Password") ? QLineEdit::Password : QLineEdit::Normal);
      // A limit of 0 or less, also the default, leaves the field at Qt's own maximum length.
      if (r.Int("LimitText") > 0) line->setMaxLength(r.Int("LimitText"));
      line->setAlignment(a | Qt::AlignVCenter);
    }
    break;
  }
  case ControlClass::PopupMenu: {
    auto* c = static_cast<QComboBox*>(object);
    c->setFont(r.Font());
    const QString rows = r.Text("InitialValue");
    c->clear();
    if (!rows.isEmpty()) c->addItems(LineEnds(rows).split(QLatin1Char('\n')));
    // Adding rows to an empty combo box makes Qt select the first one. The default of -1 undoes
    // that, so nothing is selected unless ListIndex says so.
    c->setCurrentIndex(r.Int("ListIndex", -1));
    break;
  }
  case ControlClass::Listbox: {
    auto* l = static_cast<Listbox*>(object);
    l->setFont(r.Font());
    l->setFocusPolicy(Qt::ClickFocus);
    // At least one column, whatever the setting says, so that rows have a column to show in.
    const int columns = qMax(1, r.Int("ColumnCount", 1));
    l->setColumnCount(columns);
    l->setRootIsDecorated(r.Bool("Hierarchical"));
    l->setHeaderHidden(!r.Bool("HasHeading"));
    l->setSelectionMode(r.Int("SelectionType") == 1 ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection);
    l->setVerticalScrollBarPolicy(!r.Bool("ScrollBarVertical", true)   ? Qt::ScrollBarAlwaysOff
                                  : r.Bool("AutoHideScrollbars", true) ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOn);
    l->setHorizontalScrollBarPolicy(r.Bool("ScrollBarHorizontal") ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOff);
    l->header()->setSectionResizeMode(r.Bool("ColumnsResizable") ? QHeaderView::Interactive
                                                                 : QHeaderView::Fixed);
    l->header()->setStretchLastSection(false);
    const QStringList widths = r.Text("ColumnWidths").split(QLatin1Char(','));
    // Widths are separated by commas, and surplus entries or columns are ignored. An entry that is
    // no number, including the single empty one from a missing setting, leaves that column at its
    // current width.
    for (int i = 0; i < columns && i < widths.size(); ++i) {
      const QString w = widths.at(i).trimmed();
      bool ok = false;
      if (w.endsWith(QLatin1Char('%'))) {
        const double pct = w.chopped(1).toDouble(&ok);
        // A percentage refers to the described width of the list, not to its current one. In a
        // list 200 wide, "25%" gives 50, and fractions are cut off.
        if (ok) l->setColumnWidth(i, int(r.Int("Width") * pct / 100.0));
      } else {
        const int px = w.toInt(&ok);
        if (ok && px >= 0) l->setColumnWidth(i, px);
      }
      // A column that ends up with no width is hidden altogether, which is how a description
      // carries invisible columns.
      if (ok && l->columnWidth(i) == 0) l->setColumnHidden(i, true);
    }
    // The first row of the initial value is the heading when there is one.
    QStringList rows = LineEnds(r.Text("InitialValue")).split(QLatin1Char('\n'));
    // Splitting an empty string yields one empty piece, which would otherwise become a blank row.
    if (r.Text("InitialValue").isEmpty()) rows.clear();
    // takeFirst removes the heading from the rows. With HasHeading, "Name\tSize\nA\t1" gives the
    // headings Name and Size and a single row A, 1.
    if (r.Bool("HasHeading") && !rows.isEmpty())
      l->setHeaderLabels(rows.takeFirst().split(QLatin1Char('\t')));
    for (const QString& row : rows) l->AddRow(row.split(QLatin1Char('\t')));
    break;
  }
  case ControlClass::ScrollBar: {
    auto* s = static_cast<QScrollBar*>(object);
    // The range comes before the value because Qt clamps the value to the range in force. A
    // maximum below the minimum is lifted to it, so 10 to 5 becomes 10 to 10.
    s->setRange(r.Int("Minimum"), qMax(r.Int("Minimum"), r.Int("Maximum", 100)));
    s->setValue(r.Int("Value"));
    s->setSingleStep(r.Int("LineStep", 1));
    s->setPageStep(r.Int("PageStep", 20));
    s->setTracking(r.Bool("LiveScroll", true));
    ApplyFocus(s, r.Bool("AcceptFocus"));
    break;
  }
  case ControlClass::PagePanel:
  case ControlClass::TabPanel: {
    auto* p = static_cast<TabPanel*>(object);
    if (cls == ControlClass::TabPanel) {
      p->SetTabFont(r.Font());
      // One line makes one tab and one page: "A\nB\nC" gives three pages with the values 0 to 2.
      // An empty definition still splits into one piece and gives a single tab without a title.
      p->SetTabs(LineEnds(r.Text("TabDefinition")).split(QLatin1Char('\n')));
    } else {
      p->SetPageCount(r.Int("PanelCount", 0));
    }
    // After the pages have been made, since SetValue ignores a value that has no page yet.
    p->SetValue(r.Int("Value", 0));
    break;
  }
  case ControlClass::GroupBox: {
    auto* g = static_cast<QGroupBox*>(object);
    g->setTitle(r.Text("Caption"));
    g->setFont(r.Font());
    break;
  }
  case ControlClass::Rectangle: {
    auto* s = static_cast<RectangleShape*>(object);
    s->Fill = r.Colour("FillColor", Qt::white);
    s->TopLeft = r.Colour("TopLeftColor", Qt::black);
    s->BottomRight = r.Colour("BottomRightColor", Qt::black);
    s->BorderWidth = r.Int("BorderWidth", 1);
    break;
  }
  case ControlClass::Timer: {
    auto* t = static_cast<Timer*>(object);
    // Settings missing from the blob leave the timer's own period and mode alone, so values given
    // by its constructor or by a maker survive. A mode outside 0 to 2 is brought to the nearer
    // end.
    if (r.Has("Period")) t->SetPeriod(r.Int("Period"));
    if (r.Has("Mode")) t->SetMode(Timer::Mode(qBound(0, r.Int("Mode"), 2)));
    break;
  }
  default:
    break;
  }
}

// Gives a canvas its backdrop and a bevel button its icon. A backdrop is requested at the full
// size of the control and is not cached, while an icon uses IconSizeFor and the shared cache. An
// assignment the object cannot take is an error, so a mistaken description fails early.
void SetPictures(QObject* object, const ControlDescription& d, const QSize& size) {
  for (const PictureAssignment& pa : d.Pictures) {
    if (pa.Property == QLatin1String("Backdrop")) {
      auto* c = dynamic_cast<Canvas*>(object);
      if (!c) throw RuntimeException(d.Name + QStringLiteral(" has no Backdrop"));
      c->Backdrop = Picture(pa.Picture, size);
    } else if (pa.Property == QLatin1String("Icon")) {
      auto* b = qobject_cast<QToolButton*>(object);
      if (!b) throw RuntimeException(d.Name + QStringLiteral(" has no Icon"));
      const QSize iconSize = IconSizeFor(size);
      b->setIcon(IconFor(pa.Picture, iconSize));
      b->setIconSize(iconSize);
    } else {
      throw RuntimeException(d.Name + QStringLiteral(" has no picture ") + pa.Property);
    }
  }
}

// The events each kind of control raises from its own signals; the mouse,
// key and focus events come through the hooks' event filter.
void BindEvent(QObject* object, ControlClass cls, const QString& event,
               const EventHandler& handler) {
  ControlHooks* hooks = HooksFor(object);
  // Signals are connected when an event is bound for the first time. Binding again just swaps the
  // handler, because a second connection would run it twice per signal.
  const bool first = !hooks->Has(event);
  hooks->Bind(event, handler);
  if (!first) return;
  // Looks the handler up by name each time it runs, so a handler replaced later takes effect
  // without reconnecting. The connections below use hooks as their context object and end when the
  // hooks are destroyed.
  auto raise = [hooks, event] { hooks->Raise(event); };
  static const QStringList filtered = {
      QStringLiteral("MouseDown"),   QStringLiteral("MouseUp"),    QStringLiteral("MouseMove"),
      QStringLiteral("DoubleClick"), QStringLiteral("MouseEnter"), QStringLiteral("MouseExit"),
      QStringLiteral("GotFocus"),    QStringLiteral("LostFocus"),  QStringLiteral("KeyDown")};
  if (filtered.contains(event)) {
    // These events come from the widget event filter, and a timer has no mouse, keys or focus.
    if (cls == ControlClass::Timer)
      throw RuntimeException(QStringLiteral("A timer has no ") + event);
    // Without mouse tracking Qt sends moves only while a mouse button is held down.
    if (event == QLatin1String("MouseMove"))
      if (auto* w = qobject_cast<QWidget*>(object)) w->setMouseTracking(true);
    return;
  }
  if (event == QLatin1String("Open")) return; // raised once the window is built
  // Canvas::PaintOn raises this one itself, as the handler needs the painter, so there is no
  // signal to connect.
  if (event == QLatin1String("Paint") && cls == ControlClass::Canvas) return;
  if (event == QLatin1String("CompareRows") && cls == ControlClass::Listbox) {
    // The answer says whether the handler decided the order. Only if it did does the caller,
    // ListboxRow, use result, and otherwise it falls back to Qt's own comparison.
    static_cast<Listbox*>(object)->CompareRows = [hooks](int a, int b, int column, int& result) {
      ControlEvent e;
      e.Row1 = a;
      e.Row2 = b;
      e.Column = column;
      const bool decided = hooks->Raise(QStringLiteral("CompareRows"), e);
      result = e.Result;
      return decided;
    };
    return;
  }
  if (event == QLatin1String("Action")) {
    if (auto* tb = qobject_cast<QToolButton*>(object)) {
      QObject::connect(tb, &QToolButton::clicked, hooks, raise);
      if (QMenu* menu = tb->menu())
        QObject::connect(menu, &QMenu::triggered, hooks, [tb, menu, raise](QAction* a) {
          // The position has to be stored before the event is raised, so that the handler can read
          // which entry was chosen. A click on the button itself raises Action with the earlier
          // MenuValue unchanged.
          tb->setProperty("MenuValue", int(menu->actions().indexOf(a)));
          raise();
        });
      return;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(object)) {
      QObject::connect(b, &QAbstractButton::clicked, hooks, raise);
      return;
    }
    if (auto* t = qobject_cast<Timer*>(object)) {
      QObject::connect(t, &Timer::action, hooks, raise);
      return;
    }
  }
  if (event == QLatin1String("Change")) {
    if (auto* p = qobject_cast<TabPanel*>(object)) {
      QObject::connect(p, &TabPanel::changed, hooks, raise);
      return;
    }
    if (auto* c = qobject_cast<QComboBox*>(object)) {
      QObject::connect(c, &QComboBox::currentIndexChanged, hooks, raise);
      return;
    }
  }
  if (event == QLatin1String("TextChange")) {
    if (auto* e = qobject_cast<QPlainTextEdit*>(object)) {
      QObject::connect(e, &QPlainTextEdit::textChanged, hooks, raise);
      return;
    }
    if (auto* l = qobject_cast<QLineEdit*>(object)) {
      QObject::connect(l, &QLineEdit::textChanged, hooks, raise);
      return;
    }
  }
  if (event == QLatin1String("ValueChanged")) {
    if (auto* s = qobject_cast<QScrollBar*>(object)) {
      QObject::connect(s, &QScrollBar::valueChanged, hooks, raise);
      return;
    }
  }
  if (auto* a = qobject_cast<LittleArrows*>(object)) {
    if (event == QLatin1String("Up")) {
      QObject::connect(a, &LittleArrows::up, hooks, raise);
      return;
    }
    if (event == QLatin1String("Down")) {
      QObject::connect(a, &LittleArrows::down, hooks, raise);
      return;
    }
  }
  // Reached by each pair of class and event that no branch above accepted. Create then discards
  // the control and passes the exception on, so a binding that could not fire does not go
  // unnoticed.
  throw RuntimeException(ClassName(cls) + QStringLiteral(" raises no ") + event);
}

// One registered maker: for windows of WindowClass, it makes the controls whose description names
// DeclaredClass. The window class is kept as bytes because QObject::inherits takes a C string.
struct DeclaredMaker {
  QByteArray WindowClass;
  QString DeclaredClass;
  ClassMaker Make;
};

QList<DeclaredMaker>& DeclaredMakers() {
  static QList<DeclaredMaker> makers;
  return makers;
}

// Whether `object` can stand for a control of `cls` (what ApplyClassSettings
// takes it for).
bool IsOfClass(const QObject* object, ControlClass cls) {
  switch (cls) {
  case ControlClass::Canvas:
    return dynamic_cast<const Canvas*>(object);
  case ControlClass::StaticText:
    return dynamic_cast<const StaticText*>(object);
  case ControlClass::PushButton:
    return dynamic_cast<const QPushButton*>(object);
  case ControlClass::BevelButton:
    return dynamic_cast<const QToolButton*>(object);
  case ControlClass::CheckBox:
    return dynamic_cast<const QCheckBox*>(object);
  case ControlClass::RadioButton:
    return dynamic_cast<const QRadioButton*>(object);
  case ControlClass::EditField:
    return dynamic_cast<const QPlainTextEdit*>(object) || dynamic_cast<const QLineEdit*>(object);
  case ControlClass::PopupMenu:
    return dynamic_cast<const QComboBox*>(object);
  case ControlClass::Listbox:
    return dynamic_cast<const Listbox*>(object);
  // Classes without a case above cannot come from a maker: an object returned for, say, a TabPanel
  // or a Timer is rejected by MakeDeclared.
  default:
    return false;
  }
}

// The object a window's own maker makes for the description, or nullptr when
// it has none.
QObject* MakeDeclared(QWidget* window, const ControlDescription& d, qint32 index) {
  if (d.DeclaredClass.isEmpty()) return nullptr;
  for (const DeclaredMaker& m : DeclaredMakers()) {
    // inherits also accepts derived windows, so a maker registered for a base class serves its
    // subclasses too. If several fit, the one registered first is used.
    if (m.DeclaredClass != d.DeclaredClass || !window->inherits(m.WindowClass.constData()))
      continue;
    QObject* object = m.Make(window, index);
    // A maker may decline by returning null. Create then falls back to the standard widget, and no
    // further makers are tried.
    if (!object) return nullptr;
    if (!IsOfClass(object, d.Class)) {
      // Deleted before the throw, as nothing else has been told about the object yet.
      delete object;
      throw RuntimeException(QStringLiteral("The class ") + d.DeclaredClass +
                             QStringLiteral(" is no ") + ClassName(d.Class));
    }
    // Brings the widget to the state MakeObject leaves its widgets in, as a direct child of the
    // window. Create moves it on to a page or group box afterwards.
    if (auto* w = qobject_cast<QWidget*>(object); w && w->parentWidget() != window)
      w->setParent(window);
    return object;
  }
  return nullptr;
}

QObject* Create(QWidget* window, Controls& controls, const ControlDescription& d,
                const Settings& settings, const EventHandlers& handlers) {
  // The settings outrank the description: its Name and Index serve as fallbacks for what the blob
  // leaves out.
  const Read r(settings);
  const QString name = r.Text("Name", d.Name);
  const qint32 index = r.Int("Index", d.Index);
  // The parent first: a description naming a parent or page the window lacks
  // builds nothing.
  QWidget* parent = d.Class == ControlClass::Timer ? window : ParentFor(window, controls, r, name);
  QObject* object = MakeDeclared(window, d, index);
  if (!object) object = MakeObject(d.Class, r, window);
  object->setObjectName(name);
  // Only array members carry their index: a dynamic property on every
  // control costs each its own block, and IndexOf reads none as no index.
  if (index != kNotInArray) object->setProperty(kIndexProperty, index);
  try {
    // Registering fails on a duplicate name. The object is already a child of the window then and
    // would linger there unseen, so it is deleted before the exception goes on.
    controls.Register(name, index, object);
  } catch (...) {
    delete object;
    throw;
  }
  try {
    auto* widget = qobject_cast<QWidget*>(object);
    const QSize size(r.Int("Width"), r.Int("Height"));
    // Ahead of ApplyClassSettings, which looks at the icon to choose the style of a bevel button.
    SetPictures(object, d, size);
    if (widget) {
      // Must come before SetWindowBounds, which works out the position relative to the parent the
      // widget has at that moment.
      if (parent != window) widget->setParent(parent);
      // Descriptions count from the top of the content area. With a content top of 24, a control
      // with Top 10 lands at 34 in the window.
      const int top = window->property(kContentTopProperty).toInt();
      SetWindowBounds(widget,
                      QRect(r.Int("Left"), r.Int("Top") + top, size.width(), size.height()));
      widget->setToolTip(r.Text("HelpTag"));
      // A tab panel has its own Enabled, which its description sets.
      widget->setEnabled(r.Bool("Enabled", true));
      // A panel or group box lies under the controls around it, also those
      // made before it, so that none of them loses its clicks to it.
      if (d.Class == ControlClass::TabPanel || d.Class == ControlClass::PagePanel ||
          d.Class == ControlClass::GroupBox)
        widget->lower();
    }
    ApplyClassSettings(d.Class, object, r);
    // Set explicitly because changing a widget's parent hides it. While the window itself is
    // hidden, this merely decides whether the control appears together with it.
    if (widget) widget->setVisible(r.Bool("Visible", true));

    // Events are bound last, so the initial text, value or selection set above does not already
    // raise TextChange, ValueChanged or Change.
    for (const EventBinding& b : d.Events) {
      auto it = handlers.constFind(b.Method);
      // A description may name a method the window supplies no handler for. Such a binding is
      // skipped and is not an error.
      if (it == handlers.constEnd()) continue;
      BindEvent(object, d.Class, b.Event, *it);
    }
  } catch (...) {
    // Removed from the registry first, so that no pointer to the deleted control is left behind
    // there.
    controls.Remove(object);
    delete object;
    throw;
  }
  return object;
}

void RaiseOpen(QObject* object) {
  if (ControlHooks* h = ControlHooks::Of(object)) h->Raise(QStringLiteral("Open"));
}

} // namespace

QFont SystemFont(int pixelSize) {
  QFont f = QApplication::font();
  if (pixelSize > 0) f.setPixelSize(pixelSize);
  return f;
}

// An explicit size wins over the name. Without one, the name "SmallSystem" in any letter case
// gives a font two pixels smaller than the application's, and other names keep its size. The
// family comes from the application font in each case.
QFont ControlFont(const QString& name, qint32 pixelSize, bool bold, bool italic, bool underline) {
  QFont f = QApplication::font();
  if (pixelSize > 0) {
    f.setPixelSize(pixelSize);
  } else if (name.compare(QLatin1String("SmallSystem"), Qt::CaseInsensitive) == 0) {
    // QFontInfo gives the pixel size actually used, while QFont reports -1 for a font set in
    // points. A 13 pixel font becomes 11, and the result does not fall below 8.
    f.setPixelSize(qMax(8, QFontInfo(f).pixelSize() - 2));
  }
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underline);
  return f;
}

void SetFixedContentSize(QWidget* window, int width, int height) {
  window->setFixedSize(width, height);
}

// Uses the window's current size, so the size must be set first. On an area of 1920 by 1040
// starting at the origin the centre is (959, 519), and a window of 400 by 300 goes to (759, 369).
// Without a screen the window stays where it is.
void CentreOnScreen(QWidget* window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

void SetDefaultButton(QPushButton* button) {
  if (!button) return;
  // Qt's own default handling works within dialogs. WindowKeys does the pressing in other windows
  // too, so the button must already belong to its final window when this is called. A later call
  // replaces the earlier button.
  button->setDefault(true);
  WindowKeys::Of(button->window())->Default = button;
}

void SetCancelButton(QAbstractButton* button) {
  if (button) WindowKeys::Of(button->window())->Cancel = button;
}

void SetEscapeCloses(QWidget* window) {
  if (window) WindowKeys::Of(window)->EscapeCloses = true;
}

void SetPictureLookup(PictureLookup lookup) {
  Lookup() = std::move(lookup);
  // Icons made by the previous lookup would otherwise go on being handed out under the same names.
  IconCache().clear();
}

QImage Picture(const QString& name, const QSize& size) {
  const PictureLookup& lookup = Lookup();
  // Without a lookup each picture is a null image. Canvas skips a null backdrop, and IconFor does
  // not store one.
  return lookup ? lookup(name, size) : QImage();
}

QObject* Controls::Find(const QString& name) const { return m_plain.value(name, nullptr); }

// With kNotInArray the search covers the plain controls, so callers can pass on an index without
// checking it. An unknown name or index gives null.
QObject* Controls::Find(const QString& name, qint32 index) const {
  if (index == kNotInArray) return Find(name);
  auto it = m_arrays.constFind(name);
  return it == m_arrays.constEnd() ? nullptr : it->value(index, nullptr);
}

// Drops a control from the list and from both name tables without deleting it. It searches by
// pointer, so it needs neither the name nor the index. Call it before the control is deleted,
// since the registry holds plain pointers.
void Controls::Remove(QObject* control) {
  m_all.removeAll(control);
  for (auto it = m_plain.begin(); it != m_plain.end();)
    it = it.value() == control ? m_plain.erase(it) : std::next(it);
  for (auto a = m_arrays.begin(); a != m_arrays.end();) {
    for (auto it = a->begin(); it != a->end();)
      it = it.value() == control ? a->erase(it) : std::next(it);
    // An array that has lost its last member goes as well. Register would otherwise still find the
    // name taken and refuse a plain control of that name.
    a = a->isEmpty() ? m_arrays.erase(a) : std::next(a);
  }
}

QList<QObject*> Controls::Array(const QString& name) const {
  auto it = m_arrays.constFind(name);
  return it == m_arrays.constEnd() ? QList<QObject*>() : it->values();
}

// A name belongs either to one plain control or to an array, not to both: after a plain "Go", "Go"
// with index 0 is refused, and so is the reverse. Both checks come before any insertion, so a
// refused control leaves no trace.
void Controls::Register(const QString& name, qint32 index, QObject* control) {
  if (index == kNotInArray) {
    if (m_plain.contains(name) || m_arrays.contains(name))
      throw RuntimeException(QStringLiteral("Two controls named ") + name);
    m_plain.insert(name, control);
  } else {
    if (m_plain.contains(name) || m_arrays.value(name).contains(index))
      throw RuntimeException(QStringLiteral("Two controls named ") + name +
                             QStringLiteral(" with index ") + QString::number(index));
    m_arrays[name].insert(index, control);
  }
  m_all.append(control);
}

// Applies title, frame, size, colour and position, and returns whether the window should be
// visible. Showing it is left to the caller.
bool ApplyLayout(QWidget* window, const Settings& layout) {
  const Read r(layout);
  window->setWindowTitle(r.Text("Title"));

  // Frame kinds: 0 document, 1 movable modal dialog, 2 modal dialog, 3
  // floating above the program's windows, 7 floating above all applications.
  const qint32 frame = r.Int("Frame", 0);
  Qt::WindowFlags flags = Qt::Window;
  switch (frame) {
  case 1:
  case 2:
    flags = Qt::Dialog;
    break;
  case 3:
    flags = Qt::Tool;
    break;
  case 7:
    flags = Qt::Tool | Qt::WindowStaysOnTopHint;
    break;
  default:
    break;
  }
  // CustomizeWindowHint switches off the default title bar buttons, so that exactly those added
  // below appear.
  flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (r.Bool("CloseButton", true)) flags |= Qt::WindowCloseButtonHint;
  if (r.Bool("MinimizeButton", true)) flags |= Qt::WindowMinimizeButtonHint;
  if (r.Bool("MaximizeButton", true)) flags |= Qt::WindowMaximizeButtonHint;
  // Changing the flags hides a window that is already on screen, and it has to be shown again
  // afterwards.
  window->setWindowFlags(flags);
  if (frame == 1 || frame == 2) window->setWindowModality(Qt::ApplicationModal);

  // A layout without a size keeps the window's current one.
  const int width = r.Int("Width", window->width());
  const int height = r.Int("Height", window->height());
  if (!r.Bool("Resizeable", true)) {
    window->setFixedSize(width, height);
  } else {
    const int minW = r.Int("MinWidth", 0), minH = r.Int("MinHeight", 0);
    const int maxW = r.Int("MaxWidth", QWIDGETSIZE_MAX), maxH = r.Int("MaxHeight", QWIDGETSIZE_MAX);
    // The limits are in force before the resize, which Qt then keeps within them: a Width of 200
    // with a MinWidth of 300 opens at 300.
    window->setMinimumSize(qMax(0, minW), qMax(0, minH));
    window->setMaximumSize(qBound(1, maxW, QWIDGETSIZE_MAX), qBound(1, maxH, QWIDGETSIZE_MAX));
    window->resize(width, height);
  }
  if (r.Bool("HasBackColor")) {
    QPalette pal = window->palette();
    // BackColor has an effect only together with HasBackColor. The automatic fill below makes Qt
    // paint the window with this palette colour.
    pal.setColor(QPalette::Window, r.Colour("BackColor", Qt::white));
    window->setPalette(pal);
    window->setAutoFillBackground(true);
  }
  // Placement 0 leaves the position to the owner or the window system; the
  // others centre the window on the main screen.
  if (r.Int("Placement", 0) != 0) CentreOnScreen(window);
  return r.Bool("Visible", true);
}

bool ApplyLayoutBlob(QWidget* window, const QByteArray& blob) {
  return ApplyLayout(window, Decode(ControlClass::Window, blob));
}

QObject* CreateControl(QWidget* window, Controls& controls, const ControlDescription& description,
                       const EventHandlers& handlers) {
  // Through the blob, so that a table and its bytes build alike.
  return CreateControlFromBlob(window, controls, description, description.Blob(), handlers);
}

// The description still supplies the class, pictures, event bindings and fallback name, while the
// settings come from the given blob. The blob must suit description.Class, by which it is decoded.
QObject* CreateControlFromBlob(QWidget* window, Controls& controls,
                               const ControlDescription& description, const QByteArray& blob,
                               const EventHandlers& handlers) {
  const Settings settings = Decode(description.Class, blob);
  return Create(window, controls, description, settings, handlers);
}

// Registers a maker for a pair of window class and declared class, replacing an earlier one for
// the same pair. An empty maker just removes the entry. Controls that already exist are not
// touched.
void SetClassMaker(const QString& windowClass, const QString& declaredClass, ClassMaker maker) {
  QList<DeclaredMaker>& makers = DeclaredMakers();
  const QByteArray cls = windowClass.toLatin1();
  makers.removeIf([&](const DeclaredMaker& m) {
    return m.WindowClass == cls && m.DeclaredClass == declaredClass;
  });
  if (maker) makers.append({cls, declaredClass, std::move(maker)});
}

bool Build(QWidget* window, const Description& description, Controls& controls,
           const EventHandlers& handlers) {
  // The layout goes first, so a handler that runs during Open finds the window at its final size
  // and place.
  const bool visible = ApplyLayoutBlob(window, description.LayoutBlob());
  for (const ControlDescription& d : description.Controls)
    CreateControl(window, controls, d, handlers);
  // In a separate pass after all controls exist, so an Open handler can look up a control
  // described after its own.
  for (QObject* c : controls.All()) RaiseOpen(c);
  return visible;
}

void BuildControls(QWidget* window, const Description& description, Controls& controls,
                   const EventHandlers& handlers, const ControlPick& which) {
  // Remembers what this call makes, so that Open is raised for those controls and not again for
  // ones built earlier. The picked controls are made in the order of the description, and a picked
  // child needs its parent built before it.
  QList<QObject*> made;
  for (const ControlDescription& d : description.Controls)
    if (which(d)) made.append(CreateControl(window, controls, d, handlers));
  for (QObject* c : made) RaiseOpen(c);
}

void SetContentTop(QWidget* window, int top) {
  // Read by Create for each control it places. Set it before building, as controls already in
  // place do not move.
  if (window) window->setProperty(kContentTopProperty, top);
}

// The control's rectangle in window coordinates, however deeply it is nested; SetWindowBounds is
// the counterpart. The content top set by SetContentTop is not subtracted. A window itself returns
// its own geometry.
QRect WindowBounds(const QWidget* control) {
  const QWidget* window = control->window();
  const QWidget* parent = control->parentWidget();
  if (!parent || control == window) return control->geometry();
  return QRect(parent->mapTo(window, control->pos()), control->size());
}

void SetWindowBounds(QWidget* control, const QRect& bounds) {
  const QWidget* parent = control->parentWidget();
  const QWidget* window = control->window();
  QPoint origin(0, 0);
  // Where the parent's corner lies in the window. For a group box at (20, 30), a control meant for
  // (25, 40) in the window gets the local position (5, 10).
  if (parent && control != window) origin = parent->mapTo(window, QPoint(0, 0));
  control->setGeometry(QRect(bounds.topLeft() - origin, bounds.size()));
}

qint32 IndexOf(const QObject* control) {
  if (!control) return kNotInArray;
  const QVariant v = control->property(kIndexProperty);
  // Create sets the property on array members alone, so a missing property means a plain control.
  return v.isValid() ? v.toInt() : kNotInArray;
}

void SetText(QObject* control, const QString& text) {
  const QString t = LineEnds(text);
  if (auto* l = qobject_cast<QLabel*>(control)) {
    // Markup in the text is shown literally and not interpreted as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setText(t);
  } else if (auto* e = qobject_cast<QPlainTextEdit*>(control)) {
    e->setPlainText(t);
  } else if (auto* le = qobject_cast<QLineEdit*>(control)) {
    le->setText(t);
  } else if (auto* b = qobject_cast<QAbstractButton*>(control)) {
    b->setText(t);
  } else if (auto* g = qobject_cast<QGroupBox*>(control)) {
    g->setTitle(t);
  } else if (auto* c = qobject_cast<QComboBox*>(control)) {
    // Replaces the text of the selected row, as a popup has no text of its own. Without a
    // selection nothing happens.
    if (c->currentIndex() >= 0) c->setItemText(c->currentIndex(), t);
  }
}

QString Text(const QObject* control) {
  // Reads back what SetText writes, trying the same kinds in the same order. An object of another
  // kind gives an empty string.
  if (auto* l = qobject_cast<const QLabel*>(control)) return l->text();
  if (auto* e = qobject_cast<const QPlainTextEdit*>(control)) return e->toPlainText();
  if (auto* le = qobject_cast<const QLineEdit*>(control)) return le->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(control)) return b->text();
  if (auto* g = qobject_cast<const QGroupBox*>(control)) return g->title();
  if (auto* c = qobject_cast<const QComboBox*>(control)) return c->currentText();
  return QString();
}

// ---- Canvas

Canvas::Canvas(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void Canvas::PaintOn(QPainter& painter) {
  // The backdrop goes first so that the Paint handler draws on top of it. The painter is passed
  // in, so the same drawing can go to another target than the screen.
  if (!Backdrop.isNull()) painter.drawImage(0, 0, Backdrop);
  if (ControlHooks* h = ControlHooks::Of(this)) {
    ControlEvent e;
    // The painter belongs to the caller, and the handler may use it only until the event returns.
    e.Graphics = &painter;
    h->Raise(QStringLiteral("Paint"), e);
  }
}

void Canvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintOn(p);
}

// ---- StaticText

StaticText::StaticText(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTextInteractionFlags(Qt::NoTextInteraction);
}

// ---- TabPanel

TabPanel::TabPanel(bool withTabs, QWidget* parent) : QWidget(parent) {
  if (withTabs) {
    auto* body = new QFrame(this);
    body->setFrameShape(QFrame::StyledPanel);
    body->setFrameShadow(QFrame::Plain);
    m_body = body;
    m_bar = new QTabBar(this);
    m_bar->setFocusPolicy(Qt::NoFocus);
    m_bar->setDrawBase(false);
    m_bar->setExpanding(false);
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
      // Answers a tab chosen in the bar. Qt reports -1 once no tab is left, and a repeated index
      // changes nothing. Otherwise the page is switched before changed is emitted, so that
      // listeners find the new page showing.
      if (index < 0 || index == m_value) return;
      m_value = index;
      showPage();
      Q_EMIT changed();
    });
  }
}

void TabPanel::SetTabs(const QStringList& tabs) {
  // A panel built without tabs has no bar and ignores this call. Its pages come from SetPageCount.
  if (!m_bar) return;
  // Removing and adding tabs moves the bar's current index, which would otherwise emit changed for
  // steps nobody chose.
  QSignalBlocker block(m_bar);
  while (m_bar->count() > 0) m_bar->removeTab(0);
  for (const QString& t : tabs) m_bar->addTab(t);
  SetPageCount(int(tabs.size()));
}

void TabPanel::SetPageCount(int count) {
  // Grows or shrinks the pages at the end of the list, so the earlier pages keep their controls.
  // Deleting a page deletes the controls in it too. A negative count is treated as 0.
  count = qMax(0, count);
  while (m_pages.size() > count) delete m_pages.takeLast();
  while (m_pages.size() < count) {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("page") + QString::number(m_pages.size()));
    m_pages.append(page);
  }
  placeParts();
  showPage();
}

QWidget* TabPanel::Page(int value) const {
  return value >= 0 && value < m_pages.size() ? m_pages.at(value) : nullptr;
}

void TabPanel::SetValue(int value) {
  // A value without a page is ignored, and the current page stays.
  if (value < 0 || value >= m_pages.size()) return;
  if (m_bar) {
    // With the bar silent, its handler does not switch the page as well, and changed is emitted
    // from here just once.
    QSignalBlocker block(m_bar);
    m_bar->setCurrentIndex(value);
  }
  if (value == m_value) {
    // Setting the current value again refreshes the pages without emitting changed.
    showPage();
    return;
  }
  m_value = value;
  showPage();
  Q_EMIT changed();
}

void TabPanel::SetTabFont(const QFont& font) {
  if (m_bar) m_bar->setFont(font);
  placeParts();
}

void TabPanel::resizeEvent(QResizeEvent*) { placeParts(); }

void TabPanel::placeParts() {
  // Pages cover the whole panel, so their controls keep their window places.
  for (QWidget* page : m_pages) page->setGeometry(rect());
  if (!m_bar) return;
  // The tabs sit centred on the top edge of the framed body.
  const QSize hint = m_bar->sizeHint();
  // With a hint 200 wide in a panel of 300, the bar begins at 50. A bar that is too wide is cut to
  // the width of the panel.
  const int barWidth = qMin(hint.width(), width());
  m_bar->setGeometry((width() - barWidth) / 2, 0, barWidth, hint.height());
  // With tabs 24 high the frame starts at 12, so its upper edge runs behind the middle of the
  // tabs. The maximum keeps the height from going negative in a very low panel.
  m_body->setGeometry(0, hint.height() / 2, width(), qMax(0, height() - hint.height() / 2));
  m_body->lower();
  // Pages added later are stacked above their older siblings and cover the whole panel. Without
  // raising the bar they would hide the tabs and take their clicks, while the body must stay
  // beneath the pages.
  m_bar->raise();
}

void TabPanel::showPage() {
  // Emitted before the page becomes visible, so a listener can still prepare it. It also comes
  // when the same page is shown again, for instance after a change in the number of pages, so
  // listeners must cope with repeats.
  if (m_value >= 0 && m_value < m_pages.size()) Q_EMIT showing(m_value);
  for (int i = 0; i < m_pages.size(); ++i) m_pages.at(i)->setVisible(i == m_value);
  if (m_bar) m_bar->raise();
}

// ---- BusyIndicator

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this)) {
  setFocusPolicy(Qt::NoFocus);
  m_timer->setInterval(80);
  connect(m_timer, &QTimer::timeout, this, [this] {
    // Twelve steps of 80 ms make one turn in just under a second.
    m_step = (m_step + 1) % 12;
    update();
  });
}

void BusyIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal side = qMin(width(), height());
  p.translate(width() / 2.0, height() / 2.0);
  QColor c = palette().color(QPalette::WindowText);
  QPen pen(c, qMax<qreal>(1.5, side / 8.0), Qt::SolidLine, Qt::RoundCap);
  for (int i = 0; i < 12; ++i) {
    // The spoke just behind m_step is the strongest, and the others fade backwards from it. At
    // step 3, spoke 2 gives (2 + 12 - 3) % 12 = 11 and full opacity, while spoke 3 gives 0 and an
    // opacity of 0.15.
    c.setAlphaF(float(0.15 + 0.85 * ((i + 12 - m_step) % 12) / 11.0));
    pen.setColor(c);
    p.setPen(pen);
    p.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.42));
    p.rotate(30);
  }
}

// The timer runs just while the indicator is shown, so a hidden one causes no wake-ups or
// repaints.
void BusyIndicator::showEvent(QShowEvent*) { m_timer->start(); }
void BusyIndicator::hideEvent(QHideEvent*) { m_timer->stop(); }

// ---- RectangleShape

RectangleShape::RectangleShape(QWidget* parent) : QWidget(parent) {}

void RectangleShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Fill);
  // Draws one ring per pixel of border, moving inwards. The second condition stops at the middle:
  // a shape 5 high gets at most 3 rings, however large BorderWidth is.
  for (int i = 0; i < BorderWidth && i * 2 < qMin(width(), height()); ++i) {
    const QRect r = rect().adjusted(i, i, -i - 1, -i - 1);
    p.setPen(TopLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn after the other colour, so BottomRight wins at the two corners that both pairs of
    // lines share.
    p.setPen(BottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  }
}

// ---- LittleArrows

LittleArrows::LittleArrows(QWidget* parent) : QWidget(parent) {
  auto* up = new QToolButton(this);
  up->setArrowType(Qt::UpArrow);
  up->setFocusPolicy(Qt::NoFocus);
  // While held down, the button keeps emitting clicked, so up is raised repeatedly. The down
  // button works the same way.
  up->setAutoRepeat(true);
  auto* down = new QToolButton(this);
  down->setArrowType(Qt::DownArrow);
  down->setFocusPolicy(Qt::NoFocus);
  down->setAutoRepeat(true);
  connect(up, &QToolButton::clicked, this, &LittleArrows::up);
  connect(down, &QToolButton::clicked, this, &LittleArrows::down);
  m_up = up;
  m_down = down;
}

void LittleArrows::resizeEvent(QResizeEvent*) {
  m_up->setGeometry(0, 0, width(), height() / 2);
  // The lower button takes the remainder, so an odd height leaves no gap: 25 is split into 12 and
  // 13.
  m_down->setGeometry(0, height() / 2, width(), height() - height() / 2);
}

// ---- Listbox

namespace {
// A row that remembers the number it was given when it was added. Sorting moves the item but
// leaves the number alone, so a CompareRows handler can use it to find the data behind the row.
class ListboxRow : public QTreeWidgetItem {
public:
  ListboxRow(const QStringList& columns, int row) : QTreeWidgetItem(columns), m_row(row) {}
  int Row() const { return m_row; }
  bool operator<(const QTreeWidgetItem& other) const override {
    auto* list = dynamic_cast<Listbox*>(treeWidget());
    const auto* o = dynamic_cast<const ListboxRow*>(&other);
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (list && o && list->CompareRows) {
      int result = 0;
      // A negative result puts this row before the other. If the handler does not decide, or none
      // is set, Qt compares the texts of the sort column.
      if (list->CompareRows(m_row, o->m_row, column, result)) return result < 0;
    }
    return QTreeWidgetItem::operator<(other);
  }

private:
  int m_row;
};
} // namespace

Listbox::Listbox(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  // Lets Qt measure one row and assume its height for the others, which speeds up long lists but
  // requires rows of equal height.
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
}

// Appends a row and returns its number, which is the count before adding: the third row gets 2.
int Listbox::AddRow(const QStringList& columns) {
  const int row = topLevelItemCount();
  addTopLevelItem(new ListboxRow(columns, row));
  return row;
}

} // namespace WindowBuilder

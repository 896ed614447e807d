/*
 * Checks how window descriptions, given as settings lists or as encoded blobs, become Qt widgets
 * and timers. The tests put together a ControlDescription, pass it to CreateControl with a parent
 * window, a Controls registry and a map of event handlers, and then read the resulting Qt objects
 * back. Build and BuildControls take a whole Description instead. Order matters where one control
 * names another: a tab panel has to exist before the controls on its pages. The picture lookup and
 * the class makers outlive a single window, so the tests that install them also remove them.
 */
#include "platform/gui/WindowBuilder.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace WindowDescription;
using namespace WindowBuilder;

namespace {

// Name and index go both into the fields and to the front of Values, so the description says the
// same whether it is used directly or through its blob. Callers therefore pass only the remaining
// settings. Without an index the control stands alone and is not a member of a control array.
ControlDescription Control(ControlClass cls, const QString& name, const Settings& values,
                           qint32 index = kNotInArray) {
  ControlDescription d;
  d.Class = cls;
  d.Name = name;
  d.Index = index;
  d.Values = Settings{{"Name", name}, {"Index", index}} + values;
  return d;
}

// The rectangle is in window coordinates, also for a control that lies on a tab page.
Settings Bounds(int l, int t, int w, int h) {
  return {{"Left", l}, {"Top", t}, {"Width", w}, {"Height", h}};
}

// Minimum, maximum and actual size agree, so the window is fixed at 300 by 200. Tests append keys
// this list lacks with +, and use Merge to replace one it already has, such as Visible.
const Settings kFixedLayout = {{"Width", 300},        {"Height", 200},   {"MinWidth", 300},
                               {"MinHeight", 200},    {"MaxWidth", 300}, {"MaxHeight", 200},
                               {"Resizeable", false}, {"Title", "Test"}, {"Visible", true}};

// What a person sees of a static text.
struct LabelLook {
  QRect Bounds;
  QString Text;
  Qt::Alignment Align;
  bool Wrap, Visible, Enabled;
  QString Tip;
  QColor Colour;
  int PixelSize;
  bool Bold;
  // Compares member by member, so a field added here takes part in EXPECT_EQ by itself. Look fills
  // the struct by position and has to follow the same order.
  bool operator==(const LabelLook&) const = default;
};

// The object must be a QLabel. Visibility is read as !isHidden(), because isVisible() is false for
// each child of a window that was never shown. The colour is taken from the Active group by name,
// so that a disabled label still reports the colour it was given and not the greyed one.
LabelLook Look(QObject* o) {
  auto* l = dynamic_cast<QLabel*>(o);
  return {WindowBounds(l),       l->text(),
          l->alignment(),        l->wordWrap(),
          !l->isHidden(),        l->isEnabled(),
          l->toolTip(),          l->palette().color(QPalette::Active, QPalette::WindowText),
          l->font().pixelSize(), l->font().bold()};
}

} // namespace

// Settings may come in any order: the same list read forwards and backwards has to give two labels
// that look alike.
TEST(WindowBuilder, ReversedSettingsBuildTheSameControl) {
  const Settings values = Bounds(20, 30, 120, 40) + Settings{{"TabPanelIndex", 0},
                                                             {"Visible", false},
                                                             {"HelpTag", "Click to change units"},
                                                             {"Enabled", false},
                                                             {"Text", "Wind Chill:\rN/A"},
                                                             {"TextAlign", 2},
                                                             {"TextColor", Rgb(0xED181E)},
                                                             {"TextFont", "Charcoal"},
                                                             {"TextSize", 24},
                                                             {"Bold", true},
                                                             {"MultiLine", true},
                                                             {"InitialParent", ""}};
  const ControlDescription usual = Control(ControlClass::StaticText, "stUsual", values);
  ControlDescription reversed = usual;
  reversed.Name = QStringLiteral("stReversed");
  // The list reversed here is the bare one, without Name and Index. Appending Index and then Name
  // mirrors the order in which Control puts them at the front. The name has to differ, since one
  // registry refuses the same name twice.
  reversed.Values = Settings(values.rbegin(), values.rend()) +
                    Settings{{"Index", kNotInArray}, {"Name", "stReversed"}};
  QWidget window;
  Controls controls;
  QObject* a = CreateControl(&window, controls, usual, {});
  QObject* b = CreateControl(&window, controls, reversed, {});
  // Equality alone would also hold if both labels were wrong in the same way, so the checks below
  // pin the actual values.
  EXPECT_EQ(Look(a), Look(b));
  const LabelLook look = Look(a);
  EXPECT_EQ(look.Bounds, QRect(20, 30, 120, 40));
  // The carriage return that separates lines in a description becomes a newline in the label.
  EXPECT_EQ(look.Text, QStringLiteral("Wind Chill:\nN/A"));
  // TextAlign 2 means right for a static text. The Alignment of an edit field counts differently:
  // there 2 is centred.
  EXPECT_EQ(look.Align, Qt::AlignRight | Qt::AlignTop);
  EXPECT_EQ(look.Colour, QColor(0xED, 0x18, 0x1E));
  EXPECT_EQ(look.PixelSize, 24);
  EXPECT_FALSE(look.Visible);
  EXPECT_FALSE(look.Enabled);

  // The same control again from its bytes alone.
  ControlDescription fromBytes;
  // Only the class is set, so the name, bounds and text checked below can have come from nowhere
  // but the blob. A second window and registry are needed because stUsual is already taken in the
  // first.
  fromBytes.Class = ControlClass::StaticText;
  QWidget other;
  Controls more;
  QObject* c = CreateControlFromBlob(&other, more, fromBytes, usual.Blob(), {});
  EXPECT_EQ(c->objectName(), QStringLiteral("stUsual"));
  EXPECT_EQ(Look(c), look);
}

// A control that cannot be built must throw and leave no trace, neither in the registry nor among
// the window's children.
TEST(WindowBuilder, BadBlobBuildsNothing) {
  QWidget window;
  Controls controls;
  const ControlDescription d = Control(ControlClass::Canvas, "cBad", Bounds(1, 2, 3, 4));
  const QByteArray blob = d.Blob();
  // One byte short: the blob ends before its last value is complete.
  EXPECT_THROW(CreateControlFromBlob(&window, controls, d, blob.left(blob.size() - 1), {}),
               BlobError);
  // Bytes left over after the last property are refused as well, so a blob has to match its
  // class's property list exactly to the end.
  EXPECT_THROW(
      CreateControlFromBlob(&window, controls, d, blob + QByteArray::fromHex("002000"), {}),
      BlobError);
  EXPECT_TRUE(controls.All().isEmpty());
  EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());
  // A parent or page the window does not hold is refused too.
  EXPECT_THROW(CreateControl(&window, controls,
                             Control(ControlClass::Canvas, "cOrphan",
                                     {{"TabPanelIndex", 2}, {"InitialParent", "tpNone"}}),
                             {}),
               RuntimeException);
  // So is an event its class never raises; the half-built control goes again.
  ControlDescription wrong = Control(ControlClass::Separator, "sep", {});
  // The handler is supplied on purpose: the refusal then comes from Separator having no Action
  // event, not from a missing method. A method that is merely absent is tolerated, as pb_NotThere
  // shows in the events test.
  wrong.Events = {{"Action", "sep_Action"}};
  EXPECT_THROW(CreateControl(&window, controls, wrong,
                             {{QStringLiteral("sep_Action"), [](ControlEvent&) { return false; }}}),
               RuntimeException);
  EXPECT_TRUE(controls.All().isEmpty());
  EXPECT_EQ(controls.Find(QStringLiteral("sep")), nullptr);
  // The half-built widget has to be gone at once. No event loop runs here, so a deferred deletion
  // would still show up among the children.
  EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());
}

TEST(WindowBuilder, RegistryFindsByNameAndByNameAndIndex) {
  QWidget window;
  Controls controls;
  QObject* plain =
      CreateControl(&window, controls, Control(ControlClass::Canvas, "cPlain", {}), {});
  // Made out of order, so that the sorted result of Array below cannot come from the order of
  // creation.
  for (qint32 i : {2, 0, 1})
    CreateControl(&window, controls, Control(ControlClass::StaticText, "stCell", {}, i), {});
  // A control outside any array is found with or without kNotInArray, and the case of its name
  // counts.
  EXPECT_EQ(controls.Find(QStringLiteral("cPlain")), plain);
  EXPECT_EQ(controls.Find(QStringLiteral("cPlain"), kNotInArray), plain);
  EXPECT_EQ(controls.Find(QStringLiteral("cplain")), nullptr);
  EXPECT_EQ(controls.Find(QStringLiteral("nothing")), nullptr);
  // The bare name of an array matches none of its members: a caller has to give the index or ask
  // for the whole Array.
  EXPECT_EQ(controls.Find(QStringLiteral("stCell")), nullptr);
  EXPECT_EQ(controls.Find(QStringLiteral("stCell"), 3), nullptr);
  EXPECT_EQ(IndexOf(controls.Find(QStringLiteral("stCell"), 1)), 1);
  EXPECT_EQ(IndexOf(plain), kNotInArray);
  const QList<QObject*> members = controls.Array(QStringLiteral("stCell"));
  ASSERT_EQ(members.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(IndexOf(members[i]), i);
  // One canvas and three cells: array members count singly.
  EXPECT_EQ(controls.All().size(), 4);
  // Duplicates are refused by the pair of name and index. cPlain clashes without an index; stCell
  // clashes only because index 1 is taken, while 0, 1 and 2 could share the name.
  EXPECT_THROW(CreateControl(&window, controls, Control(ControlClass::Canvas, "cPlain", {}), {}),
               RuntimeException);
  EXPECT_THROW(
      CreateControl(&window, controls, Control(ControlClass::StaticText, "stCell", {}, 1), {}),
      RuntimeException);
}

// Applying a layout changes size, title, flags and modality but leaves showing to the caller, who
// learns from the return value what the Visible setting asked for.
TEST(WindowBuilder, LayoutSetsSizeFrameAndButtonsButNeverShows) {
  QWidget document;
  Settings layout = kFixedLayout + Settings{{"Frame", 0},
                                            {"CloseButton", true},
                                            {"MinimizeButton", true},
                                            {"MaximizeButton", false}};
  // True comes from Visible in kFixedLayout, yet the window must still be hidden on the next line.
  EXPECT_TRUE(ApplyLayoutBlob(&document, Encode(ControlClass::Window, layout)));
  EXPECT_FALSE(document.isVisible());
  EXPECT_EQ(document.size(), QSize(300, 200));
  EXPECT_EQ(document.minimumSize(), QSize(300, 200));
  EXPECT_EQ(document.maximumSize(), QSize(300, 200));
  EXPECT_EQ(document.windowTitle(), QStringLiteral("Test"));
  EXPECT_TRUE(document.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(document.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(document.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(document.windowType(), Qt::Window);

  // What a Frame number has to turn into: window type, whether it stays on top, and modality.
  // Frames 3 and 7 are both tool windows and differ only in staying on top.
  struct Case {
    qint32 frame;
    Qt::WindowType type;
    bool onTop;
    Qt::WindowModality modality;
  };
  for (const Case& c :
       {Case{1, Qt::Dialog, false, Qt::ApplicationModal}, Case{3, Qt::Tool, false, Qt::NonModal},
        Case{7, Qt::Tool, true, Qt::NonModal}}) {
    QWidget w;
    // Visible is false here, the counterpart to the blob case above, so the return value has to
    // follow the setting.
    const bool visible =
        ApplyLayout(&w, Merge(kFixedLayout, {{"Frame", c.frame}, {"Visible", false}}));
    EXPECT_FALSE(visible);
    EXPECT_EQ(w.windowType(), c.type) << c.frame;
    EXPECT_EQ(bool(w.windowFlags() & Qt::WindowStaysOnTopHint), c.onTop) << c.frame;
    EXPECT_EQ(w.windowModality(), c.modality) << c.frame;
  }

  QWidget resizable;
  // With Resizeable on, the maximum is taken from the settings: the width may grow to 600, the
  // height stays capped at 200, and the window still opens at 300 by 200.
  ApplyLayout(&resizable, Merge(kFixedLayout, {{"Resizeable", true}, {"MaxWidth", 600}}));
  EXPECT_EQ(resizable.maximumSize(), QSize(600, 200));
  EXPECT_EQ(resizable.size(), QSize(300, 200));
}

// The font names in a description choose no family of their own: the text uses the application's
// font, and sizes count in pixels.
TEST(WindowBuilder, FontsAreDefaultSansAtPixelSizes) {
  const QFont app = QApplication::font();
  const QFont charcoal = ControlFont(QStringLiteral("Charcoal"), 10);
  EXPECT_EQ(charcoal.family(), app.family());
  EXPECT_EQ(charcoal.pixelSize(), 10);
  // Size 0 asks for the default. QFontInfo is needed to compare it, because QFont::pixelSize()
  // returns -1 for a font whose size was set in points.
  const int defaultSize = QFontInfo(ControlFont(QStringLiteral("System"), 0)).pixelSize();
  EXPECT_EQ(defaultSize, QFontInfo(app).pixelSize());
  EXPECT_LT(QFontInfo(ControlFont(QStringLiteral("SmallSystem"), 0)).pixelSize(), defaultSize);
  // An explicit size wins over the smaller default that SmallSystem has for size 0.
  EXPECT_EQ(ControlFont(QStringLiteral("SmallSystem"), 12).pixelSize(), 12);
  // A name that matches no known font still gives a usable one, and the third argument makes it
  // bold.
  EXPECT_TRUE(ControlFont(QStringLiteral("Charcole"), 0, true).bold());
}

TEST(WindowBuilder, TextsStayPlainAndControlsTakeNoFocus) {
  QWidget window;
  Controls controls;
  auto* label = dynamic_cast<QLabel*>(
      CreateControl(&window, controls,
                    Control(ControlClass::StaticText, "st",
                            Bounds(0, 0, 100, 20) + Settings{{"Text", "<b>x</b>"}}),
                    {}));
  // QLabel detects rich text by default, so markup in a description would be rendered. Plain
  // format keeps the tags as visible characters, and SetText below must not undo that.
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  SetText(label, QStringLiteral("<img src=x>\rline"));
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(Text(label), QStringLiteral("<img src=x>\nline"));

  auto* button = CreateControl(&window, controls,
                               Control(ControlClass::PushButton, "pb", {{"Caption", "Go"}}), {});
  auto* bevel = CreateControl(&window, controls, Control(ControlClass::BevelButton, "bb", {}), {});
  // InitialValue holds one entry per line, and ListIndex counts from 0, so 1 selects the second
  // entry, "Base - Short".
  auto* popup = CreateControl(&window, controls,
                              Control(ControlClass::PopupMenu, "pm",
                                      {{"InitialValue", "None\rBase - Short"}, {"ListIndex", 1}}),
                              {});
  auto* tabs = CreateControl(&window, controls,
                             Control(ControlClass::TabPanel, "tp",
                                     Bounds(0, 0, 200, 100) + Settings{{"TabDefinition", "A\rB"}}),
                             {});
  // None of these may take the keyboard focus, or a click on a button would pull it out of the
  // field the user is typing in.
  for (QObject* o : {button, bevel, popup})
    EXPECT_EQ(static_cast<QWidget*>(o)->focusPolicy(), Qt::NoFocus)
        << o->objectName().toStdString();
  // In a tab panel it is the inner bar that would take the focus, so the policy is checked there
  // and not on the panel.
  EXPECT_EQ(dynamic_cast<TabPanel*>(tabs)->Bar()->focusPolicy(), Qt::NoFocus);
  auto* combo = dynamic_cast<QComboBox*>(popup);
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->currentText(), QStringLiteral("Base - Short"));

  // MultiLine decides the widget: with it an EditField is a QPlainTextEdit, without it a
  // QLineEdit, as efLine below. Code that casts the result depends on this.
  auto* field = CreateControl(
      &window, controls,
      Control(ControlClass::EditField, "ef", {{"MultiLine", true}, {"Text", "<b>a</b>\rb"}}), {});
  EXPECT_EQ(dynamic_cast<QPlainTextEdit*>(field)->toPlainText(), QStringLiteral("<b>a</b>\nb"));
  // Read-only fields and lists take the focus only when clicked.
  EXPECT_EQ(static_cast<QWidget*>(field)->focusPolicy(), Qt::StrongFocus);
  auto* readOnly = CreateControl(
      &window, controls,
      Control(ControlClass::EditField, "efRO", {{"MultiLine", true}, {"ReadOnly", true}}), {});
  EXPECT_EQ(static_cast<QWidget*>(readOnly)->focusPolicy(), Qt::ClickFocus);
  auto* list = CreateControl(&window, controls, Control(ControlClass::Listbox, "lb", {}), {});
  EXPECT_EQ(static_cast<QWidget*>(list)->focusPolicy(), Qt::ClickFocus);
  auto* line = CreateControl(&window, controls,
                             Control(ControlClass::EditField, "efLine", {{"Password", true}}), {});
  EXPECT_EQ(dynamic_cast<QLineEdit*>(line)->echoMode(), QLineEdit::Password);
}

// Follows events from the built controls to their handlers: Open while building, then a click, a
// mouse press with its position, and a paint. The handlers write to the locals above them, which
// have to outlive the window's use of them.
TEST(WindowBuilder, EventsReachTheWindowMethodsTheyAreBoundTo) {
  QWidget window;
  window.resize(300, 200);
  Controls controls;
  QStringList calls;
  QPoint clicked;
  qint32 clickedIndex = 0;
  EventHandlers handlers = {
      {QStringLiteral("pb_Action"),
       [&](ControlEvent& e) {
         calls << e.Control->objectName() + QStringLiteral(".Action");
         return false;
       }},
      {QStringLiteral("st_MouseDown"),
       [&](ControlEvent& e) {
         // X and Y are relative to the control, not to the window. The click at (7, 9) in a label
         // placed at (100, 50) has to arrive as (7, 9), not as (107, 59).
         clicked = QPoint(e.X, e.Y);
         clickedIndex = e.Index;
         return true;
       }},
      {QStringLiteral("c_Paint"),
       [&](ControlEvent& e) {
         e.Graphics->fillRect(0, 0, 4, 4, Qt::red);
         calls << QStringLiteral("Paint");
         return false;
       }},
      {QStringLiteral("ef_Open"),
       [&](ControlEvent&) {
         calls << QStringLiteral("Open");
         return false;
       }},
  };
  ControlDescription pb = Control(ControlClass::PushButton, "pb", Bounds(0, 0, 50, 20));
  // pb_NotThere has no entry in the handlers. Build must pass over such a binding and still
  // connect Action.
  pb.Events = {{"Action", "pb_Action"}, {"MouseDown", "pb_NotThere"}};
  ControlDescription st = Control(ControlClass::StaticText, "st", Bounds(100, 50, 60, 20), 4);
  st.Events = {{"MouseDown", "st_MouseDown"}};
  ControlDescription c = Control(ControlClass::Canvas, "c", Bounds(200, 100, 10, 10));
  c.Events = {{"Paint", "c_Paint"}};
  ControlDescription ef = Control(ControlClass::EditField, "ef", Bounds(0, 150, 50, 20));
  ef.Events = {{"Open", "ef_Open"}};
  Description d;
  d.Layout = kFixedLayout;
  d.Controls = {pb, st, c, ef};
  // Handlers are looked up by the method name in each control's Events, so they have to be
  // complete before this call: Open is raised during it.
  Build(&window, d, controls, handlers);
  // Exactly one entry: building raises Open for the field, and nothing has been painted or clicked
  // yet.
  EXPECT_EQ(calls, QStringList{QStringLiteral("Open")});
  calls.clear();

  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
  // Showing the window may paint the canvas any number of times. Starting afresh here leaves only
  // the Paint that grab() causes below.
  calls.clear();
  QTest::mouseClick(controls.Get<QWidget>(QStringLiteral("pb")), Qt::LeftButton);
  QTest::mouseClick(controls.Get<QWidget>(QStringLiteral("st"), 4), Qt::LeftButton, {},
                    QPoint(7, 9));
  EXPECT_EQ(clicked, QPoint(7, 9));
  EXPECT_EQ(clickedIndex, 4);
  const QImage picture = window.grab().toImage();
  // The canvas lies at (200, 100) and its handler fills 4 by 4 pixels from the canvas's own
  // origin, so window pixel (201, 101) is canvas pixel (1, 1) and has to be red.
  EXPECT_EQ(picture.pixelColor(201, 101), QColor(Qt::red));
  EXPECT_EQ(calls, (QStringList{QStringLiteral("pb.Action"), QStringLiteral("Paint")}));
}

// Selecting a page shows its controls and hides those of the others, while controls outside the
// panel stay as they are.
TEST(WindowBuilder, PagesShowOnlyTheSelectedPagesControls) {
  QWidget window;
  window.resize(300, 200);
  Controls controls;
  int changes = 0;
  // Value counts pages from 0, whereas TabPanelIndex counts them from 1 and leaves 0 for controls
  // on no page. Value 0 therefore shows the controls with TabPanelIndex 1.
  ControlDescription panel =
      Control(ControlClass::TabPanel, "tp",
              Bounds(10, 20, 280, 170) + Settings{{"TabDefinition", "One\rTwo"}, {"Value", 0}});
  panel.Events = {{"Change", "tp_Change"}};
  CreateControl(&window, controls, panel, {{QStringLiteral("tp_Change"), [&](ControlEvent&) {
                                              ++changes;
                                              return false;
                                            }}});
  auto onPage = [](const char* name, int page) {
    return Control(ControlClass::Canvas, QString::fromLatin1(name),
                   Bounds(50, 60, 10, 10) +
                       Settings{{"TabPanelIndex", page}, {"InitialParent", "tp"}});
  };
  QObject* first = CreateControl(&window, controls, onPage("cFirst", 1), {});
  QObject* second = CreateControl(&window, controls, onPage("cSecond", 2), {});
  QObject* frame = CreateControl(&window, controls,
                                 Control(ControlClass::Canvas, "cFrame", Bounds(1, 1, 5, 5)), {});
  // The window is never shown here, so isVisible() would be false throughout. isVisibleTo asks
  // whether the control would appear if the window did.
  auto shows = [&](QObject* o) { return static_cast<QWidget*>(o)->isVisibleTo(&window); };
  // Described and reported in window coordinates, although the panel starts at (10, 20) and the
  // page is hidden. Qt's own position, relative to the parent, would be a different one.
  EXPECT_EQ(WindowBounds(static_cast<QWidget*>(second)), QRect(50, 60, 10, 10));
  EXPECT_TRUE(shows(first) && !shows(second) && shows(frame));
  auto* tp = controls.Get<TabPanel>(QStringLiteral("tp"));
  tp->Bar()->setCurrentIndex(1);
  EXPECT_EQ(tp->Value(), 1);
  EXPECT_TRUE(!shows(first) && shows(second) && shows(frame));
  // One change for one switch, which also shows that building the panel and its pages raised none.
  EXPECT_EQ(changes, 1);
  tp->SetValue(7); // no such page: nothing changes
  EXPECT_EQ(tp->Value(), 1);
  EXPECT_EQ(changes, 1);
  // A control moved in window coordinates stays on its page.
  SetWindowBounds(static_cast<QWidget*>(second), QRect(70, 80, 10, 10));
  EXPECT_EQ(WindowBounds(static_cast<QWidget*>(second)), QRect(70, 80, 10, 10));
}

TEST(WindowBuilder, APageMadeLaterLiesWhereItWouldHaveBeenMadeAtOnce) {
  // A window's controls moved down together (under a menu bar): a page made
  // afterwards lands with them, not where its description alone says.
  const ControlDescription panel =
      Control(ControlClass::TabPanel, "tp",
              Bounds(10, 20, 280, 170) + Settings{{"TabDefinition", "One\rTwo"}, {"Value", 0}});
  const ControlDescription onPage =
      Control(ControlClass::Canvas, "cLater",
              Bounds(50, 60, 10, 10) + Settings{{"TabPanelIndex", 2}, {"InitialParent", "tp"}});
  Description d;
  d.Layout = kFixedLayout;
  d.Controls = {panel, onPage};
  // Only the window's direct children are moved, as anything inside them moves along.
  // SetContentTop then tells the builder of the shift; without it a control made later would land
  // at its described position, too high by that amount.
  const auto moveDown = [](QWidget& window, int by) {
    for (QObject* child : window.children())
      if (auto* w = qobject_cast<QWidget*>(child)) w->move(w->x(), w->y() + by);
    SetContentTop(&window, by);
  };
  // Gives a filter that lets a single control through. It keeps only the pointer, which is enough
  // for the string literals passed in.
  const auto pick = [](const char* name) {
    return [name](const ControlDescription& c) { return c.Name == QLatin1String(name); };
  };
  QWidget atOnce, later;
  Controls atOnceControls, laterControls;
  // Everything is built in one go and then moved, which gives the position the second window has
  // to match.
  BuildControls(&atOnce, d, atOnceControls, {}, [](const ControlDescription&) { return true; });
  moveDown(atOnce, 22);
  BuildControls(&later, d, laterControls, {}, pick("tp"));
  moveDown(later, 22);
  // The panel was built first because cLater names it as its parent, and a parent that the window
  // does not hold is refused.
  BuildControls(&later, d, laterControls, {}, pick("cLater"));
  const auto bounds = [](Controls& c) {
    return WindowBounds(c.Get<QWidget>(QStringLiteral("cLater")));
  };
  // Described at top 60 and shifted by 22, hence 82; left and size are untouched.
  EXPECT_EQ(bounds(atOnceControls), QRect(50, 82, 10, 10));
  EXPECT_EQ(bounds(laterControls), bounds(atOnceControls));
}

TEST(WindowBuilder, PicturesComeFromTheInstalledLookup) {
  QStringList asked;
  // The lookup refers to a local list, so it must be removed before this test ends. It returns a
  // picture of whatever size it is asked for, which lets the backdrop's size below reveal the size
  // requested.
  SetPictureLookup([&asked](const QString& name, const QSize& size) {
    asked << name;
    QImage i(size, QImage::Format_ARGB32);
    i.fill(Qt::blue);
    return i;
  });
  QWidget window;
  Controls controls;
  ControlDescription badge = Control(ControlClass::Canvas, "cBadge", Bounds(0, 0, 16, 16));
  badge.Pictures = {{"Backdrop", "caution"}};
  ControlDescription bevel = Control(ControlClass::BevelButton, "bbIcon", Bounds(0, 0, 56, 56));
  bevel.Pictures = {{"Icon", "newflood"}};
  auto* canvas = dynamic_cast<Canvas*>(CreateControl(&window, controls, badge, {}));
  auto* button = dynamic_cast<QToolButton*>(CreateControl(&window, controls, bevel, {}));
  // Removed before the checks: the controls keep the pictures they already have, and Picture
  // further down has to cope with no lookup by returning a null image.
  SetPictureLookup(nullptr);
  // One request per picture, made while the control is created and in that order.
  EXPECT_EQ(asked, (QStringList{QStringLiteral("caution"), QStringLiteral("newflood")}));
  EXPECT_EQ(canvas->Backdrop.size(), QSize(16, 16));
  EXPECT_FALSE(button->icon().isNull());
  EXPECT_TRUE(Picture(QStringLiteral("caution"), QSize(8, 8)).isNull());
}

// The sky-conditions field centres its lines; a plain-text field must honour
// the alignment its table gives.
TEST(WindowBuilder, EditFieldAlignmentPlacesTheText) {
  QWidget window;
  window.resize(200, 60);
  Controls controls;
  // Builds a field, draws it into an image and returns the horizontal middle of its dark pixels,
  // or -1 if there are none. Ink from column 60 to 140, for example, gives 100. Border and scroll
  // bar are switched off because their dark pixels would shift the result.
  auto middleOfInk = [&](const char* name, qint32 alignment) {
    auto* field = dynamic_cast<QPlainTextEdit*>(
        CreateControl(&window, controls,
                      Control(ControlClass::EditField, QString::fromLatin1(name),
                              Bounds(0, 0, 200, 40) + Settings{{"MultiLine", true},
                                                               {"Border", false},
                                                               {"ScrollBarVertical", false},
                                                               {"TextSize", 12},
                                                               {"Alignment", alignment},
                                                               {"Text", "Few @ 3,000"}}),
                      {}));
    const QImage image = field->grab().toImage();
    // Starting values outside the image: the first dark pixel replaces both, and right stays -1
    // when nothing was drawn.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) {
          left = qMin(left, x);
          right = qMax(right, x);
        }
    // Both fields get the same bounds, so the first is removed before the next is made.
    delete field;
    return right < 0 ? -1 : (left + right) / 2;
  };
  const int centred = middleOfInk("efCentre", 2);
  const int left = middleOfInk("efLeft", 1);
  // The field is 200 wide, so centred text has its middle near 100. The margin of 8 allows for
  // differences between fonts. A result of -1 for no ink fails here too.
  EXPECT_NEAR(centred, 100, 8);
  EXPECT_LT(left, 60);
}

// Windows also describe their timers: registered and bound like a control,
// their blob holding only the mode and the period.
TEST(WindowBuilder, TimersAreDescribedLikeControls) {
  QWidget window;
  Controls controls;
  // Filled in by hand, because the Control helper would put Name and Index into Values, which are
  // not part of a timer's settings.
  ControlDescription d;
  d.Class = ControlClass::Timer;
  d.Name = QStringLiteral("ImageTimer");
  d.Values = {{"Mode", 1}, {"Period", 5}};
  d.Events = {{"Action", "ImageTimer_Action"}};
  int fired = 0;
  QObject* timer = CreateControl(
      &window, controls, d, {{QStringLiteral("ImageTimer_Action"), [&fired](ControlEvent& e) {
                                EXPECT_EQ(e.Control->objectName(), QStringLiteral("ImageTimer"));
                                ++fired;
                                return false;
                              }}});
  EXPECT_EQ(controls.Find(QStringLiteral("ImageTimer")), timer);
  // The window owns the timer, so it goes when the window does.
  EXPECT_EQ(timer->parent(), &window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fired > 0; }, 30000));
  // Time in which a timer with Period 5 that wrongly repeats would fire again.
  QTest::qWait(30);
  EXPECT_EQ(fired, 1); // single mode fires once
}

// Every class a description can name builds, with every property of its list
// set, and shows in a grabbed picture without trouble.
TEST(WindowBuilder, EveryClassBuildsWithEveryProperty) {
  QWidget window;
  window.resize(400, 300);
  Controls controls;
  int made = 0;
  // Walks the enumeration by number, which relies on its values running without gaps from 0 to
  // Window as the highest.
  for (int c = 0; c <= int(ControlClass::Window); ++c) {
    const auto cls = ControlClass(c);
    // Timers have their own test.
    if (cls == ControlClass::Control || cls == ControlClass::RectControl ||
        cls == ControlClass::Window || cls == ControlClass::Timer)
      continue;
    Settings all;
    // The values are chosen by type alone, so a property added to a class's list is covered here
    // without a change, as long as its type is one of these four.
    for (const Property& p : PropertyList(cls)) {
      const QString name = QString::fromLatin1(p.Name);
      Value v;
      switch (p.Type) {
      case PropertyType::Text:
        // Line and tab separators together, so that controls which split their text into entries
        // or columns have something to split.
        v = Value(QStringLiteral("One\rTwo\tx"));
        break;
      case PropertyType::Int32:
        v = Value(qint32(1));
        break;
      case PropertyType::Bool:
        v = Value(true);
        break;
      case PropertyType::Colour:
        v = Value(Rgb(0x336699));
        break;
      }
      all.append({name, v});
    }
    // Those that place the control get sound values.
    all = Merge(all, {{"Name", QStringLiteral("c%1").arg(c)},
                      {"Index", kNotInArray},
                      {"TabPanelIndex", 0},
                      {"InitialParent", ""},
                      {"Left", 10 * c},
                      {"Top", 10 * c},
                      {"Width", 60},
                      {"Height", 30}});
    ControlDescription d;
    d.Class = cls;
    d.Values = all;
    QObject* o = CreateControl(&window, controls, d, {});
    ASSERT_NE(o, nullptr) << ClassName(cls).toStdString();
    if (auto* w = qobject_cast<QWidget*>(o)) {
      EXPECT_EQ(WindowBounds(w), QRect(10 * c, 10 * c, 60, 30)) << ClassName(cls).toStdString();
      // The help tag keeps its carriage return, unlike a label's text, where it becomes a newline.
      EXPECT_EQ(w->toolTip(), QStringLiteral("One\rTwo\tx"));
    }
    ++made;
  }
  // Guards against classes dropping out of the loop unnoticed. A class added to the enumeration
  // makes this fail until the number is raised or the class is skipped above.
  EXPECT_EQ(made, 17);
  EXPECT_FALSE(window.grab().isNull());
}

namespace {
// Remembers the index passed to its maker, so the test can tell that the builder handed it on.
class OwnCanvas : public Canvas {
public:
  OwnCanvas(qint32 index, QWidget* parent) : Canvas(parent), Index(index) {}
  qint32 Index;
};
// Q_OBJECT gives this window a class name of its own, under which its makers are registered. It is
// also why the moc output is included further down, after this definition.
class MakerWindow : public QWidget {
  Q_OBJECT
};
} // namespace

// A control's DeclaredClass is made by the maker registered for the pair of window class and
// declared class; the described class decides what the result has to be.
TEST(WindowBuilder, DeclaredClassesComeFromTheWindowsMakers) {
  SetClassMaker(QStringLiteral("MakerWindow"), QStringLiteral("OwnCanvas"),
                [](QWidget* window, qint32 index) { return new OwnCanvas(index, window); });
  // Makes a Canvas on purpose, although the control that uses it is described as a StaticText.
  SetClassMaker(QStringLiteral("MakerWindow"), QStringLiteral("NotALabel"),
                [](QWidget* window, qint32) { return new Canvas(window); });
  MakerWindow window;
  Controls controls;
  ControlDescription d =
      Control(ControlClass::Canvas, QStringLiteral("cells"), Bounds(5, 6, 7, 8), 3);
  d.DeclaredClass = QStringLiteral("OwnCanvas");
  auto* made = dynamic_cast<OwnCanvas*>(CreateControl(&window, controls, d, {}));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Index, 3);
  EXPECT_EQ(IndexOf(made), 3);
  // The maker knows only the window and the index, so the bounds must have been applied by the
  // builder afterwards.
  EXPECT_EQ(WindowBounds(made), QRect(5, 6, 7, 8));
  EXPECT_EQ(controls.Find(QStringLiteral("cells"), 3), made);

  // Another window class gets the plain class.
  QWidget other;
  Controls otherControls;
  // The same description in a plain QWidget finds no maker, since the key includes the window's
  // class, and falls back to the built-in control.
  EXPECT_EQ(dynamic_cast<OwnCanvas*>(CreateControl(&other, otherControls, d, {})), nullptr);

  // A maker whose object is not of the described class builds nothing.
  ControlDescription label =
      Control(ControlClass::StaticText, QStringLiteral("label"), Bounds(0, 0, 10, 10));
  label.DeclaredClass = QStringLiteral("NotALabel");
  EXPECT_THROW(CreateControl(&window, controls, label, {}), RuntimeException);
  EXPECT_EQ(controls.Find(QStringLiteral("label")), nullptr);
  // An empty function removes a maker. The registrations are not tied to this window and would
  // otherwise reach later tests.
  SetClassMaker(QStringLiteral("MakerWindow"), QStringLiteral("OwnCanvas"), {});
  SetClassMaker(QStringLiteral("MakerWindow"), QStringLiteral("NotALabel"), {});
}

#include "WindowBuilderTest.moc"

// Return and Enter press the default button, Escape the cancel button, whether the key arrives at
// the window itself or through a field that passes it on.
TEST(WindowBuilder, DescribedDefaultAndCancelButtonsAnswerReturnAndEscape) {
  QWidget window;
  Controls controls;
  const auto button = [&](const char* name, const Settings& flags) {
    return dynamic_cast<QPushButton*>(
        CreateControl(&window, controls,
                      Control(ControlClass::PushButton, name, Bounds(0, 0, 60, 20) + flags), {}));
  };
  QPushButton* ok = button("pbOK", {{"Default", true}});
  QPushButton* cancel = button("pbCancel", {{"Cancel", true}});
  QPushButton* other = button("pbOther", {});
  auto* note = dynamic_cast<QPlainTextEdit*>(CreateControl(
      &window, controls, Control(ControlClass::EditField, "efNote", {{"MultiLine", true}}), {}));
  auto* line = dynamic_cast<QLineEdit*>(
      CreateControl(&window, controls, Control(ControlClass::EditField, "efLine", {}), {}));
  // The buttons have to be visible for this: a hidden default button is not pressed, as the end of
  // the test shows.
  window.show();
  EXPECT_TRUE(ok->isDefault());
  int oks = 0, cancels = 0, others = 0;
  QObject::connect(ok, &QPushButton::clicked, [&] { ++oks; });
  QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancels; });
  QObject::connect(other, &QPushButton::clicked, [&] { ++others; });

  // A key sent to a widget and how often each of the two buttons has to be clicked by it.
  struct Case {
    QWidget* Target;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    int Oks, Cancels;
  };
  const Case cases[] = {
      {&window, Qt::Key_Return, Qt::NoModifier, 1, 0},
      {&window, Qt::Key_Enter, Qt::KeypadModifier, 1, 0},
      {&window, Qt::Key_Escape, Qt::NoModifier, 0, 1},
      // A one-line field hands Return on; a multi-line one keeps it.
      {line, Qt::Key_Return, Qt::NoModifier, 1, 0},
      {note, Qt::Key_Return, Qt::NoModifier, 0, 0},
      {note, Qt::Key_Escape, Qt::NoModifier, 0, 1},
      // Shortcuts with a modifier are not dialog keys.
      {&window, Qt::Key_Return, Qt::ControlModifier, 0, 0},
  };
  for (const Case& c : cases) {
    // Reset for each case. The count for the third button is left to add up, so one check after
    // the loop covers them all.
    oks = cancels = 0;
    QTest::keyClick(c.Target, c.Key, c.Modifiers);
    EXPECT_EQ(oks, c.Oks) << c.Target->objectName().toStdString() << " " << c.Key;
    EXPECT_EQ(cancels, c.Cancels) << c.Target->objectName().toStdString() << " " << c.Key;
  }
  EXPECT_EQ(others, 0);
  // A single newline: the plain Return was typed into the note, and Escape left no text behind.
  EXPECT_EQ(note->toPlainText(), QStringLiteral("\n"));

  // A hidden default button is not pressed, and a window without one lets
  // Return through.
  ok->hide();
  oks = 0;
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_EQ(oks, 0);
}

// Closing on Escape has to be asked for with SetEscapeCloses and needs no cancel button; Return
// must leave such a window open.
TEST(WindowBuilder, EscapeClosesAWindowThatAsksForIt) {
  QWidget window;
  SetEscapeCloses(&window);
  window.show();
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_TRUE(window.isVisible());
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

/*
 * Runs the window of one city: it builds the controls, shows the city's readings in them and
 * passes clicks, keys and moves back to the city. UpdateTab takes a change code and picks the
 * methods that read MyCity again and set the controls; a click on a reading moves its unit on in
 * the city and redraws it. Four of the six pages are built on first use, and MakePage then catches
 * up on an update noted in m_pagesDue. Init must follow the constructor, since it gives the window
 * its place, title and page.
 */
#include "citywindow/gui/wNewCity.h"

#include "app/App.h"
#include "app/ConditionIcons.h"
#include "app/GlobalStuff.h"
#include "app/ObservationTexts.h"
#include "app/Resources.h"
#include "app/SharedServices.h"

#include "city/cCity.h"
#include "city/gui/CWE.h"
#include "citywindow/CityWindowTable.h"
#include "citywindow/CityWindowTexts.h"
#include "citywindow/ForecastTexts.h"
#include "parse/MetarDecoder.h"
#include "platform/Date.h"
#include "platform/ErrorReport.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/gui/WindowPlacement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

using namespace WindowBuilder;
namespace T = CityWindowTexts;

namespace {

QString S(const char* text) { return QString::fromLatin1(text); }

// The lines of a text, whichever line end it uses.
QStringList LinesOf(const QString& text) {
  // CR LF stands first in the pattern, since otherwise such a line end would be split twice and
  // leave an empty line between.
  static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
  return text.split(lineEnd);
}

// `font` at the largest pixel size, from its own down to `smallest`, at
// which every line of `text` is at most `room` pixels wide; at `smallest`
// when none is.
QFont FontToFit(QFont font, const QString& text, int room, int smallest) {
  const QStringList lines = LinesOf(text);
  // QFontInfo gives a pixel size even for a font set in points, where QFont itself would answer
  // -1. The smallest size is not measured: from 14 down to 11 the loop tries 14, 13 and 12, and 11
  // is what remains.
  for (int size = QFontInfo(font).pixelSize(); size > smallest; --size) {
    font.setPixelSize(size);
    const QFontMetrics metrics(font);
    if (std::all_of(lines.begin(), lines.end(),
                    [&](const QString& l) { return metrics.horizontalAdvance(l) <= room; }))
      return font;
  }
  font.setPixelSize(smallest);
  return font;
}

// The line (from 0) on which the end of `text` lies in a field of that width
// and font, its own wrapping included.
int LastLineOf(const QString& text, const QFont& font, qreal width) {
  const QStringList paragraphs = text.split(QLatin1Char('\n'));
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  int lines = 0;
  for (const QString& paragraph : paragraphs) {
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(qMax<qreal>(1, width));
      ++count;
    }
    layout.endLayout();
    lines += qMax(1, count);
  }
  return lines - 1;
}

} // namespace

// ---- making the window ----------------------------------------------------------------

wNewCity::wNewCity(cCity& city, QWidget* parent) : QWidget(parent, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose);
  m_keepCity = city.weak_from_this().lock();
  MyCity = &city;
  // A window shows one page at a time, and most windows never show their
  // Trend, forecast and Alerts pages: their controls (the list, fifty cells,
  // the statement buttons and text) are made when a page first shows.
  const WindowDescription::Description& description = CityWindowTable::Description();
  ApplyLayoutBlob(this, description.LayoutBlob());
  // One bit per page number, set while the page is still to be built. It has to be filled before
  // BuildControls runs, because the filter below reads it, and before a control is looked up,
  // because Control builds a page whose bit is set.
  m_pagesToMake = 1u << CityWindowTable::Trend | 1u << CityWindowTable::Forecast |
                  1u << CityWindowTable::ExtForecast | 1u << CityWindowTable::Alerts;
  BuildControls(this, description, m_controls, Handlers(),
                [this](const WindowDescription::ControlDescription& d) {
                  // A negative page marks a control that belongs to no page; it is built at once,
                  // as are the controls of pages without a bit. The shift binds tighter than &, so
                  // the test reads m_pagesToMake & (1u << page).
                  const int page = CityWindowTable::PageOf(d);
                  return page < 0 || !(m_pagesToMake & 1u << page);
                });
  // The wind label reaches to the page's right edge: a compass wind in
  // kilometres per hour needs more than the 140 pixels of its table.
  auto* wind = Get<QWidget>(S("stWind"));
  // Kept because UpdateWind may put a smaller font on the label. Fitting starts from this one
  // again, so the text can grow back when the line gets shorter.
  m_windFont = wind->font();
  QRect windBounds = WindowBounds(wind);
  windBounds.setRight(WindowBounds(Tabs()).right() - kPageInset);
  SetWindowBounds(wind, windBounds);
  connect(Tabs(), &TabPanel::showing, this, [this](int page) {
    ErrorReport::Guarded(S("wNewCity:MakePage"), [&] { MakePage(page); });
  });
  UTCClockTimer = new QTimer(this);
  // Fires once and is started again by ArmUTCClock, which works out the wait afresh so that delays
  // don't add up over time.
  UTCClockTimer->setSingleShot(true);
  UTCClockTimer->setTimerType(Qt::PreciseTimer);
  connect(UTCClockTimer, &QTimer::timeout, this, [this] { UTCClockTimer_Action(); });
  ArmUTCClock();
  Event_Open();
}

void wNewCity::RedrawMoonPictures() {
  ErrorReport::Guarded(S("wNewCity:MoonPictureChanged"), [] {
    const App* app = App::InstanceOrNull();
    if (!app) return;
    for (const std::shared_ptr<cCity>& city : app->arrCity)
      if (city) city->UpdateWindow(WindowUpdate::Moon);
  });
}

wNewCity::~wNewCity() {
  // A newer window may already have taken this one's place in the city, so the pointer is cleared
  // only when it still means this window. The cast matters because a base class part can lie at
  // another address than the object itself.
  if (MyCity && MyCity->NewCityPTR.get() == static_cast<CityWindowInterface*>(this))
    MyCity->NewCityPTR = nullptr;
}

QObject* wNewCity::Control(const QString& name, qint32 index) const {
  QObject* c = m_controls.Find(name, index);
  // Asking for a control by name is enough to build its page, so code that wants to leave a page
  // unbuilt has to test PageMade or UpdateWaits first. Once m_pagesToMake is 0 this step is
  // skipped.
  if (!c && m_pagesToMake) {
    const int page = CityWindowTable::PageOf(name, index);
    if (page >= 0 && !PageMade(page)) {
      const_cast<wNewCity*>(this)->MakePage(page);
      c = m_controls.Find(name, index);
    }
  }
  if (!c) throw NilObjectException(QStringLiteral("no control ") + name);
  return c;
}

bool wNewCity::PageMade(int page) const {
  // Numbers outside 0 to 31 count as built. That keeps them away from the shift, which is
  // undefined for a negative count or one of 32 and more.
  return page < 0 || page >= 32 || !(m_pagesToMake & 1u << page);
}

bool wNewCity::UpdateWaits(int page) {
  if (PageMade(page)) return false;
  // True tells the caller to leave the controls alone: the update is noted here, and MakePage acts
  // on it once the page is built. Several updates before that leave one bit, so the page is filled
  // once, from what the city holds by then.
  m_pagesDue |= 1u << page;
  return true;
}

void wNewCity::MakePage(int page) {
  if (PageMade(page)) return;
  // Cleared before the build: a lookup during BuildControls then finds the page marked as made
  // instead of starting a second build of the same controls.
  m_pagesToMake &= ~(1u << page);
  BuildControls(this, CityWindowTable::Description(), m_controls, Handlers(),
                [page](const WindowDescription::ControlDescription& d) {
                  return CityWindowTable::PageOf(d) == page;
                });
  const bool due = m_pagesDue & 1u << page;
  m_pagesDue &= ~(1u << page);
  // The Trend and Alerts pages are reported built whether or not an update is due; the forecast
  // pages have nothing more to do unless one is.
  if (page == CityWindowTable::Trend) TrendPageMade(due);
  if (page == CityWindowTable::Alerts) AlertsPageMade(due);
  if (!due) return;
  // The content its last update would have given it, had it been made.
  if (page == CityWindowTable::Forecast)
    ErrorReport::Guarded(S("wNewCity:UpdateFCSTTab"),
                         [&] { FillForecastPage(0, S("efFFullDesc")); });
  else if (page == CityWindowTable::ExtForecast)
    ErrorReport::Guarded(S("wNewCity:UpdateFCSTExtTab"),
                         [&] { FillForecastPage(ForecastTexts::kPerPage, S("efFFullDesc2")); });
}

void wNewCity::ThrowWrongKind(const QString& name) {
  throw TypeMismatchException(QStringLiteral("control of another kind: ") + name);
}

TabPanel* wNewCity::Tabs() const { return Get<TabPanel>(S("tpCurrentConditions")); }

WindowBuilder::EventHandlers wNewCity::Handlers() {
  using Click = bool (wNewCity::*)(int, int);
  using Plain = void (wNewCity::*)();
  using Paint = void (wNewCity::*)(QPainter&);
  using Indexed = void (wNewCity::*)(int);
  using Key = bool (wNewCity::*)(const QString&);
  // The adapters give methods of different shapes the one form the event table takes. A click or
  // key method decides by its own result whether the event counts as handled; the others report
  // true. They capture this, so the table must not be used after the window is gone.
  auto click = [this](Click m) {
    return [this, m](ControlEvent& e) { return (this->*m)(e.X, e.Y); };
  };
  auto plain = [this](Plain m) {
    return [this, m](ControlEvent&) {
      (this->*m)();
      return true;
    };
  };
  auto paint = [this](Paint m) {
    return [this, m](ControlEvent& e) {
      if (e.Graphics) (this->*m)(*e.Graphics);
      return true;
    };
  };
  auto indexed = [this](Indexed m) {
    return [this, m](ControlEvent& e) {
      (this->*m)(e.Index);
      return true;
    };
  };
  auto key = [this](Key m) { return [this, m](ControlEvent& e) { return (this->*m)(e.Key); }; };

  // The keys are control name, underscore and event. They are plain text, so the compiler checks
  // the method but not the spelling of the key.
  EventHandlers h;
  // Frame
  h.insert(S("bUpdateMe_Action"), plain(&wNewCity::bUpdateMe_Action));
  h.insert(S("stStatus_MouseDown"), click(&wNewCity::stStatus_MouseDown));
  h.insert(S("cUpdate_Paint"), paint(&wNewCity::cUpdate_Paint));
  h.insert(S("tpCurrentConditions_Change"), plain(&wNewCity::tpCurrentConditions_Change));
  h.insert(S("cAlertPicture_MouseDown"), click(&wNewCity::cAlertPicture_MouseDown));
  // Conditions page
  h.insert(S("stTemp_MouseDown"), click(&wNewCity::stTemp_MouseDown));
  h.insert(S("stWindChill_MouseDown"), click(&wNewCity::stWindChill_MouseDown));
  h.insert(S("stWind_MouseDown"), click(&wNewCity::stWind_MouseDown));
  h.insert(S("stBarometer_MouseDown"), click(&wNewCity::stBarometer_MouseDown));
  h.insert(S("stDewPoint_MouseDown"), click(&wNewCity::stDewPoint_MouseDown));
  h.insert(S("stVisibility_MouseDown"), click(&wNewCity::stVisibility_MouseDown));
  h.insert(S("cObsIcon_Paint"), paint(&wNewCity::cObsIcon_Paint));
  h.insert(S("cMoonPhase_Paint"), paint(&wNewCity::cMoonPhase_Paint));
  h.insert(S("stSunTimeDesc_MouseDown"), click(&wNewCity::stSunTimeDesc_MouseDown));
  h.insert(S("stSunType_MouseDown"), click(&wNewCity::stSunType_MouseDown));
  h.insert(S("efSkyConditions_TextChange"), plain(&wNewCity::efSkyConditions_TextChange));
  h.insert(S("efSkyConditions_Open"), plain(&wNewCity::efSkyConditions_Open));
  h.insert(S("efSkyConditions_MouseDown"), click(&wNewCity::efSkyConditions_MouseDown));
  h.insert(S("ScrollBar1_ValueChanged"), plain(&wNewCity::ScrollBar1_ValueChanged));
  // Trend page
  h.insert(S("lbTrendData_Open"), plain(&wNewCity::lbTrendData_Open));
  // The comparison has two answers: the order goes into e.Result, while the return value says
  // whether the method decided at all. The result starts at 0 so that an undecided comparison
  // leaves a defined value.
  h.insert(S("lbTrendData_CompareRows"), [this](ControlEvent& e) {
    int result = 0;
    const bool decided = lbTrendData_CompareRows(e.Row1, e.Row2, e.Column, result);
    e.Result = result;
    return decided;
  });
  h.insert(S("rbEnglish_Action"), plain(&wNewCity::rbEnglish_Action));
  h.insert(S("rbMetric_Action"), plain(&wNewCity::rbMetric_Action));
  // Forecast pages
  h.insert(S("FIcon_Paint"), [this](ControlEvent& e) {
    if (e.Graphics) FIcon_Paint(e.Index, *e.Graphics);
    return true;
  });
  h.insert(S("FIcon_MouseEnter"), indexed(&wNewCity::FIcon_MouseEnter));
  h.insert(S("stFT_MouseEnter"), indexed(&wNewCity::stFT_MouseEnter));
  h.insert(S("stFDesc_MouseEnter"), indexed(&wNewCity::stFDesc_MouseEnter));
  h.insert(S("stFTemp1_MouseEnter"), indexed(&wNewCity::stFTemp1_MouseEnter));
  h.insert(S("stFTemp2_MouseEnter"), indexed(&wNewCity::stFTemp2_MouseEnter));
  h.insert(S("efFFullDesc_KeyDown"), key(&wNewCity::efFFullDesc_KeyDown));
  h.insert(S("efFFullDesc2_KeyDown"), key(&wNewCity::efFFullDesc2_KeyDown));
  // Alerts page
  h.insert(S("bbSpecialStmts_Action"), plain(&wNewCity::bbSpecialStmts_Action));
  h.insert(S("bbThunderstorm_Action"), plain(&wNewCity::bbThunderstorm_Action));
  h.insert(S("bbTornado_Action"), plain(&wNewCity::bbTornado_Action));
  h.insert(S("bbFlood_Action"), plain(&wNewCity::bbFlood_Action));
  h.insert(S("eWW_KeyDown"), key(&wNewCity::eWW_KeyDown));
  // Images page
  h.insert(S("cRadar_MouseDown"), click(&wNewCity::cRadar_MouseDown));
  h.insert(S("cRadar_Paint"), paint(&wNewCity::cRadar_Paint));
  h.insert(S("pmRadarType_Change"), plain(&wNewCity::pmRadarType_Change));
  h.insert(S("pbRadarRefresh_Action"), plain(&wNewCity::pbRadarRefresh_Action));
  h.insert(S("StaticText1_MouseDown"), click(&wNewCity::StaticText1_MouseDown));
  h.insert(S("StaticText1_MouseEnter"), plain(&wNewCity::StaticText1_MouseEnter));
  h.insert(S("StaticText1_MouseExit"), plain(&wNewCity::StaticText1_MouseExit));
  return h;
}

// ---- lifecycle -------------------------------------------------------------------------

void wNewCity::Event_Open() {
  MyCWE = new CWE(this);
  MyCWE->Listen(this);
}

std::optional<QPoint> wNewCity::PlaceFor(qint64 left, qint64 top) const {
  // The title bar sits just above the content's top edge and spans its
  // width; it must land on some screen on each axis.
  const qint64 width = qMax(1, this->width());
  // The two axes are judged apart, and a value of 0 or below counts as not set. With left 300 on a
  // screen and top 0 the answer is (300, 50); with neither usable it is nullopt, and the placement
  // is left to WindowPlacement::Open. The 64-bit sums keep a large stored value from overflowing
  // an int.
  bool xOnScreen = false, yOnScreen = false;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect g = screen->availableGeometry();
    if (left < qint64(g.left()) + g.width() && left + width > g.left()) xOnScreen = true;
    if (top > g.top() && top <= qint64(g.top()) + g.height()) yOnScreen = true;
  }
  if (QGuiApplication::screens().isEmpty()) xOnScreen = yOnScreen = true;
  const bool xPlaced = left > 0 && xOnScreen, yPlaced = top > 0 && yOnScreen;
  if (!xPlaced && !yPlaced) return std::nullopt;
  return QPoint(xPlaced ? int(left) : 50, yPlaced ? int(top) : 50);
}

void wNewCity::Init() {
  ErrorReport::Guarded(S("wNewCity:Init"), [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    if (MyCWE) {
      MyCWE->MyWindow = this;
      MyCWE->MyCity = MyCity->weak_from_this();
    }
    // Placing the window below causes move events, which Event_Moved ignores while this is set;
    // the final place is written to the city by hand further down.
    JustOpened = true;
    // A failed opening must not leave the window deaf to its moves.
    struct Clear {
      bool& flag;
      ~Clear() { flag = false; }
    } clear{JustOpened};

    // A window opened in the middle of a download has missed the DownloadStarted update, so its
    // controls are set here the same way: the button cancels and the radar controls are off.
    if (MyCity->ImDownloading) {
      SetText(Control(S("bUpdateMe")), S("Cancel"));
      Get<QWidget>(S("pmRadarType"))->setEnabled(false);
      Get<QWidget>(S("pbRadarRefresh"))->setEnabled(false);
    }

    // Pages still to be built are passed over, as looking up one of their controls would build
    // them now.
    if (PageMade(CityWindowTable::Alerts)) SetOpeningMenus();
    if (PageMade(CityWindowTable::Trend)) SetTrendUnitButtons();

    UpdateStatusDate();

    setWindowTitle(MyCity->Title);
    WindowPlacement::Open(this, PlaceFor(MyCity->Left, MyCity->Top),
                          WindowPlacement::Origin::Content);
    // The place it opens at, cascaded or stored, is its place from now on.
    MyCity->Top = geometry().top();
    MyCity->Left = geometry().left();

    MakeRadarList();
    PaintcUpdate();
    MyCity->RecalcSunData();

    auto* badge = Get<Canvas>(S("cAlertPicture"));
    // The badge's white background is made transparent. The conversion guarantees 32-bit pixels,
    // which the QRgb pointer relies on; the mask ignores alpha, so a pixel matches when red, green
    // and blue are 255, and off-white stays as it is.
    QImage picture = badge->Backdrop.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < picture.width(); ++x)
        if ((line[x] & 0x00FFFFFF) == 0x00FFFFFF) line[x] = qRgba(0, 0, 0, 0);
    }
    badge->Backdrop = picture;
    const QRect bounds = WindowBounds(badge);
    SetWindowBounds(badge, QRect(7, bounds.top(), bounds.width(), bounds.height()));

    // A page outside the six opens the Conditions page and is stored so.
    const int tab = MyCity->CurrentTab;
    if (tab < 0 || tab > 5) MyCity->CurrentTab = 0;
    Tabs()->SetValue(MyCity->CurrentTab);
  });
}

namespace {
// The last city window the start-up showed without the focus.
QPointer<wNewCity> g_lastShownAtStart;
} // namespace

void wNewCity::Show() {
  // Every window that takes the focus makes the toolkit walk each widget of
  // every window already open: with the many windows a start-up may open,
  // that walk grew with their square. They come up quietly instead.
  const App* app = App::InstanceOrNull();
  if (app && app->OpeningStoredWindows() && !isVisible()) {
    // The attribute is taken back right after show(), so a later show of the same window activates
    // it as usual. The window is remembered for TakeLastShownAtStart.
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    g_lastShownAtStart = this;
    return;
  }
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

wNewCity* wNewCity::TakeLastShownAtStart() {
  // Reading empties the pointer, so a second call returns null until another window is shown that
  // way. The QPointer turns null by itself when the window is deleted, and a hidden or minimised
  // window isn't handed out.
  wNewCity* last = g_lastShownAtStart;
  g_lastShownAtStart = nullptr;
  return last && last->isVisible() && !last->isMinimized() ? last : nullptr;
}

void wNewCity::UpdateCityDock() {}

bool wNewCity::IsVisible() const { return isVisible(); }

bool wNewCity::IsCollapsed() const { return isMinimized(); }

void wNewCity::Close() { close(); }

// Closing can't be refused here: the event is accepted in the end. Qt looks at WA_DeleteOnClose
// after this method returns, so clearing it here is early enough.
void wNewCity::closeEvent(QCloseEvent* event) {
  Event_Close();
  // At quit the process ends without tearing its windows down: deleting a
  // thousand city windows once the event loop has ended took half a minute.
  if (GlobalStuff::DidQuitMenu) setAttribute(Qt::WA_DeleteOnClose, false);
  event->accept();
}

void wNewCity::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  Event_Moved();
}

void wNewCity::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // ActivationChange is sent on gaining and on losing activation; the second test lets the gain
  // through.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activate();
}

void wNewCity::keyPressEvent(QKeyEvent* event) {
  // Turns Qt key codes into the single characters Event_KeyDown tests: 28 and 29 for left and
  // right, 13 for Return. The keypad's Enter becomes 3 and so stays distinct from Return. Comma
  // and period are set by hand so that they arrive as plain characters when Ctrl is held.
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  QString key;
  switch (event->key()) {
  case Qt::Key_Left:
    key = QChar(28);
    break;
  case Qt::Key_Right:
    key = QChar(29);
    break;
  case Qt::Key_Up:
    key = QChar(30);
    break;
  case Qt::Key_Down:
    key = QChar(31);
    break;
  case Qt::Key_Return:
    key = QChar(13);
    break;
  case Qt::Key_Enter:
    key = QChar(3);
    break;
  case Qt::Key_Comma:
    key = S(",");
    break;
  case Qt::Key_Period:
    key = S(".");
    break;
  default:
    // With Ctrl the text is a control character; the key's letter is meant.
    if (ctrl && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
      key = QChar(QLatin1Char(char('a' + (event->key() - Qt::Key_A))));
      if (event->modifiers().testFlag(Qt::ShiftModifier)) key = key.toUpper();
    } else {
      key = event->text();
    }
  }
  if (Event_KeyDown(key, ctrl)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void wNewCity::Event_Close() {
  ErrorReport::Guarded(S("wNewCity:Close"), [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    const QRect g = geometry();
    MyCity->Top = g.top();
    MyCity->Left = g.left();
    MyCity->NewCityPTR = nullptr;
  });
}

void wNewCity::Event_Moved() {
  ErrorReport::Guarded(S("wNewCity:Moved"), [&] {
    if (JustOpened) return;
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    const QRect g = geometry();
    MyCity->Top = g.top();
    MyCity->Left = g.left();
  });
}

void wNewCity::SelectCityRow(QTreeWidget* list, const QString& title) {
  if (!list) return;
  for (int row = 0; row < list->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    if (item && txt::Equals(item->text(0), title)) {
      list->setCurrentItem(item);
      return;
    }
  }
}

// Keeps the City Manager's selection on the city whose window comes to the front; with no manager
// object nothing happens.
void wNewCity::Event_Activate() {
  ErrorReport::Guarded(S("wNewCity:Activate"), [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    // The City Manager's list is its control "lbCities".
    if (QObject* manager = GlobalStuff::CityManagerPTR.Object())
      SelectCityRow(manager->findChild<QTreeWidget*>(S("lbCities")), MyCity->Title);
  });
}

void wNewCity::tpCurrentConditions_Change() {
  ErrorReport::Guarded(S("wNewCity:tpCurrentConditions"), [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    // Init reads this number to open the city's window on the same page next time.
    MyCity->CurrentTab = Tabs()->Value();
  });
}

void wNewCity::bUpdateMe_Action() {
  ErrorReport::Guarded(S("wNewCity:bUpdateMe"), [&] { UpdateMe(); });
}

void wNewCity::UpdateMe() {
  ErrorReport::Guarded(S("wNewCity:UpdateMe"), [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    // The button's caption is the state: "Update Now" starts a download, other captions cancel
    // one. The captions set in UpdateTab and Init therefore have to keep this wording, apart from
    // letter case.
    if (txt::Equals(Text(Control(S("bUpdateMe"))), S("Update Now")))
      MyCity->StartDownLoad();
    else
      MyCity->CancelDownload();
  });
}

void wNewCity::AddMenuHandlers() {}

// ---- update dispatch ---------------------------------------------------------------------

void wNewCity::UpdateTab(WindowUpdate code) {
  ErrorReport::Guarded(S("wNewCity:UpdateTab"), [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    // Sets the controls that depend on a download in one go: whether the button can be pressed,
    // whether the radar controls can, and the caption, which UpdateMe reads to choose between
    // start and cancel.
    auto downloadState = [this](bool button, bool radar, const char* caption) {
      Get<QWidget>(S("bUpdateMe"))->setEnabled(button);
      Get<QWidget>(S("pmRadarType"))->setEnabled(radar);
      Get<QWidget>(S("pbRadarRefresh"))->setEnabled(radar);
      SetText(Control(S("bUpdateMe")), S(caption));
    };
    switch (code) {
    case WindowUpdate::Conditions:
      UpdateCCTab();
      UpdateMinMax();
      break;
    case WindowUpdate::Forecasts:
      UpdateFCSTTab();
      UpdateFCSTExtTab();
      break;
    case WindowUpdate::Trend:
      UpdateTrendTab();
      break;
    case WindowUpdate::Alerts: {
      UpdateAlerts();
      // The badge follows four lists and leaves out NonAlertStatements, so a city with nothing but
      // those shows no badge although SourcesOf lists them under the special kind.
      const bool any = !MyCity->SpecialStatements.isEmpty() || !MyCity->TornadoString.isEmpty() ||
                       !MyCity->TStormString.isEmpty() || !MyCity->FloodStatements.isEmpty();
      Get<QWidget>(S("cAlertPicture"))->setVisible(any);
      break;
    }
    case WindowUpdate::Radar:
      UpdateRadarTab();
      break;
    case WindowUpdate::Title:
      setWindowTitle(MyCity->Title);
      if (MyCity->BigRadarPTR) RetitleRadarViewer(windowTitle() + S(" Radar"));
      break;
    case WindowUpdate::Moon:
      PaintMoon();
      break;
    case WindowUpdate::UTCClock:
      SetText(Control(S("stUTCOnRadar")),
              T::UTCClockText(GlobalStuff::UTCConvertOK, Date(), GlobalStuff::UTCOffset));
      break;
    case WindowUpdate::DownloadCanceling:
      downloadState(false, true, "Canceling");
      break;
    case WindowUpdate::DownloadStarted:
      downloadState(true, false, "Cancel");
      break;
    case WindowUpdate::DownloadFinished:
      downloadState(true, true, "Update Now");
      UpdateAllFCSTGraphics();
      break;
    case WindowUpdate::StatusLine:
      UpdateStatusDate();
      break;
    case WindowUpdate::Almanac:
      UpdateAlmanac();
      break;
    default:
      break;
    }
  });
}

// ---- strip and status line ---------------------------------------------------------------

void wNewCity::RepaintProgress() {
  ErrorReport::Guarded(S("wNewCity:UpdateDLStatus"), [&] { PaintcUpdate(); });
}

void wNewCity::PaintcUpdate(QPainter* g) {
  ErrorReport::Guarded(S("wNewCity:UpdateDLStatus"), [&] {
    auto* canvas = Get<QWidget>(S("cUpdate"));
    // A widget may be painted on only during its paint event. Without a painter this asks Qt for
    // that event, which comes back through cUpdate_Paint with one; repeated requests may be merged
    // into a single repaint. UpdateObsGraphic and PaintMoon work the same way.
    if (!g) {
      canvas->update();
      return;
    }
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    const int height = canvas->height();
    // Entry i is a bar 4 pixels wide from x = 4 * (i - 1) + 1: entry 1 covers 1 to 4, entry 2
    // covers 5 to 8.
    for (int i = 0; i < MyCity->DLStatus.size(); ++i)
      g->fillRect(4 * (i - 1) + 1, 1, 4, height - 2,
                  QColor(T::StripColour(MyCity->DLStatus.at(i))));
    // The frame is drawn last so that it lies over the bars. A 1-pixel outline from drawRect
    // reaches one pixel past the given width and height, hence the - 1 on both.
    g->setBrush(Qt::NoBrush);
    g->setPen(QPen(Qt::black, 1));
    g->drawRect(0, 0, canvas->width() - 1, height - 1);
  });
}

void wNewCity::cUpdate_Paint(QPainter& g) { PaintcUpdate(&g); }

void wNewCity::SetStatusText(const QString& text) {
  ErrorReport::Guarded(S("wNewCity:UpdateStatus"), [&] { SetText(Control(S("stStatus")), text); });
}

void wNewCity::UpdateStatusDate() {
  ErrorReport::Guarded(S("wNewCity:UpdateStatusDate"), [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    MyCity->UpdateStatus(T::StatusText(MyCity->StatusUnit, MyCity->NextUpdateDate,
                                       MyCity->DLExclude, MyCity->LastUpdateDate));
  });
}

bool wNewCity::stStatus_MouseDown(int, int) {
  return ErrorReport::Guarded(S("wNewCity:stStatus"), false, [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    MyCity->StatusUnit = T::NextStatusUnit(MyCity->StatusUnit);
    UpdateStatusDate();
    return true;
  });
}

// ---- UTC clock -----------------------------------------------------------------------------

void wNewCity::UTCClockTimer_Action() {
  ErrorReport::Guarded(S("wNewCity:UTCClock"), [&] {
    // Armed before the update, so that the clock goes on even if the update fails.
    ArmUTCClock();
    UpdateTab(WindowUpdate::UTCClock);
  });
}

void wNewCity::ArmUTCClock() {
  const QTime now = Clock::NowLocal().time();
  // A quarter second past the turn, so that a timer that fires a little
  // early still finds the new minute.
  const int toTurn = 60000 - (now.second() * 1000 + now.msec());
  // At 12:34:20.500 the turn is 60000 - 20500 = 39500 ms away, so the timer waits 39750 ms and is
  // due at 12:35:00.250.
  UTCClockTimer->start(toTurn + 250);
}

// ---- keys ----------------------------------------------------------------------------------

bool wNewCity::Event_KeyDown(const QString& key, bool ctrl) {
  return ErrorReport::Guarded(S("wNewCity:KeyDown"), false, [&] {
    // Left and right arrows work without Ctrl, comma and period need it. Pages wrap around: left
    // from 0 goes to 5, right from 5 goes to 0. True means the key was used up; an empty key gives
    // c = 0, which matches nothing.
    const int c = key.isEmpty() ? 0 : key.at(0).unicode();
    TabPanel* tabs = Tabs();
    int page = tabs->Value();
    if ((ctrl && key == QLatin1String(",")) || c == 28) {
      if (--page < 0) page = 5;
      tabs->SetValue(page);
      return true;
    }
    if ((ctrl && key == QLatin1String(".")) || c == 29) {
      if (++page > 5) page = 0;
      tabs->SetValue(page);
      return true;
    }
    if (ctrl && txt::Equals(key, S("w"))) {
      close();
      return true;
    }
    if (ctrl && txt::Equals(key, S("m"))) {
      setWindowState(windowState() | Qt::WindowMinimized);
      return true;
    }
    if (c == 13) UpdateMe(); // acts, yet the key counts as not taken
    return false;
  });
}

// ---- sky conditions ------------------------------------------------------------------------

void wNewCity::UpdateSkyConditions() {
  ErrorReport::Guarded(S("wNewCity:UpdateSkyConditions"), [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    auto* field = Get<QPlainTextEdit>(S("efSkyConditions"));
    field->verticalScrollBar()->setValue(0);
    QTextOption option = field->document()->defaultTextOption();
    QFont font = field->font();
    QString text;
    // 0 is the brief form, centred at 12 pixels; another value gives the detailed form,
    // left-aligned at 10 pixels, which works from the decoded report and gets empty lists without
    // one.
    if (MyCity->SkyConditionsDisplay == 0) {
      option.setAlignment(Qt::AlignHCenter);
      font.setPixelSize(12);
      text = T::SkyBrief(MyCity->FullConditions);
    } else {
      option.setAlignment(Qt::AlignLeft);
      font.setPixelSize(10);
      const MetarDecoder* metar = MyCity->MyMetar.get();
      text = T::SkyDetailed(MyCity->Weather, metar ? metar->SkyCoverDescription : QStringList(),
                            metar ? metar->SkyCoverHeight : QList<qint32>());
    }
    // The order counts: FitSkyField measures with the field's font, and efSkyConditions_TextChange
    // counts wrapped lines from the field's width, so font and width have to be in place before
    // the text is set.
    field->setFont(font);
    field->document()->setDefaultTextOption(option);
    FitSkyField(text);
    SetText(field, text);
    // The report is outside text: its characters show as they are.
    const QString report = MyCity->MyMetar ? MyCity->MyMetar->NewMETARString : QString();
    field->setToolTip(report.isEmpty() ? QString()
                                       : S("<qt>") + report.toHtmlEscaped() + S("</qt>"));
  });
}

void wNewCity::FitSkyField(const QString& text) {
  auto* field = Get<QPlainTextEdit>(S("efSkyConditions"));
  auto* bar = Get<QWidget>(S("ScrollBar1"));
  // The field is as wide as the icon above it, or as its widest line needs,
  // as far as the temperature column's right edge; its scroll bar stays
  // right beside it.
  const QRect icon = WindowBounds(Get<QWidget>(S("cObsIcon")));
  const QRect column = WindowBounds(Get<QWidget>(S("stTrend")));
  const QRect bounds = WindowBounds(field);
  const QRect barBounds = WindowBounds(bar);
  const QFontMetricsF metrics(field->font());
  qreal widest = 0;
  for (const QString& line : LinesOf(text)) widest = qMax(widest, metrics.horizontalAdvance(line));
  // The frame is what the field's width has beyond its viewport; with the document margin on both
  // sides it has to be added to the text's width, or the widest line would wrap.
  const int frame = field->width() - field->viewport()->width();
  const int needed = int(std::ceil(widest + 2 * field->document()->documentMargin())) + frame + 1;
  // The largest width that still lets gap and scroll bar end at the column's right edge; the + 1
  // makes up for QRect::right(), which is the last pixel inside the rectangle.
  const int widestField = column.right() + 1 - barBounds.width() - kSkyBarGap - icon.left();
  // With an icon 128 wide and room for 200, a need of 150 gives 150, 300 gives 200 and 90 gives
  // 128. The qMax keeps the upper bound from falling below the lower, which std::clamp doesn't
  // allow.
  const int width = std::clamp(needed, icon.width(), qMax(icon.width(), widestField));
  SetWindowBounds(field, QRect(icon.left(), bounds.top(), width, bounds.height()));
  SetWindowBounds(bar, QRect(icon.left() + width + kSkyBarGap, barBounds.top(), barBounds.width(),
                             barBounds.height()));
}

bool wNewCity::efSkyConditions_MouseDown(int, int) {
  return ErrorReport::Guarded(S("efSkyConditions:MouseDown"), false, [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    // Switches between 0 and 1; another stored value stays as it is and keeps showing the detailed
    // form.
    if (MyCity->SkyConditionsDisplay == 0)
      MyCity->SkyConditionsDisplay = 1;
    else if (MyCity->SkyConditionsDisplay == 1)
      MyCity->SkyConditionsDisplay = 0;
    UpdateSkyConditions();
    return true;
  });
}

void wNewCity::efSkyConditions_TextChange() {
  auto* field = Get<QPlainTextEdit>(S("efSkyConditions"));
  auto* bar = Get<QScrollBar>(S("ScrollBar1"));
  const qreal width = field->width() - 2 * field->document()->documentMargin();
  const int k = LastLineOf(field->toPlainText(), field->font(), width);
  if (k < 4) {
    bar->setVisible(false);
    return;
  }
  bar->setVisible(true);
  bar->setMinimum(0);
  bar->setMaximum(k - 3);
  bar->setValue(0);
}

void wNewCity::efSkyConditions_Open() {
  auto* field = Get<QPlainTextEdit>(S("efSkyConditions"));
  QPalette pal = field->palette();
  pal.setColor(QPalette::Base, QColor(0xE5, 0xE5, 0xE5));
  field->setPalette(pal);
}

void wNewCity::ScrollBar1_ValueChanged() {
  if (!MyCity) throw NilObjectException(S("the window has no city"));
  auto* field = Get<QPlainTextEdit>(S("efSkyConditions"));
  // A QPlainTextEdit scrolls by lines, so the bar's value can be used directly. The brief form is
  // held at the top.
  const int line =
      MyCity->SkyConditionsDisplay == 0 ? 0 : Get<QScrollBar>(S("ScrollBar1"))->value();
  field->verticalScrollBar()->setValue(line);
}

// ---- Conditions page values ----------------------------------------------------------

void wNewCity::UpdateCCTab() {
  ErrorReport::Guarded(S("wNewCity:UpdateCCTab"), [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    SetText(Control(S("stObsText")), MyCity->ObsText);
    UpdateSkyConditions();
    Get<QWidget>(S("cObsIcon"))->update();
    UpdateTemp();
    UpdateMinMax();
    // Has to come before UpdateWind, which reads the text of stWindChill back from the label.
    UpdateWindChill();
    UpdateWind();
    UpdateBarometer();
    UpdateDewPoint();
    UpdateVisibility();
    SetText(Control(S("stRH")), T::HumidityText(MyCity->RH));
  });
}

void wNewCity::UpdateTemp() {
  ErrorReport::Guarded(S("wNewCity:UpdateTemp"), [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    const T::TempTexts t = T::TemperatureTexts(MyCity->CurrentTemp, MyCity->CurrentTempUnit);
    SetText(Control(S("stTemp")), t.First);
    SetText(Control(S("stTemp2")), t.Second);
  });
}

void wNewCity::UpdateWindChill() {
  ErrorReport::Guarded(S("wNewCity:UpdateWindChill"), [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    const T::WindChillTexts t = T::WindChillText(MyCity->WindChill, MyCity->HeatIndex,
                                                 MyCity->CurrentTemp, MyCity->WindChillUnit);
    SetText(Control(S("stWindChillLabel")), t.Label);
    SetText(Control(S("stWindChill")), t.Value);
  });
}

void wNewCity::UpdateDewPoint() {
  ErrorReport::Guarded(S("wNewCity:UpdateDewPoint"), [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    SetText(Control(S("stDewPoint")),
            GlobalStuff::ReturnTempText(MyCity->DewPoint, MyCity->DewPointUnit));
  });
}

void wNewCity::UpdateBarometer() {
  ErrorReport::Guarded(S("wNewCity:UpdateBarometer"), [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    SetText(Control(S("stBarometer")),
            T::BarometerText(MyCity->Barometer, MyCity->BarometerUnit, MyCity->PressureTrend));
  });
}

void wNewCity::UpdateVisibility() {
  ErrorReport::Guarded(S("wNewCity:UpdateVisibility"), [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    SetText(Control(S("stVisibility")),
            T::VisibilityText(MyCity->Visibility, MyCity->VisibilityUnit));
  });
}

void wNewCity::UpdateWind() {
  ErrorReport::Guarded(S("wNewCity:UpdateWind"), [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    auto* label = Get<QLabel>(S("stWind"));
    // A line too wide for the label at its own size is drawn smaller, down
    // to the size of the status line, and only wraps when even that is too
    // wide.
    const int room = label->width() - 1;
    auto fitting = [&](const QString& text) {
      return FontToFit(m_windFont, text, room, kSmallestWindPixels);
    };
    // The wind chill text goes in as it stands on its label. The callback measures a text in the
    // font it would be drawn in, so a line that can be shrunk to fit counts as fitting; one too
    // wide even at kSmallestWindPixels reports more than room.
    const T::WindText w = T::MakeWindText(
        Text(Control(S("stWindChill"))), MyCity->WindSpeed, MyCity->GustSpeed, MyCity->WinDirection,
        MyCity->CardinalWindDirection, MyCity->WindUnit,
        [&](const QString& text) { return QFontMetrics(fitting(text)).horizontalAdvance(text); },
        room);
    // The unit comes back with the text and is stored, so the next click goes on from the unit
    // really shown.
    MyCity->WindUnit = w.Unit;
    label->setFont(fitting(w.Text));
    SetWindHeigth(w.Lines);
    SetText(label, w.Text);
  });
}

void wNewCity::SetWindHeigth(int lines) {
  ErrorReport::Guarded(S("wNewCity:SetWindHeigth"), [&] {
    const auto rows = T::WindRowsFor(lines);
    if (!rows) return;
    auto* wind = Get<QWidget>(S("stWind"));
    QRect b = WindowBounds(wind);
    b.setHeight(rows->WindHeight);
    SetWindowBounds(wind, b);
    // The rows keep their distance from the wind label, wherever the window
    // has put its content (a menu bar above it moves everything down).
    const int shift = b.top() - T::kWindTop;
    // Caption and value of a row share one top, which keeps them level. If the wind label stands
    // 20 pixels below kWindTop, these rows move down by 20 as well.
    const std::pair<const char*, int> tops[] = {
        {"StaticText7", rows->BarometerTop},  {"stBarometer", rows->BarometerTop},
        {"StaticText8", rows->DewPointTop},   {"stDewPoint", rows->DewPointTop},
        {"StaticText9", rows->HumidityTop},   {"stRH", rows->HumidityTop},
        {"StaticText4", rows->VisibilityTop}, {"stVisibility", rows->VisibilityTop}};
    for (const auto& [name, top] : tops) {
      auto* w = Get<QWidget>(S(name));
      const QRect r = WindowBounds(w);
      SetWindowBounds(w, QRect(r.left(), top + shift, r.width(), r.height()));
    }
  });
}

// ---- unit cycling ----------------------------------------------------------------------

bool wNewCity::stTemp_MouseDown(int, int) {
  return ErrorReport::Guarded(S("wNewCity:stTemp"), false, [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    // The minimum and maximum line, the float and both forecast pages are refreshed along with the
    // temperature, while wind chill and dew point keep units of their own.
    MyCity->CurrentTempUnit = T::NextTempUnit(MyCity->CurrentTempUnit);
    UpdateTemp();
    UpdateMinMax();
    GlobalStuff::UpdateFloat();
    UpdateFCSTTab();
    UpdateFCSTExtTab();
    return true;
  });
}

bool wNewCity::stWindChill_MouseDown(int, int) {
  return ErrorReport::Guarded(S("wNewCity:stWindChill"), false, [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    MyCity->WindChillUnit = T::NextThreeWayUnit(MyCity->WindChillUnit);
    UpdateWindChill();
    GlobalStuff::UpdateFloat();
    return true;
  });
}

bool wNewCity::stWind_MouseDown(int, int) {
  return ErrorReport::Guarded(S("wNewCity:stWind"), false, [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    MyCity->WindUnit = T::NextWindUnit(MyCity->WindUnit);
    UpdateWind();
    return true;
  });
}

bool wNewCity::stBarometer_MouseDown(int, int) {
  return ErrorReport::Guarded(S("wNewCity:stBarometer"), false, [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    MyCity->BarometerUnit = T::NextBarometerUnit(MyCity->BarometerUnit);
    UpdateBarometer();
    return true;
  });
}

bool wNewCity::stDewPoint_MouseDown(int, int) {
  return ErrorReport::Guarded(S("wNewCity:stDewPoint"), false, [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    MyCity->DewPointUnit = T::NextThreeWayUnit(MyCity->DewPointUnit);
    UpdateDewPoint();
    return true;
  });
}

bool wNewCity::stVisibility_MouseDown(int, int) {
  return ErrorReport::Guarded(S("wNewCity:stVisibility"), false, [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    MyCity->VisibilityUnit = T::NextVisibilityUnit(MyCity->VisibilityUnit);
    UpdateVisibility();
    return true;
  });
}

// ---- almanac -------------------------------------------------------------------------------

void wNewCity::UpdateAlmanac() {
  ErrorReport::Guarded(S("wNewCity:UpdateAlmanac"), [&] {
    const bool convert = GlobalStuff::UTCConvertOK;
    // While conversion is off the city is not read at all.
    if (convert && !MyCity) throw NilObjectException(S("the window has no city"));
    // The four phase labels share one size and font.
    const auto* phase = Get<QWidget>(S("stPhase1"));
    const QFontMetrics metrics(phase->font());
    const int room = phase->contentsRect().width();
    // With conversion off, a null sun time and empty units go in, and MyCity isn't touched. The
    // callback tells whether a line fits the width of a phase label, measured on stPhase1 for the
    // four of them.
    const T::Almanac a = T::AlmanacTexts(
        convert, convert ? MyCity->MySunTime.get() : nullptr,
        convert ? MyCity->SunTypeUnit : QString(), convert ? MyCity->SunTimeDescUnit : QString(),
        Date(), [&](const QString& line) { return metrics.horizontalAdvance(line) <= room; });
    if (a.Empty) {
      for (const char* name :
           {"stSunType", "stSunStart", "stSunEnd", "stSunTimeDesc", "stMoonLabel", "stMoonPercent",
            "stMoonRise", "stMoonSet", "stPhase1", "stPhase2", "stPhase3", "stPhase4"})
        SetText(Control(S(name)), QString());
      return;
    }
    if (a.SunTimeDesc) SetText(Control(S("stSunTimeDesc")), *a.SunTimeDesc);
    // SunStart and SunEnd are read on the strength of SunType being set, so AlmanacTexts has to
    // fill the three together. When they are unset, the labels keep the text they had.
    if (a.SunType) {
      SetText(Control(S("stSunType")), *a.SunType);
      SetText(Control(S("stSunStart")), *a.SunStart);
      SetText(Control(S("stSunEnd")), *a.SunEnd);
    }
    SetText(Control(S("stMoonLabel")), a.MoonLabel);
    SetText(Control(S("stMoonRise")), a.MoonRise);
    SetText(Control(S("stMoonSet")), a.MoonSet);
    SetText(Control(S("stMoonPercent")), a.MoonPercent);
    PaintMoon();
    for (int i = 0; i < 4; ++i)
      SetText(Control(S("stPhase") + QString::number(i + 1)), a.Phases.at(size_t(i)));
  });
}

bool wNewCity::stSunTimeDesc_MouseDown(int, int) {
  return ErrorReport::Guarded(S("wNewCity:stSunTimeDesc"), false, [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    MyCity->SunTimeDescUnit = T::NextSunTimeDesc(MyCity->SunTimeDescUnit);
    // This setting is followed by a recalculation in the city, while a new SunTypeUnit needs no
    // more than the labels redrawn.
    MyCity->RecalcSunData();
    return true;
  });
}

bool wNewCity::stSunType_MouseDown(int, int) {
  return ErrorReport::Guarded(S("wNewCity:stSunType"), false, [&] {
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    MyCity->SunTypeUnit = T::NextSunType(MyCity->SunTypeUnit);
    UpdateAlmanac();
    return true;
  });
}

// ---- observation icon and moon -------------------------------------------------------

void wNewCity::UpdateObsGraphic(QPainter* g) {
  ErrorReport::Guarded(S("wNewCity:UpdateObsGraphic"), [&] {
    if (!g) {
      Get<QWidget>(S("cObsIcon"))->update();
      return;
    }
    if (!MyCity) throw NilObjectException(S("the window has no city"));
    // A city without conditions is looked up as "NOAA", and an icon name that comes back empty or
    // as "NOAA" is drawn as "pQuestion", the rule the forecast icons follow too.
    const QString conditions =
        MyCity->FullConditions.isEmpty() ? S("NOAA") : MyCity->FullConditions;
    QString name =
        GlobalStuff::ReturnIcon(MyCity->DayCheckString, conditions, MyCity->DayCheckString);
    if (name.isEmpty() || txt::Equals(name, S("NOAA"))) name = S("pQuestion");
    const QImage picture = Resources::ConditionPicture(name, QSize(128, 128));
    if (picture.isNull()) throw NilObjectException(S("no picture ") + name);
    g->drawImage(0, 0, picture);
  });
}

void wNewCity::cObsIcon_Paint(QPainter& g) {
  ErrorReport::Guarded(S("wNewCity:cObsIcon"), [&] { UpdateObsGraphic(&g); });
}

void wNewCity::PaintMoon(QPainter* g) {
  ErrorReport::Guarded(S("wNewCity:PaintMoon"), [&] {
    // On another page the canvas is out of sight, so there is nothing to repaint; Qt paints it
    // when the page is shown again.
    if (Tabs()->Value() != CityWindowTable::Conditions) return;
    auto* canvas = Get<QWidget>(S("cMoonPhase"));
    if (!g) {
      canvas->update();
      return;
    }
    // The part from 8 to 92 on both axes, 84 pixels square, is scaled down to 61 x 61, which
    // leaves out what lies outside it. Without a picture the canvas is filled with grey.
    const QImage& moon = GlobalStuff::MoonPicture;
    if (!moon.isNull())
      g->drawImage(QRectF(0, 0, 61, 61), moon, QRectF(8, 8, 84, 84));
    else
      g->fillRect(0, 0, canvas->width(), canvas->height(), QColor(229, 229, 229));
  });
}

void wNewCity::cMoonPhase_Paint(QPainter& g) {
  ErrorReport::Guarded(S("wNewCity:cMoonPhase"), [&] { PaintMoon(&g); });
}

#pragma once
// The per-city weather window: a six-page tab panel (Conditions, Trend,
// Forecast, Ext. Forecast, Alerts, Images) over a frame with the Update Now
// button, the download-progress strip, the status line and the alert badge.
//
// The window is built from its description (CityWindowTable) and is only
// ever made by its city (cCity::CreateWindow, through
// Shell::MakeCityWindow). From then on the city
// refreshes it with update codes (UpdateTab); the window writes the user's
// choices (position, page, units, forms) back into the city.
//
// The frame and the Conditions page live in wNewCity.cpp; the other pages'
// methods live in their own sources (wNewCityPages.cpp until they are
// filled). Every method that the frame calls of a page is virtual so that a
// test can watch the calls.

#include "city/CityWindowInterface.h"
#include "city/TrendData.h"
#include "platform/Date.h"
#include "platform/WindowDescription.h"
#include "platform/gui/WindowBuilder.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class CWE;
class QPainter;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class cCity;

class wNewCity : public QWidget, public CityWindowInterface {
  Q_OBJECT
public:
  // Builds the window and its controls for `city` (hidden). The city is kept
  // alive while the window exists.
  explicit wNewCity(cCity& city, QWidget* parent = nullptr);
  ~wNewCity() override;

  // A new moon picture is in GlobalStuff::MoonPicture: every open city
  // window draws it now rather than at its next minute.
  static void RedrawMoonPictures();
  // The windows the preferences keep open are shown at start-up without
  // taking the focus, one after another, in the file's order. The last one
  // shown, once they are all there (null when none is still shown whole).
  static wNewCity* TakeLastShownAtStart();

  // ---- state ---------------------------------------------------------------------
  // The window's city: set at construction, never changed.
  cCity* MyCity = nullptr;
  // True while Init runs: moves store nothing, the trend unit buttons do
  // nothing.
  bool JustOpened = false;
  // The Images page's radar picture.
  QImage ThePicture;
  // The window's show and minimise listener.
  QPointer<CWE> MyCWE;
  // Fires just after each minute of the clock turns, so that the UTC clock
  // on the Images page changes with the minute (the city's timer ticks at
  // its own phase, and not at all while the city downloads).
  QTimer* UTCClockTimer = nullptr;

  // ---- controls ------------------------------------------------------------------
  const WindowBuilder::Controls& Registry() const { return m_controls; }
  // The control of that name (and array index); a missing control throws, as
  // a failed look-up by name does.
  QObject* Control(const QString& name, qint32 index = WindowDescription::kNotInArray) const;
  template <typename W>
  W* Get(const QString& name, qint32 index = WindowDescription::kNotInArray) const {
    return ControlAs<W>(Control(name, index), name);
  }
  WindowBuilder::TabPanel* Tabs() const;
  // Whether the controls of a page (CityWindowTable::Page) are made. The
  // Trend, forecast and Alerts pages are made when they first show, or when
  // one of their controls is asked for by name; until then an update of
  // their content waits and is applied as they are made.
  bool PageMade(int page) const;

  // ---- CityWindowInterface --------------------------------------------------------
  void Init() override;
  void UpdateTab(WindowUpdate code) override;
  void Show() override;
  void RepaintProgress() override;
  void SetStatusText(const QString& text) override;
  void UpdateCityDock() override;
  void RadarRefreshEnded() override;
  bool IsVisible() const override;
  bool IsCollapsed() const override;
  void Close() override;

  // ---- lifecycle ---------------------------------------------------------------------
  void Event_Open();
  void Event_Close();
  void Event_Moved();
  void Event_Activate();
  void tpCurrentConditions_Change();
  void bUpdateMe_Action();
  void UpdateMe();
  void AddMenuHandlers();
  // Selects the first row of a City Manager list whose column 0 equals
  // `title` (case ignored); nothing when none does.
  static void SelectCityRow(QTreeWidget* list, const QString& title);

  // ---- keys --------------------------------------------------------------------------
  // `key` is the key's text (the arrows are characters 28 to 31, Return 13,
  // Enter 3); `ctrl` tells whether Ctrl is held. True when taken.
  bool Event_KeyDown(const QString& key, bool ctrl);

  // ---- strip and status line ---------------------------------------------------------
  // Paints the strip on `g`, or asks the canvas to repaint when there is none.
  void PaintcUpdate(QPainter* g = nullptr);
  void cUpdate_Paint(QPainter& g);
  void UpdateStatusDate();
  bool stStatus_MouseDown(int x, int y);

  // ---- UTC clock -----------------------------------------------------------------------
  // Shows the clock (update code 94) and sets UTCClockTimer to the next turn
  // of the minute.
  void UTCClockTimer_Action();
  void ArmUTCClock();

  // ---- sky conditions ----------------------------------------------------------------
  void UpdateSkyConditions();
  bool efSkyConditions_MouseDown(int x, int y);
  void efSkyConditions_TextChange();
  void efSkyConditions_Open();
  void ScrollBar1_ValueChanged();

  // ---- Conditions page values ----------------------------------------------------
  void UpdateCCTab();
  void UpdateTemp();
  void UpdateWindChill();
  void UpdateDewPoint();
  void UpdateBarometer();
  void UpdateVisibility();
  void UpdateWind();
  void SetWindHeigth(int lines);

  // ---- unit cycling --------------------------------------------------------------------
  bool stTemp_MouseDown(int x, int y);
  bool stWindChill_MouseDown(int x, int y);
  bool stWind_MouseDown(int x, int y);
  bool stBarometer_MouseDown(int x, int y);
  bool stDewPoint_MouseDown(int x, int y);
  bool stVisibility_MouseDown(int x, int y);

  // ---- almanac -------------------------------------------------------------------------
  void UpdateAlmanac();
  bool stSunTimeDesc_MouseDown(int x, int y);
  bool stSunType_MouseDown(int x, int y);

  // ---- observation icon and moon ----------------------------------------------------
  // Draw on `g`, or ask their canvas to repaint when there is none.
  void UpdateObsGraphic(QPainter* g = nullptr);
  void cObsIcon_Paint(QPainter& g);
  virtual void PaintMoon(QPainter* g = nullptr);
  void cMoonPhase_Paint(QPainter& g);

  // ---- the other pages (wNewCityTrend/Forecast/Alerts/Images.cpp) ---------------
  // Images page
  Q_INVOKABLE virtual void MakeRadarList();
  virtual void UpdateRadarTab();
  virtual bool cRadar_MouseDown(int x, int y);
  virtual void cRadar_Paint(QPainter& g);
  // Draws ThePicture scaled to cRadar on `g`, or asks for a repaint.
  virtual void RefreshRadar(QPainter* g = nullptr);
  virtual void pmRadarType_Change();
  virtual void pbRadarRefresh_Action();
  virtual bool StaticText1_MouseDown(int x, int y);
  virtual void StaticText1_MouseEnter();
  virtual void StaticText1_MouseExit();
  // Sets the open radar viewer's (cCity::BigRadarPTR) title.
  virtual void RetitleRadarViewer(const QString& title);
  // Conditions page's minimum/maximum line
  virtual void UpdateMinMax();
  // Forecast and Ext. Forecast pages
  virtual void UpdateFCSTTab();
  virtual void UpdateFCSTExtTab();
  // Draws forecast icon `i` on `g`, or asks FIcon(i) to repaint.
  virtual void UpdateFCSTGraphic(int i, QPainter* g = nullptr);
  virtual void UpdateFCSTDescription(int i);
  virtual void UpdateAllFCSTGraphics();
  virtual void FIcon_Paint(int index, QPainter& g);
  virtual void FIcon_MouseEnter(int index);
  virtual void stFT_MouseEnter(int index);
  virtual void stFDesc_MouseEnter(int index);
  virtual void stFTemp1_MouseEnter(int index);
  virtual void stFTemp2_MouseEnter(int index);
  virtual bool efFFullDesc_KeyDown(const QString& key);
  virtual bool efFFullDesc2_KeyDown(const QString& key);
  // Trend page
  virtual void UpdateTrendTab();
  virtual void RefreshTrendTab();
  virtual void FillInTrendFields();
  virtual void lbTrendData_Open();
  virtual bool lbTrendData_CompareRows(int row1, int row2, int column, int& result);
  virtual void rbEnglish_Action();
  virtual void rbMetric_Action();
  // Alerts page
  virtual void UpdateAlerts();
  virtual void bbSpecialStmts_Action();
  virtual void bbThunderstorm_Action();
  virtual void bbTornado_Action();
  virtual void bbFlood_Action();
  virtual void UpdateStatements();
  virtual void UpdateTStorm();
  virtual void UpdateTornado();
  virtual void UpdateFlood();
  virtual bool cAlertPicture_MouseDown(int x, int y);
  virtual bool eWW_KeyDown(const QString& key);
  virtual QString EnglishDate(const Date& date);

  // ---- forecast cell arrays ------------------------------------------------------
  // The five control arrays of the forecast pages: members 0-4 stand on
  // Forecast, 5-9 on Ext. Forecast, member i showing period i. A member is
  // its base control with its array index, which every event of it passes
  // to the window's handler unchanged.
  template <typename Base> class ForecastCell : public Base {
  public:
    // Constructor(index): the member with that index, as the builder makes
    // every member of a window.
    ForecastCell(qint32 index, QWidget* parent) : Base(parent), Index(index) {}
    const qint32 Index;
  };
  // Each array's Constructor() makes a member from the array's template:
  // index 0 at member 0's place, size and text style; nothing in the program
  // makes one so.
  class FIcon : public ForecastCell<WindowBuilder::Canvas> {
  public:
    using ForecastCell::ForecastCell;
    explicit FIcon(QWidget* parent);
  };
  class stFT : public ForecastCell<WindowBuilder::StaticText> {
  public:
    using ForecastCell::ForecastCell;
    explicit stFT(QWidget* parent);
  };
  class stFDesc : public ForecastCell<WindowBuilder::StaticText> {
  public:
    using ForecastCell::ForecastCell;
    explicit stFDesc(QWidget* parent);
  };
  class stFTemp1 : public ForecastCell<WindowBuilder::StaticText> {
  public:
    using ForecastCell::ForecastCell;
    explicit stFTemp1(QWidget* parent);
  };
  class stFTemp2 : public ForecastCell<WindowBuilder::StaticText> {
  public:
    using ForecastCell::ForecastCell;
    explicit stFTemp2(QWidget* parent);
  };
  // Has the window builder make the five arrays' members of every city
  // window in their classes; done once, before the first window is built.
  static bool RegisterForecastCells();

protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  template <typename W> static W* ControlAs(QObject* control, const QString& name) {
    auto* w = dynamic_cast<W*>(control);
    if (!w) ThrowWrongKind(name);
    return w;
  }
  [[noreturn]] static void ThrowWrongKind(const QString& name);
  WindowBuilder::EventHandlers Handlers();
  // Where the window goes for a stored position: each axis on which the
  // title bar would land on no screen (or at 0 or less) becomes 50; none when
  // both would, for a window that has never been placed then cascades.
  std::optional<QPoint> PlaceFor(qint64 left, qint64 top) const;

  // ---- page helpers (wNewCityTrend/Forecast/Alerts/Images/RadarViewer.cpp) --------
  // Empties one forecast page (members `first` to `first` + 4 and its
  // full-text field) and fills it from the city's periods.
  void FillForecastPage(int first, const QString& field);
  // A statement button, set to open its menu at once and to stay pressed.
  QToolButton* StatementButton(const QString& name) const;
  // The heading of the button's chosen menu entry.
  QString ChosenStatement(QToolButton* button) const;
  // Shows the chosen statement of a kind (StatementTexts::Kind).
  void ShowStatement(int kind, const QString& location);
  // The picture of a radar file; none when it does not read as one.
  QImage RadarFilePicture(const QString& path);
  // The city's radar viewer: opened at `geometry` with ThePicture, fed a
  // new picture, brought to the front.
  bool OpenRadarViewer(const QRect& geometry);
  void FeedRadarViewer(const QImage& picture);
  void RaiseRadarViewer();

  // ---- Trend page helpers (wNewCityTrend.cpp) ----------------------------------------
  void SetTrendColumns();
  // Replaces the list's rows by the table's, with their English texts.
  void FillTrendRows(const QList<TrendEntry>& table);
  // Each row in the city's trend unit, through its entry of `table`.
  void RefreshTrendRows(const QList<TrendEntry>& table);
  void SetTrendUnitButtons();
  // The Trend page has just been made; `due`: an update waited for it.
  void TrendPageMade(bool due);

  // ---- Alerts page helpers (wNewCityAlerts.cpp) --------------------------------------
  // The statement menus as a window opens: one "No ..." entry each.
  void SetOpeningMenus();
  // Each kind's statement entries, in menu order and in the order the page
  // fills the kinds (special, tornado, thunderstorm, flood).
  using AlertEntries = std::array<QStringList, 4>;
  AlertEntries ReadAlertEntries() const;
  // Empties the statement menus and enables their buttons; then, given the
  // entries of an update with converted times, fills the menus, counts and
  // kind icons from them. Without (times not converted), the counts and
  // icons stay as they are.
  void FillAlerts(const AlertEntries* entries);
  // The Alerts page has just been made; `due`: an update waited for it.
  void AlertsPageMade(bool due);

  // Sizes the sky field for `text` in its font and keeps its scroll bar
  // beside it.
  void FitSkyField(const QString& text);

  // Makes the controls of a page not made yet and brings it up to date.
  void MakePage(int page);
  // True (and the page's content marked as due) when the page is not made:
  // its update then waits until it is.
  bool UpdateWaits(int page);

  // How far inside the tab panel's right edge the widened wind label ends,
  // the smallest pixel size it draws a long wind at, and the gap between the
  // sky field and its scroll bar.
  static constexpr int kPageInset = 3;
  static constexpr int kSmallestWindPixels = 9;
  static constexpr int kSkyBarGap = 1;
  // The wind label's own font, as its table gives it.
  QFont m_windFont;

  std::shared_ptr<cCity> m_keepCity;
  WindowBuilder::Controls m_controls;
  // Pages whose controls are not made yet, and of those the ones whose
  // content was updated meanwhile (one bit per page).
  unsigned m_pagesToMake = 0;
  unsigned m_pagesDue = 0;
  // The last table with rows that an update gave the Trend page before it
  // was made (shared with the city's while that keeps it).
  QList<TrendEntry> m_trendTableDue;
  // The Alerts page's waiting update: whether times were converted at the
  // last one, and the entries the last converted one read (what its counts
  // and, when it was the last, its menus show).
  bool m_alertsConvertedDue = false;
  std::optional<AlertEntries> m_alertEntriesDue;
  bool m_closing = false;
  // The trend list's rows by the row number the list gave each when it was
  // added (what CompareRows names), whatever the sort has done since.
  QList<QTreeWidgetItem*> m_trendRows;
  // The last radar file read: the page reads it again only when it changed.
  struct RadarFileCache {
    QString Path;
    qint64 Size = -1;
    QDateTime Modified;
    QImage Picture;
  } m_radarCache;
};

/*
 * Builds the fixed description of the city window: its layout settings and 126 controls, each with
 * its class, settings, event handler names and pictures. Two functions list the controls as
 * numbered rows, where a row states only its differences from the settings its class starts with.
 * Make() without arguments puts the rows in number order and drops the numbers. Description() runs
 * it on the first call and returns the same object from then on. The PageOf functions read the
 * finished settings back to tell which tab page holds a control.
 */
#include "citywindow/CityWindowTable.h"

#include <algorithm>
#include <utility>

using namespace WindowDescription;

namespace CityWindowTable {

namespace {

using CC = ControlClass;

// TabPanelIndex of each page: the page's value plus one; 0 is the frame.
enum Where { Frame = 0, PConditions, PTrend, PForecast, PExtForecast, PAlerts, PImages };

// Written into InitialParent for controls on a page and compared again in PageOf, so it must stay
// equal to the name spelled out in row 5, the tab panel itself.
const QString kPanel = QStringLiteral("tpCurrentConditions");
// Separates the entries of the tab definition and of the radar popup's initial value.
const QChar CR = QLatin1Char('\r');
// Separates the cells within one row; the trend list's seven headings are joined with it so that
// they form a single heading row.
const QChar TAB = QLatin1Char('\t');

// The settings every control of a class starts from, in blob order: the
// style flags and data fields where the class has them.
Settings ClassDefaults(CC cls) {
  // Appended last by the classes that use it. Canvas takes neither this nor the data fields.
  const Settings style = {{"Italic", false}, {"Underline", false}};
  const Settings data = {{"DataSource", ""}, {"DataField", ""}};
  switch (cls) {
  case CC::Canvas:
    return {{"UseFocusRing", true},
            {"AcceptFocus", false},
            {"AcceptTabs", false},
            {"EraseBackground", true}};
  case CC::StaticText:
    return Settings{{"Text", ""},         {"TextAlign", 0},       {"TextColor", Rgb(0x000000)},
                    {"MultiLine", false}, {"TextFont", "System"}, {"TextSize", 11},
                    {"Bold", false}} +
           style + data;
  // Caption and TextSize have no default here, so a push button's row has to give both, as
  // bUpdateMe and pbRadarRefresh do.
  case CC::PushButton:
    return Settings{
               {"Default", false}, {"Cancel", false}, {"TextFont", "System"}, {"Bold", false}} +
           style;
  // These defaults describe a scrolling, read-only text display. None of the four edit fields
  // changes ReadOnly, so a field meant for typing would have to set it to false in its own row.
  case CC::EditField:
    return Settings{{"Border", true},
                    {"MultiLine", true},
                    {"ScrollBarHorizontal", false},
                    {"ScrollBarVertical", true},
                    {"Styled", false},
                    {"Password", false},
                    {"UseFocusRing", true},
                    {"TextColor", Rgb(0x000000)},
                    {"BackColor", Rgb(0xFFFFFF)},
                    {"Format", ""},
                    {"TextFont", "System"},
                    {"TextSize", 12},
                    {"Bold", false},
                    {"Text", ""},
                    {"Mask", ""},
                    {"ReadOnly", true},
                    {"LimitText", 0},
                    {"AcceptTabs", false},
                    {"Alignment", 0}} +
           style + data;
  case CC::TabPanel:
    // A tab panel sets its own Enabled, not the one every control has.
    return Settings{{"Enabled", true}, {"TextFont", "System"}, {"Bold", false}} + style;
  // The four bevel buttons are the alert buttons: the caption stays empty and the picture comes
  // from Icon(). Their rows also turn Enabled off, so they start disabled.
  case CC::BevelButton:
    return Settings{{"Caption", ""},         {"CaptionAlign", 3},
                    {"CaptionPlacement", 4}, {"CaptionDelta", 0},
                    {"IconAlign", 1},        {"IconDX", 0},
                    {"IconDY", 0},           {"Bevel", 2},
                    {"HasMenu", 1},          {"Value", false},
                    {"MenuValue", 0},        {"ButtonType", 2},
                    {"AcceptFocus", false},  {"TextFont", "Charcoal"},
                    {"TextSize", 10},        {"Bold", true}} +
           style;
  case CC::RadioButton:
    return Settings{{"TextFont", "System"}, {"Bold", false}, {"Value", false}} + style;
  case CC::PopupMenu:
  case CC::Listbox:
    return Settings{{"TextFont", "System"}, {"Bold", false}} + style + data;
  // Separator, ScrollBar and ChasingArrows end up here and get just the settings common to all
  // controls. ScrollBar1 therefore spells out its range and steps in its own row.
  default:
    return {};
  }
}

// Number is the control's place in the creation order. It serves the sort in Make() and does not
// reach the finished description, so rows can be grouped by page in the source whatever their
// numbers.
struct Row {
  int Number;
  ControlDescription D;
};

// Assembles one control in layers: common settings, class defaults, the row's changes, then the
// parent. The order matters, because changes has to be merged after both sets of defaults to have
// something to override. It may name a setting already present, such as Visible, or one the
// defaults lack, such as Caption.
ControlDescription Make(CC cls, const QString& declared, const QString& name, qint32 index,
                        Where page, int left, int top, int width, int height,
                        const Settings& changes, const QStringList& events,
                        const QList<PictureAssignment>& pictures = {}) {
  ControlDescription d;
  d.Class = cls;
  d.DeclaredClass = declared;
  d.Name = name;
  d.Index = index;
  d.Pictures = pictures;
  Settings s = {{"Name", name},
                {"Index", index},
                {"Left", left},
                {"Top", top},
                {"Width", width},
                {"Height", height},
                {"LockLeft", false},
                {"LockTop", false},
                {"LockRight", false},
                {"LockBottom", false},
                {"TabPanelIndex", qint32(page)},
                {"Visible", true},
                {"HelpTag", ""},
                {"AutoDeactivate", true}};
  // The tab panel's class defaults begin with their own Enabled, so adding the common one as well
  // would put the setting in the list twice.
  if (cls != CC::TabPanel) s.append({"Enabled", true});
  s += ClassDefaults(cls);
  s = Merge(s, changes);
  // Derived from the page and added after the merge, so it closes the list and a row need not
  // state it. Frame controls get an empty parent; that includes the tab panel, which would
  // otherwise be its own parent.
  s.append({"InitialParent", page == Frame ? QString() : kPanel});
  d.Values = s;
  // The handler name is the control's name, an underscore and the event, for example cRadar_Paint.
  // The index is not part of it, so all ten FIcon members name the same handler, FIcon_Paint, and
  // have to be told apart by Index.
  for (const QString& e : events) d.Events.append({e, name + QLatin1Char('_') + e});
  return d;
}

// A plain control, and an array member of a class the window declares.
Row C(int number, CC cls, const char* name, Where page, int l, int t, int w, int h,
      const Settings& changes = {}, const QStringList& events = {},
      const QList<PictureAssignment>& pictures = {}) {
  // The empty declared class and kNotInArray mark a control that stands alone; PageOf by name must
  // be given that same index to find it.
  return {number, Make(cls, QString(), QString::fromLatin1(name), kNotInArray, page, l, t, w, h,
                       changes, events, pictures)};
}

Row A(int number, CC cls, const char* name, qint32 index, Where page, int l, int t, int w, int h,
      const Settings& changes, const QStringList& events) {
  // For an array member one name serves as both the control's name and its declared class, so
  // members of an array differ in index, place and settings but not in name.
  const QString n = QString::fromLatin1(name);
  return {number, Make(cls, n, n, index, page, l, t, w, h, changes, events)};
}

QString Lines(const QStringList& items, QChar separator = CR) { return items.join(separator); }

// The picture is recorded by name under the property it belongs to, apart from the ordinary
// settings. Canvases with a backdrop list no Paint event; the others, such as cObsIcon, list Paint
// instead.
QList<PictureAssignment> Backdrop(const char* picture) {
  return {{QStringLiteral("Backdrop"), QString::fromLatin1(picture)}};
}
QList<PictureAssignment> Icon(const char* picture) {
  return {{QStringLiteral("Icon"), QString::fromLatin1(picture)}};
}

// Sets the help text and nothing more. A row that should react to the click has to list MouseDown
// among its events too.
const Setting kUnits = {"HelpTag", "Click to change units"};
const Setting kCentre = {"TextAlign", 1};
const Setting kRight = {"TextAlign", 2};
const Setting kMulti = {"MultiLine", true};
const Setting kNA = {"Text", "N/A"};

// The minimum, maximum and starting sizes are all 492 by 345 and Resizeable is false, so the
// window has one fixed size. The controls' coordinates are laid out for it: to change the size,
// change all three pairs and go through the rows as well.
Settings Layout() {
  return {{"Placement", 0},
          {"Width", 492},
          {"Height", 345},
          {"MinWidth", 492},
          {"MinHeight", 345},
          {"MaxWidth", 492},
          {"MaxHeight", 345},
          {"Frame", 0},
          {"Composite", false},
          {"HasBackColor", false},
          {"BackColor", Rgb(0xFFFFFF)},
          {"Title", "New City"},
          {"Visible", true},
          {"FullScreen", false},
          {"MenuBarVisible", true},
          {"CloseButton", true},
          {"Resizeable", false},
          {"LiveResize", false},
          {"MaximizeButton", false},
          {"MinimizeButton", true},
          {"BalloonHelp", ""},
          {"MacProcId", 0}};
}

// Positions count from the window's corner, not from the tab panel. The panel covers 12 to 306
// from the top (12 + 294), so the frame's button and status line start below it at 318 and 320. On
// the Conditions page the readings step down by 22 (72, 94, 116 and so on), with labels ending at
// 263 + 64 = 327 and values starting at 332. Rows 44, 60 to 62, 125 and 126 belong here by page
// although their numbers come later.
QList<Row> FrameAndConditions() {
  const QStringList md = {QStringLiteral("MouseDown")};
  return {
      C(1, CC::Canvas, "cAlertPicture", Frame, 7, 7, 16, 16, {{"Visible", false}}, md,
        Backdrop("caution")),
      C(2, CC::PushButton, "bUpdateMe", Frame, 394, 318, 88, 21,
        {{"Caption", "Update Now"}, {"TextSize", 11}}, {QStringLiteral("Action")}),
      C(3, CC::StaticText, "stStatus", Frame, 131, 320, 228, 15,
        {{"TextColor", Rgb(0x555555)}, {"TextSize", 9}}, md),
      C(4, CC::Canvas, "cUpdate", Frame, 12, 321, 106, 12, {}, {QStringLiteral("Paint")}),
      C(5, CC::TabPanel, "tpCurrentConditions", Frame, 6, 12, 479, 294,
        {{"Facing", 0},
         {"TabDefinition", Lines({QStringLiteral("Conditions"), QStringLiteral("Trend"),
                                  QStringLiteral("Forecast"), QStringLiteral("Ext. Forecast"),
                                  QStringLiteral("Alerts"), QStringLiteral("Images")})},
         {"SmallTabs", true},
         {"Value", 0},
         {"TextSize", 10}},
        {QStringLiteral("Change")}),
      C(6, CC::StaticText, "StaticText2", PConditions, 158, 50, 58, 15,
        {{"Text", "Observed:"}, {"TextFont", "Charcoal"}}),
      C(7, CC::StaticText, "stWindChillLabel", PConditions, 263, 72, 64, 15,
        {{"Text", "Wind Chill:"}, kRight}),
      C(8, CC::StaticText, "StaticText6", PConditions, 263, 94, 64, 15,
        {{"Text", "Wind:"}, kRight}),
      C(9, CC::StaticText, "StaticText7", PConditions, 263, 116, 64, 15,
        {{"Text", "Barometer:"}, kRight}),
      C(10, CC::StaticText, "StaticText8", PConditions, 263, 138, 64, 15,
        {{"Text", "Dewpoint:"}, kRight}),
      C(11, CC::StaticText, "StaticText9", PConditions, 263, 160, 64, 15,
        {{"Text", "Humidity:"}, kRight}),
      C(12, CC::StaticText, "stObsText", PConditions, 218, 50, 254, 15,
        {{"Text", "No Data Loaded"}, {"TextColor", Rgb(0xED181E)}, {"TextFont", "Charcoal"}}),
      C(13, CC::StaticText, "stTemp", PConditions, 158, 101, 92, 30,
        {kCentre, kUnits, {"TextSize", 24}}, md),
      C(14, CC::StaticText, "stWindChill", PConditions, 332, 72, 140, 15, {kNA, kUnits}, md),
      C(15, CC::StaticText, "stWind", PConditions, 332, 94, 140, 15, {kNA, kMulti, kUnits}, md),
      C(16, CC::StaticText, "stBarometer", PConditions, 332, 116, 140, 15, {kNA, kUnits}, md),
      C(17, CC::StaticText, "stDewPoint", PConditions, 332, 138, 140, 15, {kNA, kUnits}, md),
      C(18, CC::StaticText, "stRH", PConditions, 332, 160, 140, 15, {kNA, kUnits}),
      C(19, CC::Canvas, "cObsIcon", PConditions, 23, 51, 128, 128, {}, {QStringLiteral("Paint")}),
      C(20, CC::Separator, "Separator1", PConditions, 7, 231, 477, 4),
      C(21, CC::StaticText, "stSunTimeDesc", PConditions, 15, 285, 100, 12,
        {kCentre, {"HelpTag", "Click to change time reference"}, {"TextSize", 10}}, md),
      C(22, CC::StaticText, "stSunType", PConditions, 15, 238, 100, 12,
        {kCentre, {"HelpTag", "Click to see more Solar data"}, {"TextSize", 10}, {"Bold", true}},
        md),
      C(23, CC::StaticText, "stSunStart", PConditions, 15, 254, 100, 12,
        {kCentre, {"TextSize", 10}}),
      C(24, CC::StaticText, "stSunEnd", PConditions, 15, 269, 100, 12, {kCentre, {"TextSize", 10}}),
      C(25, CC::StaticText, "stMoonLabel", PConditions, 131, 238, 100, 12,
        {kCentre, {"TextSize", 10}, {"Bold", true}}),
      C(26, CC::StaticText, "stMoonRise", PConditions, 131, 254, 100, 12,
        {kCentre, {"TextSize", 10}}),
      C(27, CC::StaticText, "stMoonSet", PConditions, 131, 269, 100, 12,
        {kCentre, {"TextSize", 10}}),
      C(28, CC::Canvas, "cMoonPhase", PConditions, 240, 238, 61, 61, {}, {QStringLiteral("Paint")}),
      C(29, CC::StaticText, "stPhase1", PConditions, 312, 238, 157, 12, {{"TextSize", 10}}),
      C(30, CC::StaticText, "stPhase2", PConditions, 312, 254, 157, 12, {{"TextSize", 10}}),
      C(31, CC::StaticText, "stPhase3", PConditions, 312, 269, 157, 12, {{"TextSize", 10}}),
      C(32, CC::StaticText, "stPhase4", PConditions, 312, 285, 157, 12, {{"TextSize", 10}}),
      C(33, CC::StaticText, "stMoonPercent", PConditions, 131, 285, 100, 12,
        {kCentre, {"TextSize", 10}}),
      C(44, CC::StaticText, "stTrend", PConditions, 158, 154, 92, 32, {kCentre, kMulti}),
      C(60, CC::StaticText, "stTemp2", PConditions, 158, 134, 92, 16,
        {kCentre, kMulti, kUnits, {"TextSize", 12}}),
      C(61, CC::StaticText, "StaticText4", PConditions, 263, 182, 64, 15,
        {{"Text", "Visibility:"}, kRight}),
      C(62, CC::StaticText, "stVisibility", PConditions, 332, 182, 140, 15, {kNA, kUnits}, md),
      C(125, CC::EditField, "efSkyConditions", PConditions, 23, 182, 128, 48,
        {{"Border", false},
         {"ScrollBarVertical", false},
         {"UseFocusRing", false},
         {"TextFont", "Charcole"},
         {"Alignment", 2}},
        {QStringLiteral("TextChange"), QStringLiteral("Open"), md.first()}),
      C(126, CC::ScrollBar, "ScrollBar1", PConditions, 152, 182, 10, 48,
        {{"Visible", false},
         {"Minimum", 0},
         {"Value", 0},
         {"Maximum", 6},
         {"LineStep", 1},
         {"PageStep", 1},
         {"LiveScroll", true},
         {"AcceptFocus", false}},
        {QStringLiteral("ValueChanged")}),
  };
}

// The listed rows cover the single controls of the other five pages; the loop at the end adds the
// 50 forecast cells. In the trend list, the number of widths, the number of headings and
// ColumnCount must agree at seven. The last column, Index, has width 0 and so takes up no room.
QList<Row> OtherPages() {
  const QStringList action = {QStringLiteral("Action")};
  const QStringList enter = {QStringLiteral("MouseEnter")};
  const QStringList icon = {QStringLiteral("MouseEnter"), QStringLiteral("Paint")};
  const Settings cell = {kCentre, kMulti};
  const Settings temp = {kCentre};
  // Shared by the four alert counters, which start hidden like the caution pictures below them.
  // Each pair stands 6 pixels to the right of its button: bbThunderstorm ends at 143 + 56 = 199,
  // and its counter and picture start at 205.
  const Settings count = {{"Text", "0"}, kCentre, {"Visible", false}, {"TextSize", 12}};
  QList<Row> rows = {
      C(34, CC::BevelButton, "bbSpecialStmts", PAlerts, 18, 49, 56, 56,
        {{"LockLeft", true},
         {"HelpTag", "Special Weather Statements"},
         {"Enabled", false},
         {"CaptionAlign", 1}},
        action, Icon("newsevere")),
      C(35, CC::BevelButton, "bbThunderstorm", PAlerts, 143, 49, 56, 56,
        {{"LockLeft", true}, {"HelpTag", "Thunderstorm Watches and Warnings"}, {"Enabled", false}},
        action, Icon("NewThunder")),
      C(36, CC::StaticText, "stWWDate", PAlerts, 18, 108, 455, 17,
        {{"TextColor", Rgb(0xED181E)}, {"TextFont", "Charcoal"}}),
      C(37, CC::BevelButton, "bbTornado", PAlerts, 274, 49, 56, 56,
        {{"HelpTag", "Tornado Watches and Warnings"}, {"Enabled", false}}, action,
        Icon("newTornado")),
      C(38, CC::BevelButton, "bbFlood", PAlerts, 401, 49, 56, 56,
        {{"HelpTag", "Flood Statements"}, {"Enabled", false}}, action, Icon("newflood")),
      C(39, CC::EditField, "eWW", PAlerts, 11, 127, 468, 171,
        {{"TextFont", "Charcoal"}, {"TextSize", 11}}, {QStringLiteral("KeyDown")}),
      C(40, CC::Canvas, "cRadar", PImages, 127, 45, 346, 252,
        {{"HelpTag", "Click to enlarge picture"}},
        {QStringLiteral("MouseDown"), QStringLiteral("Paint")}),
      C(41, CC::PopupMenu, "pmRadarType", PImages, 13, 65, 110, 20,
        {{"InitialValue",
          Lines({QStringLiteral("None"), QStringLiteral("Base - Short"),
                 QStringLiteral("Base - Long"), QStringLiteral("Composite Reflectivity"),
                 QStringLiteral("Storm Velocity"), QStringLiteral("Base Velocity"),
                 QStringLiteral("One Hour Rainfall"), QStringLiteral("Storm Rainfall")})},
         {"ListIndex", 0},
         {"TextSize", 10}},
        {QStringLiteral("Change")}),
      C(42, CC::StaticText, "StaticText10", PImages, 11, 45, 108, 18,
        {{"Text", "Image"}, kCentre, {"TextSize", 12}}),
      C(43, CC::StaticText, "stUTCOnRadar", PImages, 13, 131, 110, 70,
        {{"Text", "Label:"}, kCentre, kMulti, {"AutoDeactivate", false}, {"TextSize", 12}}),
      C(45, CC::Listbox, "lbTrendData", PTrend, 16, 111, 448, 168,
        {{"AutoDeactivate", false},
         {"ColumnCount", 7},
         {"ColumnWidths", "100,50,50,60,60,114,0"},
         {"HasHeading", true},
         {"UseFocusRing", false},
         {"InitialValue",
          Lines({QStringLiteral("Time"), QStringLiteral("Temp"), QStringLiteral("Dew"),
                 QStringLiteral("Baro."), QStringLiteral("Wind"), QStringLiteral("Weather"),
                 QStringLiteral("Index")},
                TAB)},
         {"HeadingIndex", -1},
         {"ScrollBarHorizontal", false},
         {"ScrollBarVertical", true},
         {"GridLinesHorizontal", 0},
         {"GridLinesVertical", 0},
         {"DefaultRowHeight", -1},
         {"_ScrollWidth", -1},
         {"_ScrollOffset", 0},
         {"TextSize", 11},
         {"Hierarchical", false},
         {"EnableDrag", false},
         {"EnableDragReorder", false},
         {"RequiresSelection", false},
         {"SelectionType", 0},
         {"ColumnsResizable", true},
         {"AutoHideScrollbars", true}},
        {QStringLiteral("CompareRows"), QStringLiteral("Open")}),
      C(46, CC::RadioButton, "rbEnglish", PTrend, 16, 282, 60, 18,
        {{"Caption", "English"}, {"TextSize", 9}}, action),
      C(47, CC::RadioButton, "rbMetric", PTrend, 80, 282, 60, 18,
        {{"Caption", "Metric"}, {"TextSize", 9}}, action),
      C(48, CC::StaticText, "stTrend6Min", PTrend, 16, 45, 70, 11),
      C(49, CC::StaticText, "stTrend6Max", PTrend, 16, 61, 70, 11),
      C(50, CC::StaticText, "stTrend24Min", PTrend, 16, 77, 70, 11),
      C(51, CC::StaticText, "stTrend24Max", PTrend, 16, 92, 70, 11),
      C(52, CC::StaticText, "stTrend6Date", PTrend, 88, 52, 150, 13),
      C(53, CC::StaticText, "stTrend24Date", PTrend, 88, 84, 160, 13),
      C(54, CC::StaticText, "StaticText16", PTrend, 253, 45, 210, 13,
        {{"Text", "Precipitation Trend"}, kCentre}),
      C(55, CC::StaticText, "stTrendRain3", PTrend, 253, 61, 210, 13,
        {{"Text", "Waiting to download"}}),
      C(56, CC::StaticText, "stTrendRain6", PTrend, 253, 77, 210, 13),
      C(57, CC::StaticText, "stTrendRain24", PTrend, 253, 92, 210, 13),
      C(58, CC::Separator, "Separator2", PTrend, 14, 72, 217, 4),
      C(59, CC::StaticText, "StaticText1", PImages, 15, 214, 101, 54,
        {{"Text", "Click here for radar info on the internet"},
         kCentre,
         {"TextColor", Rgb(0x1822CD)},
         kMulti,
         {"TextSize", 12}},
        {QStringLiteral("MouseDown"), QStringLiteral("MouseExit"), QStringLiteral("MouseEnter")}),
      C(70, CC::EditField, "efFFullDesc", PForecast, 15, 211, 460, 90, {},
        {QStringLiteral("KeyDown")}),
      C(96, CC::EditField, "efFFullDesc2", PExtForecast, 15, 211, 460, 90, {},
        {QStringLiteral("KeyDown")}),
      C(115, CC::Canvas, "cAlertSpecial", PAlerts, 80, 89, 16, 16, {{"Visible", false}}, {},
        Backdrop("caution")),
      C(116, CC::Canvas, "cAlertTStorm", PAlerts, 205, 89, 16, 16, {{"Visible", false}}, {},
        Backdrop("caution")),
      C(117, CC::Canvas, "cAlertTornado", PAlerts, 336, 89, 16, 16, {{"Visible", false}}, {},
        Backdrop("caution")),
      C(118, CC::Canvas, "cAlertFlood", PAlerts, 463, 89, 16, 16, {{"Visible", false}}, {},
        Backdrop("caution")),
      C(119, CC::StaticText, "stSpecialCount", PAlerts, 80, 71, 16, 16, count),
      C(120, CC::StaticText, "stTStormCount", PAlerts, 205, 71, 16, 16, count),
      C(121, CC::StaticText, "stTornadoCount", PAlerts, 336, 71, 16, 16, count),
      C(122, CC::StaticText, "stFloodCount", PAlerts, 463, 71, 16, 16, count),
      C(123, CC::PushButton, "pbRadarRefresh", PImages, 51, 94, 69, 20,
        {{"Caption", "Refresh"}, {"TextSize", 12}}, action),
      C(124, CC::ChasingArrows, "caRadarTab", PImages, 17, 97, 16, 16, {{"Visible", false}}),
  };

  // The forecast arrays: five columns of five cells per page, members 0-4 on
  // Forecast and 5-9 on Ext. Forecast, created interleaved as numbered here.
  const int lefts[5] = {33, 123, 212, 302, 392};
  // The creation numbers of the five cells that make up one forecast column.
  struct Numbers {
    int FIcon, stFT, stFDesc, stFTemp1, stFTemp2;
  };
  // No simple formula gives these numbers. The icons take 63 to 67, then stFT and stFDesc of
  // column 0 take 68 and 69, and 70 belongs to efFFullDesc, so stFT goes on at 71. Together with
  // the single rows they must use each number once.
  const Numbers forecast[5] = {{63, 68, 69, 79, 80},
                               {64, 71, 75, 81, 85},
                               {65, 72, 76, 82, 86},
                               {66, 73, 77, 83, 87},
                               {67, 74, 78, 84, 88}};
  // Same pattern as above, 26 higher, with 96 left out for efFFullDesc2.
  const Numbers extended[5] = {{89, 94, 95, 105, 106},
                               {90, 97, 101, 107, 111},
                               {91, 98, 102, 108, 112},
                               {92, 99, 103, 109, 113},
                               {93, 100, 104, 110, 114}};
  for (int page = 0; page < 2; ++page) {
    const Where where = page == 0 ? PForecast : PExtForecast;
    for (int column = 0; column < 5; ++column) {
      const Numbers& n = page == 0 ? forecast[column] : extended[column];
      // Members run on across the two pages: column 2 is member 2 on Forecast and 1 * 5 + 2 = 7 on
      // Ext. Forecast.
      const qint32 index = page * 5 + column;
      const int left = lefts[column];
      // One member alone among the short texts uses the small system font.
      const Settings desc =
          index == 1 ? cell + Settings{{"TextFont", "SmallSystem"}, {"TextSize", 0}} : cell;
      rows.append(A(n.FIcon, CC::Canvas, "FIcon", index, where, left, 75, 64, 64, {}, icon));
      rows.append(A(n.stFT, CC::StaticText, "stFT", index, where, left, 46, 64, 31, cell, enter));
      rows.append(
          A(n.stFDesc, CC::StaticText, "stFDesc", index, where, left, 141, 64, 39, desc, enter));
      rows.append(
          A(n.stFTemp1, CC::StaticText, "stFTemp1", index, where, left, 181, 64, 13, temp, enter));
      rows.append(
          A(n.stFTemp2, CC::StaticText, "stFTemp2", index, where, left, 196, 64, 13, temp, enter));
    }
  }
  return rows;
}

// The return type is written in full because in this namespace Description is also the name of a
// function.
WindowDescription::Description Make() {
  QList<Row> rows = FrameAndConditions() + OtherPages();
  // Brings the rows into creation order, so that control number n lands at position n - 1 of the
  // list. This holds while the numbers run from 1 to 126 without gaps or repeats. Two rows with
  // the same number would keep their source order, and the controls after them would shift.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.Number < b.Number; });
  WindowDescription::Description d;
  d.Layout = Layout();
  // The rows are a local list that is not used again, so their contents are moved out instead of
  // copied.
  for (Row& r : rows) d.Controls.append(std::move(r.D));
  return d;
}

} // namespace

// The local static is built once, even when several threads make the first call together, and the
// reference stays valid until the program ends. Building it uses the constants at the top of this
// file, so the first call must not come from another file's static initialiser, which may run
// before they are set.
const WindowDescription::Description& Description() {
  static const WindowDescription::Description description = Make();
  return description;
}

// Gives the page as the tab panel's value, counted from 0, or -1 for a control outside the panel.
// TabPanelIndex is one higher: cRadar stores 6 and yields 5, the position of Images in the tab
// definition. The enum Where and that definition must therefore keep the same page order.
int PageOf(const ControlDescription& control) {
  const Value* parent = Find(control.Values, QStringLiteral("InitialParent"));
  const Value* page = Find(control.Values, QStringLiteral("TabPanelIndex"));
  // The null tests come before the values are used. The parent decides first, so a frame control
  // returns -1 here and its index of 0 is never converted.
  if (!parent || parent->Text() != kPanel || !page) return -1;
  return page->Int() - 1;
}

// Searches the list from the start for a match on both name and index, since array members share a
// name: FIcon with index 7 gives 3, the Ext. Forecast page. An unknown name or a wrong index gives
// -1, the same answer as for a frame control, so the caller cannot tell these cases apart.
int PageOf(const QString& name, qint32 index) {
  for (const ControlDescription& d : Description().Controls)
    if (d.Name == name && d.Index == index) return PageOf(d);
  return -1;
}

} // namespace CityWindowTable

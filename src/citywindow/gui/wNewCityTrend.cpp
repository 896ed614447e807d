// The Trend page (its list, unit buttons and summary lines) and the
// Conditions page's minimum/maximum line.

#include "citywindow/gui/wNewCity.h"

#include "city/TrendData.h"
#include "city/cCity.h"
#include "citywindow/CityWindowTable.h"
#include "citywindow/TrendTexts.h"
#include "platform/ErrorReport.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <array>
#include <utility>

using WindowBuilder::Listbox;

namespace {

QString S(const char* text) { return QString::fromLatin1(text); }

// The list's last sort: its column plus 1 (0: none) and its direction.
constexpr const char* kSortedColumn = "stratovaneSortedColumn";
constexpr const char* kSortedAscending = "stratovaneSortedAscending";

// Cells that line up on their decimal point: the patterns write a fixed
// number of decimals, so right alignment with the column's offset as a right
// margin puts the points of a column under each other. Text wider than its
// cell ends in an ellipsis.
class TrendCellDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  struct Placing {
    Qt::Alignment Align = Qt::AlignLeft;
    int Margin = 0;
  };
  std::array<Placing, 7> Columns{};

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    const int column = index.column();
    const Placing placing =
        column >= 0 && column < int(Columns.size()) ? Columns[size_t(column)] : Placing{};
    const QString text = o.text;
    o.text.clear();
    const QWidget* widget = o.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
    const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &o, widget)
                        .adjusted(0, 0, -placing.Margin, 0);
    painter->save();
    painter->setFont(o.font);
    painter->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                     : QPalette::Text));
    painter->drawText(r, int(placing.Align | Qt::AlignVCenter),
                      o.fontMetrics.elidedText(text, Qt::ElideRight, r.width()));
    painter->restore();
  }
};

TrendCellDelegate* CellsOf(Listbox* list) {
  if (auto* d = dynamic_cast<TrendCellDelegate*>(list->itemDelegate())) return d;
  auto* d = new TrendCellDelegate(list);
  list->setItemDelegate(d);
  return d;
}

// The pressure column: on the decimal point (two decimals) in English, right
// aligned (no decimals) in metric.
void AlignPressure(Listbox* list, bool english) {
  TrendCellDelegate* cells = CellsOf(list);
  cells->Columns[TrendTexts::Baro] = {Qt::AlignRight, english ? 20 : 0};
  list->viewport()->update();
}

// The city's trend data; a city that has none yet reads as one without rows
// or values.
const TrendData& TrendOf(const cCity& city) {
  static const TrendData kNone = [] {
    TrendData d;
    d.TrendMin6 = d.TrendMax6 = d.TrendMin24 = d.TrendMax24 = kMissingValue;
    d.Trace3 = d.Trace6 = d.Trace24 = -1;
    return d;
  }();
  return city.MyTrendData ? *city.MyTrendData : kNone;
}

// The entry of the current table that a row's Index cell names, or nullptr
// for a row left from an earlier table.
const TrendEntry* EntryOfRow(const QTreeWidgetItem* row, const QList<TrendEntry>& table) {
  if (!row) return nullptr;
  bool ok = false;
  const int index = row->text(TrendTexts::Index).toInt(&ok);
  if (!ok || index < 0 || index >= table.size()) return nullptr;
  return &table[index];
}

} // namespace

void wNewCity::lbTrendData_Open() {
  ErrorReport::Guarded(S("wNewCity:lbTrendData:Open"), [&] {
    auto* list = Get<Listbox>(S("lbTrendData"));
    QHeaderView* header = list->header();
    // The Index column is there for the program, never for the eye.
    header->setSectionResizeMode(TrendTexts::Index, QHeaderView::Fixed);
    list->setColumnWidth(TrendTexts::Index, 0);
    list->setColumnHidden(TrendTexts::Index, true);
    CellsOf(list);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    // A heading click sorts by that column; a second click on the same
    // heading reverses the order.
    QObject::connect(header, &QHeaderView::sectionClicked, list, [list](int column) {
      // The list keeps its own sort state: the header may already have
      // flipped its indicator for this click.
      const bool again = list->property(kSortedColumn).toInt() == column + 1;
      const bool ascending = !(again && list->property(kSortedAscending).toBool());
      const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
      list->setProperty(kSortedColumn, column + 1);
      list->setProperty(kSortedAscending, ascending);
      list->header()->setSortIndicatorShown(true);
      list->header()->setSortIndicator(column, order);
      list->sortItems(column, order);
    });
  });
}

bool wNewCity::lbTrendData_CompareRows(int row1, int row2, int column, int& result) {
  return ErrorReport::Guarded(S("wNewCity:lbTrendData:CompareRows"), false, [&] {
    if (column > TrendTexts::Baro) return false;
    const TrendData& data = TrendOf(Require(MyCity));
    const TrendEntry* a = EntryOfRow(m_trendRows.value(row1), data.TrendTable);
    const TrendEntry* b = EntryOfRow(m_trendRows.value(row2), data.TrendTable);
    // A row whose entry is gone sorts by its texts.
    if (!a || !b) return false;
    const std::optional<int> order = TrendTexts::Compare(*a, *b, column);
    if (!order) return false;
    result = *order;
    return true;
  });
}

void wNewCity::UpdateTrendTab() {
  ErrorReport::Guarded(S("wNewCity:UpdateTrendTab"), [&] {
    const TrendData& data = TrendOf(Require(MyCity));
    if (UpdateWaits(CityWindowTable::Trend)) {
      // The Conditions page's line follows at once; the rows wait for the
      // page, from the last table that had any, as a made page keeps them.
      UpdateMinMax();
      if (!data.TrendTable.isEmpty()) m_trendTableDue = data.TrendTable;
      return;
    }
    SetTrendColumns();
    FillInTrendFields();
    if (data.TrendTable.isEmpty()) return;
    FillTrendRows(data.TrendTable);
    RefreshTrendTab();
  });
}

void wNewCity::SetTrendColumns() {
  auto* list = Get<Listbox>(S("lbTrendData"));
  TrendCellDelegate* cells = CellsOf(list);
  cells->Columns[TrendTexts::Temp] = {Qt::AlignRight, 10};
  cells->Columns[TrendTexts::Dew] = {Qt::AlignRight, 10};
  cells->Columns[TrendTexts::Wind] = {Qt::AlignHCenter, 0};
  cells->Columns[TrendTexts::Weather] = {Qt::AlignHCenter, 0};
  AlignPressure(list, TrendTexts::IsEnglish(MyCity->TrendUnit));
}

void wNewCity::FillTrendRows(const QList<TrendEntry>& table) {
  auto* list = Get<Listbox>(S("lbTrendData"));
  list->clear();
  m_trendRows.clear();
  // The rows come in table order, newest first, whatever the last sort was.
  list->header()->setSortIndicatorShown(false);
  list->header()->setSortIndicator(-1, Qt::AscendingOrder);
  list->setProperty(kSortedColumn, 0);
  m_trendRows.reserve(table.size());
  for (qsizetype i = 0; i < table.size(); ++i) {
    const TrendEntry& e = table[i];
    const TrendTexts::UnitCells english = TrendTexts::Cells(e, true);
    const int row =
        list->AddRow({e.TrendTime ? TrendTexts::TimeText(*e.TrendTime) : QString(), english.Temp,
                      english.Dew, english.Baro, e.TrendWind, e.TrendWeather, QString::number(i)});
    m_trendRows.append(list->topLevelItem(row));
  }
}

void wNewCity::RefreshTrendRows(const QList<TrendEntry>& table) {
  auto* list = Get<Listbox>(S("lbTrendData"));
  const bool english = TrendTexts::IsEnglish(MyCity->TrendUnit);
  for (int r = 0; r < list->topLevelItemCount(); ++r) {
    QTreeWidgetItem* row = list->topLevelItem(r);
    // Each row goes through its own entry; a row left from an earlier
    // table keeps the texts it has.
    const TrendEntry* entry = EntryOfRow(row, table);
    if (!entry) continue;
    const TrendTexts::UnitCells c = TrendTexts::Cells(*entry, english);
    row->setText(TrendTexts::Temp, c.Temp);
    row->setText(TrendTexts::Dew, c.Dew);
    row->setText(TrendTexts::Baro, c.Baro);
    row->setText(TrendTexts::Wind, c.Wind);
  }
}

void wNewCity::RefreshTrendTab() {
  ErrorReport::Guarded(S("wNewCity:RefreshTrendTab"), [&] {
    auto* list = Get<Listbox>(S("lbTrendData"));
    AlignPressure(list, TrendTexts::IsEnglish(MyCity->TrendUnit));
    FillInTrendFields();
    const TrendData& data = TrendOf(Require(MyCity));
    if (data.TrendTable.isEmpty()) return;
    RefreshTrendRows(data.TrendTable);
  });
}

void wNewCity::SetTrendUnitButtons() {
  // Radio buttons of one page exclude each other: checking one clears the
  // other.
  if (txt::Equals(Require(MyCity).TrendUnit, S("E")))
    Get<QRadioButton>(S("rbEnglish"))->setChecked(true);
  else
    Get<QRadioButton>(S("rbMetric"))->setChecked(true);
}

void wNewCity::TrendPageMade(bool due) {
  ErrorReport::Guarded(S("wNewCity:UpdateTrendTab"), [&] {
    SetTrendUnitButtons();
    if (!due) return;
    // What the updates it missed would have left: the rows of the last
    // table that had any, in the city's unit, and the summary lines of now.
    const QList<TrendEntry> table = std::exchange(m_trendTableDue, {});
    SetTrendColumns();
    FillInTrendFields();
    if (table.isEmpty()) return;
    FillTrendRows(table);
    RefreshTrendRows(table);
  });
}

void wNewCity::FillInTrendFields() {
  ErrorReport::Guarded(S("wNewCity:FillInTrendFields"), [&] {
    UpdateMinMax();
    const TrendData& data = TrendOf(Require(MyCity));
    const TrendTexts::Summary s =
        TrendTexts::SummaryLines(data, TrendTexts::IsEnglish(MyCity->TrendUnit));
    const std::pair<const char*, const QString*> lines[] = {
        {"stTrend6Min", &s.Min6},   {"stTrend6Max", &s.Max6},   {"stTrend6Date", &s.Date6},
        {"stTrend24Min", &s.Min24}, {"stTrend24Max", &s.Max24}, {"stTrend24Date", &s.Date24},
        {"stTrendRain3", &s.Rain3}, {"stTrendRain6", &s.Rain6}, {"stTrendRain24", &s.Rain24}};
    for (const auto& [name, text] : lines) WindowBuilder::SetText(Control(S(name)), *text);
  });
}

void wNewCity::UpdateMinMax() {
  ErrorReport::Guarded(S("wNewCity:UpdateMinMax"), [&] {
    const TrendData& data = TrendOf(Require(MyCity));
    WindowBuilder::SetText(Control(S("stTrend")),
                           TrendTexts::MinMaxLine(data, MyCity->CurrentTempUnit));
  });
}

void wNewCity::rbEnglish_Action() {
  if (JustOpened) return;
  Get<QRadioButton>(S("rbMetric"))->setChecked(false);
  MyCity->TrendUnit = S("E");
  RefreshTrendTab();
}

void wNewCity::rbMetric_Action() {
  if (JustOpened) return;
  Get<QRadioButton>(S("rbEnglish"))->setChecked(false);
  MyCity->TrendUnit = S("M");
  RefreshTrendTab();
}

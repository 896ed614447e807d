#include "citysetup/gui/wCityManager.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/Resources.h"
#include "app/Shell.h"
#include "city/CityWindowInterface.h"
#include "city/cCity.h"
#include "citysetup/gui/wCityPref.h"
#include "platform/ErrorReport.h"
#include "platform/Text.h"
#include "platform/gui/WindowBuilder.h"
#include "platform/gui/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>

using WindowBuilder::Place;
namespace cmd = CityManagerCommands;

namespace {

// A row sorts by the number its cell shows; City and Index by their text.
class CityRowItem : public QTreeWidgetItem {
public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (const std::optional<int> r = cmd::Compare(column, text(column), other.text(column)))
      return *r < 0;
    return QTreeWidgetItem::operator<(other);
  }
};

// Whether a cell draws its text cut short: the style draws it inside the
// cell's text rectangle less a margin on each side.
bool TextIsCut(const QStyleOptionViewItem& option) {
  const QWidget* widget = option.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  return option.fontMetrics.horizontalAdvance(option.text) > text.width() - 2 * margin;
}

// A cell too narrow for its text (a long city title, a column the user has
// narrowed) shows the whole text when the pointer rests on it.
class WholeTextOnHover : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event && view && event->type() == QEvent::ToolTip) {
      QStyleOptionViewItem cell = option;
      initStyleOption(&cell, index);
      if (TextIsCut(cell)) {
        QToolTip::showText(event->globalPos(), cell.text, view->viewport(), option.rect);
        return true;
      }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
};

// The widest values a column shows in practice: three-digit temperatures
// and pressures, a wind of a hundred and more.
QStringList WidestValues(int column) {
  switch (column) {
  case 1:
  case 2:
  case 7:
    return {QStringLiteral("888.8 \u00B0F"), QStringLiteral("-88.8 \u00B0C")};
  case 4:
    return {QStringLiteral("100%")};
  case 5:
    return {QStringLiteral("8888"), QStringLiteral("88.88")};
  case 6:
    return {QStringLiteral("WSW-188.8"), QStringLiteral("888\u00B0-188.8")};
  default:
    return {};
  }
}

// Made once for the whole run: a new pixmap per row would take a new entry
// in the pixmap cache every time a row is shown again.
const QIcon& HouseIcon() {
  static const QIcon* icon = new QIcon(QPixmap::fromImage(Resources::house()));
  return *icon;
}

} // namespace

CityList::CityList(QWidget* parent) : QTreeWidget(parent) {
  setDragDropMode(QAbstractItemView::InternalMove);
  setDefaultDropAction(Qt::MoveAction);
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

void CityList::dropEvent(QDropEvent* event) {
  QTreeWidget::dropEvent(event);
  Q_EMIT rowsReordered();
}

wCityManager::wCityManager(QWidget* parent) : QWidget(parent, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("City Manager"));
  setMinimumSize(507, 150);
  setMaximumSize(5000, 5000);
  resize(507, 304);

  lbCities = Place<CityList>(this, 13, 13, 478, 252);
  lbCities->setObjectName(QStringLiteral("lbCities"));
  lbCities->setFont(WindowBuilder::SystemFont(11));
  lbCities->setColumnCount(cmd::kColumns);
  lbCities->setHeaderLabels({QStringLiteral("City"), QStringLiteral("Temp"),
                             QStringLiteral("WC/HX"), QStringLiteral("Index"), QStringLiteral("RH"),
                             QStringLiteral("Baro."), QStringLiteral("Wind"),
                             QStringLiteral("Dew")});
  // The widths of the list's table, each value column widened to its widest
  // value where the font needs it; the City column gives up that room, so
  // that the columns keep filling the list at its first width with a scroll
  // bar. A title cut short shows whole on hover.
  const int widths[cmd::kColumns] = {162, 50, 50, 0, 40, 50, 60, 50};
  const QFontMetrics metrics(lbCities->font());
  const int margin =
      lbCities->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lbCities) + 1;
  int total = 0, others = 0;
  for (int c = 0; c < cmd::kColumns; ++c) {
    total += widths[c];
    if (c == 0 || c == cmd::kIndexColumn) continue;
    int width = widths[c];
    for (const QString& value : WidestValues(c))
      width = std::max(width, metrics.horizontalAdvance(value) + 2 * margin);
    lbCities->setColumnWidth(c, width);
    others += width;
  }
  lbCities->setColumnWidth(0, std::max(widths[0] / 2, total - others));
  lbCities->setColumnWidth(cmd::kIndexColumn, 0);
  lbCities->setItemDelegate(new WholeTextOnHover(lbCities));
  // The Index column is the row's only hidden datum: never shown or resized.
  lbCities->header()->setSectionResizeMode(cmd::kIndexColumn, QHeaderView::Fixed);
  lbCities->setColumnHidden(cmd::kIndexColumn, true);
  lbCities->header()->setSectionsClickable(true);
  // No arrow until the user sorts: the rows start in the list's own order.
  lbCities->header()->setSortIndicatorShown(false);

  const QFont buttons = WindowBuilder::SystemFont(12);
  bAddCity = Place<QPushButton>(this, 13, 274, 90, 20, QStringLiteral("Add U.S."));
  bDeleteCity = Place<QPushButton>(this, 205, 274, 90, 20, QStringLiteral("Delete"));
  bPrefs = Place<QPushButton>(this, 302, 274, 90, 20, QStringLiteral("Preferences"));
  bMakeHome = Place<QPushButton>(this, 401, 274, 90, 20, QStringLiteral("Make Home"));
  pbNewIntl = Place<QPushButton>(this, 109, 274, 90, 20, QStringLiteral("Add Intl."));
  for (QPushButton* b : {bAddCity, bDeleteCity, bPrefs, bMakeHome, pbNewIntl}) b->setFont(buttons);
  for (QPushButton* b : {bDeleteCity, bPrefs, bMakeHome}) b->setEnabled(false);

  connect(lbCities, &QTreeWidget::itemSelectionChanged, this, [this] { lbCities_Change(); });
  connect(lbCities, &QTreeWidget::itemDoubleClicked, this, [this] { lbCities_DoubleClick(); });
  connect(lbCities, &CityList::rowsReordered, this, [this] { lbCities_DragReorderRows(); });
  connect(lbCities->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    const Qt::SortOrder order = column == m_sortColumn && m_order == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    SortByColumn(column, order);
  });
  connect(bAddCity, &QPushButton::clicked, this, [this] { bAddCity_Action(); });
  connect(pbNewIntl, &QPushButton::clicked, this, [this] { pbNewIntl_Action(); });
  connect(bDeleteCity, &QPushButton::clicked, this, [this] { bDeleteCity_Action(); });
  connect(bPrefs, &QPushButton::clicked, this, [this] { bPrefs_Action(); });
  connect(bMakeHome, &QPushButton::clicked, this, [this] { bMakeHome_Action(); });

  GlobalStuff::CMVisible = true;
}

wCityManager::~wCityManager() = default;

void wCityManager::UpdateOpenManager() {
  if (CityManagerInterface* manager = GlobalStuff::CityManagerPTR) manager->UpdateCityManager();
}

void wCityManager::UpdateOpenManagerRow(const cCity& city) {
  if (auto* manager = dynamic_cast<wCityManager*>(GlobalStuff::CityManagerPTR.get()))
    manager->UpdateCityRow(city);
  else if (CityManagerInterface* other = GlobalStuff::CityManagerPTR)
    other->UpdateCityManager();
}

bool wCityManager::Shown() {
  CityManagerInterface* manager = GlobalStuff::CityManagerPTR;
  return manager && manager->IsVisible();
}

wCityManager* wCityManager::Open() {
  if (auto* open = dynamic_cast<wCityManager*>(GlobalStuff::CityManagerPTR.get())) {
    open->show();
    open->raise();
    open->activateWindow();
    return open;
  }
  auto* window = new wCityManager;
  GlobalStuff::CityManagerPTR = window;
  window->Init();
  // At start-up it comes up quietly, as the city windows do, and takes the
  // focus once they are all there.
  const App* app = App::InstanceOrNull();
  const bool quietly = app && app->OpeningStoredWindows();
  window->setAttribute(Qt::WA_ShowWithoutActivating, quietly);
  window->show();
  window->setAttribute(Qt::WA_ShowWithoutActivating, false);
  // The place it opens at, cascaded or stored, is its place from now on.
  window->NotePlace();
  return window;
}

void wCityManager::NoteOpenPlace() {
  if (auto* open = dynamic_cast<wCityManager*>(GlobalStuff::CityManagerPTR.get()))
    open->NotePlace();
}

void wCityManager::NotePlace() {
  // A window manager frames a window after it shows, and framing it around
  // content that stays put moves nothing: until then the frame reads as the
  // content. So the place is taken again at each save and at the close,
  // when the frame is known.
  if (JustOpened) return;
  GlobalStuff::CMTop = y();
  GlobalStuff::CMLeft = x();
}

void wCityManager::Init() {
  JustOpened = true;
  for (int c : {1, 2, 4, 5, 6, 7}) lbCities->headerItem()->setTextAlignment(c, Qt::AlignCenter);
  resize(GlobalStuff::CMWidth, GlobalStuff::CMHeight);
  // No position yet (0 or less on both axes): the window cascades.
  const QPoint stored(GlobalStuff::CMLeft, GlobalStuff::CMTop);
  WindowPlacement::Open(
      this, stored.x() > 0 || stored.y() > 0 ? std::optional<QPoint>(stored) : std::nullopt,
      WindowPlacement::Origin::Frame);
  JustOpened = false;
  UpdateCityManager();
}

void wCityManager::UpdateCityManager() {
  const QSignalBlocker block(lbCities);
  lbCities->clearSelection();
  // The rows are kept and rewritten in list order: a refresh allocates
  // nothing for a row whose city shows what it showed.
  const App& app = App::Instance();
  int row = 0;
  for (int i = 0; i < app.arrCity.size(); ++i) {
    if (!app.arrCity[i]) continue;
    QTreeWidgetItem* item = lbCities->topLevelItem(row);
    if (!item) {
      item = new CityRowItem(lbCities);
      item->setFlags((item->flags() | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
      for (int c = 1; c < cmd::kColumns; ++c)
        if (c != cmd::kIndexColumn) item->setTextAlignment(c, Qt::AlignCenter);
    }
    showCity(item, *app.arrCity[i], i);
    ++row;
  }
  while (lbCities->topLevelItemCount() > row) delete lbCities->takeTopLevelItem(row);
  // Nothing stays selected, so the row buttons go off.
  setRowButtons();
}

void wCityManager::UpdateCityRow(const cCity& city) {
  const App& app = App::Instance();
  int index = -1;
  for (int i = 0; i < app.arrCity.size() && index < 0; ++i)
    if (app.arrCity[i].get() == &city) index = i;
  if (index < 0) return;
  for (int r = 0; r < lbCities->topLevelItemCount(); ++r) {
    if (CityIndexOfRow(r) != index) continue;
    const QSignalBlocker block(lbCities);
    showCity(lbCities->topLevelItem(r), city, index);
    return;
  }
  // The rows no longer match the list: show the list as it is.
  UpdateCityManager();
}

void wCityManager::showCity(QTreeWidgetItem* item, const cCity& city, int index) {
  const cmd::RowCells cells = cmd::CityRow(city, index);
  for (int c = 0; c < cmd::kColumns; ++c)
    if (item->text(c) != cells.Text[c]) item->setText(c, cells.Text[c]);
  QFont font = item->font(0);
  if (font.italic() != cells.Italic) {
    font.setItalic(cells.Italic);
    item->setFont(0, font);
  }
  const bool shownHome = !item->icon(0).isNull();
  if (cells.Home != shownHome) item->setIcon(0, cells.Home ? HouseIcon() : QIcon());
  if (cells.Home) CurrentHomeCityRow = index;
}

int wCityManager::CityIndexOfRow(int row) const {
  const QTreeWidgetItem* item = lbCities->topLevelItem(row);
  if (!item) return -1;
  return int(txt::Val(item->text(cmd::kIndexColumn)));
}

int wCityManager::SelectedCityIndex() const {
  const QList<QTreeWidgetItem*> selected = lbCities->selectedItems();
  if (selected.isEmpty()) return -1;
  return CityIndexOfRow(lbCities->indexOfTopLevelItem(selected.first()));
}

void wCityManager::setRowButtons() {
  const bool on = !lbCities->selectedItems().isEmpty() && !GlobalStuff::wUSSetupPTR;
  for (QPushButton* b : {bDeleteCity, bPrefs, bMakeHome}) b->setEnabled(on);
}

void wCityManager::lbCities_Change() { setRowButtons(); }

void wCityManager::Event_Activate() { setRowButtons(); }

void wCityManager::lbCities_DoubleClick() {
  const int index = SelectedCityIndex();
  const App& app = App::Instance();
  if (index < 0 || index >= app.arrCity.size() || !app.arrCity[index]) return;
  cCity& city = *app.arrCity[index];
  if (CityWindowInterface* window = city.NewCityPTR)
    window->Show();
  else
    city.CreateWindow();
  show();
  raise();
}

void wCityManager::SortByColumn(int column, Qt::SortOrder order) {
  m_sortColumn = column;
  m_order = order;
  // A one-off sort: a drag afterwards keeps the rows where they are dropped.
  lbCities->sortItems(column, order);
  lbCities->header()->setSortIndicatorShown(true);
  lbCities->header()->setSortIndicator(column, order);
}

void wCityManager::MoveRow(int from, int to) {
  if (from < 0 || from >= lbCities->topLevelItemCount() || to < 0 ||
      to >= lbCities->topLevelItemCount())
    return;
  QTreeWidgetItem* item = lbCities->takeTopLevelItem(from);
  lbCities->insertTopLevelItem(to, item);
  lbCities->setCurrentItem(item);
  lbCities_DragReorderRows();
}

void wCityManager::lbCities_DragReorderRows() {
  QList<int> order;
  for (int r = 0; r < lbCities->topLevelItemCount(); ++r) order << CityIndexOfRow(r);
  if (!cmd::Reorder(order)) {
    // The rows no longer match the list: show the list as it is.
    UpdateCityManager();
    return;
  }
  renumberRows();
}

void wCityManager::renumberRows() {
  for (int r = 0; r < lbCities->topLevelItemCount(); ++r)
    lbCities->topLevelItem(r)->setText(cmd::kIndexColumn, QString::number(r));
  if (const std::optional<int> home = cmd::HomeIndex()) CurrentHomeCityRow = *home;
}

void wCityManager::bAddCity_Action() {
  ErrorReport::Guarded(QStringLiteral("wCityManager:bAddCity"),
                       [&] { TheShell().StartNewCity(false); });
}

void wCityManager::pbNewIntl_Action() { TheShell().StartNewCity(true); }

void wCityManager::bDeleteCity_Action() {
  const int index = App::Instance().arrCity.size() <= 1 ? 0 : SelectedCityIndex();
  cmd::DeleteCity(index);
  // DeleteCity rebuilt the open City Manager through UpdateManager; this
  // one may be a window the shell does not reach.
  if (GlobalStuff::CityManagerPTR.get() != this) UpdateCityManager();
}

void wCityManager::bPrefs_Action() {
  const int index = SelectedCityIndex();
  const App& app = App::Instance();
  if (index < 0 || index >= app.arrCity.size() || !app.arrCity[index]) return;
  wCityPref::Open(app.arrCity[index]);
}

void wCityManager::bMakeHome_Action() {
  const int index = SelectedCityIndex();
  if (!cmd::MakeHome(index)) return;
  CurrentHomeCityRow = index;
  for (int r = 0; r < lbCities->topLevelItemCount(); ++r)
    lbCities->topLevelItem(r)->setIcon(0, QIcon());
  if (QTreeWidgetItem* item = lbCities->currentItem()) item->setIcon(0, HouseIcon());
}

void wCityManager::closeEvent(QCloseEvent* event) {
  ErrorReport::Guarded(QStringLiteral("wCityManager:close"), [&] {
    if (!GlobalStuff::DidQuitMenu) GlobalStuff::CMVisible = false;
    NotePlace();
    if (GlobalStuff::CityManagerPTR.get() == this) GlobalStuff::CityManagerPTR = nullptr;
  });
  QWidget::closeEvent(event);
}

void wCityManager::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  NotePlace();
}

void wCityManager::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeButtons();
  if (JustOpened) return;
  GlobalStuff::CMWidth = width();
  GlobalStuff::CMHeight = height();
}

void wCityManager::placeButtons() {
  if (!lbCities) return;
  // The list grows with the window; the buttons keep to its bottom left.
  lbCities->setGeometry(13, 13, width() - 29, height() - 52);
  const int top = height() - 30;
  bAddCity->move(13, top);
  pbNewIntl->move(109, top);
  bDeleteCity->move(205, top);
  bPrefs->move(302, top);
  bMakeHome->move(401, top);
}

void wCityManager::keyPressEvent(QKeyEvent* event) {
  if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_W) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool wCityManager::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) Event_Activate();
  return QWidget::event(event);
}

// The Forecast and Ext. Forecast pages: five periods each, with their
// titles, short texts, temperatures, icons and the full text of a period
// under the mouse.

#include "citywindow/gui/wNewCity.h"

#include "app/Resources.h"
#include "city/cCity.h"
#include "citywindow/CityWindowTable.h"
#include "citywindow/ForecastTexts.h"
#include "platform/ErrorReport.h"
#include "platform/Exceptions.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPlainTextEdit>

namespace {

// Shows the city's FCSTList on the two forecast pages, using a period's place in the list as its
// cell index, so the second page starts at kPerPage. Texts go through FillForecastPage, which the
// two tab updates reach only when UpdateWaits lets them go on. Icons take a path of their own:
// UpdateFCSTGraphic without a painter asks the cell for a repaint, and FIcon_Paint then calls it
// again with one. The mouse handlers put the pointed period's description into the full-text field
// of its page.
QString S(const char* text) { return QString::fromLatin1(text); }

// Every window's forecast cells are members of their arrays from the start.
[[maybe_unused]] const bool kCellsRegistered = wNewCity::RegisterForecastCells();

void SetColour(QWidget* label, const QColor& colour) {
  // The palette is copied, changed in one role and set back, so the label's other colours stay as
  // they were.
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
}

// Ctrl+A (with or without Shift) selects the whole field.
bool SelectAllKey(const QString& key) {
  const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
  // Ctrl+A may arrive as the letter or as control character 1, so both count. Alt is ruled out
  // because Windows reports AltGr as Ctrl+Alt.
  const bool letterA = key.compare(S("a"), Qt::CaseInsensitive) == 0 || key == QChar(1);
  return letterA && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
}

} // namespace

// Blanks the page's cells before filling them, so a list shorter than the last one leaves no old
// periods behind.
void wNewCity::FillForecastPage(int first, const QString& field) {
  const int last = first + ForecastTexts::kPerPage - 1;
  for (int i = first; i <= last; ++i) {
    for (const char* array : {"stFT", "stFDesc", "stFTemp1", "stFTemp2"})
      WindowBuilder::SetText(Control(S(array), i), QString());
  }
  QObject* full = Control(field);
  WindowBuilder::SetText(full, QString());

  const QList<ForecastDay>& periods = Require(MyCity).FCSTList;
  // The size is cast to int before the subtraction, so an empty list gives -1 and the loop is
  // skipped. With five cells a page, first 5 and seven periods, last is 9 and n is 6: cells 5 and
  // 6 are filled, 7 to 9 stay blank.
  const int n = std::min<int>(int(periods.size()) - 1, last);
  const QString unit = MyCity->CurrentTempUnit;
  for (int i = first; i <= n; ++i) {
    const ForecastDay& day = periods[i];
    WindowBuilder::SetText(Control(S("stFT"), i), day.DayDesc);
    WindowBuilder::SetText(Control(S("stFDesc"), i), day.ShortDesc);
    const ForecastTexts::TempRows rows = ForecastTexts::Temperatures(day, unit);
    const std::pair<const char*, const ForecastTexts::TempRow*> cells[] = {
        {"stFTemp1", &rows.First}, {"stFTemp2", &rows.Second}};
    for (const auto& [array, row] : cells) {
      // An empty row keeps the blank text set above, and its label keeps its earlier colour.
      if (row->Text.isEmpty()) continue;
      auto* label = Get<QWidget>(S(array), i);
      SetColour(label, row->Colour);
      WindowBuilder::SetText(label, row->Text);
    }
  }
  // The test on n keeps the index inside the list: with five periods and first 5, n is 4 and
  // nothing is read.
  if (WindowBuilder::Text(full).isEmpty() && n >= first)
    WindowBuilder::SetText(full, periods[first].LongDesc);
  // Comes last because a non-empty line replaces the first period's text. The second page never
  // shows it.
  if (first == 0)
    if (const QString line = ForecastTexts::NoForecastLine(
            MyCity->ForecastOK, MyCity->LastUpdateDate.has_value(), periods.size());
        !line.isEmpty())
      WindowBuilder::SetText(full, line);
}

void wNewCity::UpdateFCSTTab() {
  if (UpdateWaits(CityWindowTable::Forecast)) return;
  ErrorReport::Guarded(S("wNewCity:UpdateFCSTTab"), [&] { FillForecastPage(0, S("efFFullDesc")); });
}

void wNewCity::UpdateFCSTExtTab() {
  if (UpdateWaits(CityWindowTable::ExtForecast)) return;
  ErrorReport::Guarded(S("wNewCity:UpdateFCSTExtTab"),
                       [&] { FillForecastPage(ForecastTexts::kPerPage, S("efFFullDesc2")); });
}

// Without a painter this only schedules a repaint; with one it draws the cell.
void wNewCity::UpdateFCSTGraphic(int i, QPainter* g) {
  ErrorReport::Guarded(S("wNewCity:UpdateFCSTGraphic"), [&] {
    if (!g) {
      // A page not made yet draws its icons when it is.
      const int page =
          i < ForecastTexts::kPerPage ? CityWindowTable::Forecast : CityWindowTable::ExtForecast;
      if (i >= 0 && i < ForecastTexts::kCells && !PageMade(page)) return;
      Get<QWidget>(S("FIcon"), i)->update();
      return;
    }
    const QList<ForecastDay>& periods = Require(MyCity).FCSTList;
    // A cell beyond the end of the list draws nothing here.
    if (i < 0 || i >= periods.size()) return;
    const ForecastDay& day = periods[i];
    const QImage icon =
        Resources::ConditionPicture(ForecastTexts::IconPicture(day.IconName), QSize(64, 64));
    g->drawImage(QRect(0, 0, 64, 64), icon);
    // Drawn after the icon so that the text lies on top. The point given to drawText is the
    // baseline, so y 61 leaves three pixels below it in the 64-pixel picture.
    const QString pop = ForecastTexts::PopText(day);
    if (pop.isEmpty()) return;
    QFont font = WindowBuilder::ControlFont(S("Lucida Grande"), 10, true);
    g->setFont(font);
    g->setPen(QColor(0, 0, 0));
    g->drawText(QPointF(5, 61), pop);
  });
}

void wNewCity::FIcon_Paint(int index, QPainter& g) { UpdateFCSTGraphic(index, &g); }

void wNewCity::UpdateAllFCSTGraphics() {
  // Both pages' icons, whichever page shows: a hidden cell draws anew when
  // its page comes to the front.
  for (int i = 0; i < ForecastTexts::kCells; ++i) UpdateFCSTGraphic(i);
}

void wNewCity::UpdateFCSTDescription(int i) {
  ErrorReport::Guarded(S("wNewCity:UpdateFCSTDescription"), [&] {
    const QList<ForecastDay>& periods = Require(MyCity).FCSTList;
    // An index with no period leaves the field's present text alone.
    if (i < 0 || i >= periods.size()) return;
    // The index picks the page's field: with five cells a page, 4 writes to efFFullDesc and 5 to
    // efFFullDesc2.
    const QString field = i < ForecastTexts::kPerPage ? S("efFFullDesc") : S("efFFullDesc2");
    WindowBuilder::SetText(Control(field), ForecastTexts::Description(periods[i]));
  });
}

void wNewCity::FIcon_MouseEnter(int index) { UpdateFCSTDescription(index); }
void wNewCity::stFT_MouseEnter(int index) { UpdateFCSTDescription(index); }
void wNewCity::stFDesc_MouseEnter(int index) { UpdateFCSTDescription(index); }
void wNewCity::stFTemp1_MouseEnter(int index) { UpdateFCSTDescription(index); }
void wNewCity::stFTemp2_MouseEnter(int index) { UpdateFCSTDescription(index); }

bool wNewCity::efFFullDesc_KeyDown(const QString& key) {
  if (!SelectAllKey(key)) return false;
  Get<QPlainTextEdit>(S("efFFullDesc"))->selectAll();
  return true;
}

bool wNewCity::efFFullDesc2_KeyDown(const QString& key) {
  if (!SelectAllKey(key)) return false;
  Get<QPlainTextEdit>(S("efFFullDesc2"))->selectAll();
  return true;
}

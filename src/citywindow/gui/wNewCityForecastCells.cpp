// The five control arrays of the forecast pages. The window builder makes
// every member through its class's maker, so each cell is its array's class
// with its index.

#include "citywindow/gui/wNewCity.h"

#include "citywindow/CityWindowTable.h"

namespace {

// Registers a maker for each forecast cell class and styles cells that are built without an index.
// The makers pass the builder's index and window on to the cell's constructor. The constructors
// taking only a parent use index 0 and then copy their look from the entry with index 0 in the
// window description.
const WindowDescription::ControlDescription* TemplateOf(const QString& array) {
  for (const WindowDescription::ControlDescription& d : CityWindowTable::Description().Controls)
    if (d.Name == array && d.Index == 0) return &d;
  return nullptr;
}

// A member made without an index takes member 0's place, size and text style.
void ApplyTemplate(QWidget* cell, const char* array) {
  const auto* d = TemplateOf(QString::fromLatin1(array));
  // Without a matching entry the cell keeps the geometry and style it was built with.
  if (!d) return;
  auto number = [&](const char* property) {
    const WindowDescription::Value* v = WindowDescription::Find(d->Values, QLatin1String(property));
    // A property missing from the description counts as 0, so an entry without a Width gives a
    // cell of no width.
    return v ? v->Int() : 0;
  };
  cell->setGeometry(number("Left"), number("Top"), number("Width"), number("Height"));
  // A cell that is not a QLabel takes the geometry only.
  if (auto* label = qobject_cast<QLabel*>(cell)) {
    const WindowDescription::Value* multi =
        WindowDescription::Find(d->Values, QLatin1String("MultiLine"));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(multi && multi->Bool());
    label->setFont(WindowBuilder::ControlFont(QStringLiteral("System"), 11));
  }
}

// One instance per cell class gives SetClassMaker a plain function to point to; the arguments
// change places on the way to the constructor.
template <typename Cell> QObject* Make(QWidget* window, qint32 index) {
  return new Cell(index, window);
}

} // namespace

wNewCity::FIcon::FIcon(QWidget* parent) : ForecastCell(0, parent) { ApplyTemplate(this, "FIcon"); }
wNewCity::stFT::stFT(QWidget* parent) : ForecastCell(0, parent) { ApplyTemplate(this, "stFT"); }
wNewCity::stFDesc::stFDesc(QWidget* parent) : ForecastCell(0, parent) {
  ApplyTemplate(this, "stFDesc");
}
wNewCity::stFTemp1::stFTemp1(QWidget* parent) : ForecastCell(0, parent) {
  ApplyTemplate(this, "stFTemp1");
}
wNewCity::stFTemp2::stFTemp2(QWidget* parent) : ForecastCell(0, parent) {
  ApplyTemplate(this, "stFTemp2");
}

bool wNewCity::RegisterForecastCells() {
  // The static local runs the registration on the first call only; later calls just return the
  // stored value.
  static const bool registered = [] {
    const QString window = QStringLiteral("wNewCity");
    WindowBuilder::SetClassMaker(window, QStringLiteral("FIcon"), &Make<FIcon>);
    WindowBuilder::SetClassMaker(window, QStringLiteral("stFT"), &Make<stFT>);
    WindowBuilder::SetClassMaker(window, QStringLiteral("stFDesc"), &Make<stFDesc>);
    WindowBuilder::SetClassMaker(window, QStringLiteral("stFTemp1"), &Make<stFTemp1>);
    WindowBuilder::SetClassMaker(window, QStringLiteral("stFTemp2"), &Make<stFTemp2>);
    return true;
  }();
  return registered;
}

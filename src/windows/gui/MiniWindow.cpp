#include "windows/gui/MiniWindow.h"

#include "app/App.h"
#include "app/ConditionIcons.h"
#include "app/FloatCity.h"
#include "app/GlobalStuff.h"
#include "app/ObservationTexts.h"
#include "app/Resources.h"

#include "city/cCity.h"
#include "platform/ErrorReport.h"
#include "platform/gui/WindowBuilder.h"
#include "platform/gui/WindowPlacement.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <functional>

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 130;

// The icon canvas: erases its background and hands every paint to its window.
class IconCanvas : public QWidget {
public:
  IconCanvas(std::function<void(QPainter&)> paint, QWidget* parent)
      : QWidget(parent), m_paint(std::move(paint)) {
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter g(this);
    m_paint(g);
  }

private:
  std::function<void(QPainter&)> m_paint;
};

QLabel* Text(QWidget* window, int top, int height, int pixelSize) {
  auto* label = WindowBuilder::Place<QLabel>(window, 3, top, 90, height);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setFont(WindowBuilder::SystemFont(pixelSize));
  label->setText(QStringLiteral("Texty"));
  return label;
}

std::shared_ptr<cCity> Counted(cCity* city) {
  if (!city) return nullptr;
  return city->weak_from_this().lock();
}

} // namespace

MiniWindow::MiniWindow(Flavour flavour, QWidget* parent) : QWidget(parent), m_flavour(flavour) {
  setAttribute(Qt::WA_DeleteOnClose);
  Qt::WindowFlags flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint;
  if (flavour == Flavour::Floating) flags |= Qt::WindowStaysOnTopHint;
  setWindowFlags(flags);
  // A window of the program like the others: while it shows, closing the
  // others does not count as closing the last one.
  setAttribute(Qt::WA_QuitOnClose);
  setWindowTitle(flavour == Flavour::Floating ? QStringLiteral("Floater")
                                              : QStringLiteral("Summary"));
  WindowBuilder::SetFixedContentSize(this, kWidth, kHeight);
  stTitle = Text(this, 3, 11, 10);
  cFloatIcon = new IconCanvas([this](QPainter& g) { cFloatIcon_Paint(g); }, this);
  cFloatIcon->setGeometry(15, 19, 64, 64);
  stConditions = Text(this, 89, 10, 9);
  stFTemp = Text(this, 103, 10, 9);
  stWindChill = Text(this, 117, 10, 9);
  Event_Open();
}

MiniWindow::~MiniWindow() = default;

QString MiniWindow::location(const char* part) const {
  return (m_flavour == Flavour::Floating ? QStringLiteral("wFloat:")
                                         : QStringLiteral("wSummary:")) +
         QLatin1String(part);
}

void MiniWindow::Event_Open() {
  ErrorReport::Guarded(location("Open"), [&] {
    // The moves (and the show that delivers them) record nothing, so the
    // stored left edge is never overwritten halfway.
    opening = true;
    struct Clear {
      bool& flag;
      ~Clear() { flag = false; }
    } clear{opening};
    // No position yet (0 or less on both axes): the window cascades. It
    // floats above the others, so it never opens over their title or menu
    // bars. The other kind, when open, is closing: this one takes its place.
    const QPoint stored(GlobalStuff::FloatLeft, GlobalStuff::FloatTop);
    const QWidget* replacing = m_flavour == Flavour::Floating
                                   ? dynamic_cast<const QWidget*>(GlobalStuff::NonFloatPTR.get())
                                   : dynamic_cast<const QWidget*>(GlobalStuff::FloatPTR.get());
    WindowPlacement::Open(
        this, stored.x() > 0 || stored.y() > 0 ? std::optional<QPoint>(stored) : std::nullopt,
        WindowPlacement::Origin::Frame, replacing);
    show();
  });
  // The place it opens at, cascaded or stored, is its place from now on.
  NotePlace();
}

void MiniWindow::NotePlace() {
  // A window manager frames a window after it shows, and framing it around
  // content that stays put moves nothing: until then the frame reads as the
  // content. So the place is taken again at each save and at the close,
  // when the frame is known.
  if (opening) return;
  GlobalStuff::FloatTop = y();
  GlobalStuff::FloatLeft = x();
}

void MiniWindow::NoteOpenPlaces() {
  if (wFloat* window = GlobalStuff::FloatPTR.get()) window->NotePlace();
  if (wSummary* window = GlobalStuff::NonFloatPTR.get()) window->NotePlace();
}

void MiniWindow::UpdateCity(std::shared_ptr<cCity> city) {
  ErrorReport::Guarded(location("UpdateCity1"), [&] {
    if (!city) {
      SaveCityPtr = nullptr;
      return;
    }
    SaveCityPtr = city;
    cFloatIcon->update();
    setWindowTitle(city->Title);
    stTitle->setText(city->Title);
    if (!city->Weather.isEmpty())
      stConditions->setText(city->Weather);
    else if (!city->SkyConditions.isEmpty())
      stConditions->setText(city->SkyConditions);
    else
      stConditions->setText(QStringLiteral("Conditions: N/A"));
    stFTemp->setText(GlobalStuff::ReturnTempText(city->CurrentTemp, city->CurrentTempUnit));
    if (city->HeatIndex >= -300)
      stWindChill->setText(QStringLiteral("HX: ") +
                           GlobalStuff::ReturnTempText(city->HeatIndex, city->WindChillUnit));
    else if (city->WindChill >= -300)
      stWindChill->setText(QStringLiteral("WC: ") +
                           GlobalStuff::ReturnTempText(city->WindChill, city->WindChillUnit));
    else
      stWindChill->setText(QStringLiteral("No W/C or H/I"));
  });
}

void MiniWindow::UpdateCity() {
  ErrorReport::Guarded(location("UpdateCity2"), [&] {
    // A city deleted meanwhile is never shown again: the window moves on to
    // the city it steps from.
    if (SaveCityPtr && SaveCityPtr->IsRetired())
      UpdateCity(GlobalStuff::FloatCity());
    else
      UpdateCity(SaveCityPtr);
  });
}

void MiniWindow::Close() { close(); }

void MiniWindow::ShowNoCity() {
  SaveCityPtr = nullptr;
  stTitle->clear();
  stConditions->clear();
  stFTemp->clear();
  stWindChill->clear();
  cFloatIcon->update();
}

QString MiniWindow::IconName() const {
  if (!SaveCityPtr) return QStringLiteral("pQuestion");
  const QString period = SaveCityPtr->DayCheckString;
  const QString conditions =
      SaveCityPtr->FullConditions.isEmpty() ? QStringLiteral("NOAA") : SaveCityPtr->FullConditions;
  const QString name = GlobalStuff::ReturnIcon(period, conditions, period);
  if (name.isEmpty() || name == QLatin1String("NOAA")) return QStringLiteral("pQuestion");
  return name;
}

void MiniWindow::UpdateIcon(QPainter& g) {
  const QSize size = cFloatIcon->size();
  const QString name = IconName();
  // Fetched on every paint: nothing is cached here.
  QImage picture =
      Resources::ConditionPicture(name, size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage mask = Resources::ConditionPicture(name + QStringLiteral("Mask"), size);
  if (!mask.isNull()) {
    QPainter masked(&picture);
    masked.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    masked.drawImage(0, 0, mask);
  }
  g.drawImage(QRect(QPoint(0, 0), size), picture);
}

void MiniWindow::cFloatIcon_Paint(QPainter& g) {
  ErrorReport::Guarded(location("cFloatIcon:Paint"), [&] { UpdateIcon(g); });
}

void MiniWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  ErrorReport::Guarded(location("Moved"), [&] { NotePlace(); });
}

void MiniWindow::mousePressEvent(QMouseEvent* event) {
  ErrorReport::Guarded(location("MouseDown"), [&] {
    if (event->modifiers() & Qt::ControlModifier) {
      // A window without a city has nothing to open.
      if (SaveCityPtr) SaveCityPtr->CreateWindow();
      return;
    }
    if (!App::Exists()) return;
    const auto& cities = App::Instance().arrCity;
    ++GlobalStuff::FloatIndexTowCity;
    if (GlobalStuff::FloatIndexTowCity > cities.size() - 1 || GlobalStuff::FloatIndexTowCity < 0)
      GlobalStuff::FloatIndexTowCity = 0;
    if (!cities.isEmpty()) UpdateCity(cities.at(GlobalStuff::FloatIndexTowCity));
  });
  event->ignore();
}

void MiniWindow::keyPressEvent(QKeyEvent* event) {
  const bool handled = ErrorReport::Guarded(location("KeyDown"), false, [&] {
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_W) {
      close();
      return true;
    }
    return false;
  });
  if (handled)
    event->accept();
  else
    QWidget::keyPressEvent(event);
}

void MiniWindow::closeEvent(QCloseEvent* event) {
  const QString where = m_flavour == Flavour::Floating ? QStringLiteral("wFloat:close")
                                                       : QStringLiteral("wSummary:Close");
  ErrorReport::Guarded(where, [&] {
    // A window that the other kind replaces leaves the place to it.
    const bool replaced = m_flavour == Flavour::Floating ? bool(GlobalStuff::NonFloatPTR.get())
                                                         : bool(GlobalStuff::FloatPTR.get());
    if (!replaced) NotePlace();
    if (m_flavour == Flavour::Floating)
      GlobalStuff::FloatPTR = nullptr;
    else
      GlobalStuff::NonFloatPTR = nullptr;
  });
  QWidget::closeEvent(event);
}

MiniWindow* MiniWindow::Open(bool floating, cCity* city) {
  MiniWindow* window = nullptr;
  if (floating) {
    window = GlobalStuff::FloatPTR.get();
    if (!window) {
      auto* made = new wFloat();
      GlobalStuff::FloatPTR = made;
      window = made;
    }
  } else {
    window = GlobalStuff::NonFloatPTR.get();
    if (!window) {
      auto* made = new wSummary();
      GlobalStuff::NonFloatPTR = made;
      window = made;
    }
  }
  // The kind that is open is the kind that the next start reopens.
  GlobalStuff::ShouldFloat = floating;
  if (city)
    window->UpdateCity(Counted(city));
  else
    window->ShowNoCity();
  if (floating) {
    if (wSummary* other = GlobalStuff::NonFloatPTR.get()) other->Close();
    GlobalStuff::NonFloatPTR = nullptr;
  } else {
    if (wFloat* other = GlobalStuff::FloatPTR.get()) other->Close();
    GlobalStuff::FloatPTR = nullptr;
  }
  return window;
}

void MiniWindow::CloseKind(bool floating) {
  MiniWindow* window = floating ? static_cast<MiniWindow*>(GlobalStuff::FloatPTR.get())
                                : static_cast<MiniWindow*>(GlobalStuff::NonFloatPTR.get());
  if (window) window->Close();
  if (floating)
    GlobalStuff::FloatPTR = nullptr;
  else
    GlobalStuff::NonFloatPTR = nullptr;
}

void MiniWindow::ShowFloatCity() {
  ErrorReport::Guarded(QStringLiteral("ShowFloatCity"), [] {
    const std::shared_ptr<cCity> city = GlobalStuff::FloatCity();
    if (!city) return;
    if (wFloat* window = GlobalStuff::FloatPTR.get()) window->UpdateCity(city);
    if (wSummary* window = GlobalStuff::NonFloatPTR.get()) window->UpdateCity(city);
  });
}

void MiniWindow::UpdateFloat() {
  ErrorReport::Guarded(QStringLiteral("UpdateFloat"), [] {
    if (wFloat* window = GlobalStuff::FloatPTR.get()) window->UpdateCity();
    if (wSummary* window = GlobalStuff::NonFloatPTR.get()) window->UpdateCity();
  });
}

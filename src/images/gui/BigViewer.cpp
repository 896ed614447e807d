/*
 * Builds the window both viewers share and keeps its scale, canvas, playback controls and stored
 * geometry in step. A factor from the popup or the typed field ends in SetTheScale, which updates
 * the controls, the subclass's record and the canvas. Playback sends its frames back through
 * ShowPicture and its button states through ControlsChanged. Resizes and moves are stored through
 * the subclass's virtual methods, except while JustOpened is set. Those methods are pure virtual
 * here, so nothing may reach them while the constructor runs.
 */
#include "images/gui/BigViewer.h"

#include "images/ScaleRules.h"
#include "images/gui/CScroller.h"
#include "platform/ErrorReport.h"
#include "platform/gui/NumberField.h"
#include "platform/gui/WindowBuilder.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace {

QFont BoldFont(int pixelSize) {
  QFont font = WindowBuilder::SystemFont(pixelSize);
  font.setBold(true);
  return font;
}

// The two-line label's CR is a line break on screen.
QString Lines(const QString& text) {
  QString shown = text;
  return shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace

// Controls are created at their layout positions, and their pointers must exist before
// ControlsChanged and placeControls use them near the end.
BigViewer::BigViewer(ViewerKind kind, const ViewerLayout& layout, QWidget* parent)
    : QWidget(parent, Qt::Window), m_layout(layout), m_playback(kind, this) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);
  setMinimumSize(400, 340);
  setMaximumSize(32000, 32000);
  resize(layout.Size);

  m_canvas = WindowBuilder::Place<CScroller>(this, layout.Canvas.x(), layout.Canvas.y(),
                                             layout.Canvas.width(), layout.Canvas.height());

  auto button = [&](const QRect& r, const QString& caption) {
    auto* b = WindowBuilder::Place<QPushButton>(this, r.x(), r.y(), r.width(), r.height());
    b->setText(caption);
    b->setFont(BoldFont(10));
    // A click then leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  pbAnimate = button(layout.Animate, QStringLiteral("Animate"));
  pbRock = button(layout.Rock, QStringLiteral("Rock"));
  connect(pbAnimate, &QPushButton::clicked, this, [this] { pbAnimate_Action(); });
  connect(pbRock, &QPushButton::clicked, this, [this] { pbRock_Action(); });

  stFrame = WindowBuilder::Place<QLabel>(this, layout.Frame.x(), layout.Frame.y(),
                                         layout.Frame.width(), layout.Frame.height());
  stFrame->setTextFormat(Qt::PlainText);
  stFrame->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  stFrame->setFont(BoldFont(10));
  stFrame->setText(QStringLiteral("00/00"));

  laUpAndDown = WindowBuilder::Place<WindowBuilder::LittleArrows>(
      this, layout.Arrows.x(), layout.Arrows.y(), layout.Arrows.width(), layout.Arrows.height());
  connect(laUpAndDown, &WindowBuilder::LittleArrows::up, this, [this] { laUpAndDown_Up(); });
  connect(laUpAndDown, &WindowBuilder::LittleArrows::down, this, [this] { laUpAndDown_Down(); });

  stLALabel = WindowBuilder::Place<QLabel>(this, layout.ArrowsLabel.x(), layout.ArrowsLabel.y(),
                                           layout.ArrowsLabel.width(), layout.ArrowsLabel.height());
  stLALabel->setTextFormat(Qt::PlainText);
  stLALabel->setAlignment(Qt::AlignCenter);
  stLALabel->setFont(BoldFont(9));

  Separator1 = WindowBuilder::Place<QFrame>(this, layout.Separator.x(), layout.Separator.y(),
                                            layout.Separator.width(), layout.Separator.height());
  Separator1->setFrameShape(QFrame::VLine);
  Separator1->setFrameShadow(QFrame::Sunken);

  pmScale = WindowBuilder::Place<QComboBox>(this, layout.ScalePopup.x(), layout.ScalePopup.y(),
                                            layout.ScalePopup.width(), layout.ScalePopup.height());
  pmScale->setFont(WindowBuilder::SystemFont(12));
  pmScale->setFocusPolicy(Qt::NoFocus);
  pmScale->addItems({QStringLiteral("50"), QStringLiteral("60"), QStringLiteral("75"),
                     QStringLiteral("90"), QStringLiteral("100"), QStringLiteral("200"),
                     QStringLiteral("300"), QStringLiteral("400"), QStringLiteral("500"),
                     QStringLiteral("Custom")});
  if (layout.FitWindowItem) pmScale->addItem(QStringLiteral("Fit Window"));
  // The popup is narrower than its texts: the list opens wide enough.
  pmScale->view()->setMinimumWidth(90);
  // Selected before the signal is connected: otherwise pmScale_Change would run SetTheScale, which
  // calls the pure virtual StoreScale and uses efScale before it exists.
  pmScale->setCurrentIndex(4);
  // Also when the program selects an item: SetTheScale relies on it.
  connect(pmScale, &QComboBox::currentIndexChanged, this, [this] { pmScale_Change(); });
  // A choice of the item already selected is a choice too ("Fit Window").
  connect(pmScale, &QComboBox::activated, this, [this](int index) {
    // Picking "Fit Window" again after resizing by hand changes no index, so the signal above
    // stays silent and this one does the work. On a first pick both run; the second computes the
    // same size and changes nothing.
    if (index == ScaleRules::kFitWindowItem) pmScale_Change();
  });

  efScale = WindowBuilder::Place<QLineEdit>(this, layout.ScaleField.x(), layout.ScaleField.y(),
                                            layout.ScaleField.width(), layout.ScaleField.height());
  efScale->setFont(WindowBuilder::SystemFont(12));
  efScale->setAttribute(Qt::WA_MacShowFocusRect, false);
  // The filter sees a key before the field does, which lets it apply or swallow the key.
  efScale->installEventFilter(this);
  NumberField::Restrict(efScale, ScaleRule());

  // Takes the keyboard focus away from efScale; never seen.
  efRadarDummy = WindowBuilder::Place<QLineEdit>(this, 372, 632, 0, 0);
  efRadarDummy->setFrame(false);

  // Without a Rotate rectangle pbRotate stays null, so code using it must test it first.
  if (!layout.Rotate.isEmpty()) pbRotate = button(layout.Rotate, QStringLiteral("Rotate"));

  m_playback.FrameTimer()._SetWindow(this);
  ControlsChanged();
  placeControls();

  // Event_Open.
  ErrorReport::Guarded(Name() + QStringLiteral(":Open"), [&] {
    m_playback.Animating = false;
    m_playback.LastFramePause = true;
    // The opening state is written directly, since SetTheScale would call StoreScale, which has no
    // implementation while this base constructor runs.
    CurrentScale = 1.0;
    efRadarDummy->setFocus();
    efScale->setText(QStringLiteral("100%"));
  });
}

// Also ends playback for a viewer deleted without a close event, for instance together with its
// parent. After a normal close this is a second call.
BigViewer::~BigViewer() { m_playback.Close(); }

// Applying 1.5 while "100" is selected picks item 9, "Custom"; pmScale_Change finds no factor for
// it and returns, and the lines below then set "150%" and 1.5.
void BigViewer::SetTheScale(double scale) {
  ErrorReport::Guarded(Name() + QStringLiteral(":SetTheScale"), [&] {
    const ScaleRules::Setting setting = ScaleRules::SetTheScale(scale);
    // A different item runs pmScale_Change, which applies a listed factor
    // through a nested call before this one completes with its own.
    if (pmScale->currentIndex() != setting.Item) pmScale->setCurrentIndex(setting.Item);
    // These steps come after the item change so that the caller's factor wins. With 2.000001 the
    // item is "200": the nested call applies 2.0, then this call replaces it with 2.000001. The
    // nesting stops there, because the item already matches in the nested call.
    efScale->setText(setting.Field);
    CurrentScale = setting.Scale;
    StoreScale(setting.Scale);
    m_canvas->SetScale(CurrentScale);
  });
}

// Items 0 to 8 change the scale, "Custom" changes nothing, and "Fit Window" keeps the scale and
// changes the window.
void BigViewer::pmScale_Change() {
  ErrorReport::Guarded(Name() + QStringLiteral(":pmScale:Change"), [&] {
    const int index = pmScale->currentIndex();
    if (const auto factor = ScaleRules::ItemFactor(index)) {
      SetTheScale(*factor);
      return;
    }
    if (index != ScaleRules::kFitWindowItem || !m_layout.FitWindowItem) return;
    // The unscaled picture size is used, because FitWindow applies the factor itself. An 800 x 600
    // picture at 0.5 gives 400 + 10 by 300 + 44, so 410 x 344, just above the 400 x 340 minimum.
    const auto fit =
        ScaleRules::FitWindow(m_canvas->MyOrigPict().size(), CurrentScale, minimumSize());
    if (!fit) return;
    // Width first, then height; each runs the resize handling.
    resize(fit->width(), height());
    resize(fit->width(), fit->height());
  });
}

// The lower end is 0.01 x 100 = 1 percent. The upper end lies above what three digits can express,
// so a longer text written by the program, such as "5000%", is still within range.
NumberField::Rule BigViewer::ScaleRule() {
  // From the smallest factor up; the field takes three typed characters.
  return {QStringLiteral("Scale"), NumberField::Kind::Decimal, ScaleRules::kMinimumScale * 100,
          99999, QStringLiteral("%")};
}

// A false answer lets the key go on to the field; true ends its handling here.
bool BigViewer::efScale_KeyDown(int characterCode) {
  return ErrorReport::Guarded(Name() + QStringLiteral(":efScale:KeyDown"), false, [&] {
    if (!ScaleRules::AppliesField(characterCode)) return false;
    // A text that is no percentage is refused by name; the scale stays.
    const std::optional<double> percent = NumberField::Take(efScale, ScaleRule());
    // A refused text still counts as consumed, and the focus stays in the field for another try.
    if (!percent) return true;
    // The field holds a percentage, SetTheScale wants a factor: 150 becomes 1.5. SetTheScale also
    // rewrites the field, so a typed "150" then reads "150%".
    SetTheScale(*percent / 100.0);
    efRadarDummy->setFocus();
    return true;
  });
}

bool BigViewer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == efScale && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The two keys have different Qt codes; they are mapped to the character codes 13 and 3 that
    // AppliesField knows.
    if (key->key() == Qt::Key_Return) return efScale_KeyDown(13);
    if (key->key() == Qt::Key_Enter) return efScale_KeyDown(3);
    // At most three typed characters; the program writes longer texts.
    const QString text = key->text();
    // Backspace, arrows and Ctrl or Alt shortcuts pass, since they carry no printable text or are
    // excluded by the modifier test. With "100%" in the field a digit is refused while nothing is
    // selected (4 - 0 is not below 3) and accepted when the whole text is selected (4 - 4 = 0).
    if (!text.isEmpty() && text.at(0).isPrint() &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        !ScaleRules::FieldTakesCharacter(int(efScale->text().size()),
                                         int(efScale->selectedText().size())))
      return true;
  }
  return QWidget::eventFilter(watched, event);
}

void BigViewer::ShowPicture(const QImage& frame) { m_canvas->AttachPicture(frame); }

// Copies the whole control state from m_playback instead of tracking single changes, so it can be
// repeated at any time, as the constructor does for the first display.
void BigViewer::ControlsChanged() {
  const PlaybackControls& c = m_playback.Controls();
  pbAnimate->setText(c.AnimateCaption);
  pbAnimate->setEnabled(c.AnimateEnabled);
  pbRock->setText(c.RockCaption);
  pbRock->setEnabled(c.RockEnabled);
  laUpAndDown->setEnabled(c.ArrowsEnabled);
  laUpAndDown->setToolTip(c.ArrowsHelpTag);
  stLALabel->setText(Lines(c.LALabel));
  stFrame->setText(c.FrameLabel);
}

// Positions are computed from the fixed layout, never from where a control stands now, so repeated
// resizes add up no error.
void BigViewer::placeControls() {
  const int w = width();
  const int h = height();
  const QRect& c = m_layout.Canvas;
  // The canvas keeps its margins to the window: with a layout 500 wide and a canvas of 490, a
  // window 600 wide gives a canvas of 590.
  m_canvas->setGeometry(c.x(), c.y(), w - (m_layout.Size.width() - c.width()),
                        h - (m_layout.Size.height() - c.height()));
  const int shift = h - m_layout.Size.height();
  auto bottom = [&](QWidget* control, const QRect& r) {
    // The null test is for pbRotate, which a layout may leave out.
    if (control) control->move(r.x(), r.y() + shift);
  };
  bottom(pbAnimate, m_layout.Animate);
  bottom(pbRock, m_layout.Rock);
  bottom(stFrame, m_layout.Frame);
  bottom(laUpAndDown, m_layout.Arrows);
  bottom(stLALabel, m_layout.ArrowsLabel);
  bottom(Separator1, m_layout.Separator);
  bottom(pmScale, m_layout.ScalePopup);
  bottom(efScale, m_layout.ScaleField);
  bottom(pbRotate, m_layout.Rotate);
}

void BigViewer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Done before the JustOpened test, so the controls follow the window even while the opener sizes
  // it.
  placeControls();
  if (JustOpened) return;
  ErrorReport::Guarded(Name() + QStringLiteral(":Resized"), [&] {
    // The canvas already has its new size here, so the drag limits are computed from that size.
    m_canvas->PaintMe();
    StoreSize(geometry());
  });
}

void BigViewer::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (JustOpened) return;
  ErrorReport::Guarded(Name() + QStringLiteral(":Moved"), [&] { StorePosition(geometry()); });
}

void BigViewer::closeEvent(QCloseEvent* event) {
  // The closing work runs once, even if another close event arrives.
  if (!m_closed) {
    m_closed = true;
    ErrorReport::Guarded(Name() + QStringLiteral(":Close"), [&] {
      // The timer stops first, then the subclass does its part while playback is still open, and
      // playback closes last.
      m_playback.FrameTimer().SetMode(Timer::ModeOff);
      Event_Close();
      m_playback.Close();
    });
  }
  event->accept();
}

bool BigViewer::Event_KeyDown(const QString& key, bool ctrlKey) {
  return ErrorReport::Guarded(Name() + QStringLiteral(":KeyDown"), false, [&] {
    if (!ctrlKey || key.compare(QLatin1String("w"), Qt::CaseInsensitive) != 0) return false;
    // WA_DeleteOnClose deletes the window later, from the event loop, so this method can still
    // return through it.
    close();
    return true;
  });
}

void BigViewer::keyPressEvent(QKeyEvent* event) {
  // With Ctrl held the text is a control character: the key names it.
  const QString key = event->key() == Qt::Key_W ? QStringLiteral("w") : event->text();
  // Keys that are not Ctrl+W go to the base class, as Qt expects for unhandled keys.
  if (Event_KeyDown(key, event->modifiers() & Qt::ControlModifier)) return;
  QWidget::keyPressEvent(event);
}

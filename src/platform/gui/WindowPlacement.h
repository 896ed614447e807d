#pragma once
// Where the program's windows open. A window without a stored position
// cascades from the last window opened here (floating ones aside): one title
// bar's height to the right and down, so that each title bar stays in sight,
// and below that window's menu bar too when the new window has no menu bar of
// its own. The place stays inside the available area of a screen; a cascade
// that would run off it starts again at the area's top left. A stored
// position is kept as stored, except where it would hide another window: when
// another window already stands at that very spot (two image viewers that
// keep the same default), or when a window that floats above the others
// would cover another window's title bar or menu bar. Those windows cascade
// too.

#include <QPoint>
#include <optional>

class QWidget;

namespace WindowPlacement {

// What a stored position gives: the frame's top left (QWidget::pos) or the
// content's (QWidget::geometry).
enum class Origin { Frame, Content };

// Places `window`, at its size, before or right after it is shown, and notes
// it as the last window opened. `stored` is the position the window keeps, or
// none. `replacing` is a window that this one takes the place of, which is
// about to close: it hides nothing.
void Open(QWidget* window, std::optional<QPoint> stored, Origin origin,
          const QWidget* replacing = nullptr);

// The height of a title bar: as a framed window of the program shows it, else
// as the style draws one.
int TitleBarHeight();

// Where the first window without a stored position opens, from the top left
// of the screen's available area.
constexpr int kFirstSpot = 50;

} // namespace WindowPlacement

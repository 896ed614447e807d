#pragma once
// Quarter turns and mirrors of a picture. Each gives a new picture and leaves
// the given one alone; a null result means "no turn": no picture, a mode
// outside 1 to 5, or no memory for the new picture. The canvas then keeps
// the picture it had.
//
// Pixel (x, y) of a W x H picture goes to:
//   1 quarter turn clockwise       H x W   (H - 1 - y, x)
//   2 quarter turn anticlockwise   H x W   (y, W - 1 - x)
//   3 half turn                    W x H   (W - 1 - x, H - 1 - y)
//   4 mirror left to right         W x H   (W - 1 - x, y)
//   5 mirror top to bottom         W x H   (x, H - 1 - y)

#include <QImage>

namespace PictureRotation {

// The result is always ARGB32; a picture of another format is read through
// an ARGB32 copy.
QImage RotatePict(const QImage& picture, int mode);

// The result keeps the picture's format (and so its depth and colour table).
QImage RotatePictSlow(const QImage& picture, int mode);

// A stored quarter-turn count taken into 0 to 3 (modulo 4, negatives too).
int NormalizedRotation(int stored);

// The mode that shows a stored count: 1 -> 1, 2 -> 3, 3 -> 2 (one turn
// anticlockwise, not three clockwise); 0 for no turn. Counts outside 0 to 3
// are normalized first.
int ModeForRotation(int stored);

// The count after one more quarter turn clockwise (the Rotate button).
int NextRotation(int stored);

} // namespace PictureRotation

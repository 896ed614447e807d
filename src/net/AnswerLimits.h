#pragma once
// The largest answer body each kind of request takes, in bytes. Every request
// the program makes gives its kind's limit to the transport, which refuses a
// larger body while it arrives (by its declared length, a chunk size or the
// bytes received), before it fills memory or a file. A refused answer fails
// its request like any other failure: nothing is stored, and what the answer
// would have replaced stays as it was.
//
// The figures are far above what the services send, so that no real answer
// comes near them, and far below the transport's own cap (64 MiB).

#include <QtGlobal>

namespace net::AnswerLimits {

// A station's observation report, its text conditions page, its trend file
// and the version file: a few KB each (a trend file of a day's observations
// is under 10 KB).
inline constexpr qint64 kReport = 256LL * 1024;

// A forecast page, the hazard statements page, the new-city look-up pages
// (place search, station information, the country list and a country's
// stations) and the satellite page: 20 to 300 KB, the statements page up to
// about 1 MB on a day of many warnings.
inline constexpr qint64 kPage = 4LL * 1024 * 1024;

// A picture: radar images and loops, satellite images, the moon picture and
// the pictures of the image list, from a few KB to about 20 MB for the
// largest satellite image.
inline constexpr qint64 kPicture = 48LL * 1024 * 1024;

} // namespace net::AnswerLimits

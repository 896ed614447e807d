#pragma once
// The one mapping from a weather text to the name of a condition picture,
// shared by the current conditions of every city and by every forecast period.
// Names: "p" and two digits, "NOAA" (no conditions text) or "pQuestion" (a text
// no rule recognises). Each name has a picture and a "Mask" companion
// (app/Resources.h).

#include <QString>

namespace GlobalStuff {

// `period` is the span the text is for ("Tonight", "Mon. Night", or "day" /
// "night" for the current conditions); a period containing "now" is replaced
// by `nowPeriod`. Word tests ignore case and match inside longer words. The
// empty text only after a reported failure.
QString ReturnIcon(const QString& period, const QString& conditions, const QString& nowPeriod);

} // namespace GlobalStuff

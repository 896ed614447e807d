#pragma once
// The request URL of a satellite image. It belongs with the record it is built
// from; the function keeps its module name, GlobalStuff::MakeSatURL.

#include "images/SatInfo.h"

#include <QString>
#include <optional>

namespace GlobalStuff {

// Host (optionally with ":port") of the satellite-image service; a setting of
// the preferences file, so that tests and users can point it elsewhere.
inline QString SatelliteHost = QStringLiteral("weather.msfc.nasa.gov");

// "http://<host>/cgi-bin/get-goes?satellite=…&lat=…&lon=…&map=…&zoom=…&info=…
// &palette=…&mapcolor=…&quality=…&width=…&height=…&past=0". The image viewer
// animates by replacing "past=0", so that ending stays last and literal.
// Values are percent-encoded, except "+", which the stored values already use
// for a blank ("GOES-E+CONUS").
QString MakeSatURL(const SatInfo& info);

// The picture a satellite result page names: the text after its first
// "IMG SRC=" (and the quote after it) up to the first ".jpg", as
// "http://<SatelliteHost><path>jpg". The path comes from outside: it must
// begin with one "/" and hold no blank, control character, "@" or "\";
// other characters outside a path are percent-encoded. Nothing (with the
// reason) for a page without "IMG SRC=", without ".jpg" after it, or with a
// refused path.
std::optional<QString> SatellitePictureURL(const QString& page, QString* reason = nullptr);

} // namespace GlobalStuff

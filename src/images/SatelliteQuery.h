#pragma once
// The request URL of a satellite image. It belongs with the record it is built
// from; the function keeps its module name, GlobalStuff::MakeSatURL.

#include "images/SatInfo.h"

#include <QString>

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

} // namespace GlobalStuff

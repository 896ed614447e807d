#pragma once
// The picture that a satellite-image service's result page names, as both the
// image list's socket and the image viewer's satellite loop read it: the text
// after the first "IMG SRC=" and its opening quote, through the first ".jpg"
// after it (written ".jpg" whatever its case on the page), on the service's
// host (the setting, never a host from the page).

#include <QString>
#include <optional>

namespace SatellitePage {

// "http://" + GlobalStuff::SatelliteHost + the path. Nothing, with the reason
// logged, when the page holds no "IMG SRC=", no ".jpg" after it, or a path that
// does not begin with exactly one "/" or holds a blank, a control character,
// "@" or "\". Other characters outside a path's set are percent-encoded.
std::optional<QString> PictureAddress(const QString& page);

} // namespace SatellitePage

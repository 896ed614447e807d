#pragma once
// The parameters of one satellite image of the image list, as the satellite
// settings window stores them. `SatURL` holds the request built from the rest
// (GlobalStuff::MakeSatURL).

#include <QString>

struct SatInfo {
  QString SatSat;
  QString SatWidth;
  QString SatLong;
  QString SatLat;
  QString SatMap;
  QString SatZoom;
  QString SatType;
  QString SatPalette;
  QString SatColor;
  QString SatQuality;
  QString SatURL;
  QString SatHeight;
};

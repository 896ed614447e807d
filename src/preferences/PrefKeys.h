/*
 * Supplies the strings that the load in ReadPref passes to prefFileItem to find each setting. A
 * section is found by a fixed name or by a prefix plus an index, and some key names serve several
 * sections: UTCOffset is read from "System" and from each city, while Top and Left are read for
 * the City Manager, the mini window and each city. ImageKeys and SatKeys are read by position, so
 * moving an entry there makes the reader put a value into another field.
 */
#pragma once
// The names of the preferences file's sections and keys. Stored files rely on
// their exact spelling and letter case, so the reader and the writer take
// every name from here; each keeps its own order and defaults.

#include <QString>

namespace PrefKeys {
// ---- sections ----------------------------------------------------------------
inline const QString System = QStringLiteral("System");
inline const QString CityManager = QStringLiteral("CityManager");
inline const QString Floater = QStringLiteral("Floater");
// The index follows in decimal without a leading zero, in at most nine digits, and the prefix
// matches in any letter case. "City12" gives 12; "City01" is logged and not read. "CityManager"
// begins with the same letters but has no digit after them, so it is not taken for a city.
inline const QString CityPrefix = QStringLiteral("City");
inline const QString ImagePrefix = QStringLiteral("Image");

// ---- "System" ----------------------------------------------------------------
inline const QString CityCount = QStringLiteral("CityCount");
// Like CityCount, this holds the highest section index rather than a quantity: Image0 to Image4 go
// with 4, and an empty list with -1. When the key is absent and there is no image section either,
// the load fills in the standard images.
inline const QString ImageCount = QStringLiteral("ImageCount");
inline const QString ComputerUTC = QStringLiteral("ComputerUTC");
inline const QString UTCConvertOK = QStringLiteral("UTCConvertOK");
inline const QString UTCOffset = QStringLiteral("UTCOffset");
inline const QString UpdAppStart = QStringLiteral("UpdAppStart");
inline const QString UpdMinute = QStringLiteral("UpdMinute");
inline const QString UpdInterval = QStringLiteral("UpdInterval");
// Below 10 the reader uses 20, and above 3600 it uses 3600, so 5 becomes 20 and 9000 becomes 3600.
inline const QString Timeout = QStringLiteral("Timeout");
inline const QString Version = QStringLiteral("Version");
inline const QString NextImageNumber = QStringLiteral("NextImageNumber");
inline const QString AutoImageDL = QStringLiteral("AutoImageDL");
inline const QString OKToCheckVersion = QStringLiteral("OKToCheckVersion");
// The reader turns this off only for the value FALSE, so an absent key means on. DisconnectAlways
// and ShowDockIcon work the same way, whereas the other switches of "System" need TRUE.
inline const QString ShouldFloat = QStringLiteral("ShouldFloat");
inline const QString DialUp = QStringLiteral("DialUp");
inline const QString PPPDisconnect = QStringLiteral("PPPDisconnect");
inline const QString DisconnectAlways = QStringLiteral("DisconnectAlways");
inline const QString PPPAutoConnect = QStringLiteral("PPPAutoConnect");
inline const QString UseProxy = QStringLiteral("UseProxy");
inline const QString ProxyAddress = QStringLiteral("ProxyAddress");
inline const QString ProxyPort = QStringLiteral("ProxyPort");
inline const QString ProxyType = QStringLiteral("ProxyType");
inline const QString ProxyLoginName = QStringLiteral("ProxyLoginName");
// Read from older files only; the password now lives in the credential store.
inline const QString ProxyLoginPassword = QStringLiteral("ProxyLoginPassword");

// ---- "CityManager" and "Floater" ----------------------------------------------
inline const QString Top = QStringLiteral("Top");
inline const QString Left = QStringLiteral("Left");
inline const QString Width = QStringLiteral("Width");
inline const QString Height = QStringLiteral("Height");
// An absent key means opposite things in the two sections: the City Manager counts as visible only
// for TRUE, while the mini window opens unless the value is False.
inline const QString Visible = QStringLiteral("Visible");

// ---- "City" + index -------------------------------------------------------------
inline const QString CityList = QStringLiteral("CityList");
inline const QString SelectedTab = QStringLiteral("SelectedTab");
inline const QString TempUnit = QStringLiteral("TempUnit");
inline const QString WindUnit = QStringLiteral("WindUnit");
inline const QString DPUnit = QStringLiteral("DPUnit");
inline const QString WCUnit = QStringLiteral("WCUnit");
inline const QString BarometerUnit = QStringLiteral("BarometerUnit");
inline const QString VisibilityUnit = QStringLiteral("VisibilityUnit");
inline const QString SunTypeUnit = QStringLiteral("SunTypeUnit");
inline const QString SunTimeDescUnit = QStringLiteral("SunTimeDescUnit");
inline const QString TrendUnit = QStringLiteral("TrendUnit");
inline const QString Longitude = QStringLiteral("Longitude");
inline const QString Latitude = QStringLiteral("Latitude");
inline const QString FCSTURL = QStringLiteral("FCSTURL");
inline const QString RadarTop = QStringLiteral("RadarTop");
inline const QString RadarLeft = QStringLiteral("RadarLeft");
inline const QString RadarWidth = QStringLiteral("RadarWidth");
inline const QString RadarHeight = QStringLiteral("RadarHeight");
inline const QString RadarMag = QStringLiteral("RadarMag");
inline const QString DLAllRadar = QStringLiteral("DLAllRadar");
inline const QString ExcludeHazAlert = QStringLiteral("ExcludeHazAlert");
// An empty value, "docked" or "visible" gives the city a window at start-up; with another value
// the load makes none.
inline const QString WindowState = QStringLiteral("WindowState");
inline const QString DoesDLS = QStringLiteral("DoesDLS");
// A city with this set gives the program its home city name, the third field of its CityList, and
// becomes the mini window's city. If several cities have it set, the last one read wins.
inline const QString HomeCity = QStringLiteral("HomeCity");
inline const QString DLExclude = QStringLiteral("DLExclude");
inline const QString PrefOverride = QStringLiteral("PrefOverride");
inline const QString DLOnAppStart = QStringLiteral("DLOnAppStart");
inline const QString DLUpdateInterval = QStringLiteral("DLUpdateInterval");
inline const QString DLUpdMinutes = QStringLiteral("DLUpdMinutes");
inline const QString ShowRadar = QStringLiteral("ShowRadar");
inline const QString CCOk = QStringLiteral("CCOk");
inline const QString ForecastOK = QStringLiteral("ForecastOK");
inline const QString SpecialStatementsOK = QStringLiteral("SpecialStatementsOK");
inline const QString RadarCustomURL = QStringLiteral("RadarCustomURL");
inline const QString RadarCustomName = QStringLiteral("RadarCustomName");
// When empty, the title falls back to the station code, which DoCity derives, so the reader takes
// the dock keys only after that call.
inline const QString DockTitle = QStringLiteral("DockTitle");
inline const QString DockFontFace = QStringLiteral("DockFontFace");
inline const QString DockFontSize = QStringLiteral("DockFontSize");
// Three numbers parted by colons, each brought within 0 to 255; a missing one counts as 0.
// "300:-5:12" reads as 255, 0, 12.
inline const QString DockFontColor = QStringLiteral("DockFontColor");
inline const QString BoxThickness = QStringLiteral("BoxThickness");
inline const QString ShowDockIcon = QStringLiteral("ShowDockIcon");
inline const QString DockLine1 = QStringLiteral("DockLine1");
inline const QString DockLine2 = QStringLiteral("DockLine2");
inline const QString DockOffset1 = QStringLiteral("DockOffset1");
inline const QString DockOffset2 = QStringLiteral("DockOffset2");
// Slot keys: the stem and the slot as two digits ("ScriptName00").
inline const QString ScriptName = QStringLiteral("ScriptName");
inline const QString ScriptMode = QStringLiteral("ScriptMode");
inline const QString SoundName = QStringLiteral("SoundName");
// The number the city's radar files are named by; it stays with the city
// when the list is reordered or a city is removed.
inline const QString CityNumber = QStringLiteral("CityNumber");
inline QString Slot(const QString& stem, int slot) {
  // Two digits is a minimum width, so slot 7 gives "07" and slot 123 would give "123". The number
  // is filled into the literal before the stem is joined on, so a percent sign in a stem is never
  // taken for a placeholder.
  return stem + QStringLiteral("%1").arg(slot, 2, 10, QLatin1Char('0'));
}

// ---- "Image" + index ------------------------------------------------------------
// Written in this order; "radarcode" follows for a radar image, the satellite
// keys (alphabetical) for a satellite image.
inline const QString ImageKeys[] = {QStringLiteral("Description"),
                                    QStringLiteral("ImageID"),
                                    QStringLiteral("Type"),
                                    QStringLiteral("URL"),
                                    QStringLiteral("ImageHeight"),
                                    QStringLiteral("ImageWidth"),
                                    QStringLiteral("ImageTop"),
                                    QStringLiteral("ImageLeft"),
                                    QStringLiteral("Rotation"),
                                    QStringLiteral("ImageScale"),
                                    QStringLiteral("ImageUpdateMinutes")};
inline const QString RadarCodeKey = QStringLiteral("radarcode");
// ReadImage pairs entry k with the k-th pointer of its own array of SatInfo fields and loops over
// the size of this one. A key added here needs a pointer at the same place there, or the loop runs
// past that array.
inline const QString SatKeys[] = {
    QStringLiteral("SatColor"),   QStringLiteral("SatHeight"), QStringLiteral("SatLat"),
    QStringLiteral("SatLong"),    QStringLiteral("SatMap"),    QStringLiteral("SatPalette"),
    QStringLiteral("SatQuality"), QStringLiteral("SatSat"),    QStringLiteral("SatType"),
    QStringLiteral("SatURL"),     QStringLiteral("SatWidth"),  QStringLiteral("SatZoom")};
} // namespace PrefKeys

#pragma once
// The module of global state and shared helpers. Its variables are the
// program's settings and window references; its functions the services every
// subsystem uses (log, alert, time conversions). Further helpers of the module
// live in the headers beside this one, in the same namespace; the satellite
// request URL lives with its record in images/SatelliteQuery.h.

#include "net/ProxySettings.h"
#include "platform/Date.h"
#include "platform/WindowRef.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class prefFileItem;
class wFloat;
class wSummary;
class CityManagerInterface;
class USSetupInterface;
class VersionWindowInterface;
class Timer;

namespace GlobalStuff {

// ---- preferences store ------------------------------------------------------
inline std::shared_ptr<prefFileItem> PrefFile;

// ---- mini windows and City Manager -----------------------------------------
// Window references empty themselves when their window is destroyed.
inline WindowRef<wFloat> FloatPTR;
inline WindowRef<wSummary> NonFloatPTR;
inline bool ShouldFloat = false;
inline int FloatIndexTowCity = 0;
inline int FloatTop = 50;
inline int FloatLeft = 50;
inline WindowRef<CityManagerInterface> CityManagerPTR;
inline int CMTop = 0;
inline int CMLeft = 0;
inline int CMWidth = 0;
inline int CMHeight = 0;
inline bool CMVisible = false;
// The open new-city assistant, as its look-up requests see it.
inline WindowRef<USSetupInterface> wUSSetupPTR;

// ---- update schedule ---------------------------------------------------------
inline bool UpdAppStart = false;
inline int UpdMinute = 0;
inline int UpdInterval = 0;
inline bool AutoImageDL = false;

// ---- UTC ---------------------------------------------------------------------
inline bool ComputerUTC = true;
inline bool UTCConvertOK = true;
// Local time minus UTC in whole minutes (UTC-5 is -300).
inline int UTCOffset = -300;

// ---- proxy -------------------------------------------------------------------
// The transport keeps the proxy settings (net::StoredProxy); these are their
// program-wide names.
inline bool& GlobalUseProxy = net::StoredProxy.UseProxy;
inline QString& ProxyAddress = net::StoredProxy.Address;
inline int& ProxyPort = net::StoredProxy.Port;
// 4 SOCKS4, 5 SOCKS5, 6 HTTP proxy.
inline int& ProxyType = net::StoredProxy.Type;
inline QString& ProxyLoginName = net::StoredProxy.LoginName;
// Held in memory only; its lasting home is the credential store.
inline QString& ProxyLoginPassword = net::StoredProxy.LoginPassword;

// ---- moon picture ------------------------------------------------------------
inline QImage MoonPicture;
inline bool MoonDirty = false;

// ---- version check -------------------------------------------------------------
inline bool VersionChecked = false;
inline QString VerText;
inline int VerCheckedIndex = 0;
inline QStringList VerCheckSites;
// The version window (wVersionCheck): set by App::VerVerify, emptied only by
// the window's Close button (or when the window object is gone). The version
// check owns the window through it (VersionCheck::ReleaseWindow, DropWindow).
inline WindowRef<VersionWindowInterface> ThreadVerWindow;

// ---- application timers, quit flag, folders, image counter -------------------
inline Timer* AppTimerPTR = nullptr;
inline Timer* MoonTimerPTR = nullptr;
inline bool DidQuitMenu = false;
// The "Scripts" folder of the data folder, an absolute path.
inline QString ScriptsFI;
inline int NextImageNumber = 0;

// ---- log and alert ---------------------------------------------------------------
// The log file: "Stratovane.log" in $XDG_STATE_HOME (~/.local/state).
QString LogFilePath();
// Appends "YYYY-MM-DD HH:MM:SS: message" to the log. A line that cannot be
// written is dropped; a failure while writing is never written again.
void WriteToConsole(const QString& message);
// A modal caution alert with one "OK" button. The flag has no effect.
void ShowStandardAlert(const QString& message, const QString& explanation, bool flag = false);

// ---- time conversions ----------------------------------------------------------
// Takes the computer's offset from UTC (daylight saving included) into UTCOffset.
void CalcUTCOffset();
// A new date: `utcDate` (or now, when absent) moved by UTCOffset when
// UTCConvertOK is set. Empty after a reported failure.
std::optional<Date> UTCDateToLocal(const std::optional<Date>& utcDate);
// The US rule on the computer's clock: from the second Sunday of March 02:00
// up to (not including) the first Sunday of November 02:00 of this year.
bool DayLightSavingsInEffect();

// ---- data folders and shared helpers -------------------------------------------
// The data folder: "StratovaneX Files" in the Documents folder, or in home
// when there is none.
QString DataFolderPath();
// Fills VerCheckSites from the two version-file settings, then makes the
// data folder with its "Radar" and "Scripts" folders where they are missing,
// and sets App.RadarFI and ScriptsFI. A folder that cannot be made (or a file
// in its way) is logged with its path and the reason; nothing is deleted.
void SetUpDirs();
// The text of `source` between the first `startMarker` and the next
// `endMarker` after it, both found ignoring case; empty when either is missing.
QString StringInBetween(const QString& source, const QString& startMarker,
                        const QString& endMarker);

// ---- menu commands shared with other callers ------------------------------------
// Starts the download run of every city (a city already downloading refuses).
void UpdateAll();
// Opens the new-city assistant on its US or its non-US page, or brings the
// open assistant to the front with its page unchanged.
void StartNewCity();
void StartNewNonUSCity();

} // namespace GlobalStuff

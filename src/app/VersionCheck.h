#pragma once
// The version check: the version file that step 0 of a city download
// fetched, read into what it offers, and the notice for the user. Reading and
// the notice are pure; App::VerVerify drives them and fills the version
// window through VersionWindowInterface (made by Shell::MakeVersionWindow).

#include <QString>
#include <QStringList>

class VersionWindowInterface;

struct VersionFile {
  // The last "appver" value; empty when the file has none.
  QString OfferedVersion;
  // Whether a "ur" line was read, and the last one's value.
  bool HasUrl = false;
  QString Url;
  // Every "tx" value, in file order.
  QStringList Notes;
};

namespace VersionCheck {
// Lines end in CR. A key is the text before the first "|", matched whole and
// ignoring case, nothing trimmed; the value runs to a second "|".
VersionFile Read(const QString& text);
// A version is announced when it is given, differs from `running` (as text,
// ignoring case: an older one counts too) and the user wants to be told.
bool Announces(const VersionFile& file, const QString& running, bool okToCheck);
// The notice lines joined by CR; an empty line ends it when notes follow the
// URL line.
QString Notice(const VersionFile& file);
// Whether the download link may be opened: an http or https URL only.
bool IsOpenableLink(const QString& url);
// The location at `askedIndex` of GlobalStuff::VerCheckSites gave no version
// file (an empty page, an error page or a failed request, host not found
// included): the next download asks the next location, and once the last
// has failed none is asked again until the program starts anew. An answer
// for a location the check has already left changes nothing.
void LocationFailed(int askedIndex);
// The window hands itself back: the reference empties when it holds this
// window, and the window goes once the call in progress (its own Close
// button's click) has returned.
void ReleaseWindow(VersionWindowInterface* window);
// Deletes the window the check still holds (the App's end).
void DropWindow();
} // namespace VersionCheck

// The version window as the check sees it. It is made hidden, placed, with
// its Close button disabled.
//
// Ownership: the version check owns the window it makes; it keeps it in
// GlobalStuff::ThreadVerWindow (a guarded reference, never a Qt parent: the
// window is a top-level window). A window closed unseen or by its close box
// stays there, hidden, for the rest of the run, so no second check runs, and
// goes with the App (VersionCheck::DropWindow). Its Close button hands it
// back (VersionCheck::ReleaseWindow).
class VersionWindowInterface {
public:
  virtual ~VersionWindowInterface() = default;
  // The link's URL; its caption shows from now on, whatever the URL.
  virtual void SetDownloadURL(const QString& url) = 0;
  // Fills the notice, enables Close and shows the window.
  virtual void ShowNotice(const QString& notice) = 0;
  // Closes the window without showing it; the window object stays, so the
  // reference to it stays set.
  virtual void CloseUnseen() = 0;
};

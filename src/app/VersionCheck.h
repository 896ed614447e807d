#pragma once
// The version check: the version file that step 0 of a city download
// fetched, read into what it offers, and the notice for the user. Reading and
// the notice are pure; App::VerVerify drives them and fills the version
// window through VersionWindowInterface (made by Shell::MakeVersionWindow).

#include <QString>
#include <QStringList>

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
} // namespace VersionCheck

// The version window as the check sees it. It is made hidden, placed, with
// its Close button disabled.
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

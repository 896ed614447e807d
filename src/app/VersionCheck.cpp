/*
 * Turns the text of a fetched version file into a notice in the version window and keeps track of
 * which location to ask next. VerVerify reads GlobalStuff::VerText, has the shell make the window
 * and either fills it or closes it unseen. VerCheckedIndex, VersionChecked and ThreadVerWindow
 * carry the state from one attempt to the next.
 */
#include "app/VersionCheck.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/Shell.h"
#include "platform/ErrorReport.h"
#include "platform/Text.h"

#include <QUrl>

namespace VersionCheck {

VersionFile Read(const QString& text) {
  VersionFile file;
  const QStringList lines = text.split(QLatin1Char('\r'));
  for (const QString& line : lines) {
    const QStringList fields = line.split(QLatin1Char('|'));
    const QString& key = fields.at(0);
    // A line without a bar gives an empty value, and "tx|a|b" gives just "a".
    const QString value = fields.size() > 1 ? fields.at(1) : QString();
    if (txt::Equals(key, QStringLiteral("appver"))) {
      file.OfferedVersion = value;
    } else if (txt::Equals(key, QStringLiteral("tx"))) {
      file.Notes << value;
    } else if (txt::Equals(key, QStringLiteral("ur"))) {
      file.HasUrl = true;
      file.Url = value;
    }
  }
  return file;
}

bool Announces(const VersionFile& file, const QString& running, bool okToCheck) {
  return !file.OfferedVersion.isEmpty() && !txt::Equals(file.OfferedVersion, running) && okToCheck;
}

QString Notice(const VersionFile& file) {
  QStringList lines{QStringLiteral("A new version of Stratovane is available."),
                    QStringLiteral("Version ") + file.OfferedVersion +
                        QStringLiteral(" is available for download."),
                    QStringLiteral("To get the new version visit..."), file.Url};
  lines << file.Notes;
  QString notice = lines.join(QLatin1Char('\r'));
  if (!file.Notes.isEmpty()) notice += QLatin1Char('\r');
  return notice;
}

bool IsOpenableLink(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid() || parsed.host().isEmpty()) return false;
  const QString scheme = parsed.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void LocationFailed(int askedIndex) {
  // With two locations, a failure at 0 moves the index to 1, and a second answer for 0 is then
  // ignored; a failure at 1 makes it 2, which ends the check.
  if (askedIndex != GlobalStuff::VerCheckedIndex) return;
  ++GlobalStuff::VerCheckedIndex;
  if (GlobalStuff::VerCheckedIndex >= GlobalStuff::VerCheckSites.size())
    GlobalStuff::VersionChecked = true;
}

void ReleaseWindow(VersionWindowInterface* window) {
  if (GlobalStuff::ThreadVerWindow.get() == window) GlobalStuff::ThreadVerWindow = nullptr;
  // The interface is no QObject itself, hence the cast across to the object that implements it.
  if (auto* object = dynamic_cast<QObject*>(window)) object->deleteLater();
}

void DropWindow() {
  // The object is fetched before the reference is cleared, since afterwards nothing here would
  // lead to it; deleting null does nothing.
  QObject* window = GlobalStuff::ThreadVerWindow.Object();
  GlobalStuff::ThreadVerWindow = nullptr;
  delete window;
}

} // namespace VersionCheck

void App::VerVerify() {
  ErrorReport::Guarded(QStringLiteral("app:VerVerify"), [&] {
    if (GlobalStuff::ThreadVerWindow) return;
    // An empty page is no version file: the check stays open, so the next
    // city download asks the next location.
    if (GlobalStuff::VerText.isEmpty()) return;
    // Set before the window is made, so the check also counts as done under a shell that returns
    // no window.
    GlobalStuff::VersionChecked = true;
    VersionWindowInterface* window = TheShell().MakeVersionWindow();
    GlobalStuff::ThreadVerWindow = window;
    const VersionFile file = VersionCheck::Read(GlobalStuff::VerText);
    if (window && file.HasUrl) window->SetDownloadURL(file.Url);
    if (VersionCheck::Announces(file, Version, OKToCheckVersion)) {
      if (window) window->ShowNotice(VersionCheck::Notice(file));
    } else if (window) {
      window->CloseUnseen();
    }
  });
}

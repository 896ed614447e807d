// The application's start-up and shut-down. They reach every subsystem, so
// they live in the program's top layer, as App members.

#include "app/App.h"
#include "app/AppTimer.h"
#include "app/GlobalStuff.h"
#include "app/MoonSock.h"
#include "app/ServiceHosts.h"
#include "app/SharedServices.h"
#include "app/Shell.h"
#include "city/CityTimer.h"
#include "city/cCity.h"
#include "images/ImageStuff.h"
#include "net/ProxySettings.h"
#include "platform/ErrorReport.h"
#include "platform/RepeatedFailures.h"
#include "prefs/prefFileItem.h"

#include <QCoreApplication>
#include <QTimer>

void App::Event_Open() {
  ErrorReport::Guarded(QStringLiteral("app:Open"), [&] {
    // 1-3: the run flags that never survive a restart.
    PrefsOnline = false;
    Version = QStringLiteral(STRATOVANE_VERSION);
    SVStartedConnection = false;
    GlobalStuff::DidQuitMenu = false;
    // 4
    TheShell().ResetDockTile();
    // 5-7. The credential store may answer late or never: its answer is
    // applied when it comes, and the load takes what is there by then, so
    // that nothing at start-up waits for it.
    GlobalStuff::SetUpDirs();
    net::LoadProxyPasswordLater();
    GlobalStuff::PrefFile = std::make_shared<prefFileItem>();
    TheShell().ReadPref();
    // A quit that came while the file was read has written nothing and ends
    // the program: nothing more starts.
    if (QuitBegun) return;
    PrefsLoaded = true;
    // The windows the file keeps open come on the next turns, one a turn.
    OpenStoredWindows();
    // The version-file locations are the ones the file names.
    GlobalStuff::VerCheckSites =
        QStringList{GlobalStuff::VerCheckSite0, GlobalStuff::VerCheckSite1};
    GlobalStuff::VerCheckedIndex = 0;
    // 8
    if (GlobalStuff::CMVisible) TheShell().OpenCityManager();
    // 9-10
    ImageStuff::InitImageManager();
    GlobalStuff::VersionChecked = false;
    GlobalStuff::VerText.clear();
    // 11: the list is read anew for every index, as a start may change it.
    for (int i = 0; i < arrCity.size(); ++i) {
      const std::shared_ptr<cCity> city = arrCity.at(i);
      if (!city || city->DLExclude) continue;
      if (city->PrefOverride ? city->DLOnAppStart : GlobalStuff::UpdAppStart) city->StartDownLoad();
    }
    // 12
    if (GlobalStuff::AutoImageDL && !ImageStuff::RunBusy()) ImageStuff::StartFullRun();
    // 13
    auto* moonTimer = new MoonImageTimer(this);
    moonTimer->SetEnabled(false);
    moonTimer->SetPeriod(MoonImageTimer::kPeriod);
    moonTimer->SetMode(Timer::ModeMultiple);
    moonTimer->SetEnabled(true);
    GlobalStuff::MoonTimerPTR = moonTimer;
    GlobalStuff::GetMoonImage();
    // 14
    GlobalStuff::AppTimerPTR = new AppTimer(this);
    // Other programs reach this one once it is fully up.
    TheShell().StartScriptingService();
  });
}

void App::OpenStoredWindows() {
  if (m_windowOpener) return;
  auto* opener = new QTimer(this);
  m_windowOpener = opener;
  opener->setInterval(0);
  const auto finish = [this, opener](bool opened) {
    opener->stop();
    opener->deleteLater();
    m_windowOpener = nullptr;
    if (opened) Q_EMIT WindowsOpened();
  };
  connect(opener, &QTimer::timeout, this, [this, finish, next = qsizetype(0)]() mutable {
    ErrorReport::Guarded(QStringLiteral("app:OpenStoredWindows"), [&] {
      // A quit saves the windows not made yet as the file had them.
      if (QuitBegun || GlobalStuff::DidQuitMenu) return finish(false);
      // The list is read anew at every turn (the City Manager may change it
      // meanwhile); a city moved before `next` is found by the last sweep.
      for (int sweep = 0; sweep < 2; ++sweep) {
        while (next < arrCity.size()) {
          const std::shared_ptr<cCity> city = arrCity.at(next++);
          if (city && city->WindowPending) {
            city->CreateWindow();
            return;
          }
        }
        next = 0;
      }
      finish(true);
    });
  });
  opener->start();
}

void App::Event_Close() {
  if (m_closed) return;
  m_closed = true;
  ErrorReport::Guarded(QStringLiteral("app:Close"), [&] {
    // The event loop has ended, and the process ends without destructors:
    // every download under way ends here and takes its temporary file with
    // it (a city's radar step, its single radar refresh, the image list's
    // download, the moon picture). The viewers end theirs as they close.
    for (const std::shared_ptr<cCity>& city : arrCity)
      if (city) city->EndDownloads();
    ImageStuff::DropImageSock();
    MoonSock::EndAll();
    // At quit the settings alone decide whether the link goes.
    DisconnectPPP();
    TheShell().ResetDockTile();
    // What failed until now and was only counted is written before the
    // process ends, which it does without destructors.
    RepeatedFailures::TellAll();
  });
}

/*
 * Puts the process-wide App and GlobalStuff state at known values before a city test and clears
 * cities, dial-up link and clock afterwards. Hosts point at test names and the radar folder at the
 * fixture's temporary directory. Cities made here join App's list, and the windows they open are
 * created through the shell hook that SetUp installs, so SetUp must run before OpenWindow.
 */
#include "CityTestSupport.h"

#include "app/PPPConnectThread.h"
#include "platform/Log.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

void CapturedRequests::File(const QByteArray& bytes, int status) {
  CityRequest& r = Last();
  QFile f(r.file);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  f.close();
  // The file is closed first, so the receiver finds the bytes on disk. Entries holds shared
  // pointers, so r stays valid even if the answer starts another request and the vector grows.
  auto receiver = r.receiver;
  receiver->FileDownloaded(status, QString(), r.file);
}

const QString kTrendText = QStringLiteral(
    "81 (27)#64 (18)#x#3|133\r85 (29)#60 (16)#x#3|110\r0.12 in#x#3|130\r0.30#x#3|127\r"
    "T#x#3|109\ra:b:3|320:40 (4):30 (-1):30.01 (1016):SW 10:Clear\r");

QByteArray TinyPng() {
  QImage image(2, 2, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void CityTest::SetUp() {
  Clock::Set(2007, 3, 14, 10, 37, 25, -240);
  App& a = App::Instance();
  a.arrCity.clear();
  a.NextAutoUpdateDate.reset();
  a.HighestCityNumber = -1;
  a.TimeoutInSeconds = 20;
  a.DefaultUnit = QStringLiteral("F");
  a.RadarFI = Radar.path();
  a.DialUp = false;
  a.PPPAutoConnect = false;
  a.PPPShouldDisconnect = false;
  a.DisconnectAlways = true;
  a.PPPConnectThreadPTR = nullptr;
  a.HomeCityName.clear();
  GlobalStuff::VersionChecked = true;
  GlobalStuff::VerCheckedIndex = 0;
  GlobalStuff::VerCheckSites.clear();
  GlobalStuff::VerText.clear();
  GlobalStuff::UpdMinute = 10;
  GlobalStuff::UpdInterval = 60;
  GlobalStuff::UTCOffset = -300;
  GlobalStuff::ObservationHost = QStringLiteral("obs.test");
  GlobalStuff::RegionalHost = QStringLiteral("regional.test");
  GlobalStuff::IntlForecastHost = QStringLiteral("intl.test");
  GlobalStuff::ZoneForecastHost = QStringLiteral("zone.test");
  GlobalStuff::HazardHost = QStringLiteral("hazard.test");
  GlobalStuff::CustomRadarHost = QStringLiteral("radblast.test");
  // A moon fetch (the dial-up thread's, the moon timer's) never leaves the
  // machine: nothing listens on the discard port.
  GlobalStuff::MoonHost = QStringLiteral("127.0.0.1:9");
  GlobalStuff::MoonDirty = false;
  // The fixture owns the window and the city gets a bare pointer. FailNextWindowInit is used up
  // here, so it makes one window throw in Init, not the ones after it.
  shell.on.MakeCityWindow = [this](cCity& city) -> CityWindowInterface* {
    Windows.push_back(std::make_unique<FakeCityWindow>(city));
    Windows.back()->ThrowInInit = FailNextWindowInit;
    FailNextWindowInit = false;
    return Windows.back().get();
  };
  DialUp::Install(nullptr);
}

void CityTest::TearDown() {
  // Cities retire while the shell and the Radar folder still exist, since fixture members are
  // destroyed only after TearDown. Null entries are skipped.
  for (const auto& city : App::Instance().arrCity)
    if (city) city->Retire();
  App::Instance().arrCity.clear();
  DialUp::Install(nullptr);
  // SetUp only nulls this pointer, so a thread left by the test has to be deleted here.
  delete App::Instance().PPPConnectThreadPTR;
  App::Instance().PPPConnectThreadPTR = nullptr;
  Clock::Clear();
}

std::shared_ptr<cCity> CityTest::MakeCity(const QString& cityList, int number) {
  auto city = std::make_shared<cCity>();
  city->CityNumber = number;
  city->CityList = cityList;
  city->Latitude = QStringLiteral("43.17");
  city->Longitude = QStringLiteral("-86.24");
  city->CityUTCOffset = -300;
  city->DoesDLS = true;
  city->FCSTURL = QStringLiteral("http://fcst.test/MapClick.php?zoneid=MIZ050");
  city->CCOk = true;
  city->ForecastOK = true;
  city->SpecialStatementsOK = true;
  city->DLAllRadar = true;
  city->CRName = QStringLiteral("Custom");
  city->CRURL = QStringLiteral("http://radblast.test/data/nids/GRR19_0.gif");
  // The city is in the list before DoCity runs, with its number and switches already set.
  App::Instance().arrCity.append(city);
  city->DoCity();
  return city;
}

FakeCityWindow* CityTest::OpenWindow(cCity& city) {
  city.CreateWindow();
  // The cast holds only while the MakeCityWindow hook from SetUp makes the windows.
  return static_cast<FakeCityWindow*>(city.NewCityPTR.get());
}

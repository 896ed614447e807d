/*
 * Gives each image download test a fixture of its own and restores the shared state afterwards.
 * SetUp swaps process-wide values (the service hosts, TMPDIR, the image list) for test ones, and
 * TearDown puts the saved hosts and TMPDIR back. AddImage adds a record to the shared list with a
 * recording display. The displays write to one log, so the log's order is the order in which
 * downloads ended.
 */
#include "ImagePeerSupport.h"

#include "TestSupport.h"
#include "app/App.h"
#include "app/ServiceHosts.h"
#include "images/ImageHTTPSock.h"
#include "images/SatelliteQuery.h"

#include <QDir>

namespace imagepeers {

QString Host(const QString& fault) {
  QString host = QStringLiteral("127.0.0.1:") + QString::number(peers::Get().Http);
  if (!fault.isEmpty()) host += QStringLiteral("/i-") + fault;
  return host;
}

QByteArray Fixture(const QString& name) {
  return testsupport::ReadFile(testsupport::FixturePath(QStringLiteral("images/") + name));
}

QStringList FilesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void FakeDisplay::AttachPicture() {
  ++Calls;
  // Sampled during the call, so a test can tell whether the socket was already idle when the
  // viewer was told.
  SocketBusy << ImageStuff::SocketBusy();
  m_log->append(m_id);
}

void ImagePeerTest::SetUp() {
  ASSERT_TRUE(m_radar.isValid());
  ASSERT_TRUE(m_temp.isValid());
  m_oldTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
  peers::UseRoute(peers::Route::Direct);
  m_regional = GlobalStuff::RegionalHost;
  m_satellite = GlobalStuff::SatelliteHost;
  m_moon = GlobalStuff::MoonHost;
  GlobalStuff::RegionalHost = GlobalStuff::SatelliteHost = GlobalStuff::MoonHost = Host();
  App::Instance().RadarFI = m_radar.path();
  ImageStuff::arrImage.clear();
  ImageStuff::ImageMGRPTR = &m_manager;
  UseTimeout(5);
  testsupport::ClearLog();
}

void ImagePeerTest::TearDown() {
  ImageStuff::DropImageSock();
  ImageStuff::arrImage.clear();
  ImageStuff::ImageMGRPTR = nullptr;
  ImageStuff::ImageDLNumber = -1;
  peers::FlushDeletes();
  GlobalStuff::RegionalHost = m_regional;
  GlobalStuff::SatelliteHost = m_satellite;
  GlobalStuff::MoonHost = m_moon;
  // An unset and an empty TMPDIR both read as empty here, and either one ends up unset.
  if (m_oldTmp.isEmpty())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", m_oldTmp);
  App::Instance().TimeoutInSeconds = 20;
}

void ImagePeerTest::UseTimeout(int seconds) {
  App::Instance().TimeoutInSeconds = seconds;
  ImageStuff::InitImageManager();
}

std::shared_ptr<cImage> ImagePeerTest::AddImage(const QString& type, const QString& id,
                                                const QString& url) {
  auto image = std::make_shared<cImage>();
  image->Type = type;
  image->ImageID = id;
  image->URL = url;
  m_displays.push_back(std::make_unique<FakeDisplay>(&m_ends, id));
  image->MyImageDisplay = m_displays.back().get();
  ImageStuff::arrImage.append(image);
  return image;
}

bool ImagePeerTest::WaitForRunEnd(int ms) {
  // An idle socket alone does not prove the end: viewers are told with the socket idle while later
  // images may still wait.
  return peers::WaitUntil(
      [] { return ImageStuff::ImageDLNumber == -1 && !ImageStuff::ImageSock()->IsDownloading; },
      ms);
}

} // namespace imagepeers

// The image list's shared socket and the download run against the fixture
// server: good and failed answers, the previous picture kept, the watchdog,
// satellite pages, refused identifiers, proxies, and the run's order.

#include "ImagePeerSupport.h"

#include "TestSupport.h"
#include "images/ImageHTTPSock.h"
#include "net/AnswerLimits.h"
#include "platform/ErrorReport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

using namespace imagepeers;
using peers::WaitUntil;

namespace {

// Adds a one-image download and a known older picture to the shared fixture. A test that first
// writes still-2.png can tell a replaced file from a kept one by its bytes.
class ImageSocket : public ImagePeerTest {
protected:
  // Downloads `image` alone, as the manager's one-image refresh does.
  bool DownloadOne(const std::shared_ptr<cImage>& image, int ms = 30000) {
    // One past the last index, so the step after this image finds nothing more to fetch. With one
    // image in the list the value is 1 and the only index is 0.
    ImageStuff::ImageDLNumber = int(ImageStuff::arrImage.size());
    image->DownloadImage();
    return WaitForRunEnd(ms);
  }
  // A fatal assertion here returns from this helper only. The calling test is marked failed but
  // carries on.
  void WriteOld(const QString& id) {
    QFile f(RadarPath(id));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Fixture(QStringLiteral("still-2.png")));
  }
};

QString Url(const QString& fault, const QString& path) { return Host(fault) + path; }

} // namespace

// The rows vary the kind, the picture format and the way the body is sent, but keep one
// identifier. The older still-2.png is written before each download and is no row's expected
// fixture, so matching bytes prove a replacement.
TEST_F(ImageSocket, A200PictureReplacesTheFileAndEndsOnceWithTheSocketIdle) {
  const struct {
    const char* type;
    const char* fault;
    const char* path;
    const char* fixture;
  } rows[] = {
      {"radar", "", "/ridge/lite/N0R/GRR_0.png", "frame-N0R-0.png"},
      {"radar", "", "/ridge/Conus/RadarImg/latest_Small.gif", "still.gif"},
      {"custom", "", "/custom/still.jpg", "still.jpg"},
      {"custom", "chunked", "/custom/still.png", "still.png"},
      {"custom", "close", "/custom/still.png", "still.png"},
      // Chunks 0.3 s apart under a 5 s watchdog.
      {"custom", "trickle", "/custom/still.png", "still.png"},
      // A kind the program does not know downloads like a custom image.
      {"other", "", "/custom/still.png", "still.png"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.type) + " " + row.fault + " " + row.path);
    // DownloadOne takes its index from the list's size, and the end count is compared per row, so
    // both start empty. m_displays keeps growing, which is why the row's own display is its last
    // element.
    ImageStuff::arrImage.clear();
    m_ends.clear();
    auto image = AddImage(QString::fromLatin1(row.type), QStringLiteral("C00001"),
                          Url(QString::fromLatin1(row.fault), QString::fromLatin1(row.path)));
    WriteOld(image->ImageID);
    // Set beforehand, so that the check for false below shows the download clearing the mark.
    image->ShouldDownload = true;
    ASSERT_TRUE(DownloadOne(image));
    EXPECT_EQ(testsupport::ReadFile(RadarPath(image->ImageID)),
              Fixture(QString::fromLatin1(row.fixture)));
    EXPECT_EQ(m_ends, QStringList{QStringLiteral("C00001")});
    EXPECT_EQ(m_displays.back()->SocketBusy, QList<bool>{false});
    EXPECT_FALSE(image->CurrentlyDownloading);
    EXPECT_FALSE(image->ShouldDownload);
    EXPECT_TRUE(image->TimeLastDownloaded.has_value());
    // Nothing staged is left beside the picture.
    EXPECT_EQ(FilesIn(m_radar.path()), QStringList{QStringLiteral("C00001")});
  }
  // The manager's rows are not cleared between the table's rows: this looks for the mark anywhere
  // in the history, the next line at the final state.
  EXPECT_TRUE(m_manager.Rows.contains(QStringLiteral("italic C00001")));
  EXPECT_EQ(m_manager.Rows.last(), QStringLiteral("plain C00001"));
}

// Each failure is logged once, with its reason.
TEST_F(ImageSocket, AFailedAnswerKeepsThePreviousPictureAndEndsOnce) {
  // Each row has its own identifier, so the older pictures of earlier rows stay in the folder.
  // That is why the check for staged files looks for a leading dot and does not compare the whole
  // listing.
  const struct {
    const char* type;
    const char* id;
    const char* fault;
    const char* path;
    const char* reason;
  } rows[] = {
      {"radar", "W00001", "404", "/ridge/Conus/RadarImg/latest_Small.gif", "HTTP status 404"},
      {"custom", "C00021", "500", "/custom/still.png", "HTTP status 500"},
      {"custom", "C00022", "301", "/custom/still.png", "HTTP status 301"},
      {"custom", "C00023", "302", "/custom/still.png", "HTTP status 302"},
      {"custom", "C00024", "html", "/custom/still.png", "not a picture"},
      {"custom", "C00025", "cut", "/custom/still.png", "download error"},
      {"custom", "C00026", "", "/cgi-bin/get-goes", "not a picture"}, // a 200 HTML page
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.fault) + " " + row.path);
    ImageStuff::arrImage.clear();
    m_ends.clear();
    testsupport::ClearLog();
    const QString id = QString::fromLatin1(row.id);
    auto image = AddImage(QString::fromLatin1(row.type), id,
                          Url(QString::fromLatin1(row.fault), QString::fromLatin1(row.path)));
    WriteOld(image->ImageID);
    ASSERT_TRUE(DownloadOne(image));
    // No row asks the server for still-2.png, so these bytes can only be the ones written before
    // the download.
    EXPECT_EQ(testsupport::ReadFile(RadarPath(image->ImageID)), Fixture("still-2.png"));
    EXPECT_EQ(m_ends, QStringList{id});
    EXPECT_EQ(m_displays.back()->SocketBusy, QList<bool>{false});
    EXPECT_FALSE(image->CurrentlyDownloading);
    // The time is set after a failure too: it tells when the last attempt ended, not when a
    // picture last arrived.
    EXPECT_TRUE(image->TimeLastDownloaded.has_value());
    // Nothing staged is left beside the pictures.
    for (const QString& file : FilesIn(m_radar.path())) EXPECT_FALSE(file.startsWith(u'.'));
    const QString log = testsupport::LogContents();
    const QString line = QStringLiteral("Image \"%1\" failed: ").arg(id);
    EXPECT_EQ(log.count(line), 1) << log.toStdString();
    // A dot in the pattern does not match a line break, so the reason must stand on the same log
    // line as the identifier.
    EXPECT_TRUE(log.contains(
        QRegularExpression(QRegularExpression::escape(line) + ".*" + QLatin1String(row.reason))))
        << log.toStdString();
  }
}

// A picture or a satellite page one byte past its kind's limit is refused as
// it arrives: one log line with the size and the limit, the previous picture
// stays, nothing else is left in the folder.
TEST_F(ImageSocket, AnAnswerPastItsLimitKeepsThePreviousPicture) {
  // The size is appended to the fault's name. Were the limit 1000, the first row's fault would be
  // "overclose1001", one byte too many.
  const QString picture = QString::number(net::AnswerLimits::kPicture + 1);
  const QString page = QString::number(net::AnswerLimits::kPage + 1);
  const struct {
    QString type;
    QString fault;
    const char* path;
    qint64 limit;
  } rows[] = {
      {"custom", "overclose" + picture, "/custom/still.png", net::AnswerLimits::kPicture},
      {"custom", "overlen" + picture, "/custom/still.png", net::AnswerLimits::kPicture},
      {"satellite", "overchunk" + page, "/cgi-bin/get-goes?satellite=upper&past=0",
       net::AnswerLimits::kPage},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(QString(row.fault + u' ' + QLatin1String(row.path)).toStdString());
    ImageStuff::arrImage.clear();
    m_ends.clear();
    testsupport::ClearLog();
    const QString url = Url(row.fault, QString::fromLatin1(row.path));
    auto image = AddImage(row.type, QStringLiteral("C00003"), url);
    // A satellite download starts from SatURL and not from the image's own URL, and SatURL carries
    // the scheme that Url leaves out.
    if (image->ImageSatInfo) image->ImageSatInfo->SatURL = QStringLiteral("http://") + url;
    WriteOld(image->ImageID);
    ASSERT_TRUE(DownloadOne(image));
    EXPECT_EQ(testsupport::ReadFile(RadarPath(image->ImageID)), Fixture("still-2.png"));
    EXPECT_EQ(m_ends, QStringList{QStringLiteral("C00003")});
    EXPECT_EQ(FilesIn(m_radar.path()), QStringList{QStringLiteral("C00003")});
    const QString log = testsupport::LogContents();
    // The satellite row expects the page's limit, not the picture's, because the oversized answer
    // is the page that comes first.
    EXPECT_EQ(log.count(QStringLiteral("past its limit of %1 bytes").arg(row.limit)), 1)
        << log.toStdString();
  }
}

// Whether a cut JPEG counts as a picture depends on the image reader, so both results are
// accepted. What must hold is that the download ends once, and that the file is either the
// received bytes or the older picture, never a mixture or an empty file.
TEST_F(ImageSocket, ATruncatedJpegNeverHangsAndLeavesAPictureOrTheOldOne) {
  auto image = AddImage(QStringLiteral("custom"), QStringLiteral("C00003"),
                        Url(QString(), QStringLiteral("/custom/truncated.jpg")));
  WriteOld(image->ImageID);
  ASSERT_TRUE(DownloadOne(image));
  const QByteArray now = testsupport::ReadFile(RadarPath(image->ImageID));
  // QImageReader decides: a partial picture it can read, or none.
  EXPECT_TRUE(now == Fixture("truncated.jpg") || now == Fixture("still-2.png"));
  EXPECT_EQ(m_ends.size(), 1);
}

// Three parts share one image record: a silent server ended by the watchdog, a slow answer that
// outlasts the period, and a stall ended by AbortThis. The log is cleared before the first, so its
// failure line can be counted.
TEST_F(ImageSocket, AStallFailsAfterTheWatchdogPeriodAndAnAbortEndsAtOnce) {
  UseTimeout(1);
  auto image = AddImage(QStringLiteral("custom"), QStringLiteral("C00004"),
                        Url(QStringLiteral("stall"), QStringLiteral("/custom/still.png")));
  WriteOld(image->ImageID);
  QElapsedTimer clock;
  clock.start();
  testsupport::ClearLog();
  ASSERT_TRUE(DownloadOne(image, 30000));
  EXPECT_EQ(testsupport::LogContents().count(QStringLiteral("Image \"C00004\" failed: no answer")),
            1)
      << testsupport::LogContents().toStdString();
  // The lower bound lies a little under the one-second period, so a timer that fires slightly
  // early still passes.
  EXPECT_GE(clock.elapsed(), 900);
  // The server itself closes only after 20 s.
  EXPECT_LT(clock.elapsed(), 15000);
  EXPECT_EQ(m_ends.size(), 1);
  EXPECT_EQ(testsupport::ReadFile(RadarPath(image->ImageID)), Fixture("still-2.png"));
  // A timer left running after the failure could fire during a later download.
  EXPECT_FALSE(ImageStuff::ImageSock()->MyImageTimer->IsActive());

  // Pieces 0.2 s apart for longer than a 3 s watchdog are never cut off.
  UseTimeout(3);
  m_ends.clear();
  // This passes only if the period counts from the latest piece and not from the start: the whole
  // answer takes over 3 s, which is checked below, while the gaps are 0.2 s.
  peers::FakePeer peer(peers::InPieces(Fixture(QStringLiteral("still.png")), 20, 200));
  image->URL = QStringLiteral("127.0.0.1:%1/custom/still.png").arg(peer.Port());
  clock.restart();
  ASSERT_TRUE(DownloadOne(image));
  EXPECT_GT(clock.elapsed(), 3000) << "the answer did not outlast the period";
  EXPECT_EQ(testsupport::ReadFile(RadarPath(image->ImageID)), Fixture("still.png"));
  UseTimeout(1);

  // AbortThis ends a stalled image at once, with one end.
  m_ends.clear();
  image->URL = Url(QStringLiteral("stall"), QStringLiteral("/custom/still-2.png"));
  // The steps of DownloadOne are written out because the test has to act while the request is
  // still open.
  ImageStuff::ImageDLNumber = int(ImageStuff::arrImage.size());
  image->DownloadImage();
  // Well under the one-second watchdog, so it is the abort that ends the image and not the
  // time-out.
  peers::Settle(300);
  ImageStuff::ImageSock()->AbortThis();
  // Checked without waiting: the viewer has to be told before AbortThis returns.
  EXPECT_EQ(m_ends.size(), 1);
  EXPECT_FALSE(ImageStuff::ImageSock()->IsDownloading);
  // Longer than the one-second watchdog, so a timer that outlived the abort would show up as a
  // second end.
  peers::Settle(1500);
  EXPECT_EQ(m_ends.size(), 1);
  EXPECT_EQ(FilesIn(m_radar.path()), QStringList{QStringLiteral("C00004")});
}

TEST_F(ImageSocket, ASatelliteImageIsThePageThenItsPictureOnTheSameSocket) {
  auto image = AddImage(QStringLiteral("satellite"), QStringLiteral("C00005"), QString());
  image->ImageSatInfo->SatURL = QStringLiteral("http://") + Host() +
                                QStringLiteral("/cgi-bin/get-goes?satellite=upper&past=0");
  // The mode from an earlier image does not matter: a satellite image starts
  // at its page every time.
  ImageStuff::ImageSock()->SatMode = QStringLiteral("pict");
  // Names under .invalid never resolve, so a download that used this leftover address would fail
  // instead of fetching the expected picture.
  ImageStuff::ImageSock()->DecodedSatURL = QStringLiteral("http://nowhere.invalid/x.jpg");
  bool idleBetween = false;
  ImageStuff::ImageDLNumber = 1;
  image->DownloadImage();
  ASSERT_TRUE(WaitUntil([&] {
    // Looks for a moment between page and picture when the socket seems idle. Code that trusts
    // IsDownloading could then start another image too early. Once an end is recorded, an idle
    // socket is expected and no longer counts.
    if (m_ends.isEmpty() && !ImageStuff::ImageSock()->IsDownloading) idleBetween = true;
    return ImageStuff::ImageDLNumber == -1;
  }));
  EXPECT_FALSE(idleBetween);
  // The address left behind is the one taken from the page, which shows that the leftover value
  // was replaced.
  EXPECT_EQ(ImageStuff::ImageSock()->DecodedSatURL,
            QStringLiteral("http://") + Host() + QStringLiteral("/sat/a.jpg"));
  EXPECT_EQ(testsupport::ReadFile(RadarPath(image->ImageID)), Fixture("sat-0.jpg"));
  EXPECT_EQ(m_ends.size(), 1);
}

TEST_F(ImageSocket, ASatellitePageWithoutAUsablePictureFailsWithoutASecondRequest) {
  for (const char* scenario : {"noimg", "nojpg", "at", "page500"}) {
    SCOPED_TRACE(scenario);
    ImageStuff::arrImage.clear();
    m_ends.clear();
    testsupport::ClearLog();
    // The scenario becomes part of the identifier, as in "C0006NOIMG", so the log line counted
    // below belongs to this row.
    const QString id = QStringLiteral("C0006") + QString::fromLatin1(scenario).toUpper();
    auto image = AddImage(QStringLiteral("satellite"), id, QString());
    image->ImageSatInfo->SatURL = QStringLiteral("http://") + Host() +
                                  QStringLiteral("/cgi-bin/get-goes?satellite=") +
                                  QLatin1String(scenario) + QStringLiteral("&past=0");
    WriteOld(image->ImageID);
    ASSERT_TRUE(DownloadOne(image));
    EXPECT_EQ(testsupport::LogContents().count(QStringLiteral("Image \"%1\" failed: ").arg(id)), 1)
        << testsupport::LogContents().toStdString();
    // The mode still at "http" and an empty decoded address show that the picture step was never
    // entered.
    EXPECT_EQ(ImageStuff::ImageSock()->SatMode, QStringLiteral("http"));
    EXPECT_TRUE(ImageStuff::ImageSock()->DecodedSatURL.isEmpty());
    EXPECT_EQ(m_ends.size(), 1);
    EXPECT_EQ(testsupport::ReadFile(RadarPath(image->ImageID)), Fixture("still-2.png"));
  }
}

// "pict" serves as a marker here: it must survive a radar download unchanged, and the test
// compares nothing else.
TEST_F(ImageSocket, ARadarOrCustomImageLeavesTheSatelliteModeAlone) {
  auto image = AddImage(QStringLiteral("radar"), QStringLiteral("W00001"),
                        Url(QString(), QStringLiteral("/ridge/lite/N0R/GRR_0.png")));
  ImageStuff::ImageSock()->SatMode = QStringLiteral("pict");
  ASSERT_TRUE(DownloadOne(image));
  EXPECT_EQ(ImageStuff::ImageSock()->SatMode, QStringLiteral("pict"));
}

// Each round puts a refused identifier ahead of a good one. The refused image must still report
// its end, in order, or the run would stop there and the good image would never be fetched.
TEST_F(ImageSocket, ARefusedIdentifierIsLoggedWritesNothingAndTheRunGoesOn) {
  for (const char* id : {"../escaped", ".x", "a/b", "", "City0Custom", "3kgrr10"}) {
    SCOPED_TRACE(id);
    ImageStuff::arrImage.clear();
    m_ends.clear();
    testsupport::ClearLog();
    auto bad = AddImage(QStringLiteral("custom"), QString::fromLatin1(id),
                        Url(QString(), QStringLiteral("/custom/still.png")));
    auto good = AddImage(QStringLiteral("custom"), QStringLiteral("C00007"),
                         Url(QString(), QStringLiteral("/custom/still.png")));
    bad->ShouldDownload = good->ShouldDownload = true;
    // The value between runs, from which DownloadAll takes its first step to index 0.
    ImageStuff::ImageDLNumber = -1;
    ImageStuff::DownloadAll();
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(m_ends, (QStringList{QString::fromLatin1(id), QStringLiteral("C00007")}));
    // A mark left set would make the next run try the refused image again.
    EXPECT_FALSE(bad->ShouldDownload);
    EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("not downloaded")));
    // The listing includes hidden files, so a picture stored as ".x" would be seen as well.
    EXPECT_EQ(FilesIn(m_radar.path()), QStringList{QStringLiteral("C00007")});
    // "../escaped" joined to the Radar folder would name a file beside it, which the folder's
    // listing cannot show.
    EXPECT_FALSE(QFile::exists(m_radar.path() + QStringLiteral("/../escaped")));
  }
}

// The same image goes through a SOCKS 5 proxy that accepts it and then through one given a wrong
// password. The second request asks for a different picture, so finding still.png afterwards
// proves that nothing replaced it.
TEST_F(ImageSocket, ThroughDantedAndRefusedByMicrosocks) {
  auto image = AddImage(QStringLiteral("custom"), QStringLiteral("C00008"),
                        Url(QString(), QStringLiteral("/custom/still.png")));
  peers::UseRoute(peers::Route::Socks5);
  ASSERT_TRUE(DownloadOne(image));
  EXPECT_EQ(testsupport::ReadFile(RadarPath(image->ImageID)), Fixture("still.png"));

  m_ends.clear();
  image->URL = Url(QString(), QStringLiteral("/custom/still-2.png"));
  peers::UseProxy(5, peers::Get().Microsocks, QString::fromLatin1(peers::kSocksUser),
                  QStringLiteral("wrong"));
  // DownloadOne is true for a refused connection too: it reports that the run ended, not that a
  // picture came.
  ASSERT_TRUE(DownloadOne(image));
  EXPECT_EQ(m_ends.size(), 1);
  EXPECT_EQ(testsupport::ReadFile(RadarPath(image->ImageID)), Fixture("still.png"));
  peers::UseRoute(peers::Route::Direct);
}

// ---- the run --------------------------------------------------------------

TEST_F(ImageSocket, ARunFetchesTheMarkedImagesInOrderAndPassesOverTheOthers) {
  for (int i = 0; i < 3; ++i)
    AddImage(QStringLiteral("custom"), QStringLiteral("C0000%1").arg(i),
             Url(QString(), QStringLiteral("/custom/still.png")));
  for (auto& image : ImageStuff::arrImage) image->ShouldDownload = true;
  ImageStuff::ImageDLNumber = -1;
  ImageStuff::DownloadAll();
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(m_ends, (QStringList{"C00000", "C00001", "C00002"}));
  EXPECT_EQ(ImageStuff::ImageDLNumber, -1);
  // Disabled by every step that started an image, enabled by the last.
  EXPECT_EQ(m_manager.Refresh, (QList<bool>{false, false, false, true}));

  m_ends.clear();
  // The first run cleared the marks, so only indexes 0 and 2 are due now, and index 1 has to be
  // passed over.
  ImageStuff::arrImage[0]->ShouldDownload = ImageStuff::arrImage[2]->ShouldDownload = true;
  ImageStuff::DownloadAll();
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(m_ends, (QStringList{"C00000", "C00002"}));

  // With nothing marked the run ends in its first step, the button enabled.
  m_ends.clear();
  // The switches of the two runs above are still recorded, so they are dropped before this run's
  // are compared.
  m_manager.Refresh.clear();
  ImageStuff::DownloadAll();
  // Nothing is waited for: with no image to start, the run is over before DownloadAll returns.
  EXPECT_EQ(ImageStuff::ImageDLNumber, -1);
  EXPECT_TRUE(m_ends.isEmpty());
  EXPECT_EQ(m_manager.Refresh, (QList<bool>{false, true}));
}

// The stalled image stands between two good ones, so the log of ends shows both that the failure
// is reported in its turn and that the run reaches the third image.
TEST_F(ImageSocket, AStalledImageFailsAfterTheWatchdogAndTheNextStartsAtOnce) {
  UseTimeout(1);
  AddImage(QStringLiteral("custom"), QStringLiteral("C00010"),
           Url(QString(), QStringLiteral("/custom/still.png")));
  AddImage(QStringLiteral("custom"), QStringLiteral("C00011"),
           Url(QStringLiteral("stall"), QStringLiteral("/custom/still.png")));
  AddImage(QStringLiteral("custom"), QStringLiteral("C00012"),
           Url(QString(), QStringLiteral("/custom/still-2.png")));
  for (auto& image : ImageStuff::arrImage) image->ShouldDownload = true;
  ImageStuff::DownloadAll();
  // Shorter than the 20 s after which the server closes a stalled connection, so only the watchdog
  // can end the second image in time.
  ASSERT_TRUE(WaitForRunEnd(10000));
  EXPECT_EQ(m_ends, (QStringList{"C00010", "C00011", "C00012"}));
  // No older picture was written for this image, so a failure must leave no file at all.
  EXPECT_FALSE(QFile::exists(RadarPath("C00011")));
  EXPECT_EQ(testsupport::ReadFile(RadarPath("C00012")), Fixture("still-2.png"));
}

TEST_F(ImageSocket, ARefreshOfTheLastOfFiveFetchesThatOneOnly) {
  for (int i = 0; i < 5; ++i)
    AddImage(QStringLiteral("custom"), QStringLiteral("C0002%1").arg(i),
             Url(QString(), QStringLiteral("/custom/still.png")));
  // All five are marked, so a refresh that carried on as a run would fetch others and add their
  // ends.
  for (auto& image : ImageStuff::arrImage) image->ShouldDownload = true;
  // The indexes are 0 to 4. A step from 5 finds no further image, resets the number to -1 and
  // ends.
  ImageStuff::ImageDLNumber = 5; // the list's upper bound + 1
  ImageStuff::arrImage[4]->DownloadImage();
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(m_ends, QStringList{"C00024"});
  EXPECT_EQ(ImageStuff::ImageDLNumber, -1);
  EXPECT_TRUE(ImageStuff::arrImage[0]->ShouldDownload);
  // Only the enabling call is recorded, because a one-image refresh does not go through the first
  // step of a run, which disables the button.
  EXPECT_EQ(m_manager.Refresh, QList<bool>{true});
}

// Clearing the pointer and destroying the display stand for closed windows. The image is not told
// of either, yet the download must still store its picture.
TEST_F(ImageSocket, AClosedManagerIsLeftAloneAndAClosedViewerIsNotCalled) {
  auto image = AddImage(QStringLiteral("custom"), QStringLiteral("C00030"),
                        Url(QString(), QStringLiteral("/custom/still.png")));
  ImageStuff::ImageMGRPTR = nullptr;
  m_displays.clear(); // the viewer closes
  image->ShouldDownload = true;
  ImageStuff::DownloadAll();
  ASSERT_TRUE(WaitForRunEnd());
  // m_manager itself still exists, so a call that reached it despite the cleared pointer would be
  // recorded here.
  EXPECT_TRUE(m_manager.Rows.isEmpty());
  EXPECT_TRUE(m_manager.Refresh.isEmpty());
  EXPECT_TRUE(m_ends.isEmpty());
  EXPECT_EQ(testsupport::ReadFile(RadarPath("C00030")), Fixture("still.png"));
}

namespace {
QString g_failAt;
int g_failures = 0;
// Throws at the first visit to the chosen location and lets later visits pass, so one image or
// step fails and the code after it can be watched. The count has to be set back to 0 before each
// use.
void FailOnce(const QString& location) {
  if (location == g_failAt && g_failures == 0) {
    ++g_failures;
    throw RuntimeException(QStringLiteral("made to fail"));
  }
}
} // namespace

// First the request of one image throws, which must cost that image only. Then the run's own step
// throws, which must end the whole run and leave the button enabled.
TEST_F(ImageSocket, AFailedStartEndsItsImageAndAFailedStepEndsTheRun) {
  AddImage(QStringLiteral("custom"), QStringLiteral("C00040"),
           Url(QString(), QStringLiteral("/custom/still.png")));
  AddImage(QStringLiteral("custom"), QStringLiteral("C00041"),
           Url(QString(), QStringLiteral("/custom/still-2.png")));
  ErrorReport::Probe = FailOnce;
  g_failAt = QStringLiteral("ImageHTTPSock:GetRadarPict");
  g_failures = 0;
  for (auto& image : ImageStuff::arrImage) image->ShouldDownload = true;
  ImageStuff::DownloadAll();
  const bool ended = WaitForRunEnd();
  // Cleared before the fatal assertion, which would otherwise leave the test with the hook still
  // set for the tests that follow.
  ErrorReport::Probe = nullptr;
  ASSERT_TRUE(ended);
  // The failed image reports its end like the other, and the second passes the same location
  // because the throw happens once.
  EXPECT_EQ(m_ends, (QStringList{"C00040", "C00041"}));
  EXPECT_FALSE(ImageStuff::arrImage[0]->CurrentlyDownloading);
  EXPECT_FALSE(QFile::exists(RadarPath("C00040")));
  EXPECT_EQ(testsupport::ReadFile(RadarPath("C00041")), Fixture("still-2.png"));
  EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("ImageHTTPSock:GetRadarPict")));

  m_ends.clear();
  m_manager.Refresh.clear();
  ErrorReport::Probe = FailOnce;
  g_failAt = QStringLiteral("DownloadAll");
  // Without this the count from the first part would still be 1 and nothing would throw.
  g_failures = 0;
  for (auto& image : ImageStuff::arrImage) image->ShouldDownload = true;
  ImageStuff::DownloadAll();
  // No wait is needed: the throw comes in the first step, inside the call to DownloadAll.
  ErrorReport::Probe = nullptr;
  EXPECT_EQ(ImageStuff::ImageDLNumber, -1);
  // There is no disabling call before it: the step failed before reaching that point, and ending
  // the run still enables the button.
  EXPECT_EQ(m_manager.Refresh, QList<bool>{true});
  EXPECT_FALSE(ImageStuff::ImageSock()->IsDownloading);
}

// The image list's download run through the real shared socket against the
// fixture server, with the Image Manager open or a recording stand-in.

#include "PeerSupport.h"

#include "TestSupport.h"
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "images/ImageHTTPSock.h"
#include "images/ImageStuff.h"
#include "images/gui/wAddImage.h"
#include "images/gui/wImageManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The first path part picks the server's behaviour: "/ok" answers normally, while "/stall" and
// "/trickle" are used below to hold a download up.
const QString kPicture = QStringLiteral("/ok/ridge/lite/N0Z/GRR_0.png");
const QString kOtherPicture = QStringLiteral("/ok/ridge/lite/N0S/ZZZ_0.png");

// Records what the run tells the Image Manager.
class RecordingManager : public QObject, public ImageManagerInterface {
public:
  // Only starts are recorded, so the list gives the order in which images were begun, whether or
  // not they succeeded.
  void SetRowDownloading(const QString& id, bool downloading) override {
    if (downloading) started.append(id);
  }
  void SetRefreshEnabled(bool enabled) override { refresh.append(enabled); }
  void AppendImageRow(const cImage&) override {}
  QStringList started;
  QList<bool> refresh;
};

// ImageStuff keeps its list, socket and window pointers in static state, so each test starts from
// an empty list and an empty folder and ends with the run finished and the windows gone.
class ImageListRun : public ::testing::Test {
protected:
  void SetUp() override {
    radar = testsupport::TempHome() + QStringLiteral("/Radar-run");
    // The folder is emptied first, since Fetched would otherwise take a file left by an earlier
    // test for a new download.
    QDir(radar).removeRecursively();
    QDir().mkpath(radar);
    App::Instance().RadarFI = radar;
    ImageStuff::arrImage.clear();
    ImageStuff::ImageMGRPTR = nullptr;
    ImageStuff::AddImagePTR = nullptr;
    UseTimeout(5);
  }
  void TearDown() override {
    // The run has to end before the windows, the socket and the list it works with are taken away.
    peers::WaitUntil([] { return !ImageStuff::RunBusy(); }, 30000);
    // Deleting one window may delete another. A QPointer then holds null, and deleting null does
    // nothing.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!w->parent()) windows.append(w);
    for (const auto& w : windows) delete w.data();
    ImageStuff::DropImageSock();
    ImageStuff::arrImage.clear();
    ImageStuff::ImageMGRPTR = nullptr;
    peers::FlushDeletes();
  }
  // The watchdog's period is taken when the socket is made.
  static void UseTimeout(int seconds) {
    // A test that wants another period calls this again before it starts its run.
    App::Instance().TimeoutInSeconds = seconds;
    ImageStuff::InitImageManager();
  }
  // n should be the image's place in the list, so that IDs and indexes agree: 0 gives "C00000".
  // The image is not marked for download. The caller shares ownership, so it can still check an
  // image after the list has dropped it.
  static std::shared_ptr<cImage> Add(int n, const QString& path) {
    auto image = std::make_shared<cImage>();
    image->ImageID = ImageStuff::MakeImageID(n);
    image->Type = QStringLiteral("custom");
    image->Description = QStringLiteral("image ") + QString::number(n);
    image->URL = peers::Url(path);
    ImageStuff::arrImage.append(image);
    return image;
  }
  bool Fetched(const std::shared_ptr<cImage>& image) const {
    return QFile::exists(radar + QLatin1Char('/') + image->ImageID);
  }
  // The run is over only when the list position is back at -1 and the socket is idle too.
  static bool WaitForRunEnd(int ms = 30000) {
    return peers::WaitUntil(
        [] { return ImageStuff::ImageDLNumber == -1 && !ImageStuff::SocketBusy(); }, ms);
  }

  QString radar;
};

TEST_F(ImageListRun, ThreeMarkedImagesInOrder) {
  RecordingManager manager;
  ImageStuff::ImageMGRPTR = &manager;
  // Nothing is marked here: StartFullRun marks the images itself. The first and third share an
  // address but not a file, because the file is named after the ID.
  const auto a = Add(0, kPicture), b = Add(1, kOtherPicture), c = Add(2, kPicture);
  ASSERT_TRUE(ImageStuff::StartFullRun());
  EXPECT_TRUE(ImageStuff::RunBusy());
  EXPECT_FALSE(ImageStuff::StartFullRun()); // refused while one runs
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(manager.started, (QStringList{QStringLiteral("C00000"), QStringLiteral("C00001"),
                                          QStringLiteral("C00002")}));
  for (const auto& image : {a, b, c}) {
    EXPECT_TRUE(Fetched(image)) << image->ImageID.toStdString();
    EXPECT_FALSE(image->ShouldDownload);
    EXPECT_TRUE(image->TimeLastDownloaded.has_value());
  }
  ASSERT_FALSE(manager.refresh.isEmpty());
  EXPECT_TRUE(manager.refresh.last());
  EXPECT_EQ(ImageStuff::ImageDLNumber, -1);
}

TEST_F(ImageListRun, UnmarkedImagesArePassedOver) {
  RecordingManager manager;
  ImageStuff::ImageMGRPTR = &manager;
  const auto a = Add(0, kPicture), b = Add(1, kPicture), c = Add(2, kPicture);
  a->ShouldDownload = true;
  c->ShouldDownload = true;
  // DownloadAll keeps to the marks already set, where StartFullRun would have marked the second
  // image as well.
  ImageStuff::DownloadAll();
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(manager.started, (QStringList{QStringLiteral("C00000"), QStringLiteral("C00002")}));
  EXPECT_FALSE(Fetched(b));
}

TEST_F(ImageListRun, StalledImageFailsAfterThePeriodAndTheNextStarts) {
  // Long enough that the next image's answer, from a busy server, comes
  // within it.
  UseTimeout(3);
  RecordingManager manager;
  ImageStuff::ImageMGRPTR = &manager;
  const auto stalled = Add(0, QStringLiteral("/stall/ridge/lite/N0Z/GRR_0.png"));
  const auto next = Add(1, kPicture);
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(ImageStuff::StartFullRun());
  // Images are fetched one at a time, so the second start is the moment the stalled one was given
  // up.
  ASSERT_TRUE(peers::WaitUntil([&] { return manager.started.size() == 2; }, 30000));
  const qint64 ended = clock.elapsed();
  // A coarse timer, as the time-out's is, may fire up to 5 % early.
  EXPECT_GE(ended, 2850);
  // The server itself closes only after 20 s.
  EXPECT_LT(ended, 15000);
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_FALSE(Fetched(stalled));
  // The time is set after a failure too, so it tells of an attempt; only the file shows success.
  EXPECT_TRUE(stalled->TimeLastDownloaded.has_value());
  EXPECT_TRUE(Fetched(next));
}

TEST_F(ImageListRun, SingleRefreshOfTheLastEndsTheRun) {
  RecordingManager manager;
  ImageStuff::ImageMGRPTR = &manager;
  QList<std::shared_ptr<cImage>> images;
  for (int i = 0; i < 5; ++i) images.append(Add(i, kPicture));
  for (const auto& image : images) image->ShouldDownload = true;
  ASSERT_TRUE(ImageStuff::StartImageRefresh(images[4]));
  // The position equals the list's size, so no entry is left to go on to and the run ends after
  // this image, although images 0 to 3 are still marked.
  EXPECT_EQ(ImageStuff::ImageDLNumber, 5);
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(manager.started, QStringList{QStringLiteral("C00004")});
  EXPECT_TRUE(Fetched(images[4]));
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(images[i]->ShouldDownload);
    EXPECT_FALSE(Fetched(images[i]));
  }
}

// While an image downloads, the Manager's Refresh and Modify do nothing and
// Delete acts; the manager opened mid-run shows the row and the button.
TEST_F(ImageListRun, ManagerDuringARun) {
  const auto slow = Add(0, QStringLiteral("/trickle"));
  const auto other = Add(1, kPicture);
  const auto third = Add(2, kPicture);
  ASSERT_TRUE(ImageStuff::StartFullRun());
  // The manager is made after the run began and so missed the start notice; the italic row must
  // come from the image's own state.
  ImageStuff::CreateImageManager();
  auto* m = dynamic_cast<wImageManager*>(ImageStuff::ImageMGRPTR.get());
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->lbImages->topLevelItem(0)->font(0).italic());
  EXPECT_FALSE(m->lbImages->topLevelItem(1)->font(0).italic());
  EXPECT_FALSE(m->pbRefresh->isEnabled());
  EXPECT_TRUE(ImageStuff::RunBusy()); // "Refresh All Images" is disabled

  // The mark is cleared by hand as a probe: had Refresh acted, it would be set again.
  third->ShouldDownload = false;
  m->pbRefresh_Action(); // nothing selected: would mark every image again
  EXPECT_FALSE(third->ShouldDownload);
  m->lbImages->setCurrentItem(m->lbImages->topLevelItem(1));
  m->pbModify_Action();
  EXPECT_EQ(ImageStuff::AddImagePTR.get(), nullptr);
  m->pbRefresh_Action();
  // Position 0 means that the slow image is still the one loading, so Refresh started nothing.
  EXPECT_EQ(ImageStuff::ImageDLNumber, 0);
  m->pbDelete_Action(); // acts at once
  EXPECT_EQ(ImageStuff::arrImage.size(), 2);
  EXPECT_EQ(m->lbImages->topLevelItemCount(), 2);

  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_TRUE(m->pbRefresh->isEnabled());
  EXPECT_FALSE(m->lbImages->topLevelItem(0)->font(0).italic());
  EXPECT_FALSE(Fetched(other)); // deleted before its turn
  EXPECT_FALSE(Fetched(third)); // unmarked
  m->lbImages->clearSelection();

  // Idle again: Refresh of one row fetches that image alone.
  m->lbImages->setCurrentItem(m->lbImages->topLevelItem(1));
  // With the second image deleted, row 1 is now the third image. Refreshing one image leaves the
  // button enabled, unlike a full run.
  m->pbRefresh_Action();
  EXPECT_EQ(ImageStuff::ImageDLNumber, 2);
  EXPECT_TRUE(m->pbRefresh->isEnabled());
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_TRUE(Fetched(third));
}

TEST_F(ImageListRun, DeletingAnEarlierEntryKeepsTheRunsPlace) {
  const auto a = Add(0, kPicture), b = Add(1, kPicture);
  const auto slow = Add(2, QStringLiteral("/trickle"));
  const auto d = Add(3, kOtherPicture);
  ImageStuff::CreateImageManager();
  auto* m = dynamic_cast<wImageManager*>(ImageStuff::ImageMGRPTR.get());
  ASSERT_TRUE(ImageStuff::StartFullRun());
  // Images run in list order, so once the slow one is loading the first two are done.
  ASSERT_TRUE(peers::WaitUntil([&] { return slow->CurrentlyDownloading; }, 30000));
  EXPECT_EQ(ImageStuff::ImageDLNumber, 2);
  m->lbImages->setCurrentItem(m->lbImages->topLevelItem(0));
  m->pbDelete_Action();
  // Deleting entry 0 moves the slow image from 2 to 1, and the position must follow. Left at 2,
  // the run would go on to 3, past the end of the three entries, and the last image, now at 2,
  // would never be fetched.
  EXPECT_EQ(ImageStuff::ImageDLNumber, 1);
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_TRUE(Fetched(d));
  EXPECT_FALSE(d->ShouldDownload);
  EXPECT_FALSE(slow->CurrentlyDownloading);
}

} // namespace

// The image viewer's frame loading against a scripted frame socket: which
// request follows which answer, what the playback ends in, and the alerts.

#include "images/ImageFrameLoader.h"
#include "FakeShell.h"
#include "GifWriter.h"
#include "TestSupport.h"
#include "app/ServiceHosts.h"
#include "images/GifLoop.h"
#include "images/SatelliteQuery.h"
#include "images/cImage.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The index travels as a text of the image, so a test can tell which answer ended up where in the
// loop. The red value differs as well, 0 to 90 for indices 0 to 9; from index 26 on it would pass
// 255 and wrap round.
QImage Frame(int index) {
  QImage frame(6, 4, QImage::Format_ARGB32);
  frame.fill(qRgb(index * 10, 0, 0));
  frame.setText(QStringLiteral("index"), QString::number(index));
  return frame;
}

// A frame without the text gives 0, just as Frame(0) does, because toInt returns 0 for an empty
// string.
int IndexOf(const QImage& frame) { return frame.text(QStringLiteral("index")).toInt(); }

// StartLoader does nothing here, so pressing Animate does not reach the loader by itself; the
// tests call Start on it after the press.
class Viewer : public PlaybackDisplay {
public:
  void ShowPicture(const QImage&) override { ++shown; }
  void ControlsChanged() override {}
  void StartLoader() override {}
  void ShowStill() override { ++stills; }
  int shown = 0;
  int stills = 0;
};

// Writes down each request as one line and gives no answer. The tests play the answers themselves
// through GotPICT, GotGIF, BadDIR and the like, so they decide when each one comes and what it
// holds.
class Socket : public ImageFrameRequests {
public:
  explicit Socket(ImageFrameLoader& loader) : m_loader(loader) {}
  void GetRadarPict() override {
    // The address is looked up in the loader's own fields during the call, so the loader must have
    // set RadarDLPTR before it asks. The satellite requests read GOESURL in the same way, first
    // for the page and then for the picture.
    requests.append(QStringLiteral("PICT ") + m_loader.FileNames.value(m_loader.RadarDLPTR));
  }
  void GetRadarGIF(const QString& code) override { requests.append(QStringLiteral("GIF ") + code); }
  void GetGOESHTTP() override { requests.append(QStringLiteral("SATHTTP ") + m_loader.GOESURL); }
  void GetGOESPict() override { requests.append(QStringLiteral("SATPICT ") + m_loader.GOESURL); }
  void AbortThis() override { ++aborts; }
  QStringList requests;
  int aborts = 0;

private:
  ImageFrameLoader& m_loader;
};

class ImageFrameLoaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The host names end up in the addresses that the tests compare whole. They outlive a single
    // test, so they are set again for each one.
    GlobalStuff::RegionalHost = QStringLiteral("radar.test");
    GlobalStuff::SatelliteHost = QStringLiteral("sat.test");
    // Heading and message are joined into one string, so a single comparison of the list checks
    // the wording, the order and the number of alerts.
    shell.on.ShowAlert = [this](const QString& m, const QString& e) {
      alerts.append(m + QLatin1Char('|') + e);
    };
    playback.SetUp(true);
    // The socket takes the loader in its constructor, so the loader can be told of the socket only
    // once both exist, and it must be told before the first Start.
    loader.SetRequests(&socket);
  }

  // Animate's first press for an image of this kind and code.
  void Animate(const QString& type, const QString& code = {}, const QString& satURL = {}) {
    cImage image;
    image.Type = type;
    image.RadarCode = code;
    image.ImageSatInfo->SatURL = satURL;
    // The press comes before Start because Start can fail before it returns, as with a refused
    // radar code, and then puts the playback back at the still picture. A later press would act on
    // a playback already reset.
    playback.pbAnimate_Action();
    loader.Start(image);
  }

  void ExpectBackAtStill() {
    EXPECT_FALSE(playback.Animating);
    EXPECT_FALSE(playback.AllLoaded);
    EXPECT_TRUE(playback.AnimationLoop.isEmpty());
    EXPECT_EQ(playback.Controls().AnimateCaption, "Animate");
    EXPECT_TRUE(playback.Controls().AnimateEnabled);
    EXPECT_EQ(playback.Controls().FrameLabel, "00/00");
    EXPECT_EQ(playback.FrameTimer().GetMode(), Timer::ModeOff);
    // Exactly one return to the still picture is expected, and the count is not reset, so this
    // check fits once per fixture. Tests that loop over cases make a viewer for each case.
    EXPECT_EQ(viewer.stills, 1);
  }

  void ExpectPlaying(int frames) {
    EXPECT_TRUE(playback.AllLoaded);
    EXPECT_EQ(playback.AnimationLoop.size(), frames);
    EXPECT_EQ(playback.TotalFrames, frames);
    EXPECT_EQ(playback.Controls().AnimateCaption, "Stop");
    EXPECT_EQ(playback.FrameTimer().GetMode(), Timer::ModeMultiple);
  }

  // The order of these members matters: playback gets the viewer's address, the loader gets the
  // playback and the socket gets the loader, so each must be built after the one it is given.
  FakeShell shell;
  Viewer viewer;
  AnimationPlayback playback{ViewerKind::Image, &viewer};
  ImageFrameLoader loader{playback};
  Socket socket{loader};
  QStringList alerts;
};

// The alert follows the stage that failed. This one belongs to BadPICT, a picture that did not
// arrive; kBeginFailed to a refused code, BadDIR or a page without a usable picture; kOneFrame to
// a loop that simply ends with fewer than two frames.
const QString kFrameFailed = QStringLiteral(
    "Animation Alert|There was an error while loading the animation.\rTry increasing "
    "Stratovane's memory");
const QString kBeginFailed =
    QStringLiteral("Animation Error|There was an error while beginning the animation.");
const QString kOneFrame =
    QStringLiteral("Animation Error|Not enough memory to load more than one frame.");

TEST_F(ImageFrameLoaderTest, SiteCodesLoadEightFramesNewestFileFirst) {
  // Letter case does not matter, and a code of four letters loses its first: "klot" becomes LOT,
  // while "LOT" stays whole.
  for (const QString code : {"KLOT", "klot", "LOT"}) {
    auto addresses = ImageFrameLoader::SiteFrameAddresses(code);
    ASSERT_TRUE(addresses) << code.toStdString();
    EXPECT_EQ(addresses->first(), "http://radar.test/ridge/lite/N0R/LOT_0.png");
    EXPECT_EQ(addresses->last(), "http://radar.test/ridge/lite/N0R/LOT_7.png");
  }
  Animate(QStringLiteral("Radar"), QStringLiteral("klot"));
  // The address list runs from _0 to _7 but is requested from its end, so _7 is asked for first
  // and plays first.
  ASSERT_EQ(socket.requests, QStringList{"PICT http://radar.test/ridge/lite/N0R/LOT_7.png"});
  EXPECT_EQ(playback.Controls().FrameLabel, "00/08");
  for (int i = 0; i < 8; ++i) {
    loader.GotPICT(Frame(i));
    // Start makes the first request and each of the first seven answers makes the next, 1 + 7 = 8.
    // The eighth answer starts the playing instead, so no loading label is expected after it.
    if (i < 7) {
      EXPECT_EQ(playback.Controls().FrameLabel, QStringLiteral("0%1/08").arg(i + 1));
    }
  }
  EXPECT_EQ(socket.requests.size(), 8);
  EXPECT_EQ(socket.requests.last(), "PICT http://radar.test/ridge/lite/N0R/LOT_0.png");
  ExpectPlaying(8);
  EXPECT_EQ(IndexOf(playback.AnimationLoop.first()), 0); // the "_7.png" frame
  EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(ImageFrameLoaderTest, SiteLoopEndsEarly) {
  struct Case {
    const char* name;
    int goodFrames;
    bool failed; // BadPICT instead of a frame that is no picture
    int plays;   // 0: back at the still picture
    QStringList alerts;
  };
  // A null picture is an ordinary end: four frames play without an alert, while none or one is too
  // few and gives kOneFrame. BadPICT alerts either way; two frames still play, and with none its
  // alert is the only one.
  const Case cases[] = {
      {"fifth frame no picture", 4, false, 4, {}},
      {"first frame no picture", 0, false, 0, {kOneFrame}},
      {"second frame no picture", 1, false, 0, {kOneFrame}},
      {"third frame fails", 2, true, 2, {kFrameFailed}},
      {"first frame fails", 0, true, 0, {kFrameFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Viewer v;
    AnimationPlayback p(ViewerKind::Image, &v);
    ImageFrameLoader l(p);
    Socket s(l);
    l.SetRequests(&s);
    alerts.clear();
    p.SetUp(true);
    p.pbAnimate_Action();
    cImage image;
    image.Type = QStringLiteral("radar");
    image.RadarCode = QStringLiteral("KGRR");
    l.Start(image);
    for (int i = 0; i < c.goodFrames; ++i) l.GotPICT(Frame(i));
    if (c.failed)
      l.BadPICT();
    else
      l.GotPICT(QImage());
    // With four good frames there are five requests, the one from Start and one after each frame.
    // The answer that ends the loop must not add a sixth.
    EXPECT_EQ(s.requests.size(), c.goodFrames + 1) << "nothing more is requested";
    EXPECT_EQ(alerts, c.alerts);
    if (c.plays) {
      EXPECT_TRUE(p.AllLoaded);
      EXPECT_EQ(p.TotalFrames, c.plays);
    } else {
      EXPECT_FALSE(p.Animating);
      EXPECT_TRUE(p.AnimationLoop.isEmpty());
      EXPECT_TRUE(p.Controls().AnimateEnabled);
      EXPECT_EQ(v.stills, 1);
    }
    // A late answer changes nothing.
    l.GotPICT(Frame(9));
    EXPECT_EQ(s.requests.size(), c.goodFrames + 1);
  }
}

TEST_F(ImageFrameLoaderTest, RadarCodesChooseTheirLoader) {
  struct Case {
    const char* code;
    const char* request;
  };
  // A mosaic code is passed on in the case it was given, so "spla" stays small. For the site codes
  // only a first letter of four is dropped: PHKI gives HKI, but XY is used as it is.
  const Case cases[] = {
      {"SPLA", "GIF SPLA"},
      {"spla", "GIF spla"},
      {"natl", "GIF natl"},
      // Not a mosaic: a site's own frames, whatever its length.
      {"PHKI", "PICT http://radar.test/ridge/lite/N0R/HKI_7.png"},
      {"TJUA", "PICT http://radar.test/ridge/lite/N0R/JUA_7.png"},
      {"XY", "PICT http://radar.test/ridge/lite/N0R/XY_7.png"},
  };
  for (const Case& c : cases) {
    Viewer v;
    AnimationPlayback p(ViewerKind::Image, &v);
    ImageFrameLoader l(p);
    Socket s(l);
    l.SetRequests(&s);
    p.SetUp(true);
    p.pbAnimate_Action();
    cImage image;
    image.Type = QStringLiteral("radar");
    image.RadarCode = QString::fromLatin1(c.code);
    l.Start(image);
    EXPECT_EQ(s.requests, QStringList{QString::fromLatin1(c.request)}) << c.code;
  }
}

TEST_F(ImageFrameLoaderTest, RefusedRadarCodeFailsAtOnce) {
  testsupport::ClearLog();
  // The code becomes part of an address, and this one holds characters that would change the path.
  // It is four characters long like KLOT, so its length alone is no ground for refusing it.
  Animate(QStringLiteral("radar"), QStringLiteral("../x"));
  EXPECT_TRUE(socket.requests.isEmpty());
  EXPECT_EQ(alerts, QStringList{kBeginFailed});
  ExpectBackAtStill();
  EXPECT_TRUE(testsupport::LogContents().contains("Radar code refused"));
}

gifwriter::Loop Loop(int images) {
  gifwriter::Loop loop;
  loop.ScreenWidth = 8;
  loop.ScreenHeight = 6;
  loop.GlobalPalette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int i = 0; i < images; ++i) {
    gifwriter::Image image;
    image.Width = 8;
    image.Height = 6;
    // The first image has no transparent colour and fills the frame with index 0. In the later
    // ones index 0 is transparent, so they leave what is already drawn.
    image.Transparent = i == 0 ? -1 : 0;
    image.Pixels.assign(48, 0);
    // Image i colours only pixel i, with an index from 1 to 3 and so never the transparent one:
    // image 4 sets pixel 4 to index 2. Up to 48 images, each frame therefore differs from the one
    // before by one pixel.
    image.Pixels[size_t(i % 48)] = uint8_t(1 + i % 3);
    loop.Images.push_back(image);
  }
  return loop;
}

TEST_F(ImageFrameLoaderTest, MosaicLoopShowsProgressThenItsFrames) {
  Animate(QStringLiteral("radar"), QStringLiteral("CGRL"));
  // A mosaic arrives as one file, so the label shows a percentage until GotGIF brings the frames
  // and the count takes over.
  loader.PercentDone(7);
  EXPECT_EQ(playback.Controls().FrameLabel, "7%");
  loader.PercentDone(100);
  EXPECT_EQ(playback.Controls().FrameLabel, "100%");
  const auto written = gifwriter::Write(Loop(12));
  ASSERT_TRUE(written.Ok);
  const auto gif = GifLoop::FromBytes(written.Bytes);
  ASSERT_TRUE(gif);
  loader.GotGIF(&*gif);
  EXPECT_EQ(playback.Controls().FrameLabel, "12/12");
  ExpectPlaying(12);
  EXPECT_EQ(viewer.shown, 12);
}

TEST_F(ImageFrameLoaderTest, MosaicLoopTooShortOrUnreadable) {
  const auto written = gifwriter::Write(Loop(1));
  const auto one = GifLoop::FromBytes(written.Bytes);
  ASSERT_TRUE(one);
  Animate(QStringLiteral("radar"), QStringLiteral("NATL"));
  loader.GotGIF(&*one);
  EXPECT_EQ(alerts, QStringList{kOneFrame});
  ExpectBackAtStill();

  // The file was no GIF, and a failed download.
  for (bool failed : {false, true}) {
    Viewer v;
    AnimationPlayback p(ViewerKind::Image, &v);
    ImageFrameLoader l(p);
    Socket s(l);
    l.SetRequests(&s);
    alerts.clear();
    p.SetUp(true);
    p.pbAnimate_Action();
    cImage image;
    image.Type = QStringLiteral("radar");
    image.RadarCode = QStringLiteral("NATL");
    l.Start(image);
    if (failed)
      l.BadDIR();
    else
      l.GotGIF(nullptr);
    // A null loop counts as one with too few frames, so it gives the same alert as the single
    // image above. Only the failed download reports that the animation could not begin.
    EXPECT_EQ(alerts, QStringList{failed ? kBeginFailed : kOneFrame});
    EXPECT_FALSE(p.Animating);
    EXPECT_EQ(v.stills, 1);
  }
}

// A loop past the cap plays the frames that fit and says how many of how
// many it shows.
TEST_F(ImageFrameLoaderTest, MosaicLoopPastTheCapPlaysWhatFitsAndSaysSo) {
  const auto written = gifwriter::Write(Loop(20));
  ASSERT_TRUE(written.Ok);
  GifLimits limits;
  limits.MaxDecodedBytes = 8 * 6 * 16; // the pixels of sixteen images
  testsupport::ClearLog();
  const auto gif = GifLoop::FromBytes(written.Bytes, limits);
  ASSERT_TRUE(gif);
  Animate(QStringLiteral("radar"), QStringLiteral("CGRL"));
  loader.GotGIF(&*gif);
  // The number of frames that fit depends on how they are held, so it is taken from the loop and
  // only bounded: below 2 the playback would go back to the still picture, and 20 would mean that
  // nothing was cut.
  const int frames = int(playback.AnimationLoop.size());
  EXPECT_GE(frames, 2);
  EXPECT_LT(frames, 20);
  ExpectPlaying(frames);
  EXPECT_TRUE(alerts.isEmpty());
  EXPECT_TRUE(testsupport::LogContents().contains(
      QStringLiteral("GIF: showing %1 of 20 frames: ").arg(frames)))
      << testsupport::LogContents().toStdString();
}

// What the screen gets of a frame: its premultiplied pixels (an opaque
// frame's as they are), hashed.
std::string Shown(const QImage& frame) {
  const QImage shown = frame.format() == QImage::Format_RGB32
                           ? frame
                           : frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // The hash stands in for the picture, because keeping the pictures themselves would count in the
  // heap figures. The size goes into the text too, since 2 x 8 and 4 x 4 pixels have the same
  // number of bytes.
  const size_t hash = qHashBits(shown.constBits(), size_t(shown.sizeInBytes()));
  return QStringLiteral("%1x%2 %3")
      .arg(shown.width())
      .arg(shown.height())
      .arg(hash, 16, 16, QLatin1Char('0'))
      .toStdString();
}

// A viewer that holds the frame it shows, as the canvas does, and notes the
// bytes on the heap whenever a frame arrives while it still holds the one
// before: the moment playing holds the most.
class HoldingViewer : public Viewer {
public:
  void ShowPicture(const QImage& frame) override {
    Viewer::ShowPicture(frame);
    // This must come before held is replaced, as the assignment may free the earlier frame and the
    // highest point would be missed.
    peak = std::max(peak, testsupport::LiveHeapBytes());
    // Assigning a QImage shares its pixels instead of copying them, so held keeps this frame's
    // pixels alive until the next one arrives.
    held = frame;
    seen.push_back(Shown(frame));
  }
  QImage held;
  std::vector<std::string> seen;
  size_t peak = 0;
};

// A mosaic loop of 40 frames of 1600 x 1200: every frame QMovie plays, with
// its pixels, while loading, playing forward and stepping back, within the
// cap on the bytes of decoded and composed pictures.
TEST_F(ImageFrameLoaderTest, LargeMosaicLoopPlaysEveryFrameWithinTheCap) {
  constexpr int kFrames = 40;
  // One frame takes 1600 x 1200 x 4 = 7,680,000 bytes and forty take 307,200,000, more than these
  // 268,435,456. Keeping every frame whole would therefore fail the heap check at the end.
  constexpr double kCap = 256.0 * 1024 * 1024;
  QByteArray bytes;
  {
    const auto written = gifwriter::Write(gifwriter::BandLoop(1600, 1200, kFrames));
    ASSERT_TRUE(written.Ok);
    bytes = written.Bytes;
  }
  // Qt's GIF reader, which QMovie plays through (QMovie itself needs a GUI).
  std::vector<std::string> movie;
  {
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QImageReader peer(&buffer, "gif");
    for (QImage frame; peer.read(&frame);) movie.push_back(Shown(frame));
  }
  ASSERT_EQ(movie.size(), size_t(kFrames));
  const auto gif = GifLoop::FromBytes(bytes);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->Count(), kFrames);

  HoldingViewer v;
  AnimationPlayback p(ViewerKind::Image, &v);
  ImageFrameLoader l(p);
  Socket s(l);
  l.SetRequests(&s);
  p.SetUp(true);
  p.pbAnimate_Action();
  cImage image;
  image.Type = QStringLiteral("radar");
  image.RadarCode = QStringLiteral("NATL");
  l.Start(image);
  testsupport::ClearLog();
  // The baseline is taken after the file is read and the expected hashes are stored, so the
  // difference shows what loading and playing add.
  const size_t before = testsupport::LiveHeapBytes();
  v.peak = before;
  l.GotGIF(&*gif);
  ASSERT_EQ(p.AnimationLoop.size(), kFrames);
  EXPECT_EQ(p.TotalFrames, kFrames);
  EXPECT_EQ(p.Controls().FrameLabel, "40/40");
  EXPECT_EQ(v.seen, movie) << "loading";

  // Playing: the first tick wraps to the first frame.
  v.seen.clear();
  for (int i = 0; i < kFrames; ++i) p.BigRadarTimer_Action();
  EXPECT_EQ(v.seen, movie) << "playing";

  // Stopped on the last frame: back one frame at a time, round to the last.
  p.pbAnimate_Action();
  v.seen.clear();
  for (int i = 0; i < kFrames; ++i) p.laUpAndDown_Down();
  // Stepping back from frame 40 shows 39 down to 1, which is 39 steps, and the fortieth wraps
  // round to frame 40. Hence the reversed list without its first entry, with the last frame added
  // at the end.
  std::vector<std::string> back(movie.rbegin() + 1, movie.rend());
  back.push_back(movie.back());
  EXPECT_EQ(v.seen, back) << "stepping back";
  EXPECT_EQ(p.Controls().FrameLabel, "40/40");

  EXPECT_LT(double(v.peak) - double(before), kCap)
      << "from " << before << " to " << v.peak << " bytes";
  // A loop cut short leaves a line with "GIF" in the log, so its absence shows that none was
  // dropped on the way.
  EXPECT_FALSE(testsupport::LogContents().contains(QStringLiteral("GIF")))
      << testsupport::LogContents().toStdString();
}

const QString kSatURL =
    QStringLiteral("http://sat.test/cgi-bin/get-goes?satellite=GOES-E+CONUS&lat=40&past=0");

// The picture is named by a path without a host and with its extension in capitals. The loader is
// expected to ask the satellite host for it, with the extension in small letters.
QString Page(int n) {
  return QStringLiteral("<html>\r<IMG SRC=\"/goes/f%1.JPG\" width=600>\r</html>").arg(n);
}

TEST_F(ImageFrameLoaderTest, SatelliteLoopAsksTenPagesOlderPicturesInFront) {
  Animate(QStringLiteral("Satellite"), {}, kSatURL);
  for (int n = 0; n < 10; ++n) {
    // Each frame takes two requests, its page and then its picture, and the next page is asked for
    // once the picture is there. Before page 3 is answered that makes 2 x 3 + 1 = 7.
    ASSERT_EQ(socket.requests.size(), 2 * n + 1);
    EXPECT_TRUE(socket.requests.last().endsWith(QStringLiteral("past=%1").arg(n)))
        << socket.requests.last().toStdString();
    loader.GotGOESHTTP(Page(n));
    EXPECT_EQ(socket.requests.last(),
              QStringLiteral("SATPICT http://sat.test/goes/f%1.jpg").arg(n));
    loader.GotGOESPICT(Frame(n));
    if (n < 9) {
      EXPECT_EQ(playback.Controls().FrameLabel, QStringLiteral("0%1/10").arg(n + 1));
    }
  }
  ExpectPlaying(10);
  // The pages go from past=0 upwards and each picture is put in front of those before it, so the
  // last one fetched, 9, plays first. The site loop keeps the order of arrival instead.
  EXPECT_EQ(IndexOf(playback.AnimationLoop.first()), 9);
  EXPECT_EQ(IndexOf(playback.AnimationLoop.last()), 0);
}

TEST_F(ImageFrameLoaderTest, SatelliteLoopEndsEarly) {
  struct Case {
    const char* name;
    int good;
    bool pageFirst; // the failing frame's page arrived
    std::function<void(ImageFrameLoader&)> last;
    int plays;
    QStringList alerts;
  };
  // Two good frames are again the least that plays, whatever ended the loop: a page failure after
  // one frame goes back to the still picture, after two it plays them, with the same alert. A page
  // that points to another host is treated like one that names no picture.
  const Case cases[] = {
      {"fourth picture no picture",
       3,
       true,
       [](ImageFrameLoader& l) { l.GotGOESPICT(QImage()); },
       3,
       {}},
      {"fourth picture fails",
       3,
       true,
       [](ImageFrameLoader& l) { l.BadPICT(); },
       3,
       {kFrameFailed}},
      {"second page fails", 1, false, [](ImageFrameLoader& l) { l.BadDIR(); }, 0, {kBeginFailed}},
      {"page names no picture",
       2,
       false,
       [](ImageFrameLoader& l) { l.GotGOESHTTP(QStringLiteral("<html>no picture</html>")); },
       2,
       {kBeginFailed}},
      {"page names another host",
       2,
       false,
       [](ImageFrameLoader& l) { l.GotGOESHTTP(QStringLiteral("<IMG SRC=\"@evil/x.jpg\">")); },
       2,
       {kBeginFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Viewer v;
    AnimationPlayback p(ViewerKind::Image, &v);
    ImageFrameLoader l(p);
    Socket s(l);
    l.SetRequests(&s);
    alerts.clear();
    p.SetUp(true);
    p.pbAnimate_Action();
    cImage image;
    image.Type = QStringLiteral("satellite");
    image.ImageSatInfo->SatURL = kSatURL;
    l.Start(image);
    for (int n = 0; n < c.good; ++n) {
      l.GotGOESHTTP(Page(n));
      l.GotGOESPICT(Frame(n));
    }
    if (c.pageFirst) l.GotGOESHTTP(Page(c.good));
    // Counted after the failing frame's page, if there is one, because that page rightly causes a
    // picture request. Only the last answer must add none.
    const qsizetype before = s.requests.size();
    c.last(l);
    EXPECT_EQ(s.requests.size(), before) << "nothing more is requested";
    EXPECT_EQ(alerts, c.alerts);
    if (c.plays) {
      EXPECT_TRUE(p.AllLoaded);
      EXPECT_EQ(p.AnimationLoop.size(), c.plays);
    } else {
      EXPECT_FALSE(p.Animating);
      EXPECT_EQ(v.stills, 1);
    }
  }
}

TEST_F(ImageFrameLoaderTest, ClosingAbortsAndDropsLateAnswers) {
  Animate(QStringLiteral("radar"), QStringLiteral("KLOT"));
  loader.GotPICT(Frame(0));
  loader.Close();
  playback.Close();
  EXPECT_EQ(socket.aborts, 1);
  loader.GotPICT(Frame(1));
  loader.BadPICT();
  loader.BadDIR();
  // Start asked for the first picture and Frame(0) brought the second request. The three answers
  // after closing must neither add a third nor raise an alert.
  EXPECT_EQ(socket.requests.size(), 2);
  EXPECT_TRUE(alerts.isEmpty());
  EXPECT_EQ(playback.FrameTimer().GetMode(), Timer::ModeOff);
}

} // namespace

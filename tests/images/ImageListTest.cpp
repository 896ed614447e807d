/*
 * Exercises the shared image list: how a link becomes an entry, how identifiers are drawn, how
 * entries are found and removed, and when a download run may start. The list, the run index, the
 * manager pointer and the number counter are statics, so the fixture resets them before and after
 * each test. Loops over case tables call SetUp again for each row, because a leftover entry or
 * counter value would change what the next row sees. Entries arrive either through DecodeImageURL,
 * which checks and numbers them, or through Listed, which appends directly.
 */
#include "TestSupport.h"
#include "app/GlobalStuff.h"
#include "app/ListLimits.h"
#include "app/ServiceHosts.h"
#include "images/ImageHTTPSock.h"
#include "images/ImageStuff.h"
#include "prefs/PrefsRemovals.h"

#include <QObject>
#include <climits>
#include <gtest/gtest.h>
#include <utility>

namespace {

class ImageList : public ::testing::Test {
protected:
  void SetUp() override {
    ImageStuff::arrImage.clear();
    // -1 means no run; an index of 0 already counts as a run under way and would make starts fail.
    ImageStuff::ImageDLNumber = -1;
    // A test may point this at a manager on its own stack, so the pointer must be cleared before
    // another test uses the list.
    ImageStuff::ImageMGRPTR = nullptr;
    GlobalStuff::NextImageNumber = 0;
    PrefsRemovals::Reset();
  }
  // Repeats the reset so that other tests in the same program don't inherit entries, a run index
  // or a dangling manager.
  void TearDown() override { SetUp(); }

  // Appends without looking for duplicates, drawing a number or telling the manager, so tests can
  // build lists that links could not. The returned pointer shares the listed object, which lets a
  // test check identity or later changes.
  static std::shared_ptr<cImage> Listed(const QString& id) {
    auto image = std::make_shared<cImage>();
    image->ImageID = id;
    image->Type = QStringLiteral("custom");
    ImageStuff::arrImage.append(image);
    return image;
  }
};

// A stand-in for the open Image Manager: records the rows it is given.
class RecordingManager : public QObject, public ImageManagerInterface {
public:
  void SetRowDownloading(const QString&, bool) override {}
  void SetRefreshEnabled(bool enabled) override { refresh.append(enabled); }
  // Keeps the identifier only, so the order and number of rows can be compared with a plain string
  // list.
  void AppendImageRow(const cImage& image) override { rows.append(image.ImageID); }
  QStringList rows;
  QList<bool> refresh;
};

TEST_F(ImageList, LinkBecomesCustomImage) {
  // Starting above 0 shows whether the counter moved by one or was reset.
  GlobalStuff::NextImageNumber = 5;
  RecordingManager manager;
  ImageStuff::ImageMGRPTR = &manager;
  // The scheme is replaced by http, a plus sign in the description becomes a space, and the link's
  // own identifier is used as it stands.
  ImageStuff::DecodeImageURL(
      QStringLiteral("x://server/maps/storm.gif?desc=My+Storm&image=C00042"));
  // Asserted rather than expected, because the next line indexes the list.
  ASSERT_EQ(ImageStuff::arrImage.size(), 1);
  const cImage& image = *ImageStuff::arrImage[0];
  EXPECT_EQ(image.Type, QStringLiteral("custom"));
  EXPECT_EQ(image.URL, QStringLiteral("http://server/maps/storm.gif"));
  EXPECT_EQ(image.Description, QStringLiteral("My Storm"));
  EXPECT_EQ(image.ImageID, QStringLiteral("C00042"));
  EXPECT_EQ(image.ImageTop, 60);
  EXPECT_EQ(image.ImageLeft, 30);
  EXPECT_EQ(image.ImageWidth, 400);
  EXPECT_EQ(image.ImageHeight, 340);
  EXPECT_EQ(image.Rotation, 0);
  EXPECT_EQ(image.ImageScale, 1.0);
  EXPECT_FALSE(image.ShouldDownload);
  EXPECT_FALSE(image.CurrentlyDownloading);
  // A number is drawn, 5 to 6, although the link brought its own identifier.
  EXPECT_EQ(GlobalStuff::NextImageNumber, 6);
  EXPECT_EQ(manager.rows, QStringList{QStringLiteral("C00042")});

  // Listed already (in any case): dropped, but the number stays drawn.
  ImageStuff::DecodeImageURL(
      QStringLiteral("x://server/maps/storm.gif?desc=My+Storm&image=C00042"));
  // The address differs, so the match here rests on the identifier alone, ignoring case.
  ImageStuff::DecodeImageURL(QStringLiteral("x://server/other.gif?image=c00042"));
  EXPECT_EQ(ImageStuff::arrImage.size(), 1);
  // 6 after the first link, plus one for each of the two dropped ones, gives 8.
  EXPECT_EQ(GlobalStuff::NextImageNumber, 8);
  // A dropped link must not send a second row to the open manager.
  EXPECT_EQ(manager.rows.size(), 1);
}

TEST_F(ImageList, LinkFieldsAndIdentifiers) {
  struct Case {
    const char* link;
    // Only the text between the first and second question mark is read, split at ampersands and
    // then at equals signs, so "a=b" keeps "a". Field names ignore case, spaces around names and
    // values are trimmed, and the last of repeated fields wins. Percent escapes stay as written.
    const char* description;
    // An empty value, or one with a slash, colon, inner space or leading dot, is not refused: the
    // link falls back to the drawn number, C00000. "City0Custom1" is accepted because the trailing
    // digit makes it differ from a city's file name.
    const char* id; // with the counter at 0
    const char* url;
  };
  const Case cases[] = {
      {"x://h/p?desc=A%20B", "A%20B", "C00000", "http://h/p"},
      {"x://h/p?desc=a=b", "a", "C00000", "http://h/p"},
      {"x://h/p?DESC=x", "x", "C00000", "http://h/p"},
      {"x://h/p?desc=one?desc=two", "one", "C00000", "http://h/p"},
      {"x://h/p?desc=one&desc=two", "two", "C00000", "http://h/p"},
      {"x://h/p?desc = padded &&image= Z9 ", "padded", "Z9", "http://h/p"},
      {"x://h/p", "No Description", "C00000", "http://h/p"},
      {"x://h/p?image=", "No Description", "C00000", "http://h/p"},
      {"x://h/p?image=.", "No Description", "C00000", "http://h/p"},
      {"x://h/p?image=..", "No Description", "C00000", "http://h/p"},
      {"x://h/p?image=a/b", "No Description", "C00000", "http://h/p"},
      {"x://h/p?image=a:b", "No Description", "C00000", "http://h/p"},
      {"x://h/p?image=.x", "No Description", "C00000", "http://h/p"},
      {"x://h/p?image=a b", "No Description", "C00000", "http://h/p"},
      {"x://h/p?image=../../etc", "No Description", "C00000", "http://h/p"},
      {"x://h/my storm.gif", "No Description", "C00000", "http://h/my%20storm.gif"},
      {"x://h/%41#frag", "No Description", "C00000", "http://h/%41%23frag"},
      {"x://127.0.0.1:8080/a@b", "No Description", "C00000", "http://127.0.0.1:8080/a@b"},
      {"abserver/x.gif", "No Description", "C00000", "http://server/x.gif"},
      {"x://h", "No Description", "C00000", "http://h"},
      {"x://h/p?image=City0Custom1", "No Description", "City0Custom1", "http://h/p"},
      {"ftp://h/p", "No Description", "C00000", "http://h/p"},
  };
  for (const Case& c : cases) {
    // Empties the list and sets the counter to 0, which the expected size of 1 and the C00000 rows
    // depend on.
    SetUp();
    ImageStuff::DecodeImageURL(QString::fromUtf8(c.link));
    ASSERT_EQ(ImageStuff::arrImage.size(), 1) << c.link;
    EXPECT_EQ(ImageStuff::arrImage[0]->Description, QString::fromUtf8(c.description)) << c.link;
    EXPECT_EQ(ImageStuff::arrImage[0]->ImageID, QString::fromUtf8(c.id)) << c.link;
    EXPECT_EQ(ImageStuff::arrImage[0]->URL, QString::fromUtf8(c.url)) << c.link;
    // Holds for the rows with their own identifier too, since the number is drawn either way.
    EXPECT_EQ(GlobalStuff::NextImageNumber, 1) << c.link;
  }
}

// A refused link adds nothing, draws no number, and says why (in the answer
// and the log).
TEST_F(ImageList, RefusedLinksChangeNothing) {
  const struct {
    // Two literals are split after a hex escape because C++ reads as many hex digits as follow:
    // "\x7f9" in one piece would be a single escape, not DEL and a 9.
    const char* link;
    // A fragment of the message, so the wording around it may change. An identifier shaped like a
    // city's file refuses the whole link, unlike other unusable identifiers, which are replaced by
    // a number. With two image fields the last counts, so Z9 followed by City0Custom is refused.
    const char* reason;
  } cases[] = {
      {"http://?desc=a", "no address"},
      {"http://", "no address"},
      {"ab", "no address"},
      {"x://h/a\rb", "control character"},
      {"x://h/a\nGET /x", "control character"},
      {"x://h/a\tb?desc=c", "control character"},
      // No host: nothing the image socket could fetch.
      {"file:///x", "no host"},
      {"ab/server/x.gif", "no host"},
      {"not a url at all", "host name"},
      {"javascript:alert(1)", "host name"},
      {"x://user@h/p", "host name"},
      {"x://h:0/p", "host name"},
      {"x://h:70000/p", "host name"},
      {"x://h_/p", "host name"},
      // A city's files belong to the city, under any letter case and with
      // the download's leftovers.
      {"x://h/p?image=City0Custom", "city's radar file"},
      {"x://h/p?image=cIty12CUSTOM", "city's radar file"},
      {"x://h/p?image=3kgrr10", "city's radar file"},
      {"x://h/p?image=3KGRR70", "city's radar file"},
      {"x://h/p?image=1kgrr00", "city's radar file"},
      {"x://h/p?image=3klot10.part", "city's radar file"},
      {"x://h/p?image=City3Custom.refresh.part", "city's radar file"},
      {"x://h/p?image=Z9&image=City0Custom", "city's radar file"},
      // A control character anywhere: before the scheme, in any value.
      {"\x1bx://h/p", "control character"},
      {"x://h/p?desc=a\x1b[2Jb", "control character"},
      {"x://h/p?desc=a\x07&image=Z9", "control character"},
      {"x://h/p?desc=a\rb", "control character"},
      {"x://h/p?image=Z\x7f"
       "9",
       "control character"},
      {"x://h/p?desc=a\xc2\x85"
       "b",
       "control character"},
      {"x://h/p?x=1\x01", "control character"},
  };
  for (const auto& c : cases) {
    SetUp();
    // A value other than 0 tells an untouched counter from one that was reset.
    GlobalStuff::NextImageNumber = 3;
    // Without this, a reason logged by an earlier row could satisfy the log check below.
    testsupport::ClearLog();
    QString reason;
    EXPECT_FALSE(ImageStuff::DecodeImageURL(QString::fromUtf8(c.link), &reason)) << c.link;
    EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << c.link << ": " << reason.toStdString();
    EXPECT_TRUE(ImageStuff::arrImage.isEmpty()) << c.link;
    EXPECT_EQ(GlobalStuff::NextImageNumber, 3) << c.link;
    // Looks for the whole reason, not just the fragment, so the answer and the log must agree.
    EXPECT_TRUE(testsupport::LogContents().contains(reason)) << c.link;
  }
}

// A link is taken up to 2,048 characters; a longer one, however long, adds
// nothing.
TEST_F(ImageList, ALinkLongerThan2048CharactersIsRefused) {
  // The head is 13 characters and counts towards the limit, so the longest accepted link carries
  // 2,035 letters of description.
  const QString head = QStringLiteral("x://h/p?desc=");
  const struct {
    // 2,048 and 2,049 stand on either side of the limit; the ten-million-character link shows that
    // size alone makes no difference to the answer.
    qsizetype length;
    bool taken;
  } cases[] = {{2048, true}, {2049, false}, {10 * 1024 * 1024, false}};
  for (const auto& c : cases) {
    SetUp();
    GlobalStuff::NextImageNumber = 3;
    const QString link = head + QString(c.length - head.size(), QLatin1Char('d'));
    // Checks the test's own arithmetic, since a link one character off would test the wrong side
    // of the limit.
    ASSERT_EQ(link.size(), c.length);
    QString reason;
    EXPECT_EQ(ImageStuff::DecodeImageURL(link, &reason), c.taken) << c.length;
    EXPECT_EQ(ImageStuff::arrImage.size(), c.taken ? 1 : 0) << c.length;
    EXPECT_EQ(GlobalStuff::NextImageNumber, c.taken ? 4 : 3) << c.length;
    if (!c.taken) {
      EXPECT_TRUE(reason.contains(QLatin1String("longer than 2,048 characters")))
          << reason.toStdString();
    }
  }
}

TEST_F(ImageList, IdentifiersThatNameACitysFileAreNoImageFiles) {
  // Two shapes are covered: "City", a number and "Custom"; and a number, a "k" site and another
  // number, which may be negative. Letter case and a ".part" ending make no difference.
  for (const char* id : {"City0Custom", "city7custom", "12kmkx60", "3klot10.part", "1kgrr-10"}) {
    QString why;
    EXPECT_FALSE(ImageStuff::UsableImageID(QString::fromLatin1(id), &why)) << id;
    // The path builder applies the same rule itself, so a caller that skips UsableImageID still
    // gets no path.
    EXPECT_FALSE(ImageStuff::ImageFilePath(QStringLiteral("/tmp"), QString::fromLatin1(id))) << id;
    EXPECT_FALSE(why.isEmpty()) << id;
  }
  // Near misses stay usable: "CityCustom" has no number between the words, and "kgrr10" has no
  // number in front.
  for (const char* id : {"C00042", "W00001", "Z9", "storm", "City", "CityCustom", "kgrr10"})
    EXPECT_TRUE(ImageStuff::UsableImageID(QString::fromLatin1(id))) << id;
  EXPECT_EQ(ImageStuff::ImageFilePath(QStringLiteral("/tmp/r"), QStringLiteral("C00042")),
            QStringLiteral("/tmp/r/C00042"));
}

TEST_F(ImageList, AFullListTakesNoLink) {
  // Fills all places but one with blank records, so the next link takes the last place.
  for (int i = 0; i < GlobalStuff::kMaxImages - 1; ++i)
    ImageStuff::arrImage.append(std::make_shared<cImage>());
  QString reason;
  EXPECT_TRUE(ImageStuff::HasRoomForImage(&reason));
  EXPECT_TRUE(ImageStuff::DecodeImageURL(QStringLiteral("x://h/last.gif"), &reason));
  EXPECT_EQ(ImageStuff::arrImage.size(), GlobalStuff::kMaxImages);
  // Taken after the last accepted link; the refused one must leave the counter here.
  const int next = GlobalStuff::NextImageNumber;
  // The reason argument may be left out.
  EXPECT_FALSE(ImageStuff::HasRoomForImage());
  EXPECT_FALSE(ImageStuff::DecodeImageURL(QStringLiteral("x://h/one-more.gif"), &reason));
  EXPECT_TRUE(reason.contains(QStringLiteral("full"))) << reason.toStdString();
  EXPECT_EQ(ImageStuff::arrImage.size(), GlobalStuff::kMaxImages);
  EXPECT_EQ(GlobalStuff::NextImageNumber, next);
}

TEST_F(ImageList, IdentifierNumbers) {
  EXPECT_EQ(ImageStuff::MakeImageID(0), QStringLiteral("C00000"));
  EXPECT_EQ(ImageStuff::MakeImageID(42), QStringLiteral("C00042"));
  // The number is padded to five digits but not cut, so keeping it in range is the job of whoever
  // draws it.
  EXPECT_EQ(ImageStuff::MakeImageID(123456), QStringLiteral("C123456"));

  // The counter stays within the five digits: a number out of range starts
  // again at 0, with no overflow at the top of int.
  for (const int start : {123456, 100000, INT_MAX, -1, INT_MIN}) {
    SetUp();
    GlobalStuff::NextImageNumber = start;
    ASSERT_TRUE(ImageStuff::DecodeImageURL(QStringLiteral("x://h/p"))) << start;
    // The number restarts at 0 before it is used, so the entry gets C00000 and the counter ends at
    // 1, even from INT_MIN.
    EXPECT_EQ(ImageStuff::arrImage.last()->ImageID, QStringLiteral("C00000")) << start;
    EXPECT_EQ(GlobalStuff::NextImageNumber, 1) << start;
  }
  // A stored counter out of range is brought back at start-up.
  for (const auto& [stored, kept] : {std::pair{INT_MAX, 0}, {-5, 0}, {100000, 0}, {99999, 99999}}) {
    // 99999 is the highest number kept; 100000 and negative values become 0.
    GlobalStuff::NextImageNumber = stored;
    ImageStuff::InitImageManager();
    EXPECT_EQ(GlobalStuff::NextImageNumber, kept) << stored;
  }
  ImageStuff::DropImageSock();
  // The last number wraps to 0; numbers in use are passed over.
  SetUp();
  // With C00000 taken, the wrap after 99999 lands on a used number, so the second draw gives
  // C00001 and leaves the counter at 2.
  Listed(QStringLiteral("C00000"));
  GlobalStuff::NextImageNumber = GlobalStuff::kMaxImageNumber;
  EXPECT_EQ(ImageStuff::NewCustomImageID(), QStringLiteral("C99999"));
  EXPECT_EQ(GlobalStuff::NextImageNumber, 0);
  EXPECT_EQ(ImageStuff::NewCustomImageID(), QStringLiteral("C00001"));
  EXPECT_EQ(GlobalStuff::NextImageNumber, 2);
  SetUp();
  Listed(QStringLiteral("C99999"));
  // Out of range means starting at 0, not falling back to the last valid number, which is in use
  // here.
  GlobalStuff::NextImageNumber = INT_MAX;
  ASSERT_TRUE(ImageStuff::DecodeImageURL(QStringLiteral("x://h/p")));
  EXPECT_EQ(ImageStuff::arrImage.last()->ImageID, QStringLiteral("C00000"));

  // A new number skips identifiers in use, and the counter moves past them.
  SetUp();
  // Lower case on purpose: c00007 has to count as C00007 in use. From 7 the draw passes 7 and 8,
  // gives C00009 and leaves the counter at 10.
  Listed(QStringLiteral("c00007"));
  Listed(QStringLiteral("C00008"));
  GlobalStuff::NextImageNumber = 7;
  EXPECT_EQ(ImageStuff::NewCustomImageID(), QStringLiteral("C00009"));
  EXPECT_EQ(GlobalStuff::NextImageNumber, 10);
  EXPECT_EQ(ImageStuff::NewCustomImageID(), QStringLiteral("C00010"));
  EXPECT_EQ(GlobalStuff::NextImageNumber, 11);
}

// Every five-digit identifier in use: the one free number is found, then
// none is left and a link that needs one is refused.
TEST_F(ImageList, UsedUpNumbersAreReusedThenRefused) {
  // Numbers run from 0 to the maximum inclusive, hence the one added.
  constexpr int kNumbers = GlobalStuff::kMaxImageNumber + 1;
  ImageStuff::arrImage.reserve(kNumbers);
  for (int i = 0; i < kNumbers; ++i)
    if (i != 31337) Listed(ImageStuff::MakeImageID(i));
  // The counter starts above the only free number, so the search has to go past 99999 and round
  // through 0 to reach 31337.
  GlobalStuff::NextImageNumber = 40000;
  EXPECT_EQ(ImageStuff::NewCustomImageID(), QStringLiteral("C31337"));
  EXPECT_EQ(GlobalStuff::NextImageNumber, 31338);
  Listed(QStringLiteral("C31337"));
  // An empty identifier means no number is free, and the failed search leaves the counter where it
  // was.
  EXPECT_EQ(ImageStuff::NewCustomImageID(), QString());
  EXPECT_EQ(GlobalStuff::NextImageNumber, 31338);
}

TEST_F(ImageList, StandardImageOnEmptyList) {
  GlobalStuff::RegionalHost = QStringLiteral("127.0.0.1:1234");
  GlobalStuff::NextImageNumber = 9;
  ImageStuff::StandardImages();
  ASSERT_EQ(ImageStuff::arrImage.size(), 1);
  const cImage& image = *ImageStuff::arrImage[0];
  EXPECT_EQ(image.ImageID, QStringLiteral("W00001"));
  EXPECT_EQ(image.Description, QStringLiteral("National Radar Reflectivity Mosaic"));
  EXPECT_EQ(image.Type, QStringLiteral("radar"));
  EXPECT_EQ(image.RadarCode, QStringLiteral("NATL"));
  // The address is the host setting followed by the path, with no scheme in front.
  EXPECT_EQ(image.URL, QStringLiteral("127.0.0.1:1234/ridge/Conus/RadarImg/latest_Small.gif"));
  // The standard image has a fixed identifier, so it draws no number.
  EXPECT_EQ(GlobalStuff::NextImageNumber, 9);
}

TEST_F(ImageList, FindTakesFirstMatchIgnoringCase) {
  auto first = Listed(QStringLiteral("C00001"));
  // Differs from the first entry only in case, so both searches below have two candidates and must
  // settle on index 0.
  Listed(QStringLiteral("c00001"));
  EXPECT_EQ(ImageStuff::FindImageIndex(QStringLiteral("c00001")), 0);
  EXPECT_EQ(ImageStuff::FindImage(QStringLiteral("C00001")), first);
  EXPECT_EQ(ImageStuff::FindImageIndex(QStringLiteral("C00002")), -1);
  EXPECT_EQ(ImageStuff::FindImage(QStringLiteral("C00002")), nullptr);
}

// Removing entries during a run keeps the run on the next marked image.
TEST_F(ImageList, RemovalKeepsTheRunsPlace) {
  for (int i = 0; i < 5; ++i) Listed(ImageStuff::MakeImageID(i));
  // The run is fetching C00002, so the entry after it, C00003, must stay next through the
  // removals.
  ImageStuff::ImageDLNumber = 2;
  // Entries behind shift down by one, so the index follows from 2 to 1 and still points at C00002.
  ImageStuff::RemoveImage(0); // before the run's index
  EXPECT_EQ(ImageStuff::ImageDLNumber, 1);
  EXPECT_EQ(ImageStuff::arrImage[ImageStuff::ImageDLNumber + 1]->ImageID, QStringLiteral("C00003"));
  // C00002 itself goes and C00003 slides into its place. The index steps back to 0, because the
  // run goes on at index plus one and would otherwise skip C00003.
  ImageStuff::RemoveImage(1); // the one being fetched
  EXPECT_EQ(ImageStuff::ImageDLNumber, 0);
  EXPECT_EQ(ImageStuff::arrImage[ImageStuff::ImageDLNumber + 1]->ImageID, QStringLiteral("C00003"));
  ImageStuff::RemoveImage(2); // after it
  EXPECT_EQ(ImageStuff::ImageDLNumber, 0);
  ImageStuff::RemoveImage(7); // no such entry
  EXPECT_EQ(ImageStuff::arrImage.size(), 2);
  // Three removals took an entry out; the index with no entry is not counted.
  EXPECT_EQ(PrefsRemovals::ImagesRemoved(), 3);

  ImageStuff::ImageDLNumber = -1; // no run: nothing to keep
  // Stepping the index back here would give -2, so -1 has to be left alone.
  ImageStuff::RemoveImage(0);
  EXPECT_EQ(ImageStuff::ImageDLNumber, -1);
}

TEST_F(ImageList, StartsAreRefusedWhileARunIsUnderWay) {
  auto image = Listed(QStringLiteral("C00000"));
  ImageStuff::ImageDLNumber = 0;
  EXPECT_TRUE(ImageStuff::RunBusy());
  EXPECT_FALSE(ImageStuff::StartFullRun());
  EXPECT_FALSE(ImageStuff::StartImageRefresh(image));
  // The refusal comes before the image is marked, so no stray mark is left for the current run to
  // pick up.
  EXPECT_FALSE(image->ShouldDownload);
  EXPECT_EQ(ImageStuff::ImageDLNumber, 0);
}

TEST_F(ImageList, WholeNumbers) {
  // Reads a leading number after optional spaces and ignores what follows it. Fractions are cut
  // towards zero, so -7.5 gives -7; text without a number gives 0, and values beyond int stop at
  // its limits.
  const struct {
    const char* text;
    int value;
  } cases[] = {{"15", 15},         {"abc", 0},         {"", 0},
               {"15.9", 15},       {"-7.5", -7},       {" 42x", 42},
               {"1e300", INT_MAX}, {"-1e300", INT_MIN}};
  for (const auto& c : cases)
    EXPECT_EQ(ImageStuff::WholeNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

} // namespace

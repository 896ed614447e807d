/*
 * Checks what Resources hands out: condition pictures drawn from the icon theme, their masks, held
 * copies, cursors, and the radar site table with its row parser. The picture tests share state,
 * since IconThemeFolder selects the theme and ClearPictures drops the held pictures, so the test
 * that switches to an empty folder has to undo both. The last test compares the desktop file's
 * type list with the types in FileTypes.
 */
#include "app/Resources.h"
#include "app/FileTypes.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Share of pixels that are not fully transparent.
double Coverage(const QImage& image) {
  // Counts faint pixels too: any alpha above 0 is enough.
  int opaque = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) ++opaque;
  // The cast avoids integer division, which would give 0 for anything short of full cover. The
  // image must have pixels, so callers assert that it is not null first.
  return double(opaque) / (image.width() * image.height());
}

} // namespace

TEST(Resources, EveryConditionPictureIsDrawnFromTheTheme) {
  // Empties the log so that the "not found" check at the end sees only messages from this loop.
  testsupport::ClearLog();
  for (const QString& name : Resources::ConditionPictureNames()) {
    const QImage picture = Resources::ConditionPicture(name, QSize(48, 48));
    ASSERT_FALSE(picture.isNull()) << name.toStdString();
    EXPECT_EQ(picture.size(), QSize(48, 48));
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32);
    // At 48 by 48 there are 2304 pixels, so at least 231 must be drawn; a blank picture of the
    // right size fails here.
    EXPECT_GT(Coverage(picture), 0.1) << name.toStdString();
    // This picture does not depend on the theme: it still comes out when the theme folder is
    // empty.
    if (name != QLatin1String("pQuestion")) {
      EXPECT_TRUE(QFile::exists(Resources::ConditionThemeFile(name, QSize(48, 48))))
          << name.toStdString();
    }
  }
  EXPECT_FALSE(testsupport::LogContents().contains(QStringLiteral("not found")));
}

TEST(Resources, MaskIsTheAlphaOfThePicture) {
  const QImage picture = Resources::ConditionPicture(QStringLiteral("p22"), QSize(32, 32));
  const QImage mask = Resources::ConditionPicture(QStringLiteral("p22Mask"), QSize(32, 32));
  ASSERT_EQ(mask.size(), picture.size());
  // The mask is asked for by the same name with "Mask" added, and holds nothing but alpha.
  EXPECT_EQ(mask.format(), QImage::Format_Alpha8);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      ASSERT_EQ(qAlpha(mask.pixel(x, y)), qAlpha(picture.pixel(x, y))) << x << "," << y;
}

TEST(Resources, PicturesAreHeldAfterTheFirstCall) {
  const QImage first = Resources::caution();
  const QImage second = Resources::caution();
  ASSERT_FALSE(first.isNull());
  // Copies of a QImage that share their data have the same cache key, so equal keys show that the
  // second call did not draw again.
  EXPECT_EQ(first.cacheKey(), second.cacheKey());
  EXPECT_EQ(Resources::ConditionPicture(QStringLiteral("p01")).cacheKey(),
            Resources::ConditionPicture(QStringLiteral("p01")).cacheKey());
  // Another size is another picture.
  EXPECT_EQ(Resources::caution(QSize(64, 64)).size(), QSize(64, 64));
}

TEST(Resources, OtherPicturesAndCursors) {
  const QImage pictures[] = {
      Resources::ASIcon(),     Resources::NoASIcon(),  Resources::house(),
      Resources::newflood(),   Resources::newsevere(), Resources::NewThunder(),
      Resources::newTornado(), Resources::caution(),   Resources::ProgramIcon(QSize(64, 64))};
  for (const QImage& picture : pictures) {
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32);
    EXPECT_GT(Coverage(picture), 0.05);
  }
  EXPECT_EQ(Resources::ClosedHand().shape(), Qt::ClosedHandCursor);
  EXPECT_EQ(Resources::OpenHand().shape(), Qt::OpenHandCursor);
}

TEST(Resources, MissingThemeDrawsTheQuestionPictureAndSaysWhy) {
  QTemporaryDir empty;
  // Fetched while the normal theme is still in use, as the picture to compare the fallbacks with.
  const QImage question = Resources::ConditionPicture(QStringLiteral("pQuestion"), QSize(40, 40));
  Resources::IconThemeFolder = empty.path();
  // Without this a p01 held from an earlier test could be returned, and the empty folder would
  // never be read.
  Resources::ClearPictures();
  testsupport::ClearLog();

  const QImage p01 = Resources::ConditionPicture(QStringLiteral("p01"), QSize(40, 40));
  // QImage compares by content here, so a separately drawn question picture is equal too.
  EXPECT_EQ(p01, question);
  EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("weather-clear.svg")));
  // For p01 the log names the theme file that was missing; for p09 it names the picture itself.
  const QImage unknown = Resources::ConditionPicture(QStringLiteral("p09"), QSize(40, 40));
  EXPECT_EQ(unknown, question);
  EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("p09")));
  // A theme picture of its own is simply absent; our own drawings still come.
  EXPECT_TRUE(Resources::caution().isNull());
  EXPECT_FALSE(Resources::newflood().isNull());

  // An empty folder name brings the normal theme back. It must be reset before the temporary
  // folder is removed at the end of the test.
  Resources::IconThemeFolder.clear();
  // The picture that could not be drawn was not held: the theme is read again.
  EXPECT_FALSE(Resources::caution().isNull());
  // Leaves nothing held from the empty theme for the tests that follow.
  Resources::ClearPictures();
}

TEST(Resources, RadarSiteTable) {
  const QString table = Resources::NexRadByICAO();
  EXPECT_FALSE(table.contains(QLatin1Char('\n')));
  // The same address means that both calls share one buffer and the table is not built anew.
  EXPECT_EQ(table.constData(), Resources::NexRadByICAO().constData());

  const QList<Resources::NexRadSite> sites = Resources::NexRadSites(table);
  ASSERT_EQ(sites.size(), 156);
  EXPECT_EQ(sites.first().Code, QStringLiteral("KABR"));
  EXPECT_EQ(sites.first().Description, QStringLiteral("Aberdeen"));
  EXPECT_EQ(sites.first().State, QStringLiteral("SD"));
  for (const auto& site : sites) {
    EXPECT_EQ(site.Code.size(), 4) << site.Code.toStdString();
    EXPECT_EQ(site.State.size(), 2) << site.Code.toStdString();
    EXPECT_FALSE(site.Description.isEmpty()) << site.Code.toStdString();
  }
}

TEST(Resources, RadarSiteRowsWithEitherLineEnd) {
  // The middle row starts with a tab, so its code is empty and the row is dropped: three rows give
  // two sites.
  const QString cr = QStringLiteral("KLOT\tChicago\tIL\r\tNo code\tXX\rKMKX\tMilwaukee\tWI\r");
  QString crlf = cr;
  crlf.replace(QStringLiteral("\r"), QStringLiteral("\r\n"));
  const auto a = Resources::NexRadSites(cr);
  const auto b = Resources::NexRadSites(crlf);
  ASSERT_EQ(a.size(), 2);
  ASSERT_EQ(b.size(), 2);
  for (int i = 0; i < 2; ++i) {
    // With two-character line ends, a parser that splits at the first character alone would leave
    // the second at the front of the next code.
    EXPECT_EQ(a[i].Code, b[i].Code);
    EXPECT_EQ(a[i].Description, b[i].Description);
    EXPECT_EQ(a[i].State, b[i].State);
  }
  EXPECT_EQ(b[1].State, QStringLiteral("WI"));
  EXPECT_TRUE(Resources::NexRadSites(QString()).isEmpty());
}

// The desktop file is how the three registered file types reach the desktop.
TEST(Resources, DesktopFileDeclaresTheRegisteredFileTypes) {
  const QString desktop = QString::fromUtf8(testsupport::ReadFile(testsupport::FixturePath(
      QStringLiteral("../../resources/org.stratovane.StratovaneX.desktop"))));
  ASSERT_TRUE(desktop.startsWith(QStringLiteral("[Desktop Entry]\n")));
  QStringList declared;
  // The value starts after the nine characters of "MimeType=", and skipping empty parts allows for
  // a closing semicolon.
  for (const QString& line : desktop.split(QLatin1Char('\n')))
    if (line.startsWith(QStringLiteral("MimeType=")))
      declared = line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  // List comparison includes the order, so the desktop file must name the types in this sequence.
  EXPECT_EQ(declared, QStringList({FileTypes::pImageGif.Name, FileTypes::pImageJpeg.Name,
                                   FileTypes::pTextPlain.Name}));
}

/*
 * Paints contact sheets of the program's pictures and saves them as PNG files in the test output
 * folder. Both tests work out a grid of fixed cells, draw each picture with its caption and save
 * the image once the painter has ended. The automatic checks go no further than that no picture is
 * null and that the sheets can be saved; whether a picture suits its name is left to the viewer.
 */
#include "app/Resources.h"

#include "TestSupport.h"

#include <QFileInfo>
#include <QPainter>
#include <gtest/gtest.h>

// A sheet of every condition picture with its name and theme file, so that a
// person can check that each picture shows what its name is chosen for.
TEST(ConditionSheet, SavesEveryConditionPicture) {
  const QStringList names = Resources::ConditionPictureNames();
  const int columns = 8, cellW = 130, cellH = 110, icon = 64;
  // Rounds up, so that a part-filled last row gets its space: 17 names give (17 + 7) / 8 = 3 rows,
  // 16 give 2. With no names the sheet has no height, and saving it fails the test.
  const int rows = int((names.size() + columns - 1) / columns);
  QImage sheet(columns * cellW, rows * cellH, QImage::Format_ARGB32);
  sheet.fill(QColor(0xee, 0xf1, 0xf5));
  QPainter painter(&sheet);
  QFont font = painter.font();
  font.setPixelSize(10);
  painter.setFont(font);
  for (int i = 0; i < names.size(); ++i) {
    // Fills row by row: picture 10 goes to column 2 of row 1, with its corner at 260, 110.
    const QRect cell((i % columns) * cellW, (i / columns) * cellH, cellW, cellH);
    const QImage picture = Resources::ConditionPicture(names[i], QSize(icon, icon));
    ASSERT_FALSE(picture.isNull());
    painter.drawImage(cell.left() + (cellW - icon) / 2, cell.top() + 4, picture);
    const QString file =
        QFileInfo(Resources::ConditionThemeFile(names[i], QSize(icon, icon))).completeBaseName();
    painter.drawText(QRect(cell.left(), cell.top() + icon + 6, cellW, 14), Qt::AlignCenter,
                     names[i]);
    // An empty file name means that no theme file was found for the picture, and the caption says
    // so. Otherwise the first 8 characters of the base name are cut off to fit the narrow cell.
    painter.drawText(QRect(cell.left(), cell.top() + icon + 20, cellW, 14), Qt::AlignCenter,
                     file.isEmpty() ? QStringLiteral("(own)") : file.mid(8));
  }
  // The painter must be finished with the sheet before the sheet is saved.
  painter.end();
  const QString path = testsupport::OutputPath(QStringLiteral("condition-icons.png"));
  ASSERT_TRUE(sheet.save(path));
  EXPECT_TRUE(QFileInfo::exists(path));
}

// The same for the other pictures, each at a small and a large size.
TEST(ConditionSheet, SavesTheOtherPictures) {
  using Accessor = QImage (*)(const QSize&);
  // The sheet's width follows from the length of this list, so a picture added here gets its own
  // column: nine entries make 990 pixels.
  const QList<QPair<QString, Accessor>> pictures = {
      {QStringLiteral("ASIcon"), Resources::ASIcon},
      {QStringLiteral("NoASIcon"), Resources::NoASIcon},
      {QStringLiteral("house"), Resources::house},
      {QStringLiteral("newflood"), Resources::newflood},
      {QStringLiteral("newsevere"), Resources::newsevere},
      {QStringLiteral("NewThunder"), Resources::NewThunder},
      {QStringLiteral("newTornado"), Resources::newTornado},
      {QStringLiteral("caution"), Resources::caution},
      {QStringLiteral("ProgramIcon"), Resources::ProgramIcon}};
  const int cellW = 110, cellH = 100;
  QImage sheet(int(pictures.size()) * cellW, cellH, QImage::Format_ARGB32);
  sheet.fill(QColor(0xee, 0xf1, 0xf5));
  QPainter painter(&sheet);
  QFont font = painter.font();
  font.setPixelSize(10);
  painter.setFont(font);
  for (int i = 0; i < pictures.size(); ++i) {
    const int left = i * cellW;
    // The small picture covers 6 to 22 and the large one 30 to 94 of the 110 pixels, so they do
    // not overlap, and the caption at 78 lies below the large one's end at 72.
    const QImage small = pictures[i].second(QSize(16, 16));
    const QImage large = pictures[i].second(QSize(64, 64));
    ASSERT_FALSE(small.isNull()) << pictures[i].first.toStdString();
    ASSERT_FALSE(large.isNull()) << pictures[i].first.toStdString();
    painter.drawImage(left + 6, 8, small);
    painter.drawImage(left + 30, 8, large);
    painter.drawText(QRect(left, 78, cellW, 14), Qt::AlignCenter, pictures[i].first);
  }
  painter.end();
  ASSERT_TRUE(sheet.save(testsupport::OutputPath(QStringLiteral("other-pictures.png"))));
}

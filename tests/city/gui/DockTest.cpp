// The Dock picture of a city and the tray icon it goes to. Drawing text needs
// a QGuiApplication, so these live in the GUI test program. The pictures are
// compared with text drawn independently at the expected places.

#include "app/ConditionIcons.h"
#include "app/Resources.h"
#include "city/AppDock.h"
#include "city/CityWindowInterface.h"
#include "city/cCity.h"
#include "city/gui/DockTile.h"
#include "platform/Date.h"
#include "platform/ErrorReport.h"

#include "FakeShell.h"
#include "TestSupport.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QSystemTrayIcon>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Width and height of the square Dock picture; the helpers below draw and compare at this size.
constexpr int kSide = 128;

// Stands in for a city's window. It counts the UpdateCityDock calls that reach the window and
// answers the rest with nothing or a fixed value.
class HookWindow : public QObject, public CityWindowInterface {
public:
  void Init() override {}
  void UpdateTab(WindowUpdate) override {}
  void Show() override {}
  void RepaintProgress() override {}
  void SetStatusText(const QString&) override {}
  void UpdateCityDock() override { ++DockHooks; }
  void RadarRefreshEnded() override {}
  bool IsVisible() const override { return true; }
  bool IsCollapsed() const override { return false; }
  void Close() override {}
  int DockHooks = 0;
};

// A city as after a good observation: 72 °F, clear, daytime, no statements.
std::shared_ptr<cCity> MakeCity() {
  // Wind chill and heat index are missing, so a "feels like" line falls back to the temperature.
  // Tests change single fields of this city to reach the other cases.
  auto city = std::make_shared<cCity>();
  city->ICAOCode = QStringLiteral("KAUS");
  city->CurrentTemp = 72;
  city->CurrentTempUnit = QStringLiteral("F");
  city->WindChill = kMissingValue;
  city->HeatIndex = kMissingValue;
  city->WindChillUnit = QStringLiteral("F");
  city->FullConditions = QStringLiteral("Clear");
  city->DayCheckString = QStringLiteral("day");
  return city;
}

QFont DockFont(const QString& face, int size) {
  QFont font;
  // The system font follows the wanted face, so an unknown face still draws. The pictures are
  // compared pixel by pixel, so this list has to lead to the same font as the Dock's own drawing.
  font.setFamilies({face, QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
  font.setStyleHint(QFont::SansSerif);
  // Pixels, not points, keep the text size independent of the screen's resolution.
  font.setPixelSize(size);
  return font;
}

// Two centred lines in `colour` on a transparent picture, as the Dock draws
// them.
QImage TextPicture(const QString& line1, int base1, const QString& line2, int base2,
                   const QString& face = QStringLiteral("Geneva"), int size = 24,
                   const QColor& colour = Qt::black) {
  // The format matters as well as the pixels, since QImage's comparison is false for pictures of
  // different formats. Each base is the y of a text baseline. A line is centred by its advance: 60
  // wide starts at (128 - 60) / 2 = 34, while 200 wide starts at -36 and loses 36 pixels at either
  // side. An empty line draws nothing.
  QImage image(kSide, kSide, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  const QFont font = DockFont(face, size);
  p.setFont(font);
  p.setPen(colour);
  const QFontMetrics m(font);
  for (const auto& [text, base] : {std::pair{line1, base1}, std::pair{line2, base2}})
    if (!text.isEmpty()) p.drawText(QPoint((kSide - m.horizontalAdvance(text)) / 2, base), text);
  return image;
}

// Default settings without the condition icon, which leaves text and frames on a transparent
// ground where exact comparison is possible.
DockSettings NoIcon() {
  DockSettings s;
  s.ShowIcon = false;
  return s;
}

bool AllTransparent(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return false;
  return true;
}

// Pixels of `rect` that differ by more than the rounding of compositing.
int DifferingPixels(const QImage& a, const QImage& b,
                    const QRect& rect = QRect(0, 0, kSide, kSide)) {
  // Both pictures are brought to one format first, so only the pixels count. Different sizes give
  // -1, which also fails a comparison with 0. The rectangle must lie within both pictures; its
  // bottom and right are inclusive, so a height of 128 ends at row 127.
  const QImage x = a.convertToFormat(QImage::Format_ARGB32);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32);
  if (x.size() != y.size()) return -1;
  int differing = 0;
  for (int r = rect.top(); r <= rect.bottom(); ++r)
    for (int c = rect.left(); c <= rect.right(); ++c) {
      // A pixel counts once however many channels differ. Alpha may differ by 2 and a colour by 3;
      // a tolerance of 255 switches the colour check off, as no channel can differ by more.
      const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
      // Colour hardly matters where a pixel is nearly transparent.
      const int tolerance = std::min(qAlpha(p), qAlpha(q)) < 16 ? 255 : 3;
      differing += std::abs(qAlpha(p) - qAlpha(q)) > 2 || std::abs(qRed(p) - qRed(q)) > tolerance ||
                   std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                   std::abs(qBlue(p) - qBlue(q)) > tolerance;
    }
  return differing;
}

// Keeps the picture among the test output for viewing. A failed save marks the test as failed but
// lets it go on.
void Save(const QImage& image, const QString& name) {
  EXPECT_TRUE(image.save(testsupport::OutputPath(name))) << name.toStdString();
}

class DockTest : public ::testing::Test {
protected:
  void SetUp() override {
    Clock::Set(2026, 6, 15, 12, 0, 0, -300);
    shell.on.SetDockTile = [](const QImage& picture) { DockTile::Instance().SetPicture(picture); };
    shell.on.ResetDockTile = [] { DockTile::Instance().Reset(); };
    // The tile is one object shared by the whole program and would otherwise still hold the
    // picture of the test before.
    DockTile::Instance().Reset();
  }
  void TearDown() override {
    // The probe is global too. Clearing it here covers a test that ends before its own clean-up,
    // so that later tests do not run into its exception.
    ErrorReport::Probe = nullptr;
    Clock::Clear();
  }

  FakeShell shell;
};

} // namespace

TEST_F(DockTest, DefaultPictureIsIconStationCodeAndTemperature) {
  auto city = MakeCity();
  city->DockStyle1();
  const QImage picture = city->DockPicture;
  // The size is asserted, not just expected, because the pixel reads below rely on it.
  ASSERT_EQ(picture.size(), QSize(kSide, kSide));
  ASSERT_EQ(picture.format(), QImage::Format_ARGB32);
  Save(picture, QStringLiteral("dock-default.png"));

  // The text alone, at its baselines 24 and 48 in black 24 px.
  city->DockStyle1(NoIcon());
  EXPECT_EQ(city->DockPicture,
            TextPicture(QStringLiteral("KAUS"), 24, QStringLiteral("72\u00B0F"), 48));
  // Below the text the picture is the condition icon with its own alpha.
  const QString iconName = GlobalStuff::ReturnIcon(QStringLiteral("day"), QStringLiteral("Clear"),
                                                   QStringLiteral("day"));
  // The question mark is what a city without conditions shows, so this makes sure that a real
  // condition icon is being compared.
  ASSERT_NE(iconName, QStringLiteral("pQuestion"));
  const QImage icon = Resources::ConditionPicture(iconName, QSize(kSide, kSide));
  int shown = 0;
  // Row 60 lies 12 pixels below the second baseline at 48, clear of the text, so what is left
  // there is the icon alone.
  for (int y = 60; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) shown += qAlpha(picture.pixel(x, y)) > 0;
  // Two blank areas would also compare equal; this proves that the icon has visible pixels in the
  // compared part.
  EXPECT_GT(shown, 0);
  EXPECT_EQ(DifferingPixels(picture, icon, QRect(0, 60, kSide, kSide - 60)), 0);
}

TEST_F(DockTest, LineTexts) {
  // Line codes as the table shows them: 1 is the title or station code, 2 the temperature with its
  // unit, 3 its number alone, 4 and 5 the same pair for the "feels like" value, and 0 or an
  // unknown code a blank line.
  struct Case {
    const char* name;
    double temp, windChill, heatIndex;
    const char* tempUnit;
    const char* wcUnit;
    int line1, line2;
    const char* text1;
    const char* text2;
  };
  // Values go in as Fahrenheit and are converted for display: 72 gives (72 - 32) * 5 / 9 = 22.2,
  // shown as 22, and 104 gives 40. A "feels like" line takes wind chill before heat index, both in
  // WindChillUnit, and with both missing the temperature in CurrentTempUnit. -999 marks a missing
  // value.
  const Case cases[] = {
      {"missing temperature", -999, -999, -999, "F", "F", 2, 3, "N/A", "N/A"},
      // A temperature that rounds to zero still shows its digit.
      {"rounds to zero", 0.3, -999, -999, "F", "F", 2, 3, "0\u00B0F", "0"},
      {"celsius", 72, -999, -999, "C", "F", 2, 3, "22\u00B0C", "22"},
      {"wind chill first", 30, 20, 90, "F", "F", 4, 5, "20\u00B0F", "20"},
      {"then heat index", 95, -999, 104, "F", "C", 4, 5, "40\u00B0C", "40"},
      {"then the temperature in its unit", 72, -999, -999, "C", "F", 4, 5, "22\u00B0C", "22"},
      {"title and blank", 72, -999, -999, "F", "F", 1, 0, "KAUS", ""},
      {"unknown codes", 72, -999, -999, "F", "F", 7, -1, "", ""},
  };
  for (const Case& c : cases) {
    // A new city for each case, so that no value is carried over from the row before.
    auto city = MakeCity();
    city->CurrentTemp = c.temp;
    city->WindChill = c.windChill;
    city->HeatIndex = c.heatIndex;
    city->CurrentTempUnit = QString::fromLatin1(c.tempUnit);
    city->WindChillUnit = QString::fromLatin1(c.wcUnit);
    DockSettings s = NoIcon();
    s.Line1 = c.line1;
    s.Line2 = c.line2;
    city->DockStyle1(s);
    EXPECT_EQ(city->DockPicture,
              TextPicture(QString::fromUtf8(c.text1), 24, QString::fromUtf8(c.text2), 48))
        << c.name;
  }
}

TEST_F(DockTest, TitleFontColourAndOffsets) {
  auto city = MakeCity();
  DockSettings s = NoIcon();
  s.DockTitle = QStringLiteral("Home");
  // No such font exists, so both the Dock and TextPicture have to fall back, and must fall back
  // alike.
  s.FontFace = QStringLiteral("No Such Font At All");
  s.FontColor = QColor(0, 128, 0);
  s.FontSize = 18;
  s.Line1Offset = 70;
  s.Line2Offset = 100;
  city->DockStyle1(s);
  EXPECT_EQ(city->DockPicture, TextPicture(QStringLiteral("Home"), 70, QStringLiteral("72\u00B0F"),
                                           100, s.FontFace, 18, QColor(0, 128, 0)));

  // Settings given to every city go without the title: the station code shows.
  city->DockStyle1(s.Copy(false));
  // Copy(false) drops the title alone: face, colour, size and both offsets still apply.
  EXPECT_EQ(city->DockPicture, TextPicture(QStringLiteral("KAUS"), 70, QStringLiteral("72\u00B0F"),
                                           100, s.FontFace, 18, QColor(0, 128, 0)));

  // A title wider than the picture is centred and cut at both sides.
  s = NoIcon();
  s.DockTitle = QStringLiteral("Wichita Falls Municipal");
  city->DockStyle1(s);
  EXPECT_EQ(city->DockPicture, TextPicture(s.DockTitle, 24, QStringLiteral("72\u00B0F"), 48));
  // Confirms that the title really is wider than 128 pixels with the font in use; otherwise the
  // comparison above would not test the cutting.
  ASSERT_GT(QFontMetrics(DockFont(s.FontFace, 24)).horizontalAdvance(s.DockTitle), kSide);
}

TEST_F(DockTest, OutOfRangeSizesDrawWithTheDefaults) {
  auto city = MakeCity();
  // A statement makes the Dock draw a frame. Without one, a wrong thickness would leave no trace
  // in the picture.
  city->TornadoString << QStringLiteral("Tornado Warning|text");
  DockSettings good = NoIcon();
  city->DockStyle1(good);
  const QImage expected = city->DockPicture;
  struct Case {
    int fontSize, thickness;
  };
  // The values lie just outside the limits and far beyond them: font sizes 0 and 1001, thicknesses
  // -1 and 65. Each bad value is replaced by itself, 24 for the font and 2 for the frame, so all
  // six pictures equal the default one.
  for (const Case c : {Case{0, 2}, Case{1001, 2}, Case{-5, 2}, Case{24, -1}, Case{24, 65},
                       Case{100000, 1000000}}) {
    DockSettings s = NoIcon();
    s.FontSize = c.fontSize;
    s.BoxThickness = c.thickness;
    city->DockStyle1(s);
    EXPECT_EQ(city->DockPicture, expected) << c.fontSize << " " << c.thickness;
    // The replacement happens inside the drawing; the caller's settings keep the number they came
    // with.
    EXPECT_EQ(s.FontSize, c.fontSize);
  }
  // In range they are used: a thickness of 0 draws no frame.
  DockSettings thin = NoIcon();
  thin.BoxThickness = 0;
  city->DockStyle1(thin);
  EXPECT_EQ(qAlpha(city->DockPicture.pixel(0, 0)), 0);
}

// Any size the preferences window takes draws: 200 and the largest, 1000,
// give their own pictures, not the default size's.
TEST_F(DockTest, LargeSizesDrawAtTheirSize) {
  auto city = MakeCity();
  DockSettings s = NoIcon();
  city->DockStyle1(s);
  const QImage standard = city->DockPicture;
  for (const int size : {200, 1000}) {
    s.FontSize = size;
    city->DockStyle1(s);
    ASSERT_FALSE(city->DockPicture.isNull()) << size;
    EXPECT_EQ(city->DockPicture.size(), QSize(kSide, kSide)) << size;
    // Equality here would mean that the size had been refused and replaced by the default 24.
    EXPECT_NE(city->DockPicture, standard) << size;
    EXPECT_TRUE(city->DockPicture.save(
        testsupport::OutputPath(QStringLiteral("dock-font-size-%1.png").arg(size))));
  }
}

TEST_F(DockTest, IconAndFrames) {
  // No conditions yet: the question-mark icon, and no temperatures.
  auto city = MakeCity();
  city->FullConditions.clear();
  city->CurrentTemp = kMissingValue;
  DockSettings noText;
  noText.Line1 = noText.Line2 = 0;
  city->DockStyle1(noText);
  // With both lines blank and no statements the whole picture is the icon, so all of it can be
  // compared, not just the part below the text.
  EXPECT_EQ(
      DifferingPixels(city->DockPicture, Resources::ConditionPicture(QStringLiteral("pQuestion"),
                                                                     QSize(kSide, kSide))),
      0);
  city->DockStyle1();
  Save(city->DockPicture, QStringLiteral("dock-missing-values.png"));

  // Without the icon, only text and frames show.
  city = MakeCity();
  DockSettings blank = NoIcon();
  blank.Line1 = blank.Line2 = 0;
  city->DockStyle1(blank);
  EXPECT_TRUE(AllTransparent(city->DockPicture));
  // DockStuff holds the city's own settings, which DockStyle1 uses when it is called without an
  // argument.
  city->DockStuff = NoIcon();
  city->DockStyle1();
  Save(city->DockPicture, QStringLiteral("dock-no-icon.png"));

  const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
  for (int kind = 0; kind < 4; ++kind) {
    city = MakeCity();
    // The pointers are taken anew in each pass because they point into the city just made. Each of
    // the four lists alone has to be enough for the red frame.
    QStringList* lists[] = {&city->SpecialStatements, &city->FloodStatements, &city->TStormString,
                            &city->TornadoString};
    *lists[kind] << QStringLiteral("Heading|text");
    city->DockStyle1(blank);
    // The default frame is 2 pixels thick and covers rows and columns 0 and 1, so (1, 1) is its
    // innermost corner pixel.
    EXPECT_EQ(city->DockPicture.pixel(1, 1), red) << kind;
  }
  // Non-alert statements draw no frame.
  city = MakeCity();
  city->NonAlertStatements << QStringLiteral("Hazardous Weather Outlook|text");
  city->DockStyle1(blank);
  EXPECT_TRUE(AllTransparent(city->DockPicture));

  // Statements while downloading: blue over red; red after the run.
  city = MakeCity();
  city->FloodStatements << QStringLiteral("Flood Warning|text");
  city->ImDownloading = true;
  city->DockStyle1(blank);
  EXPECT_EQ(city->DockPicture.pixel(0, 0), blue);
  EXPECT_EQ(city->DockPicture.pixel(1, 1), blue);
  EXPECT_EQ(city->DockPicture.pixel(127, 127), blue);
  // (2, 2) is the first pixel inside the frame, and it stays clear because neither icon nor text
  // is drawn there.
  EXPECT_EQ(qAlpha(city->DockPicture.pixel(2, 2)), 0);
  city->DockStyle1();
  Save(city->DockPicture, QStringLiteral("dock-downloading.png"));
  city->ImDownloading = false;
  city->DockStyle1(blank);
  EXPECT_EQ(city->DockPicture.pixel(0, 0), red);
  // Halfway down the right edge, so the frame is seen to run along the side and not just at the
  // corner.
  EXPECT_EQ(city->DockPicture.pixel(127, 64), red);
  EXPECT_EQ(qAlpha(city->DockPicture.pixel(2, 2)), 0);
  city->DockStyle1();
  Save(city->DockPicture, QStringLiteral("dock-alerts.png"));

  // The preferences preview shows the blue frame whatever the state.
  DockSettings preview = blank;
  // This city has no statements and downloads nothing, so the blue frame can only come from the
  // preview flag.
  preview.PrefSettings = true;
  city->DockStyle1(preview);
  EXPECT_EQ(city->DockPicture.pixel(0, 0), blue);
}

TEST_F(DockTest, OnlyTheHomeCityReachesTheTile) {
  const QImage programIcon = Resources::ProgramIcon(QSize(kSide, kSide));
  ASSERT_EQ(DockTile::Instance().Picture(), programIcon);

  auto other = MakeCity();
  HookWindow otherWindow;
  other->NewCityPTR = &otherWindow;
  other->UpdateCityDock();
  // The window is told about the update for any city; being the home city decides only whether the
  // tile changes.
  EXPECT_EQ(otherWindow.DockHooks, 1);
  EXPECT_EQ(DockTile::Instance().Picture(), programIcon);
  // For another city the picture is not even drawn.
  EXPECT_TRUE(other->DockPicture.isNull());

  auto home = MakeCity();
  home->HomeCity = true;
  home->CurrentTemp = 50;
  HookWindow homeWindow;
  home->NewCityPTR = &homeWindow;
  home->UpdateCityDock();
  EXPECT_EQ(homeWindow.DockHooks, 1);
  ASSERT_FALSE(home->DockPicture.isNull());
  EXPECT_EQ(DockTile::Instance().Picture(), home->DockPicture);
  // The tray icon shows the same picture.
  const QImage shown = DockTile::Instance()
                           .TrayIcon()
                           ->icon()
                           .pixmap(QSize(kSide, kSide))
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32);
  // (the icon keeps its pixels premultiplied, which rounds faint ones)
  EXPECT_EQ(shown, home->DockPicture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                       .convertToFormat(QImage::Format_ARGB32));

  // The preview's picture is redrawn with the city's own settings first.
  DockSettings preview;
  preview.PrefSettings = true;
  home->DockStyle1(preview);
  // The preview leaves its picture, blue frame included, in the same DockPicture that the tile is
  // fed from. UpdateCityDock therefore has to draw again before it hands the picture on.
  const QImage previewPicture = home->DockPicture;
  home->UpdateCityDock();
  EXPECT_NE(DockTile::Instance().Picture(), previewPicture);
  EXPECT_EQ(DockTile::Instance().Picture().pixel(0, 0), home->DockPicture.pixel(0, 0));
}

TEST_F(DockTest, ACityWithoutPictureShowsTheProgramIcon) {
  auto home = MakeCity();
  home->HomeCity = true;
  home->UpdateCityDock();
  ASSERT_EQ(DockTile::Instance().Picture(), home->DockPicture);

  // A drawing that fails leaves the city without a picture.
  home->DockPicture = QImage();
  // The drawing reports its location to the probe, and throwing for this one name makes it fail at
  // that point while other locations go on as usual.
  ErrorReport::Probe = [](const QString& location) {
    if (location == QLatin1String("cCity:DockStyle1v1"))
      throw RuntimeException(QStringLiteral("no picture"));
  };
  testsupport::ClearLog();
  // The exception must not get out of this call; it ends up in the log, and the tile falls back to
  // the program icon.
  GlobalStuff::UpdateAppDock(*home);
  ErrorReport::Probe = nullptr;
  EXPECT_EQ(DockTile::Instance().Picture(), Resources::ProgramIcon(QSize(kSide, kSide)));
  EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("cCity:DockStyle1v1")));
}

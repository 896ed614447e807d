// The Conditions page as the program shows it (the menu bar installed above
// the controls): the wind rows neither overlap nor take each other's clicks,
// the texts of every fixture report stand on one line, the moon picture
// shows as soon as it arrives, the phase lines fit their labels in every
// locale, and the UTC clock turns with the minute.

#include "CityWindowFixtures.h"
#include "FixtureReports.h"

#include "app/App.h"
#include "app/MoonSock.h"
#include "citywindow/CityWindowTexts.h"
#include "program/gui/Menu.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

using namespace citywindowtest;

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

QString TextOf(const wNewCity& w, const char* name) {
  return WindowBuilder::Text(w.Control(QString::fromLatin1(name)));
}
QWidget* Widget(const wNewCity& w, const char* name) {
  return w.Get<QWidget>(QString::fromLatin1(name));
}
// Where the control stands in the window, as the screen shows it.
QRect OnScreen(const wNewCity& w, const char* name) {
  QWidget* c = Widget(w, name);
  return QRect(c->mapTo(&w, QPoint(0, 0)), c->size());
}

// The six unit codes the value labels cycle.
QStringList Units(const cCity& c) {
  return {c.CurrentTempUnit, c.WindChillUnit, c.WindUnit,
          c.BarometerUnit,   c.DewPointUnit,  c.VisibilityUnit};
}

// Muskegon's report: 270 degrees at 11 knots, 1020 hPa and steady.
std::shared_ptr<ObservedCity> Muskegon() {
  auto c = DayCity();
  c->Title = Q("Muskegon, MI");
  c->WinDirection = 270;
  c->CardinalWindDirection = Q("West");
  c->WindSpeed = 11;
  c->GustSpeed = 0;
  c->WindUnit = Q("DM");
  c->Barometer = 30.11;
  c->PressureTrend = Q("Steady");
  return c;
}

// London's report: a compass wind wider than the table's 140-pixel label.
std::shared_ptr<ObservedCity> London() {
  auto c = DayCity();
  c->Title = Q("London");
  c->WinDirection = 240;
  c->CardinalWindDirection = Q("West Southwest");
  c->WindSpeed = 12;
  c->GustSpeed = 0;
  c->WindUnit = Q("CM");
  return c;
}

// A wind too wide for the label even at its smallest size, with a gust.
std::shared_ptr<ObservedCity> Storm() {
  auto c = LongCity();
  c->WindSpeed = 999;
  return c;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  int Count = 0;

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++Count;
    return false;
  }
};

class ConditionsPageTest : public CityWindowTest {
protected:
  void SetUp() override {
    CityWindowTest::SetUp();
    m_locale = QLocale();
    // Every city window carries the program's menu bar, as the program
    // installs it.
    shell.on.MakeCityWindow = [](cCity& city) -> CityWindowInterface* {
      auto* w = new wNewCity(city);
      Menu::Instance().InstallIn(w);
      return w;
    };
  }
  void TearDown() override {
    QLocale::setDefault(m_locale);
    for (const auto& c : m_listed) App::Instance().arrCity.removeAll(c);
    m_listed.clear();
    CityWindowTest::TearDown();
  }
  // Puts the city into the program's list (what a new moon picture reaches).
  void List(const std::shared_ptr<cCity>& city) {
    App::Instance().arrCity << city;
    m_listed << city;
  }
  static void Save(QWidget* w, const QString& name) {
    EXPECT_TRUE(w->grab().save(testsupport::OutputPath(name))) << name.toStdString();
  }

  QLocale m_locale;
  QList<std::shared_ptr<cCity>> m_listed;
};

} // namespace

// ---- the wind rows

TEST_F(ConditionsPageTest, WindRowsKeepApartUnderTheMenuBar) {
  const struct {
    const char* file;
    std::shared_ptr<ObservedCity> city;
    int lines;
    const char* wind;
  } cases[] = {
      {"conditions-wind-1-line", Muskegon(), 1, "270° at 12.7 MPH"},
      {"conditions-wind-london", London(), 1, "West Southwest at 13.8 MPH"},
      {"conditions-wind-2-lines", DayCity(), 2, "West Southwest at 17.3 MPH\nGusting at 28.8 MPH"},
      {"conditions-wind-3-lines", Storm(), 3, nullptr},
  };
  const char* rows[] = {"stWind", "stBarometer", "stDewPoint", "stRH", "stVisibility"};
  const char* captions[] = {"StaticText6", "StaticText7", "StaticText8", "StaticText9",
                            "StaticText4"};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.file);
    wNewCity* w = Open(k.city);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->findChild<QMenuBar*>(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 30000));
    if (k.wind) {
      EXPECT_EQ(TextOf(*w, "stWind"), Q(k.wind));
    }
    const QRect wind = OnScreen(*w, "stWind");
    EXPECT_EQ(wind.height(), 15 * k.lines);
    // The rows stand where the table puts them, measured from the wind label.
    const auto layout = CityWindowTexts::WindRowsFor(k.lines);
    ASSERT_TRUE(layout);
    EXPECT_EQ(OnScreen(*w, "stBarometer").top() - wind.top(), layout->BarometerTop - 94);
    EXPECT_EQ(OnScreen(*w, "stVisibility").top() - wind.top(), layout->VisibilityTop - 94);
    for (size_t i = 0; i < std::size(rows); ++i) {
      EXPECT_EQ(OnScreen(*w, captions[i]).top(), OnScreen(*w, rows[i]).top()) << rows[i];
      for (size_t j = i + 1; j < std::size(rows); ++j) {
        EXPECT_FALSE(OnScreen(*w, rows[i]).intersects(OnScreen(*w, rows[j])))
            << rows[i] << " and " << rows[j];
        EXPECT_FALSE(OnScreen(*w, captions[i]).intersects(OnScreen(*w, captions[j])))
            << captions[i] << " and " << captions[j];
      }
    }
    Save(w, QString::fromLatin1(k.file) + Q(".png"));
  }
}

// Every report of the fixtures, by day and by night, in every unit the
// labels cycle through and both sky forms: each line of each text stands on
// one line of its place at the default font, and the wind label is as high
// as its lines. Pictures show the widest texts.
TEST_F(ConditionsPageTest, FixtureTextsStandOnOneLineInEveryUnit) {
  using Field = QString cCity::*;
  const QStringList temps = {Q("F"), Q("C"), Q("FC")};
  const struct {
    const char* label;
    Field unit; // none: the text has no unit of its own
    QStringList codes;
    void (wNewCity::*update)();
  } labels[] = {
      {"stWindChill", &cCity::WindChillUnit, temps, &wNewCity::UpdateWindChill},
      {"stWind",
       &cCity::WindUnit,
       {Q("CM"), Q("DM"), Q("CK"), Q("DK"), Q("CS"), Q("DS"), Q("CH"), Q("DH")},
       &wNewCity::UpdateWind},
      {"stBarometer", &cCity::BarometerUnit, {Q("IM"), Q("MB")}, &wNewCity::UpdateBarometer},
      {"stDewPoint", &cCity::DewPointUnit, temps, &wNewCity::UpdateDewPoint},
      {"stVisibility", &cCity::VisibilityUnit, {Q("VM"), Q("VK")}, &wNewCity::UpdateVisibility},
      {"stRH", nullptr, {QString()}, nullptr},
      {"stObsText", nullptr, {QString()}, nullptr},
  };
  // The first text that did not fit each place, and the longest text each
  // showed (at the labels' own size) with the report and unit that made it.
  std::map<std::string, std::string> overflow;
  struct Longest {
    int width = -1;
    qsizetype report = 0;
    bool night = false;
    QString code;
  };
  std::map<std::string, Longest> longest;
  const QList<testsupport::FixtureReport> reports = testsupport::FixtureReports();

  auto city = DayCity();
  city->Title = Q("London");
  wNewCity* w = Open(city);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 30000));
  auto* sky = w->Get<QPlainTextEdit>(Q("efSkyConditions"));
  // The value labels' own font: the humidity label keeps it.
  const QFontMetrics own(w->Get<QLabel>(Q("stRH"))->font());
  int decoded = 0;
  for (qsizetype r = 0; r < reports.size(); ++r) {
    for (const bool night : {false, true}) {
      if (!testsupport::TakeReport(*city, reports[r], night)) continue;
      ++decoded;
      auto note = [&](const std::string& place, const QString& text, bool fits, int width,
                      const QString& code) {
        if (!fits)
          overflow.emplace(place, code.toStdString() + ": " + text.toStdString() + " (" +
                                      reports[r].Text.simplified().toStdString() + ")");
        Longest& k = longest[place];
        if (width > k.width) k = {width, r, night, code};
      };
      for (const auto& l : labels) {
        auto* label = w->Get<QLabel>(QString::fromLatin1(l.label));
        for (const QString& code : l.codes) {
          if (l.unit) {
            (*city).*l.unit = code;
            (w->*l.update)();
          }
          const QStringList lines = label->text().split(QLatin1Char('\n'));
          bool fits = label->objectName() != Q("stWind") || label->height() == 15 * lines.size();
          for (const QString& line : lines)
            fits = fits &&
                   label->fontMetrics().horizontalAdvance(line) <= label->contentsRect().width();
          note(l.label, label->text(), fits, own.horizontalAdvance(lines.first()), code);
        }
      }
      // The detailed form's lines each on one line; the brief form, one
      // paragraph, whole in the lines the field shows (it does not scroll).
      city->SkyConditionsDisplay = 1;
      w->UpdateSkyConditions();
      const QFontMetrics detailed(sky->font());
      const int room = int(sky->viewport()->width() - 2 * sky->document()->documentMargin());
      for (const QString& line : sky->toPlainText().split(QLatin1Char('\n')))
        note("efSkyConditions detailed", line, detailed.horizontalAdvance(line) <= room,
             detailed.horizontalAdvance(line), Q("detailed"));
      city->SkyConditionsDisplay = 0;
      w->UpdateSkyConditions();
      auto* layout = qobject_cast<QPlainTextDocumentLayout*>(sky->document()->documentLayout());
      ASSERT_NE(layout, nullptr);
      const QTextBlock brief = sky->document()->firstBlock();
      layout->ensureBlockLayout(brief);
      const int shown = int(sky->viewport()->height() / QFontMetricsF(sky->font()).lineSpacing());
      note("efSkyConditions brief", brief.text(), brief.layout()->lineCount() <= shown,
           QFontMetrics(sky->font()).horizontalAdvance(brief.text()), Q("brief"));
    }
  }
  EXPECT_GT(decoded, 300);
  for (const auto& [place, text] : overflow) ADD_FAILURE() << place << " " << text;
  // The longest texts, each shown with the report and unit that made it.
  for (const char* place :
       {"stWind", "stVisibility", "efSkyConditions detailed", "efSkyConditions brief"}) {
    const Longest& k = longest[place];
    ASSERT_TRUE(testsupport::TakeReport(*city, reports[k.report], k.night));
    if (std::string(place) == "stWind") city->WindUnit = k.code;
    if (std::string(place) == "stVisibility") city->VisibilityUnit = k.code;
    city->SkyConditionsDisplay = k.code == Q("detailed") ? 1 : 0;
    w->UpdateTab(WindowUpdate::Conditions);
    Save(w, Q("conditions-longest-") + QString::fromLatin1(place).replace(u' ', u'-') + Q(".png"));
  }
}

// A click where a label's text stands changes that label's unit and no other,
// on every line of a three-line wind too.
TEST_F(ConditionsPageTest, EachLabelTakesOnlyItsOwnClicks) {
  const struct {
    const char* label;
    int unit; // index into Units()
    int lines;
  } labels[] = {{"stTemp", 0, 1},      {"stWindChill", 1, 1}, {"stWind", 2, 3},
                {"stBarometer", 3, 1}, {"stDewPoint", 4, 1},  {"stVisibility", 5, 1}};
  const struct {
    const char* name;
    std::shared_ptr<ObservedCity> city;
  } cities[] = {{"1-line", Muskegon()}, {"3-lines", Storm()}};
  for (const auto& c : cities) {
    wNewCity* w = Open(c.city);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 30000));
    Save(w, Q("conditions-clicks-") + Q(c.name) + Q("-before.png"));
    // Each click lands on the wind as the window opened with it: another
    // unit may give it fewer lines.
    const QString windUnit = c.city->WindUnit;
    auto windAsOpened = [&] {
      c.city->WindUnit = windUnit;
      w->UpdateWind();
    };
    for (const auto& l : labels) {
      windAsOpened();
      const QRect r = OnScreen(*w, l.label);
      const int lines = std::min(l.lines, r.height() / 15);
      for (int line = 0; line < lines; ++line) {
        SCOPED_TRACE(std::string(c.name) + " " + l.label + " line " + std::to_string(line));
        windAsOpened();
        // The middle of the line, a little in from the left where text is.
        const QPoint at(r.left() + 10, r.top() + 15 * line + 7);
        QWidget* target = w->childAt(at);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target, Widget(*w, l.label)) << target->objectName().toStdString();
        const QStringList before = Units(*c.city);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(w, at));
        const QStringList after = Units(*c.city);
        for (int u = 0; u < before.size(); ++u) {
          if (u == l.unit)
            EXPECT_NE(after.at(u), before.at(u)) << "its own unit did not change";
          else
            EXPECT_EQ(after.at(u), before.at(u)) << "unit " << u << " changed";
        }
      }
    }
    Save(w, Q("conditions-clicks-") + Q(c.name) + Q("-after.png"));
  }
}

// ---- the moon picture

TEST_F(ConditionsPageTest, MoonPictureShowsAsSoonAsItArrives) {
  auto city = Muskegon();
  List(city);
  wNewCity* w = Open(city);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 30000));
  (void)QTest::qWaitForWindowActive(w, 30000);
  const QRect moon = OnScreen(*w, "cMoonPhase");
  const QPoint middle = moon.center();
  // What the screen shows of the window: its backing store, not a new paint.
  auto shown = [w, middle] {
    const QImage screen = w->screen()->grabWindow(w->winId()).toImage();
    return QColor(screen.pixel(middle));
  };
  // The window has drawn itself once it shows the grey square.
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == QColor(229, 229, 229); }, 30000))
      << "no picture yet: the grey square; shown: " << shown().name().toStdString();

  // The download answers with a picture file, as the start-up fetch does.
  QTemporaryDir dir;
  const QString file = dir.filePath(Q("moon.png"));
  ASSERT_TRUE(TestMoonPicture().save(file));
  PaintCounter paints(Widget(*w, "cMoonPhase"));
  MoonSock receiver;
  receiver.FileDownloaded(200, QString(), file);
  ASSERT_FALSE(GlobalStuff::MoonPicture.isNull());
  EXPECT_TRUE(QTest::qWaitFor([&] { return paints.Count > 0; }, 30000));
  // No Apply, no minute tick: the window draws it by itself.
  const QColor lit(230, 230, 210), dark(40, 40, 40);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == dark || shown() == lit; }, 30000))
      << "shown: " << shown().name().toStdString();
  Save(w, Q("conditions-moon-after-start.png"));
  EXPECT_FALSE(testsupport::LogContents().contains(Q("RUNTIME EXCEPTION")));
}

// ---- dates and times on labels

TEST_F(ConditionsPageTest, PhaseLinesFitTheirLabelsInEveryLocale) {
  const char* locales[] = {"C", "en_US", "de_DE", "hu_HU", "ru_RU", "ko_KR", "bg_BG", "ta_IN"};
  for (const char* name : locales) {
    SCOPED_TRACE(name);
    QLocale::setDefault(QLocale(QString::fromLatin1(name)));
    auto city = DayCity();
    wNewCity* w = Open(city);
    ASSERT_NE(w, nullptr);
    for (const char* label : {"stPhase1", "stPhase2", "stPhase3", "stPhase4"}) {
      auto* l = w->Get<QLabel>(QString::fromLatin1(label));
      const QString text = l->text();
      EXPECT_FALSE(text.isEmpty()) << label;
      EXPECT_TRUE(text.contains(Q(" @ "))) << label;
      EXPECT_LE(l->fontMetrics().horizontalAdvance(text), l->contentsRect().width())
          << label << ": " << text.toStdString();
    }
    // Times show hours and minutes only, whatever the locale's short form.
    const QString time = CityWindowTexts::LabelTime(Date::FromFields(2026, 12, 17, 5, 44, 10));
    EXPECT_TRUE(time.contains(Q("44"))) << time.toStdString();
    EXPECT_FALSE(time.contains(Q("10"))) << time.toStdString();
    if (QString::fromLatin1(name) == Q("C")) {
      EXPECT_EQ(CityWindowTexts::LabelTime(Date::FromFields(2026, 12, 17, 5, 44, 10)), Q("05:44"));
      EXPECT_EQ(CityWindowTexts::DateWithoutYear(Date::FromFields(2026, 12, 17)), Q("17 Dec"));
      Save(w, Q("conditions-phases-C-locale.png"));
    }
  }
}

TEST(LabelDates, TheYearLeavesWithItsSeparator) {
  const QLocale old;
  const struct {
    const char* locale;
    const char* text;
  } cases[] = {{"C", "17 Dec"}, {"en_US", "12/17"}, {"de_DE", "17.12."}, {"sv_SE", "12-17"}};
  for (const auto& k : cases) {
    QLocale::setDefault(QLocale(QString::fromLatin1(k.locale)));
    const QString text = CityWindowTexts::DateWithoutYear(Date::FromFields(2026, 12, 17));
    EXPECT_FALSE(text.contains(Q("26"))) << k.locale << ": " << text.toStdString();
    EXPECT_TRUE(text.contains(Q("17"))) << k.locale << ": " << text.toStdString();
  }
  QLocale::setDefault(old);
}

// ---- the UTC clock

TEST_F(ConditionsPageTest, UTCClockTurnsWithTheMinute) {
  // 08:05:59 local, UTC-5: one second before the turn.
  Clock::Set(kYear, kMonth, kDay, kHour, kMinute, 59, kOffset);
  auto city = DayCity();
  // The timer runs in real time: what has passed since it was started counts
  // in its remaining time, however slow the machine.
  QElapsedTimer sinceOpen;
  sinceOpen.start();
  wNewCity* w = Open(city);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(TextOf(*w, "stUTCOnRadar").endsWith(Q("13:05")))
      << TextOf(*w, "stUTCOnRadar").toStdString();
  ASSERT_NE(w->UTCClockTimer, nullptr);
  EXPECT_TRUE(w->UTCClockTimer->isActive());
  EXPECT_GE(w->UTCClockTimer->remainingTime() + sinceOpen.elapsed(), 900);
  EXPECT_LE(w->UTCClockTimer->remainingTime(), 1500);
  // The minute turns; nothing else happens (no city tick): the clock follows.
  Clock::Set(kYear, kMonth, kDay, kHour, kMinute + 1, 0, kOffset);
  QElapsedTimer sinceTurn;
  sinceTurn.start();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return TextOf(*w, "stUTCOnRadar").endsWith(Q("13:06")); }, 30000))
      << TextOf(*w, "stUTCOnRadar").toStdString();
  // Then once a minute, from the turn.
  EXPECT_TRUE(w->UTCClockTimer->isActive());
  EXPECT_GT(w->UTCClockTimer->remainingTime() + sinceTurn.elapsed(), 59000);
  EXPECT_LE(w->UTCClockTimer->remainingTime(), 60250);
}

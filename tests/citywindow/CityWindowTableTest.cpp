/*
 * Checks the table that describes the city window's controls: the bytes its rows encode to, their
 * order, and how they spread over the frame and six tab pages. The tests look rows up by name and
 * array index, then read single settings or decode a whole blob back into settings. Expected
 * counts, positions and bytes are written out by hand, so a change to the table needs a matching
 * change here.
 */
#include "citywindow/CityWindowTable.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace WindowDescription;

namespace {

// Searches the table from the start and returns a pointer into it, or nullptr when no row has both
// the name and the index. Controls outside an array are found with the default kNotInArray.
const ControlDescription* Row(const QString& name, qint32 index = kNotInArray) {
  for (const ControlDescription& d : CityWindowTable::Description().Controls)
    if (d.Name == name && d.Index == index) return &d;
  return nullptr;
}

// Dereferences the result of Find unchecked, so the row must hold the property.
qint32 IntOf(const ControlDescription& d, const char* property) {
  return Find(d.Values, QLatin1String(property))->Int();
}

} // namespace

TEST(CityWindowTable, BadgeRowEncodesToTheWindowsBytes) {
  const ControlDescription* badge = Row(QStringLiteral("cAlertPicture"));
  ASSERT_NE(badge, nullptr);
  const QByteArray expected = QByteArray::fromHex(
      "00000000000D63416C6572745069637475726500018000000000130000000700140000000700150000001000"
      "1600000010001A00001B00001C00001D0000020000000000120000"
      "0E00000000001901001701002401002200002300002501001F00000000");
  // Checked first, so that a slip in the hex text is not mistaken for a wrong row.
  ASSERT_EQ(expected.size(), 100);
  EXPECT_EQ(badge->Blob(), expected);
  ASSERT_EQ(badge->Pictures.size(), 1);
  EXPECT_EQ(badge->Pictures[0].Property, QStringLiteral("Backdrop"));
  EXPECT_EQ(badge->Pictures[0].Picture, QStringLiteral("caution"));
  ASSERT_EQ(badge->Events.size(), 1);
  EXPECT_EQ(badge->Events[0].Method, QStringLiteral("cAlertPicture_MouseDown"));
}

TEST(CityWindowTable, LayoutBlobHoldsItsTwentyTwoSettings) {
  const QByteArray blob = CityWindowTable::Description().LayoutBlob();
  EXPECT_EQ(blob.size(), 109);
  EXPECT_EQ(blob.left(6), QByteArray::fromHex("000500000000")); // Placement 0 comes first
  // A text setting is a two-byte number, a four-byte length and the characters: number 6, length
  // 8, "New City", which makes 2 + 4 + 8 = 14 bytes.
  EXPECT_EQ(blob.mid(59, 14), QByteArray::fromHex("000600000008") + QByteArray("New City"));
  // Decoding needs the control class because a setting's number can depend on it, as the tab
  // panel's own Enabled shows below.
  const Settings s = Decode(ControlClass::Window, blob);
  ASSERT_EQ(s.size(), 22);
  EXPECT_EQ(Find(s, QStringLiteral("Width"))->Int(), 492);
  EXPECT_EQ(Find(s, QStringLiteral("MaxHeight"))->Int(), 345);
  EXPECT_FALSE(Find(s, QStringLiteral("Resizeable"))->Bool());
  EXPECT_EQ(s.last().Property, QStringLiteral("MacProcId"));
}

TEST(CityWindowTable, HoldsTheFrameAndSixPagesInCreationOrder) {
  const auto& controls = CityWindowTable::Description().Controls;
  ASSERT_EQ(controls.size(), 126);
  QSet<QString> seen;
  int perPage[7] = {};
  for (const ControlDescription& d : controls) {
    // Array members share a name, so only name and index together identify a row.
    const QString key = d.Name + QLatin1Char('/') + QString::number(d.Index);
    EXPECT_FALSE(seen.contains(key)) << key.toStdString();
    seen.insert(key);
    // Every blob reads back to its settings and names its own control.
    const Settings back = Decode(d.Class, d.Blob());
    EXPECT_EQ(back.first().V.Text(), d.Name);
    EXPECT_EQ(IntOf(d, "Index"), d.Index);
    const qint32 page = IntOf(d, "TabPanelIndex");
    // Has to be an ASSERT: the page number indexes perPage on the next line.
    ASSERT_TRUE(page >= 0 && page <= 6);
    ++perPage[page];
    // Page 0 is the frame outside the tabs and has no parent; the tab panel itself belongs to it.
    // Controls on pages 1 to 6 name the tab panel.
    EXPECT_EQ(Find(d.Values, QStringLiteral("InitialParent"))->Text(),
              page == 0 ? QString() : QStringLiteral("tpCurrentConditions"));
    EXPECT_EQ(d.Values.last().Property, QStringLiteral("InitialParent"));
  }
  // The counts add up to the 126 rows: 5 + 34 + 14 + 26 + 26 + 14 + 7.
  const int expected[7] = {5, 34, 14, 26, 26, 14, 7};
  for (int p = 0; p < 7; ++p) EXPECT_EQ(perPage[p], expected[p]) << p;

  // Creation order interleaves the arrays; the index places a member.
  auto at = [&](const char* name, qint32 index = kNotInArray) {
    for (qsizetype i = 0; i < controls.size(); ++i)
      if (controls[i].Name == QLatin1String(name) && controls[i].Index == index) return int(i);
    return -1;
  };
  EXPECT_EQ(at("cAlertPicture"), 0);
  EXPECT_EQ(at("tpCurrentConditions"), 4);
  EXPECT_EQ(at("bbSpecialStmts"), 33);
  EXPECT_EQ(at("stFT", 0) + 1, at("stFDesc", 0));
  EXPECT_EQ(at("stFDesc", 0) + 1, at("efFFullDesc"));
  EXPECT_EQ(at("efFFullDesc") + 1, at("stFT", 1));
  EXPECT_EQ(at("efSkyConditions"), 124);
  EXPECT_EQ(at("ScrollBar1"), 125);
  for (const char* array : {"FIcon", "stFT", "stFDesc", "stFTemp1", "stFTemp2"})
    for (qint32 i = 0; i < 10; ++i) {
      const ControlDescription* m = Row(QString::fromLatin1(array), i);
      ASSERT_NE(m, nullptr) << array << i;
      EXPECT_EQ(m->DeclaredClass, QString::fromLatin1(array));
      // The ten forecast entries are split over two pages: 0 to 4 on page 3, 5 to 9 on page 4.
      EXPECT_EQ(IntOf(*m, "TabPanelIndex"), i < 5 ? 3 : 4) << array << i;
    }
}

TEST(CityWindowTable, SpotChecksOfThePages) {
  // One short forecast text alone uses the small system font at size 0.
  for (qint32 i = 0; i < 10; ++i) {
    const ControlDescription* d = Row(QStringLiteral("stFDesc"), i);
    EXPECT_EQ(Find(d->Values, QStringLiteral("TextFont"))->Text(),
              i == 1 ? QStringLiteral("SmallSystem") : QStringLiteral("System"));
    EXPECT_EQ(IntOf(*d, "TextSize"), i == 1 ? 0 : 11);
  }
  EXPECT_EQ(IntOf(*Row(QStringLiteral("bbSpecialStmts")), "CaptionAlign"), 1);
  EXPECT_EQ(IntOf(*Row(QStringLiteral("bbTornado")), "CaptionAlign"), 3);
  // The tab panel sets its own Enabled (35), never index 23.
  const QByteArray tabs = Row(QStringLiteral("tpCurrentConditions"))->Blob();
  const Settings s = Decode(ControlClass::TabPanel, tabs);
  EXPECT_EQ(std::count_if(s.begin(), s.end(),
                          [](const Setting& x) { return x.Property == QLatin1String("Enabled"); }),
            1);
  // Hex 0023 is setting 35 and the 01 after it means true; hex 0017 would be setting 23.
  EXPECT_TRUE(tabs.contains(QByteArray::fromHex("002301")));
  EXPECT_FALSE(tabs.contains(QByteArray::fromHex("001701")));
}

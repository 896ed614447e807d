/*
 * Checks the binary form of a window's or control's settings in both directions. Decode walks a
 * blob from the front, looks up each two-byte index in the property list of the given class and
 * reads a value of that property's type; Encode writes the settings back in the order given. The
 * class is needed to read a blob, as the same index can mean different things in different
 * classes. One full blob pins the byte layout, and the other tests cover damaged blobs, round
 * trips, lookups and merging.
 */
#include "platform/WindowDescription.h"

#include <gtest/gtest.h>

using namespace WindowDescription;

namespace {

// The alert badge's blob as its window holds it, byte for byte.
QByteArray BadgeBlob() {
  // A setting is a two-byte index, high byte first, then its value: text as a four-byte length and
  // its bytes, a whole number as four bytes, a bool as one. Name has index 0 and length 0x0D, so
  // it takes 2 + 4 + 13 = 19 bytes and the next setting starts at 19.
  return QByteArray::fromHex("0000"
                             "0000000D"
                             "63416C657274506963747572"
                             "65"
                             "000180000000"
                             "001300000007"
                             "001400000007"
                             "001500000010"
                             "001600000010"
                             "001A00"
                             "001B00"
                             "001C00"
                             "001D00"
                             "000200000000"
                             "001200"
                             "000E00000000"
                             "001901"
                             "001701"
                             "002401"
                             "002200"
                             "002300"
                             "002501"
                             "001F00000000");
}

// Where each setting of the badge's blob starts.
const QList<int> kBadgeOffsets = {0,  19, 25, 31, 37, 43, 49, 52, 55, 58,
                                  61, 67, 70, 76, 79, 82, 85, 88, 91, 94};

// A sample value of each type, for round trips over every property list.
Value Sample(PropertyType t, int i) {
  switch (t) {
  case PropertyType::Text:
    // The carriage return and tab must survive unchanged, and the number tells the texts apart.
    return Value(QStringLiteral("v%1\rline\ttab").arg(i));
  case PropertyType::Int32:
    // Odd numbers give negatives such as -1000003 for 1, even ones values next to the smallest
    // int32, such as INT32_MIN + 2 for 2.
    return Value(qint32(i % 2 ? -i * 1000003 : INT32_MIN + i));
  case PropertyType::Bool:
    return Value(i % 2 == 0);
  case PropertyType::Colour:
    return Value(Colour{quint8(i), 0x80, 0xFF});
  }
  return Value();
}

} // namespace

TEST(WindowDescription, BadgeBlobDecodesIntoItsTwentySettings) {
  const QByteArray blob = BadgeBlob();
  ASSERT_EQ(blob.size(), 100);
  const Settings s = Decode(ControlClass::Canvas, blob);
  const Settings expected = {{"Name", "cAlertPicture"},
                             {"Index", kNotInArray},
                             {"Left", 7},
                             {"Top", 7},
                             {"Width", 16},
                             {"Height", 16},
                             {"LockLeft", false},
                             {"LockTop", false},
                             {"LockRight", false},
                             {"LockBottom", false},
                             {"TabPanelIndex", 0},
                             {"Visible", false},
                             {"HelpTag", ""},
                             {"AutoDeactivate", true},
                             {"Enabled", true},
                             {"UseFocusRing", true},
                             {"AcceptFocus", false},
                             {"AcceptTabs", false},
                             {"EraseBackground", true},
                             {"InitialParent", ""}};
  EXPECT_EQ(s, expected);
  // The bytes 80000000 read as a signed number, and this is the value of kNotInArray.
  EXPECT_EQ(Find(s, QStringLiteral("Index"))->Int(), -2147483648);
  EXPECT_EQ(blob.mid(70, 6), QByteArray::fromHex("000E00000000")); // empty HelpTag
  // Byte equality also needs the order of settings kept and the empty HelpTag and InitialParent
  // written out.
  EXPECT_EQ(Encode(ControlClass::Canvas, s), blob);
}

TEST(WindowDescription, TruncatedBlobIsRefusedAtTheCutSetting) {
  const QByteArray blob = BadgeBlob();
  for (int cut = 1; cut < blob.size(); ++cut) {
    const QByteArray part = blob.left(cut);
    // For example, a cut at 25 leaves two whole settings, and 25 is entry 2 of the list.
    if (kBadgeOffsets.contains(cut)) {
      // A cut between settings is a shorter, valid blob.
      EXPECT_EQ(Decode(ControlClass::Canvas, part).size(), kBadgeOffsets.indexOf(cut)) << cut;
      continue;
    }
    int start = 0;
    // The last start below the cut belongs to the setting that was cut: a cut at 22 falls in the
    // one from 19 to 24, so the error must say 19.
    for (int o : kBadgeOffsets)
      if (o < cut) start = o;
    try {
      Decode(ControlClass::Canvas, part);
      ADD_FAILURE() << "cut at " << cut << " decoded";
    } catch (const BlobError& e) {
      EXPECT_EQ(e.Offset, start) << cut;
      EXPECT_TRUE(e.Message.contains(QStringLiteral("offset %1").arg(start))) << cut;
    }
  }
}

TEST(WindowDescription, BadIndexOrLengthIsRefusedWithItsOffset) {
  struct Case {
    const char* what;
    QByteArray blob;
    qsizetype offset;
  };
  // Takes 2 + 4 + 1 = 7 bytes, so a bad setting placed behind it must be reported at 7, not at the
  // byte where reading failed.
  const QByteArray name = QByteArray::fromHex("0000000000014E"); // Name "N"
  const QList<Case> cases = {
      // A canvas has no index 32, and its picture (33) is never in a blob.
      {"index the class lacks", name + QByteArray::fromHex("002000000000"), 7},
      {"picture index", QByteArray::fromHex("002100"), 0},
      {"index past every list", QByteArray::fromHex("FFFF00"), 0},
      {"text longer than the blob", QByteArray::fromHex("000000000005414243"), 0},
      {"text length near 4 GB", name + QByteArray::fromHex("000EFFFFFFFF41"), 7},
      {"int32 cut short", QByteArray::fromHex("0013000000"), 0},
      {"lone index byte", name + QByteArray::fromHex("00"), 7},
  };
  // The length FFFFFFFF among these would be -1 as a signed 32-bit number, so the check against
  // the bytes left must treat it as a large count.
  for (const Case& c : cases) {
    try {
      Decode(ControlClass::Canvas, c.blob);
      ADD_FAILURE() << c.what << " decoded";
    } catch (const BlobError& e) {
      EXPECT_EQ(e.Offset, c.offset) << c.what;
    }
  }
  // A colour cut short on a static text, and a bool past the end on a window.
  EXPECT_THROW(Decode(ControlClass::StaticText, QByteArray::fromHex("0023FF00")), BlobError);
  // Index 0 is a bool in a window but the Name text in a canvas; here the value is absent.
  EXPECT_THROW(Decode(ControlClass::Window, QByteArray::fromHex("0000")), BlobError);
  EXPECT_TRUE(Decode(ControlClass::Canvas, QByteArray()).isEmpty());
}

TEST(WindowDescription, EveryPropertyOfEveryClassRoundTrips) {
  // Window has to stay the last class, with the values running on from 0 without gaps, or this
  // loop misses classes or meets values that are none.
  for (int c = 0; c <= int(ControlClass::Window); ++c) {
    const auto cls = ControlClass(c);
    Settings all;
    int i = 0;
    for (const Property& p : PropertyList(cls)) {
      const Property* byIndex = FindProperty(cls, p.Index);
      ASSERT_NE(byIndex, nullptr);
      EXPECT_EQ(QString::fromLatin1(byIndex->Name), QString::fromLatin1(p.Name));
      all.append({QString::fromLatin1(p.Name), Sample(p.Type, ++i)});
    }
    // Reversed order is as good as the usual one.
    Settings reversed(all.rbegin(), all.rend());
    for (const Settings& s : {all, reversed}) {
      const QByteArray blob = Encode(cls, s);
      const Settings back = Decode(cls, blob);
      // Names a class declares twice (a tab panel's Enabled) come back as the
      // class's own; compare by value and index.
      ASSERT_EQ(back.size(), s.size()) << ClassName(cls).toStdString();
      for (qsizetype k = 0; k < s.size(); ++k)
        EXPECT_EQ(back[k].V, s[k].V)
            << ClassName(cls).toStdString() << " " << s[k].Property.toStdString();
    }
  }
}

TEST(WindowDescription, PropertyListsInheritAndSubclassesOverride) {
  // Index 14 means HelpTag in every class below RectControl.
  for (ControlClass c : {ControlClass::Canvas, ControlClass::Listbox, ControlClass::TabPanel,
                         ControlClass::ChasingArrows})
    EXPECT_STREQ(FindProperty(c, quint16(14))->Name, "HelpTag");
  // A tab panel's own Enabled and Value win over its parents'.
  EXPECT_EQ(FindProperty(ControlClass::TabPanel, QStringLiteral("Enabled"))->Index, 35);
  EXPECT_EQ(FindProperty(ControlClass::TabPanel, QStringLiteral("Value"))->Index, 37);
  EXPECT_EQ(FindProperty(ControlClass::PagePanel, QStringLiteral("Enabled"))->Index, 32);
  EXPECT_EQ(FindProperty(ControlClass::RectControl, QStringLiteral("Enabled"))->Index, 23);
  // By name the class's own entry wins, by index the inherited one is still found: 23 is the
  // Enabled of RectControl, 32 that of a page panel and 35 that of a tab panel.
  EXPECT_STREQ(FindProperty(ControlClass::TabPanel, quint16(23))->Name, "Enabled");
  // Indices no description sets, and pictures, are not in the lists.
  for (quint16 never : {3, 13, 17, 24, 30})
    EXPECT_EQ(FindProperty(ControlClass::StaticText, never), nullptr) << never;
  EXPECT_EQ(FindProperty(ControlClass::Canvas, QStringLiteral("Backdrop")), nullptr);
  EXPECT_EQ(FindProperty(ControlClass::BevelButton, quint16(36)), nullptr);
  EXPECT_EQ(FindProperty(ControlClass::EditField, quint16(73))->Type, PropertyType::Text);
  EXPECT_EQ(PropertyList(ControlClass::Timer).size(), 2);
  EXPECT_EQ(PropertyList(ControlClass::Window).size(), 22);
}

TEST(WindowDescription, EncodingRefusesWhatTheClassCannotHold) {
  EXPECT_THROW(Encode(ControlClass::Canvas, {{"Text", "x"}}), RuntimeException);
  // Values are not converted: "11" is not read as a number, nor is 1 taken as true.
  EXPECT_THROW(Encode(ControlClass::StaticText, {{"TextSize", "11"}}), TypeMismatchException);
  EXPECT_THROW(Encode(ControlClass::StaticText, {{"MultiLine", 1}}), TypeMismatchException);
  // Texts carry their byte count; an empty text is four zero bytes.
  EXPECT_EQ(Encode(ControlClass::StaticText, {{"Text", ""}}), QByteArray::fromHex("002000000000"));
  EXPECT_EQ(Encode(ControlClass::StaticText, {{"TextColor", Rgb(0xED181E)}}),
            QByteArray::fromHex("0023ED181E"));
  EXPECT_EQ(Encode(ControlClass::Control, {{"Index", -1}}), QByteArray::fromHex("0001FFFFFFFF"));
}

TEST(WindowDescription, MergeReplacesInPlaceAndAppendsTheRest) {
  const Settings base = {{"Name", "a"}, {"Visible", true}, {"InitialParent", ""}};
  // Visible keeps second place with its new value and Text lands last; the order counts, since
  // Encode writes settings in list order.
  const Settings merged = Merge(base, {{"Visible", false}, {"Text", "t"}});
  const Settings expected = {
      {"Name", "a"}, {"Visible", false}, {"InitialParent", ""}, {"Text", "t"}};
  EXPECT_EQ(merged, expected);
  // A missing property gives null instead of throwing, so a result must be checked before use;
  // asking a text for a number does throw.
  EXPECT_EQ(Find(merged, QStringLiteral("Missing")), nullptr);
  EXPECT_THROW(Find(merged, QStringLiteral("Name"))->Int(), TypeMismatchException);
}

#include "prefs/prefFileItem.h"

#include "TestSupport.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString C = prefFileItem::CommentLine();

QString PrefPath(const QString& name) {
  return QDir(prefFileItem::PreferencesFolder()).filePath(name);
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Copies a fixture into the preferences folder under `name` and loads it.
void LoadFixture(prefFileItem& pref, const QString& fixture, const QString& name) {
  const QByteArray bytes = testsupport::ReadFile(testsupport::FixturePath("prefs/" + fixture));
  ASSERT_FALSE(bytes.isEmpty()) << fixture.toStdString();
  WriteBytes(PrefPath(name), bytes);
  ASSERT_EQ(pref.getText(name), 0);
}

QString Lines(const QStringList& lines) { return lines.join(u'\r'); }

struct Expect {
  const char* section;
  const char* key;
  const char* value;
};

// What every variant of the saved fixture reads, whatever its line ends.
const Expect kSavedReads[] = {
    {"System", "CityCount", "1"},
    {"system", "citycount", "1"},
    {"SYSTEM", "UseProxy", "TRUE"},
    {"System", "Version", ""},
    {"System", "Missing", ""},
    {"Missing", "CityCount", ""},
    // A value holding "[" neither ends the section nor hides later keys, and
    // one holding "top=" does not shadow the Top line after it.
    {"City0", "Name", "Boston [MA] top=1"},
    {"city0", "TOP", "40"},
    // "RadarLeft=" stands before "Left=": keys match only at a line start.
    {"City0", "Left", "50"},
    {"City0", "RadarLeft", "130"},
    {"City0", "RadarTop", "120"},
    {"City0", "URL", "http://example.invalid/q?Top=7&left=9"},
    // The closing "]" keeps City1 from finding City10.
    {"City1", "Top", ""},
    {"City10", "Top", "99"},
    // A key of another section is not found.
    {"Floater", "Left", ""},
    {"Floater", "Top", "60"},
    {"Floater", "Visible", "true"},
};

const char* const kVariants[] = {"saved.prefs", "saved-lf.prefs", "saved-crlf.prefs",
                                 "no-final-cr.prefs"};

void ExpectReads(const prefFileItem& pref, const Expect* begin, const Expect* end) {
  for (const Expect* e = begin; e != end; ++e) {
    EXPECT_EQ(pref.readItem(e->section, e->key).toStdString(), e->value)
        << e->section << "/" << e->key;
  }
}

} // namespace

TEST(PrefFileItem, EveryLineEndVariantReadsTheSame) {
  for (const char* variant : kVariants) {
    SCOPED_TRACE(variant);
    prefFileItem pref;
    LoadFixture(pref, variant, QStringLiteral("read.prefs"));
    EXPECT_TRUE(pref.saved);
    EXPECT_FALSE(pref.fileText.contains(u'\n'));
    ExpectReads(pref, std::begin(kSavedReads), std::end(kSavedReads));
  }
}

TEST(PrefFileItem, ReadingDropsOnlyTheClosingCR) {
  prefFileItem pref;
  LoadFixture(pref, QStringLiteral("saved.prefs"), QStringLiteral("drop.prefs"));
  EXPECT_TRUE(pref.fileText.endsWith(QStringLiteral("Top=60\r")));
  LoadFixture(pref, QStringLiteral("no-final-cr.prefs"), QStringLiteral("drop.prefs"));
  EXPECT_TRUE(pref.fileText.endsWith(QStringLiteral("Top=60")));
  EXPECT_EQ(pref.readItem("Floater", "Top"), QStringLiteral("60"));
}

TEST(PrefFileItem, WritesAndDeletesSurviveASaveInEveryVariant) {
  for (const char* variant : kVariants) {
    SCOPED_TRACE(variant);
    const QString name = QStringLiteral("write-") + variant;
    prefFileItem pref;
    LoadFixture(pref, variant, name);
    pref.writeItem("city0", "radarleft", "135");   // replace
    pref.writeItem("Floater", "Left", "70");       // new key in the last section
    pref.writeItem("City10", "Left", "[x] Top=5"); // new key in a middle section
    pref.writeItem("Image0", "Type", "radar");     // new section
    pref.deleteItem("System", "UseProxy");
    pref.deleteSection("City10");
    pref.writeItem("City0", "Name", "two\rlines\nhere");
    EXPECT_FALSE(pref.saved);

    const Expect after[] = {
        {"City0", "RadarLeft", "135"}, {"City0", "Left", "50"},
        {"City0", "Top", "40"},        {"City0", "Name", "two lines here"},
        {"Floater", "Left", "70"},     {"Floater", "Top", "60"},
        {"Image0", "Type", "radar"},   {"System", "UseProxy", ""},
        {"System", "CityCount", "1"},  {"City10", "Top", ""},
        {"City10", "Left", ""},
    };
    ExpectReads(pref, std::begin(after), std::end(after));
    // The key keeps its letter case from the file.
    EXPECT_TRUE(pref.fileText.contains(QStringLiteral("\rRadarLeft=135\r")));

    ASSERT_TRUE(pref.putText());
    EXPECT_TRUE(pref.saved);
    const QString written = pref.fileText;
    prefFileItem again;
    ASSERT_EQ(again.getText(name), 0);
    EXPECT_EQ(again.fileText, written);
    ExpectReads(again, std::begin(after), std::end(after));
  }
}

TEST(PrefFileItem, ItemOperationsGiveTheExactText) {
  const QString base =
      Lines({C, "", "[City0]", "Top=40", "Left=50", "RadarTop=120", "", "[Floater]", "Top=60", ""});
  struct Case {
    const char* name;
    std::function<void(prefFileItem&)> op;
    QString expected;
  } cases[] = {
      {"replace keeps the rest", [](prefFileItem& p) { p.writeItem("City0", "Top", "45"); },
       Lines(
           {C, "", "[City0]", "Top=45", "Left=50", "RadarTop=120", "", "[Floater]", "Top=60", ""})},
      {"new key goes after the empty line, before the next header",
       [](prefFileItem& p) { p.writeItem("City0", "RadarLeft", "130"); },
       Lines({C, "", "[City0]", "Top=40", "Left=50", "RadarTop=120", "", "RadarLeft=130",
              "[Floater]", "Top=60", ""})},
      {"new section is appended after an empty line",
       [](prefFileItem& p) { p.writeItem("Image0", "URL", "u"); },
       Lines({C, "", "[City0]", "Top=40", "Left=50", "RadarTop=120", "", "[Floater]", "Top=60", "",
              "[Image0]", "URL=u", ""})},
      {"delete an item", [](prefFileItem& p) { p.deleteItem("city0", "LEFT"); },
       Lines({C, "", "[City0]", "Top=40", "RadarTop=120", "", "[Floater]", "Top=60", ""})},
      {"delete a middle section leaves one empty line",
       [](prefFileItem& p) { p.deleteSection("City0"); },
       Lines({C, "", "[Floater]", "Top=60", ""})},
      {"delete the last section leaves no trailing empty line",
       [](prefFileItem& p) { p.deleteSection("Floater"); },
       Lines({C, "", "[City0]", "Top=40", "Left=50", "RadarTop=120", ""})},
      {"missing item", [](prefFileItem& p) { p.deleteItem("City0", "Nope"); }, base},
      {"missing section", [](prefFileItem& p) { p.deleteSection("City1"); }, base},
      {"booleans", [](prefFileItem& p) { p.writeBoolean("Floater", "Top", false); },
       Lines({C, "", "[City0]", "Top=40", "Left=50", "RadarTop=120", "", "[Floater]", "Top=FALSE",
              ""})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefFileItem pref;
    pref.fileText = base;
    pref.saved = true;
    c.op(pref);
    EXPECT_EQ(pref.fileText, c.expected);
    EXPECT_FALSE(pref.saved);
  }
}

TEST(PrefFileItem, SectionsAtTheEdgesOfTheText) {
  prefFileItem pref;
  pref.writeItem("System", "A", "1");
  EXPECT_EQ(pref.fileText, QStringLiteral("\r[System]\rA=1\r"));

  pref.fileText = QStringLiteral("[First]\rA=1\r\r[Second]\rB=2\r");
  pref.deleteSection("first");
  EXPECT_EQ(pref.fileText, QStringLiteral("[Second]\rB=2\r"));

  // A header with nothing after it, as a hand-edited file may end.
  pref.fileText = QStringLiteral("[Last]");
  pref.writeItem("Last", "K", "v");
  EXPECT_EQ(pref.fileText, QStringLiteral("[Last]\rK=v\r"));

  pref.clear();
  EXPECT_EQ(pref.fileText, C + u'\r');
  EXPECT_FALSE(C.contains(u'['));
}

TEST(PrefFileItem, ReadBooleanTakesTrueAndFalseInAnyCase) {
  prefFileItem pref;
  pref.fileText =
      Lines({"[S]", "a=TRUE", "b=True", "c=true", "d=FALSE", "e=false", "f=", "g=1", "h=yes", ""});
  for (const char* k : {"a", "b", "c"}) EXPECT_TRUE(pref.readBoolean("S", k, false)) << k;
  for (const char* k : {"d", "e"}) EXPECT_FALSE(pref.readBoolean("s", k, true)) << k;
  for (const char* k : {"f", "g", "h", "missing"}) {
    EXPECT_TRUE(pref.readBoolean("S", k, true)) << k;
    EXPECT_FALSE(pref.readBoolean("S", k, false)) << k;
  }
}

TEST(PrefFileItem, FirstRunCreatesTheFileWithItsCommentLine) {
  const QString name = prefFileItem::DefaultFileName();
  QFile::remove(PrefPath(name));
  QDir(prefFileItem::PreferencesFolder()).removeRecursively();
  prefFileItem pref;
  EXPECT_EQ(pref.getText(name), 1);
  EXPECT_TRUE(pref.saved);
  EXPECT_EQ(pref.fileInfo, PrefPath(name));
  EXPECT_EQ(PrefPath(name), qEnvironmentVariable("XDG_CONFIG_HOME") +
                                QStringLiteral("/org.stratovane.StratovaneX"));
  EXPECT_EQ(testsupport::ReadFile(PrefPath(name)), (C + "\r\r").toUtf8());

  prefFileItem next;
  EXPECT_EQ(next.getText(name), 0);
  EXPECT_EQ(next.fileText, C + u'\r');
  EXPECT_EQ(next.readItem("System", "CityCount"), QString());

  WriteBytes(PrefPath("empty.prefs"), {});
  EXPECT_EQ(next.getText("empty.prefs"), 0);
  EXPECT_EQ(next.fileText, QString());
}

TEST(PrefFileItem, WhatPutTextWritesReadsBackExactly) {
  prefFileItem pref;
  ASSERT_EQ(pref.getText("roundtrip.prefs"), 1);
  pref.clear();
  pref.writeItem("System", "Name", QStringLiteral("Zürich ☀ = [home]"));
  pref.writeBoolean("System", "UseProxy", true);
  ASSERT_TRUE(pref.putText());
  EXPECT_EQ(testsupport::ReadFile(PrefPath("roundtrip.prefs")), (pref.fileText + "\r").toUtf8());
  prefFileItem again;
  ASSERT_EQ(again.getText("roundtrip.prefs"), 0);
  EXPECT_EQ(again.fileText, pref.fileText);
  EXPECT_EQ(again.readItem("system", "name"), QStringLiteral("Zürich ☀ = [home]"));
}

TEST(PrefFileItem, AnInterruptedSaveLeavesThePreviousFileWhole) {
  const QString name = QStringLiteral("atomic.prefs");
  prefFileItem pref;
  LoadFixture(pref, QStringLiteral("saved.prefs"), name);
  const QByteArray before = testsupport::ReadFile(PrefPath(name));
  pref.writeItem("City0", "Top", "41");
  const QByteArray newBytes = (pref.fileText + "\r").toUtf8();
  testsupport::ClearLog();

  bool tempHeldNewText = false;
  pref.BeforeCommit = [&](const QString& finalPath) {
    // The whole new text is on disk beside the old file when the save dies:
    // in a temporary file of that folder, unnamed (O_TMPFILE) where the file
    // system allows it, so it is looked up among this process's open files.
    const QString folder = QFileInfo(finalPath).absolutePath();
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files)) {
      if (fd.symLinkTarget().startsWith(folder + u'/') && fd.symLinkTarget() != finalPath &&
          testsupport::ReadFile(fd.absoluteFilePath()) == newBytes)
        tempHeldNewText = true;
    }
    return false;
  };
  EXPECT_FALSE(pref.putText());
  EXPECT_TRUE(tempHeldNewText);
  EXPECT_FALSE(pref.saved);
  EXPECT_EQ(testsupport::ReadFile(PrefPath(name)), before);
  EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("Preferences file not saved")));
  // No temporary file is left behind.
  EXPECT_EQ(QDir(prefFileItem::PreferencesFolder())
                .entryList({name + "*"}, QDir::Files | QDir::Hidden)
                .size(),
            1);

  pref.BeforeCommit = nullptr;
  EXPECT_TRUE(pref.putText());
  EXPECT_TRUE(pref.saved);
  EXPECT_EQ(testsupport::ReadFile(PrefPath(name)), newBytes);
}

TEST(PrefFileItem, FilesThatCannotBeWrittenOrReadAreReported) {
  // A folder in the file's place can be neither replaced nor read, even by root.
  const QString name = QStringLiteral("blocked.prefs");
  prefFileItem pref;
  ASSERT_EQ(pref.getText(name), 1);
  QFile::remove(PrefPath(name));
  ASSERT_TRUE(QDir().mkpath(PrefPath(name) + "/inside"));
  pref.writeItem("System", "A", "1");
  testsupport::ClearLog();
  EXPECT_FALSE(pref.putText());
  EXPECT_FALSE(pref.saved);
  EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("Preferences file not saved")));
  EXPECT_EQ(pref.readItem("System", "A"), QStringLiteral("1"));

  prefFileItem reader;
  EXPECT_THROW(reader.getText(name), RuntimeException);

  // A preferences folder that is a file: the missing file cannot be created.
  const QString blocker = PrefPath("not-a-folder");
  WriteBytes(blocker, "x");
  qputenv("XDG_CONFIG_HOME", blocker.toLocal8Bit());
  prefFileItem creator;
  EXPECT_THROW(creator.getText("new.prefs"), RuntimeException);
  qputenv("XDG_CONFIG_HOME", QFileInfo(blocker).absolutePath().toLocal8Bit());
}

TEST(PrefFileItem, DeleteFileUnbinds) {
  prefFileItem pref;
  EXPECT_THROW(pref.putText(), NilObjectException);
  ASSERT_EQ(pref.getText("gone.prefs"), 1);
  pref.writeItem("System", "A", "1");
  pref.setCreatorType(QString(), QStringLiteral("pref"));
  pref.DeleteFile("gone.prefs");
  EXPECT_FALSE(QFile::exists(PrefPath("gone.prefs")));
  EXPECT_TRUE(pref.saved);
  EXPECT_TRUE(pref.fileInfo.isEmpty());
  EXPECT_EQ(pref.readItem("System", "A"), QString());
  EXPECT_THROW(pref.putText(), NilObjectException);
  EXPECT_EQ(pref.getText("gone.prefs"), 1);
  EXPECT_TRUE(pref.putText());
}

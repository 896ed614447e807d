/*
 * Checks the preferences store both through its text in memory and through the files it reads and
 * writes. getText loads a file from the preferences folder and binds the object to it, giving 0,
 * or creates the missing file and gives 1. The item methods then edit `fileText`, where lines end
 * in CR, and a change clears `saved`. putText writes that text plus one closing CR to the bound
 * file and sets `saved` again; if it fails, text and binding stay for another try. The tests share
 * one folder on disk, so they use file names of their own or first clear away what stands there.
 */
#include "prefs/prefFileItem.h"

#include "TestSupport.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The comment line carries no line end, so expectations add their own: C + "\r" is the cleared
// text in memory, and C + "\r\r" is the same text on disk with the closing CR that a save adds.
const QString C = prefFileItem::CommentLine();

// The folder is asked for at each call, so the result follows a change of XDG_CONFIG_HOME in the
// middle of a test. Nothing is created here; WriteBytes makes the folder when it needs one.
QString PrefPath(const QString& name) {
  return QDir(prefFileItem::PreferencesFolder()).filePath(name);
}

// The parent folder is made first because a test may have removed it. The file is flushed and
// closed when `f` goes out of scope, so a caller can load it at once. A failed ASSERT leaves only
// this helper, and the calling test runs on.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Copies a fixture into the preferences folder under `name` and loads it.
void LoadFixture(prefFileItem& pref, const QString& fixture, const QString& name) {
  // The fixture is copied so that later saves change the copy and not the fixture. The check for
  // emptiness matters because an empty file loads without complaint: getText gives 0 for it, and
  // the test would go on with no text.
  const QByteArray bytes = testsupport::ReadFile(testsupport::FixturePath("prefs/" + fixture));
  ASSERT_FALSE(bytes.isEmpty()) << fixture.toStdString();
  WriteBytes(PrefPath(name), bytes);
  ASSERT_EQ(pref.getText(name), 0);
}

// Gives 0 when stat fails, for instance for a link whose target is missing. stat follows links, so
// for a working link this is the number of the target. Comparing numbers tells a file left alone
// from one replaced by a copy with the same bytes.
ino_t Inode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// CR goes between the entries and not after the last one, so a closing "" in the list is what
// gives the text its final line end: {"[A]", "k=1", ""} becomes "[A]\rk=1\r", and without the ""
// the text ends at "k=1".
QString Lines(const QStringList& lines) { return lines.join(u'\r'); }

// One look-up and its result. An empty `value` stands for an item that is not found, since
// readItem then gives an empty string.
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

// These fixtures are all held against the one table above, so a change to what one of them holds
// has to be made in the others and in kSavedReads too.
const char* const kVariants[] = {"saved.prefs", "saved-lf.prefs", "saved-crlf.prefs",
                                 "no-final-cr.prefs"};

// Uses EXPECT, so one wrong row does not hide the rows after it. The range is half open, which
// lets tables of different lengths share this helper.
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
    // LF and CR LF are turned into CR while loading, and the rest of the store has to know only
    // one line end. A LF left over from CR LF would stand at the start of the next line, and keys
    // match only there.
    EXPECT_FALSE(pref.fileText.contains(u'\n'));
    ExpectReads(pref, std::begin(kSavedReads), std::end(kSavedReads));
  }
}

// Loading undoes just the one CR that a save adds. A file ending in "Top=60\r\r" must give
// "Top=60\r": dropping both would lose the last line's own end, dropping none would make the file
// grow by one CR with each load and save. A last line without a line end must still be readable.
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
    // Names given in another letter case must hit the existing line "RadarLeft=130" and not add a
    // second one. The edits from here to the last writeItem build on each other and are checked
    // together in `after`.
    pref.writeItem("city0", "radarleft", "135");   // replace
    pref.writeItem("Floater", "Left", "70");       // new key in the last section
    pref.writeItem("City10", "Left", "[x] Top=5"); // new key in a middle section
    pref.writeItem("Image0", "Type", "radar");     // new section
    pref.deleteItem("System", "UseProxy");
    // Takes away the item added to this section three calls before as well, which is why both
    // City10 rows in `after` are empty.
    pref.deleteSection("City10");
    // A line end inside a value would cut it in two and turn the rest into lines of their own.
    // Each CR or LF is therefore stored as one blank, giving "two lines here".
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
    // Taken after the save to show that the closing CR goes into the file only. Loading drops it
    // again, so the second object must hold exactly this text.
    const QString written = pref.fileText;
    prefFileItem again;
    ASSERT_EQ(again.getText(name), 0);
    EXPECT_EQ(again.fileText, written);
    ExpectReads(again, std::begin(after), std::end(after));
  }
}

TEST(PrefFileItem, ItemOperationsGiveTheExactText) {
  // The empty line before [Floater] counts as part of City0. That explains the expected texts: a
  // new key of City0 lands after that line, and deleting City0 takes the line along, leaving only
  // the one after the comment.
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
    // The text is set directly, with no file loaded or bound, since the item methods work on
    // `fileText` alone. `saved` is set by hand so that the operation's effect on it can be seen.
    pref.fileText = base;
    pref.saved = true;
    c.op(pref);
    EXPECT_EQ(pref.fileText, c.expected);
    // Holds for the two deletions that find nothing as well: they leave the text as it was but
    // still clear `saved`. Only refused names, tested further down, leave the flag alone.
    EXPECT_FALSE(pref.saved);
  }
}

TEST(PrefFileItem, SectionsAtTheEdgesOfTheText) {
  prefFileItem pref;
  // The CR that sets a new section apart is put in front of the header even when there is no text
  // before it, so the result begins with an empty line.
  pref.writeItem("System", "A", "1");
  EXPECT_EQ(pref.fileText, QStringLiteral("\r[System]\rA=1\r"));

  pref.fileText = QStringLiteral("[First]\rA=1\r\r[Second]\rB=2\r");
  // With the first section go its lines and the empty line after it, so the text starts directly
  // with the next header.
  pref.deleteSection("first");
  EXPECT_EQ(pref.fileText, QStringLiteral("[Second]\rB=2\r"));

  // A header with nothing after it, as a hand-edited file may end.
  pref.fileText = QStringLiteral("[Last]");
  // The header has no line end here, so the write has to supply one before the key. Otherwise the
  // line would read "[Last]K=v", which is neither a header nor an item.
  pref.writeItem("Last", "K", "v");
  EXPECT_EQ(pref.fileText, QStringLiteral("[Last]\rK=v\r"));

  pref.clear();
  EXPECT_EQ(pref.fileText, C + u'\r');
  // A "[" in the comment line could let it be mistaken for the start of a header.
  EXPECT_FALSE(C.contains(u'['));
}

// Only the words true and false count, in any letter case. Whatever else stands there, such as
// "1", "yes" or nothing, gives the caller's default. Those keys are read with both defaults, so a
// fixed answer could not pass.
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
  // Removes the whole folder, so getText has to create the folder as well as the file. Files of
  // other tests go with it, which is one more reason why a test must make what it needs and not
  // count on an earlier one.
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
  // An existing file of no bytes is a normal load: the result is 0, not 1, and no comment line is
  // put into the text.
  EXPECT_EQ(next.getText("empty.prefs"), 0);
  EXPECT_EQ(next.fileText, QString());
}

TEST(PrefFileItem, WhatPutTextWritesReadsBackExactly) {
  prefFileItem pref;
  ASSERT_EQ(pref.getText("roundtrip.prefs"), 1);
  // Resets the text but keeps the binding made by getText; the putText below depends on that.
  pref.clear();
  // The value itself holds "=" and "[". It comes back whole because the key ends at the first "="
  // of the line and a bracket inside a value does not make a header.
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
  // The bytes a finished save would write, worked out beforehand so that the hook can look for
  // them while the save is still under way.
  const QByteArray newBytes = (pref.fileText + "\r").toUtf8();
  testsupport::ClearLog();

  bool tempHeldNewText = false;
  // putText calls this hook with the final path once the new text is written but before it takes
  // the old file's place. Returning false breaks the save off at that point.
  pref.BeforeCommit = [&](const QString& finalPath) {
    // The whole new text is on disk beside the old file when the save dies:
    // in a temporary file of that folder, unnamed (O_TMPFILE) where the file
    // system allows it, so it is looked up among this process's open files;
    // where it has a name, the next start knows it as a leftover.
    const QString folder = QFileInfo(finalPath).absolutePath();
    // The entries of /proc/self/fd are links, and an unnamed file shows up as a name that does not
    // exist, so QDir::System is needed to have it listed. Reading through the entry still reaches
    // the open file. The slash added to `folder` keeps a neighbouring folder whose name merely
    // begins the same way from matching.
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files)) {
      if (fd.symLinkTarget().startsWith(folder + u'/') && fd.symLinkTarget() != finalPath &&
          testsupport::ReadFile(fd.absoluteFilePath()) == newBytes)
        tempHeldNewText = true;
    }
    return false;
  };
  EXPECT_FALSE(pref.putText());
  EXPECT_TRUE(tempHeldNewText);
  // The change is still unsaved, and the flag must say so; the second putText below then writes
  // the same text without the item being set again.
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
  // The folder is given something inside because a file cannot be renamed over a folder, and an
  // empty folder would be easier to remove out of the way.
  ASSERT_TRUE(QDir().mkpath(PrefPath(name) + "/inside"));
  pref.writeItem("System", "A", "1");
  testsupport::ClearLog();
  EXPECT_FALSE(pref.putText());
  EXPECT_FALSE(pref.saved);
  EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("Preferences file not saved")));
  // A failed save must not cost the user the change: the text in memory keeps it.
  EXPECT_EQ(pref.readItem("System", "A"), QStringLiteral("1"));

  prefFileItem reader;
  // A folder in the file's place is reported as prefFileItem::Unusable in a later test, so that
  // type has to remain a kind of RuntimeException for this line to hold.
  EXPECT_THROW(reader.getText(name), RuntimeException);

  // A preferences folder that is a file: the missing file cannot be created.
  const QString blocker = PrefPath("not-a-folder");
  WriteBytes(blocker, "x");
  // The preferences folder is the value of this variable itself, so it now names a plain file and
  // nothing can be created below it.
  qputenv("XDG_CONFIG_HOME", blocker.toLocal8Bit());
  prefFileItem creator;
  EXPECT_THROW(creator.getText("new.prefs"), RuntimeException);
  // Puts the old value back, taken from the folder in which the blocker stands. EXPECT_THROW does
  // not leave the test, so this line is reached even when the check above fails, and the tests
  // after this one find their folder again.
  qputenv("XDG_CONFIG_HOME", QFileInfo(blocker).absolutePath().toLocal8Bit());
}

// Without a bound file putText has nowhere to write and throws, both before the first getText and
// after DeleteFile. A new getText with the same name binds the object again and, as the file is
// gone, creates it and gives 1.
TEST(PrefFileItem, DeleteFileUnbinds) {
  prefFileItem pref;
  EXPECT_THROW(pref.putText(), NilObjectException);
  ASSERT_EQ(pref.getText("gone.prefs"), 1);
  pref.writeItem("System", "A", "1");
  pref.setCreatorType(QString(), QStringLiteral("pref"));
  pref.DeleteFile("gone.prefs");
  EXPECT_FALSE(QFile::exists(PrefPath("gone.prefs")));
  // Item A was written and not saved, yet the flag is set: the text went together with the file,
  // so nothing is left to save.
  EXPECT_TRUE(pref.saved);
  EXPECT_TRUE(pref.fileInfo.isEmpty());
  EXPECT_EQ(pref.readItem("System", "A"), QString());
  EXPECT_THROW(pref.putText(), NilObjectException);
  EXPECT_EQ(pref.getText("gone.prefs"), 1);
  EXPECT_TRUE(pref.putText());
}

TEST(PrefFileItem, BytesThatAreNotUtf8SurviveASaveOfOtherItems) {
  // Older files may hold an 8-bit character set; their bytes read as Latin-1
  // characters and go back to the file unchanged unless the item is rewritten.
  struct Case {
    const char* fixture;
    QByteArray name;
    // The literals below are broken before "C" and "al" because a hex escape takes in all the hex
    // digits that follow: "\xB0C" would be read as one escape and not as the byte 0xB0 and the
    // letter C.
    QByteArray dockTitle;
  } cases[] = {
      {"latin1-not-utf8.prefs", "Z\xFCrich",
       "Gen\xE8ve 3\xB0"
       "C"},
      // Another legacy 8-bit set, whose letters use bytes 0x80 to 0x9F
      // (control characters in Latin-1).
      {"legacy-8bit-not-utf8.prefs", "Z\x9Frich",
       "Montr\x8E"
       "al 3\xA1"
       "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const QString name = QStringLiteral("bytes-") + c.fixture;
    prefFileItem pref;
    LoadFixture(pref, c.fixture, name);
    const QByteArray before = testsupport::ReadFile(PrefPath(name));
    EXPECT_EQ(pref.readItem("City0", "Name"), QString::fromLatin1(c.name));
    EXPECT_EQ(pref.readItem("City0", "DockTitle"), QString::fromLatin1(c.dockTitle));

    pref.writeItem("System", "CityCount", "1");
    pref.writeItem("Image0", "Type", "radar");
    ASSERT_TRUE(pref.putText());
    // chopped(1) takes off the closing CR and leaves the text as it is in memory. The new section
    // follows with its CR in front, and the last CR is the closing one again. Apart from this and
    // the one changed count, the old bytes must come back untouched, the odd ones included.
    QByteArray expected = before.chopped(1) + "\r[Image0]\rType=radar\r\r";
    expected.replace("CityCount=0", "CityCount=1");
    EXPECT_EQ(testsupport::ReadFile(PrefPath(name)), expected);

    prefFileItem again;
    ASSERT_EQ(again.getText(name), 0);
    EXPECT_EQ(again.fileText, pref.fileText);
    EXPECT_EQ(again.readItem("City0", "Name"), QString::fromLatin1(c.name));
  }
}

TEST(PrefFileItem, EveryByteSequenceThatIsNotUtf8ReadsAndSavesAsItCame) {
  struct Case {
    const char* what;
    QByteArray bytes;
    // What readItem gives. Bytes that form no valid UTF-8 are held in memory as 0xDC00 plus the
    // byte and read as the Latin-1 character. U+10080 tests the limit of this: its surrogate pair
    // is 0xD800 0xDC80, and the second half equals the mark for a kept byte 0x80. It may count as
    // a kept byte only when no high surrogate stands before it.
    QString reads;
  } cases[] = {
      {"valid two-byte", "M\xC3\xBCnchen", QStringLiteral("München")},
      {"valid four-byte whose low half looks like a kept byte", "\xF0\x90\x82\x80",
       QString::fromUcs4(U"\U00010080")},
      {"lead byte before the line end", "\xC3", QStringLiteral("\u00C3")},
      {"cut three-byte sequence", "\xE2\x82", QStringLiteral("\u00E2\u0082")},
      {"overlong slash", "\xC0\xAF", QStringLiteral("\u00C0\u00AF")},
      {"encoded surrogate", "\xED\xA0\x80", QStringLiteral("\u00ED\u00A0\u0080")},
      {"beyond the last code point", "\xF4\x90\x80\x80",
       QStringLiteral("\u00F4\u0090\u0080\u0080")},
      {"lone continuation bytes", "\x80\xBF", QStringLiteral("\u0080\u00BF")},
      {"valid then invalid", "\xF0\x9F\x98\x80\xFF",
       QString::fromUcs4(U"\U0001F600") + QStringLiteral("\u00FF")},
  };
  QByteArray file = "[S]\r";
  for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i)
    file += "k" + QByteArray::number(i) + "=" + cases[i].bytes + "\r";
  // Ends the file in the middle of a possible sequence: 0xE9 would begin a three-byte character,
  // so the decoder must cope with running out of input here.
  file += "last=\xE9"; // no line end at all after the final byte
  const QString name = QStringLiteral("sequences.prefs");
  WriteBytes(PrefPath(name), file);
  prefFileItem pref;
  ASSERT_EQ(pref.getText(name), 0);
  for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i)
    EXPECT_EQ(pref.readItem("S", "k" + QString::number(i)), cases[i].reads) << cases[i].what;
  EXPECT_EQ(pref.readItem("S", "last"), QStringLiteral("\u00E9"));

  pref.writeItem("T", "k", "v");
  // A lone surrogate from the program is no kept byte: it is written as U+FFFD.
  pref.writeItem("T", "lone", QString(QChar(0xDCFC)) + u'x' + QChar(0xD800));
  // Left as it came, 0xDCFC would look like a kept byte and go to the file as the single byte
  // 0xFC, which nobody loaded.
  ASSERT_TRUE(pref.putText());
  // The one CR put before a new header only ends the line "last=" here, because the loaded text
  // had no final line end. After a text that ends in CR the same CR would make an empty line.
  EXPECT_EQ(testsupport::ReadFile(PrefPath(name)),
            file + QByteArray("\r[T]\rk=v\rlone=\xEF\xBF\xBDx\xEF\xBF\xBD\r\r"));

  // Names read the same way: a header in Latin-1 is found by its text.
  pref.fileText.clear();
  WriteBytes(PrefPath(name), "[Caf\xE9]\rPl\xE2t=1\r\r");
  ASSERT_EQ(pref.getText(name), 0);
  EXPECT_EQ(pref.readItem(QStringLiteral("CAFÉ"), QStringLiteral("plât")), QStringLiteral("1"));
  // The names are matched in other letter cases, also for letters outside ASCII, but the header
  // and the key keep the bytes they had in the file. Only the value changes from 1 to 2.
  pref.writeItem(QStringLiteral("café"), QStringLiteral("PLÂT"), "2");
  ASSERT_TRUE(pref.putText());
  EXPECT_EQ(testsupport::ReadFile(PrefPath(name)), QByteArray("[Caf\xE9]\rPl\xE2t=2\r\r"));
}

TEST(PrefFileItem, NamesThatWouldChangeTheFileLayoutAreRefused) {
  const QString base = Lines({C, "", "[S]", "a=1", "k=2", "", "[T]", "b=3", ""});
  struct Case {
    // A name has to give exactly one header that reads back as that name. "S]\r[T" would write
    // "[S]" and "[T]", two headers in place of one.
    const char* section;
    // Key "a=b" with value "v" would give the line "a=b=v", which reads back as key "a". A key
    // that starts with "[" is refused even without a "]", because the value could supply it: "[x"
    // with "v]" would give "[x=v]", a complete header line.
    const char* key;
  } cases[] = {
      {"S", ""},
      {"S", "a=b"},
      {"S", "k\r[Evil]\rinjected"},
      {"S", "k\n[Evil]"},
      {"S", "k\r"},
      {"S", "[T]"},
      {"S", "[x"},
      {"", "a"},
      {"S]", "a"},
      {"S]\r[T", "b"},
      {"S\n", "a"},
      {"S\r", "a"},
      // A header's name is read without the blanks and tabs around it.
      {" S", "a"},
      {"S\t", "a"},
  };
  const std::function<void(prefFileItem&, const Case&)> ops[] = {
      [](prefFileItem& p, const Case& c) { p.writeItem(c.section, c.key, "v"); },
      [](prefFileItem& p, const Case& c) { p.writeBoolean(c.section, c.key, true); },
      [](prefFileItem& p, const Case& c) { p.deleteItem(c.section, c.key); },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("[%1] %2").arg(c.section, c.key).toStdString());
    for (const auto& op : ops) {
      prefFileItem pref;
      pref.fileText = base;
      pref.saved = true;
      testsupport::ClearLog();
      op(pref, c);
      EXPECT_EQ(pref.fileText, base);
      // Unlike the deletion of a missing item, a refused call does not count as a change, so
      // `saved` stays set.
      EXPECT_TRUE(pref.saved);
      EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("refused")));
      // A name that cannot be written names no item either.
      EXPECT_EQ(pref.readItem(c.section, c.key), QString());
    }
  }
  for (const char* section : {"", "S]", "S\r", "T\n", "S]\r[T"}) {
    SCOPED_TRACE(section);
    prefFileItem pref;
    pref.fileText = base;
    pref.saved = true;
    testsupport::ClearLog();
    pref.deleteSection(section);
    EXPECT_EQ(pref.fileText, base);
    EXPECT_TRUE(pref.saved);
    EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("refused")));
  }
  // Names that hold "[", "]" or "=" where the layout allows them still work.
  prefFileItem pref;
  pref.fileText = base;
  // Only a leading "[" is barred from a key and only "]" from a section, so both names pass. The
  // line written is "k]==v"; it is split at its first "=", which leaves "=v" as the value.
  pref.writeItem("S[1", "k]", "=v");
  EXPECT_EQ(pref.readItem("s[1", "K]"), QStringLiteral("=v"));
}

TEST(PrefFileItem, AHeaderIsTheWholeLine) {
  struct Case {
    // Each text is searched for key k in section A. A line such as "[A]x" or "x[A]" starts no
    // section, nor does it end the one it stands in.
    QString text;
    const char* reads;
  } cases[] = {
      {Lines({"[A]x", "k=1", "", "[a]", "k=2", ""}), "2"},
      // Blanks and tabs around the name, and any letter case: the first of
      // two headers of one name is the section.
      {Lines({"[A] ", "k=1", "", "[A]", "k=2", ""}), "1"},
      {Lines({"[ a]", "k=1", "", "[A]", "k=2", ""}), "1"},
      {Lines({"[A]\t", "k=1", ""}), "1"},
      {Lines({" \t[\tA  ]\t ", "k=1", ""}), "1"},
      {Lines({"x=0", " [A]", "k=1", ""}), "1"},
      {Lines({"[B]", "k=0", "[ A ] ", "k=1", "", "[B]", "k=2", ""}), "1"},
      {Lines({"[A]]", "k=1", "", "[A]", "k=2", ""}), "2"},
      {Lines({"x[A]", "k=1", "", "[A]", "k=2", ""}), "2"},
      {Lines({"[A]x", "k=1", ""}), ""},
      {Lines({"[A]", "k=1", "[A]x", "k=2"}), "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    prefFileItem pref;
    pref.fileText = c.text;
    EXPECT_EQ(pref.readItem("A", "k").toStdString(), c.reads);
  }
  prefFileItem pref;
  const QString text = Lines({"[A]x", "k=1", "", "[a]", "k=2", "", "[B]", "k=3", ""});
  pref.fileText = text;
  // Has to pass over the line "[A]x" and its k, and change the item below "[a]". The deletion that
  // follows must hit that same section.
  pref.writeItem("A", "k", "4");
  EXPECT_EQ(pref.fileText, Lines({"[A]x", "k=1", "", "[a]", "k=4", "", "[B]", "k=3", ""}));
  pref.deleteSection("A");
  EXPECT_EQ(pref.fileText, Lines({"[A]x", "k=1", "", "[B]", "k=3", ""}));
  // With no real header for A left, the write appends a new section and does not take the k=1
  // below "[A]x" for its own.
  pref.fileText = Lines({"[A]x", "k=1", ""});
  pref.writeItem("A", "k", "5");
  EXPECT_EQ(pref.fileText, Lines({"[A]x", "k=1", "", "[A]", "k=5", ""}));
}

TEST(PrefFileItem, ASaveKeepsPermissionsAndLeavesAReadOnlyFileAlone) {
  struct Case {
    QFileDevice::Permissions mode;
    // Whether putText may replace the file. Where it may, the file that takes its place must carry
    // the same mode as the old one.
    bool saves;
  } cases[] = {
      {QFileDevice::ReadOwner | QFileDevice::WriteOwner, true},
      {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup, true},
      {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
           QFileDevice::WriteGroup | QFileDevice::ReadOther,
       true},
      // Marked read-only: even root, who could write it, leaves it alone.
      {QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther, false},
      {QFileDevice::ReadOwner, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::number(int(c.mode), 16).toStdString());
    const QString name = QStringLiteral("mode.prefs");
    const QString path = PrefPath(name);
    QFile::remove(path);
    prefFileItem pref;
    LoadFixture(pref, QStringLiteral("saved.prefs"), name);
    const QByteArray before = testsupport::ReadFile(path);
    // The mode is set after loading because LoadFixture has to write the file first.
    ASSERT_TRUE(QFile::setPermissions(path, c.mode));
    const auto inode = Inode(path);
    pref.writeItem("System", "CityCount", "2");
    testsupport::ClearLog();

    EXPECT_EQ(pref.putText(), c.saves);
    EXPECT_EQ(pref.saved, c.saves);
    // Owner, group and others; the "user" flags only restate one of them.
    EXPECT_EQ(QFile::permissions(path) & QFileDevice::Permissions(0x7077), c.mode);
    if (c.saves) {
      EXPECT_NE(testsupport::ReadFile(path), before);
    } else {
      EXPECT_EQ(testsupport::ReadFile(path), before);
      // Equal bytes alone would not show that the file was left alone, since a fresh copy could
      // hold the same. An unchanged inode number rules out a replacement.
      EXPECT_EQ(Inode(path), inode);
      EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("read-only")));
      EXPECT_EQ(pref.readItem("System", "CityCount"), QStringLiteral("2"));
    }
    EXPECT_EQ(QDir(prefFileItem::PreferencesFolder())
                  .entryList({name + "*"}, QDir::Files | QDir::Hidden)
                  .size(),
              1);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
}

namespace {
// Runs the same items through writeItem and appendItem and compares the whole texts. The items
// come section by section, and this is the only order for which the test shows that the two ways
// agree.
TEST(PrefFileItem, AppendingGivesTheTextThatWritingGives) {
  prefFileItem written;
  prefFileItem appended;
  written.clear();
  appended.clear();
  // A value that needs cleaning on both ways: CR and LF become one blank each, and the lone
  // surrogate 0xDC80 becomes U+FFFD so that it is not taken for a kept byte 0x80.
  const QString odd = QStringLiteral("a\r\nb") + QChar(0xDC80) + QStringLiteral("[x]");
  for (const QString& section : {QStringLiteral("System"), QStringLiteral("City0")}) {
    for (const QString& key : {QStringLiteral("Top"), QStringLiteral("RadarTop")}) {
      written.writeItem(section, key, odd);
      appended.appendItem(section, key, odd);
    }
    written.writeBoolean(section, QStringLiteral("On"), true);
    appended.appendBoolean(section, QStringLiteral("On"), true);
  }
  // Refused because of the "]" in the section name. Nothing is written on the other side, so the
  // texts agree only if the append adds nothing at all.
  appended.appendItem(QStringLiteral("Bad]"), QStringLiteral("k"), QStringLiteral("v"));
  EXPECT_EQ(appended.fileText, written.fileText);
  EXPECT_EQ(appended.readItem(QStringLiteral("City0"), QStringLiteral("Top")),
            QStringLiteral("a  b") + QChar(0xFFFD) + QStringLiteral("[x]"));
}
} // namespace

namespace {
// `fileText` can be changed from outside without a call to the store, so a look-up must not rely
// on positions remembered from an older text.
TEST(PrefFileItem, LookUpsFollowEveryChangeOfTheText) {
  prefFileItem pref;
  pref.clear();
  pref.writeItem(QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("1"));
  pref.writeItem(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2"));
  EXPECT_EQ(pref.readItem(QStringLiteral("a"), QStringLiteral("k")), QStringLiteral("2"));
  // Changed in place, behind the store's back, and replaced whole.
  pref.fileText.replace(QStringLiteral("[A]"), QStringLiteral("[C]"));
  // The replacement has the same length as what it replaces, so a check of the text's length alone
  // would miss it and still find section A.
  EXPECT_EQ(pref.readItem(QStringLiteral("A"), QStringLiteral("k")), QString());
  EXPECT_EQ(pref.readItem(QStringLiteral("C"), QStringLiteral("k")), QStringLiteral("2"));
  pref.fileText = prefFileItem::CommentLine() + QStringLiteral("\r\r[C]\rk=3\r\r[c]\rk=4\r");
  EXPECT_EQ(pref.readItem(QStringLiteral("C"), QStringLiteral("k")), QStringLiteral("3"));
  // Removes only the first of the two headers that match. The second, "[c]", is then the one that
  // look-ups find.
  pref.deleteSection(QStringLiteral("C"));
  EXPECT_EQ(pref.readItem(QStringLiteral("c"), QStringLiteral("k")), QStringLiteral("4"));
}

// The keys of a section are found as the first line that begins with the key
// and "=", in any letter case (also outside ASCII, and a kept byte as its
// Latin-1 character), and every look-up follows the text's changes.
TEST(PrefFileItem, KeysAreFoundAsTheirFirstLineInAnyCase) {
  prefFileItem pref;
  pref.fileText = Lines({C, "", "[\u00c4]", "no equals sign", "Key=1", "key=2", "K\u00dcHL=3",
                         " key=4", "kXy=5", "", "[B]", "key=6"});
  // "k" + the kept byte 0xE9 ("é") + "y".
  pref.fileText.replace(QStringLiteral("kXy"), QStringLiteral("k") + QChar(0xDCE9) + "y");
  // The first matching line wins, so "key" gives 1 and not 2. A key's blanks count, unlike those
  // around a header's name: " key" is an item of its own. "k" finds nothing although several lines
  // begin with it, since "=" has to follow directly, and a line without "=" is no item.
  const std::pair<const char*, const char*> reads[] = {
      {"key", "1"},      {"KEY", "1"},           {"k\u00fchl", "3"}, {" key", "4"},
      {"k\u00c9Y", "5"}, {"no equals sign", ""}, {"missing", ""},    {"k", ""},
  };
  for (const auto& [key, value] : reads)
    EXPECT_EQ(pref.readItem("\u00e4", QString::fromUtf8(key)).toStdString(), value) << key;
  EXPECT_EQ(pref.readItem("b", "KEY"), "6");
  // The names come in the order of the text and as they are spelled there.
  EXPECT_EQ(pref.sectionNames(), QStringList({"\u00c4", "B"}));
  // Changes the first of the two lines for this key. Together with the new and the deleted line it
  // shifts what follows, so the last read in section B shows that later sections are still found
  // at their new place.
  pref.writeItem("\u00c4", "KEY", "7");
  pref.writeItem("\u00c4", "new", "8");
  pref.deleteItem("\u00c4", "k\u00fchl");
  EXPECT_EQ(pref.readItem("\u00c4", "key"), "7");
  EXPECT_EQ(pref.readItem("\u00c4", "NEW"), "8");
  EXPECT_EQ(pref.readItem("\u00c4", "k\u00fchl"), "");
  EXPECT_EQ(pref.readItem("B", "key"), "6");
}
} // namespace

namespace {

// Gives the text stored in the link, unresolved, so a relative link rewritten as an absolute one
// would be noticed. The result is empty for a path that is no link. readlink puts no zero byte at
// the end, hence the explicit length.
QString Readlink(const QString& path) {
  char buffer[4096];
  const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
  return n < 0 ? QString() : QFile::decodeName(QByteArray(buffer, int(n)));
}

// The link's old place is cleared first because symlink fails where something already stands. The
// target is stored as given: it need not exist, and a relative one is resolved from the folder of
// the link.
void Symlink(const QString& target, const QString& link) {
  QDir().mkpath(QFileInfo(link).absolutePath());
  QFile::remove(link);
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
            0)
      << link.toStdString();
}

// A folder beside the preferences folder, as a dotfile manager keeps one.
QString Elsewhere(const QString& name = {}) {
  // The folder is a sibling of the preferences folder, which is why links in the latter can reach
  // it as "../link-targets/". It is created at each call, even if only a path is wanted.
  const QString folder =
      QDir::cleanPath(prefFileItem::PreferencesFolder() + QStringLiteral("/../link-targets"));
  QDir().mkpath(folder);
  return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

// The temporaries a save left in the preferences folder and beside the targets.
QStringList Leftovers() {
  // Both folders are searched because, with a link, a temporary file could be left beside the
  // target as well as beside the link.
  QStringList found;
  for (const QString& folder : {prefFileItem::PreferencesFolder(), Elsewhere()})
    for (const QString& name :
         QDir(folder).entryList({QStringLiteral("*") + prefFileItem::SaveSuffix() + "*"},
                                QDir::Files | QDir::Hidden | QDir::System))
      found << QDir(folder).filePath(name);
  return found;
}

} // namespace

// A preferences file that is a symbolic link (a dotfile manager's): the save
// replaces what the link leads to, and the link stays.
TEST(PrefFileItem, ASaveThroughASymbolicLinkWritesItsTargetAndKeepsTheLink) {
  const QString name = QStringLiteral("linked.prefs");
  const QString path = PrefPath(name);
  struct Case {
    const char* what;
    QString target;           // the file that holds the text
    // The chained case runs from the path to "hop1" in the same folder, on to "hop2" in the other
    // folder by its full path, and from there to "chained.prefs". That last relative step has to
    // be resolved from the folder of hop2; taken from the preferences folder it would lead to a
    // file that is not there.
    QList<QStringList> links; // each link made: what it holds, where it stands
  } cases[] = {
      {"relative", Elsewhere("relative.prefs"), {{"../link-targets/relative.prefs", path}}},
      {"absolute", Elsewhere("absolute.prefs"), {{Elsewhere("absolute.prefs"), path}}},
      {"chained, relative then absolute then relative",
       Elsewhere("chained.prefs"),
       {{"chained.prefs", Elsewhere("hop2")},
        {Elsewhere("hop2"), PrefPath("hop1")},
        {"hop1", path}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(c.target, testsupport::ReadFile(testsupport::FixturePath("prefs/saved.prefs")));
    // Group read is added so that the mode differs from a plain owner-only file, and the check
    // after the save can tell that the target's mode was carried over.
    ASSERT_TRUE(QFile::setPermissions(c.target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup));
    for (const QStringList& link : c.links) Symlink(link[0], link[1]);
    prefFileItem pref;
    ASSERT_EQ(pref.getText(name), 0);
    EXPECT_EQ(pref.readItem("City0", "Top"), QStringLiteral("40"));
    pref.writeItem("City0", "Top", "41");
    testsupport::ClearLog();
    ASSERT_TRUE(pref.putText()) << testsupport::LogContents().toStdString();
    EXPECT_TRUE(pref.saved);
    for (const QStringList& link : c.links) {
      EXPECT_TRUE(QFileInfo(link[1]).isSymLink()) << link[1].toStdString();
      // It is not enough that a link still stands there: its stored text must be the same,
      // relative or absolute as it was made.
      EXPECT_EQ(Readlink(link[1]).toStdString(), link[0].toStdString());
    }
    EXPECT_FALSE(QFileInfo(c.target).isSymLink());
    EXPECT_EQ(testsupport::ReadFile(c.target), (pref.fileText + "\r").toUtf8());
    EXPECT_EQ(QFile::permissions(c.target) & QFileDevice::Permissions(0x7077),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
    prefFileItem again;
    ASSERT_EQ(again.getText(name), 0);
    EXPECT_EQ(again.readItem("City0", "Top"), QStringLiteral("41"));
    for (const QStringList& link : c.links) QFile::remove(link[1]);
  }
}

// What stands at the path when the save comes decides: a path that cannot
// take the file is logged with its reason and nothing changes anywhere.
TEST(PrefFileItem, APathThatCannotBeSavedIsLoggedAndLeftAsItWas) {
  const QString name = QStringLiteral("obstacle.prefs");
  const QString path = PrefPath(name);
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"a link to nowhere", [&] { Symlink("../link-targets/missing.prefs", path); },
       "link to nowhere"},
      {"a link that leads round in a circle",
       [&] {
         Symlink(Elsewhere("loop"), path);
         Symlink(path, Elsewhere("loop"));
       },
       "link to nowhere"},
      {"a folder",
       [&] {
         QDir().mkpath(path);
         WriteBytes(path + "/inside", "kept");
       },
       "is a folder"},
      {"a link to a folder", [&] { Symlink(Elsewhere(), path); }, "is a folder"},
      {"a link to a read-only file",
       [&] {
         WriteBytes(Elsewhere("readonly.prefs"), "[System]\rCityCount=0\r\r");
         QFile::setPermissions(Elsewhere("readonly.prefs"), QFileDevice::ReadOwner);
         Symlink(Elsewhere("readonly.prefs"), path);
       },
       "the file is read-only"},
  };
  // Everything the case's path and the folder of targets hold.
  const auto snapshot = [&] {
    // One string for each entry, with its path, link text, inode number and content. A file
    // replaced by an equal copy therefore shows up too. `path` is listed as a folder of its own to
    // catch what is inside when the case puts a folder there. The result is sorted because a
    // folder is not listed in a fixed order.
    QStringList seen;
    for (const QString& folder : {prefFileItem::PreferencesFolder(), Elsewhere(), path}) {
      QDirIterator it(folder,
                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
      while (it.hasNext()) {
        const QFileInfo f(it.next());
        seen << f.absoluteFilePath() + u' ' + Readlink(f.absoluteFilePath()) + u' ' +
                    QString::number(Inode(f.absoluteFilePath())) + u' ' +
                    QString::fromLatin1(testsupport::ReadFile(f.absoluteFilePath()).toHex());
      }
    }
    seen.sort();
    return seen;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefFileItem pref;
    QFile::remove(path);
    // Binds the object while the path is still free. The file is then taken away and the obstacle
    // put in its place, so it is the save, not the load, that meets it.
    ASSERT_EQ(pref.getText(name), 1);
    QFile::remove(path);
    c.make();
    pref.writeItem("System", "A", "1");
    const QStringList before = snapshot();
    testsupport::ClearLog();
    EXPECT_FALSE(pref.putText());
    EXPECT_FALSE(pref.saved);
    EXPECT_EQ(snapshot().join(u'\n').toStdString(), before.join(u'\n').toStdString());
    const QString log = testsupport::LogContents();
    EXPECT_TRUE(
        log.contains(QStringLiteral("Preferences file not saved: ") + path + ": " + c.reason))
        << log.toStdString();
    // The reason is given to the program as well as to the log, so a caller can show it.
    EXPECT_TRUE(pref.saveError.contains(QString::fromLatin1(c.reason)))
        << pref.saveError.toStdString();
    EXPECT_EQ(pref.readItem("System", "A"), QStringLiteral("1"));
    QDir(path).removeRecursively();
    QFile::remove(path);
    // Makes the target writable again; otherwise WriteBytes could not open it when the test is run
    // again in the same folder.
    QFile::setPermissions(Elsewhere("readonly.prefs"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(Elsewhere("loop"));
  }
}

// A file that cannot be taken in is told with its reason in plain words; the
// path is left as it was, and nothing waits on it.
TEST(PrefFileItem, AFileThatCannotBeReadSaysWhy) {
  const QString name = QStringLiteral("unreadable.prefs");
  const QString path = PrefPath(name);
  struct Case {
    const char* what;
    std::function<bool()> make; // false: the case cannot be made here
    const char* reason;
  } cases[] = {
      {"a folder",
       [&] {
         WriteBytes(path + "/inside", "kept");
         return true;
       },
       "is a folder"},
      {"a link to nowhere",
       [&] {
         Symlink("../link-targets/missing.prefs", path);
         return true;
       },
       "link to nowhere"},
      {"a link that leads round in a circle",
       [&] {
         Symlink(Elsewhere("loop"), path);
         Symlink(path, Elsewhere("loop"));
         return true;
       },
       "link to nowhere"},
      {"a named pipe, which would wait for a writer",
       [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
       "not a preferences file"},
      {"a file its owner may not read",
       [&] {
         WriteBytes(path, "[System]\rCityCount=0\r\r");
         QFile::setPermissions(path, QFileDevice::WriteOwner);
         // The superuser reads it all the same.
         return ::geteuid() != 0;
       },
       "permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(path).removeRecursively();
    QFile::remove(path);
    if (!c.make()) continue;
    const QString linkBefore = Readlink(path);
    const bool wasDir = QFileInfo(path).isDir();
    prefFileItem pref;
    // Another kind of exception is not caught here and fails the test, so the store must report
    // each of these cases as Unusable.
    try {
      pref.getText(name);
      ADD_FAILURE() << "read";
    } catch (const prefFileItem::Unusable& e) {
      EXPECT_EQ(e.Path, path);
      EXPECT_EQ(e.Reason, QString::fromLatin1(c.reason));
      // Set in all these cases, as something does stand at the path, even if it is only a link
      // that leads nowhere.
      EXPECT_TRUE(e.Standing);
    }
    // The object stays bound to the path although the load failed.
    EXPECT_EQ(pref.fileInfo, path);
    EXPECT_EQ(Readlink(path), linkBefore);
    EXPECT_EQ(QFileInfo(path).isDir(), wasDir);
    // A missing file is normally created by getText. A link to nowhere must not be treated as
    // that, or the load would create the target through the link.
    EXPECT_FALSE(QFileInfo::exists(Elsewhere("missing.prefs")));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QDir(path).removeRecursively();
    QFile::remove(path);
    QFile::remove(Elsewhere("loop"));
  }
}

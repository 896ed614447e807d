/*
 * Checks where sound files are looked for, how they are listed and which one is played for a
 * search text. The fixture points the XDG variables at a temporary folder, tests put empty files
 * there, and a hook on the fake shell records each path that would be played. Folder order matters
 * throughout, since it decides both the listing and the match.
 */
#include "city/SystemSounds.h"

#include "FakeShell.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Private sound folders: $XDG_DATA_HOME and two $XDG_DATA_DIRS entries.
class SystemSoundsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // The environment belongs to the whole process, so the old values are kept here and put back
    // in TearDown.
    m_savedHome = qgetenv("XDG_DATA_HOME");
    m_savedDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", path(QStringLiteral("home")).toUtf8());
    qputenv(
        "XDG_DATA_DIRS",
        (path(QStringLiteral("one")) + QLatin1Char(':') + path(QStringLiteral("two"))).toUtf8());
    // The hook only records the path, so no sound is heard and empty files are enough.
    shell.on.PlaySoundFile = [this](const QString& p) { m_played.append(p); };
    // Several tests expect an empty log at their end, so entries from earlier tests must go first.
    testsupport::ClearLog();
  }
  void TearDown() override {
    qputenv("XDG_DATA_HOME", m_savedHome);
    qputenv("XDG_DATA_DIRS", m_savedDirs);
  }
  QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
  // Makes an (empty) file under the private folder.
  QString file(const QString& relative) {
    const QString p = path(relative);
    // Opening a file for writing does not create its parent folders, so they are made first.
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return p;
  }
  QStringList played(const QString& name) {
    // Clearing first makes the result hold just the paths of this one call, so a test can ask
    // several times.
    m_played.clear();
    SystemSounds::PlayASound(name);
    return m_played;
  }

  FakeShell shell;
  QTemporaryDir m_dir;
  QByteArray m_savedHome, m_savedDirs;
  QStringList m_played;
};

} // namespace

TEST_F(SystemSoundsTest, FoldersInSearchOrder) {
  EXPECT_EQ(SystemSounds::SoundFolders(),
            (QStringList{path(QStringLiteral("home/sounds")), path(QStringLiteral("one/sounds")),
                         path(QStringLiteral("two/sounds"))}));
  // A relative home path is ignored and an empty list counts as unset, so both fall back to the
  // defaults of the XDG standard.
  qputenv("XDG_DATA_HOME", "relative/home");
  qputenv("XDG_DATA_DIRS", "");
  EXPECT_EQ(SystemSounds::SoundFolders(),
            (QStringList{QDir::homePath() + QStringLiteral("/.local/share/sounds"),
                         QStringLiteral("/usr/local/share/sounds"),
                         QStringLiteral("/usr/share/sounds")}));
}

TEST_F(SystemSoundsTest, WalkIsDepthFirstInNameOrderFolderByFolder) {
  const QString a = file(QStringLiteral("home/sounds/a-pop.oga"));
  const QString b = file(QStringLiteral("home/sounds/B/zz-pop.wav"));
  const QString c = file(QStringLiteral("home/sounds/c-pop.FLAC"));
  file(QStringLiteral("home/sounds/pop.txt"));
  file(QStringLiteral("home/sounds/.pop.wav"));
  const QString d = file(QStringLiteral("one/sounds/Pop.wav"));
  const QString e = file(QStringLiteral("two/sounds/stereo/pop.mp3"));
  // Names sort without regard to case and folders take their place among the files: "B" comes
  // between "a-pop" and "c-pop", where plain byte order would put it first. Text files and hidden
  // files are left out.
  EXPECT_EQ(SystemSounds::SoundFiles(), (QStringList{a, b, c, d, e}));
  // "Pop" and "pop" count as one name, and the spelling found first is kept, so five files give
  // four names.
  EXPECT_EQ(SystemSounds::SoundNames(),
            (QStringList{QStringLiteral("a-pop"), QStringLiteral("zz-pop"), QStringLiteral("c-pop"),
                         QStringLiteral("Pop")}));
}

TEST_F(SystemSoundsTest, FirstMatchingSoundInFolderOrderPlaysAlone) {
  // A folder or a file that is no sound is passed over, however it is named.
  QDir().mkpath(path(QStringLiteral("home/sounds/pop folder")));
  file(QStringLiteral("home/sounds/pop notes.txt"));
  const QString first = file(QStringLiteral("one/sounds/Pop.wav"));
  file(QStringLiteral("one/sounds/popcorn.aiff"));
  file(QStringLiteral("two/sounds/pop.ogg"));
  // The text may match any part of a name in any letter case, so all three sound files fit "pop",
  // but only the first in search order plays.
  EXPECT_EQ(played(QStringLiteral("pop")), QStringList{first});
  EXPECT_EQ(played(QStringLiteral("CORN")),
            QStringList{path(QStringLiteral("one/sounds/popcorn.aiff"))});
  // A search text is never a path.
  EXPECT_TRUE(played(QStringLiteral("sounds/Pop.wav")).isEmpty());
  for (const QString& nothing :
       {QStringLiteral("None"), QStringLiteral("none"), QString(), QStringLiteral("glass")})
    EXPECT_TRUE(played(nothing).isEmpty()) << nothing.toStdString();
  // A file named with "none" is still not played for "None".
  file(QStringLiteral("two/sounds/nonesuch.wav"));
  EXPECT_TRUE(played(QStringLiteral("None")).isEmpty());
  EXPECT_TRUE(testsupport::LogContents().isEmpty());
}

TEST_F(SystemSoundsTest, MissingFoldersAndLinkLoopsEndQuietly) {
  EXPECT_TRUE(SystemSounds::SoundFiles().isEmpty());
  EXPECT_TRUE(played(QStringLiteral("pop")).isEmpty());
  const QString pop = file(QStringLiteral("home/sounds/x/pop.wav"));
  // The link leads back to a folder above it. A walk that followed it would find pop.wav again
  // under x/loop/x and so on without end.
  ASSERT_TRUE(
      QFile::link(path(QStringLiteral("home/sounds")), path(QStringLiteral("home/sounds/x/loop"))));
  EXPECT_EQ(SystemSounds::SoundFiles(), QStringList{pop});
  EXPECT_EQ(played(QStringLiteral("POP")), QStringList{pop});
  EXPECT_TRUE(testsupport::LogContents().isEmpty());
  // No hook installed: nothing happens.
  shell.on.PlaySoundFile = nullptr;
  // There is nothing to compare here; the test passes if the call returns without calling the
  // empty hook.
  SystemSounds::PlayASound(QStringLiteral("pop"));
}

TEST(SystemSoundsNames, SoundEndings) {
  // Only the last ending counts, in any letter case, and something must stand before it: "b.c.ogg"
  // is a sound, while "a.wav.txt" and ".wav" are not.
  for (const char* yes : {"a.wav", "a.OGA", "b.c.ogg", "x.flac", "x.mp3", "Glass.aiff"})
    EXPECT_TRUE(SystemSounds::IsSoundFileName(QString::fromLatin1(yes))) << yes;
  for (const char* no : {"wav", ".wav", "a.wav.txt", "a.aif", "a.mp4", "a.", ""})
    EXPECT_FALSE(SystemSounds::IsSoundFileName(QString::fromLatin1(no))) << no;
}

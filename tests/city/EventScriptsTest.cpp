/*
 * Checks how a city's change flags, scripts and sounds turn into one Decision, and how that
 * Decision is carried out. The table tests build a Slots value, pass it through CheckScripts and
 * compare the result as text, without running anything. The PerformTest cases hand a Decision to
 * Perform with real scripts and sound files in a temporary folder, then look at marker files,
 * recorded sounds and the log. That fixture changes the environment and the scripts folder for the
 * whole process, so TearDown has to put them back.
 */
#include "city/EventScripts.h"

#include "FakeShell.h"
#include "TestSupport.h"
#include "UserScriptFiles.h"
#include "app/GlobalStuff.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

using EventScripts::Decision;

namespace {

// A city's nine slots. Scripts are named after their slot ("s0" ... "s8"),
// sounds likewise ("snd0" ... "snd8"); every other sound is "None".
struct Slots {
  // Going by the cases below, slot 0 is Update Complete, 1 Any Change, 2 Current Conditions, 3
  // Forecast, 4 Any Alert, and 5 to 8 are single alerts, 7 being tornado. The four arrays share
  // this index.
  std::array<QString, 9> name;
  // True is a ticked box: the script then waits for a change. With a clear box, slot 3 runs even
  // when the forecast is unchanged.
  std::array<bool, 9> mode{};
  std::array<bool, 9> change{};
  std::array<QString, 9> sound;

  Slots() { sound.fill(QStringLiteral("None")); }
  // The setters return the object itself so calls can be chained on a temporary; the result must
  // be copied before the statement ends.
  Slots& script(int k, bool box = false) {
    name[k] = QStringLiteral("s%1").arg(k);
    mode[k] = box;
    return *this;
  }
  Slots& snd(int k) {
    sound[k] = QStringLiteral("snd%1").arg(k);
    return *this;
  }
  Slots& changed(std::initializer_list<int> ks) {
    for (int k : ks) change[k] = true;
    return *this;
  }
  Decision decide() const { return EventScripts::CheckScripts(name, mode, change, sound); }
};

// Gives one comparable line, such as "scripts [s1] sound [snd1] first", where "first" means the
// sound precedes the scripts.
QString describe(const Decision& d) {
  return QStringLiteral("scripts [") + d.Scripts.join(QLatin1Char(' ')) +
         QStringLiteral("] sound [") + d.Sound + QStringLiteral("]") +
         (d.SoundBeforeScripts ? QStringLiteral(" first") : QString());
}

} // namespace

// At most one sound is chosen. After any change snd1 wins and plays first; otherwise a changed
// forecast's sound comes before Any Alert's, that before the single alerts in slot order, and snd0
// is the fallback. With flags 3 and 5 set, snd3 beats snd4. A script in slot 1 or 4 can silence
// the others: s4 with a clear box leaves snd7 unplayed although flag 7 is set.
TEST(EventScriptsTest, DecisionTable) {
  struct Case {
    const char* what;
    Slots slots;
    const char* expected;
  };
  // A slot 1 script stands alone: it runs after a change, and without one nothing runs, not even
  // s0. A slot 4 script with a clear box also displaces the rest, but with a ticked box it joins
  // them, so flags 2 and 6 give s2 and s4. Update Complete's script runs only when no other script
  // is chosen.
  const Case cases[] = {
      {"nothing set", Slots().changed({2, 3, 5, 6, 7, 8}), "scripts [] sound []"},
      {"only Update Complete, no change", Slots().script(0), "scripts [s0] sound []"},
      {"only Update Complete, a change", Slots().script(0).changed({3}), "scripts [s0] sound []"},
      {"Update Complete and Forecast, box clear", Slots().script(0).script(3),
       "scripts [s3] sound []"},
      {"box ticked, forecast unchanged", Slots().script(0).script(3, true).changed({2}),
       "scripts [s0] sound []"},
      {"box ticked, forecast changed", Slots().script(0).script(3, true).changed({3}),
       "scripts [s3] sound []"},
      {"Any Change script, no change", Slots().script(1).script(0).snd(0), "scripts [] sound []"},
      {"Any Change script after flag 2", Slots().script(1).script(0).script(2).changed({2}),
       "scripts [s1] sound []"},
      {"Any Change script after flag 8", Slots().script(1).script(8).snd(8).snd(0).changed({8}),
       "scripts [s1] sound []"},
      {"Any Change script with its sound", Slots().script(1).snd(1).snd(3).changed({5}),
       "scripts [s1] sound [snd1] first"},
      {"Any Alert script, box clear, no change", Slots().script(4).script(0).script(7).snd(0),
       "scripts [s4] sound []"},
      {"Any Alert script, box clear, tornado changed",
       Slots().script(4).script(0).script(7).snd(7).changed({7}), "scripts [s4] sound []"},
      {"Any Alert script, box ticked, no alert", Slots().script(4, true).script(2).changed({2}),
       "scripts [s2] sound []"},
      {"Any Alert script, box ticked, alert", Slots().script(4, true).script(2).changed({2, 6}),
       "scripts [s2 s4] sound []"},
      {"Any Alert script with the Any Change sound", Slots().script(4).snd(1).changed({6}),
       "scripts [s4] sound [snd1] first"},
      {"alert slots in order, Update Complete not",
       Slots().script(0).script(8).script(5).script(6, true), "scripts [s5 s8] sound []"},
      {"Any Change sound, forecast changed", Slots().snd(1).snd(3).snd(0).changed({3}),
       "scripts [] sound [snd1] first"},
      {"Any Change sound, nothing changed", Slots().snd(1).snd(0), "scripts [] sound [snd0]"},
      {"Update Complete and tornado sounds, tornado changed", Slots().snd(0).snd(7).changed({7}),
       "scripts [] sound [snd7]"},
      {"tornado sound None, Any Alert None", Slots().snd(0).changed({7}),
       "scripts [] sound [snd0]"},
      {"Any Alert sound on an alert", Slots().snd(4).snd(5).changed({5}),
       "scripts [] sound [snd4]"},
      {"Any Alert sound without an alert", Slots().snd(4).snd(0).changed({3}),
       "scripts [] sound [snd0]"},
      {"forecast sound before the Any Alert sound", Slots().snd(3).snd(4).changed({3, 5}),
       "scripts [] sound [snd3]"},
      {"Current Conditions sound, flag 2 false", Slots().snd(2).changed({3}),
       "scripts [] sound []"},
      {"Current Conditions sound, flag 2 true", Slots().snd(2).changed({2}),
       "scripts [] sound [snd2]"},
      {"first alert slot in order plays", Slots().snd(8).snd(6).changed({6, 8}),
       "scripts [] sound [snd6]"},
      {"no change, only Update Complete sound", Slots().snd(0), "scripts [] sound [snd0]"},
      {"scripts and a sound", Slots().script(3).snd(3).changed({3}), "scripts [s3] sound [snd3]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(describe(c.slots.decide()), QString::fromLatin1(c.expected)) << c.what;
}

TEST(EventScriptsTest, FlagsOfSlotsZeroOneAndFourChangeNothing) {
  // Each base would show a stray flag: here the ticked s2 and s5 stay out and snd4 stays silent,
  // and in the other two bases s4, s1 or snd1 would appear if flags 0, 1 or 4 counted as a change.
  Slots rich = Slots().script(0).script(2, true).script(5, true).snd(0).snd(4).snd(2);
  for (const Slots& base : {rich, Slots().script(4, true).snd(1), Slots().script(1).snd(1)}) {
    Slots flagged = base;
    flagged.changed({0, 1, 4});
    EXPECT_EQ(describe(flagged.decide()), describe(base.decide()));
  }
}

TEST(EventScriptsTest, EmptyAndNoneSoundsCountAsUnset) {
  EXPECT_FALSE(EventScripts::SoundIsSet(QStringLiteral("None")));
  EXPECT_FALSE(EventScripts::SoundIsSet(QStringLiteral("NONE")));
  EXPECT_FALSE(EventScripts::SoundIsSet(QString()));
  EXPECT_TRUE(EventScripts::SoundIsSet(QStringLiteral("Glass")));
  // Flag 7 is a change, so snd1 and then snd7 would be due; both are unset here, one by "none" and
  // one by an empty string, and the choice falls through to snd0.
  Slots s = Slots().snd(0).changed({7});
  s.sound[7] = QString();
  s.sound[1] = QStringLiteral("none");
  EXPECT_EQ(s.decide().Sound, QStringLiteral("snd0"));
}

namespace {

// Real scripts s0 ... s8 in a private Scripts folder, each creating its own
// marker, and empty sound files snd0.wav ... snd8.wav in a private sound
// folder, played through a recording hook.
class PerformTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    GlobalStuff::ScriptsFI = m_dir.path() + QStringLiteral("/Scripts");
    m_markers = m_dir.path() + QStringLiteral("/markers");
    QDir().mkpath(m_markers);
    for (int k = 0; k < 9; ++k)
      ASSERT_TRUE(testsupport::WriteMarkerScript(GlobalStuff::ScriptsFI,
                                                 QStringLiteral("s%1").arg(k), marker(k)));
    const QString sounds = m_dir.path() + QStringLiteral("/sounds");
    QDir().mkpath(sounds);
    for (int k = 0; k < 9; ++k) {
      QFile f(sounds + QStringLiteral("/snd%1.wav").arg(k));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    m_savedHome = qgetenv("XDG_DATA_HOME");
    m_savedDirs = qgetenv("XDG_DATA_DIRS");
    // Sound names are looked up below these folders, so "snd7" resolves to sounds/snd7.wav here,
    // and the second variable names a folder that is not created, which keeps installed sounds
    // out.
    qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
    qputenv("XDG_DATA_DIRS", (m_dir.path() + QStringLiteral("/none")).toUtf8());
    testsupport::ClearLog();
    shell.on.PlaySoundFile = [this](const QString& path) {
      // A refused script leaves its log line: whether it is there yet tells
      // whether the sound came before or after the scripts.
      m_played.append({QFileInfo(path).fileName(),
                       testsupport::LogContents().contains(QStringLiteral("RunScript"))});
    };
  }
  void TearDown() override {
    GlobalStuff::ScriptsFI.clear();
    qputenv("XDG_DATA_HOME", m_savedHome);
    qputenv("XDG_DATA_DIRS", m_savedDirs);
  }
  QString marker(int k) const { return m_markers + QStringLiteral("/ran%1").arg(k); }
  // Takes away the execute permission, so the script is refused and leaves a log line instead of a
  // marker.
  void refuse(int k) {
    QFile::setPermissions(GlobalStuff::ScriptsFI + QStringLiteral("/s%1").arg(k),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }

  FakeShell shell;
  QTemporaryDir m_dir;
  QString m_markers;
  QByteArray m_savedHome, m_savedDirs;
  // The file name of each sound played, and whether the log already mentioned RunScript at that
  // moment.
  QList<std::pair<QString, bool>> m_played;
};

} // namespace

TEST_F(PerformTest, RunsTheDecidedScriptsAndPlaysTheOneSound) {
  // Only flag 7 is set: s3 has a ticked box and drops out, s0 yields to s7, and snd7 beats snd0.
  const Decision d =
      Slots().script(0).script(3, true).script(7).snd(7).snd(0).changed({7}).decide();
  ASSERT_EQ(d.Scripts, (QStringList{QStringLiteral("s7")}));
  EventScripts::Perform(d);
  EXPECT_TRUE(testsupport::WaitForFile(marker(7)));
  ASSERT_EQ(m_played.size(), 1);
  EXPECT_EQ(m_played[0].first, QStringLiteral("snd7.wav"));
  // The scripts that were not decided leave no marker.
  QThread::msleep(200);
  for (int k : {0, 3}) EXPECT_FALSE(QFile::exists(marker(k))) << k;
}

TEST_F(PerformTest, AnyChangeSoundBeforeTheScriptsEveryOtherSoundAfter) {
  refuse(1);
  refuse(3);
  EventScripts::Perform(Slots().script(1).snd(1).changed({2}).decide());
  // Without this, the line left by refusing s1 would make the second sound look as if it came
  // after its script.
  testsupport::ClearLog();
  EventScripts::Perform(Slots().script(3).snd(3).changed({3}).decide());
  ASSERT_EQ(m_played.size(), 2);
  EXPECT_EQ(m_played[0], std::make_pair(QStringLiteral("snd1.wav"), false));
  EXPECT_EQ(m_played[1], std::make_pair(QStringLiteral("snd3.wav"), true));
}

TEST_F(PerformTest, NothingDecidedDoesNothing) {
  // Flags alone choose nothing when no script is named and every sound is "None", so even the log
  // must stay empty.
  EventScripts::Perform(Slots().changed({2, 3, 5}).decide());
  EXPECT_TRUE(m_played.isEmpty());
  EXPECT_TRUE(testsupport::LogContents().isEmpty());
}

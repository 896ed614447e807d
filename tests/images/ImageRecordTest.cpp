// The image record's radar address, the satellite page's picture address and
// the mosaic loops' addresses: pure rules, no network.

#include "TestSupport.h"
#include "app/ServiceHosts.h"
#include "images/ImageAnimationHTTPSock.h"
#include "images/SatellitePage.h"
#include "images/SatelliteQuery.h"
#include "images/cImage.h"

#include <gtest/gtest.h>

namespace {

// Puts known hosts in the global settings for one test and restores the earlier ones afterwards.
// The aliases below reuse it under separate suite names, so each group of tests reports under the
// function it covers.
class HostsFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // Saved before the test hosts are written, since TearDown has nothing else to restore from.
    m_regional = GlobalStuff::RegionalHost;
    m_satellite = GlobalStuff::SatelliteHost;
    GlobalStuff::RegionalHost = QStringLiteral("radar.test");
    // Carries a port to show that the host setting goes into the address whole.
    GlobalStuff::SatelliteHost = QStringLiteral("sat.test:8080");
    testsupport::ClearLog();
  }
  void TearDown() override {
    GlobalStuff::RegionalHost = m_regional;
    GlobalStuff::SatelliteHost = m_satellite;
  }
  QString m_regional, m_satellite;
};

using MakeRadarFileCode = HostsFixture;
using SatellitePictureAddress = HostsFixture;
using RadarGIFAddress = HostsFixture;

// Runs one code through a fresh record and returns the address it ends up with.
QString UrlOf(const QString& code) {
  cImage image;
  image.RadarCode = code;
  // A leftover value shows that a refused code clears the address instead of leaving the old one.
  image.URL = QStringLiteral("stale");
  image.MakeRadarFileCode();
  return image.URL;
}

} // namespace

TEST_F(MakeRadarFileCode, EveryMosaicCodeInAnyCaseGivesItsStill) {
  // Mosaic codes are matched whole and in any case; each has its own file name, which can't be
  // derived from the code.
  const struct {
    const char* code;
    const char* file;
  } rows[] = {
      {"NATL", "latest_Small.gif"}, {"natl", "latest_Small.gif"}, {"PACN", "pacnorthwest.gif"},
      {"NROC", "northrockies.gif"}, {"UMIS", "uppermissvly.gif"}, {"CGRL", "centgrtlakes.gif"},
      {"NESM", "northeast.gif"},    {"SESM", "southeast.gif"},    {"SMIS", "southmissvly.gif"},
      {"SPLA", "southplains.gif"},  {"sPlA", "southplains.gif"},  {"SROC", "southrockies.gif"},
      {"PACS", "pacsouthwest.gif"}};
  for (const auto& row : rows)
    EXPECT_EQ(UrlOf(QString::fromLatin1(row.code)),
              QStringLiteral("radar.test/ridge/Conus/RadarImg/") + QLatin1String(row.file))
        << row.code;
}

TEST_F(MakeRadarFileCode, AnyOtherCodeIsASiteWithoutScheme) {
  // A four-letter code loses its first letter, whatever it is: KGRR gives GRR and PHKI gives HKI.
  // Shorter codes are kept and put in upper case, and an empty code still gives an address, with
  // nothing before "_0.png".
  const struct {
    const char* code;
    const char* url;
  } rows[] = {
      {"KGRR", "radar.test/ridge/lite/N0R/GRR_0.png"},
      {"grr", "radar.test/ridge/lite/N0R/GRR_0.png"},
      {"XY", "radar.test/ridge/lite/N0R/XY_0.png"},
      {"", "radar.test/ridge/lite/N0R/_0.png"},
      // Not mosaics: the two single sites outside the mainland play their own.
      {"PHKI", "radar.test/ridge/lite/N0R/HKI_0.png"},
      {"TJUA", "radar.test/ridge/lite/N0R/JUA_0.png"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(UrlOf(QString::fromLatin1(row.code)), QString::fromLatin1(row.url)) << row.code;
}

TEST_F(MakeRadarFileCode, ACodeThatIsNoPlainNameGivesNoAddressAndIsLogged) {
  // Slashes, backslashes, dots, spaces, percent and question marks would change the meaning of the
  // address the code is pasted into, so the code is refused rather than escaped.
  for (const char* code : {"../x", "a/b", ".x", "K GR", "K%2F", "KGRR?x=1", "ab\\c"}) {
    // Cleared for each code, so every refusal has to write its own log entry.
    testsupport::ClearLog();
    EXPECT_EQ(UrlOf(QString::fromLatin1(code)), QString()) << code;
    EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("Radar code refused"))) << code;
  }
  // A hyphen is allowed, and the leading K stays because the code has only three characters.
  EXPECT_EQ(ImageCodes::SiteOf(QStringLiteral("k-x")), QStringLiteral("K-X"));
}

TEST_F(RadarGIFAddress, MosaicLoopsIgnoringCaseAndTheNationalLoopOtherwise) {
  // Unlike the still address, a code that is no mosaic, even a site such as KLOT, gets the
  // national loop. These addresses also carry the scheme, which the stills leave out.
  const struct {
    const char* code;
    const char* file;
  } rows[] = {{"SPLA", "southplains_loop.gif"},  {"spla", "southplains_loop.gif"},
              {"NATL", "NatLoop_Small.gif"},     {"", "NatLoop_Small.gif"},
              {"ZZZZ", "NatLoop_Small.gif"},     {"KLOT", "NatLoop_Small.gif"},
              {"pacn", "pacnorthwest_loop.gif"}, {"NROC", "northrockies_loop.gif"},
              {"UMIS", "uppermissvly_loop.gif"}, {"CGRL", "centgrtlakes_loop.gif"},
              {"NESM", "northeast_loop.gif"},    {"SESM", "southeast_loop.gif"},
              {"SMIS", "southmissvly_loop.gif"}, {"SROC", "southrockies_loop.gif"},
              {"PACS", "pacsouthwest_loop.gif"}};
  for (const auto& row : rows)
    EXPECT_EQ(ImageAnimationHTTPSock::RadarGIFAddress(QString::fromLatin1(row.code)),
              QStringLiteral("http://radar.test/ridge/Conus/Loop/") + QLatin1String(row.file))
        << row.code;
}

TEST_F(SatellitePictureAddress, PathAfterTheQuoteThroughJpgOnTheSettingsHost) {
  const struct {
    // The address starts after the quote and runs through the first ".jpg" in any case, so a quote
    // inside it is encoded as %22 instead of ending it. A valid escape such as %41 is kept, while
    // the percent sign in "%zz" becomes %25.
    const char* page;
    // Refused are addresses that don't start with a single slash, or that contain an at sign,
    // space, backslash or control character. Joined to the host, a leading "@" would turn the
    // configured host into the user part of the address and name another host.
    const char* address; // nullptr: refused
  } rows[] = {
      {"<IMG SRC=\"/sat/a.JPG\">", "http://sat.test:8080/sat/a.jpg"},
      {"x\r<img src=\"/goes/abc123.jpg\" width=3>", "http://sat.test:8080/goes/abc123.jpg"},
      {"<IMG SRC='/a/b.jpeg'>", nullptr}, // ".jpe" is no ".jpg"
      // The first ".jpg" after the address's start ends it.
      {"<IMG SRC=\"/x.jpg.jpg\">", "http://sat.test:8080/x.jpg"},
      // Characters outside a path's set are percent-encoded.
      {"<IMG SRC=\"/a\"b<c>%41%zz.jpg\">", "http://sat.test:8080/a%22b%3Cc%3E%41%25zz.jpg"},
      {"<IMG SRC=\"/a?b#c.jpg\">", "http://sat.test:8080/a%3Fb%23c.jpg"},
      {"<IMG SRC=\"/caf\xc3\xa9.jpg\">", "http://sat.test:8080/caf%C3%A9.jpg"},
      {"no picture here", nullptr},
      {"<IMG SRC=\"/sat/a.png\">", nullptr},
      {"<IMG SRC=\"@evil.example/x.jpg\">", nullptr},
      {"<IMG SRC=\"/a@evil.example/x.jpg\">", nullptr},
      {"<IMG SRC=\"//evil.example/x.jpg\">", nullptr},
      {"<IMG SRC=\"http://evil.example/x.jpg\">", nullptr},
      {"<IMG SRC=\"/a b.jpg\">", nullptr},
      {"<IMG SRC=\"/a\\b.jpg\">", nullptr},
      {"<IMG SRC=\"/a\tb.jpg\">", nullptr},
      {"<IMG SRC=\"/a\rb.jpg\">", nullptr},
      {"<IMG SRC=", nullptr},
      {"<IMG SRC=\"", nullptr},
      {"IMG SRC=\".jpg", nullptr},
  };
  for (const auto& row : rows) {
    const std::optional<QString> got = SatellitePage::PictureAddress(QString::fromUtf8(row.page));
    // The placeholder text lets an unexpected refusal fail with a readable message instead of
    // reading an empty optional. In the other branch the value is read only when the expectation
    // fails, which is when there is one.
    if (row.address)
      EXPECT_EQ(got.value_or(QStringLiteral("<refused>")), QString::fromUtf8(row.address))
          << row.page;
    else
      EXPECT_FALSE(got.has_value()) << row.page << " gave " << got->toStdString();
  }
}

TEST_F(SatellitePictureAddress, ARefusalIsLogged) {
  // The fixture has just cleared the log, so the entry found below comes from this call.
  EXPECT_FALSE(SatellitePage::PictureAddress(QStringLiteral("<IMG SRC=\"@h/x.jpg\">")));
  EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("Satellite page")));
}

TEST(ImageRecord, EveryRecordHoldsAnEmptySatInfoFromItsCreation) {
  cImage image;
  // Asserted first because the lines below go through the pointer; code using a new record may
  // rely on it being set, with empty fields.
  ASSERT_TRUE(image.ImageSatInfo);
  EXPECT_TRUE(image.ImageSatInfo->SatURL.isEmpty());
  EXPECT_TRUE(image.ImageSatInfo->SatSat.isEmpty());
}

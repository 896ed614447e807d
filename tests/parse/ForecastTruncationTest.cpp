// Every prefix of every fixture page through every reader and the kind
// decision: each returns (the sanitizers watch for bad reads), and a prefix
// without "</html>" never gives a forecast, so the city keeps its last one.

#include "ForecastTestPages.h"
#include "parse/ForecastPages.h"

#include <gtest/gtest.h>

using namespace ForecastPages;
using forecasttest::EchoIcon;

namespace {

TEST(ForecastTruncation, EveryPrefixOfEveryPageThroughEveryReader) {
  ForecastResult (*const readers[])(const QString&, const QString&, IconRule) = {
      ParseZONEFCST, ParseGRIDFCST, ParsePRINTFCST, ParseForignFCST, ParseUSForecast};
  for (const QString& name : forecasttest::AllPageNames()) {
    const QString page = forecasttest::Page(name.toLatin1().constData());
    ASSERT_FALSE(page.isEmpty()) << name.toStdString();
    for (qsizetype length = 0; length <= page.size(); ++length) {
      const QString prefix = page.left(length);
      const bool whole = prefix.contains(QStringLiteral("</html>"), Qt::CaseInsensitive);
      (void)DecidePageKind(prefix);
      (void)ParseCCPage(prefix);
      for (auto reader : readers) {
        const ForecastResult r = reader(prefix, QStringLiteral("No Code"), EchoIcon);
        if (!whole) {
          ASSERT_FALSE(r.GaveForecast) << name.toStdString() << " cut at " << length;
          ASSERT_TRUE(r.Periods.isEmpty());
        }
        ASSERT_EQ(r.GaveForecast, !r.Periods.isEmpty());
        ASSERT_EQ(r.GaveForecast, r.Reason.isEmpty());
      }
    }
  }
}

// The same cut-off pages with "</html>" put back: every marker is then open
// somewhere, and the readers still return with at most the periods the whole
// page gives.
TEST(ForecastTruncation, CutPagesClosedAgainGiveNoMorePeriodsThanTheWholePage) {
  const struct {
    const char* page;
    ForecastResult (*reader)(const QString&, const QString&, IconRule);
  } cases[] = {
      {"zone-table.html", ParseZONEFCST},    {"zone-strong.html", ParseZONEFCST},
      {"zone-no-table.html", ParseZONEFCST}, {"gridpoint.html", ParseGRIDFCST},
      {"printable.html", ParsePRINTFCST},    {"nonus.html", ParseForignFCST},
  };
  for (const auto& c : cases) {
    const QString page = forecasttest::Page(c.page);
    const qsizetype full = c.reader(page, {}, EchoIcon).Periods.size();
    ASSERT_GT(full, 0) << c.page;
    for (qsizetype length = 0; length < page.size(); ++length) {
      const ForecastResult r =
          c.reader(page.left(length) + QStringLiteral("</html>"), {}, EchoIcon);
      ASSERT_LE(r.Periods.size(), full) << c.page << " cut at " << length;
    }
  }
}

} // namespace

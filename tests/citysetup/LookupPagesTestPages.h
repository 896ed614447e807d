#pragma once
// The recorded-layout look-up pages, as the requests hand them on: bytes made
// text, line ends made CR.

#include "TestSupport.h"
#include "net/HttpRequest.h"
#include "platform/Text.h"

#include <QString>
#include <QStringList>

namespace lookuptest {

inline QString Page(const QString& name) {
  return txt::ToCR(
      net::PageText(testsupport::ReadFile(testsupport::FixturePath("lookup/" + name))));
}

inline QStringList AllPageNames() {
  return {QStringLiteral("us-single.html"),        QStringLiteral("us-several-form1.html"),
          QStringLiteral("us-several-form2.html"), QStringLiteral("us-error.html"),
          QStringLiteral("station.html"),          QStringLiteral("countries.html"),
          QStringLiteral("country.html"),          QStringLiteral("country-without-cities.html")};
}

inline const QString kForecastHost = QStringLiteral("127.0.0.1:8080/lookup/multi");

} // namespace lookuptest

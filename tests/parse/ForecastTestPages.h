#pragma once
// Shared by the forecast page tests: fixture pages as the download socket
// hands them over (line ends CR), and an icon rule that shows what it was
// asked.

#include "TestSupport.h"
#include "platform/Text.h"

#include <QString>
#include <QStringList>

namespace forecasttest {

inline QString Page(const char* name) {
  return txt::ToCR(QString::fromUtf8(
      testsupport::ReadFile(testsupport::FixturePath(QStringLiteral("forecast/") + name))));
}

// Every fixture page, for the tests that run all readers over all pages.
inline QStringList AllPageNames() {
  return {QStringLiteral("zone-table.html"),
          QStringLiteral("zone-strong.html"),
          QStringLiteral("zone-no-table.html"),
          QStringLiteral("gridpoint.html"),
          QStringLiteral("printable.html"),
          QStringLiteral("nonus.html"),
          QStringLiteral("error-not-found.html"),
          QStringLiteral("error-cut-off.html"),
          QStringLiteral("labelled.txt"),
          QStringLiteral("zone-end-mark-without-break.html"),
          QStringLiteral("nonus-last-cell-without-row-end.html")};
}

// The icon name it gives spells out its three inputs.
inline QString EchoIcon(const QString& period, const QString& conditions,
                        const QString& nowPeriod) {
  return QStringLiteral("icon(") + period + QLatin1Char('|') + conditions + QLatin1Char('|') +
         nowPeriod + QLatin1Char(')');
}

inline QString Icon(const QString& period, const QString& conditions) {
  return EchoIcon(period, conditions, QStringLiteral("day"));
}

} // namespace forecasttest

#include "net/DialUp.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {
std::unique_ptr<DialUp>& current() {
  static std::unique_ptr<DialUp> link;
  return link;
}
} // namespace

DialUp& DialUp::Current() {
  if (!current()) current() = std::make_unique<LinuxDialUp>();
  return *current();
}

void DialUp::Install(std::unique_ptr<DialUp> link) { current() = std::move(link); }

int LinuxDialUp::PPPStatus() {
  const QDir net(QStringLiteral("/sys/class/net"));
  const auto names = net.entryList({QStringLiteral("ppp*")}, QDir::Dirs | QDir::System);
  for (const QString& name : names) {
    QFile state(net.filePath(name + QStringLiteral("/operstate")));
    if (!state.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = state.readAll().trimmed();
    // A point-to-point link often reports "unknown" while it carries traffic.
    if (text == "up" || text == "unknown") return kLinkUp;
  }
  return 0;
}

void LinuxDialUp::PPPConnect() { QProcess::startDetached(QStringLiteral("pon"), {}); }

void LinuxDialUp::PPPDisconnect() { QProcess::startDetached(QStringLiteral("poff"), {}); }

/*
 * Keeps the one current dial-up link and implements it for Linux. Status comes from reading
 * interface attributes under m_netFolder, while connecting and disconnecting start external
 * programs whose outcome shows only in later status readings.
 */
#include "net/DialUp.h"

#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {
// Empty until Current() first fills it. Installing another link destroys the old one, so a
// reference from Current() must not be kept across Install.
std::unique_ptr<DialUp>& current() {
  static std::unique_ptr<DialUp> link;
  return link;
}

// A sysfs attribute is a line of a few bytes; anything larger is not one.
QByteArray readSmall(const QString& path, bool* ok) {
  QFile file(path);
  *ok = file.open(QIODevice::ReadOnly);
  if (!*ok) return {};
  // Trimming removes the line's newline, so PPPStatus can compare with "up" exactly.
  const QByteArray text = file.read(64).trimmed();
  return text;
}

bool administrativelyUp(const QString& flagsPath) {
  bool ok = false;
  const QByteArray text = readSmall(flagsPath, &ok);
  if (!ok || !text.startsWith("0x")) return false;
  bool number = false;
  // For example, "0x1003" has bit 0 set and counts as up; "0x1002" does not.
  const qulonglong flags = text.mid(2).toULongLong(&number, 16);
  return number && (flags & 0x1u) != 0;
}
} // namespace

DialUp& DialUp::Current() {
  if (!current()) current() = std::make_unique<LinuxDialUp>();
  return *current();
}

void DialUp::Install(std::unique_ptr<DialUp> link) { current() = std::move(link); }

LinuxDialUp::LinuxDialUp(QString netFolder, QString connectProgram, QString disconnectProgram)
    : m_netFolder(std::move(netFolder)), m_connectProgram(std::move(connectProgram)),
      m_disconnectProgram(std::move(disconnectProgram)) {}

int LinuxDialUp::PPPStatus() {
  const QDir net(m_netFolder);
  const auto names =
      net.entryList({QStringLiteral("ppp*")}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
  // One interface that is down does not settle the answer: the search continues, and 0 is returned
  // only if none qualifies.
  for (const QString& name : names) {
    const QString folder = net.filePath(name);
    if (!administrativelyUp(folder + QStringLiteral("/flags"))) continue;
    bool ok = false;
    const QByteArray state = readSmall(folder + QStringLiteral("/operstate"), &ok);
    if (ok && (state == "up" || state == "unknown")) return kLinkUp;
  }
  return 0;
}

void LinuxDialUp::PPPConnect(bool) { start(m_connectProgram); }

void LinuxDialUp::PPPDisconnect() { start(m_disconnectProgram); }

void LinuxDialUp::start(const QString& program) {
  // Not waited for: the connect thread polls the status instead.
  QProcess process;
  // A detached program outlives this local QProcess. A failed start is only logged, so the caller
  // just sees the link stay down.
  process.setProgram(program);
  process.setArguments({});
  if (!process.startDetached())
    Log::Write(QStringLiteral("Dial-up: could not start \"") + program + QStringLiteral("\": ") +
               process.errorString());
}

#pragma once
// The dial-up (PPP) link as the program sees it: its status, raising it and
// dropping it. One instance is current; the program uses the Linux one, tests
// install a fake.

#include <QString>
#include <memory>

class DialUp {
public:
  static constexpr int kLinkUp = 5;

  virtual ~DialUp() = default;
  // 5 while the link is up; anything else means down.
  virtual int PPPStatus() = 0;
  // Asks the system to raise the link and returns at once; the caller polls
  // the status. The flag has no meaning here (the program always passes false).
  virtual void PPPConnect(bool flag = false) = 0;
  // Asks the system to drop the link; returns at once.
  virtual void PPPDisconnect() = 0;

  // The current link; the Linux one until another is installed.
  static DialUp& Current();
  // Installs `link` (an empty pointer returns to the Linux one).
  static void Install(std::unique_ptr<DialUp> link);
};

// Counts the link as up while a ppp* interface is administratively up (bit 0
// of its "flags") and its "operstate" is "up" or "unknown", which is what a
// PPP interface reports while it carries traffic. Raises and drops the link
// with pon and poff, started detached with an empty argument list, never
// through a shell.
class LinuxDialUp : public DialUp {
public:
  explicit LinuxDialUp(QString netFolder = QStringLiteral("/sys/class/net"),
                       QString connectProgram = QStringLiteral("pon"),
                       QString disconnectProgram = QStringLiteral("poff"));
  int PPPStatus() override;
  void PPPConnect(bool flag = false) override;
  void PPPDisconnect() override;

private:
  static void start(const QString& program);

  QString m_netFolder;
  QString m_connectProgram;
  QString m_disconnectProgram;
};

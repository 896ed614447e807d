#pragma once
// The dial-up (PPP) link as the program sees it: its status, raising it and
// dropping it. One instance is current; the program uses the Linux one, tests
// install a fake.

#include <memory>

class DialUp {
public:
  static constexpr int kLinkUp = 5;

  virtual ~DialUp() = default;
  // 5 while the link is up; anything else means down.
  virtual int PPPStatus() = 0;
  // Asks the system to raise the link; returns at once.
  virtual void PPPConnect() = 0;
  // Asks the system to drop the link.
  virtual void PPPDisconnect() = 0;

  // The current link; the Linux one until another is installed.
  static DialUp& Current();
  // Installs `link` (an empty pointer returns to the Linux one).
  static void Install(std::unique_ptr<DialUp> link);
};

// Reads the state of the ppp* interfaces and raises or drops the link with
// pon/poff.
class LinuxDialUp : public DialUp {
public:
  int PPPStatus() override;
  void PPPConnect() override;
  void PPPDisconnect() override;
};

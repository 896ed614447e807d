#pragma once
// Folders that refuse writes, for the tests of what a failed write says.
//
// ReadOnlyFolder: the folder's mode becomes r-x; when the tests run as root
// (as in CI), the calling thread also gives up the right to ignore file
// modes for the fixture's lifetime, so root meets the refusal a user meets.
//
// FullFolder: a file system of `bytes` mounted over the folder in the test
// program's own mount namespace (nothing outside the program sees it). Where
// mounting is not allowed, the program's file size limit is lowered to
// `bytes` instead (SIGXFSZ ignored), so a write past it fails all the same.
// Error() tells which refusal the writes meet: ENOSPC or EFBIG.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <csignal>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

class ReadOnlyFolder {
public:
  explicit ReadOnlyFolder(const QString& path) : m_path(QFile::encodeName(path)) {
    ::chmod(m_path.constData(), 0555);
    if (::geteuid() != 0) return;
    m_header.version = _LINUX_CAPABILITY_VERSION_3;
    if (::syscall(SYS_capget, &m_header, m_saved) != 0) return;
    __user_cap_data_struct dropped[2] = {m_saved[0], m_saved[1]};
    dropped[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    m_dropped = ::syscall(SYS_capset, &m_header, dropped) == 0;
  }
  ~ReadOnlyFolder() {
    if (m_dropped) ::syscall(SYS_capset, &m_header, m_saved);
    ::chmod(m_path.constData(), 0755);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
  QByteArray m_path;
  __user_cap_header_struct m_header{};
  __user_cap_data_struct m_saved[2]{};
  bool m_dropped = false;
};

class FullFolder {
public:
  FullFolder(const QString& path, qint64 bytes) : m_path(QFile::encodeName(path)) {
    // The namespace stays the program's own; the mount goes with the fixture.
    static const bool privateMounts =
        ::unshare(CLONE_NEWNS) == 0 &&
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (privateMounts &&
        ::mount("tmpfs", m_path.constData(), "tmpfs", 0, options.constData()) == 0) {
      m_mounted = true;
      m_error = ENOSPC;
      return;
    }
    ::getrlimit(RLIMIT_FSIZE, &m_savedLimit);
    m_savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = m_savedLimit;
    lower.rlim_cur = rlim_t(bytes);
    m_limited = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
    m_error = EFBIG;
  }
  ~FullFolder() {
    if (m_mounted) ::umount2(m_path.constData(), MNT_DETACH);
    if (m_limited) ::setrlimit(RLIMIT_FSIZE, &m_savedLimit);
    if (!m_mounted) std::signal(SIGXFSZ, m_savedSignal);
  }
  FullFolder(const FullFolder&) = delete;
  FullFolder& operator=(const FullFolder&) = delete;

  bool Active() const { return m_mounted || m_limited; }
  bool Mounted() const { return m_mounted; }
  // The errno a write past the room meets.
  int Error() const { return m_error; }

private:
  QByteArray m_path;
  bool m_mounted = false;
  bool m_limited = false;
  int m_error = 0;
  rlimit m_savedLimit{};
  void (*m_savedSignal)(int) = SIG_DFL;
};

} // namespace testsupport

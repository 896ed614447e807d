#include "net/HttpExchange.h"

#include "platform/ReplaceFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace net {

namespace {

QString Quoted(const QString& path) { return u'"' + path + u'"'; }

// A name beside `path` that no download target has: the target's name and
// six random letters or digits, as the program's other temporary files.
QString TemporaryName(const QString& path) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr quint64 kCount = sizeof kChars - 1;
  // One draw from the system gives all six: the first use of the global
  // generator seeds it, which costs more than a small download, and the
  // first use of Qt's system generator sets it up; the system's own call
  // costs neither.
  quint64 draw = 0;
  if (::getrandom(&draw, sizeof draw, GRND_NONBLOCK) != ssize_t(sizeof draw))
    draw = QRandomGenerator::system()->generate64();
  QString name = path + u'.';
  for (int i = 0; i < 6; ++i, draw /= kCount) name += QLatin1Char(kChars[draw % kCount]);
  return name;
}

// Gives the unnamed file `fd` the name `name`; answers as linkat does. The
// descriptor itself is linked where the system allows it; elsewhere its
// /proc path is, whose first look-up in a process costs more than the rest
// of a small download's file work.
int LinkUnnamed(int fd, const QByteArray& name) {
  static bool byDescriptor = true;
  const bool tried = byDescriptor;
  if (tried) {
    if (::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0) return 0;
    // Systems that keep this to privileged callers, or do not know it, say
    // so with these; any other failure is the link's own.
    if (errno != ENOENT && errno != EPERM && errno != EINVAL) return -1;
  }
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
  const int linked =
      ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW);
  // Where the /proc path links and the descriptor did not, the system
  // refuses the latter: it is not tried again.
  if (tried && linked == 0) byDescriptor = false;
  return linked;
}

} // namespace

HttpExchange::HttpExchange() = default;

HttpExchange::~HttpExchange() { Abandon(); }

void HttpExchange::BeginPage(const HttpResponseParser::Limits& limits) {
  Abandon();
  m_parser = HttpResponseParser(true, limits);
  m_parser.SetBodySink([this](QByteArrayView bytes) { appendToPage(bytes); });
  m_maxBody = limits.MaxBodyBytes;
  m_page = QByteArray();
  m_isFile = false;
  m_fileOpened = false;
  m_path.clear();
  m_fileFailed = false;
  m_fileError.clear();
}

void HttpExchange::BeginFile(const QString& path, const HttpResponseParser::Limits& limits) {
  Abandon();
  // File downloads end with the body's declared length, its chunks or the
  // close: a picture may hold "</html>" by chance.
  m_parser = HttpResponseParser(false, limits);
  m_parser.SetBodySink([this](QByteArrayView bytes) { writeToFile(bytes); });
  m_maxBody = limits.MaxBodyBytes;
  m_page = QByteArray();
  m_isFile = true;
  m_path = path;
  m_fileFailed = false;
  m_fileOpened = false;
  m_fileError.clear();
}

HttpExchange::Progress HttpExchange::Feed(const QByteArray& data) {
  const bool hadHeaders = m_parser.HeadersDone();
  m_parser.Feed(QByteArrayView(data));
  return step(hadHeaders);
}

HttpExchange::Progress HttpExchange::AtClose() {
  const bool hadHeaders = m_parser.HeadersDone();
  m_parser.FinishAtClose();
  return step(hadHeaders);
}

HttpExchange::Progress HttpExchange::step(bool hadHeaders) {
  Progress p;
  p.HeadersNew = !hadHeaders && m_parser.HeadersDone();
  p.Complete = m_parser.IsComplete();
  p.Failed = m_parser.HasFailed();
  if (p.Failed) Abandon();
  return p;
}

void HttpExchange::appendToPage(QByteArrayView bytes) {
  const qint64 need = m_page.size() + bytes.size();
  if (need > m_page.capacity()) {
    // The parser has held the declared length and the bytes to the answer's
    // limit already, so neither reservation passes it.
    constexpr qint64 kFirst = 16 * 1024;
    qint64 want = std::max<qint64>(2 * m_page.capacity(), kFirst);
    if (m_page.isEmpty() && m_parser.ContentLength() > 0) want = m_parser.ContentLength();
    want = std::max(std::min(want, m_maxBody), need);
    m_page.reserve(qsizetype(want));
  }
  m_page.append(bytes);
}

void HttpExchange::failFile(const QString& what, int error) {
  if (!m_fileFailed) m_fileError = error ? what + QStringLiteral(": ") + SystemText(error) : what;
  m_fileFailed = true;
  // The rest of the body is read but goes nowhere: on a full disk the space
  // taken so far is given back at once.
  Abandon();
}

bool HttpExchange::openFile() {
  // Once per download; a file that cannot be made fails the download at its
  // end, after the body has been read.
  if (m_fileOpened) return !m_fileFailed;
  m_fileOpened = true;
  if (m_path.isEmpty()) {
    failFile(QStringLiteral("no file to write to"), 0);
    return false;
  }
  const QByteArray target = QFile::encodeName(m_path);
  struct stat existing {};
  const bool exists = ::stat(target.constData(), &existing) == 0;
  // As a save of the file would: a file marked read-only is left alone.
  if (exists && ::access(target.constData(), W_OK) != 0) {
    const int error = errno;
    failFile(QStringLiteral("cannot replace ") + Quoted(m_path), error);
    return false;
  }
  // The folder as the system is asked for it: the target's path up to its
  // last slash. QFileInfo's first use in a process costs more than all the
  // file work of a small download, so only an error, which names the folder
  // in full, asks it.
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray folder = slash < 0    ? QByteArrayLiteral(".")
                            : slash == 0 ? QByteArrayLiteral("/")
                                         : target.left(slash);
  const auto folderText = [this] { return Quoted(QFileInfo(m_path).absolutePath()); };
  // An unnamed file in the target's folder: nothing of it is ever seen, and
  // nothing is left behind whatever ends the program. File systems without
  // them get a named one beside the target.
  int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    const int error = errno;
    failFile(QStringLiteral("cannot create a file in ") + folderText(), error);
    return false;
  }
  if (fd < 0) {
    int error = EEXIST;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
      const QString temp = TemporaryName(m_path);
      fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  0666);
      error = errno;
      if (fd >= 0)
        m_tempPath = temp;
      else if (error != EEXIST && error != EINTR)
        break;
    }
    if (fd < 0) {
      failFile(QStringLiteral("cannot create a file in ") + folderText(), error);
      return false;
    }
  }
  m_fd = fd;
  // The new file keeps the permissions of the one it replaces.
  if (exists) ::fchmod(fd, existing.st_mode & 07777);
  return true;
}

void HttpExchange::writeToFile(QByteArrayView bytes) {
  if (bytes.isEmpty() || !openFile()) return;
  const char* data = bytes.data();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(m_fd, data, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      failFile(QStringLiteral("cannot write ") + Quoted(m_path), error);
      return;
    }
    data += n;
    left -= n;
  }
}

bool HttpExchange::FinishFile() {
  if (!m_isFile || !m_parser.IsComplete()) return false;
  if (m_parser.BodyBytes() == 0 && !m_path.isEmpty()) {
    // An empty body (a 204, or any answer of no length) never replaces a
    // file: the target stays as it was and the status is reported.
    Abandon();
    return true;
  }
  openFile();
  if (m_fileFailed || m_fd < 0) {
    Abandon();
    return false;
  }
  const int status = m_parser.StatusCode();
  if (status < 200 || status > 299) {
    Abandon();
    return true;
  }
  if (m_tempPath.isEmpty()) {
    // The unnamed file gets a name beside the target first; the close comes
    // after, as the file would go with it.
    for (int attempt = 0; attempt < 16 && m_tempPath.isEmpty(); ++attempt) {
      const QString temp = TemporaryName(m_path);
      if (LinkUnnamed(m_fd, QFile::encodeName(temp)) == 0) {
        m_tempPath = temp;
      } else if (errno != EEXIST) {
        const int error = errno;
        failFile(QStringLiteral("cannot write ") + Quoted(m_path), error);
        return false;
      }
    }
    if (m_tempPath.isEmpty()) {
      failFile(QStringLiteral("cannot write ") + Quoted(m_path), EEXIST);
      return false;
    }
  }
  // A delayed write error (a full disk on a network file system) shows at
  // the close.
  const int fd = std::exchange(m_fd, -1);
  if (::close(fd) != 0) {
    const int error = errno;
    failFile(QStringLiteral("cannot write ") + Quoted(m_path), error);
    return false;
  }
  if (const int error = ReplaceFile(m_tempPath, m_path)) {
    failFile(QStringLiteral("cannot replace ") + Quoted(m_path), error);
    return false;
  }
  m_tempPath.clear();
  return true;
}

void HttpExchange::Abandon() {
  if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
  if (!m_tempPath.isEmpty())
    ::unlink(QFile::encodeName(std::exchange(m_tempPath, QString())).constData());
}

} // namespace net

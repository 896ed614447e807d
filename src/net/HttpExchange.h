#pragma once
// One response being received, for either client generation: the parser and,
// for a file download, the file the body goes to. The body of a file download
// is written as it arrives into a temporary file in the target's folder (an
// unnamed one where the file system has them, else one named beside the
// target), which replaces the target (rename, in one step) only when the
// answer is 2xx; any other answer, a failure or an abandoned download removes
// the temporary file and leaves the target as it was.
//
// The file is not forced to disk: a picture or page the program can fetch
// again needs to be whole when read, not to survive a power cut. Every write,
// the close and the rename are checked; when one fails, FileError tells why in
// the system's words ("No space left on device", "Read-only file system").

#include "net/HttpResponseParser.h"

#include <QByteArray>
#include <QString>
#include <utility>

namespace net {

class HttpExchange {
public:
  HttpExchange();
  ~HttpExchange();
  HttpExchange(const HttpExchange&) = delete;
  HttpExchange& operator=(const HttpExchange&) = delete;

  // A page: the body is kept for PageBody. The "</html>" rule applies.
  // `limits` bound the answer (its kind's body limit, net/AnswerLimits.h).
  void BeginPage(const HttpResponseParser::Limits& limits = {});
  // A file: the body goes to a temporary file beside `path`. An empty path is
  // allowed; FinishFile then fails.
  void BeginFile(const QString& path, const HttpResponseParser::Limits& limits = {});

  // Makes the file the body will go into ready ahead of the body, while the
  // request is out; what it meets is kept for FinishFile, as when the body
  // opens it. Nothing for a page, and nothing after the first call.
  void PrepareFile() {
    if (m_isFile) openFile();
  }

  struct Progress {
    bool HeadersNew = false; // the header block was completed by this call
    bool Complete = false;
    bool Failed = false;
  };
  Progress Feed(const QByteArray& data);
  // The peer closed the connection in order.
  Progress AtClose();

  const HttpResponseParser& Response() const { return m_parser; }
  bool IsFile() const { return m_isFile; }
  bool IsDone() const { return m_parser.IsComplete() || m_parser.HasFailed(); }

  // The page's body, handed over.
  QByteArray TakePage() { return std::exchange(m_page, QByteArray()); }
  // Ends a complete file download: a 2xx body replaces the target, any other
  // is dropped, and so is an empty body. False when the file could not be
  // written (no target, folder not writable, disk full), in which case the
  // target is untouched too and FileError says why.
  bool FinishFile();
  // Why the file of this download could not be written; empty otherwise.
  const QString& FileError() const { return m_fileError; }
  // Drops a temporary file that was begun.
  void Abandon();

private:
  Progress step(bool wasDone);
  void appendToPage(QByteArrayView bytes);
  void writeToFile(QByteArrayView bytes);
  bool openFile();
  // Records the first failure (with errno's text) and drops the temporary file.
  void failFile(const QString& what, int error);

  HttpResponseParser m_parser;
  qint64 m_maxBody = 0;
  // A page's body: one buffer, as long as the declared length or grown by
  // doubling, so that a large page is not copied block after block.
  QByteArray m_page;
  bool m_isFile = false;
  QString m_path;
  // The named temporary file; empty for an unnamed one until it is linked.
  QString m_tempPath;
  int m_fd = -1;
  bool m_fileFailed = false;
  bool m_fileOpened = false;
  QString m_fileError;
};

} // namespace net

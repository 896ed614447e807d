#include "net/HttpExchange.h"

#include <QSaveFile>

namespace net {

HttpExchange::HttpExchange() = default;

HttpExchange::~HttpExchange() { Abandon(); }

void HttpExchange::BeginPage(const HttpResponseParser::Limits& limits) {
  Abandon();
  m_parser = HttpResponseParser(true, limits);
  m_isFile = false;
  m_fileOpened = false;
  m_path.clear();
  m_fileFailed = false;
}

void HttpExchange::BeginFile(const QString& path, const HttpResponseParser::Limits& limits) {
  Abandon();
  // File downloads end with the body's declared length, its chunks or the
  // close: a picture may hold "</html>" by chance.
  m_parser = HttpResponseParser(false, limits);
  m_parser.SetBodySink([this](QByteArrayView bytes) { writeToFile(bytes); });
  m_isFile = true;
  m_path = path;
  m_fileFailed = false;
  m_fileOpened = false;
}

HttpExchange::Progress HttpExchange::Feed(const QByteArray& data) {
  const bool hadHeaders = m_parser.HeadersDone();
  m_parser.FeedShared(data);
  Progress p = step(hadHeaders);
  return p;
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

bool HttpExchange::openFile() {
  // Once per download; a file that cannot be made fails the download at its
  // end, after the body has been read.
  if (m_fileOpened) return !m_fileFailed;
  m_fileOpened = true;
  if (m_path.isEmpty()) {
    m_fileFailed = true;
    return false;
  }
  m_file = std::make_unique<QSaveFile>(m_path);
  if (!m_file->open(QIODevice::WriteOnly)) {
    m_file.reset();
    m_fileFailed = true;
  }
  return !m_fileFailed;
}

void HttpExchange::writeToFile(QByteArrayView bytes) {
  if (bytes.isEmpty() || !openFile() || !m_file) return;
  if (m_file->write(bytes.data(), bytes.size()) != bytes.size()) m_fileFailed = true;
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
  if (m_fileFailed || !m_file) {
    Abandon();
    return false;
  }
  const int status = m_parser.StatusCode();
  if (status >= 200 && status <= 299) {
    const bool ok = m_file->commit();
    m_file.reset();
    return ok;
  }
  Abandon();
  return true;
}

void HttpExchange::Abandon() {
  if (m_file) {
    m_file->cancelWriting();
    m_file.reset();
  }
}

} // namespace net

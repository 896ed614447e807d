#include "net/HttpExchange.h"

#include <QSaveFile>

namespace net {

HttpExchange::HttpExchange() = default;

HttpExchange::~HttpExchange() { Abandon(); }

void HttpExchange::BeginPage() {
  Abandon();
  m_parser = HttpResponseParser(true);
  m_isFile = false;
  m_path.clear();
  m_fileFailed = false;
}

void HttpExchange::BeginFile(const QString& path) {
  Abandon();
  // File downloads end with the body's declared length, its chunks or the
  // close: a picture may hold "</html>" by chance.
  m_parser = HttpResponseParser(false);
  m_isFile = true;
  m_path = path;
  m_fileFailed = false;
}

HttpExchange::Progress HttpExchange::Feed(QByteArrayView data) {
  const bool hadHeaders = m_parser.HeadersDone();
  m_parser.Feed(data);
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
  if (m_isFile && p.HeadersNew && !m_fileFailed) {
    if (m_path.isEmpty()) {
      m_fileFailed = true;
    } else {
      m_file = std::make_unique<QSaveFile>(m_path);
      if (!m_file->open(QIODevice::WriteOnly)) {
        m_file.reset();
        m_fileFailed = true;
      }
    }
  }
  if (m_isFile && m_parser.HeadersDone()) drainToFile();
  p.Complete = m_parser.IsComplete();
  p.Failed = m_parser.HasFailed();
  if (p.Failed) Abandon();
  return p;
}

void HttpExchange::drainToFile() {
  const QByteArray bytes = m_parser.TakeBody();
  if (bytes.isEmpty() || m_fileFailed || !m_file) return;
  if (m_file->write(bytes) != bytes.size()) m_fileFailed = true;
}

bool HttpExchange::FinishFile() {
  if (!m_isFile || !m_parser.IsComplete()) return false;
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

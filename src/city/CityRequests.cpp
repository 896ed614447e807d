/*
 * Carries a city's request out to a download and brings one outcome back. Start hands the request
 * to the installed starter or, without one, to StartSocket, which wraps the running socket and its
 * receiver in a handle for the caller. The socket's callbacks pass through current(), which
 * decides whether the city still wants the answer before a city method is called.
 */
#include "city/CityRequests.h"

#include "city/cCity.h"
#include "net/AnswerLimits.h"
#include "net/ProxyHTTPSocket.h"
#include "platform/Log.h"

std::shared_ptr<CityRequestReceiver> CityRequestReceiver::ForStep(std::weak_ptr<cCity> city,
                                                                  int run, int step) {
  // The constructor is private, so std::make_shared could not reach it; hence the plain new.
  return std::shared_ptr<CityRequestReceiver>(
      new CityRequestReceiver(std::move(city), run, step, false));
}

std::shared_ptr<CityRequestReceiver> CityRequestReceiver::ForSingleRadar(std::weak_ptr<cCity> city,
                                                                         int refresh) {
  return std::shared_ptr<CityRequestReceiver>(
      new CityRequestReceiver(std::move(city), refresh, kSingleRadarIndex, true));
}

// Claims the answer as well as checking it: success also detaches, so a second callback for the
// same request stops at the first test. The returned shared_ptr keeps the city alive while it
// handles the answer.
std::shared_ptr<cCity> CityRequestReceiver::current(const char* what) {
  if (m_detached) return nullptr;
  auto city = m_city.lock();
  if (!city) return nullptr;
  // For a radar refresh m_run holds the refresh number, not a run.
  const bool wanted =
      m_singleRadar ? city->WantsRefreshAnswer(m_run) : city->WantsStepAnswer(m_run, m_step);
  if (!wanted) {
    m_detached = true;
    Log::Write(QStringLiteral("Dropped a late ") + QLatin1String(what) +
               (m_singleRadar ? QStringLiteral(" of a radar refresh")
                              : QStringLiteral(" for step ") + QString::number(m_step)));
    return nullptr;
  }
  // One outcome per request.
  m_detached = true;
  return city;
}

void CityRequestReceiver::DataReceived(int bytes) { Q_UNUSED(bytes); }

void CityRequestReceiver::FileDownloaded(int status, const QString& headers, const QString& file) {
  auto city = current("file");
  if (!city) return;
  if (m_singleRadar)
    city->SingleRadarFileDownloaded(status, file);
  else
    city->FileDownloaded(status, headers, file);
}

void CityRequestReceiver::SocketDownloadError(int code, const QString& reason) {
  auto city = current("error");
  if (!city) return;
  if (m_singleRadar)
    city->SingleRadarFailed(code, reason);
  else
    city->SocketDownloadError(code, reason);
}

void CityRequestReceiver::PageReceived(int status, const QString& headers, const QString& content) {
  auto city = current("page");
  if (!city) return;
  // A radar refresh can only use a file, so a page counts as its failure whatever the status.
  if (m_singleRadar)
    city->SingleRadarFailed(-999, QStringLiteral("a page came instead of a file"));
  else
    city->PageReceived(status, headers, content);
}

namespace {

// The city owns each of its downloads: letting go of the handle ends it, and
// nothing more reaches the receiver.
class SocketDownload : public CityDownload {
public:
  SocketDownload(std::unique_ptr<ProxyHTTPSocket> socket,
                 std::shared_ptr<CityRequestReceiver> receiver)
      : m_socket(std::move(socket)), m_receiver(std::move(receiver)) {}
  ~SocketDownload() override { Abort(); }
  void Abort() override {
    // Detach comes first, so anything the socket might report while aborting is already ignored.
    if (m_receiver) m_receiver->Detach();
    if (m_socket) m_socket->Abort();
  }

private:
  std::unique_ptr<ProxyHTTPSocket> m_socket;
  std::shared_ptr<CityRequestReceiver> m_receiver;
};

CityRequests::Starter& installed() {
  static CityRequests::Starter starter;
  return starter;
}

} // namespace

namespace CityRequests {

std::unique_ptr<CityDownload> StartSocket(const CityRequest& request) {
  auto socket = std::make_unique<ProxyHTTPSocket>(request.receiver, request.timeoutSeconds,
                                                  request.trackingIndex);
  // The limit must be set before GetFile starts the transfer it applies to.
  socket->SetMaxBodyBytes(request.maxBodyBytes);
  if (request.file.isEmpty())
    socket->GetFile(request.url);
  else
    socket->GetFile(request.url, request.file);
  return std::make_unique<SocketDownload>(std::move(socket), request.receiver);
}

// Steps outside 0 to 8 fall through to the picture limit: 4 gives a report's, 5 a page's, 9 and
// 500 a picture's.
qint64 StepAnswerLimit(int step) {
  if (step >= 0 && step <= 4) return net::AnswerLimits::kReport;
  if (step >= 5 && step <= 8) return net::AnswerLimits::kPage;
  return net::AnswerLimits::kPicture;
}

std::unique_ptr<CityDownload> Start(const CityRequest& request) {
  // An empty std::function tests false, which is how SetStarter({}) restores the socket.
  if (installed()) return installed()(request);
  return StartSocket(request);
}

void SetStarter(Starter starter) { installed() = std::move(starter); }

} // namespace CityRequests

#pragma once
// How a city's downloads go out and how their answers come back.
//
// Every request reports to a receiver of its own that knows its city (weakly),
// the run and the step it belongs to. The receiver passes an answer on only
// while the city is still on that run and step, so a late answer of an ended
// or moved-on run is dropped, never counted for another step.
//
// Requests go out through one replaceable starter: by default a new download
// socket, in tests a recorder that keeps the URL, the file and the receiver
// and lets the test answer by hand.

#include "net/HttpResponseParser.h"
#include "net/ProxyHTTPSocketCallbacks.h"

#include <QString>
#include <functional>
#include <memory>

class cCity;

// A started download, owned by the city that asked for it. Aborting it or
// destroying it ends the download: nothing more reaches its receiver.
class CityDownload {
public:
  virtual ~CityDownload() = default;
  virtual void Abort() = 0;
};

// What a request reports to: a run's step, or the single radar refresh.
class CityRequestReceiver : public ProxyHTTPSocketCallbacks {
public:
  static constexpr int kSingleRadarIndex = 500;

  // A receiver for step `step` of run `run`.
  static std::shared_ptr<CityRequestReceiver> ForStep(std::weak_ptr<cCity> city, int run, int step);
  // A receiver for the single radar refresh numbered `refresh`.
  static std::shared_ptr<CityRequestReceiver> ForSingleRadar(std::weak_ptr<cCity> city,
                                                             int refresh);

  void DataReceived(int bytes) override;
  void FileDownloaded(int status, const QString& headers, const QString& file) override;
  void SocketDownloadError(int code, const QString& reason) override;
  void PageReceived(int status, const QString& headers, const QString& content) override;

  // Nothing more is passed on.
  void Detach() { m_detached = true; }

  int Run() const { return m_run; }
  int Step() const { return m_step; }
  bool IsSingleRadar() const { return m_singleRadar; }

private:
  CityRequestReceiver(std::weak_ptr<cCity> city, int run, int step, bool singleRadar)
      : m_city(std::move(city)), m_run(run), m_step(step), m_singleRadar(singleRadar) {}
  // The city when this answer is still wanted; logs and returns null otherwise.
  std::shared_ptr<cCity> current(const char* what);

  std::weak_ptr<cCity> m_city;
  int m_run = 0;
  int m_step = 0;
  bool m_singleRadar = false;
  bool m_detached = false;
};

struct CityRequest {
  QString url;
  // Empty: the answer is a page; otherwise the body goes into this file.
  QString file;
  int timeoutSeconds = 20;
  int trackingIndex = 0;
  // The largest answer body taken, by the kind of answer (net/AnswerLimits.h);
  // a larger one fails the request as it arrives.
  qint64 maxBodyBytes = net::HttpResponseParser::Limits().MaxBodyBytes;
  std::shared_ptr<CityRequestReceiver> receiver;
};

namespace CityRequests {
using Starter = std::function<std::unique_ptr<CityDownload>(const CityRequest&)>;
// Starts a request through the installed starter.
std::unique_ptr<CityDownload> Start(const CityRequest& request);
// Installs a starter; an empty one returns to the download socket.
void SetStarter(Starter starter);
// The default: a new download socket for the request.
std::unique_ptr<CityDownload> StartSocket(const CityRequest& request);
// The body limit of a step's answer by its kind: the version file, reports
// and the trend (steps 0 to 4) a report's, the forecast and statements pages
// (5 to 8) a page's, the radar pictures (10 to 17) and the single radar
// refresh (CityRequestReceiver::kSingleRadarIndex) a picture's.
qint64 StepAnswerLimit(int step);
} // namespace CityRequests

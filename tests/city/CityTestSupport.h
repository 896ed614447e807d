#pragma once
// What the city tests share: a window that records every call, a request
// starter that captures each request for the test to answer by hand, a
// dial-up link the test switches, and a fixture that puts the global state
// back before every test.

#include "FakeShell.h"
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/ServiceHosts.h"
#include "city/CityRequests.h"
#include "city/CityWindowInterface.h"
#include "city/cCity.h"
#include "net/DialUp.h"
#include "platform/Date.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The preferences window lives in the GUI library, which these tests do not
// link; this stand-in only marks a window as open.
class wCityPref : public QObject {};

class FakeCityWindow : public QObject, public CityWindowInterface {
public:
  explicit FakeCityWindow(cCity& city) : MyCity(&city) {}
  void Init() override {
    Calls << QStringLiteral("Init");
    if (ThrowInInit) throw RuntimeException(QStringLiteral("init failed"));
  }
  void UpdateTab(WindowUpdate code) override {
    Codes << static_cast<int>(code);
    Calls << QStringLiteral("UpdateTab %1").arg(static_cast<int>(code));
  }
  void Show() override { Calls << QStringLiteral("Show"); }
  void RepaintProgress() override { ++Repaints; }
  void SetStatusText(const QString& text) override { Status = text; }
  void UpdateCityDock() override { Calls << QStringLiteral("UpdateCityDock"); }
  void RadarRefreshEnded() override { ++RefreshEnded; }
  bool IsVisible() const override { return true; }
  bool IsCollapsed() const override { return false; }
  void Close() override { MyCity->NewCityPTR = nullptr; }

  cCity* MyCity;
  QStringList Calls;
  QList<int> Codes;
  int Repaints = 0;
  int RefreshEnded = 0;
  QString Status;
  bool ThrowInInit = false;
};

// Installs itself as the request starter; every request is kept.
class CapturedRequests {
public:
  struct Download : CityDownload {
    explicit Download(std::shared_ptr<bool> aborted) : Aborted(std::move(aborted)) {}
    void Abort() override { *Aborted = true; }
    ~Download() override { *Aborted = true; }
    std::shared_ptr<bool> Aborted;
  };
  struct Entry {
    CityRequest request;
    std::shared_ptr<bool> aborted = std::make_shared<bool>(false);
  };

  CapturedRequests() {
    CityRequests::SetStarter([this](const CityRequest& r) {
      auto e = std::make_shared<Entry>();
      e->request = r;
      Entries.push_back(e);
      return std::make_unique<Download>(e->aborted);
    });
  }
  ~CapturedRequests() { CityRequests::SetStarter({}); }

  int Count() const { return int(Entries.size()); }
  CityRequest& Last() { return Entries.back()->request; }
  QStringList Urls() const {
    QStringList urls;
    for (const auto& e : Entries) urls << e->request.url;
    return urls;
  }
  QList<int> Steps() const {
    QList<int> steps;
    for (const auto& e : Entries) steps << e->request.trackingIndex;
    return steps;
  }
  // Answers the last request with a page.
  void Page(const QString& content, int status = 200) {
    auto receiver = Last().receiver;
    receiver->PageReceived(status, QString(), content);
  }
  void Error(int code = -10, const QString& reason = QString()) {
    auto receiver = Last().receiver;
    receiver->SocketDownloadError(code, reason);
  }
  // Writes `bytes` into the request's file and answers with it.
  void File(const QByteArray& bytes, int status = 200);

  std::vector<std::shared_ptr<Entry>> Entries;
};

class FakeDialUp : public DialUp {
public:
  int PPPStatus() override { return Up ? kLinkUp : 0; }
  void PPPConnect(bool) override { ++Connects; }
  void PPPDisconnect() override { ++Disconnects; }
  static FakeDialUp* Install() {
    auto fake = std::make_unique<FakeDialUp>();
    FakeDialUp* raw = fake.get();
    DialUp::Install(std::move(fake));
    return raw;
  }
  bool Up = true;
  int Connects = 0;
  int Disconnects = 0;
};

// A trend text with one row.
extern const QString kTrendText;
// A 2x2 PNG.
QByteArray TinyPng();

class CityTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A city set up from its code string (US: every switch on).
  std::shared_ptr<cCity> MakeCity(const QString& cityList, int number = 0);
  // Opens a recording window for `city`.
  FakeCityWindow* OpenWindow(cCity& city);

  App& app() { return App::Instance(); }

  FakeShell shell;
  QTemporaryDir Radar;
  std::vector<std::unique_ptr<FakeCityWindow>> Windows;
  bool FailNextWindowInit = false;
};

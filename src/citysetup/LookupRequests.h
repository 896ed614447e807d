#pragma once
// The new-city assistant's look-up requests: the place search (NWSSock, which
// follows redirects), a station's position (LatLongSock) and the non-US pages
// (NonUSSock). Each owns one look-up pump and one single-shot watchdog whose
// period, App.TimeoutInSeconds x 1000 ms, is restarted by every arrival of
// data. A request ends with exactly one outcome and then releases itself; when
// the watchdog fires the pump is closed and the request fails.
//
// A request belongs to the assistant that started it and carries the
// generation of its kind that was current then. Its outcome reaches the
// assistant only while that very assistant is the open one
// (GlobalStuff::wUSSetupPTR) and the generation is still current: a later
// request of the same kind, or a closed assistant, makes it change nothing.
//
// Ownership: the assistant (a QObject) is the request's Qt parent, so a
// request still under way goes with the assistant that started it. Start
// returns a borrowed pointer. Once it has its outcome the request deletes
// itself with deleteLater, since its pump's event or its watchdog is then the
// call in progress.

#include "net/LookupPump.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>

class Timer;

enum class LookupKind {
  PlaceSearch = 0,     // the place search with its redirects; caLookup
  StationPosition = 1, // a station's position; caLatLong
  NonUSPage = 2,       // the country list or a country's page; caNonUS
};

// What the requests call on the new-city assistant.
class USSetupInterface {
public:
  virtual ~USSetupInterface() = default;

  // FCSTURL, shown in stFCSTURL.
  virtual QString FCSTURL() const = 0;
  virtual void SetFCSTURL(const QString& url) = 0;
  // Hides the busy indicator of that kind (caLookup, caLatLong, caNonUS).
  virtual void HideIndicator(LookupKind kind) = 0;
  virtual void FindUSCodes(const QString& page) = 0;
  virtual void FindLatLong(const QString& page) = 0;
  virtual void ReturnFromNonUSSocket(const QString& page) = 0;
  virtual void BadLookup() = 0;
  // A non-US request failed: the country list, or a country's page.
  virtual void NonUSLookupFailed(bool countryList) = 0;

  // Starting a request of a kind makes its generation the current one.
  quint64 StartGeneration(LookupKind kind) { return ++m_generation[size_t(kind)]; }
  quint64 CurrentGeneration(LookupKind kind) const { return m_generation[size_t(kind)]; }

private:
  std::array<quint64, 3> m_generation{};
};

// One request; the three kinds below differ in what they do with the page.
class LookupRequest : public QObject, public LookupPumpOwner {
  Q_OBJECT
public:
  ~LookupRequest() override;

  // Starts the request for `url` exactly as given (the pump puts "http://"
  // in front when it is missing).
  void Get(const QString& url);

  // The watchdog's period in milliseconds.
  int WatchdogPeriod() const;

  void ResetWatchdog() override;
  void DownloadDone(const QString& url, int status, const QString& location,
                    const QString& content) override;
  void DownloadError() override;

  // Every CR LF, then every remaining LF, becomes CR.
  static QString ToCR(QString page);

protected:
  LookupRequest(USSetupInterface* setup, LookupKind kind, quint64 generation, const char* className,
                const char* timerName);

  // The page of a request that is still current, line ends made CR.
  virtual void PageArrived(USSetupInterface& setup, const QString& url, int status,
                           const QString& location, const QString& page) = 0;
  // The failure of a request that is still current, after its log line.
  virtual void Failed(USSetupInterface& setup) = 0;
  virtual std::unique_ptr<LookupPump> MakePump() = 0;

  // The assistant when it is the open one and this request is current.
  USSetupInterface* CurrentSetup() const;
  USSetupInterface* StartedBy() const;
  quint64 Generation() const { return m_generation; }
  const QString& ClassName() const { return m_className; }

private:
  void WatchdogFired();
  // Detaches and drops the pump and the watchdog; the request goes once the
  // call in progress returns. False when it had already ended.
  bool End();

  QPointer<QObject> m_setupObject;
  USSetupInterface* m_setup = nullptr;
  LookupKind m_kind;
  quint64 m_generation;
  QString m_className;
  QString m_timerName;
  QString m_url;
  // Set when the watchdog ends the request.
  QString m_watchdogReason;
  std::unique_ptr<LookupPump> m_pump;
  std::unique_ptr<Timer> m_timer;
  bool m_ended = false;
};

class NWSSock : public LookupRequest {
  Q_OBJECT
public:
  // A new place search by `setup`: it becomes the current one.
  static NWSSock* Start(USSetupInterface* setup, const QString& url);

protected:
  void PageArrived(USSetupInterface& setup, const QString& url, int status, const QString& location,
                   const QString& page) override;
  void Failed(USSetupInterface& setup) override;
  std::unique_ptr<LookupPump> MakePump() override;

private:
  NWSSock(USSetupInterface* setup, quint64 generation, int hops);
  // Redirects followed before this request.
  int m_hops;
};

class LatLongSock : public LookupRequest {
  Q_OBJECT
public:
  static LatLongSock* Start(USSetupInterface* setup, const QString& url);

protected:
  void PageArrived(USSetupInterface& setup, const QString& url, int status, const QString& location,
                   const QString& page) override;
  void Failed(USSetupInterface& setup) override;
  std::unique_ptr<LookupPump> MakePump() override;

private:
  LatLongSock(USSetupInterface* setup, quint64 generation);
};

class NonUSSock : public LookupRequest {
  Q_OBJECT
public:
  // `countryList`: the request fetches the country list, not a country's page.
  static NonUSSock* Start(USSetupInterface* setup, const QString& url, bool countryList);

protected:
  void PageArrived(USSetupInterface& setup, const QString& url, int status, const QString& location,
                   const QString& page) override;
  void Failed(USSetupInterface& setup) override;
  std::unique_ptr<LookupPump> MakePump() override;

private:
  NonUSSock(USSetupInterface* setup, quint64 generation, bool countryList);
  bool m_countryList;
};

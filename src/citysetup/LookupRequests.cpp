/*
 * Carries a page request from its start to its single outcome. Start raises the generation of the
 * request's kind, and Get arms the watchdog before it starts the pump. An answer comes back
 * through DownloadDone; a pump failure or a silent connection goes through DownloadError. Both
 * pass End, which lets only the first of them on, and then CurrentSetup, which drops a result the
 * assistant no longer waits for. The subclasses supply the pump and apply the outcome to the
 * assistant.
 */
#include "citysetup/LookupRequests.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "citysetup/LookupPages.h"
#include "platform/ErrorReport.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/Timer.h"

#include <QLatin1String>
#include <algorithm>
#include <climits>

// The interface is not itself a QObject, so the cast finds the assistant's QObject side, which
// becomes both parent and lifetime guard. If the cast gives null, the request has no parent and
// StartedBy returns null, so no outcome is delivered.
LookupRequest::LookupRequest(USSetupInterface* setup, LookupKind kind, quint64 generation,
                             const char* className, const char* timerName)
    : QObject(dynamic_cast<QObject*>(setup)), m_setupObject(dynamic_cast<QObject*>(setup)),
      m_setup(setup), m_kind(kind), m_generation(generation),
      m_className(QString::fromLatin1(className)), m_timerName(QString::fromLatin1(timerName)) {}

LookupRequest::~LookupRequest() {
  // The pump is still here only when the request is destroyed before End ran, as when its
  // assistant goes. Clearing the owner first keeps Abort from calling back into an object being
  // destroyed.
  if (m_pump) {
    m_pump->SetOwner(nullptr);
    m_pump->Abort();
  }
}

USSetupInterface* LookupRequest::StartedBy() const { return m_setupObject ? m_setup : nullptr; }

USSetupInterface* LookupRequest::CurrentSetup() const {
  USSetupInterface* setup = StartedBy();
  if (!setup || GlobalStuff::wUSSetupPTR.get() != setup) return nullptr;
  // After a second place search raises the generation from 1 to 2, the first one's late answer
  // still carries 1 and is dropped here.
  if (setup->CurrentGeneration(m_kind) != m_generation) return nullptr;
  return setup;
}

int LookupRequest::WatchdogPeriod() const { return m_timer ? m_timer->Period() : 0; }

void LookupRequest::Get(const QString& url) {
  ErrorReport::Guarded(m_className + QStringLiteral(":Get"), [&] {
    m_url = url;
    m_timer = std::make_unique<Timer>();
    m_timer->SetEnabled(false);
    m_timer->SetMode(Timer::ModeSingle);
    const int seconds = App::Exists() ? App::Instance().TimeoutInSeconds : 20;
    // The product is formed in 64 bits and then limited: 20 gives 20000 ms, 0 or a negative
    // setting gives 1 ms, and 3000000 is cut to INT_MAX instead of overflowing.
    m_timer->SetPeriod(int(std::clamp<qint64>(qint64(seconds) * 1000, 1, INT_MAX)));
    connect(m_timer.get(), &Timer::action, this, &LookupRequest::WatchdogFired);
    m_timer->SetEnabled(true);
    m_pump = MakePump();
    m_pump->SetOwner(this);
    m_pump->GetFile(url);
  });
}

void LookupRequest::ResetWatchdog() {
  if (m_timer) m_timer->Reset();
}

bool LookupRequest::End() {
  if (m_ended) return false;
  // Set before the pump is touched, so a call that re-enters during the clean-up gets false.
  m_ended = true;
  if (m_timer) {
    m_timer->SetEnabled(false);
    // The timer's own signal may be on the stack, so deletion waits for the event loop; release
    // keeps the unique_ptr from deleting it a second time.
    m_timer.release()->deleteLater();
  }
  if (m_pump) {
    m_pump->SetOwner(nullptr);
    m_pump->Abort();
    // Its socket event may be the call in progress.
    m_pump.release()->deleteLater();
  }
  // Deletion is only queued, so callers may still read members such as m_url and m_generation
  // after End returns.
  deleteLater();
  return true;
}

QString LookupRequest::ToCR(QString page) { return txt::ToCR(page); }

void LookupRequest::DownloadDone(const QString& url, int status, const QString& location,
                                 const QString& content) {
  ErrorReport::Guarded(m_className + QStringLiteral(":DownloadDone"), [&] {
    if (!End()) return;
    const QString page = ToCR(content);
    if (USSetupInterface* setup = CurrentSetup()) PageArrived(*setup, url, status, location, page);
  });
}

void LookupRequest::DownloadError() {
  const QString where = m_className + QStringLiteral(":DownloadError");
  ErrorReport::Guarded(where, [&] {
    QString reason = m_watchdogReason;
    // The pump's reason has to be read before End, which gives the pump up. A watchdog reason
    // takes precedence.
    if (reason.isEmpty() && m_pump) reason = m_pump->FailReason();
    if (reason.isEmpty()) reason = QStringLiteral("the look-up failed");
    if (!End()) return;
    // One line per failed look-up: where, why and what was asked for.
    Log::Write((m_watchdogReason.isEmpty() ? where : m_timerName + QStringLiteral(":Action")) +
               QStringLiteral(": ") + reason + QStringLiteral(" (") + m_url + QLatin1Char(')'));
    // The log line above is written even for an outdated request; only the call on the assistant
    // depends on the generation.
    if (USSetupInterface* setup = CurrentSetup()) Failed(*setup);
  });
}

void LookupRequest::WatchdogFired() {
  ErrorReport::Guarded(m_timerName + QStringLiteral(":Action"), [&] {
    if (m_ended) return;
    m_watchdogReason = QStringLiteral("no data for %1 ms").arg(WatchdogPeriod());
    if (m_pump) {
      // Without an owner the pump cannot report its own closing, so the failure is reported once,
      // by the direct call below.
      m_pump->SetOwner(nullptr);
      m_pump->Abort();
    }
    DownloadError();
  });
}

// ---- the place search ----------------------------------------------------------------

NWSSock::NWSSock(USSetupInterface* setup, quint64 generation, int hops)
    : LookupRequest(setup, LookupKind::PlaceSearch, generation, "NWSSock", "NWSSockTimer"),
      m_hops(hops) {}

// An earlier search is not aborted: it runs on to its end, but its generation is now outdated.
NWSSock* NWSSock::Start(USSetupInterface* setup, const QString& url) {
  auto* request = new NWSSock(setup, setup->StartGeneration(LookupKind::PlaceSearch), 0);
  request->Get(url);
  return request;
}

std::unique_ptr<LookupPump> NWSSock::MakePump() { return std::make_unique<NWSSockPump>(); }

void NWSSock::PageArrived(USSetupInterface& setup, const QString& url, int status,
                          const QString& location, const QString& page) {
  const LookupPages::LookupStep step =
      LookupPages::NextLookupStep(url, status, location, page, m_hops);
  switch (step.What) {
  case LookupPages::LookupStep::Kind::Follow: {
    setup.SetFCSTURL(step.Url);
    // The same chain: the same generation, one hop further.
    auto* next = new NWSSock(&setup, Generation(), m_hops + 1);
    // Each hop is a new request with its own pump and a full watchdog period. The indicator stays
    // as it is, since the chain goes on.
    next->Get(step.Url);
    return;
  }
  case LookupPages::LookupStep::Kind::Failed:
    Log::Write(QStringLiteral("NWSSock:DownloadDone: ") + step.Reason + QStringLiteral(" (") + url +
               QLatin1Char(')'));
    setup.HideIndicator(LookupKind::PlaceSearch);
    setup.BadLookup();
    return;
  case LookupPages::LookupStep::Kind::Page:
    setup.SetFCSTURL(step.Url);
    setup.FindUSCodes(page);
    return;
  }
}

void NWSSock::Failed(USSetupInterface& setup) {
  setup.HideIndicator(LookupKind::PlaceSearch);
  setup.BadLookup();
}

// ---- a station's position ------------------------------------------------------------

LatLongSock::LatLongSock(USSetupInterface* setup, quint64 generation)
    : LookupRequest(setup, LookupKind::StationPosition, generation, "LatLongSock",
                    "LatLongSockTimer") {}

LatLongSock* LatLongSock::Start(USSetupInterface* setup, const QString& url) {
  auto* request = new LatLongSock(setup, setup->StartGeneration(LookupKind::StationPosition));
  request->Get(url);
  return request;
}

std::unique_ptr<LookupPump> LatLongSock::MakePump() { return std::make_unique<LatLongSockPump>(); }

void LatLongSock::PageArrived(USSetupInterface& setup, const QString&, int, const QString&,
                              const QString& page) {
  setup.FindLatLong(page);
  setup.HideIndicator(LookupKind::StationPosition);
}

// Only the indicator changes: a missing position does not undo the place already found, so there
// is no BadLookup.
void LatLongSock::Failed(USSetupInterface& setup) {
  setup.HideIndicator(LookupKind::StationPosition);
}

// ---- the non-US pages ------------------------------------------------------------------

NonUSSock::NonUSSock(USSetupInterface* setup, quint64 generation, bool countryList)
    : LookupRequest(setup, LookupKind::NonUSPage, generation, "NonUSSock", "NonUSSockTimer"),
      m_countryList(countryList) {}

// The country list and a country's page share one kind, so starting either outdates a pending
// request for the other.
NonUSSock* NonUSSock::Start(USSetupInterface* setup, const QString& url, bool countryList) {
  auto* request = new NonUSSock(setup, setup->StartGeneration(LookupKind::NonUSPage), countryList);
  request->Get(url);
  return request;
}

std::unique_ptr<LookupPump> NonUSSock::MakePump() { return std::make_unique<NonUSSockPump>(); }

void NonUSSock::PageArrived(USSetupInterface& setup, const QString&, int, const QString&,
                            const QString& page) {
  setup.HideIndicator(LookupKind::NonUSPage);
  setup.ReturnFromNonUSSocket(page);
}

void NonUSSock::Failed(USSetupInterface& setup) {
  setup.HideIndicator(LookupKind::NonUSPage);
  // A failure brings no page to tell the two requests apart, hence the flag kept since Start.
  setup.NonUSLookupFailed(m_countryList);
}

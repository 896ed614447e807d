/*
 * Offers the scripting events as D-Bus calls on the session bus. Start makes and registers one
 * service object; each slot then packs its arguments into a Request, has AppleEvents answer it,
 * and passes the Answer to reply, which returns a D-Bus value or sends an error. The reply types
 * D-Bus does not know by itself are registered in the constructor, before any call can arrive.
 * Destroying the object withdraws it from the bus.
 */
#include "windows/ScriptingService.h"

#include "app/GlobalStuff.h"

#include "windows/AppleEvents.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QPointer>

namespace {

// The "CLST" record, marshalled as a{ss} in the order it was filled.
struct StringRecord {
  // A list rather than a QMap, which would marshal to the same type but sort the entries by key.
  AppleEvents::Record Entries;
};

} // namespace

// The macro specialises a Qt template and must stand at global scope, so the unnamed namespace is
// closed around it. It also has to come before the type's first use as a metatype.
Q_DECLARE_METATYPE(StringRecord)

namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const StringRecord& record) {
  // The key and value types are given up front, so that even an empty record has the signature
  // a{ss}.
  argument.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
  for (const auto& entry : record.Entries) {
    argument.beginMapEntry();
    argument << entry.Key << entry.Value;
    argument.endMapEntry();
  }
  argument.endMap();
  return argument;
}

// Replies only need the writing operator, but qDBusRegisterMetaType requires both.
const QDBusArgument& operator>>(const QDBusArgument& argument, StringRecord& record) {
  record.Entries.clear();
  argument.beginMap();
  while (!argument.atEnd()) {
    AppleEvents::RecordEntry entry;
    argument.beginMapEntry();
    argument >> entry.Key >> entry.Value;
    argument.endMapEntry();
    record.Entries << entry;
  }
  argument.endMap();
  return argument;
}

void RegisterTypes() {
  // The static's initialiser runs once, however many service objects are constructed.
  static const bool done = [] {
    qDBusRegisterMetaType<QList<QStringList>>();
    qDBusRegisterMetaType<StringRecord>();
    return true;
  }();
  Q_UNUSED(done);
}

// Becomes null by itself when the service is deleted, so Running never returns a dangling pointer
// and Start can make a new one.
QPointer<ScriptingService> g_running;

} // namespace

// Callers address the service by these exact names and tell failures apart by the error names;
// changing one breaks existing scripts.
const QString ScriptingService::kServiceName = QStringLiteral("org.stratovane.StratovaneX");
const QString ScriptingService::kObjectPath = QStringLiteral("/org/stratovane/StratovaneX");
const QString ScriptingService::kErrorNoSuchCity =
    QStringLiteral("org.stratovane.StratovaneX.Error.NoSuchCity");
const QString ScriptingService::kErrorUnknownProperty =
    QStringLiteral("org.stratovane.StratovaneX.Error.UnknownProperty");
const QString ScriptingService::kErrorFailed =
    QStringLiteral("org.stratovane.StratovaneX.Error.Failed");

// QDBusConnection has no default constructor, so the member starts as an unconnected one under a
// made-up name until Register replaces it.
ScriptingService::ScriptingService(QObject* parent)
    : QObject(parent), m_bus(QStringLiteral("none")) {
  RegisterTypes();
}

ScriptingService::~ScriptingService() {
  // Set only after both registrations succeeded; a failed Register has already undone its own
  // part.
  if (m_registered) {
    m_bus.unregisterObject(kObjectPath);
    m_bus.unregisterService(kServiceName);
  }
}

bool ScriptingService::Register(QDBusConnection bus) {
  m_bus = bus;
  if (!bus.isConnected()) {
    GlobalStuff::WriteToConsole(QStringLiteral("Scripting service not started: no session bus"));
    return false;
  }
  // The object goes up before the name, so that a caller who sees the name finds the object
  // already answering. With ExportAllSlots, a public slot added to the class becomes callable from
  // the bus.
  if (!bus.registerObject(kObjectPath, this, QDBusConnection::ExportAllSlots)) {
    GlobalStuff::WriteToConsole(
        QStringLiteral("Scripting service not started: the object path is taken"));
    return false;
  }
  if (!bus.registerService(kServiceName)) {
    bus.unregisterObject(kObjectPath);
    GlobalStuff::WriteToConsole(QStringLiteral("Scripting service not started: ") + kServiceName +
                                QStringLiteral(" is already owned"));
    return false;
  }
  m_registered = true;
  return true;
}

void ScriptingService::Start() {
  if (g_running) return;
  auto* service = new ScriptingService();
  // On failure g_running stays null, so a later Start tries again.
  if (service->Register(QDBusConnection::sessionBus()))
    g_running = service;
  else
    delete service;
}

ScriptingService* ScriptingService::Running() { return g_running.data(); }

void ScriptingService::command(const char* eventClass, const char* eventID, const QString& link) {
  AppleEvents::Request request;
  request.Link = link;
  // The returned value is dropped because these slots return nothing; an error still reaches the
  // caller, since reply sends it itself.
  reply(AppleEvents::Event_HandleAppleEvent(QLatin1String(eventClass), QLatin1String(eventID),
                                            request));
}

// Each pair must match a row of Dispatch in AppleEvents; one that does not is answered with
// kErrorFailed.
void ScriptingService::OpenPreferences() { command("aevt", "pref"); }
void ScriptingService::ReopenApplication() { command("aevt", "rapp"); }
void ScriptingService::OpenLink(const QString& link) { command("GURL", "GURL", link); }
void ScriptingService::UpdateAll() { command("QXR7", "UPDT"); }

QDBusVariant ScriptingService::GetData(const QString& code) {
  AppleEvents::Request request;
  // Container stays unset, so the home city answers codes that need a city.
  request.Property = code;
  return reply(
      AppleEvents::Event_HandleAppleEvent(QStringLiteral("core"), QStringLiteral("getd"), request));
}

QDBusVariant ScriptingService::GetCityData(const QString& code, const QString& title) {
  AppleEvents::Request request;
  request.Property = code;
  request.Container = title;
  return reply(
      AppleEvents::Event_HandleAppleEvent(QStringLiteral("core"), QStringLiteral("getd"), request));
}

QDBusVariant ScriptingService::reply(const AppleEvents::Answer& answer) {
  const bool fromBus = calledFromDBus();
  auto fail = [&](const QString& name, const QString& text) {
    // An error can be sent only while a bus call is being served; a direct C++ caller just gets
    // the empty text. After sendErrorReply, Qt ignores the slot's return value, so the bus caller
    // receives the error alone.
    if (fromBus) sendErrorReply(name, text);
    return QDBusVariant(QString());
  };
  switch (answer.Result) {
  case AppleEvents::Outcome::Handled:
    break;
  case AppleEvents::Outcome::NoSuchCity:
    return fail(kErrorNoSuchCity, QStringLiteral("No city has that title"));
  case AppleEvents::Outcome::UnknownProperty:
    return fail(kErrorUnknownProperty, QStringLiteral("Unknown property code"));
  case AppleEvents::Outcome::Refused: {
    const QString* reason = std::get_if<QString>(&answer.Value);
    return fail(kErrorFailed,
                QStringLiteral("The request was refused: ") + (reason ? *reason : QString()));
  }
  // The caller learns only that it failed; for Failed, the details are already in the log.
  case AppleEvents::Outcome::UnknownEvent:
  case AppleEvents::Outcome::Failed:
    return fail(kErrorFailed, QStringLiteral("The request failed"));
  }
  // A reply must carry a value: "mnil" without a city gives the empty text.
  return std::visit(
      [](const auto& value) -> QDBusVariant {
        using T = std::decay_t<decltype(value)>;
        // A Record has no D-Bus form of its own and is wrapped in StringRecord; the other types
        // are passed as they are.
        if constexpr (std::is_same_v<T, std::monostate>)
          return QDBusVariant(QString());
        else if constexpr (std::is_same_v<T, AppleEvents::Record>)
          return QDBusVariant(QVariant::fromValue(StringRecord{value}));
        else
          return QDBusVariant(QVariant::fromValue(value));
      },
      answer.Value);
}

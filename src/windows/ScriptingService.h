#pragma once
// The scripting interface on D-Bus: one method per event of the scripting
// engine (AppleEvents), under the program's reverse-DNS id. It is offered on
// the session bus only, to the one user; tests give it a private bus.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>
#include <QString>

namespace AppleEvents {
struct Answer;
}

class ScriptingService : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.stratovane.StratovaneX")

public:
  static const QString kServiceName;
  static const QString kObjectPath;
  static const QString kErrorNoSuchCity;
  static const QString kErrorUnknownProperty;
  static const QString kErrorFailed;

  explicit ScriptingService(QObject* parent = nullptr);
  ~ScriptingService() override;

  // Offers the object and takes the name on `bus`. When the name is already
  // owned (another copy of the program runs) it logs that and answers false,
  // and the program carries on without the service.
  bool Register(QDBusConnection bus);

  // Registers the one service on the session bus, once (start-up).
  static void Start();
  // The service Start registered, or nullptr.
  static ScriptingService* Running();

public Q_SLOTS:
  void OpenPreferences();
  void ReopenApplication();
  void OpenLink(const QString& link);
  void UpdateAll();
  QDBusVariant GetData(const QString& code);
  QDBusVariant GetCityData(const QString& code, const QString& title);

private:
  // The reply of an answered event, or an error reply for one that was not.
  QDBusVariant reply(const AppleEvents::Answer& answer);
  void command(const char* eventClass, const char* eventID, const QString& link = QString());

  QDBusConnection m_bus;
  bool m_registered = false;
};

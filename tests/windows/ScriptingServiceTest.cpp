// The scripting service end to end: a private bus of its own per test
// (dbus-daemon), the service registered on it, and real clients (gdbus, and
// a raw QtDBus call for what gdbus will not send) calling it while the test
// spins its event loop.

#include "windows/ScriptingService.h"
#include "TestSupport.h"
#include "WindowsTestSupport.h"
#include "images/ImageStuff.h"
#include "windows/AppleEvents.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// ExitCode is -1 unless the client ended normally, so a client that crashed or was killed for
// taking too long can't pass for success.
struct ClientResult {
  int ExitCode = -1;
  QString Out;
  QString Err;
};

// Runs a client to its end while the event loop keeps serving the bus.
ClientResult RunClient(const QString& program, const QStringList& arguments) {
  // The connections are made before start so that no early signal is missed. A program that can't
  // be started never emits finished, so errorOccurred has to end the loop as well, and the timer
  // does so after 20 seconds if neither comes.
  QProcess client;
  QEventLoop loop;
  QObject::connect(&client, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&client, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  client.start(program, arguments);
  // The service lives on this same thread. Blocking in waitForFinished instead would keep it from
  // answering, and the client would wait in vain for its reply.
  loop.exec();
  // Reached when the timer ended the loop. The killed process counts as a crash exit, which
  // becomes -1 below.
  if (client.state() != QProcess::NotRunning) {
    client.kill();
    client.waitForFinished(2000);
  }
  ClientResult r;
  r.ExitCode = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
  // The line end that gdbus prints is trimmed off, because the tests compare the whole output
  // exactly.
  r.Out = QString::fromUtf8(client.readAllStandardOutput()).trimmed();
  r.Err = QString::fromUtf8(client.readAllStandardError()).trimmed();
  return r;
}

// Gives each test its own daemon, connection and service, so a name registered by one test is
// never found taken by the next. Address, Bus and Service are open to the tests because some
// connect a second client or replace the service.
class ScriptingServiceTest : public CityListTest {
protected:
  void SetUp() override {
    CityListTest::SetUp();
    // With --nofork the daemon stays the direct child of m_daemon, so terminate() in TearDown
    // reaches it. --print-address makes it write the address of its new bus to standard output.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address")});
    ASSERT_TRUE(m_daemon.waitForStarted(30000));
    // Waits for a whole line, since the address may arrive in pieces. The wait gives up on a
    // timeout or when the daemon exits; the line is then empty and the assertion below stops the
    // test.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(30000)) {
    }
    Address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    ASSERT_FALSE(Address.isEmpty());
    // QtDBus keeps connections by name for the whole process, so each set-up takes a new name
    // (private-bus-1, private-bus-2 and so on) and can't be handed a connection to an earlier
    // daemon.
    static int counter = 0;
    m_name = QStringLiteral("private-bus-%1").arg(++counter);
    Bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(Address, m_name));
    ASSERT_TRUE(Bus->isConnected());
    Service = std::make_unique<ScriptingService>();
    ASSERT_TRUE(Service->Register(*Bus));
  }
  // Takes things down in the reverse order of SetUp: the service goes while its connection still
  // works, then the handle and the named connection, and the daemon last.
  void TearDown() override {
    Service.reset();
    Bus.reset();
    QDBusConnection::disconnectFromBus(m_name);
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
    CityListTest::TearDown();
  }

  // Prefixes the interface, so GetData is called as org.stratovane.StratovaneX.GetData. The reply
  // comes back as GVariant text: (<'11.5'>,) is a tuple of one variant that holds a string.
  ClientResult Gdbus(const QString& method, const QStringList& arguments = {}) {
    return RunClient(QStringLiteral("gdbus"),
                     QStringList{QStringLiteral("call"), QStringLiteral("--address"), Address,
                                 QStringLiteral("--dest"), ScriptingService::kServiceName,
                                 QStringLiteral("--object-path"), ScriptingService::kObjectPath,
                                 QStringLiteral("--method"),
                                 QStringLiteral("org.stratovane.StratovaneX.") + method} +
                         arguments);
  }
  // A call whose arguments a command-line client cannot get wrong on purpose.
  QDBusMessage Raw(const QString& method, const QVariantList& arguments) {
    // A connection of its own makes the call travel through the daemon like that of a foreign
    // program; QtDBus would deliver a call sent to its own connection's name locally.
    QDBusConnection client = QDBusConnection::connectToBus(Address, m_name + "-client");
    QDBusMessage call = QDBusMessage::createMethodCall(ScriptingService::kServiceName,
                                                       ScriptingService::kObjectPath,
                                                       ScriptingService::kServiceName, method);
    call.setArguments(arguments);
    // The call must be asynchronous because the service answers on this thread, from the loop
    // below. If no answer comes within 10000 ms the call finishes with an error reply, so the loop
    // ends either way.
    QDBusPendingCallWatcher watcher(client.asyncCall(call, 10000));
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    if (!watcher.isFinished()) loop.exec();
    QDBusMessage reply = watcher.reply();
    // Frees the name, so that the next Raw call opens a fresh connection.
    QDBusConnection::disconnectFromBus(m_name + "-client");
    return reply;
  }

  QString Address;
  std::unique_ptr<QDBusConnection> Bus;
  std::unique_ptr<ScriptingService> Service;

private:
  QProcess m_daemon;
  QString m_name;
};

TEST_F(ScriptingServiceTest, GetDataRepliesInTheirTypes) {
  auto city = AddCity(QStringLiteral("Testville"), true);
  city->WindSpeed = 10;
  ForecastDay day;
  day.LongDayDesc = QStringLiteral("Tonight");
  day.LowTemp = -5;
  day.HiTemp = 12;
  city->FCSTList = {day};
  AddCity(QStringLiteral("Other"));

  ClientResult r = Gdbus(QStringLiteral("GetCityData"), {"TEMP", "Testville"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  EXPECT_EQ(r.Out, QStringLiteral("(<'-999.0'>,)"));
  // GetData names no city. The answer is Testville's, which is both the home city and the first in
  // the list; its stored 10 comes back converted, as '11.5'.
  r = Gdbus(QStringLiteral("GetData"), {"WINS"});
  EXPECT_EQ(r.Out, QStringLiteral("(<'11.5'>,)"));
  r = Gdbus(QStringLiteral("GetData"), {"ctyl"});
  EXPECT_EQ(r.Out, QStringLiteral("(<['Testville', 'Other']>,)"));
  r = Gdbus(QStringLiteral("GetData"), {"FCST"});
  // One row per forecast day: the description, four texts left empty here, then low and high with
  // their sign, so 12 becomes '+12'.
  EXPECT_EQ(r.Out, QStringLiteral("(<[['Tonight', '', '', '', '', '-5', '+12']]>,)"));
  r = Gdbus(QStringLiteral("GetData"), {"CLST"});
  EXPECT_TRUE(r.Out.startsWith(QStringLiteral("(<{'svut': '00/00/00 00:00:00', 'svco': ")))
      << r.Out.toStdString();
  // The pattern occurs once for each entry whose value is a text, so this counts 18 such entries.
  EXPECT_EQ(r.Out.count(QStringLiteral("': '")), 18);
  EXPECT_TRUE(r.Out.contains(QStringLiteral("'svci': 'NOAA'")));
  // A city no report has filled: no calm, no zero visibility, the missing value.
  r = Gdbus(QStringLiteral("GetCityData"), {"CLST", "Other"});
  for (const char* entry : {"'svws': '-999.0'", "'svwg': '-999.0'", "'svwd': '-999'",
                            "'svvi': '-999.0'", "'svct': '-999.0'"})
    EXPECT_TRUE(r.Out.contains(QLatin1String(entry))) << entry << " in " << r.Out.toStdString();
  // A reply always carries a value: no city, no illumination, an empty text.
  App::Instance().arrCity.clear();
  r = Gdbus(QStringLiteral("GetData"), {"mnil"});
  EXPECT_EQ(r.Out, QStringLiteral("(<''>,)"));
}

TEST_F(ScriptingServiceTest, CommandsReachTheirServices) {
  auto a = AddCity(QStringLiteral("A"));
  auto b = AddCity(QStringLiteral("B"));
  ImageStuff::arrImage.clear();
  // Must stand before UpdateAll: it keeps the requests off the network, and since none is
  // answered, both cities are still marked as downloading when they are checked.
  HeldRequests held;
  EXPECT_EQ(Gdbus(QStringLiteral("OpenLink"), {"stratovane://example.org/x.gif?image=Q"}).ExitCode,
            0);
  ASSERT_EQ(ImageStuff::arrImage.size(), 1);
  EXPECT_EQ(ImageStuff::arrImage[0]->ImageID, QStringLiteral("Q"));
  // The link's own scheme is replaced by http and its query is taken off; the image value from the
  // query becomes the identifier.
  EXPECT_EQ(ImageStuff::arrImage[0]->URL, QStringLiteral("http://example.org/x.gif"));
  EXPECT_EQ(Gdbus(QStringLiteral("UpdateAll")).ExitCode, 0);
  EXPECT_TRUE(a->ImDownloading);
  EXPECT_TRUE(b->ImDownloading);
  EXPECT_EQ(held.Urls.size(), 2);
  ImageStuff::arrImage.clear();
}

TEST_F(ScriptingServiceTest, BadCallsGetErrorsAndTheServiceKeepsAnswering) {
  AddCity(QStringLiteral("Testville"), true);
  // Run after each bad call, to show that the error reply left the service registered and working.
  auto stillAnswers = [&](const char* after) {
    EXPECT_EQ(Gdbus(QStringLiteral("GetData"), {"TEMP"}).Out, QStringLiteral("(<'-999.0'>,)"))
        << "after " << after;
  };
  struct Case {
    // The first entry is the method, the rest are its arguments.
    QStringList arguments;
    const char* error;
  } cases[] = {
      {{"GetCityData", "TEMP", "Nowhere"}, "org.stratovane.StratovaneX.Error.NoSuchCity"},
      {{"GetData", "XXXX"}, "org.stratovane.StratovaneX.Error.UnknownProperty"},
  };
  for (const Case& c : cases) {
    const ClientResult r = Gdbus(c.arguments.first(), c.arguments.mid(1));
    EXPECT_NE(r.ExitCode, 0) << c.error;
    // gdbus prints the D-Bus error name within a longer message, hence the search for a part.
    EXPECT_TRUE(r.Err.contains(QLatin1String(c.error))) << r.Err.toStdString();
    stillAnswers(c.error);
  }
  // An int32 where a code is expected, and a missing argument: QtDBus finds
  // no such method and says so.
  const QDBusMessage wrongType = Raw(QStringLiteral("GetData"), {QVariant::fromValue(qint32(5))});
  EXPECT_EQ(wrongType.type(), QDBusMessage::ErrorMessage);
  EXPECT_EQ(wrongType.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
  stillAnswers("int32");
  const QDBusMessage missing = Raw(QStringLiteral("GetCityData"), {QStringLiteral("TEMP")});
  EXPECT_EQ(missing.type(), QDBusMessage::ErrorMessage);
  EXPECT_EQ(missing.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
  stillAnswers("missing argument");
}

// A link that adds no image is answered with an error that says why, and
// leaves the list, the counter and every city's radar file as they were.
TEST_F(ScriptingServiceTest, RefusedLinksAreErrorReplies) {
  QTemporaryDir radar;
  ASSERT_TRUE(radar.isValid());
  const QString savedRadar = App::Instance().RadarFI;
  // Points the radar folder at a temporary one holding two files, named like the identifiers that
  // some links below ask for. A link wrongly accepted under such a name could then show up as a
  // changed picture.
  App::Instance().RadarFI = radar.path();
  const QByteArray cityPicture("city 0's own custom radar picture");
  for (const char* name : {"City0Custom", "3kgrr10"}) {
    QFile file(QDir(radar.path()).filePath(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cityPicture);
  }
  ImageStuff::arrImage.clear();
  // A start value that is easy to recognise: a refused link must not use up a number, and the
  // accepted one further down must get exactly this one.
  GlobalStuff::NextImageNumber = 7;

  const char* const refused[] = {
      "stratovane://example.org/storm.gif?image=City0Custom",
      "stratovane://example.org/storm.gif?desc=x&image=city0custom",
      "stratovane://example.org/storm.gif?image=3kgrr10",
      "stratovane://example.org/st\x01orm.gif",
      "not a url at all",
      "file:///x",
      "javascript:alert(document.cookie)",
  };
  QStringList links;
  for (const char* link : refused) links << QString::fromUtf8(link);
  // Too long, or a control character anywhere, the scheme's front included.
  links << QStringLiteral("stratovane://example.org/") + QString(2049, QLatin1Char('a'))
        << QStringLiteral("stratovane://example.org/a.gif?desc=") +
               QString(10 * 1024 * 1024, QLatin1Char('d'))
        << QStringLiteral("\x1bstratovane://example.org/a.gif")
        << QStringLiteral("stratovane://example.org/a.gif?desc=Storm\x1b]0;owned\x07")
        << QStringLiteral("stratovane://example.org/a.gif?image=Z9&desc=a\u0085b");
  for (const QString& link : links) {
    // Keeps the ten-million-character link out of the failure messages.
    const std::string shown = link.left(60).toStdString();
    const QDBusMessage reply = Raw(QStringLiteral("OpenLink"), {link});
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << shown;
    EXPECT_EQ(reply.errorName(), ScriptingService::kErrorFailed) << shown;
    EXPECT_FALSE(reply.errorMessage().isEmpty()) << shown;
    EXPECT_TRUE(ImageStuff::arrImage.isEmpty()) << shown;
    EXPECT_EQ(GlobalStuff::NextImageNumber, 7) << shown;
  }
  for (const char* name : {"City0Custom", "3kgrr10"})
    EXPECT_EQ(testsupport::ReadFile(QDir(radar.path()).filePath(QLatin1String(name))), cityPicture)
        << name;
  // Still just the two files, hidden ones counted, so no refused link left a new file beside them.
  EXPECT_EQ(QDir(radar.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

  // A link to a server still becomes an image, with an empty success reply.
  const QDBusMessage taken =
      Raw(QStringLiteral("OpenLink"), {QStringLiteral("stratovane://example.org/storm.gif")});
  EXPECT_EQ(taken.type(), QDBusMessage::ReplyMessage) << taken.errorMessage().toStdString();
  ASSERT_EQ(ImageStuff::arrImage.size(), 1);
  // The link names no image, so the identifier is made from the counter: 7, padded to five digits
  // after a C.
  EXPECT_EQ(ImageStuff::arrImage[0]->ImageID, QStringLiteral("C00007"));
  // The same identifier again adds nothing, and says so.
  const QDBusMessage again = Raw(QStringLiteral("OpenLink"),
                                 {QStringLiteral("stratovane://example.org/x.gif?image=C00007")});
  // The address differs from the first link's; the identifier alone decides that the image is a
  // duplicate.
  EXPECT_EQ(again.type(), QDBusMessage::ErrorMessage);
  EXPECT_TRUE(again.errorMessage().contains(QStringLiteral("listed already")))
      << again.errorMessage().toStdString();
  EXPECT_EQ(ImageStuff::arrImage.size(), 1);

  ImageStuff::arrImage.clear();
  GlobalStuff::NextImageNumber = 0;
  App::Instance().RadarFI = savedRadar;
}

TEST_F(ScriptingServiceTest, ATakenNameLeavesTheSecondCopyWithoutTheService) {
  // Emptied first, so that the message looked for below can only come from this attempt.
  testsupport::ClearLog();
  const QString name = QStringLiteral("second-copy");
  {
    // A second connection to the same daemon stands for a second running copy. The inner block
    // destroys the service and this handle before the connection is closed by name.
    QDBusConnection second = QDBusConnection::connectToBus(Address, name);
    ScriptingService other;
    EXPECT_FALSE(other.Register(second));
  }
  QDBusConnection::disconnectFromBus(name);
  EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("is already owned")));
  // An empty array gives no hint of its element type, so GVariant text spells it out as @as. The
  // answer also shows that the first service kept its name.
  EXPECT_EQ(Gdbus(QStringLiteral("GetData"), {"ctyl"}).Out, QStringLiteral("(<@as []>,)"));
}

TEST_F(ScriptingServiceTest, TheStartUpHookRegistersOnTheSessionBusOnce) {
  // This test's session bus is its private one; the test runs in a process of
  // its own, so no other test shares that connection.
  Service.reset();
  // Has to be set before the session bus is first used, because QtDBus opens that connection once
  // and keeps it. The fixture's service is dropped beforehand, as it holds the name that Start
  // needs.
  qputenv("DBUS_SESSION_BUS_ADDRESS", Address.toUtf8());
  shell.on.StartScriptingService = [] { ScriptingService::Start(); };
  TheShell().StartScriptingService();
  ScriptingService* running = ScriptingService::Running();
  ASSERT_NE(running, nullptr);
  TheShell().StartScriptingService();
  EXPECT_EQ(ScriptingService::Running(), running);
  AddCity(QStringLiteral("Testville"), true);
  EXPECT_EQ(Gdbus(QStringLiteral("GetData"), {"TEMP"}).Out, QStringLiteral("(<'-999.0'>,)"));
  // The fixture doesn't own this instance, so it is deleted here, while the daemon still runs.
  delete running;
}

} // namespace

#pragma once
// What the image download tests share: a private "Radar" folder and temporary
// folder per test, the hosts pointed at the fixture server, and recording
// stand-ins for the Image Manager and the image viewer.

#include "PeerSupport.h"

#include "images/ImageStuff.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace imagepeers {

// "127.0.0.1:<fixture port>", with "/i-<fault>" when a fault is given.
QString Host(const QString& fault = QString());
// tests/fixtures/images/<name>, whole.
QByteArray Fixture(const QString& name);
// The files in `folder` (hidden ones too), sorted.
QStringList FilesIn(const QString& folder);

// The Image Manager as the run sees it.
class FakeManager : public QObject, public ImageManagerInterface {
public:
  void SetRowDownloading(const QString& imageID, bool downloading) override {
    Rows << (downloading ? QStringLiteral("italic ") : QStringLiteral("plain ")) + imageID;
  }
  void SetRefreshEnabled(bool enabled) override { Refresh << enabled; }
  void AppendImageRow(const cImage&) override {}
  QStringList Rows;
  QList<bool> Refresh;
};

// An open viewer of one image: records every end of its image's download.
class FakeDisplay : public QObject, public ImageDisplayInterface {
public:
  explicit FakeDisplay(QStringList* log, QString id) : m_log(log), m_id(std::move(id)) {}
  void AttachPicture() override;
  int Calls = 0;
  // IsDownloading of the shared socket at each call.
  QList<bool> SocketBusy;

private:
  QStringList* m_log;
  QString m_id;
};

// A private Radar folder, temporary folder and time-out; the shared socket
// made anew; hosts at the fixture server; the proxy off.
class ImagePeerTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // Sets the time-out and makes the shared socket again (it reads it once).
  void UseTimeout(int seconds);
  // A record appended to the list, with an open FakeDisplay.
  std::shared_ptr<cImage> AddImage(const QString& type, const QString& id, const QString& url);
  // Waits until the run has ended (ImageDLNumber -1, socket idle).
  bool WaitForRunEnd(int ms = 30000);
  QString RadarPath(const QString& id) const { return m_radar.path() + u'/' + id; }
  QString TempFolder() const { return m_temp.path(); }

  QTemporaryDir m_radar;
  QTemporaryDir m_temp;
  QByteArray m_oldTmp;
  FakeManager m_manager;
  // "<id>" at every end of an image's download, in order.
  QStringList m_ends;
  std::vector<std::unique_ptr<FakeDisplay>> m_displays;
  QString m_regional, m_satellite, m_moon;
};

} // namespace imagepeers

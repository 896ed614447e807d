// The download socket's idle timer as it is made, before any connection.

#include "net/ProxyHTTPSocket.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

class Silent : public ProxyHTTPSocketCallbacks {
public:
  void DataReceived(int) override {}
  void FileDownloaded(int, const QString&, const QString&) override {}
  void SocketDownloadError(int, const QString&) override {}
  void PageReceived(int, const QString&, const QString&) override {}
};

} // namespace

TEST(ProxyHTTPSocket, IdleTimerRepeatsEveryTimeoutSeconds) {
  // The setting comes from the preferences: a value far past any sensible one
  // gives the longest period a timer can have, not an overflow.
  const std::pair<int, int> cases[] = {
      {20, 20000}, {1, 1000}, {0, 1000}, {-5, 1000}, {INT_MAX, (INT_MAX / 1000) * 1000}};
  for (const auto& [seconds, period] : cases) {
    ProxyHTTPSocket socket(std::make_shared<Silent>(), seconds, 7);
    ASSERT_NE(socket.MyProxyHTTPTimer, nullptr);
    EXPECT_EQ(socket.MyProxyHTTPTimer->Period(), period) << seconds;
    EXPECT_EQ(socket.MyProxyHTTPTimer->GetMode(), Timer::ModeMultiple);
    EXPECT_TRUE(socket.MyProxyHTTPTimer->IsActive());
    EXPECT_EQ(socket.MyProxyHTTPTimer->TrackingIndex, 7);
  }
}

// The platform's network monitor: what counts as a usable path, and the state a listener hears
// first.
#include "store/NetworkMonitor.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <vector>

namespace tessalo {
namespace {

using Reach = QNetworkInformation::Reachability;

TEST(SystemNetworkMonitor, AnyPathCountsAsUsableAndOnlyDisconnectedAsOffline) {
  const struct {
    Reach reach;
    std::optional<bool> usable;
  } rows[] = {
      {Reach::Online, true},
      {Reach::Site, true},  // no internet, but a service on the site's network is reachable
      {Reach::Local, true},
      {Reach::Disconnected, false},
      {Reach::Unknown, std::nullopt},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(SystemNetworkMonitor::usable(row.reach), row.usable) << static_cast<int>(row.reach);
  }
}

TEST(SystemNetworkMonitor, ANewListenerFirstHearsTheStateTheMonitorStartsIn) {
  SystemNetworkMonitor monitor;
  if (!monitor.available()) GTEST_SKIP() << "no reachability backend on this machine";
  const std::optional<bool> now = SystemNetworkMonitor::usable(QNetworkInformation::instance()->reachability());
  if (!now) GTEST_SKIP() << "the backend cannot tell the reachability yet";

  std::vector<bool> heard;
  QObject::connect(&monitor, &NetworkMonitor::reported, [&](bool online) { heard.push_back(online); });
  EXPECT_TRUE(heard.empty()) << "heard before the listener was connected in full";
  QElapsedTimer timer;
  timer.start();
  while (heard.empty() && timer.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), *now);
}

}  // namespace
}  // namespace tessalo

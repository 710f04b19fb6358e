// Whether this computer can reach the network, as the store needs it: only the news that the
// network went away or came back. `SystemNetworkMonitor` asks the platform; when no platform
// backend loads, the state stays unknown and nothing is ever reported, so the store never takes
// itself to be offline on a guess. `ManualNetworkMonitor` is driven by hand (tests, the driver).
// Main thread.
#pragma once

#include <QObject>

namespace tessalo {

class NetworkMonitor : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 signals:
  // Delivered on the main thread at every report, also when nothing changed.
  void reported(bool online);
};

class SystemNetworkMonitor final : public NetworkMonitor {
  Q_OBJECT
 public:
  explicit SystemNetworkMonitor(QObject* parent = nullptr);
  // False when no backend with reachability could be loaded.
  bool available() const { return available_; }

 private:
  bool available_ = false;
};

class ManualNetworkMonitor final : public NetworkMonitor {
  Q_OBJECT
 public:
  using NetworkMonitor::NetworkMonitor;
  void report(bool online) { emit reported(online); }
};

}  // namespace tessalo

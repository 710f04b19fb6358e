// Whether this computer can reach the network, as the store needs it: only the news that the
// network went away or came back. `SystemNetworkMonitor` asks the platform; when no platform
// backend loads, the state stays unknown and nothing is ever reported, so the store never takes
// itself to be offline on a guess. `ManualNetworkMonitor` is driven by hand (tests, the driver).
// Main thread.
#pragma once

#include <QNetworkInformation>
#include <QObject>

#include <optional>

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
  // Whether a reachability is a usable path (any path counts, a local one too: the service may
  // be on the local network); absent while the platform cannot tell.
  static std::optional<bool> usable(QNetworkInformation::Reachability reach);

 protected:
  // Each new listener first hears the state the monitor is in, so that a launch without network
  // counts as the network going away and its return is seen as a change.
  void connectNotify(const QMetaMethod& signal) override;

 private:
  void reportCurrent();

  bool available_ = false;
};

class ManualNetworkMonitor final : public NetworkMonitor {
  Q_OBJECT
 public:
  using NetworkMonitor::NetworkMonitor;
  void report(bool online) { emit reported(online); }
};

}  // namespace tessalo

#include "NetworkMonitor.h"

#include <QNetworkInformation>

#include <optional>

namespace tessalo {
namespace {

// Local-only links count as no network: the service is never on the link itself.
std::optional<bool> online(QNetworkInformation::Reachability reach) {
  switch (reach) {
    case QNetworkInformation::Reachability::Online:
    case QNetworkInformation::Reachability::Site:
      return true;
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
      return false;
    case QNetworkInformation::Reachability::Unknown:
      break;
  }
  return std::nullopt;
}

}  // namespace

SystemNetworkMonitor::SystemNetworkMonitor(QObject* parent) : NetworkMonitor(parent) {
  // The default backend needs NetworkManager; asking by feature finds whichever one can tell.
  available_ = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
  QNetworkInformation* information = available_ ? QNetworkInformation::instance() : nullptr;
  if (information == nullptr) {
    available_ = false;
    return;
  }
  connect(information, &QNetworkInformation::reachabilityChanged, this,
          [this](QNetworkInformation::Reachability reach) {
            if (const auto state = online(reach)) emit reported(*state);
          },
          Qt::QueuedConnection);
}

}  // namespace tessalo

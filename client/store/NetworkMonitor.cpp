/*
 * Turns the platform's reachability into the store's online or offline news. The constructor loads
 * a backend that offers reachability and forwards its changes through a queued connection; each
 * new listener of `reported` is then sent the current state, also queued. An Unknown reachability
 * is never reported.
 */
#include "NetworkMonitor.h"

#include <QMetaMethod>

namespace tessalo {

std::optional<bool> SystemNetworkMonitor::usable(QNetworkInformation::Reachability reach) {
  switch (reach) {
    case QNetworkInformation::Reachability::Online:
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Local:
      return true;
    case QNetworkInformation::Reachability::Disconnected:
      return false;
    case QNetworkInformation::Reachability::Unknown:
      break;
  }
  return std::nullopt;
}

SystemNetworkMonitor::SystemNetworkMonitor(QObject* parent) : NetworkMonitor(parent) {
  // The default backend needs NetworkManager; asking by feature finds whichever one can tell.
  available_ = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
  // Even a successful load is checked for an instance, so `available_` is true only when there is
  // one to ask.
  QNetworkInformation* information = available_ ? QNetworkInformation::instance() : nullptr;
  if (information == nullptr) {
    available_ = false;
    return;
  }
  connect(information, &QNetworkInformation::reachabilityChanged, this,
          [this](QNetworkInformation::Reachability reach) {
            // An Unknown reachability gives no value, so nothing is emitted.
            if (const auto state = usable(reach)) emit reported(*state);
          },
          Qt::QueuedConnection);
}

void SystemNetworkMonitor::connectNotify(const QMetaMethod& signal) {
  if (signal != QMetaMethod::fromSignal(&NetworkMonitor::reported)) return;
  // Queued: the listener is connected in full by the time it hears.
  QMetaObject::invokeMethod(this, &SystemNetworkMonitor::reportCurrent, Qt::QueuedConnection);
}

void SystemNetworkMonitor::reportCurrent() {
  // Without a backend, `instance()` cannot be asked, so nothing is reported.
  if (!available_) return;
  if (const auto state = usable(QNetworkInformation::instance()->reachability())) emit reported(*state);
}

}  // namespace tessalo

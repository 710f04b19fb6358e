// What the shell's tests share: a store of their own over a temporary folder, an in-memory keychain
// and a recorder they read back; settings in a temporary INI file; a way to run a coroutine to its
// end (Await.h); and the stand-in web service for signed-in stores.
#pragma once

#include "client/tests/Await.h"
#include "client/tests/MemoryKeychain.h"
#include "foundation/JsonCoding.h"
#include "foundation/Preferences.h"
#include "store/Store.h"
#include "testing/service/StandIn.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace tessalo::test {

inline QString qs(const std::string& text) { return QString::fromStdString(text); }

class ShellHarness {
 public:
  static constexpr const char* email = "ada@example.com";

  ShellHarness() {
    Server::setOptions({std::chrono::milliseconds(5000), std::chrono::milliseconds(5000),
                        home.filePath(QStringLiteral("staging"))});
  }

  Storage storage() { return {home.filePath(QStringLiteral("Tessalo")), &recorder}; }

  // A store on this harness's keyring, or on one standing in front of it.
  std::unique_ptr<Store> makeStore(Keychain* through = nullptr) {
    StoreServices services;
    services.keychain = through ? through : &keychain;
    services.storage = storage();
    services.network = &network;
    services.deviceName = QStringLiteral("Test desk");
    return std::make_unique<Store>(services);
  }

  std::unique_ptr<Preferences> makePreferences() {
    return std::make_unique<Preferences>(
        std::make_unique<QSettings>(home.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat));
  }

  // Credentials for a device of the stand-in's account (the service started on first use).
  void pair(const nlohmann::json& collection = {{"config", {{"desired_retention", 0.9}, {"day_start_offset_min", 240}}},
                                                {"decks", nlohmann::json::array()},
                                                {"cards", nlohmann::json::array()},
                                                {"seeds", nlohmann::json::array()}}) {
    service().addAccount(email, "correct horse", "Ada");
    service().setCollection(email, collection);
    token = service().addDevice(email);
    storeCredentials(QUrl(qs(service().baseUrl())), qs(service().deviceId(token)), qs(token));
  }

  void storeCredentials(const QUrl& base, const QString& device, const QString& bearer) {
    const Server::Credentials credentials{base, device, bearer, QString::fromLatin1(email)};
    keychain.items.insert(QStringLiteral("current"), json::encode(credentials));
  }

  testing::StandIn& service() {
    if (!service_) service_ = std::make_unique<testing::StandIn>();
    return *service_;
  }

  QStringList kinds() {
    QStringList result;
    for (const auto& event : recorder.events()) result.append(event.kind);
    return result;
  }

  QStringList details(const QString& kind) {
    QStringList result;
    for (const auto& event : recorder.events()) {
      if (event.kind == kind) result.append(event.detail);
    }
    return result;
  }

  int requestsTo(const std::string& target) const {
    int count = 0;
    for (const auto& request : service_->requests()) count += request.target.ends_with(target) ? 1 : 0;
    return count;
  }

  QTemporaryDir home;
  FlightRecorder recorder{home.filePath(QStringLiteral("diagnostics")), nullptr};
  MemoryKeychain keychain{recorder};
  ManualNetworkMonitor network;
  std::string token;

 private:
  std::unique_ptr<testing::StandIn> service_;
};

}  // namespace tessalo::test

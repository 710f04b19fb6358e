// A store of its own for each test: a temporary data folder with a recorder beside it, an
// in-memory keychain, a clock the test sets, a network monitor the test drives, and the stand-in
// web service on 127.0.0.1 with one account whose collection has one deck of three cards.
#pragma once

#include "MemoryKeychain.h"
#include "ServerFixture.h"
#include "StorageFixture.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>
#include <string>

namespace tessalo::test {

inline const QString kDeck = QStringLiteral("9a0c2a4e-0d4f-4d8e-9f0a-1b2c3d4e5f60");
inline const QStringList kCards = {QStringLiteral("1b6f7c1e-2d3a-4c5b-8e9f-0a1b2c3d4e01"),
                                   QStringLiteral("1b6f7c1e-2d3a-4c5b-8e9f-0a1b2c3d4e02"),
                                   QStringLiteral("1b6f7c1e-2d3a-4c5b-8e9f-0a1b2c3d4e03")};

class StoreTest : public StorageTest {
 protected:
  static constexpr const char* kEmail = "ada@example.com";
  static constexpr const char* kPassword = "correct horse";

  StoreTest();
  void TearDown() override;

  std::unique_ptr<Store> makeStore();
  // One deck ("Verbs", kDeck) of the three basic cards kCards, with no answers.
  static LocalCollection threeCards();
  // Pairs a device directly at the stand-in and stores its credentials as "current".
  Server::Credentials pairDirectly();
  Server::Credentials storedCredentials() const;
  QString baseUrl() const { return qs(service.baseUrl()); }
  // A signed-in store that has loaded and synced.
  std::unique_ptr<Store> signedInStore();
  // Runs the event loop until the condition holds (or fails the test after a few seconds).
  static void waitUntil(const std::function<bool()>& condition);
  QStringList kinds();
  QString lastDetail(const QString& kind);
  // The answers sent in each sync request, in order.
  std::vector<std::size_t> syncBatches() const;
  std::vector<std::string> requestLine() const;

  testing::StandIn service;
  MemoryKeychain keychain{recorder_};
  ManualNetworkMonitor network;
  qint64 clockMs;
  std::string token;
};

}  // namespace tessalo::test

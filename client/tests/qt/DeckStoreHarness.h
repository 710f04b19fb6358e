// A real store for the screens' Qt tests: a temporary "Tessalo" folder with a recorder beside
// it, an in-memory keychain, a clock the test sets, and on demand the stand-in web service on
// 127.0.0.1 with one account whose collection has one deck.
#pragma once

#include "client/tests/MemoryKeychain.h"
#include "store/Store.h"

#include "StandIn.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <memory>

namespace tessalo::test {

class DeckStoreHarness {
 public:
  static constexpr const char* email = "ada@example.com";
  // The stand-in's decks and its one card.
  static constexpr const char* verbs = "9a0c2a4e-0d4f-4d8e-9f0a-1b2c3d4e5f60";
  static constexpr const char* nouns = "9a0c2a4e-0d4f-4d8e-9f0a-1b2c3d4e5f61";
  static constexpr const char* verbsCard = "1b6f7c1e-2d3a-4c5b-8e9f-0a1b2c3d4e01";

  DeckStoreHarness();

  // The collection kept on this computer, opened at once.
  std::unique_ptr<Store> localStore();
  // Signed in at the stand-in and loaded; `email` empty stores credentials without one.
  std::unique_ptr<Store> pairedStore(const QString& address = QString::fromLatin1(email));
  QString path(const QString& name) const { return storage.path(name); }
  void write(const QString& name, const QByteArray& bytes);

  // A basic card of that deck with a front, saved into the local collection.
  static Server::Card basicCard(const QString& deckID, const QString& front, const QString& back = {});

  testing::StandIn& service();
  // The stand-in's address as the screens hand it to the store: "127.0.0.1:<port>".
  QString serviceAddress();
  std::string token;
  // The service address the next stores are made with.
  QString serverAddress;

  QTemporaryDir home;
  FlightRecorder recorder;
  Storage storage;
  MemoryKeychain keychain;
  qint64 clockMs;

 private:
  std::unique_ptr<Store> makeStore();
  std::unique_ptr<testing::StandIn> service_;
};

// Runs the task on a nested event loop to its end; what it throws is swallowed and counted.
bool awaitTask(QCoro::Task<void> task);
// Lets queued refreshes run.
void settleEvents();

}  // namespace tessalo::test

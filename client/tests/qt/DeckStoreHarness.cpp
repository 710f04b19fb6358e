#include "DeckStoreHarness.h"

#include "foundation/JsonCoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimeZone>
#include <QUuid>

namespace tessalo::test {

// Member order matters here: storage and keychain both take the recorder, and every path lies
// under home, so home and recorder have to be built first.
DeckStoreHarness::DeckStoreHarness()
    : recorder(home.path() + QStringLiteral("/diagnostics"), nullptr),
      storage{home.path() + QStringLiteral("/Tessalo"), &recorder},
      keychain(recorder),
      // Deck edits stamp the system time, so the store's clock starts there too.
      clockMs(QDateTime::currentMSecsSinceEpoch()) {}

std::unique_ptr<Store> DeckStoreHarness::makeStore() {
  StoreServices services;
  services.keychain = &keychain;
  services.storage = storage;
  // The lambda reads clockMs through this on each call, so a test that moves clockMs also moves
  // the clock of stores it has already made.
  services.nowMs = [this] { return clockMs; };
  services.deviceName = QStringLiteral("Test desk");
  // serverAddress is copied when the store is made; changing it afterwards only reaches stores
  // made later.
  services.serverAddress = serverAddress;
  return std::make_unique<Store>(services);
}

std::unique_ptr<Store> DeckStoreHarness::localStore() { return makeStore(); }

testing::StandIn& DeckStoreHarness::service() {
  // The service is created and seeded once; later calls return the same instance, so the account
  // and its collection are never added twice.
  if (service_) return *service_;
  service_ = std::make_unique<testing::StandIn>();
  service_->addAccount(email, "correct horse", "Ada");
  service_->setCollection(
      email, {{"config", {{"desired_retention", 0.9}, {"day_start_offset_min", 240}}},
              {"decks", {{{"id", "9a0c2a4e-0d4f-4d8e-9f0a-1b2c3d4e5f60"}, {"name", "Verbs"}, {"language", "es-MX"}, {"priority", "first"}},
                         {{"id", "9a0c2a4e-0d4f-4d8e-9f0a-1b2c3d4e5f61"}, {"name", "Nouns"}, {"priority", "after"}}}},
              {"cards", {{{"id", "1b6f7c1e-2d3a-4c5b-8e9f-0a1b2c3d4e01"}, {"deck_id", "9a0c2a4e-0d4f-4d8e-9f0a-1b2c3d4e5f60"}, {"ordinal", 1}, {"note_type", "basic"},
                          {"tags", ""}, {"front", "hablar"}, {"back", "to speak"}}}},
              {"seeds", nlohmann::json::array()}});
  return *service_;
}

QString DeckStoreHarness::serviceAddress() {
  return QStringLiteral("127.0.0.1:%1").arg(service().port());
}

std::unique_ptr<Store> DeckStoreHarness::pairedStore(const QString& address) {
  // Each call adds a new device to the account and keeps its bearer token in token; an empty
  // address stores credentials with no email at all.
  token = service().addDevice(email);
  Server::Credentials credentials{QUrl(QString::fromStdString(service().baseUrl())),
                                  QString::fromStdString(service().deviceId(token)), QString::fromStdString(token),
                                  address.isEmpty() ? std::nullopt : std::optional<QString>(address)};
  keychain.items.insert(QStringLiteral("current"), json::encode(credentials));
  auto store = makeStore();
  awaitTask(store->load());
  return store;
}

void DeckStoreHarness::write(const QString& name, const QByteArray& bytes) {
  QDir().mkpath(storage.folder);
  QFile file(path(name));
  // If the file cannot be opened, nothing is written and no error is reported.
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

Server::Card DeckStoreHarness::basicCard(const QString& deckID, const QString& front, const QString& back) {
  Server::Card card;
  // A fresh random id on each call keeps repeated cards apart; the card is only built here and
  // touches no store, and back stays unset when it is empty.
  card.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  card.deck_id = deckID;
  card.ordinal = 1;
  card.note_type = QStringLiteral("basic");
  card.front = front;
  if (!back.isEmpty()) card.back = back;
  return card;
}

namespace {

QCoro::Task<void> settle(QCoro::Task<void> task, bool& failed, bool& done, QEventLoop& loop) {
  try {
    co_await task;
  } catch (...) {
    failed = true;
  }
  done = true;
  loop.quit();
}

}  // namespace

bool awaitTask(QCoro::Task<void> task) {
  QEventLoop loop;
  bool failed = false;
  bool done = false;
  settle(std::move(task), failed, done, loop);
  // A task that finishes without suspending has already set done and called quit before exec;
  // skipping the loop then avoids a nested loop that nothing would ever end.
  if (!done) loop.exec();
  return !failed;
}

void settleEvents() {
  // Four passes let events that were posted while handling earlier events run as well.
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

}  // namespace tessalo::test

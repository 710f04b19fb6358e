#include "StoreFixture.h"

#include "foundation/Network.h"

#include <QNetworkAccessManager>
#include <QThread>

namespace tessalo::test {

// The clock starts at the real time; makeStore's lambda reads clockMs on every call, so a test can
// move the clock after the store exists.
StoreTest::StoreTest() : clockMs(QDateTime::currentMSecsSinceEpoch()) {
  // Generous waits: thousands of answers in one request on a busy machine.
  Server::setOptions({std::chrono::milliseconds(30000), std::chrono::milliseconds(30000), home_.filePath(QStringLiteral("staging"))});
  service.addAccount(kEmail, kPassword, "Ada");
  nlohmann::json cards = nlohmann::json::array();
  // Pre-incremented below, so the cards get ordinals 1, 2 and 3 in the order of kCards.
  int ordinal = 0;
  for (const QString& id : kCards) {
    cards.push_back({{"id", id.toStdString()}, {"deck_id", kDeck.toStdString()}, {"ordinal", ++ordinal},
                     {"note_type", "basic"}, {"tags", ""}, {"front", "front"}, {"back", "back"}});
  }
  service.setCollection(kEmail, {{"config", {{"desired_retention", 0.9}, {"day_start_offset_min", 240}}},
                                 {"decks", {{{"id", kDeck.toStdString()}, {"name", "Verbs"}}}},
                                 {"cards", cards},
                                 {"seeds", nlohmann::json::array()}});
}

void StoreTest::TearDown() { sharedNetwork().clearConnectionCache(); }

// The local side of the seeded collection: the same deck and card ids, but with an empty back and
// no tags set.
LocalCollection StoreTest::threeCards() {
  LocalCollection collection;
  collection.decks.append(Server::Deck{kDeck, QStringLiteral("Verbs"), {}, {}, {}, {}, {}});
  for (const QString& id : kCards) {
    Server::Card card;
    card.id = id;
    card.deck_id = kDeck;
    card.note_type = QStringLiteral("basic");
    card.front = QStringLiteral("front");
    collection.cards.append(card);
  }
  return collection;
}

// The clock lambda captures this, so a store made here must not outlive the fixture.
std::unique_ptr<Store> StoreTest::makeStore() {
  StoreServices services;
  services.keychain = &keychain;
  services.storage = storage_;
  services.nowMs = [this] { return clockMs; };
  services.network = &network;
  services.deviceName = QStringLiteral("Test desk");
  return std::make_unique<Store>(services);
}

Server::Credentials StoreTest::pairDirectly() {
  token = service.addDevice(kEmail);
  const Server::Credentials credentials{QUrl(baseUrl()), qs(service.deviceId(token)), qs(token),
                                        QString::fromLatin1(kEmail)};
  keychain.items.insert(QStringLiteral("current"), json::encode(credentials));
  return credentials;
}

Server::Credentials StoreTest::storedCredentials() const {
  return json::decode<Server::Credentials>(keychain.items.value(QStringLiteral("current")));
}

// EXPECT rather than ASSERT, so the store is still returned when it did not reach ready, with its
// failure text printed.
std::unique_ptr<Store> StoreTest::signedInStore() {
  pairDirectly();
  auto store = makeStore();
  await(store->load());
  EXPECT_EQ(store->phase(), Store::Phase::ready) << store->failure().toStdString();
  return store;
}

// The ASSERT only returns from this helper, so the calling test goes on after a timeout. Each
// round processes events for up to 20 ms and then sleeps 1 ms, until 10,000 ms have passed.
void StoreTest::waitUntil(const std::function<bool()>& condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    ASSERT_LT(timer.elapsed(), 10'000) << "the condition never held";
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
}

QStringList StoreTest::kinds() {
  QStringList result;
  for (const auto& event : recorder_.events()) result.append(event.kind);
  return result;
}

// The detail of the newest event of that kind; empty when none was recorded.
QString StoreTest::lastDetail(const QString& kind) {
  QString detail;
  for (const auto& event : recorder_.events()) {
    if (event.kind == kind) detail = event.detail;
  }
  return detail;
}

// One entry per POST to /api/v1/sync, giving the size of its "events" array; a body that is not
// JSON makes the parse throw.
std::vector<std::size_t> StoreTest::syncBatches() const {
  std::vector<std::size_t> batches;
  for (const auto& request : service.requests()) {
    if (request.method == "POST" && request.target == "/api/v1/sync") {
      batches.push_back(nlohmann::json::parse(request.body)["events"].size());
    }
  }
  return batches;
}

std::vector<std::string> StoreTest::requestLine() const {
  std::vector<std::string> line;
  for (const auto& request : service.requests()) line.push_back(request.method + " " + request.target);
  return line;
}

}  // namespace tessalo::test

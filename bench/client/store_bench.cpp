// The deck list over a large collection kept on this computer: 50 decks, 20,000 cards and
// 1,000,000 answers. Prints how long the glances, counts and queues of every deck take right
// after a change of the collection (everything worked out afresh) and when read again unchanged.
#include "collections.h"
#include "models/Store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace tessalo;

namespace {

// The deck list's reads of every deck; with `waiting`, also the new cards held back.
double everyDeck(const Store& store, bool waiting = false) {
  QElapsedTimer timer;
  timer.start();
  std::size_t due = 0;
  for (const auto& deck : store.decks()) {
    due += store.queue(deck).size();
    (void)store.glance(deck);
    (void)store.cardCount(deck);
    if (waiting) (void)store.newWaiting(deck);
  }
  const double ms = timer.nsecsElapsed() / 1e6;
  if (due == 0) std::printf("  (no card due)\n");
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QTemporaryDir home;
  FlightRecorder recorder(home.path() + QStringLiteral("/diagnostics"), nullptr);
  const Storage storage{home.path() + QStringLiteral("/Tessalo"), &recorder};
  const qint64 nowMs = StoreServices::systemNowMs();

  QElapsedTimer timer;
  timer.start();
  if (const QString failed = fixtures::write(QStringLiteral("large"), storage.folder, nowMs); !failed.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(failed));
    return 1;
  }
  std::printf("collection of %d decks, %d cards, %d answers written in %.0f ms\n", fixtures::largeDecks,
              fixtures::largeCards, fixtures::largeAnswers, timer.nsecsElapsed() / 1e6);

  StoreServices services;
  services.storage = storage;
  services.nowMs = [nowMs] { return nowMs; };
  timer.restart();
  Store store(services);
  std::printf("opened in %.0f ms (%u answers)\n", timer.nsecsElapsed() / 1e6, store.reviewCount());

  std::printf("glances, counts and queues of every deck (after an edit: with new cards waiting):\n");
  std::printf("  first read after opening: %.1f ms\n", everyDeck(store));
  std::printf("  read again unchanged:     %.3f ms\n", everyDeck(store));
  std::printf("  new cards waiting too:    %.1f ms\n", everyDeck(store, true));
  for (int round = 0; round < 3; ++round) {
    // An edit: the card is saved unchanged, which marks its deck as changed.
    store.saveCard(store.localCollection().cards[round]);
    std::printf("  after an edit:            %.1f ms\n", everyDeck(store, true));
  }
  return 0;
}

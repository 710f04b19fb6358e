// The deck list over a large collection kept on this computer: 50 decks, 20,000 cards and
// 1,000,000 answers. Prints how long reading and writing the file take, how long the glances,
// counts and queues of every deck take right after opening (everything worked out afresh), when
// read again unchanged and after an edit or an answer (only the deck it touched worked out again),
// and what an answer costs the main thread.
#include "collections.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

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

// Median and 99th percentile of the times, in milliseconds.
void printSpread(const char* label, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double share) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(share * ms.size()))]; };
  std::printf("  %s: median %.3f ms, 99th percentile %.3f ms, slowest %.3f ms (%zu answers)\n", label, at(0.5),
              at(0.99), ms.back(), ms.size());
}

// Answers cards from `first` on, each once (the clock stands still); each answer is timed on the
// main thread. With `waitForWrite` the answer also waits for its file write, which is what every
// answer cost when the file was written on the main thread.
std::vector<double> answerTimes(Store& store, int first, int answers, bool waitForWrite) {
  const auto cards = store.localCollection().cards;
  const quint32 before = store.reviewCount();
  std::vector<double> ms;
  QElapsedTimer timer;
  for (int i = 0; i < answers; ++i) {
    timer.restart();
    store.answer(cards[(first + i) % cards.size()].id, 3, 2.0);
    if (waitForWrite) store.flushSaves();
    ms.push_back(timer.nsecsElapsed() / 1e6);
    // The screen's event loop runs between answers, as it does while the learner reads a card.
    QCoreApplication::processEvents();
  }
  if (store.reviewCount() - before != static_cast<quint32>(answers)) std::printf("  (some answers were refused)\n");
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

  // "before": the same figures before the engine kept card states and the file was read with
  // simdjson, wall time on the shared 8-core machine the figures are kept for (a busy one).
  timer.restart();
  const LocalCollection decoded = LocalCollection::open(storage, nowMs).first;
  std::printf("collection file read and decoded in %.0f ms (%lld answers)  (before: 7215 ms)\n", timer.nsecsElapsed() / 1e6,
              static_cast<long long>(decoded.reviews.size()));
  // Both encodings in the same run, so the gain shows whatever the machine's load.
  timer.restart();
  const QByteArray encoded = json::encode(decoded);
  const double encodedMs = timer.nsecsElapsed() / 1e6;
  timer.restart();
  const QByteArray encodedByQt = json::encodeWithQt(decoded);
  std::printf("collection file encoded in %.0f ms  (before, by Qt: %.0f ms; the same bytes: %s)\n", encodedMs,
              timer.nsecsElapsed() / 1e6, encoded == encodedByQt ? "yes" : "NO");

  StoreServices services;
  services.storage = storage;
  services.nowMs = [nowMs] { return nowMs; };
  timer.restart();
  Store store(services);
  std::printf("opened in %.0f ms (%u answers)  (before: 6163 ms)\n", timer.nsecsElapsed() / 1e6, store.reviewCount());

  // "before": the first read in the build before card states were replayed with their answers
  // fetched ahead and queues and glances crossed to the engine without a string per card (load
  // about 6; about 84 ms at load 40); the reads after an edit in the build before the deck list
  // worked out again only the decks an edit touched, when quiet (load about 1).
  std::printf("glances, counts and queues of every deck (after an edit or answer: with new cards waiting):\n");
  std::printf("  first read after opening: %.1f ms  (before: 59 ms)\n", everyDeck(store));
  std::printf("  read again unchanged:     %.3f ms  (before: 4.3 ms)\n", everyDeck(store));
  std::printf("  new cards waiting too:    %.1f ms  (before: 29.5 ms)\n", everyDeck(store, true));
  for (int round = 0; round < 2; ++round) {
    Server::Card changed = store.localCollection().cards[round];
    changed.front = changed.front.value_or(QString()) + QStringLiteral(" (changed)");
    store.saveCard(changed);
    std::printf("  after changing a card:    %.1f ms  (before: 22-25 ms)\n", everyDeck(store, true));
    Server::Card added = store.localCollection().cards[round];
    added.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    store.saveCard(added);
    std::printf("  after adding a card:      %.1f ms  (before: 22-25 ms)\n", everyDeck(store, true));
    store.answer(store.localCollection().cards[5000 + round].id, 3, 2.0);
    std::printf("  after an answer:          %.1f ms\n", everyDeck(store, true));
  }

  std::printf("main-thread time of one answer:\n");
  store.flushSaves();
  printSpread("writing the file on the main thread (before)", answerTimes(store, 0, 20, true));
  const int writesBefore = store.writer().writes();
  printSpread("handing the file to the writer (now)        ", answerTimes(store, 20, 1000, false));
  store.flushSaves();
  std::printf("  1000 answers took %d writes\n", store.writer().writes() - writesBefore);
  // How long until the file holds an answer given while no write is under way.
  timer.restart();
  store.answer(store.localCollection().cards[1020].id, 3, 2.0);
  while (!store.writer().idle()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  // Before: each save joined the answers' text to the rest in memory first (load about 20).
  std::printf("  an answer is on disk after %.0f ms  (before: 3665 ms)\n", timer.nsecsElapsed() / 1e6);
  return 0;
}

// The study session over one deck of 20,000 cards in a collection of 1,000,000 answers: start()
// cold and warm, then for each of 1,000 ratings the step to the next card (the engine's next step
// over the answers so far, the card's status and the view models' updates) apart from the store's
// answer, and the store's answer with its file write, timed apart on two answers. A plain
// program that prints its figures.
#include "bench/client/timing.h"
#include "collections.h"
#include "store/Store.h"
#include "study/StudyCardModel.h"
#include "study/StudySession.h"

#include "client/tests/MemoryKeychain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace tessalo;
using bench::print;
using bench::timed;

namespace {

void spread(const char* what, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
  std::printf("%-58s median %.2f ms, 99th %.2f ms, slowest %.2f ms (%zu)\n", what, at(0.5), at(0.99), ms.back(),
              ms.size());
}

struct Bench {
  QTemporaryDir home;
  FlightRecorder recorder{home.path() + QStringLiteral("/diagnostics"), nullptr};
  Storage storage{home.path() + QStringLiteral("/Tessalo"), &recorder};
  test::MemoryKeychain keychain{recorder};
  QSettings settings{home.path() + QStringLiteral("/settings.ini"), QSettings::IniFormat};
  qint64 nowMs = fixtures::fixedNowMs;
  qint64 monotonicMs = 0;
  std::unique_ptr<Store> store;

  Bench() {
    auto fixture = fixtures::make(QStringLiteral("large"));
    // Every card in the first deck: one deck of 20,000 cards.
    for (auto& card : fixture->collection.cards) card.deck_id = fixture->collection.decks.first().id;
    fixtures::write(*fixture, storage.folder);
    StoreServices services;
    services.keychain = &keychain;
    services.storage = storage;
    services.nowMs = [this] { return nowMs; };
    store = std::make_unique<Store>(services);
  }

  std::unique_ptr<StudySession> session() {
    StudyServices services;
    services.nowMs = [this] { return nowMs; };
    services.monotonicMs = [this] { return monotonicMs; };
    services.settings = &settings;
    services.recorder = &recorder;
    auto made = std::make_unique<StudySession>(services);
    made->setStore(store.get());
    made->setDeckId(store->decks().first().id);
    return made;
  }
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  std::printf("study session over one deck of %d cards, %d answers\n", fixtures::largeCards, fixtures::largeAnswers);

  Bench bench;
  auto cold = bench.session();
  print("start(), cold (the store's first queue of the deck)", timed([&] { cold->start(); }));
  auto session = bench.session();
  StudyCardModel card;
  card.setSession(session.get());
  print("start(), warm", timed([&] { session->start(); }));
  std::printf("%-58s %10d\n", "cards in the first round", session->left());

  // The store's answer ends when it publishes the new count; the rest of record() is the step.
  QElapsedTimer clock;
  qint64 answeredAt = 0;
  QObject::connect(bench.store.get(), &Store::reviewCountChanged, [&] { answeredAt = clock.nsecsElapsed(); });
  const qint64 startedMs = bench.nowMs;
  std::vector<double> steps, lateSteps, answers, nexts;
  int refused = 0;
  for (int i = 0; i < 1000 && session->display() != QLatin1String("end"); ++i) {
    if (session->display() == QLatin1String("between")) session->continueRound();
    session->reveal();
    bench.nowMs += 4000;
    bench.monotonicMs += 4000;
    const int before = session->done();
    answeredAt = 0;
    clock.start();
    session->record(i % 10 == 0 ? 1 : 3);
    const qint64 total = clock.nsecsElapsed();
    if (session->done() == before || answeredAt == 0) {
      ++refused;
      continue;
    }
    answers.push_back(answeredAt / 1e6);
    steps.push_back((total - answeredAt) / 1e6);
    if (i >= 900) lateSteps.push_back(steps.back());
    nexts.push_back(timed([&] { bench.store->sessionNext(session->first(), session->answers(), startedMs); }));
    // The screen's event loop runs between ratings, as it does while the learner reads a card;
    // the writer thread keeps only the newest state, so most of these writes fold into one.
    QCoreApplication::processEvents();
  }
  spread("step to the next card, per rating", steps);
  spread("step to the next card, ratings 900 to 1,000", lateSteps);
  spread("  of which the engine's next step alone", nexts);
  spread("Store::answer on the main thread, per rating", answers);
  if (refused > 0) std::printf("  (%d answers were refused)\n", refused);

  bench.store->flushSaves();
  std::vector<double> writes;
  for (int i = 0; i < 2 && session->display() == QLatin1String("card"); ++i) {
    session->reveal();
    bench.nowMs += 4000;
    writes.push_back(timed([&] {
      session->record(3);
      bench.store->flushSaves();
    }));
  }
  spread("a rating with its file write waited for", writes);
  return 0;
}

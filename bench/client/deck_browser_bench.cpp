// The deck browser over the large collection (50 decks, 20,000 cards, 1,000,000 answers): the
// list model and a deck page's model, cold (the store's first reads) and warm, after one answer
// and one edit, and an offscreen page's first frame with the number of rows it built. A plain
// program that prints its figures.
#include "bench/client/timing.h"
#include "collections.h"
#include "decks/DeckListModel.h"
#include "decks/DeckPageModel.h"
#include "kit/StoreType.h"
#include "store/Store.h"

#include "client/tests/MemoryKeychain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <functional>
#include <memory>

// Pulls in the statically linked QML plugin so the view near the end of main can load the Tessalo
// pages from qrc:/.
Q_IMPORT_QML_PLUGIN(TessaloPlugin)

using namespace tessalo;
using bench::print;
using bench::timed;

namespace {

// Turns of the event loop until the condition holds.
void until(const std::function<bool()>& condition) {
  while (!condition()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Members are built in declaration order: the recorder uses home's path, storage takes the
// recorder and the keychain takes it too, so reordering them would hand each an unbuilt member.
// The store gets a pointer to keychain, so each Bench is declared before the store it opens and
// outlives it.
struct Bench {
  QTemporaryDir home;
  FlightRecorder recorder{home.path() + QStringLiteral("/diagnostics"), nullptr};
  Storage storage{home.path() + QStringLiteral("/Tessalo"), &recorder};
  test::MemoryKeychain keychain{recorder};

  // With oneDeck every card is moved into the first deck before writing; the clock is pinned to
  // fixtures::fixedNowMs so every run sees the same moment.
  std::unique_ptr<Store> open(bool oneDeck) {
    auto fixture = fixtures::make(QStringLiteral("large"));
    if (oneDeck) {
      // Every card in the first deck: one deck of 20,000 cards.
      for (auto& card : fixture->collection.cards) card.deck_id = fixture->collection.decks.first().id;
    }
    // The fixture is written before the Store is constructed, since the store opens its collection
    // from storage.
    fixtures::write(*fixture, storage.folder);
    StoreServices services;
    services.keychain = &keychain;
    services.storage = storage;
    services.nowMs = [] { return fixtures::fixedNowMs; };
    return std::make_unique<Store>(services);
  }
};

}  // namespace

// Two stores in turn: the first, scoped to its block, carries 50 decks for the list model; the
// second carries one deck of every card for the page models and the QML view.
int main(int argc, char** argv) {
  // Set before QGuiApplication is constructed, which is when Qt reads them.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  QGuiApplication application(argc, argv);
  // The style has to be chosen before any QML that uses Qt Quick Controls is loaded.
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  std::printf("deck browser over %d decks, %d cards, %d answers\n", fixtures::largeDecks, fixtures::largeCards,
              fixtures::largeAnswers);

  {
    Bench bench;
    auto store = bench.open(false);
    DeckListModel cold;
    // Only setStore is timed here, since the tiles fill over later event-loop turns; the next
    // figure turns the loop until filled() holds.
    print("list, cold: first turn (window paints after it)", timed([&] { cold.setStore(store.get()); }));
    print("list, cold: every tile filled", timed([&] { until([&] { return cold.filled(); }); }));
    // This store has already served the cold model's reads, so this measures a second model over
    // reads done once.
    DeckListModel warm;
    print("list, warm: every tile filled", timed([&] {
            warm.setStore(store.get());
            until([&] { return warm.filled(); });
          }));
    // The deck is added while the model is inactive, so the refresh is timed from reactivation;
    // the wait ends only at 51 filled tiles (50 decks plus Bench).
    warm.setActive(false);
    store->addDeck(QStringLiteral("Bench"), std::nullopt);
    print("list, warm: refresh after a new deck", timed([&] {
            warm.setActive(true);
            until([&] { return warm.filled() && warm.count() == fixtures::largeDecks + 1; });
          }));
  }

  // Declared outside any block so it and its store last until the QML view is done.
  Bench bench;
  auto store = bench.open(true);
  const QString deckID = store->decks().first().id;
  {
    DeckPageModel cold;
    cold.setStore(store.get());
    // setStore is called outside the timing, so only the load of the 20,000-card deck is measured.
    print("page of 20,000 cards, cold", timed([&] { cold.setDeckId(deckID); }));
    DeckPageModel warm;
    warm.setStore(store.get());
    print("page of 20,000 cards, warm", timed([&] { warm.setDeckId(deckID); }));

    // This card is answered, then edited, below.
    const auto first = store->cardsIn(*store->deck(deckID)).first();
    // The store writes the whole collection at each change; the page's own share is its refresh.
    print("one answer: the store records and writes", timed([&] { store->answer(first.id, 3, 2); }));
    // One event-loop turn after the answer; it covers whatever both live page models do in it.
    print("one answer: the page refreshes", timed([&] { QCoreApplication::processEvents(); }));
    auto edited = first;
    edited.back = QStringLiteral("edited in the bench");
    print("one edit: the store saves and writes", timed([&] { store->saveCard(edited); }));
    print("one edit: the page refreshes (one row changes)", timed([&] { QCoreApplication::processEvents(); }));
  }

  // Makes the store available to the QML pages; it is cleared before main returns and the store is
  // destroyed.
  CurrentStore::use(store.get());
  QQuickView view;
  view.engine()->addImportPath(QStringLiteral("qrc:/"));
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  view.resize(860, 640);
  view.setSource(QUrl(QStringLiteral("qrc:/Tessalo/decks/DeckListView.qml")));
  view.show();
  // Renders one frame synchronously, so the deck list is fully built before the timed push.
  view.grabWindow();
  QObject* stack = view.rootObject()->findChild<QObject*>(QStringLiteral("deckStack"));
  QQuickItem* rows = nullptr;
  print("offscreen page: push to first frame", timed([&] {
          // The timed span covers the push, finding the rows item and a grabbed frame, which
          // forces the rows to be laid out and built.
          QMetaObject::invokeMethod(stack, "openDeck", Q_ARG(QVariant, deckID), Q_ARG(QVariant, true));
          // Looked up after the push, since the rows belong to the pushed page.
          rows = view.contentItem()->findChild<QQuickItem*>(QStringLiteral("walk.cardRows"));
          view.grabWindow();
        }));
  // Only children of the list's content item that carry a cardId count, so other children are left
  // out; if no rows item was found the count stays 0.
  int delegates = 0;
  if (rows) {
    for (QQuickItem* child : rows->property("contentItem").value<QQuickItem*>()->childItems()) {
      delegates += child->property("cardId").isValid() ? 1 : 0;
    }
  }
  std::printf("%-58s %10d\n", "offscreen page: rows built", delegates);
  CurrentStore::use(nullptr);
  return 0;
}

// The deck browser: the deck list in both modes and with each notice, a narrow list head, a deck's
// page (local, empty, signed in, exporting, the delete confirmation), the rings of every control
// Tab reaches on the list and on a page, and the deck editor.
#include "collections.h"
#include "focus_round.h"
#include "kit/StoreType.h"
#include "ShotRow.h"
#include "tests/Await.h"

#include "transfer/ExportFlowModel.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>

namespace decks_rows {

using tessalo::shots::ShotScene;

// The deck list view; its page, delete dialog and export flow are reached through it.
const char* list = "qrc:/Tessalo/decks/DeckListView.qml";
const char* editor = "qrc:/Tessalo/decks/DeckEditorView.qml";

// Makes the scene's store current and sets the root's size; 860 by 640 unless a row asks for
// another.
void window(ShotScene& scene, int width = 860, int height = 640) {
  tessalo::CurrentStore::use(&scene.store);
  scene.properties.insert(QStringLiteral("width"), width);
  scene.properties.insert(QStringLiteral("height"), height);
}

// Returns the first deck whose having cards matches `withCards`. Failing that it returns the first
// deck, and an empty id when there are no decks at all. After `page-empty` adds "Latin" with no
// cards, `withCards = false` can find it.
QString firstDeck(ShotScene& scene, bool withCards) {
  for (const auto& deck : scene.store.decks()) {
    if ((scene.store.cardCount(deck) > 0) == withCards) return deck.id;
  }
  return scene.store.decks().isEmpty() ? QString() : scene.store.decks().first().id;
}

// A sync with the service as it is now; its failure is what the row shows.
void syncOnce(ShotScene& scene) {
  // The exception is swallowed so setup goes on, and the view draws whatever state the failed sync
  // leaves in the store.
  try {
    tessalo::test::await(scene.store.sync());
  } catch (const std::exception&) {
  }
}

// Pushes the deck's page at once, without the sliding transition.
QObject* openDeck(QObject* root, ShotScene& scene, bool withCards = true) {
  // Found by object name; the returned stack lets a row call more of its methods after the push.
  QObject* stack = root->findChild<QObject*>(QStringLiteral("deckStack"));
  QMetaObject::invokeMethod(stack, "openDeck", Q_ARG(QVariant, firstDeck(scene, withCards)), Q_ARG(QVariant, true));
  return stack;
}

// Registered at static initialisation, filed under "decks" by this file's name.
const tessalo::shots::ShotRegistrar rows{{
    {.screen = "decks", .state = "list-empty", .fixture = "empty", .qml = list,
     .setup = [](ShotScene& scene) { window(scene); }},
    {.screen = "decks", .state = "list-empty-signed-in", .fixture = "empty", .qml = list, .signedIn = true,
     .setup = [](ShotScene& scene) { window(scene); }},
    {.screen = "decks", .state = "list-local", .fixture = "starter", .qml = list,
     .setup = [](ShotScene& scene) { window(scene); }},
    {.screen = "decks", .state = "list-signed-in", .fixture = "starter", .qml = list, .signedIn = true,
     .setup = [](ShotScene& scene) { window(scene); }},
    {.screen = "decks", .state = "list-narrow", .fixture = "starter", .qml = list,
     .setup = [](ShotScene& scene) { window(scene, 420, 640); }},
    {.screen = "decks", .state = "list-not-saving", .fixture = "starter", .qml = list,
     .setup =
         [](ShotScene& scene) {
           // A folder in the file's place: the next save fails.
           const QString file = scene.store.services().storage.path(QStringLiteral("collection.json"));
           // Removing the file and making a directory at the same path leaves a folder in its
           // place.
           QFile::remove(file);
           QDir().mkpath(file);
           // Adding a deck changes the collection, so the store has something to save.
           scene.store.addDeck(QStringLiteral("Latin"), std::nullopt);
           window(scene);
         }},
    {.screen = "decks", .state = "list-unreadable", .fixture = "starter", .qml = list,
     .setup =
         [](ShotScene& scene) {
           // Truncates the collection and writes half of a JSON array, which cannot be parsed.
           QFile file(scene.store.services().storage.path(QStringLiteral("collection.json")));
           if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write("{\"decks\": [");
           file.close();
           // The store reads the broken file again, so the list shows what an unreadable
           // collection leads to.
           scene.store.openLocal();
           window(scene);
         }},
    // The service no longer takes this device's sign-in: the list keeps its decks, under the notice.
    {.screen = "decks", .state = "list-sign-in-expired", .fixture = "starter", .qml = list, .signedIn = true,
     .setup =
         [](ShotScene& scene) {
           // Every sync now answers 401. The one sync below lets the store meet it before the list
           // is drawn.
           scene.service->inject({.method = "POST", .path = "/api/v1/sync", .status = 401});
           syncOnce(scene);
           window(scene);
         }},
    {.screen = "decks", .state = "list-clock-ahead", .fixture = "starter", .qml = list, .signedIn = true,
     .setup =
         [](ShotScene& scene) {
           // The service's clock a day behind: the answer given now is held.
           scene.service->setClock(tessalo::fixtures::fixedNowMs - 24 * 3600 * 1000);
           // Only when the fixture has cards; the answer is held by the service a day behind.
           if (!scene.store.cards().isEmpty()) scene.store.answer(scene.store.cards().first().id, 3, 4);
           syncOnce(scene);
           window(scene);
         }},
    {.screen = "decks", .state = "list-failing", .fixture = "starter", .qml = list, .signedIn = true,
     .setup =
         [](ShotScene& scene) {
           scene.service->inject({.method = "POST", .path = "/api/v1/sync", .status = 500});
           // Three syncs, each failing with 500 and each failure swallowed, so the list shows the
           // store after repeated failures rather than one.
           for (int attempt = 0; attempt < 3; ++attempt) syncOnce(scene);
           window(scene);
         }},
    {.screen = "decks", .state = "list-service-down", .fixture = "starter", .qml = list, .signedIn = true,
     .setup =
         [](ShotScene& scene) {
           // Pending saves are written before the store loads again from the service.
           scene.store.flushSaves();
           scene.service->inject({.method = "GET", .path = "/api/v1/collection", .status = 503});
           // The reload meets the 503 on the collection. Its exception is swallowed, so the list
           // draws the store as the failed load leaves it.
           try {
             tessalo::test::await(scene.store.load());
           } catch (const std::exception&) {
           }
           window(scene);
         }},
    {.screen = "decks", .state = "page-local", .fixture = "starter", .qml = list,
     .setup = [](ShotScene& scene) { window(scene); },
     .ready = [](QObject* root, ShotScene& scene) { openDeck(root, scene); }},
    {.screen = "decks", .state = "page-empty", .fixture = "starter", .qml = list,
     .setup =
         [](ShotScene& scene) {
           // A deck with no cards, so `openDeck(..., false)` opens an empty page.
           scene.store.addDeck(QStringLiteral("Latin"), std::nullopt);
           window(scene);
         },
     .ready = [](QObject* root, ShotScene& scene) { openDeck(root, scene, false); }},
    {.screen = "decks", .state = "page-signed-in", .fixture = "starter", .qml = list, .signedIn = true,
     .setup = [](ShotScene& scene) { window(scene); },
     .ready = [](QObject* root, ShotScene& scene) { openDeck(root, scene); }},
    {.screen = "decks", .state = "page-exporting", .fixture = "starter", .qml = list,
     .setup = [](ShotScene& scene) { window(scene); },
     .ready =
         [](QObject* root, ShotScene& scene) {
           QObject* stack = openDeck(root, scene);
           // Exports the same deck the page shows, since `firstDeck` is called with the same
           // arguments.
           QMetaObject::invokeMethod(stack, "exportDeck", Q_ARG(QVariant, firstDeck(scene, true)));
           // The package is made on its own thread; the row shows where it is saved.
           auto* flow = root->findChild<tessalo::ExportFlowModel*>();
           // With no flow found, the row draws at once.
           if (flow) tessalo::shots::waitFor([flow] { return flow->choosing(); });
         }},
    {.screen = "decks", .state = "page-delete", .fixture = "starter", .qml = list,
     .setup = [](ShotScene& scene) { window(scene); },
     .ready =
         [](QObject* root, ShotScene& scene) {
           openDeck(root, scene);
           // If no dialog has that name, the row draws the page alone.
           if (QObject* dialog = root->findChild<QObject*>(QStringLiteral("deleteDialog"))) {
             QMetaObject::invokeMethod(dialog, "open");
           }
         }},
    {.screen = "decks", .state = "list-focus", .fixture = "starter", .qml = list,
     .setup = [](ShotScene& scene) { window(scene); },
     .ready = [](QObject* root, ShotScene&) { tessalo::shots::tabRound(root); }},
    {.screen = "decks", .state = "page-focus", .fixture = "starter", .qml = list,
     .setup = [](ShotScene& scene) { window(scene); },
     .ready =
         [](QObject* root, ShotScene& scene) {
           openDeck(root, scene);
           tessalo::shots::tabRound(root);
         }},
    {.screen = "decks", .state = "editor-new", .fixture = "starter", .qml = editor,
     .setup = [](ShotScene& scene) { window(scene, 460, 330); }},
    {.screen = "decks", .state = "editor-unvoiced-language", .fixture = "starter", .qml = editor,
     .setup =
         [](ShotScene& scene) {
           // Returns nothing when the deck cannot be added, and `deckId` is then an empty string.
           const auto deck = scene.store.addDeck(QStringLiteral("Klingon"), QStringLiteral("tlh"));
           window(scene, 460, 330);
           scene.properties.insert(QStringLiteral("deckId"), deck ? deck->id : QString());
         }},
}};

}  // namespace decks_rows

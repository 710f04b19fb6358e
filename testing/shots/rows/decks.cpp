// The deck browser: the deck list in both modes and with a notice, a narrow list head, a deck's
// page (local, empty, signed in, exporting, the delete confirmation) and the deck editor.
#include "ShotRow.h"
#include "views/decks/StoreType.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>

namespace {

using tessalo::shots::ShotScene;

const char* list = "qrc:/Tessalo/views/decks/DeckListView.qml";
const char* editor = "qrc:/Tessalo/views/decks/DeckEditorView.qml";

void window(ShotScene& scene, int width = 860, int height = 640) {
  tessalo::CurrentStore::use(&scene.store);
  scene.properties.insert(QStringLiteral("width"), width);
  scene.properties.insert(QStringLiteral("height"), height);
}

QString firstDeck(ShotScene& scene, bool withCards) {
  for (const auto& deck : scene.store.decks()) {
    if ((scene.store.cardCount(deck) > 0) == withCards) return deck.id;
  }
  return scene.store.decks().isEmpty() ? QString() : scene.store.decks().first().id;
}

// Pushes the deck's page at once, without the sliding transition.
QObject* openDeck(QObject* root, ShotScene& scene, bool withCards = true) {
  QObject* stack = root->findChild<QObject*>(QStringLiteral("deckStack"));
  QMetaObject::invokeMethod(stack, "openDeck", Q_ARG(QVariant, firstDeck(scene, withCards)), Q_ARG(QVariant, true));
  return stack;
}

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
           QFile::remove(file);
           QDir().mkpath(file);
           scene.store.addDeck(QStringLiteral("Latin"), std::nullopt);
           window(scene);
         }},
    {.screen = "decks", .state = "page-local", .fixture = "starter", .qml = list,
     .setup = [](ShotScene& scene) { window(scene); },
     .ready = [](QObject* root, ShotScene& scene) { openDeck(root, scene); }},
    {.screen = "decks", .state = "page-empty", .fixture = "starter", .qml = list,
     .setup =
         [](ShotScene& scene) {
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
           QMetaObject::invokeMethod(stack, "exportDeck", Q_ARG(QVariant, firstDeck(scene, true)));
         }},
    {.screen = "decks", .state = "page-delete", .fixture = "starter", .qml = list,
     .setup = [](ShotScene& scene) { window(scene); },
     .ready =
         [](QObject* root, ShotScene& scene) {
           openDeck(root, scene);
           if (QObject* dialog = root->findChild<QObject*>(QStringLiteral("deleteDialog"))) {
             QMetaObject::invokeMethod(dialog, "open");
           }
         }},
    {.screen = "decks", .state = "editor-new", .fixture = "starter", .qml = editor,
     .setup = [](ShotScene& scene) { window(scene, 460, 330); }},
    {.screen = "decks", .state = "editor-unvoiced-language", .fixture = "starter", .qml = editor,
     .setup =
         [](ShotScene& scene) {
           const auto deck = scene.store.addDeck(QStringLiteral("Klingon"), QStringLiteral("tlh"));
           window(scene, 460, 330);
           scene.properties.insert(QStringLiteral("deckId"), deck ? deck->id : QString());
         }},
}};

}  // namespace

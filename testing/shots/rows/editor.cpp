// The card editor: new basic and cloze cards (empty, no deletions, three), changed cards with
// their delete section and its confirmation, the picture chooser (idle, a problem, a picture
// dragged over it, a large picture taken), the canvas with a selected box, its card menu and the same-card
// dashes, and a picture card whose picture file is missing.
#include "editor/CardEditorModel.h"
#include "focus_round.h"
#include "kit/StoreType.h"
#include "ShotRow.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QQuickItem>

#include <cmath>

namespace editor_rows {

using tessalo::shots::ShotScene;

// The one sheet every editor row loads.
const char* sheet = "qrc:/Tessalo/editor/CardEditorView.qml";

// Pictures are kept in the data folder's "Media", which is the shot's own.
void useShotFolder(ShotScene& scene) { tessalo::CurrentStore::use(&scene.store); }

// The id of the first deck with exactly that name, or an empty string when none matches.
QString deckNamed(ShotScene& scene, const QString& name) {
  for (const auto& deck : scene.store.decks()) {
    if (deck.name == name) return deck.id;
  }
  return {};
}

// Skips decks with other names and same-named decks with no cards. Returns an empty string when no
// such deck has a card.
QString firstCard(ShotScene& scene, const QString& deckName) {
  for (const auto& deck : scene.store.decks()) {
    if (deck.name != deckName) continue;
    const auto cards = scene.store.cardsIn(deck);
    if (!cards.isEmpty()) return cards.first().id;
  }
  return {};
}

// Gives the sheet a deck and no card, so it opens on a new card.
void newCard(ShotScene& scene, const char* deck) {
  useShotFolder(scene);
  scene.properties.insert(QStringLiteral("deckId"), deckNamed(scene, QString::fromUtf8(deck)));
}

// The same deck, plus the id of its first card, so the sheet edits that card.
void changedCard(ShotScene& scene, const char* deck) {
  newCard(scene, deck);
  scene.properties.insert(QStringLiteral("cardId"), firstCard(scene, QString::fromUtf8(deck)));
}

// Null when the root's `editor` property is missing or of another type.
tessalo::CardEditorModel* editorOf(QObject* root) {
  return qvariant_cast<tessalo::CardEditorModel*>(root->property("editor"));
}

// A new card of the kind, with the text typed.
std::function<void(QObject*, ShotScene&)> typed(int kind, const char* text = "") {
  // The rows pass 1 for the cloze states and 2 for the picture states; the default empty text
  // leaves the field blank.
  return [kind, text](QObject* root, ShotScene&) {
    auto* editor = editorOf(root);
    editor->setKindIndex(kind);
    editor->setText(QString::fromUtf8(text));
  };
}

void click(QObject* root, const char* name) {
  // Emits the named button's `clicked` signal; a name with no child does nothing.
  if (auto* button = root->findChild<QObject*>(QString::fromUtf8(name))) QMetaObject::invokeMethod(button, "clicked");
}

// A photograph larger than the editor keeps (it scales anything over 4096 px down): a sky over
// hills, as a camera would take it, rather than noise that looks like a fault.
QByteArray largePicture() {
  // 5200 by 3900 pixels, 4:3 and wider than the 4096 the editor keeps, so taking it goes through
  // the scaling down.
  QImage image(5200, 3900, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, image.height());
  sky.setColorAt(0, QColor(0x6f, 0xa8, 0xdc));
  sky.setColorAt(0.6, QColor(0xd8, 0xe8, 0xf0));
  painter.fillRect(image.rect(), sky);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xf6, 0xd8, 0x7a));
  // A sun of radius 330 centred at (3900, 900), high in the right part of the sky.
  painter.drawEllipse(QPointF(3900, 900), 330, 330);
  const QColor hills[] = {QColor(0x7d, 0x9f, 0x6a), QColor(0x5b, 0x82, 0x4c), QColor(0x3f, 0x63, 0x37)};
  for (int layer = 0; layer < 3; ++layer) {
    QPainterPath ridge(QPointF(0, image.height()));
    // The three ridges sit at 0.55, 0.67 and 0.79 of the height: 2145, 2613 and 3081 px. Each one
    // is drawn over the one before, lower and darker.
    const qreal base = image.height() * (0.55 + 0.12 * layer);
    // A point every 100 px, from 0 to 5200 inclusive: 53 points per ridge.
    for (int x = 0; x <= image.width(); x += 100) {
      // Two sines added together, a long swell of 260 px and a short ripple of 90 px. The layer
      // number shifts both, so no two ridges line up.
      ridge.lineTo(x, base - 260 * std::sin(x / (700.0 + 250 * layer) + layer) - 90 * std::sin(x / 230.0 + 2 * layer));
    }
    ridge.lineTo(image.width(), image.height());
    painter.setBrush(hills[layer]);
    painter.drawPath(ridge);
  }
  // Ends painting before the image is encoded, so every shape is in it.
  painter.end();
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  // Encoded as JPEG at quality 90, as a camera's file would come.
  image.save(&buffer, "JPEG", 90);
  return jpeg;
}

// Registered at static initialisation, filed under "editor" by this file's name.
const tessalo::shots::ShotRegistrar rows{{
    {.screen = "editor", .state = "new-basic", .fixture = "starter", .qml = sheet,
     .setup = [](ShotScene& scene) { newCard(scene, "Capitals"); }},
    {.screen = "editor", .state = "new-cloze-empty", .fixture = "starter", .qml = sheet,
     .setup = [](ShotScene& scene) { newCard(scene, "Biology"); }, .ready = typed(1)},
    {.screen = "editor", .state = "new-cloze-no-deletions", .fixture = "starter", .qml = sheet,
     .setup = [](ShotScene& scene) { newCard(scene, "Biology"); },
     .ready = typed(1, "The powerhouse of the cell")},
    {.screen = "editor", .state = "new-cloze-three", .fixture = "starter", .qml = sheet,
     .setup = [](ShotScene& scene) { newCard(scene, "Biology"); },
     .ready = typed(1, "{{c1::Mitochondria}} make {{c2::energy}} from {{c3::glucose}}.")},
    {.screen = "editor", .state = "changed-basic", .fixture = "starter", .qml = sheet,
     .setup = [](ShotScene& scene) { changedCard(scene, "Capitals"); }},
    {.screen = "editor", .state = "changed-cloze-lost-number", .fixture = "starter", .qml = sheet,
     .setup = [](ShotScene& scene) { changedCard(scene, "Biology"); },
     .ready = [](QObject* root, ShotScene&) { editorOf(root)->setText(QStringLiteral("The {{c2::nucleus}} holds the genes.")); }},
    {.screen = "editor", .state = "delete-confirmation", .fixture = "starter", .qml = sheet,
     .setup = [](ShotScene& scene) { changedCard(scene, "Landscape"); },
     .ready = [](QObject* root, ShotScene&) { editorOf(root)->setConfirmingDelete(true); }},
    {.screen = "editor", .state = "changed-picture", .fixture = "starter", .qml = sheet,
     .setup = [](ShotScene& scene) { changedCard(scene, "Landscape"); }},
    {.screen = "editor", .state = "chooser", .fixture = "starter", .qml = sheet,
     .setup = [](ShotScene& scene) { newCard(scene, "Landscape"); }, .ready = typed(2)},
    // A large picture taken and made ready on its own thread: the canvas before the first box.
    {.screen = "editor", .state = "picture-taken", .fixture = "starter", .qml = sheet,
     .setup = [](ShotScene& scene) { newCard(scene, "Landscape"); },
     .ready =
         [](QObject* root, ShotScene& scene) {
           typed(2)(root, scene);
           auto* pictures = editorOf(root)->pictures();
           pictures->take(largePicture());
           // Preparing the picture runs on its own thread; the row waits until it is done, so the
           // canvas is drawn rather than the work in progress.
           tessalo::shots::waitFor([pictures] { return !pictures->working(); });
         }},
    {.screen = "editor", .state = "chooser-problem", .fixture = "starter", .qml = sheet,
     .setup = [](ShotScene& scene) { newCard(scene, "Landscape"); },
     .ready =
         [](QObject* root, ShotScene& scene) {
           typed(2)(root, scene);
           // A path that does not exist, so taking the file fails and the chooser shows its
           // problem.
           editorOf(root)->pictures()->takeFile(QUrl::fromLocalFile(QStringLiteral("/nonexistent/picture.png")));
         }},
    {.screen = "editor", .state = "chooser-drop-target", .fixture = "starter", .qml = sheet,
     .setup = [](ShotScene& scene) { newCard(scene, "Landscape"); },
     .ready =
         [](QObject* root, ShotScene& scene) {
           typed(2)(root, scene);
           // Sets the drag-over flag directly, with no drag and no file.
           editorOf(root)->pictures()->setDropTargeted(true);
         }},
    {.screen = "editor", .state = "canvas-selection", .fixture = "starter", .qml = sheet,
     .setup = [](ShotScene& scene) { changedCard(scene, "Landscape"); },
     .ready =
         [](QObject* root, ShotScene&) {
           auto* pictures = editorOf(root)->pictures();
           // Both canvas rows make the same `assign` call and differ only in what they select and
           // do next.
           pictures->assign(2, 1);
           pictures->select(0);
         }},
    {.screen = "editor", .state = "canvas-card-menu", .fixture = "starter", .qml = sheet,
     .setup = [](ShotScene& scene) { changedCard(scene, "Landscape"); },
     .ready =
         [](QObject* root, ShotScene&) {
           auto* pictures = editorOf(root)->pictures();
           pictures->assign(2, 1);
           pictures->select(2);
           // The button found by this object name opens the card menu over the canvas.
           click(root, "walk.boxCard");
         }},
    {.screen = "editor", .state = "focus", .fixture = "starter", .qml = sheet,
     .setup = [](ShotScene& scene) { newCard(scene, "Capitals"); },
     .ready = [](QObject* root, ShotScene&) { tessalo::shots::tabRound(root); }},
    {.screen = "editor", .state = "missing-picture", .fixture = "starter", .qml = sheet,
     .setup =
         [](ShotScene& scene) {
           changedCard(scene, "Landscape");
           // Deletes the pictures from the shot's own data folder after the card is chosen, so the
           // card still names a picture whose file is gone.
           QDir(scene.store.services().storage.folder + QStringLiteral("/Media")).removeRecursively();
         }},
}};

}  // namespace editor_rows

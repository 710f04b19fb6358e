// The study screen: a card before and after the reveal (one with a pronunciation, a picture on
// the back and an illustration), a cloze card, picture cards, a mixed session's deck line,
// between rounds, the not-saved notice, a long answer and every end note, at the window's
// smallest size.
#include "ShotRow.h"

#include "study/StudySession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>

namespace study_rows {

using tessalo::Store;
using tessalo::StudySession;
using tessalo::shots::ShotScene;

QString deck(int n) { return QStringLiteral("00000001-0000-4000-8000-%1").arg(n, 12, 16, QLatin1Char('0')); }
// Cards the rows add, numbered past the fixture's: the same ids on every run, so that a session
// orders them the same way.
QString addedCard(int n) { return QStringLiteral("00000002-0000-4000-8000-%1").arg(0x900 + n, 12, 16, QLatin1Char('0')); }

StudySession* session(QObject* root) { return root->property("session").value<StudySession*>(); }

// The study screen of one deck, or of priority decks, in the window's smallest size.
std::function<void(ShotScene&)> openDecks(QStringList priorities, std::function<QString(Store&)> prepare) {
  return [priorities, prepare](ShotScene& scene) {
    scene.properties.insert(QStringLiteral("store"), QVariant::fromValue(&scene.store));
    const QString deckId = prepare ? prepare(scene.store) : QString();
    if (!priorities.isEmpty()) {
      scene.properties.insert(QStringLiteral("priorityDeckIds"), priorities);
    } else {
      scene.properties.insert(QStringLiteral("deckId"), deckId);
    }
    scene.properties.insert(QStringLiteral("width"), 1000);
    scene.properties.insert(QStringLiteral("height"), 720);
  };
}

std::function<void(ShotScene&)> open(int deckNumber, bool priorities = false) {
  if (priorities) return openDecks({deck(1), deck(4)}, {});
  return openDecks({}, [deckNumber](Store&) { return deck(deckNumber); });
}

// New cards of the Capitals deck beyond the day's limit, or paused by a limit of 0.
QString addNewCards(Store& store, qint64 limit) {
  int n = 0;
  for (const char* country : {"Ghana", "Laos", "Malta"}) {
    tessalo::Server::Card card;
    card.id = addedCard(++n);
    card.deck_id = deck(1);
    card.ordinal = 1;
    card.note_type = QStringLiteral("basic");
    card.front = QStringLiteral("The capital of ") + QLatin1String(country);
    store.saveCard(card);
  }
  store.setNewPerDay(limit);
  return deck(1);
}

std::function<void(ShotScene&)> heldBack(qint64 limit, QStringList priorities = {}) {
  return openDecks(priorities, [limit](Store& store) { return addNewCards(store, limit); });
}

// The picture deck's cards again as a new note, so that they are due at the fixture's clock.
std::function<void(ShotScene&)> newPictures() {
  return openDecks({}, [](Store& store) {
    QList<tessalo::Server::Card> copies;
    for (const auto& card : store.cards()) {
      if (card.deck_id != deck(3)) continue;
      tessalo::Server::Card copy = card;
      copy.id = addedCard(0x10 + int(copy.ordinal));
      copy.note_id = QStringLiteral("00000004-0000-4000-8000-0000000002ff");
      copies.append(copy);
    }
    for (const auto& copy : std::as_const(copies)) store.saveCard(copy);
    return deck(3);
  });
}

// A deck of its own holding one basic card, which `fill` completes.
std::function<void(ShotScene&)> oneCardDeck(const char* name, std::function<void(Store&, tessalo::Server::Card&)> fill) {
  return openDecks({}, [name, fill](Store& store) {
    const auto made = store.addDeck(QString::fromUtf8(name), std::nullopt);
    tessalo::Server::Card card;
    card.id = addedCard(0x20);
    card.deck_id = made->id;
    card.ordinal = 1;
    card.note_type = QStringLiteral("basic");
    fill(store, card);
    store.saveCard(card);
    return made->id;
  });
}

// A deck of one card whose answer runs far below the window.
std::function<void(ShotScene&)> longAnswer() {
  return oneCardDeck("Reading", [](Store&, tessalo::Server::Card& card) {
    card.front = QStringLiteral("The water cycle");
    QString back;
    for (const char* line :
         {"Water **evaporates** from seas, lakes and leaves, rising as vapour into the air.",
          "As it rises it cools, and the vapour **condenses** on dust into the droplets of clouds.",
          "Droplets join until they are heavy enough to fall as **precipitation**: rain, snow or hail.",
          "On land it runs off into rivers, soaks into the ground as groundwater, or is taken up by plants.",
          "Rivers and groundwater carry it back to the sea, where the sun warms it and the cycle begins again.",
          "Over a year, about 500,000 cubic kilometres of water move through the cycle."}) {
      back += QLatin1String(line) + QStringLiteral("\n");
    }
    card.back = back.trimmed();
  });
}

// A deck of one word card that carries everything shown after the reveal: a pronunciation under
// the answer, the picture on the back (the picture deck's landscape) and an illustration record.
std::function<void(ShotScene&)> fullAnswer() {
  return oneCardDeck("Words", [](Store& store, tessalo::Server::Card& card) {
    card.front = QStringLiteral("la colina");
    card.back = QStringLiteral("the **hill**");
    card.pronunciation = QStringLiteral("/la ko\u02c8li.na/");
    card.image_side = QStringLiteral("back");
    for (const auto& picture : store.cards()) {
      if (picture.deck_id == deck(3)) card.media_id = picture.media_id;
    }
    card.lark = tessalo::Server::Card::Lark{
        QStringLiteral("A green **colina** rolls under the afternoon sun."), QStringLiteral("Linked to"),
        QStringLiteral("la loma")};
  });
}

// The collection file cannot be written (a folder stands in its place): an answer is taken, and
// the store's message stands under the next card.
void unwritable(QObject* root, ShotScene& scene) {
  // The collection file sits beside the Media folder of the pictures.
  QString folder;
  for (const auto& card : scene.store.cards()) {
    if (const auto picture = scene.store.imageURL(card)) folder = QFileInfo(picture->toLocalFile()).dir().absolutePath();
  }
  const QString file = folder + QStringLiteral("/../collection.json");
  QFile::remove(file);
  QDir().mkpath(file);
  StudySession* s = session(root);
  s->reveal();
  s->record(3);
  scene.store.flushSaves();
  QCoreApplication::processEvents();
}

// Every card of the Spanish deck answered Easy today: the deck has nothing left for now.
QString studiedToday(Store& store) {
  for (const auto& card : store.cardsIn(*store.deck(deck(4)))) store.answer(card.id, 4, 5);
  return deck(4);
}

// Plays the ratings, revealing each card first; Continue between rounds.
std::function<void(QObject*, ShotScene&)> play(std::vector<int> ratings, bool revealLast = false) {
  return [ratings, revealLast](QObject* root, ShotScene&) {
    StudySession* s = session(root);
    for (const int rating : ratings) {
      if (s->display() == QLatin1String("between")) s->continueRound();
      s->reveal();
      s->record(rating);
    }
    if (revealLast) s->reveal();
  };
}

const char* const screen = "qrc:/Tessalo/study/StudyScreen.qml";

const tessalo::shots::ShotRegistrar rows{{
    {.screen = "study", .state = "hidden", .qml = screen, .setup = open(1)},
    {.screen = "study", .state = "revealed", .qml = screen, .setup = open(1), .ready = play({}, true)},
    {.screen = "study", .state = "revealed-everything", .qml = screen, .setup = fullAnswer(),
     .ready = play({}, true)},
    {.screen = "study", .state = "cloze", .qml = screen, .setup = open(2), .ready = play({}, true)},
    {.screen = "study", .state = "priorities", .qml = screen, .setup = open(0, true)},
    {.screen = "study", .state = "between", .qml = screen, .setup = open(1), .ready = play({1, 3, 1})},
    {.screen = "study", .state = "empty-end", .qml = screen, .setup = openDecks({}, studiedToday)},
    {.screen = "study", .state = "end", .qml = screen, .setup = open(4), .ready = play(std::vector<int>(40, 3))},
    {.screen = "study", .state = "end-held-back", .qml = screen, .setup = heldBack(1),
     .ready = play(std::vector<int>(40, 3))},
    {.screen = "study", .state = "end-paused", .qml = screen, .setup = heldBack(0),
     .ready = play(std::vector<int>(40, 3))},
    {.screen = "study", .state = "end-priorities", .qml = screen, .setup = open(0, true),
     .ready = play(std::vector<int>(40, 3))},
    {.screen = "study", .state = "end-priorities-held-back", .qml = screen, .setup = heldBack(1, {deck(1), deck(4)}),
     .ready = play(std::vector<int>(40, 3))},
    {.screen = "study", .state = "end-priorities-empty", .qml = screen, .setup = openDecks({deck(2)}, {})},
    {.screen = "study", .state = "not-saved", .qml = screen, .setup = open(1), .ready = unwritable},
    {.screen = "study", .state = "long-answer", .qml = screen, .setup = longAnswer(), .ready = play({}, true)},
    {.screen = "study", .state = "picture", .qml = screen, .setup = newPictures()},
    {.screen = "study", .state = "picture-revealed", .qml = screen, .setup = newPictures(), .ready = play({}, true)},
}};

}  // namespace study_rows

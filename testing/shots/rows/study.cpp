// The study screen: a card before and after the reveal, a cloze card, a mixed
// session's deck line, between rounds, and the end notes, at the window's smallest size.
#include "ShotRow.h"

#include "views/study/StudySession.h"

#include <QQuickItem>

namespace {

using tessalo::StudySession;
using tessalo::shots::ShotScene;

QString deck(int n) { return QStringLiteral("00000001-0000-4000-8000-%1").arg(n, 12, 16, QLatin1Char('0')); }

std::function<void(ShotScene&)> open(int deckNumber, bool priorities = false) {
  return [deckNumber, priorities](ShotScene& scene) {
    scene.properties.insert(QStringLiteral("store"), QVariant::fromValue(&scene.store));
    if (priorities) {
      scene.properties.insert(QStringLiteral("priorityDeckIds"), QStringList{deck(1), deck(4)});
    } else {
      scene.properties.insert(QStringLiteral("deckId"), deck(deckNumber));
    }
    scene.properties.insert(QStringLiteral("width"), 1000);
    scene.properties.insert(QStringLiteral("height"), 720);
  };
}

StudySession* session(QObject* root) { return root->property("session").value<StudySession*>(); }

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

const char* const screen = "qrc:/Tessalo/views/study/StudyScreen.qml";

const tessalo::shots::ShotRegistrar rows{{
    {.screen = "study", .state = "hidden", .qml = screen, .setup = open(1)},
    {.screen = "study", .state = "revealed", .qml = screen, .setup = open(1), .ready = play({}, true)},
    {.screen = "study", .state = "cloze", .qml = screen, .setup = open(2), .ready = play({}, true)},
    {.screen = "study", .state = "priorities", .qml = screen, .setup = open(0, true)},
    {.screen = "study", .state = "between", .qml = screen, .setup = open(1), .ready = play({1, 3, 1})},
    {.screen = "study", .state = "empty-end", .fixture = "empty", .qml = screen, .setup = open(1)},
    {.screen = "study", .state = "end", .qml = screen, .setup = open(4),
     .ready = [](QObject* root, ShotScene& scene) {
       play(std::vector<int>(40, 3))(root, scene);
     }},
}};

}  // namespace

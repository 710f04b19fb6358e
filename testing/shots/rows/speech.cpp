// The study card's sound controls: the speak button idle and speaking, the pronunciation line
// above and below the answer's rule, and the pronunciation guide with a few rows, a long list and
// none. Shots make no sound (Quiet.h): the speech they start never ends on its own.
#include "ShotRow.h"

#include "study/SpeechControls.h"
#include "study/StudySession.h"

#include <QDir>
#include <QQuickItem>
#include <QStandardPaths>

namespace speech_rows {

using tessalo::SpeechControls;
using tessalo::StudySession;
using tessalo::shots::ShotScene;

const QString spanish = QStringLiteral("00000001-0000-4000-8000-000000000004");
const QString perro = QStringLiteral("el ˈpe.ro");

void openSpanish(ShotScene& scene) {
  scene.properties.insert(QStringLiteral("store"), QVariant::fromValue(&scene.store));
  scene.properties.insert(QStringLiteral("deckId"), spanish);
  scene.properties.insert(QStringLiteral("width"), 1000);
  scene.properties.insert(QStringLiteral("height"), 720);
}

// Gives every card of the Spanish deck the pronunciation, shown on the question side or the answer's.
std::function<void(ShotScene&)> open(const QString& pronunciation, bool above) {
  return [pronunciation, above](ShotScene& scene) {
    const auto deck = scene.store.deck(spanish);
    for (tessalo::Server::Card card : scene.store.cardsIn(*deck)) {
      card.pronunciation = pronunciation;
      if (above) card.pronunciation_side = QStringLiteral("question");
      scene.store.saveCard(card);
    }
    openSpanish(scene);
  };
}

// Signed in: every Spanish card has a recording of its word and a pronunciation.
void recordings(tessalo::testing::StandIn& service) {
  const std::string email = "ada@example.com";
  nlohmann::json collection = service.collection(email);
  for (auto& card : collection["cards"]) {
    if (card.value("deck_id", "") != spanish.toStdString()) continue;
    card["word_audio"] = {{"side", "front"}, {"text", card.value("front", "")}, {"url", "audio/perro.wav"}};
    card["pronunciation"] = perro.toStdString();
  }
  service.setCollection(email, collection);
  service.setRecording("perro.wav", tessalo::testing::StandIn::toneWav(300));
}

// The speak button pressed on the question: the word's recording is fetched and plays.
void playRecording(QObject* root, ShotScene&) {
  auto* speech = root->findChild<SpeechControls*>();
  speech->press();
  const QDir cache(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                   QStringLiteral("/Tessalo/WordAudio"));
  tessalo::shots::waitFor([&cache] { return !cache.isEmpty(); });
}


StudySession* session(QObject* root) { return root->property("session").value<StudySession*>(); }

std::function<void(QObject*, ShotScene&)> reveal(bool speak = false, bool guide = false) {
  return [speak, guide](QObject* root, ShotScene&) {
    StudySession* s = session(root);
    s->reveal();
    if (speak) root->findChild<SpeechControls*>()->press();
    if (guide) s->openGuide();
  };
}

const QString longList = QStringLiteral("ˈdon.de es.ˈta la ˌbi.bljo.ˈte.ka ˈʎe.ɣa ˈt͡ʃo.ko.ˈla.te ˈɲo.ɲo ˈxa.ɾa.βe ˈθe.na");
const char* const screen = "qrc:/Tessalo/study/StudyScreen.qml";

const tessalo::shots::ShotRegistrar rows{{
    {.screen = "speech", .state = "speak-idle", .qml = screen, .setup = open(perro, false)},
    {.screen = "speech", .state = "speak-speaking", .qml = screen, .setup = open(perro, false),
     .ready = reveal(true)},
    {.screen = "speech", .state = "pronunciation-above", .qml = screen, .setup = open(perro, true)},
    {.screen = "speech", .state = "pronunciation-below", .qml = screen, .setup = open(perro, false),
     .ready = reveal()},
    {.screen = "speech", .state = "guide", .qml = screen, .setup = open(perro, false), .ready = reveal(false, true)},
    {.screen = "speech", .state = "guide-long", .qml = screen, .setup = open(longList, false),
     .ready = reveal(false, true)},
    // The word's recording comes from the stand-in service; the walk goes on from here.
    {.screen = "speech", .state = "recording", .qml = screen, .signedIn = true, .prepareService = recordings,
     .setup = openSpanish, .ready = playRecording},
    {.screen = "speech", .state = "guide-empty", .qml = screen, .setup = open(QStringLiteral("[ ]"), false),
     .ready = reveal(false, true)},
}};

}  // namespace speech_rows

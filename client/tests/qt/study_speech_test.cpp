// How the study screen reads cards aloud: the words of the side in view, the language they are
// read in, the choice between a word's recording and speech, the speak button, the pronunciation
// guide's opening and its rows.
#include "DeckStoreHarness.h"
#include "QtTestPrograms.h"
#include "study/PronunciationGuideModel.h"
#include "study/SpeechControls.h"
#include "study/StudySession.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tessalo;
using namespace tessalo::test;
using namespace Qt::StringLiterals;

namespace {

// Checks what a StudySession reads aloud and how, using a recording SideSpeaker so each test can
// compare the exact list of calls. SpeechRecorder writes every speak, speakWord and stop call as
// one pipe-joined string. Its speaking flag changes only through setSpeaking, which emits
// speakingChanged. SpeechBench seeds the harness's service with two first-priority decks in
// different languages (kWords is the second), then pairs a store. Its session() builds a session
// wired to the recorder, the settings and the harness clock. The guide tests use
// PronunciationGuideModel on its own, with no session.
constexpr const char* kWords = "9a0c2a4e-0d4f-4d8e-9f0a-1b2c3d4e5f62";

class SpeechRecorder final : public SideSpeaker {
 public:
  void speak(const QString& text, const std::optional<QString>& language, const QString& side) override {
    // Writing text, language and side as one string lets a single QStringList comparison check all
    // three, and an absent language shows as none.
    calls << u"speak|%1|%2|%3"_s.arg(text, language.value_or(u"none"_s), side);
  }
  void speakWord(const QUrl& url, const QString& rest, const QString& whole, const std::optional<QString>& language,
                 const QString& side) override {
    // Only the URL's path is kept, so the expected strings do not depend on the host and port the
    // file was resolved against.
    calls << u"word|%1|%2|%3|%4|%5"_s.arg(url.path(), rest, whole, language.value_or(u"none"_s), side);
  }
  void stop() override {
    calls << u"stop"_s;
    // Stopping also clears the speaking flag, which is what turns the speak button back from its
    // stop state.
    setSpeaking(false);
  }
  bool speaking() const override { return speaking_; }
  void setSpeaking(bool on) {
    // Guarded so that setting the same state twice emits speakingChanged only once.
    if (speaking_ == on) return;
    speaking_ = on;
    emit speakingChanged();
  }
  QStringList calls;

 private:
  bool speaking_ = false;
};

// Builds one card in the collection's JSON shape as a basic note with ordinal 1 and no tags;
// callers add fields such as pronunciation afterwards.
nlohmann::json cardJson(const char* id, const char* deck, const char* front, const char* back) {
  return {{"id", id}, {"deck_id", deck}, {"ordinal", 1}, {"note_type", "basic"}, {"tags", ""},
          {"front", front}, {"back", back}};
}

struct SpeechBench {
  DeckStoreHarness harness;
  QTemporaryDir folder;
  // Members are built in declaration order, so the temporary folder exists before the settings
  // file is opened inside it, and the settings are destroyed before the folder is.
  QSettings settings{folder.filePath(u"settings.ini"_s), QSettings::IniFormat};
  SpeechRecorder speaker;
  std::unique_ptr<Store> store;

  // Signed in: Verbs (es-MX) and Words (fr), both first, a card in each.
  SpeechBench() {
    auto verb = cardJson("1b6f7c1e-2d3a-4c5b-8e9f-0a1b2c3d4e01", DeckStoreHarness::verbs, "hablar", "to speak");
    // Only the Verbs card carries a pronunciation, which is why the speak controls and the guide
    // show it for a Verbs session.
    verb["pronunciation"] = "aˈβlaɾ";
    harness.service().setCollection(
        DeckStoreHarness::email,
        {{"config", {{"desired_retention", 0.9}, {"day_start_offset_min", 240}}},
         {"decks",
          {{{"id", DeckStoreHarness::verbs}, {"name", "Verbs"}, {"language", "es-MX"}, {"priority", "first"}},
           {{"id", kWords}, {"name", "Words"}, {"language", "fr"}, {"priority", "first"}}}},
         {"cards", {verb, cardJson("1b6f7c1e-2d3a-4c5b-8e9f-0a1b2c3d4e02", kWords, "le chien", "the dog")}},
         {"seeds", nlohmann::json::array()}});
    store = harness.pairedStore();
  }

  // With no priorities the session studies only Verbs; with a list it draws from those priority
  // decks, so both deck languages can appear.
  std::unique_ptr<StudySession> session(const QStringList& priorities = {}) {
    StudyServices services;
    services.nowMs = [this] { return harness.clockMs; };
    // A fixed monotonic clock keeps elapsed times identical from run to run.
    services.monotonicMs = [] { return qint64{0}; };
    services.speaker = &speaker;
    services.settings = &settings;
    services.recorder = &harness.recorder;
    auto made = std::make_unique<StudySession>(services);
    made->setStore(store.get());
    if (priorities.isEmpty()) {
      made->setDeckId(QString::fromLatin1(DeckStoreHarness::verbs));
    } else {
      made->setPriorityDeckIds(priorities);
    }
    made->start();
    return made;
  }
};

// A bare Verbs card with no text, passed straight to currentWords or say. Its Verbs deck is why
// the speech calls below carry es-MX.
Server::Card speechCard(const QString& type = u"basic"_s) {
  Server::Card made;
  made.id = u"c"_s;
  made.deck_id = QString::fromLatin1(DeckStoreHarness::verbs);
  made.note_type = type;
  made.ordinal = 1;
  return made;
}

}  // namespace

class StudySpeechTest : public QObject {
  Q_OBJECT

 private slots:
  // Expected behaviour: with no speak side the visible side is read. Front reads only on the
  // question and back only on the answer. An image-occlusion card reads nothing on the question
  // and its extra on the answer. Markdown emphasis is dropped, so **perro** reads as perro.
  void wordsOfTheSideInView_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("speakSide");  // empty: none
    QTest::addColumn<bool>("revealed");
    QTest::addColumn<QString>("words");      // "<none>": nothing to read
    QTest::newRow("no speak side, question") << u"basic"_s << u""_s << false << u"perro"_s;
    QTest::newRow("no speak side, answer") << u"basic"_s << u""_s << true << u"dog"_s;
    QTest::newRow("front only, question") << u"basic"_s << u"front"_s << false << u"perro"_s;
    QTest::newRow("front only, answer") << u"basic"_s << u"front"_s << true << u"<none>"_s;
    QTest::newRow("back only, question") << u"basic"_s << u"back"_s << false << u"<none>"_s;
    QTest::newRow("back only, answer") << u"basic"_s << u"back"_s << true << u"dog"_s;
    QTest::newRow("picture, question") << u"image_occlusion"_s << u""_s << false << u"<none>"_s;
    QTest::newRow("picture, answer") << u"image_occlusion"_s << u""_s << true << u"the heart"_s;
    QTest::newRow("empty front") << u"basic"_s << u""_s << false << u""_s;
  }
  void wordsOfTheSideInView() {
    QFETCH(QString, type);
    QFETCH(QString, speakSide);
    QFETCH(bool, revealed);
    QFETCH(QString, words);
    SpeechBench bench;
    auto session = bench.session();
    if (revealed) session->reveal();
    Server::Card shown = speechCard(type);
    // The row tag picks the front because the table has no front column; only the empty-front row
    // needs a different one.
    shown.front = QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("empty front") ? u""_s : u"**perro**"_s;
    shown.back = u"dog"_s;
    shown.extra = u"the **heart**"_s;
    if (!speakSide.isEmpty()) shown.speak_side = speakSide;
    // The card is passed in, so the session's own current card is ignored here; only its revealed
    // state decides which side is in view.
    const std::optional<QString> found = session->currentWords(shown);
    QCOMPARE(found.value_or(u"<none>"_s), words);
  }

  void speakButtonFollowsTheCardInView() {
    SpeechBench bench;
    auto session = bench.session();
    SpeechControls controls;
    controls.setSession(session.get());
    // The Verbs card has a pronunciation and its deck is es-MX, so the button shows and the guide
    // takes that language.
    QVERIFY(controls.speakShown());
    QCOMPARE(controls.speakLabel(), u"Speak the question"_s);
    QCOMPARE(controls.speakSymbol(), u"speaker.wave.2"_s);
    QCOMPARE(controls.pronunciation(), u"aˈβlaɾ"_s);
    QCOMPARE(controls.guideLanguage(), u"es-MX"_s);

    // Pressing while nothing is speaking reads the question side in the deck's language.
    controls.press();
    QCOMPARE(bench.speaker.calls, QStringList{u"speak|hablar|es-MX|question"_s});
    QSignalSpy changed(&controls, &SpeechControls::changed);
    // Speaking is switched on by hand because the recorder never sets it on speak.
    bench.speaker.setSpeaking(true);
    QVERIFY(!changed.isEmpty());
    QCOMPARE(controls.speakLabel(), u"Stop speaking"_s);
    QCOMPARE(controls.speakSymbol(), u"speaker.wave.3"_s);

    // A press while anything speaks, read-aloud included, only stops it.
    bench.speaker.calls.clear();
    controls.press();
    QCOMPARE(bench.speaker.calls, QStringList{u"stop"_s});
    // Revealing alone changes the label, so the label follows the session's side and not the last
    // press.
    session->reveal();
    QCOMPARE(controls.speakLabel(), u"Speak the answer"_s);
  }

  // The words are split into blank-line paragraphs. A recording on the side in view replaces the
  // first paragraph, the remaining paragraphs go as the rest, and the full text goes as the whole.
  // A recording made for the other side is not played, so plain speech is used instead.
  void recordingOrSpeech_data() {
    QTest::addColumn<QString>("recordedSide");  // empty: no recording
    QTest::addColumn<bool>("revealed");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("call");
    QTest::newRow("one paragraph plays only the recording")
        << u"front"_s << false << u"hablar"_s << u"word|/audio/hablar.wav||hablar|es-MX|question"_s;
    QTest::newRow("three paragraphs speak the last two after it")
        << u"front"_s << false << u"hablar\n\nto talk\n\nto say"_s
        << u"word|/audio/hablar.wav|to talk\n\nto say|hablar\n\nto talk\n\nto say|es-MX|question"_s;
    QTest::newRow("recording of the other side")
        << u"front"_s << true << u"to speak"_s << u"speak|to speak|es-MX|answer"_s;
    QTest::newRow("answer's own recording")
        << u"back"_s << true << u"to speak"_s << u"word|/audio/hablar.wav||to speak|es-MX|answer"_s;
    QTest::newRow("no recording") << u""_s << false << u"hablar"_s << u"speak|hablar|es-MX|question"_s;
  }
  void recordingOrSpeech() {
    QFETCH(QString, recordedSide);
    QFETCH(bool, revealed);
    QFETCH(QString, words);
    QFETCH(QString, call);
    SpeechBench bench;
    auto session = bench.session();
    if (revealed) session->reveal();
    bench.speaker.calls.clear();
    Server::Card shown = speechCard();
    // The recording's side comes first; the relative file path is resolved against the paired
    // server.
    if (!recordedSide.isEmpty()) shown.word_audio = Server::Card::WordAudioRef{recordedSide, u"hablar"_s, u"audio/hablar.wav"_s};
    session->say(shown, words);
    QCOMPARE(bench.speaker.calls, QStringList{call});
  }

  // A local store never plays a word recording, even one with an absolute URL, and with no deck or
  // start() the call carries no language.
  void localCollectionNeverPlaysRecordings() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    SpeechRecorder speaker;
    StudyServices services;
    services.speaker = &speaker;
    services.recorder = &harness.recorder;
    StudySession session(services);
    session.setStore(store.get());
    Server::Card shown = speechCard();
    shown.word_audio = Server::Card::WordAudioRef{u"front"_s, u"hablar"_s, u"https://example.com/hablar.wav"_s};
    session.say(shown, u"hablar"_s);
    QCOMPARE(speaker.calls, QStringList{u"speak|hablar|none|question"_s});
  }

  void priorityCardsAreReadInTheirOwnDecksLanguages() {
    SpeechBench bench;
    auto session = bench.session({QString::fromLatin1(DeckStoreHarness::verbs), QString::fromLatin1(kWords)});
    QSet<QString> seen;
    // One card comes from each deck and their order is not fixed, so the expected language is
    // chosen from the shown card's deck.
    for (int i = 0; i < 2; ++i) {
      const auto shown = session->currentCard();
      QVERIFY(shown.has_value());
      const QString expected = shown->deck_id == QLatin1String(kWords) ? u"fr"_s : u"es-MX"_s;
      QCOMPARE(session->language().value_or(u"none"_s), expected);
      seen.insert(expected);
      session->reveal();
      session->record(3);
    }
    QCOMPARE(seen.size(), 2);
    QVERIFY(!session->language().has_value());  // no card left
  }

  void pronunciationLineOpensTheGuideAndNotesIt() {
    SpeechBench bench;
    auto session = bench.session();
    session->openGuide();
    QVERIFY(session->guideShown());
    const auto events = bench.harness.recorder.events();
    // Only the last event is checked, so events logged while the session was set up do not matter.
    QCOMPARE(events.last().kind, u"study.guide"_s);
    QCOMPARE(events.last().detail, u"aˈβlaɾ"_s);
    QCOMPARE(events.last().level, u"info"_s);
  }

  void guideRows_data() {
    QTest::addColumn<QString>("pronunciation");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("rows");  // symbol|kind|soundsLike starts|example
    QTest::newRow("no rows") << u""_s << u"es"_s << QStringList{};
    // Rows list the sounds first, in the order they appear, then stress, then marks, even though
    // the stress mark comes first in the text. An unknown symbol still gets a sound row with a
    // placeholder and no example.
    QTest::newRow("stress, sounds, marks and an unknown symbol")
        << u"ˈkaː.ʘ"_s << u"es-MX"_s
        << QStringList{u"k|sound|The \"k\" in skip|as in casa"_s, u"a|sound|The \"a\" in father|as in casa"_s,
                       u"ʘ|sound|Not in this guide yet.|"_s, u"ˈ|stress|The HIGH mark|"_s, u"ː|mark|Hold the sound|"_s,
                       u".|mark|A break|"_s};
  }
  void guideRows() {
    QFETCH(QString, pronunciation);
    QFETCH(QString, language);
    QFETCH(QStringList, rows);
    PronunciationGuideModel model;
    model.setLanguage(language);
    model.setPronunciation(pronunciation);
    // Both es and es-MX give the Spanish line, including the empty row that has no rows.
    QCOMPARE(model.languageLine(), u"Spanish sounds, said for an English speaker"_s);
    const QVariantList found = model.rows();
    QCOMPARE(found.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
      // QString::split keeps empty parts, so a trailing empty example field still exists as
      // want[3].
      const QStringList want = rows[i].split(u'|');
      const QVariantMap row = found[i].toMap();
      QCOMPARE(row[u"symbol"_s].toString(), want[0]);
      QCOMPARE(row[u"kind"_s].toString(), want[1]);
      // Prefixes are compared so that the guide's longer explanations can change past the part
      // under test.
      QVERIFY2(row[u"soundsLike"_s].toString().startsWith(want[2]), qPrintable(row[u"soundsLike"_s].toString()));
      const QString example = row[u"example"_s].toString();
      QVERIFY2(want[3].isEmpty() ? example.isEmpty() : example.startsWith(want[3]), qPrintable(want[0] + u": "_s + example));
    }
  }

  void guideFollowsItsInputs() {
    PronunciationGuideModel model;
    QSignalSpy changed(&model, &PronunciationGuideModel::changed);
    model.setPronunciation(u"a"_s);
    // Setting the same pronunciation again emits no second change.
    model.setPronunciation(u"a"_s);
    QCOMPARE(changed.size(), 1);
    // Without a deck language the engine still names the language it explains.
    QVERIFY(model.languageLine().endsWith(u" sounds, said for an English speaker"_s));
    QVERIFY(!model.languageLine().startsWith(u" "_s));
  }
};

TESSALO_QT_TEST("study_speech", StudySpeechTest)
#include "study_speech_test.moc"

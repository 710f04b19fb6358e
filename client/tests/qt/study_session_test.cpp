// The study session's logic over a real store in a temporary folder.
#include "DeckStoreHarness.h"
#include "QtTestPrograms.h"
#include "study/MaskShape.h"
#include "study/StudyCardModel.h"
#include "study/StudySession.h"

#include "foundation/JsonCoding.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tessalo;
using namespace tessalo::test;
using namespace Qt::StringLiterals;

namespace {

// Logs each call in order, as the side and the text or as "stop", so tests can compare the whole
// sequence of speech; the language is ignored.
class RecordingSpeaker final : public SideSpeaker {
 public:
  void speak(const QString& text, const std::optional<QString>&, const QString& side) override {
    calls << side + u' ' + text;
  }
  void stop() override { calls << u"stop"_s; }
  QStringList calls;
};

// Everything a session needs in one place; members are built in order, so the temporary folder
// exists before the settings file is opened inside it.
struct Bench {
  DeckStoreHarness harness;
  QTemporaryDir folder;
  QSettings settings{folder.filePath(u"settings.ini"_s), QSettings::IniFormat};
  RecordingSpeaker speaker;
  // A monotonic clock that only the tests move; a card's answer time is the difference between
  // readings, e.g. += 2500 gives a duration_ms of 2500.
  qint64 monotonic = 1000;
  std::unique_ptr<Store> store;
  Server::Deck deck;
  // Card ids in the order saved; only the card-count constructor fills it.
  QStringList ids;

  // Signed in: the stand-in's collection, whose "Verbs" deck holds one card.
  struct SignedIn {};
  explicit Bench(SignedIn) : store(harness.pairedStore()) {
    deck = *store->deck(QString::fromLatin1(DeckStoreHarness::verbs));
  }

  explicit Bench(int cards) : store(harness.localStore()) {
    deck = *store->addDeck(u"Verbs"_s, std::nullopt);
    for (int n = 0; n < cards; ++n) {
      Server::Card card = DeckStoreHarness::basicCard(deck.id, u"word %1"_s.arg(n), u"meaning %1"_s.arg(n));
      // Each card's added_ms is its index, 0 to cards-1, and its texts are "word n" and "meaning
      // n".
      card.added_ms = n;
      store->saveCard(card);
      ids << card.id;
    }
  }

  // Puts a folder where the collection file goes, so that the next write fails; answers its path.
  // The cards' own writes may still be under way: one finishing later would put the file back.
  QString blockCollectionFile() {
    const QString file = harness.path(u"collection.json"_s);
    store->flushSaves();
    // An empty string means the file could not be removed or the folder could not be made; callers
    // check for it before going on.
    if (!QFile::remove(file) || !QDir().mkpath(file)) return {};
    return file;
  }

  std::unique_ptr<StudySession> session(const QStringList& priorities = {}) {
    StudyServices services;
    // The clocks read the bench's fields through this at each call, so moving harness.clockMs or
    // monotonic after the session is made still reaches it; the bench must outlive the session.
    services.nowMs = [this] { return harness.clockMs; };
    services.monotonicMs = [this] { return monotonic; };
    services.speaker = &speaker;
    services.settings = &settings;
    services.recorder = &harness.recorder;
    auto made = std::make_unique<StudySession>(services);
    made->setStore(store.get());
    // With no priorities the session studies the bench's deck; otherwise it studies the listed
    // decks.
    if (priorities.isEmpty()) {
      made->setDeckId(deck.id);
    } else {
      made->setPriorityDeckIds(priorities);
    }
    return made;
  }

  QString detail(const QString& kind) {
    // The detail of the last event of that kind, or empty if none was recorded.
    QString last;
    for (const auto& event : harness.recorder.events()) {
      if (event.kind == kind) last = event.detail;
    }
    return last;
  }
  int count(const QString& kind) {
    int n = 0;
    for (const auto& event : harness.recorder.events()) n += event.kind == kind;
    return n;
  }
};

}  // namespace

class StudySessionTest : public QObject {
  Q_OBJECT

 private slots:
  // US English makes the grouped count in deckNotes read "1,234".
  void initTestCase() { QLocale::setDefault(QLocale(u"en_US"_s)); }

  void emptyQueueEndsAtOnce() {
    Bench bench(0);
    auto session = bench.session();
    session->start();
    QCOMPARE(session->display(), u"end"_s);
    QCOMPARE(session->endTitle(), u"Nothing due."_s);
    QCOMPARE(session->endNote(), u"Everything in this deck is scheduled for later."_s);
    QCOMPARE(session->endButton(), u"Back to the Deck"_s);
    QCOMPARE(session->left(), 0);
    // The start event names the deck id and the queue length, here 0.
    QCOMPARE(bench.detail(u"study.start"_s), u"deck "_s + bench.deck.id + u": 0 in the queue"_s);
    QCOMPARE(bench.count(u"study.round"_s), 0);

    // An empty priority list: the placeholder deck, titled, with no id.
    auto empty = bench.session();
    // A session with neither a deck nor priorities: the title is still set, and the subject ends
    // after "deck ".
    empty->setDeckId(QString());
    empty->start();
    QCOMPARE(empty->title(), u"Today's priorities"_s);
    QCOMPARE(empty->subject(), u"deck "_s);
    QCOMPARE(empty->display(), u"end"_s);
  }

  void missedCardComesBackInRoundTwo() {
    Bench bench(3);
    auto session = bench.session();
    session->start();
    QCOMPARE(session->display(), u"card"_s);
    QCOMPARE(session->left(), 3);
    QCOMPARE(session->done(), 0);
    QString missedCard;
    // Ratings 3, 1, 3 on the three cards: the one rated 1 is remembered as the card round 2 must
    // bring back.
    for (const int rating : {3, 1, 3}) {
      if (rating == 1) missedCard = session->currentCardId();
      session->reveal();
      session->record(rating);
    }
    QCOMPARE(session->display(), u"between"_s);
    QCOMPARE(session->betweenTitle(), u"Round 2"_s);
    QCOMPARE(session->betweenLine(), u"The one you missed."_s);
    QCOMPARE(session->round(), 1);  // the header keeps the finished round until Continue
    QCOMPARE(bench.detail(u"study.round"_s), u"deck "_s + bench.deck.id + u": round 2, 1 missed"_s);

    session->continueRound();
    QCOMPARE(session->display(), u"card"_s);
    QCOMPARE(session->round(), 2);
    QCOMPARE(session->currentCardId(), missedCard);
    QVERIFY(!session->revealed());
    session->reveal();
    session->record(3);
    QCOMPARE(session->display(), u"end"_s);
    // Four answers in all: three in round 1 and the one retry.
    QCOMPARE(session->done(), 4);
    QCOMPARE(session->endTitle(), u"That is everything due."_s);
    QVERIFY2(session->endNote().startsWith(u"3 cards reviewed, and 1 more try at the ones you missed. "_s),
             qPrintable(session->endNote()));
    QCOMPARE(bench.store->localCollection().reviews.size(), 4);

    QSignalSpy closing(session.get(), &StudySession::closeRequested);
    // A second finish does not ask to close again.
    session->finish();
    session->finish();
    QCOMPARE(closing.count(), 1);
    session->disappear();
    // disappear called twice still records a single study.end.
    session->disappear();
    QCOMPARE(bench.count(u"study.end"_s), 1);
    QCOMPARE(bench.detail(u"study.end"_s), u"deck "_s + bench.deck.id + u": 4 answered, 0 left in round 2"_s);
  }

  void endDetailCountsWhatIsLeftOfTheRound() {
    Bench bench(3);
    auto session = bench.session();
    session->start();
    session->reveal();
    // Rating 4 on the first of three cards leaves two in round 1, which the end detail reports.
    session->record(4);
    session->disappear();
    QCOMPARE(bench.detail(u"study.end"_s), u"deck "_s + bench.deck.id + u": 1 answered, 2 left in round 1"_s);
  }

  void keysActOnlyWhereTheyBelong() {
    Bench bench(2);
    auto session = bench.session();
    session->start();
    struct Row {
      bool revealed, fixing, canReveal, canRate;
    };
    // Each row adds to the state before it (a reveal is never undone): revealing is possible only
    // when neither revealed nor fixing, rating only when revealed and not fixing.
    for (const Row row : {Row{false, false, true, false}, Row{false, true, false, false}, Row{true, true, false, false},
                          Row{true, false, false, true}}) {
      if (row.revealed) session->reveal();
      session->setFixing(row.fixing);
      QCOMPARE(session->canReveal(), row.canReveal);
      QCOMPARE(session->canRate(), row.canRate);
      QVERIFY(!session->canContinue());
    }
    // The first card is rated 1 and the second 3, so the round ends with one missed and the
    // between screen shows.
    session->record(1);
    session->reveal();
    session->record(3);
    QCOMPARE(session->display(), u"between"_s);
    QVERIFY(session->canContinue());
    QVERIFY(!session->canReveal() && !session->canRate());
    // Fixing also blocks Continue on the between screen.
    session->setFixing(true);
    QVERIFY(!session->canContinue());
  }

  void keysCarryIntervalsAndNames() {
    Bench bench(1);
    auto session = bench.session();
    session->start();
    const QVariantList keys = session->keys();
    QCOMPARE(keys.size(), 4);
    QStringList titles;
    for (const auto& key : keys) {
      const QVariantMap map = key.toMap();
      titles << map[u"title"_s].toString();
      QVERIFY(!map[u"interval"_s].toString().isEmpty());
      // Each key's accessible name joins title and interval, e.g. "Good, " followed by that key's
      // interval.
      QCOMPARE(map[u"accessibleName"_s].toString(), map[u"title"_s].toString() + u", "_s + map[u"interval"_s].toString());
    }
    QCOMPARE(titles, (QStringList{u"Again"_s, u"Hard"_s, u"Good"_s, u"Easy"_s}));
  }

  void durationsIgnoreTheWallClock() {
    Bench bench(2);
    auto session = bench.session();
    session->start();
    // The wall clock goes back three hours while the monotonic one moves forward 2500 ms; the
    // stored duration follows the monotonic one.
    bench.harness.clockMs -= 3 * 3'600'000;  // the clock is set back while the card is shown
    bench.monotonic += 2500;
    session->reveal();
    session->record(3);
    QCOMPARE(bench.store->localCollection().reviews.last().duration_ms, 2500u);
  }

  void speakerIsAskedAtItsMoments() {
    Bench bench(2);
    // Read aloud is switched on in settings before the session starts, so the first question is
    // spoken at start.
    bench.settings.setValue(QLatin1String(StudySession::readAloudKey), true);
    auto session = bench.session();
    session->start();
    const QString first = session->currentCard()->front.value_or(QString());
    const QString meaning = session->currentCard()->back.value_or(QString());
    session->reveal();
    session->record(3);
    const QString second = session->currentCard()->front.value_or(QString());
    const QString secondMeaning = session->currentCard()->back.value_or(QString());
    // Start speaks the question, reveal the answer, and rating stops the speech before the next
    // question.
    QCOMPARE(bench.speaker.calls,
             (QStringList{u"question "_s + first, u"answer "_s + meaning, u"stop"_s, u"question "_s + second}));

    bench.speaker.calls.clear();
    session->setReadAloud(false);
    QVERIFY(!bench.settings.value(QLatin1String(StudySession::readAloudKey)).toBool());
    session->reveal();
    // Turning reading off stops the speech, and so does the reveal after it, so two stops and
    // nothing spoken.
    QCOMPARE(bench.speaker.calls, (QStringList{u"stop"_s, u"stop"_s}));
    session->setReadAloud(true);
    // Turning it back on while the answer shows speaks that answer.
    QCOMPARE(bench.speaker.calls.last(), u"answer "_s + secondMeaning);
  }

  // The store refuses an answer while this device's sign-in reads without its id; the card stays
  // with its keys, and once the sign-in reads again the retry counts from the first showing.
  void refusedAnswerIsRatedAgainFromTheFirstShowing() {
    Bench bench{Bench::SignedIn{}};
    auto session = bench.session();
    session->start();
    QCOMPARE(session->display(), u"card"_s);
    const QString shown = session->currentCardId();
    const QByteArray signIn = bench.harness.keychain.items.value(u"current"_s);
    auto withoutId = json::decode<Server::Credentials>(signIn);
    // The sign-in is stored again without its device id, which makes the store refuse the next
    // answer.
    withoutId.deviceID.clear();
    bench.harness.keychain.items.insert(u"current"_s, json::encode(withoutId));

    // 4000 ms pass before the refused answer.
    bench.monotonic += 4000;
    session->reveal();
    session->record(3);
    QCOMPARE(session->currentCardId(), shown);
    QVERIFY(session->revealed() && session->canRate());
    QCOMPARE(session->done(), 0);
    QVERIFY(session->answers().empty());
    QCOMPARE(session->notSaved(),
             u"That answer was not saved (this device's sign-in could not be read). Rate the card again."_s);

    // The original sign-in is put back and 1500 ms more pass before the retry.
    bench.harness.keychain.items.insert(u"current"_s, signIn);
    bench.monotonic += 1500;
    session->record(3);
    QCOMPARE(session->done(), 1);
    QCOMPARE(session->display(), u"end"_s);
    // The refusal is the store's last word until the writer reports, but it is not this answer's.
    QCOMPARE(session->notSaved(), QString());
    const Server::Reviews answers = bench.store->reviewEvents();
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.last().card_id.toString().toLower(), shown.toLower());
    // 4000 + 1500: the duration counts from the card's first showing, not from the refusal.
    QCOMPARE(answers.last().duration_ms, 5500u);
    bench.store->flushSaves();
    settleEvents();
    QCOMPARE(bench.store->saveError(), QString());
    QCOMPARE(session->notSaved(), QString());
  }

  // Closing the window leaves as Done does: the answers go to the service once.
  void closingWithoutDoneSyncsOnce() {
    Bench bench{Bench::SignedIn{}};
    const auto syncs = [&bench] {
      int count = 0;
      for (const auto& request : bench.harness.service().requests()) {
        // A sync is counted as a POST whose target contains "/sync".
        count += request.method == "POST" && request.target.find("/sync") != std::string::npos;
      }
      return count;
    };
    auto session = bench.session();
    session->start();
    session->reveal();
    session->record(3);
    const int before = syncs();
    session->disappear();
    // Disappearing sends one sync; a finish after it does not send another.
    QTRY_COMPARE(syncs(), before + 1);
    session->finish();
    settleEvents();
    QCOMPARE(syncs(), before + 1);
  }

  // The collection file is written after the answer is taken: a write that fails then still
  // puts its message under the card, and the next good write takes it away.
  void failedWriteAfterAnAnswerShowsUnderTheCard() {
    Bench bench(3);
    auto session = bench.session();
    session->start();
    session->reveal();
    // The write of the next answer will fail because a folder stands where the file goes.
    const QString file = bench.blockCollectionFile();
    QVERIFY(!file.isEmpty());
    session->record(3);
    bench.store->flushSaves();
    settleEvents();
    QVERIFY2(session->notSaved().startsWith(u"Your answers are not being saved: "_s), qPrintable(session->notSaved()));
    // The answer itself was taken: the session moved to the next card although its write failed.
    QCOMPARE(session->display(), u"card"_s);
    QVERIFY(QDir(file).removeRecursively());
    session->reveal();
    session->record(3);
    bench.store->flushSaves();
    settleEvents();
    QCOMPARE(session->notSaved(), QString());
    // Both answers count, including the one whose first write failed.
    QCOMPARE(session->done(), 2);
  }

  // The prefix "An answer could not be saved: " is dropped and dots and spaces are trimmed from
  // the ends, so ". x .. " reads "x"; other text is kept whole, its final dot included; no error
  // gives no parentheses.
  void refusedMessage_data() {
    QTest::addColumn<QString>("saveError");
    QTest::addColumn<QString>("message");
    QTest::newRow("none") << QString() << u"That answer was not saved. Rate the card again."_s;
    QTest::newRow("engine") << u"An answer could not be saved: not a valid id: 42."_s
                            << u"That answer was not saved (not a valid id: 42). Rate the card again."_s;
    QTest::newRow("other") << u"Disk full."_s << u"That answer was not saved (Disk full.). Rate the card again."_s;
    QTest::newRow("dots and spaces") << u"An answer could not be saved: . x .. "_s
                                     << u"That answer was not saved (x). Rate the card again."_s;
  }
  void refusedMessage() {
    QFETCH(QString, saveError);
    QFETCH(QString, message);
    // A null QString in the data stands for no save error at all.
    QCOMPARE(StudySession::refusedMessage(saveError.isNull() ? std::nullopt : std::optional<QString>(saveError)),
             message);
  }

  // A limit of 0 or below reads as paused; the waiting count is grouped by the locale (1,234)
  // while the daily limit is printed ungrouped (1500).
  void deckNotes_data() {
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("waiting");
    QTest::addColumn<std::optional<qint64>>("limit");
    QTest::addColumn<QString>("note");
    QTest::newRow("nothing waiting") << 0 << 0 << std::optional<qint64>(20)
                                     << u"Everything in this deck is scheduled for later."_s;
    QTest::newRow("no limit") << 3 << 5 << std::optional<qint64>()
                              << u"3 cards reviewed. The rest are scheduled for later."_s;
    QTest::newRow("held back") << 3 << 5 << std::optional<qint64>(20)
                               << u"3 cards reviewed. That is today's new cards; 5 more start in the days ahead, 20 a day."_s;
    QTest::newRow("paused") << 0 << 7 << std::optional<qint64>(0)
                            << u"New cards are paused (0 a day, in Settings); 7 are waiting."_s;
    QTest::newRow("negative is paused") << 0 << 7 << std::optional<qint64>(-5)
                                        << u"New cards are paused (0 a day, in Settings); 7 are waiting."_s;
    QTest::newRow("grouping") << 0 << 1234 << std::optional<qint64>(1500)
                              << u"That is today's new cards; 1,234 more start in the days ahead, 1500 a day."_s;
  }
  void deckNotes() {
    QFETCH(int, done);
    QFETCH(int, waiting);
    QFETCH(std::optional<qint64>, limit);
    QFETCH(QString, note);
    QCOMPARE(StudySession::deckNote(done, done, done, waiting, limit), note);
  }

  void endNoteReadsTheDeckLimit() {
    Bench bench(5);
    bench.store->setNewPerDay(2);
    auto session = bench.session();
    session->start();
    QCOMPARE(session->left(), 2);
    // Five new cards at 2 a day: two are in today's queue and three wait.
    QCOMPARE(session->endNote(), u"That is today's new cards; 3 more start in the days ahead, 2 a day."_s);
  }

  void prioritySessionNotes() {
    Bench bench(0);
    auto session = bench.session({bench.deck.id});
    session->start();
    QCOMPARE(session->title(), u"Today's priorities"_s);
    // One deck in the priority list still reads "1 decks".
    QCOMPARE(session->subject(), u"priorities (1 decks)"_s);
    QCOMPARE(session->endNote(), u"Everything in these decks is scheduled for later."_s);
    QCOMPARE(session->endButton(), u"Back to Your Decks"_s);
  }

  void cardComposition() {
    Bench bench(0);
    Server::Card card = DeckStoreHarness::basicCard(bench.deck.id, u"hablar"_s);
    card.pronunciation = u"aˈβlaɾ"_s;
    card.lark = Server::Card::Lark{u"A **bird**"_s, QString(), u"larks.example"_s};
    bench.store->saveCard(card);
    auto session = bench.session();
    StudyCardModel model;
    model.setSession(session.get());
    session->start();
    QVERIFY(model.present());
    QCOMPARE(model.question(), u"hablar"_s);
    QCOMPARE(model.emphasis(), u"hablar"_s);
    // The card's back is empty, so after reveal there is no answer; the pronunciation moves below,
    // the lark header is the source in capitals, and a local store shows no problem row or fix
    // boxes.
    QCOMPARE(model.deckLine(), QString());  // one deck: no deck line
    QVERIFY(!model.pronunciationAbove() && !model.pronunciationBelow() && !model.larkShown());
    session->reveal();
    QVERIFY(!model.answerShown());  // an empty back: no rule, no answer
    QVERIFY(model.pronunciationBelow());
    QVERIFY(model.larkShown());
    QCOMPARE(model.larkHeader(), u"LARKS.EXAMPLE"_s);
    QVERIFY(!model.problemRow() && !model.fixBoxes());  // local mode
    QCOMPARE(model.insetX(), 28);
  }

  void cardFaces_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("emphasis");
    QTest::addColumn<bool>("above");
    // A pronunciation side of "answer" puts the pronunciation below, "question" puts it above;
    // reversed and cloze cards with no side get no emphasis and show it below.
    QTest::newRow("basic") << u"basic"_s << false << u"answer"_s << u"front"_s << false;
    QTest::newRow("reversed") << u"basic"_s << true << QString() << QString() << false;
    QTest::newRow("cloze") << u"cloze"_s << false << QString() << QString() << false;
    QTest::newRow("other type reads as basic") << u"vocab"_s << false << u"question"_s << u"front"_s << true;
  }
  void cardFaces() {
    QFETCH(QString, type);
    QFETCH(bool, reversed);
    QFETCH(QString, side);
    QFETCH(QString, emphasis);
    QFETCH(bool, above);
    Bench bench(0);
    Server::Card card = DeckStoreHarness::basicCard(bench.deck.id, u"front"_s, u"back"_s);
    card.note_type = type;
    card.text = u"{{c1::front}}"_s;
    if (reversed) card.reversed = true;
    card.pronunciation = u"p"_s;
    if (!side.isNull()) card.pronunciation_side = side;
    bench.store->saveCard(card);
    auto session = bench.session();
    StudyCardModel model;
    model.setSession(session.get());
    session->start();
    QCOMPARE(model.emphasis(), emphasis);
    QCOMPARE(model.pronunciationAbove(), above);
    session->reveal();
    QCOMPARE(model.pronunciationAbove(), above);
    QCOMPARE(model.pronunciationBelow(), !above);
    QVERIFY(model.answerShown());
  }

  void maskGeometry() {
    // No aspect gives 4/3; 0.5 gives its reciprocal 2.0; zero, negative, infinite and NaN fall
    // back to 4/3.
    QCOMPARE(MaskShape::aspect(std::nullopt), 4.0 / 3.0);
    QCOMPARE(MaskShape::aspect(0.5), 2.0);
    for (const double bad : {0.0, -1.0, qInf(), qQNaN()}) QCOMPARE(MaskShape::aspect(bad), 4.0 / 3.0);
    const auto rects = MaskShape::rects({QRectF(0.5, 0.25, 0.25, 0.5), QRectF(qQNaN(), 0.1, qInf(), 0.1)},
                                        QRectF(10, 20, 200, 100));
    // Fractions scale into the frame: x = 10 + 0.5×200 = 110, y = 20 + 0.25×100 = 45, width
    // 0.25×200 = 50, height 0.5×100 = 50.
    QCOMPARE(rects[0], QRectF(110, 45, 50, 50));
    // A NaN x falls back to the frame's left edge 10 and an infinite width to 0; y = 20 + 0.1×100
    // = 30, height 10.
    QCOMPARE(rects[1], QRectF(10, 30, 0, 10));
    QVERIFY(MaskShape::rects({}, QRectF(0, 0, 10, 10)).isEmpty());

    Server::Card card;
    card.ordinal = 2;
    card.shapes = QList<Server::Card::Shape>{{1, 0, 0, 0.1, 0.1}, {2, 0.2, 0, 0.1, 0.1}, {2, 0.4, 0, 0.1, 0.1}};
    // With ordinal 2, true gives the two shapes of ordinal 2 and false the other one; with ordinal
    // 9 no shape matches, so true gives none and false all three.
    QCOMPARE(MaskShape::boxes(card, true).size(), 2);
    QCOMPARE(MaskShape::boxes(card, false), (QList<QRectF>{QRectF(0, 0, 0.1, 0.1)}));
    card.ordinal = 9;
    QVERIFY(MaskShape::boxes(card, true).isEmpty());
    QCOMPARE(MaskShape::boxes(card, false).size(), 3);
  }

  // Where two boxes overlap the picture stays hidden, as it does under each box alone.
  void overlappingBoxesHideTheirOverlap() {
    MaskShape mask;
    mask.setSize(QSizeF(100, 100));
    mask.setColor(Qt::red);
    mask.setFractions({QRectF(0.1, 0.1, 0.5, 0.5), QRectF(0.4, 0.4, 0.5, 0.5)});
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    mask.paint(&painter);
    painter.end();
    // (20,20) lies under the first box only, (80,80) under the second only and (50,50) under both;
    // all must be fully red, while (80,20), outside both, stays transparent.
    for (const QPoint point : {QPoint(20, 20), QPoint(50, 50), QPoint(80, 80)}) {
      QCOMPARE(image.pixelColor(point), QColor(Qt::red));
    }
    QCOMPARE(image.pixelColor(QPoint(80, 20)).alpha(), 0);
  }

  // A failed write is tried again by itself: once it succeeds the notice goes, with no answer since.
  void notSavedNoticeGoesWhenTheWriteSucceedsOnItsOwn() {
    Bench bench(3);
    auto session = bench.session();
    session->start();
    session->reveal();
    const QString file = bench.blockCollectionFile();
    QVERIFY(!file.isEmpty());
    // Only this one answer is given; no answer follows to clear the notice.
    session->record(3);
    bench.store->flushSaves();
    QVERIFY(!session->notSaved().isEmpty());
    QVERIFY(QDir(file).removeRecursively());
    // Up to 10 s for the store to write again by itself and clear the notice.
    QTRY_COMPARE_WITH_TIMEOUT(session->notSaved(), QString(), 10000);
    QCOMPARE(session->done(), 1);
  }
};

TESSALO_QT_TEST("study_session", StudySessionTest)
#include "study_session_test.moc"

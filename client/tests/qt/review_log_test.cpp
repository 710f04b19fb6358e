// The review log's page model over a real store: what reloads it, which answers each scope
// keeps, the device words, the filter, the row texts and the intervals that arrive after a row's
// first data; the row outline's path; and the page read by keyboard in the deck list's stack.
#include "DeckStoreHarness.h"
#include "foundation/JsonCoding.h"
#include "kit/StoreType.h"
#include "navigation/AppRequests.h"
#include "QtTestPrograms.h"
#include "reviewlog/ReviewLogModel.h"
#include "reviewlog/RowEdges.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tessalo;
using namespace tessalo::test;
using namespace Qt::StringLiterals;

namespace {

// Writes a collection of two decks, four cards and five answers (plus optional extra answers),
// opens it through DeckStoreHarness, and checks ReviewLogModel: what reloads it, which answers
// each scope keeps, the device words, filtering, row texts and intervals that arrive late. init
// gives each test a fresh harness and store, and cleanup releases them store first. The QML tests
// load DeckListView in a window, post the review-log request and inspect the pushed page by object
// name. They set CurrentStore before making the window and clear it after destroying it.
// RowEdges::path is checked as plain geometry.
const QString verbs = u"9a0c2a4e-0d4f-4d8e-9f0a-1b2c3d4e5f60"_s;
const QString nouns = u"9a0c2a4e-0d4f-4d8e-9f0a-1b2c3d4e5f61"_s;
// openCollection makes the first id the collection's own device and stores one answer under it in
// upper case, to show that ids compare without case.
const QString device = u"aaaaaaaa-0000-4000-8000-000000000001"_s;
const QString otherDevice = u"bbbbbbbb-0000-4000-8000-000000000002"_s;
// Pads n to two digits, so cardId(4) ends in "4e04" and cardId(9) in "4e09"; answerId builds its
// ids the same way.
QString cardId(int n) { return u"1b6f7c1e-2d3a-4c5b-8e9f-0a1b2c3d4e%1"_s.arg(n, 2, 10, QLatin1Char('0')); }
QString answerId(int n) { return u"2c6f7c1e-2d3a-4c5b-8e9f-0a1b2c3d4e%1"_s.arg(n, 2, 10, QLatin1Char('0')); }
constexpr qint64 dayMs = 86'400'000;

// The item of that name among the items shown under `item`, pages of a stack included.
QQuickItem* itemNamed(QQuickItem* item, const QString& name) {
  // Depth-first over the item and its descendants in child order; it returns the first match, or
  // null when none exists.
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = itemNamed(child, name)) return found;
  }
  return nullptr;
}

Server::Card card(int n, const QString& deck, const QString& type) {
  Server::Card made;
  made.id = cardId(n);
  made.deck_id = deck;
  made.ordinal = 1;
  made.note_type = type;
  return made;
}

}  // namespace

class ReviewLogTest : public QObject {
  Q_OBJECT

  std::unique_ptr<DeckStoreHarness> harness;
  std::unique_ptr<Store> store;
  qint64 now = 0;

  // Verbs: a basic card (1), a cloze card of ordinal 2 (2), a picture card (3); Nouns: one card
  // (4). Answers: card 1 Good on this device (its id in upper case), card 2 rated 0, card 3 Easy,
  // a deleted card Again, card 4 Hard on another device; and `more` Good answers to card 1, an hour
  // apart before those.
  void openCollection(bool twoDevices = true, int more = 0) {
    LocalCollection collection;
    // The id under which rows read "This computer".
    collection.deviceID = device;
    collection.decks = {Server::Deck{verbs, u"Verbs"_s, {}, {}, {}, {}, {}},
                        Server::Deck{nouns, u"Nouns"_s, {}, {}, {}, {}, {}}};
    Server::Card basic = card(1, verbs, u"basic"_s);
    basic.front = u"**hablar**"_s;
    // Holds CRLF, two U+2028 separators and a trailing newline, which the row's answer flattens to
    // "to speak to talk aloud".
    basic.back = u"to speak\r\nto talk\u2028\u2028aloud\n"_s;
    Server::Card cloze = card(2, verbs, u"cloze"_s);
    cloze.ordinal = 2;
    cloze.text = u"{{c1::uno}} y {{c2::dos}}"_s;
    Server::Card picture = card(3, verbs, u"image_occlusion"_s);
    picture.extra = u"A lake"_s;
    Server::Card noun = card(4, nouns, u"basic"_s);
    noun.front = u"la casa"_s;
    collection.cards = {basic, cloze, picture, noun};
    // Two days before the harness clock: three answers fall a minute apart on that day, and two
    // fall a day earlier, which makes two days in the log.
    const qint64 at = now - 2 * dayMs;
    collection.reviews = {
        Server::Review{answerId(1), cardId(1), at, 3, 4000, device.toUpper()},
        Server::Review{answerId(2), cardId(2), at + 60'000, 0, 4000, device},
        Server::Review{answerId(3), cardId(3), at + 120'000, 4, 4000, device},
        Server::Review{answerId(4), cardId(9), at - dayMs, 1, 4000, device},
        Server::Review{answerId(5), cardId(4), at - dayMs, 2, 4000, twoDevices ? otherDevice : device},
    };
    // For n = 0 the extra answer sits at at − dayMs − 3,600,000, and each later one sits an hour
    // further back; ids are padded to four digits.
    for (int n = 0; n < more; ++n) {
      collection.reviews.append(Server::Review{u"3c6f7c1e-2d3a-4c5b-8e9f-0a1b2c3d%1"_s.arg(n, 4, 10, QLatin1Char('0')),
                                               cardId(1), at - dayMs - (n + 1) * 3'600'000, 3, 4000, device});
    }
    // The store is opened from the written file, so the model reads exactly this collection.
    harness->write(u"collection.json"_s, json::encode(collection));
    store = harness->localStore();
    QVERIFY(store->phase() == Store::Phase::ready);
  }

  std::unique_ptr<ReviewLogModel> logOf(const QString& deckId = {}) {
    auto log = std::make_unique<ReviewLogModel>();
    // UTC fixes the day boundaries whatever the machine's zone.
    log->setZone(QTimeZone::utc());
    log->setDeckId(deckId);
    log->setStore(store.get());
    // Lets the model's first load run before the test reads it.
    settleEvents();
    return log;
  }

  // The deck list in a window of the main window's size, over the current store.
  static std::unique_ptr<QObject> deckListWindow(QQmlEngine& engine) {
    engine.addImportPath(u"qrc:/"_s);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Tessalo\nWindow { width: 860; height: 640; visible: true\n"
                      "    DeckListView { anchors.fill: parent } }\n",
                      QUrl::fromLocalFile(u"scene.qml"_s));
    std::unique_ptr<QObject> window(component.create());
    // Prints the QML errors; the null window then fails the caller's QVERIFY.
    if (!window) qWarning().noquote() << component.errorString();
    return window;
  }

  static QVariant value(ReviewLogModel& log, int row, ReviewLogRows::Role role) {
    return log.rows()->data(log.rows()->index(row), role);
  }
  // The first row whose role holds that text; -1 for none.
  static int rowOf(ReviewLogModel& log, const QString& text, ReviewLogRows::Role role = ReviewLogRows::QuestionRole) {
    for (int row = 0; row < log.rows()->rowCount(); ++row) {
      if (value(log, row, role).toString() == text) return row;
    }
    return -1;
  }

 private slots:
  void initTestCase() { QQuickStyle::setStyle(u"Basic"_s); }
  void init() {
    harness = std::make_unique<DeckStoreHarness>();
    // Answer times are built from the harness clock, so "now" must match it.
    now = harness->clockMs;
    openCollection();
  }
  void cleanup() {
    // The store is released before the harness it came from.
    store.reset();
    harness.reset();
  }

  void reloadsOnlyOnARealChangeOfTheAnswerCount() {
    auto log = logOf();
    const int reloads = log->reloads();
    QCOMPARE(log->scoped().size(), 5);
    // A signal with no change in the count must not reload; a real new answer reloads once and
    // brings the total from 5 to 6.
    emit store->reviewCountChanged();
    settleEvents();
    QCOMPARE(log->reloads(), reloads);
    QVERIFY(store->answer(cardId(1), 3, 2));
    settleEvents();
    QCOMPARE(log->reloads(), reloads + 1);
    QCOMPARE(log->scoped().size(), 6);
    QCOMPARE(log->countText(), u"6 answers"_s);
  }

  void deckScopeKeepsOnlyItsLiveCards() {
    auto log = logOf(verbs);
    QCOMPARE(log->scope(), u"deck"_s);
    // Verbs keeps answers 1–3; the deleted card's answer and the Nouns answer are dropped.
    QCOMPARE(log->scoped().size(), 3);
    QCOMPARE(log->countText(), u"3 answers"_s);
    QCOMPARE(log->scopeName(), u"Verbs"_s);
    QCOMPARE(rowOf(*log, u"A card since deleted"_s), -1);
    QCOMPARE(rowOf(*log, u"la casa"_s), -1);
  }

  void collectionScopeKeepsDeletedCards() {
    auto log = logOf();
    QCOMPARE(log->scopeName(), u"Whole collection"_s);
    const int row = rowOf(*log, u"A card since deleted"_s);
    QVERIFY(row >= 0);
    // The deleted card's row shows neither an answer nor a thumbnail.
    QVERIFY(value(*log, row, ReviewLogRows::DeletedRole).toBool());
    QCOMPARE(value(*log, row, ReviewLogRows::AnswerRole).toString(), QString());
    QCOMPARE(value(*log, row, ReviewLogRows::ThumbnailRole).toUrl(), QUrl());
  }

  void deviceWordsOnlyWithTwoDevicesComparedWithoutCase() {
    auto log = logOf();
    // Two devices here, because the upper-case copy of this device's id counts as the same device.
    QCOMPARE(log->devices().size(), 2);
    QCOMPARE(value(*log, rowOf(*log, u"hablar"_s), ReviewLogRows::DetailRole).toString().right(13),
             u"This computer"_s);
    QCOMPARE(value(*log, rowOf(*log, u"la casa"_s), ReviewLogRows::DetailRole).toString().right(14),
             u"Another device"_s);
    // Verbs alone holds answers of this device only: upper and lower case are one id.
    auto deck = logOf(verbs);
    QCOMPARE(deck->devices().size(), 1);
    for (int row = 0; row < deck->rows()->rowCount(); ++row) {
      const QString detail = value(*deck, row, ReviewLogRows::DetailRole).toString();
      QVERIFY2(!detail.contains(u"device"_s) && !detail.contains(u"computer"_s), qPrintable(detail));
    }
  }

  void filterWithoutMatchesAndShowAll() {
    auto log = logOf(verbs);
    QCOMPARE(log->shown(), u"days"_s);
    // Verbs has no Hard answers, so the filter empties the list without a reload, while the count
    // still shows the whole scope.
    log->setFilter(2);
    QCOMPARE(log->shown(), u"nothing"_s);
    QCOMPARE(log->nothingText(), u"No Hard answers here."_s);
    QCOMPARE(log->countText(), u"3 answers"_s);
    QCOMPARE(log->reloads(), 1);
    log->setFilter(0);
    QCOMPARE(log->shown(), u"days"_s);
    QCOMPARE(log->rows()->rowCount(), 3);
  }

  void ratingZeroReadsAnsweredUnderAllOnly() {
    auto log = logOf();
    const int row = rowOf(*log, u"c2"_s, ReviewLogRows::PillRole);
    QVERIFY(row >= 0);
    // Rating 0 has no filter of its own, so such a row is only seen under filter 0.
    QCOMPARE(value(*log, row, ReviewLogRows::RatingRole).toString(), u"Answered"_s);
    QCOMPARE(value(*log, row, ReviewLogRows::RatingColorRole).toString(), u"ink2"_s);
    for (int filter = 1; filter <= 4; ++filter) {
      log->setFilter(filter);
      QCOMPARE(rowOf(*log, u"c2"_s, ReviewLogRows::PillRole), -1);
    }
  }

  void renamedDeckShowsItsNewName() {
    auto log = logOf(verbs);
    store->updateDeck(verbs, u"Verbos"_s, std::nullopt);
    settleEvents();
    QCOMPARE(log->scopeName(), u"Verbos"_s);
  }

  void rowTextsOfEachKindOfCard() {
    auto log = logOf();
    const int cloze = rowOf(*log, u"c2"_s, ReviewLogRows::PillRole);
    QVERIFY(cloze >= 0);
    // Cloze markup is stripped to "uno y …", and ordinal 2 gives the pill "c2".
    QVERIFY(value(*log, cloze, ReviewLogRows::QuestionRole).toString().startsWith(u"uno y "_s));
    const int picture = rowOf(*log, u"Picture card"_s);
    QVERIFY(picture >= 0);
    // A picture card's answer comes from extra, and it has no pill.
    QCOMPARE(value(*log, picture, ReviewLogRows::AnswerRole).toString(), u"A lake"_s);
    QCOMPARE(value(*log, picture, ReviewLogRows::PillRole).toString(), QString());
    const int basic = rowOf(*log, u"hablar"_s);
    QVERIFY(basic >= 0);
    // The bold markers of "**hablar**" are gone, the back is flattened to one line, and rating 3
    // is coloured "good".
    QCOMPARE(value(*log, basic, ReviewLogRows::AnswerRole).toString(), u"to speak to talk aloud"_s);
    QCOMPARE(value(*log, basic, ReviewLogRows::RatingColorRole).toString(), u"good"_s);
  }

  void answerLineJoinsEveryLineBreak() {
    // Each run of line breaks becomes one space, a run at either end is dropped, and other spaces
    // are kept: " a \n b" keeps three spaces.
    QCOMPARE(ReviewLogRows::answerLine(u"a\nb\u000Bc\fd\re\r\nf\u0085g\u2028h\u2029i"_s), u"a b c d e f g h i"_s);
    QCOMPARE(ReviewLogRows::answerLine(u"\n\r\n"_s), QString());
    QCOMPARE(ReviewLogRows::answerLine(u" a \n b"_s), u" a   b"_s);
  }

  void intervalArrivesAfterTheFirstData() {
    // The engine names answers itself, so the interval is known for one it recorded.
    QVERIFY(store->answer(cardId(1), 3, 2));
    auto log = logOf(verbs);
    QSignalSpy changed(log->rows(), &QAbstractItemModel::dataChanged);
    // Read before events run: the row has no interval yet, and one later dataChanged brings "back
    // …".
    const QString first = value(*log, 0, ReviewLogRows::DetailRole).toString();
    QVERIFY2(!first.contains(u"back"_s), qPrintable(first));
    QVERIFY(changed.isEmpty());
    settleEvents();
    QCOMPARE(changed.size(), 1);
    const QString arrived = value(*log, 0, ReviewLogRows::DetailRole).toString();
    QVERIFY2(arrived.startsWith(u"back "_s), qPrintable(arrived));
  }

  void daysAndTheirEdges() {
    auto log = logOf();
    QCOMPARE(log->days().size(), 2);
    // Three answers share the newest day, so rows 0–2 form one group and row 3 starts the next.
    QCOMPARE(log->rows()->dayCount(log->rows()->data(log->rows()->index(0), ReviewLogRows::DayRole).toString()),
             u"3 answers"_s);
    QVERIFY(value(*log, 0, ReviewLogRows::FirstRole).toBool());
    QVERIFY(!value(*log, 0, ReviewLogRows::LastRole).toBool());
    QVERIFY(value(*log, 2, ReviewLogRows::LastRole).toBool());
    QVERIFY(value(*log, 3, ReviewLogRows::FirstRole).toBool());
  }

  void emptyScopeShowsTheEmptyCard() {
    store->deleteCard(cardId(4));
    store->addDeck(u"Empty"_s, std::nullopt);
    const auto empty = std::find_if(store->decks().begin(), store->decks().end(),
                                    [](const Server::Deck& deck) { return deck.name == u"Empty"_s; });
    auto log = logOf(empty->id);
    // A new deck has no answers, so the page shows its empty card rather than days.
    QCOMPARE(log->shown(), u"empty"_s);
    QCOMPARE(log->emptyText(), u"Answers to this deck's cards show up here as you study."_s);
    QCOMPARE(log->countText(), u"0 answers"_s);
  }

  // The menu command's request reaches the deck list, which pushes the whole collection's log.
  void menuRequestOpensTheCollectionLog() {
    CurrentStore::use(store.get());
    QQmlEngine engine;
    std::unique_ptr<QObject> window = deckListWindow(engine);
    QVERIFY(window);
    QObject* stack = window->findChild<QObject*>(u"deckStack"_s);
    AppRequests::shared().post(QLatin1String(AppRequests::reviewLogName));
    // Depth 2 means the log page was pushed over the deck list.
    QTRY_COMPARE(stack->property("depth").toInt(), 2);
    auto* page = stack->property("currentItem").value<QObject*>();
    QCOMPARE(page->objectName(), u"reviewLog"_s);
    QCOMPARE(page->property("scope").toString(), u"collection"_s);
    // The request is consumed once the deck list has handled it.
    QVERIFY(!AppRequests::shared().reviewLog());
    // The window goes before CurrentStore is cleared, so no binding sees a null store while it
    // lives.
    window.reset();
    CurrentStore::use(nullptr);
  }

  // The rows built as the page is pushed, before it has its width, show their whole questions.
  void rowsShowTheirQuestionsWhenThePageOpens() {
    CurrentStore::use(store.get());
    QQmlEngine engine;
    std::unique_ptr<QObject> made = deckListWindow(engine);
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    QVERIFY(window);
    QObject* stack = window->findChild<QObject*>(u"deckStack"_s);
    AppRequests::shared().post(QLatin1String(AppRequests::reviewLogName));
    QTRY_COMPARE(stack->property("depth").toInt(), 2);
    QQuickItem* first = nullptr;
    // Waits for the first row, then for the push transition to end, then briefly more so the rows
    // lay out at their final width.
    QTRY_VERIFY((first = itemNamed(window->contentItem(), u"walk.logRow.0"_s)) != nullptr);
    QTRY_VERIFY(!stack->property("busy").toBool());
    QTest::qWait(200);
    // Each kind of question: a picture card, a cloze card with its pill, a basic card, a card
    // since deleted (in italics) and another basic card.
    for (int row = 0; row < 5; ++row) {
      QQuickItem* question = itemNamed(itemNamed(window->contentItem(), u"walk.logRow.%1"_s.arg(row)), u"question"_s);
      QVERIFY(question);
      const QString text = question->property("text").toString();
      // The row number is printed when a question is empty.
      QVERIFY2(!text.isEmpty(), qPrintable(QString::number(row)));
      QVERIFY2(question->property("lineCount").toInt() == 1 && !question->property("truncated").toBool(),
               qPrintable(text));
    }
    made.reset();
    CurrentStore::use(nullptr);
  }

  // The log by keyboard: it opens on the newest answer; Tab goes round the bar, the filters and
  // the rows; Down and Up bring each answer into view clear of the day's heading pinned over the
  // list; a filter picked by keyboard keeps the keyboard; Return on an answer does nothing;
  // Escape goes back.
  void keyboardReadsTheLogAnswerByAnswer() {
    store.reset();
    // Forty extra answers make the list long enough to scroll past a page while stepping through
    // 25 rows.
    openCollection(true, 40);
    CurrentStore::use(store.get());
    QQmlEngine engine;
    std::unique_ptr<QObject> made = deckListWindow(engine);
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    QVERIFY(window);
    window->requestActivate();
    // Key clicks reach only an active window.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QObject* stack = window->findChild<QObject*>(u"deckStack"_s);
    const auto focusName = [window] {
      return window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString();
    };
    const auto press = [window](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      QTest::keyClick(window, key, modifiers);
    };

    AppRequests::shared().post(QLatin1String(AppRequests::reviewLogName));
    QTRY_COMPARE(stack->property("depth").toInt(), 2);
    QTRY_COMPARE(focusName(), u"walk.logRow.0"_s);

    const QStringList round = {u"walk.back"_s,         u"walk.filter.All"_s,  u"walk.filter.Again"_s,
                               u"walk.filter.Hard"_s,  u"walk.filter.Good"_s, u"walk.filter.Easy"_s,
                               u"walk.logRow.0"_s};
    for (const QString& name : round) {
      press(Qt::Key_Tab);
      QCOMPARE(focusName(), name);
    }
    // Shift+Tab walks the same round backwards from the last filter to the back button, and one
    // more press wraps to row 0.
    for (qsizetype i = round.size() - 2; i >= 0; --i) {
      press(Qt::Key_Tab, Qt::ShiftModifier);
      QCOMPARE(focusName(), round[i]);
    }
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focusName(), u"walk.logRow.0"_s);

    // Each answer in full view, once its interval has come, and the topmost thing at its top edge:
    // no heading over it.
    QQuickItem* list = itemNamed(window->contentItem(), u"walk.logRows"_s);
    QVERIFY(list);
    auto* content = list->property("contentItem").value<QQuickItem*>();
    // The focused row must lie wholly inside the viewport, and the item at its top edge must be
    // the row itself, not the day heading pinned over it.
    const auto inView = [list, content, window] {
      QQuickItem* row = window->activeFocusItem();
      const qreal top = list->property("contentY").toReal();
      if (row->y() < top || row->y() + row->height() > top + list->height()) return false;
      return content->childAt(row->x() + row->width() / 2, row->y() + 2) == row;
    };
    for (int row = 1; row <= 25; ++row) {
      press(Qt::Key_Down);
      QCOMPARE(focusName(), u"walk.logRow.%1"_s.arg(row));
      QTRY_VERIFY2(inView(), qPrintable(focusName()));
    }
    // After 25 steps the list has scrolled more than a full page from its origin.
    QVERIFY(list->property("contentY").toReal() > list->property("originY").toReal() + list->height());
    for (int row = 24; row >= 5; --row) {
      press(Qt::Key_Up);
      QCOMPARE(focusName(), u"walk.logRow.%1"_s.arg(row));
      QTRY_VERIFY2(inView(), qPrintable(focusName()));
    }

    press(Qt::Key_Return);
    // Return leaves focus and the stack unchanged.
    QCOMPARE(focusName(), u"walk.logRow.5"_s);
    QCOMPARE(stack->property("depth").toInt(), 2);

    // Picking a filter leaves the keyboard on it; the new rows are entered at their first.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focusName(), u"walk.filter.Easy"_s);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focusName(), u"walk.filter.Good"_s);
    press(Qt::Key_Space);
    // Good holds 41 answers: the 40 extra ones plus card 1's.
    QTRY_COMPARE(list->property("count").toInt(), 41);
    QCOMPARE(focusName(), u"walk.filter.Good"_s);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    // From Good, two Tabs pass Easy and enter the rows at their first.
    QCOMPARE(focusName(), u"walk.logRow.0"_s);

    press(Qt::Key_Escape);
    QTRY_COMPARE(stack->property("depth").toInt(), 1);
    made.reset();
    CurrentStore::use(nullptr);
  }

  void rowEdgesPath_data() {
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("last");
    QTest::addColumn<qreal>("top");
    QTest::addColumn<qreal>("bottom");
    QTest::addColumn<int>("pieces");
    // The rect is 100 × 40 with radius 10: the stroke sits half a pixel inside the top on a first
    // row and the bottom on a last, and it is one piece on a last row and two otherwise.
    QTest::newRow("neither") << false << false << 0.0 << 40.0 << 2;
    QTest::newRow("first") << true << false << 0.5 << 40.0 << 2;
    QTest::newRow("last") << false << true << 0.0 << 39.5 << 1;
    QTest::newRow("both") << true << true << 0.5 << 39.5 << 1;
  }

  void rowEdgesPath() {
    QFETCH(bool, first);
    QFETCH(bool, last);
    QFETCH(qreal, top);
    QFETCH(qreal, bottom);
    QFETCH(int, pieces);
    const QRectF rect(0, 0, 100, 40);
    const QPainterPath outline = RowEdges::path(rect, first, last, 10);
    const QRectF bounds = outline.boundingRect();
    QCOMPARE(bounds.top(), top);
    QCOMPARE(bounds.bottom(), bottom);
    QCOMPARE(bounds.left(), 0.5);
    QCOMPARE(bounds.right(), 99.5);
    int moves = 0;
    bool curved = false;
    for (int i = 0; i < outline.elementCount(); ++i) {
      moves += outline.elementAt(i).type == QPainterPath::MoveToElement;
      curved |= outline.elementAt(i).type == QPainterPath::CurveToElement;
    }
    QCOMPARE(moves, pieces);
    // Corners are rounded only on a first or last row.
    QCOMPARE(curved, first || last);
    // The top edge is stroked only on a first row, the bottom only on a last.
    const auto drawnAlong = [&outline](qreal y) {
      for (int i = 0; i < outline.elementCount(); ++i) {
        const auto element = outline.elementAt(i);
        if (element.type != QPainterPath::MoveToElement && qAbs(element.y - y) < 1e-6 && element.x >= 10 &&
            element.x <= 90)
          return true;
      }
      return false;
    };
    QCOMPARE(drawnAlong(top), first);
    QCOMPARE(drawnAlong(bottom), last);
    const QPainterPath fill = RowEdges::path(rect, first, last, 10, true);
    QVERIFY(fill.contains(QPointF(50, 20)));
    // On a first row, the point (1.5, 1.5) falls outside the rounded top-left corner, so the fill
    // leaves it out.
    QCOMPARE(fill.contains(QPointF(1.5, top + 1)), !first);
  }
};

TESSALO_QT_TEST("review_log", ReviewLogTest)
#include "review_log_test.moc"

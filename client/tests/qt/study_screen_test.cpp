// The study screen's keys on a real store: a held key answers once, while a field fix is edited
// Space and the digits do nothing, and Tab moves between the fix boxes.
#include "DeckStoreHarness.h"
#include "kit/StoreType.h"
#include "QtTestPrograms.h"
#include "study/StudySession.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace tessalo;
using namespace tessalo::test;
using namespace Qt::StringLiterals;

class StudyScreenTest : public QObject {
  Q_OBJECT

  QTemporaryDir home;
  std::unique_ptr<DeckStoreHarness> harness;
  std::unique_ptr<Store> store;
  QString deckId;
  std::unique_ptr<QQmlEngine> engine;
  std::unique_ptr<QQuickWindow> window;
  StudySession* session = nullptr;

  void press(int key, const QString& text, bool repeat) {
    qt_handleKeyEvent(window.get(), QEvent::KeyPress, key, Qt::NoModifier, text, repeat);
  }
  void release(int key, const QString& text) {
    qt_handleKeyEvent(window.get(), QEvent::KeyRelease, key, Qt::NoModifier, text);
  }

  // The study screen of the deck in a window tall enough that nothing scrolls.
  void open(std::unique_ptr<Store> opened, const QString& deck, int height = 1200) {
    window.reset();
    engine.reset();
    if (store && store.get() != opened.get()) QTRY_VERIFY(!store->syncing());
    store = std::move(opened);
    CurrentStore::use(store.get());
    engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(u"qrc:/"_s);
    QQmlComponent component(engine.get());
    const QByteArray scene = "import QtQuick\nimport Tessalo\nWindow {\n    width: 1000; height: " +
                             QByteArray::number(height) + "; visible: true\n    property alias view: view\n"
                             "    StudyView { id: view; anchors.fill: parent; deckId: \"" + deck.toUtf8() + "\" }\n}\n";
    component.setData(scene, QUrl::fromLocalFile(u"scene.qml"_s));
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    QVERIFY2(window, qPrintable(component.errorString()));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    session = window->property("view").value<QObject*>()->property("session").value<StudySession*>();
    QVERIFY(session);
    QCOMPARE(session->display(), u"card"_s);
  }

  // Signed in, on a card whose note can be fixed: the boxes of its front and back.
  void openFixable() {
    auto collection = harness->service().collection(DeckStoreHarness::email);
    collection["can_fix"] = true;
    collection["cards"][0]["note_id"] = "note-1";
    harness->service().setCollection(DeckStoreHarness::email, collection);
    harness->service().setNoteFields(DeckStoreHarness::email, "note-1", {{"front", "hablar"}, {"back", "to speak"}});
    open(harness->pairedStore(), QString::fromLatin1(DeckStoreHarness::verbs));
    QTRY_VERIFY(item(u"walk.fix.back"_s));
    // The boxes come in after the card is laid out; clicks wait until they stand in the window.
    QTRY_VERIFY(item(u"walk.fix.back"_s)->mapToScene(QPointF(0, item(u"walk.fix.back"_s)->height())).y() <= window->height());
  }

  // The item on show of that name, searched through the visual tree: a Loader's items are not its
  // QObject children, and the pronunciation line stands above and below the answer.
  static QQuickItem* find(QQuickItem* under, const QString& name) {
    for (QQuickItem* child : under->childItems()) {
      if (child->objectName() == name && child->isVisible()) return child;
      if (QQuickItem* found = find(child, name)) return found;
    }
    return nullptr;
  }
  QQuickItem* item(const QString& name) { return find(window->contentItem(), name); }
  static QList<QQuickItem*> findAll(QQuickItem* under, const QString& name) {
    QList<QQuickItem*> found;
    for (QQuickItem* child : under->childItems()) {
      if (child->objectName() == name) found << child;
      found << findAll(child, name);
    }
    return found;
  }

  void click(QQuickItem* target) {
    QVERIFY(target);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
  }

 private slots:
  void initTestCase() {
    qputenv("XDG_CONFIG_HOME", home.filePath(u"config"_s).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(u"data"_s).toUtf8());
    QQuickStyle::setStyle(u"Basic"_s);
  }

  void init() {
    harness = std::make_unique<DeckStoreHarness>();
    auto local = harness->localStore();
    deckId = local->addDeck(u"Verbs"_s, std::nullopt)->id;
    for (int n = 0; n < 3; ++n) {
      Server::Card card = DeckStoreHarness::basicCard(deckId, u"word %1"_s.arg(n), u"meaning"_s);
      card.added_ms = n;
      local->saveCard(card);
    }
    open(std::move(local), deckId);
  }

  void cleanup() {
    window.reset();
    engine.reset();
    // A session that ends syncs; the store outlives that sync, as it does in the application.
    if (store) QTRY_VERIFY(!store->syncing());
    store.reset();
    harness.reset();
  }

  void heldDigitAnswersOnce() {
    press(Qt::Key_Space, u" "_s, false);
    release(Qt::Key_Space, u" "_s);
    QVERIFY(session->revealed());
    press(Qt::Key_3, u"3"_s, false);
    for (int n = 0; n < 5; ++n) press(Qt::Key_3, u"3"_s, true);
    release(Qt::Key_3, u"3"_s);
    QCOMPARE(session->done(), 1);
    QCOMPARE(store->localCollection().reviews.size(), 1);
    QVERIFY(!session->revealed());
  }

  void fixingSilencesSpaceAndDigits() {
    session->setFixing(true);
    press(Qt::Key_Space, u" "_s, false);
    release(Qt::Key_Space, u" "_s);
    QVERIFY(!session->revealed());
    session->setFixing(false);
    session->reveal();
    session->setFixing(true);
    for (const auto& [key, text] : {std::pair{Qt::Key_1, u"1"_s}, std::pair{Qt::Key_4, u"4"_s}}) {
      press(key, text, false);
      release(key, text);
    }
    QCOMPARE(session->done(), 0);
  }

  void tabMovesBetweenFixBoxes() {
    openFixable();
    click(item(u"walk.fix.front"_s));
    QTRY_VERIFY(item(u"walk.fix.front"_s)->hasActiveFocus());
    QTest::keyClick(window.get(), Qt::Key_Tab);
    QTRY_VERIFY(item(u"walk.fix.back"_s)->hasActiveFocus());
    QTest::keyClick(window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(item(u"walk.fix.front"_s)->hasActiveFocus());
    QCOMPARE(item(u"walk.fix.front"_s)->property("text").toString(), u"hablar"_s);
    QCOMPARE(item(u"walk.fix.back"_s)->property("text").toString(), u"to speak"_s);
    QVERIFY(session->fixing());
  }

  // A press outside every box ends the fix and gives the keys back; the press still reaches what
  // lies under it (Show Answer reveals).
  void clickingAwayEndsTheFix_data() {
    QTest::addColumn<QString>("away");
    QTest::newRow("the heading") << u"fixHeading"_s;
    QTest::newRow("the card") << u"cardBox"_s;
    QTest::newRow("a button") << u"showAnswer"_s;
  }
  void clickingAwayEndsTheFix() {
    QFETCH(QString, away);
    openFixable();
    QList<bool> fixing;
    connect(session, &StudySession::changed, this, [&] {
      if (fixing.isEmpty() || fixing.last() != session->fixing()) fixing << session->fixing();
    });
    click(item(u"walk.fix.front"_s));
    QTRY_VERIFY(session->fixing());
    click(item(u"walk.fix.back"_s));
    QTRY_VERIFY(item(u"walk.fix.back"_s)->hasActiveFocus());
    QCOMPARE(fixing, QList<bool>{true});  // from one box to the next it stays set

    click(item(away));
    QTRY_VERIFY(!session->fixing());
    QCOMPARE(session->revealed(), away == u"showAnswer"_s);
    if (!session->revealed()) {
      press(Qt::Key_Space, u" "_s, false);
      release(Qt::Key_Space, u" "_s);
      QVERIFY(session->revealed());
    }
    QCOMPARE(item(u"walk.fix.back"_s)->property("text").toString(), u"to speak"_s);
    press(Qt::Key_3, u"3"_s, false);
    release(Qt::Key_3, u"3"_s);
    QCOMPARE(session->done(), 1);
  }

  // The guide opened under the answer, in a window 1000 wide. A long pronunciation's line is too
  // wide for the guide to stand beside it: below the line when it fits there, and over the rating
  // keys when all of it does not fit anywhere, its header scrolling with the rows where the room
  // cannot hold it beside a row. A short one's guide stands beside
  // its line when neither below nor above holds it. Always inside the window and clear of the
  // line, as many rows showing as the room allows; Return presses Done.
  void guideFitsAndReturnCloses_data() {
    QTest::addColumn<QString>("pronunciation");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("side");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("rowsShown");  // at least
    const QString longText = u"ˈdon.de es.ˈta la ˌbi.bljo.ˈte.ka ˈʎe.ɣa ˈt͡ʃo.ko.ˈla.te ˈɲo.ɲo ˈxa.ɾa.βe ˈθe.na"_s;
    QTest::newRow("room below") << longText << 1400 << u"below"_s << false << 3;
    QTest::newRow("over the keys rather than over the word") << longText << 900 << u"below"_s << false << 1;
    QTest::newRow("header scrolling with the rows") << longText << 600 << u"below"_s << true << 1;
    QTest::newRow("beside a short line") << u"el ˈpe.ro"_s << 720 << u"right"_s << false << 5;
  }
  void guideFitsAndReturnCloses() {
    QFETCH(QString, pronunciation);
    QFETCH(int, height);
    QFETCH(QString, side);
    QFETCH(bool, compact);
    QFETCH(int, rowsShown);
    auto local = harness->localStore();
    const QString deck = local->addDeck(u"Spanish"_s, u"es"_s)->id;
    Server::Card card = DeckStoreHarness::basicCard(deck, u"la biblioteca"_s, u"the library"_s);
    card.pronunciation = pronunciation;
    local->saveCard(card);
    open(std::move(local), deck, height);
    session->reveal();
    session->openGuide();
    QTRY_VERIFY(item(u"walk.study.guide.done"_s));
    QQuickItem* line = item(u"walk.study.pronunciation"_s);
    QObject* guide = line->findChild<QObject*>(u"walk.study.guide"_s);
    QVERIFY(guide);
    const auto lineBoxNow = [line] { return line->mapRectToScene(QRectF(0, 0, line->width(), line->height())); };
    const auto guideBoxNow = [&] {
      return QRectF(lineBoxNow().topLeft() + QPointF(guide->property("x").toReal(), guide->property("y").toReal()),
                    QSizeF(guide->property("width").toReal(), guide->property("height").toReal()));
    };
    // The line rises into its place after it opens, and the guide follows it; on a busy machine
    // that takes as long as it takes.
    QTRY_COMPARE(guide->property("side").toString(), side);
    QTRY_COMPARE(guide->property("compact").toBool(), compact);
    QTRY_VERIFY(!guideBoxNow().intersects(lineBoxNow()));

    const QRectF guideBox = guideBoxNow();
    QVERIFY2(guideBox.top() >= 0 && guideBox.bottom() <= height, qPrintable(u"%1..%2"_s.arg(guideBox.top()).arg(guideBox.bottom())));

    QQuickItem* list = item(u"guideList"_s);
    QVERIFY(list);
    const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    const QList<QQuickItem*> rows = findAll(list, u"guideRow"_s);
    QVERIFY(!rows.isEmpty());
    int showing = 0;
    for (QQuickItem* row : rows) {
      if (row->mapRectToScene(QRectF(0, 0, row->width(), row->height())).top() < shown.bottom()) ++showing;
    }
    QVERIFY2(showing >= rowsShown, qPrintable(u"%1 of %2 rows show"_s.arg(showing).arg(rows.size())));
    // The scroll bar runs beside the rows, not over them.
    const QRectF first = rows.first()->mapRectToScene(QRectF(0, 0, rows.first()->width(), rows.first()->height()));
    QVERIFY(shown.right() - first.right() >= 12);

    QTest::keyClick(window.get(), Qt::Key_Return);
    QTRY_VERIFY(!session->guideShown());
  }

  void escapeFinishesOnce() {
    QSignalSpy closing(window->property("view").value<QObject*>(), SIGNAL(finished()));
    press(Qt::Key_Escape, QString(), false);
    release(Qt::Key_Escape, QString());
    press(Qt::Key_Escape, QString(), false);
    QCOMPARE(closing.count(), 1);
  }
};

TESSALO_QT_TEST("study_screen", StudyScreenTest)
#include "study_screen_test.moc"

// The deck screens' QML over a real store: the list, a deck's page with many cards, the delete
// confirmation and the deck editor (each sheet a window of its own), driven by the keyboard as a user would. With DECK_SHOTS set
// to a folder it also writes what each state looks like, for a person to judge.
#include "DeckStoreHarness.h"
#include "kit/StoreType.h"
#include "kit/Theme.h"
#include "QtTestPrograms.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>

using namespace tessalo;
using namespace tessalo::test;
using namespace Qt::StringLiterals;

namespace {

template <class T = QQuickItem>
T* find(QQuickView& view, const QString& name) {
  return view.rootObject()->findChild<T*>(name);
}

// Finds an item anywhere in the window, popups included.
QQuickItem* findInWindow(QQuickView& view, const QString& name) {
  return view.contentItem()->findChild<QQuickItem*>(name);
}

// Finds an item of a sheet or alert window by its objectName, through the items it shows.
QQuickItem* findShown(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findShown(child, name)) return found;
  }
  return nullptr;
}
QQuickItem* findShown(QQuickWindow* window, const QString& name) { return findShown(window->contentItem(), name); }

void look(QQuickView& view, const QString& name) {
  const QByteArray folder = qgetenv("DECK_SHOTS");
  if (folder.isEmpty()) return;
  QTest::qWait(500);
  view.grabWindow().save(QString::fromLocal8Bit(folder) + u'/' + name + u".png"_s);
}

// The deck list in a main-window-sized view over the current store.
bool showList(QQuickView& view) {
  view.engine()->addImportPath(u"qrc:/"_s);
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  view.resize(860, 640);
  view.setSource(QUrl(u"qrc:/Tessalo/decks/DeckListView.qml"_s));
  if (view.status() != QQuickView::Ready) return false;
  view.show();
  return QTest::qWaitForWindowExposed(&view);
}

int delegates(QQuickItem* list) {
  QQuickItem* content = list->property("contentItem").value<QQuickItem*>();
  int count = 0;
  for (QQuickItem* child : content->childItems()) count += child->property("cardId").isValid() ? 1 : 0;
  return count;
}

}  // namespace

class DeckScreensTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QLocale::setDefault(QLocale(u"en_US"_s));
    QQuickStyle::setStyle(u"Basic"_s);
  }

  void listPageAndBack() {
    DeckStoreHarness harness;
    LocalCollection collection;
    const Server::Deck verbs{u"d1"_s, u"Spanish verbs"_s, {}, u"es-MX"_s, {}, {}, {}};
    collection.decks << verbs << Server::Deck{u"d2"_s, u"Capitals of Europe"_s, {}, {}, {}, {}, {}};
    for (int i = 0; i < 2000; ++i) {
      collection.cards << DeckStoreHarness::basicCard(verbs.id, u"verbo %1"_s.arg(i), u"verb %1"_s.arg(i));
    }
    collection.save(harness.storage);
    auto store = harness.localStore();
    CurrentStore::use(store.get());
    QQuickView view;
    QVERIFY(showList(view));
    QQuickItem* tiles = find(view, u"walk.deckTiles"_s);
    QVERIFY(tiles);
    QTRY_COMPARE(tiles->property("count").toInt(), 2);
    look(view, u"list-local"_s);

    // Keyboard: focus the tiles, Return opens the first deck.
    tiles->forceActiveFocus();
    QTest::keyClick(&view, Qt::Key_Return);
    QQuickItem* rows = nullptr;
    QTRY_VERIFY((rows = findInWindow(view, u"walk.cardRows"_s)) != nullptr);
    QTRY_COMPARE(rows->property("count").toInt(), 2000);
    QVERIFY2(delegates(rows) < 100, qPrintable(QString::number(delegates(rows))));
    look(view, u"page-local"_s);

    // Delete: the alert, a window of its own, opens on "Keep It"; Escape and Return both keep the deck.
    QQuickWindow* dialog = nullptr;
    QTRY_VERIFY((dialog = view.rootObject()->findChild<QQuickWindow*>(u"deleteDialog"_s)) != nullptr);
    QCOMPARE(dialog->transientParent(), &view);
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
      QMetaObject::invokeMethod(dialog, "open");
      QVERIFY(QTest::qWaitForWindowExposed(dialog));
      QQuickItem* keep = findShown(dialog, u"walk.keepIt"_s);
      QVERIFY(keep);
      QTRY_VERIFY(keep->hasActiveFocus());
      look(view, u"page-delete"_s);
      QTest::keyClick(dialog, key);
      QTRY_VERIFY(!dialog->isVisible());
      QVERIFY(store->deck(verbs.id));
    }
    QMetaObject::invokeMethod(dialog, "open");
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QQuickItem* confirm = findShown(dialog, u"walk.confirmDelete"_s);
    QVERIFY(confirm);
    QCOMPARE(confirm->property("text").toString(), u"Delete 2000 Cards"_s);
    QMetaObject::invokeMethod(confirm, "clicked");
    QTRY_COMPARE(find(view, u"deckStack"_s)->property("depth").toInt(), 1);
    QVERIFY(!store->deck(verbs.id));
    QCOMPARE(store->localCollection().cards.size(), 0);
    QTRY_COMPARE(tiles->property("count").toInt(), 1);

    // Alt+Left goes back from a pushed page. (The offscreen platform has no window manager to
    // give the keyboard back to the view when the alert closes.)
    view.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    tiles->forceActiveFocus();
    QTest::keyClick(&view, Qt::Key_Return);
    QTRY_COMPARE(find(view, u"deckStack"_s)->property("depth").toInt(), 2);
    look(view, u"page-empty"_s);
    QTest::keyClick(&view, Qt::Key_Left, Qt::AltModifier);
    QTRY_COMPARE(find(view, u"deckStack"_s)->property("depth").toInt(), 1);
    CurrentStore::use(nullptr);
  }

  void newDeckByKeyboard() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    CurrentStore::use(store.get());
    QQuickView view;
    QVERIFY(showList(view));
    look(view, u"list-empty"_s);
    QJSValue actions = view.rootObject()->property("rootActions").value<QJSValue>();
    actions.property(u"newDeck"_s).call();
    auto* sheet = view.rootObject()->findChild<QQuickWindow*>(u"deckListSheet"_s);
    QVERIFY(sheet);
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QCOMPARE(sheet->title(), u"New Deck"_s);
    QQuickItem* name = nullptr;
    QTRY_VERIFY((name = findShown(sheet, u"walk.deckName"_s)) != nullptr);
    QTRY_VERIFY(name->hasActiveFocus());
    QQuickItem* confirm = findShown(sheet, u"walk.confirm"_s);
    QVERIFY(confirm);
    QVERIFY(!confirm->isEnabled());
    // A held modifier leaves the key to the field: the name stays empty.
    for (const auto held : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
      QTest::keyClick(sheet, Qt::Key_Right, held);
      QCOMPARE(name->property("text").toString(), QString());
    }
    QVERIFY(!confirm->isEnabled());
    QTest::keyClick(sheet, Qt::Key_Right);
    QCOMPARE(name->property("text").toString(), u"Spanish"_s);
    QVERIFY(confirm->isEnabled());
    look(view, u"editor-new"_s);
    QTest::keyClick(sheet, Qt::Key_Return);
    QTRY_COMPARE(store->decks().size(), 1);
    QCOMPARE(store->decks()[0].name, u"Spanish"_s);
    QTRY_VERIFY(!sheet->isVisible());
    // The keyboard is on the deck just made: Return opens it.
    QTRY_COMPARE(view.activeFocusItem() ? view.activeFocusItem()->objectName() : QString(), u"walk.tile.Spanish"_s);
    QTest::keyClick(&view, Qt::Key_Return);
    QTRY_COMPARE(find(view, u"deckStack"_s)->property("depth").toInt(), 2);
    Theme::instance()->applyAppearance(u"dark"_s);
    look(view, u"list-one-dark"_s);
    Theme::instance()->applyAppearance(u"light"_s);
    CurrentStore::use(nullptr);
  }

  // The New Card sheet opens over the middle of the main window at its final size, and shows all
  // of its form, or shows that the rest is below.
  void newCardSheetIsCentredAndShowsItsWholeFormOrThatItScrolls() {
    DeckStoreHarness harness;
    LocalCollection collection;
    collection.decks << Server::Deck{u"d1"_s, u"Latin"_s, {}, {}, {}, {}, {}};
    collection.save(harness.storage);
    auto store = harness.localStore();
    CurrentStore::use(store.get());
    QQuickView view;
    QVERIFY(showList(view));
    view.setPosition(370, 100);
    QJSValue actions = view.rootObject()->property("rootActions").value<QJSValue>();
    QQuickItem* stack = find(view, u"deckStack"_s);
    QVERIFY(QMetaObject::invokeMethod(stack, "openDeck", Q_ARG(QVariant, u"d1"_s), Q_ARG(QVariant, true)));
    QQuickItem* page = nullptr;
    QTRY_VERIFY((page = stack->property("currentItem").value<QQuickItem*>()) && page->property("deckId").toString() == u"d1"_s);
    QVERIFY(QMetaObject::invokeMethod(page, "editCard", Q_ARG(QVariant, QString())));
    QQuickWindow* sheet = nullptr;
    QTRY_VERIFY((sheet = view.rootObject()->findChild<QQuickWindow*>(u"cardEditor"_s)) && sheet->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QCOMPARE(sheet->title(), u"New Card"_s);
    QTRY_COMPARE(sheet->x(), view.x() + (view.width() - sheet->width()) / 2);

    QQuickItem* fade = findShown(sheet, u"cardEditor.fade"_s);
    QVERIFY(fade);
    auto* form = fade->parentItem()->property("item").value<QQuickItem*>();
    auto* flick = form ? form->property("contentItem").value<QQuickItem*>() : nullptr;
    QVERIFY(flick && flick->inherits("QQuickFlickable"));
    // The fades and the cue are drawn over the form they fade, not under it.
    const QList<QQuickItem*> layers = fade->parentItem()->childItems();
    QVERIFY(fade->z() > form->z() || (fade->z() == form->z() && layers.indexOf(fade) > layers.indexOf(form)));
    QTRY_VERIFY(flick->property("contentHeight").toReal() > 0);
    QTest::qWait(100);
    const bool fits = flick->property("contentHeight").toReal() <= flick->height() + 0.5;
    QVERIFY2(fits || fade->property("below").toBool(),
             qPrintable(u"the form is %1 high in %2 and says nothing"_s.arg(flick->property("contentHeight").toReal())
                            .arg(flick->height())));
    look(view, u"editor-new"_s);
    sheet->close();
    CurrentStore::use(nullptr);
  }
};

TESSALO_QT_TEST("deck_screens", DeckScreensTest)
#include "deck_screens_test.moc"

// The deck screens' QML over a real store: the list, a deck's page with many cards, the delete
// confirmation and the deck editor, driven by the keyboard as a user would. With DECK_SHOTS set
// to a folder it also writes what each state looks like, for a person to judge.
#include "DeckStoreHarness.h"
#include "views/decks/StoreType.h"
#include "views/kit/Theme.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TessaloPlugin)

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

void look(QQuickView& view, const QString& name) {
  const QByteArray folder = qgetenv("DECK_SHOTS");
  if (folder.isEmpty()) return;
  QTest::qWait(500);
  view.grabWindow().save(QString::fromLocal8Bit(folder) + u'/' + name + u".png"_s);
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
    view.engine()->addImportPath(u"qrc:/"_s);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(860, 640);
    view.setSource(QUrl(u"qrc:/Tessalo/views/decks/DeckListView.qml"_s));
    QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().isEmpty() ? QString() : view.errors()[0].toString()));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QQuickItem* tiles = find(view, u"deckTiles"_s);
    QVERIFY(tiles);
    QTRY_COMPARE(tiles->property("count").toInt(), 2);
    look(view, u"list-local"_s);

    // Keyboard: focus the tiles, Return opens the first deck.
    tiles->forceActiveFocus();
    QTest::keyClick(&view, Qt::Key_Return);
    QQuickItem* rows = nullptr;
    QTRY_VERIFY((rows = findInWindow(view, u"cardRows"_s)) != nullptr);
    QTRY_COMPARE(rows->property("count").toInt(), 2000);
    QVERIFY2(delegates(rows) < 100, qPrintable(QString::number(delegates(rows))));
    look(view, u"page-local"_s);

    // Delete: the dialog opens on "Keep It"; Escape and Return both keep the deck.
    QObject* dialog = nullptr;
    QTRY_VERIFY((dialog = view.rootObject()->findChild<QObject*>(u"deleteDialog"_s)) != nullptr);
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
      QMetaObject::invokeMethod(dialog, "open");
      QTRY_VERIFY(dialog->property("opened").toBool());
      QQuickItem* keep = dialog->findChild<QQuickItem*>(u"keepIt"_s);
      QTRY_VERIFY(keep->hasActiveFocus());
      look(view, u"page-delete"_s);
      QTest::keyClick(&view, key);
      QTRY_VERIFY(!dialog->property("visible").toBool());
      QVERIFY(store->deck(verbs.id));
    }
    QMetaObject::invokeMethod(dialog, "open");
    QTRY_VERIFY(dialog->property("opened").toBool());
    QQuickItem* confirm = dialog->findChild<QQuickItem*>(u"confirmDelete"_s);
    QCOMPARE(confirm->property("text").toString(), u"Delete 2000 Cards"_s);
    QMetaObject::invokeMethod(confirm, "clicked");
    QTRY_COMPARE(find(view, u"deckStack"_s)->property("depth").toInt(), 1);
    QVERIFY(!store->deck(verbs.id));
    QCOMPARE(store->localCollection().cards.size(), 0);
    QTRY_COMPARE(tiles->property("count").toInt(), 1);

    // Alt+Left goes back from a pushed page.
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
    view.engine()->addImportPath(u"qrc:/"_s);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(860, 640);
    view.setSource(QUrl(u"qrc:/Tessalo/views/decks/DeckListView.qml"_s));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    look(view, u"list-empty"_s);
    QJSValue actions = view.rootObject()->property("rootActions").value<QJSValue>();
    actions.property(u"newDeck"_s).call();
    QQuickItem* name = nullptr;
    QTRY_VERIFY((name = findInWindow(view, u"deckName"_s)) != nullptr);
    QTRY_VERIFY(name->hasActiveFocus());
    QQuickItem* confirm = findInWindow(view, u"confirm"_s);
    QVERIFY(!confirm->isEnabled());
    QTest::keyClick(&view, Qt::Key_Right);
    QCOMPARE(name->property("text").toString(), u"Spanish"_s);
    QVERIFY(confirm->isEnabled());
    look(view, u"editor-new"_s);
    QTest::keyClick(&view, Qt::Key_Return);
    QTRY_COMPARE(store->decks().size(), 1);
    QCOMPARE(store->decks()[0].name, u"Spanish"_s);
    Theme::instance()->applyAppearance(u"dark"_s);
    look(view, u"list-one-dark"_s);
    Theme::instance()->applyAppearance(u"light"_s);
    CurrentStore::use(nullptr);
  }
};

QTEST_MAIN(DeckScreensTest)
#include "deck_screens_test.moc"

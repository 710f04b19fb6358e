// The card editor's keys on a real store: Tab and Shift+Tab move between the fields of every
// kind and never type a tab, and Ctrl+B bolds a basic card's words but never reaches a field of
// another kind that the form hides.
#include "DeckStoreHarness.h"
#include "editor/CardEditorModel.h"
#include "kit/StoreType.h"
#include "QtTestPrograms.h"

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

class CardEditorKeysTest : public QObject {
  Q_OBJECT

  QTemporaryDir home;
  std::unique_ptr<DeckStoreHarness> harness;
  std::unique_ptr<Store> store;
  std::unique_ptr<QQmlEngine> engine;
  std::unique_ptr<QQuickWindow> window;
  CardEditorModel* editor = nullptr;

  // Searched through the visual tree: a Loader's items are not its QObject children.
  static QQuickItem* find(QQuickItem* under, const QString& name) {
    for (QQuickItem* child : under->childItems()) {
      if (child->objectName() == name) return child;
      if (QQuickItem* found = find(child, name)) return found;
    }
    return nullptr;
  }
  QQuickItem* item(const QString& name) { return find(window->contentItem(), name); }

  // The name of the field that has the keyboard focus ("walk.question.area" names "walk.question").
  QString focusedField() {
    const QQuickItem* focused = window->activeFocusItem();
    if (!focused) return {};
    QString name = focused->objectName();
    name.remove(u".area"_s);
    return name;
  }

  // Focuses the field's text area, or the field itself when it is one.
  void focus(const QString& name) {
    QQuickItem* field = item(name + u".area"_s);
    if (!field) field = item(name);
    QVERIFY2(field, qPrintable(name));
    field->forceActiveFocus(Qt::MouseFocusReason);
    QVERIFY(field->hasActiveFocus());
  }

  void type(const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(window.get(), *c);
  }

  void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window.get(), Qt::Key(key), modifiers);
  }

  // Selects the whole one-line text with the caret keys, as a user would.
  void selectAll() {
    key(Qt::Key_End);
    key(Qt::Key_Home, Qt::ShiftModifier);
  }

 private slots:
  void initTestCase() {
    qputenv("XDG_CONFIG_HOME", home.filePath(u"config"_s).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(u"data"_s).toUtf8());
    QQuickStyle::setStyle(u"Basic"_s);
  }

  void init() {
    harness = std::make_unique<DeckStoreHarness>();
    store = harness->localStore();
    const QString deckId = store->addDeck(u"French"_s, std::nullopt)->id;
    CurrentStore::use(store.get());
    engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(u"qrc:/"_s);
    QQmlComponent component(engine.get());
    const QByteArray scene = "import QtQuick\nimport Tessalo\nWindow {\n    width: 600; height: 760; visible: true\n"
                             "    property alias editor: body.model\n"
                             "    CardEditor { id: body; anchors.fill: parent; focus: true; deckId: \"" +
                             deckId.toUtf8() + "\" }\n}\n";
    component.setData(scene, QUrl::fromLocalFile(u"scene.qml"_s));
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    QVERIFY2(window, qPrintable(component.errorString()));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    editor = window->property("editor").value<CardEditorModel*>();
    QVERIFY(editor);
  }

  void cleanup() {
    window.reset();
    engine.reset();
    store.reset();
    harness.reset();
  }

  void tabMovesBetweenFields_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("basic question to answer") << 0 << u"walk.question"_s << u"walk.answer"_s;
    QTest::newRow("basic answer to tags") << 0 << u"walk.answer"_s << u"walk.tags"_s;
    QTest::newRow("cloze text to extra") << 1 << u"walk.clozeText"_s << u"walk.extra"_s;
    QTest::newRow("cloze extra to tags") << 1 << u"walk.extra"_s << u"walk.tags"_s;
    QTest::newRow("picture extra to tags") << 2 << u"walk.pictureExtra"_s << u"walk.tags"_s;
  }

  void tabMovesBetweenFields() {
    QFETCH(int, kind);
    QFETCH(QString, first);
    QFETCH(QString, second);
    editor->setKindIndex(kind);
    QTRY_VERIFY(item(first) && item(first)->isVisible() && item(second) && item(second)->isVisible());
    focus(first);
    type("je suis");
    key(Qt::Key_Tab);
    QCOMPARE(focusedField(), second);
    type("I am");
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focusedField(), first);
    for (const QString& text : {editor->front(), editor->back(), editor->text(), editor->extra(), editor->tags()}) {
      QVERIFY2(!text.contains(u'\t'), qPrintable(text));
    }
  }

  void boldKeyActsOnBasicCardsOnly() {
    editor->setFront(u"je suis"_s);
    focus(u"walk.question"_s);
    selectAll();
    key(Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(editor->front(), u"**je suis**"_s);

    // The question is hidden now; the key reaches neither it nor the sentence.
    editor->setKindIndex(1);
    editor->setText(u"{{c1::je}} suis"_s);
    key(Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(editor->front(), u"**je suis**"_s);
    focus(u"walk.clozeText"_s);
    selectAll();
    key(Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(editor->text(), u"{{c1::je}} suis"_s);

    // Back on a basic card, the sentence focused last is hidden: Bold leaves it alone.
    editor->setKindIndex(0);
    QTRY_VERIFY(item(u"walk.question"_s)->isVisible());
    key(Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(editor->text(), u"{{c1::je}} suis"_s);
    QCOMPARE(editor->front(), u"**je suis**"_s);
  }
};

TESSALO_QT_TEST("card_editor_keys", CardEditorKeysTest)
#include "card_editor_keys_test.moc"

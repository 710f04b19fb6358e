// The card editor over a real store in a temporary folder: loading by note type, validity, every
// save (read back from the collection file), the delete words and actions, the cloze footer, the
// own-number rule, kind switches, Cancel and a signed-in collection.
#include "DeckStoreHarness.h"
#include "editor/CardEditorModel.h"
#include "QtTestPrograms.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace tessalo;
using namespace tessalo::test;
using namespace Qt::StringLiterals;

namespace {

// Every helper and editor in this file puts its cards in this one deck from the harness, so all
// saved cards can be compared in a single collection file.
const QString deck = QString::fromLatin1(DeckStoreHarness::verbs);

// The cards of the collection file, by id.
QMap<QString, QJsonObject> savedCards(Store& store, const DeckStoreHarness& harness) {
  // Reads from disk, not from the store's memory. flushSaves comes first so the saves the editor
  // queued are written to collection.json before the file is read.
  store.flushSaves();
  QFile file(harness.path(u"collection.json"_s));
  QMap<QString, QJsonObject> cards;
  // An unreadable file gives an empty map instead of stopping the test, so a test that expects
  // cards then fails on the count.
  if (!file.open(QIODevice::ReadOnly)) return cards;
  // Text that is not JSON, or has no "cards" array, parses to an empty array, and the loop adds
  // nothing.
  for (const auto& card : QJsonDocument::fromJson(file.readAll()).object().value(u"cards"_s).toArray()) {
    // QMap keys by id, so a repeated id keeps only its last entry, and iteration is in id order.
    // That is why cards.first() below means the card with the smallest id.
    cards.insert(card.toObject().value(u"id"_s).toString(), card.toObject());
  }
  return cards;
}

// Opens the editor the way a sheet does: store, then deck, then card id, and only then
// loadIfNeeded, so the load sees all three. An empty card id opens a new card. The unique_ptr
// destroys the model when the Editor leaves scope, with no save, which cancelWritesNothing relies
// on.
struct Editor {
  std::unique_ptr<CardEditorModel> model = std::make_unique<CardEditorModel>();
  Editor(Store* store, const QString& cardId = {}) {
    model->setStore(store);
    model->setDeckId(deck);
    model->setCardId(cardId);
    model->loadIfNeeded();
  }
  // Lets tests write editor->save() on the wrapped model.
  CardEditorModel* operator->() { return model.get(); }
};

// The ordinal is the deletion number the card hides. For example, ordinal 2 stands for c2, as the
// footer text in the cloze-number test shows. The extra is filled so a test can see whether a save
// clears it.
Server::Card clozeCard(const QString& id, qint64 ordinal, const QString& text) {
  Server::Card card;
  card.id = id;
  card.deck_id = deck;
  card.ordinal = ordinal;
  card.note_type = u"cloze"_s;
  card.text = text;
  card.extra = u"old extra"_s;
  return card;
}

// Every picture card made here shares the note id, a 64-character media id and ratio 0.5.
// loadsByNoteType also reuses it for other note types by overriding note_type, so a shape is
// attached even where the editor ignores it.
Server::Card pictureCard(const QString& id, qint64 ordinal, const QList<Server::Card::Shape>& shapes) {
  Server::Card card;
  card.id = id;
  card.deck_id = deck;
  card.ordinal = ordinal;
  card.note_type = u"image_occlusion"_s;
  card.note_id = u"note-1"_s;
  card.media_id = QString(64, u'a');
  card.image_ratio = 0.5;
  card.shapes = shapes;
  return card;
}

}  // namespace

class CardEditorTest : public QObject {
  Q_OBJECT

 private slots:
  // Kind index 0 is basic, 1 is cloze and 2 is picture. A note type that is neither cloze nor
  // image_occlusion, such as basic_and_reversed, is edited as basic.
  void loadsByNoteType_data() {
    QTest::addColumn<QString>("noteType");
    QTest::addColumn<int>("kind");
    QTest::newRow("basic") << u"basic"_s << 0;
    QTest::newRow("another type is edited as basic") << u"basic_and_reversed"_s << 0;
    QTest::newRow("cloze") << u"cloze"_s << 1;
    QTest::newRow("picture") << u"image_occlusion"_s << 2;
  }

  void loadsByNoteType() {
    QFETCH(QString, noteType);
    QFETCH(int, kind);
    DeckStoreHarness harness;
    auto store = harness.localStore();
    Server::Card card = pictureCard(u"c1"_s, 1, {{1, 0.1, 0.1, 0.2, 0.2}});
    card.note_type = noteType;
    card.front = u"F"_s;
    card.tags = u"t1 t2"_s;
    store->saveCard(card);
    Editor editor(store.get(), u"c1"_s);
    QCOMPARE(editor->kindIndex(), kind);
    QCOMPARE(editor->title(), u"Edit Card"_s);
    QCOMPARE(editor->front(), u"F"_s);
    QCOMPARE(editor->tags(), u"t1 t2"_s);
    // The card always carries one shape, but only the picture kind loads it into the picture
    // draft.
    QCOMPARE(editor->pictures()->draft().shapes.size(), kind == 2 ? 1 : 0);
    // A changed card keeps its kind.
    editor->setKindIndex((kind + 1) % 3);
    // The switch asked for the next kind round the three (for kind 2 that is 0), yet an existing
    // card reports its original kind.
    QCOMPARE(editor->kindIndex(), kind);
  }

  // Validity trims only for the check: " \n " as a question counts as empty, while " a " is fine.
  // A cloze needs at least one {{cN::…}}, and a picture card with no picture is never valid.
  void validity_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("basic with both") << 0 << u" a "_s << u"b"_s << QString() << true;
    QTest::newRow("basic question of spaces") << 0 << u" \n "_s << u"b"_s << QString() << false;
    QTest::newRow("basic without answer") << 0 << u"a"_s << QString() << QString() << false;
    QTest::newRow("cloze with a number") << 1 << QString() << QString() << u"{{c1::x}}"_s << true;
    QTest::newRow("cloze without") << 1 << QString() << QString() << u"plain"_s << false;
    QTest::newRow("picture without picture") << 2 << QString() << QString() << QString() << false;
  }

  // For a new card in a local store, canSave follows isValid exactly. The signed-in test below
  // shows where the two part.
  void validity() {
    QFETCH(int, kind);
    QFETCH(QString, front);
    QFETCH(QString, back);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    DeckStoreHarness harness;
    auto store = harness.localStore();
    Editor editor(store.get());
    editor->setKindIndex(kind);
    editor->setFront(front);
    editor->setBack(back);
    editor->setText(text);
    QCOMPARE(editor->isValid(), valid);
    QCOMPARE(editor->canSave(), valid);
  }

  void newBasicCardIsSavedAsTyped() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    Editor editor(store.get());
    // Fixes the clock so added_ms can be compared to the exact value.
    editor->nowMs = [] { return qint64{1'700'000'000'123}; };
    editor->setFront(u" Capital  of Peru "_s);
    editor->setBack(u"Lima"_s);
    editor->setExtra(u"ignored for basic"_s);
    // Tags are trimmed only at the ends: "\n geo  south \t" is saved as "geo  south", with the
    // inner double space kept, while the front is saved untrimmed.
    editor->setTags(u"\n geo  south \t"_s);
    QVERIFY(editor->save());
    const auto cards = savedCards(*store, harness);
    QCOMPARE(cards.size(), 1);
    const QJsonObject card = cards.first();
    // The generated id equals its own lower-case form, so it contains no upper-case letters.
    QCOMPARE(card[u"id"_s].toString(), card[u"id"_s].toString().toLower());
    QCOMPARE(card[u"deck_id"_s].toString(), deck);
    // A new basic card is saved with ordinal 0.
    QCOMPARE(card[u"ordinal"_s].toInt(), 0);
    QCOMPARE(card[u"note_type"_s].toString(), u"basic"_s);
    QCOMPARE(card[u"front"_s].toString(), u" Capital  of Peru "_s);
    QCOMPARE(card[u"tags"_s].toString(), u"geo  south"_s);
    QCOMPARE(card[u"added_ms"_s].toInteger(), 1'700'000'000'123);
    // An extra typed on a basic card is not written, as either no key or null.
    QVERIFY(!card.contains(u"extra"_s) || card[u"extra"_s].isNull());
  }

  void newClozeMakesOneCardPerNumberAndKeepsAnExtraOfSpaces() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    Editor editor(store.get());
    editor->setKindIndex(1);
    // c1, c3, c1 holds two distinct numbers, so the save makes two cards, not three.
    editor->setText(u"{{c1::a}} {{c3::b}} {{c1::c}}"_s);
    editor->setExtra(u"  "_s);
    QVERIFY(editor->save());
    const auto cards = savedCards(*store, harness);
    QCOMPARE(cards.size(), 2);
    // Each card gets the extra of two spaces exactly as typed; unlike tags it is not trimmed.
    for (const auto& card : cards) QCOMPARE(card[u"extra"_s].toString(), u"  "_s);
  }

  void changedCardsWriteOntoTheStoresCurrentCopy() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    Server::Card imported = DeckStoreHarness::basicCard(deck, u"q"_s, u"a"_s);
    imported.note_type = u"basic_and_reversed"_s;
    imported.text = u"imported text"_s;
    imported.extra = u"imported extra"_s;
    store->saveCard(imported);
    Editor editor(store.get(), imported.id);
    // Changed elsewhere while the sheet is open: the save keeps that change.
    Server::Card meanwhile = *store->card(imported.id);
    meanwhile.pronunciation = u"kə"_s;
    store->saveCard(meanwhile);
    editor->setFront(u"new q"_s);
    QVERIFY(editor->save());
    const QJsonObject card = savedCards(*store, harness).value(imported.id);
    QCOMPARE(card[u"front"_s].toString(), u"new q"_s);
    // The imported note type survives even though the card is edited as basic, while the text and
    // extra it had are dropped.
    QCOMPARE(card[u"note_type"_s].toString(), u"basic_and_reversed"_s);
    QVERIFY(card[u"text"_s].isNull() || !card.contains(u"text"_s));
    QVERIFY(card[u"extra"_s].isNull() || !card.contains(u"extra"_s));
    // The pronunciation set meanwhile is kept, which shows that the save starts from the store's
    // current card.
    QCOMPARE(card[u"pronunciation"_s].toString(), u"kə"_s);
  }

  void aCardDeletedWhileOpenIsNotBroughtBack() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    const Server::Card card = DeckStoreHarness::basicCard(deck, u"q"_s, u"a"_s);
    store->saveCard(card);
    Editor editor(store.get(), card.id);
    // The card is deleted while the editor still holds its loaded copy.
    store->deleteCard(card.id);
    editor->setFront(u"changed"_s);
    QVERIFY(editor->save());
    // save() still reports success, but the deleted card is not written again.
    QVERIFY(!store->card(card.id));
  }

  void aChangedClozeCardChangesItselfAloneAndMustKeepItsNumber() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    const QString text = u"{{c1::a}} and {{c2::b}}"_s;
    store->saveCard(clozeCard(u"one"_s, 1, text));
    store->saveCard(clozeCard(u"two"_s, 2, text));
    Editor editor(store.get(), u"two"_s);
    editor->setText(u"{{c1::a}} only"_s);
    // The card being edited hides deletion 2, so text without a c2 blocks saving even though it
    // holds a valid c1.
    QVERIFY(!editor->canSave());
    QVERIFY(editor->clozeFooterWarns());
    QCOMPARE(editor->clozeFooter(), u"This card hides deletion 2. Keep a {{c2::\u2026}} in the text to save it."_s);
    QVERIFY(!editor->save());
    // c2 is restored and a c3 is added. The save then touches only card "two" and makes no new
    // card for c3, so the count stays at 2.
    editor->setText(u"{{c1::a}}, {{c2::b}} and {{c3::c}}"_s);
    editor->setExtra(QString());
    QVERIFY(editor->save());
    const auto cards = savedCards(*store, harness);
    QCOMPARE(cards.size(), 2);
    // The sibling card for c1 keeps its old text; a changed cloze card does not rewrite the other
    // cards of its note.
    QCOMPARE(cards[u"one"_s][u"text"_s].toString(), text);
    QCOMPARE(cards[u"two"_s][u"text"_s].toString(), u"{{c1::a}}, {{c2::b}} and {{c3::c}}"_s);
    // Clearing the extra removes "old extra" from the saved card.
    QVERIFY(cards[u"two"_s][u"extra"_s].isNull() || !cards[u"two"_s].contains(u"extra"_s));
  }

  void pictureSaveKeepsARemovedNumbersCardSuspended() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    // The first value of each shape is its ordinal, so these two shapes make two cards.
    const QList<Server::Card::Shape> shapes{{1, 0.1, 0.1, 0.2, 0.2}, {2, 0.5, 0.5, 0.2, 0.2}};
    store->saveOcclusion(deck, u"note-1"_s, QString(64, u'a'), 0.5, shapes, std::nullopt, QString());
    // Whichever card comes first in the store is opened; the check below counts the picture's
    // cards, not this card's ordinal.
    const QString first = store->cards().first().id;
    Editor editor(store.get(), first);
    // The delete title counts every card on the picture.
    QCOMPARE(editor->deleteTitle(), u"Delete all 2 cards on this picture?"_s);
    editor->pictures()->select(1);
    editor->pictures()->deleteSelected();
    // After one of the two shapes is removed, the title speaks of a single card.
    QCOMPARE(editor->deleteTitle(), u"Delete this picture's card?"_s);
    QVERIFY(editor->save());
    int suspended = 0;
    for (const auto& card : savedCards(*store, harness)) suspended += card[u"suspended"_s].toBool() ? 1 : 0;
    // The card whose number disappeared is kept but suspended, not deleted, so exactly one saved
    // card is suspended.
    QCOMPARE(suspended, 1);
  }

  void deleteWordsAndActions() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    // Both shapes carry ordinal 1, so the picture yields one card, and its delete title is
    // singular below.
    store->saveOcclusion(deck, u"note-1"_s, QString(64, u'a'), 0.5, {{1, 0.1, 0.1, 0.2, 0.2}, {1, 0.5, 0.5, 0.2, 0.2}},
                         std::nullopt, QString());
    const Server::Card basic = DeckStoreHarness::basicCard(deck, u"q"_s, u"a"_s);
    store->saveCard(basic);
    QString picture;
    for (const auto& card : store->cards()) {
      // Only the picture card has a note id; the basic card has none.
      if (card.note_id) picture = card.id;
    }

    Editor text(store.get(), basic.id);
    QCOMPARE(text->deleteTitle(), u"Delete this card?"_s);
    QCOMPARE(text->deleteButton(), u"Delete Card"_s);
    Editor pictureEditor(store.get(), picture);
    QCOMPARE(pictureEditor->deleteTitle(), u"Delete this picture's card?"_s);
    // The picture editor's button stays plural ("Delete Cards") even when its title counts one
    // card.
    QCOMPARE(pictureEditor->deleteButton(), u"Delete Cards"_s);
    pictureEditor->pictures()->select(0);
    pictureEditor->pictures()->deleteSelected();
    pictureEditor->pictures()->select(0);
    pictureEditor->pictures()->deleteSelected();
    // With both shapes deleted the title still uses the "all N" form, here with N = 0.
    QCOMPARE(pictureEditor->deleteTitle(), u"Delete all 0 cards on this picture?"_s);
    pictureEditor->deleteConfirmed();
    text->deleteConfirmed();
    // After both confirmed deletes, the picture card and the basic card are gone from the file.
    QVERIFY(savedCards(*store, harness).isEmpty());
  }

  void clozeFooter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<bool>("warns");
    // Empty text explains the syntax without a warning. Text with no deletion at all warns,
    // because there is no card to make.
    QTest::newRow("empty") << QString()
                           << u"Type {{c1::like this}} around anything to hide. Several deletions in one sentence make several cards."_s
                           << false;
    QTest::newRow("no deletions") << u"plain"_s
                                  << u"No deletions yet, so there is no card to make. Wrap something in {{c1::\u2026}}."_s << true;
    // Two deletions sharing c1 count as one card.
    QTest::newRow("two deletions of one number") << u"{{c1::a}} {{c1::b}}"_s << u"One deletion, so one card."_s << false;
    // The count is of distinct numbers, not of the highest one: c1, c2 and c5 make 3 cards.
    QTest::newRow("three numbers") << u"{{c1::a}} {{c2::b}} {{c5::c}}"_s
                                   << u"3 deletions, so 3 cards on 3 separate schedules."_s << false;
  }

  void clozeFooter() {
    QFETCH(QString, text);
    QFETCH(QString, footer);
    QFETCH(bool, warns);
    DeckStoreHarness harness;
    auto store = harness.localStore();
    Editor editor(store.get());
    editor->setKindIndex(1);
    editor->setText(text);
    QCOMPARE(editor->clozeFooter(), footer);
    QCOMPARE(editor->clozeFooterWarns(), warns);
  }

  void kindSwitchesKeepEveryField() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    Editor editor(store.get());
    editor->setFront(u"q"_s);
    editor->setBack(u"a"_s);
    editor->setTags(u"t"_s);
    // Switching kind keeps the basic fields and the cloze fields side by side in the model.
    editor->setKindIndex(1);
    editor->setText(u"{{c1::x}}"_s);
    editor->setExtra(u"e"_s);
    editor->setKindIndex(2);
    // The picture kind asks for a larger minimum size, 620 by 680.
    QCOMPARE(editor->minimumWidth(), 620);
    QCOMPARE(editor->minimumHeight(), 680);
    editor->setKindIndex(0);
    QCOMPARE(editor->front(), u"q"_s);
    QCOMPARE(editor->back(), u"a"_s);
    QCOMPARE(editor->text(), u"{{c1::x}}"_s);
    QCOMPARE(editor->extra(), u"e"_s);
    QCOMPARE(editor->tags(), u"t"_s);
    QVERIFY(editor->save());
    const QJsonObject card = savedCards(*store, harness).first();
    // Saving as basic writes no cloze text, even though the model still holds "{{c1::x}}".
    QVERIFY(card[u"text"_s].isNull() || !card.contains(u"text"_s));
  }

  void cancelWritesNothing() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    const Server::Card card = DeckStoreHarness::basicCard(deck, u"q"_s, u"a"_s);
    store->saveCard(card);
    // The file is flushed and read before the editor opens, so the comparison holds only what the
    // editor itself might write.
    store->flushSaves();
    QFile file(harness.path(u"collection.json"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    {
      // The editor is changed and then destroyed at the end of this block without save(), which is
      // how a cancel reaches the model.
      Editor editor(store.get(), card.id);
      editor->setFront(u"typed"_s);
      editor->setTags(u"x"_s);
    }
    store->flushSaves();
    QFile again(harness.path(u"collection.json"_s));
    QVERIFY(again.open(QIODevice::ReadOnly));
    // The collection file is byte for byte the same as before the editor opened.
    QCOMPARE(again.readAll(), before);
  }

  void signedInTheSheetSavesAndDeletesNothing() {
    DeckStoreHarness harness;
    auto store = harness.pairedStore();
    // Opens the card the harness puts in its signed-in collection.
    Editor editor(store.get(), QString::fromLatin1(DeckStoreHarness::verbsCard));
    editor->setFront(u"changed"_s);
    QVERIFY(editor->isValid());
    // The typed text is valid, yet a synced collection refuses both saving and deleting here.
    QVERIFY(!editor->canSave());
    QVERIFY(!editor->canDelete());
    QCOMPARE(editor->syncedNotice(), u"Cards in a synced collection are made on the web."_s);
    QVERIFY(!editor->save());
    // The store still holds the card's front as it was before the edit.
    QCOMPARE(store->card(QString::fromLatin1(DeckStoreHarness::verbsCard))->front, u"hablar"_s);
  }
};

TESSALO_QT_TEST("card_editor", CardEditorTest)
#include "card_editor_test.moc"

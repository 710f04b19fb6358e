// A deck's page, its card rows and the deck editor on a real store.
#include "decks/DeckEditorModel.h"
#include "decks/DeckListModel.h"
#include "decks/DeckPageModel.h"
#include "DeckStoreHarness.h"
#include "QtTestPrograms.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <utility>

using namespace tessalo;
using namespace tessalo::test;
using namespace Qt::StringLiterals;

// QTest data columns and QFETCH need Server::Card registered as a metatype.
Q_DECLARE_METATYPE(tessalo::Server::Card)

namespace {

// A fixed voice list, known at once: two Spanish locales and one English one. In the editor tests
// this yields six language entries, with "None" first.
class Voices final : public SpeechVoices {
 public:
  QList<VoiceInfo> voices() const override {
    return {VoiceInfo::known(u"es-ES"_s, u"a"_s), VoiceInfo::known(u"es-MX"_s, u"b"_s), VoiceInfo::known(u"en-US"_s, u"c"_s)};
  }
};

// Lists its voices only when told to, as a speech service does in its own time.
class LateVoices final : public SpeechVoices {
 public:
  QList<VoiceInfo> voices() const override { return listed_ ? Voices().voices() : QList<VoiceInfo>{}; }
  bool known() const override { return listed_; }
  // Callbacks are queued until list() runs. waiting_ is mutable because this override is const.
  void whenKnown(const QObject*, std::function<void()> then) const override { waiting_.append(std::move(then)); }
  void list() {
    listed_ = true;
    // std::exchange empties the queue before the calls, so each queued callback runs once. A
    // callback that registers again waits for the next list().
    for (const auto& then : std::exchange(waiting_, {})) then();
  }

 private:
  bool listed_ = false;
  mutable QList<std::function<void()>> waiting_;
};

// A card with only an id, a note type and an ordinal, enough for the row text functions, which
// need no store.
Server::Card card(const QString& type, qint64 ordinal) {
  Server::Card made;
  made.id = u"c"_s;
  made.note_type = type;
  made.ordinal = ordinal;
  return made;
}

// One shape per given ordinal, all with the same small box; repeated ordinals stay repeated.
QList<Server::Card::Shape> shapes(std::initializer_list<qint64> ords) {
  QList<Server::Card::Shape> list;
  for (const qint64 ord : ords) list.append({ord, 0, 0, 0.1, 0.1});
  return list;
}

}  // namespace

class DeckPageTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QLocale::setDefault(QLocale(u"en_US"_s));
    qputenv("TZ", "Europe/Berlin");
  }

  void rowTexts_data() {
    QTest::addColumn<Server::Card>("card");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("detail");
    Server::Card basic = card(u"basic"_s, 1);
    basic.front = u"hablar"_s;
    basic.back = u"to speak"_s;
    basic.extra = u"never shown"_s;
    QTest::newRow("basic with front and back") << basic << u"hablar"_s << u"to speak"_s;
    Server::Card bare = card(u"basic"_s, 1);
    // An empty front with no text gives "Untitled" as the question and an empty detail.
    bare.front = u""_s;
    QTest::newRow("neither front nor text") << bare << u"Untitled"_s << QString();
    Server::Card spaces = card(u"basic"_s, 1);
    spaces.front = u"  "_s;
    // A front of two spaces is not replaced by "Untitled".
    QTest::newRow("a front of spaces is a front") << spaces << u"  "_s << QString();
    Server::Card cloze = card(u"cloze"_s, 2);
    cloze.front = u""_s;
    // The c1 deletion shows its answer, and the c2 deletion shows its answer without the
    // "::country" hint. The c3 deletion is left as written in the question. The tags become the
    // detail.
    cloze.text = u"{{c1::Madrid}} is in {{c2::Spain::country}}, {{c3::a:b}} stays"_s;
    cloze.tags = u"geo"_s;
    QTest::newRow("cloze answers in place, hint gone") << cloze << u"Madrid is in Spain, {{c3::a:b}} stays"_s << u"geo"_s;
    Server::Card emptyText = card(u"cloze"_s, 1);
    emptyText.text = u""_s;
    // Empty cloze text gives an empty question, not "Untitled".
    QTest::newRow("empty cloze text") << emptyText << QString() << QString();
    Server::Card picture = card(u"image_occlusion"_s, 3);
    // Ordinals 5, 1, 3, 3 become 1, 3, 5 once sorted without repeats. Ordinal 3 is second, hence
    // "mask 2".
    picture.shapes = shapes({5, 1, 3, 3});
    picture.back = u"back"_s;
    picture.extra = u"extra"_s;
    picture.tags = u"anatomy"_s;
    // The detail joins back, extra, the type name and the tags with middle dots.
    QTest::newRow("picture: mask by place among ords")
        << picture << u"Image, mask 2"_s << u"back \u00b7 extra \u00b7 Image occlusion \u00b7 anatomy"_s;
    Server::Card stray = card(u"image_occlusion"_s, 7);
    stray.shapes = shapes({1, 3, 5});
    // Ordinal 7 is not among 1, 3 and 5, so the mask falls back to 1.
    QTest::newRow("picture: ordinal not among ords") << stray << u"Image, mask 1"_s << u"Image occlusion"_s;
    // With no shapes at all, the mask is also 1.
    QTest::newRow("picture: no boxes") << card(u"image_occlusion"_s, 2) << u"Image, mask 1"_s << u"Image occlusion"_s;
  }

  void rowTexts() {
    QFETCH(Server::Card, card);
    QFETCH(QString, question);
    QFETCH(QString, detail);
    QCOMPARE(DeckCardListModel::question(card), question);
    QCOMPARE(DeckCardListModel::detail(card), detail);
  }

  void emptyLocalDeck() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    const auto deck = store->addDeck(u"Verbs"_s, std::nullopt);
    DeckPageModel page;
    page.setStore(store.get());
    page.setDeckId(deck->id);
    QCOMPARE(page.name(), u"Verbs"_s);
    QCOMPARE(page.cardsText(), u"0 cards"_s);
    // The deck page writes "nothing due" in lower case, while the study button below reads
    // "Nothing Due".
    QCOMPARE(page.dueText(), u"nothing due"_s);
    QVERIFY(!page.dueLit());
    QCOMPARE(page.readIn(), QString());
    QCOMPARE(page.studyText(), u"Nothing Due"_s);
    QVERIFY(!page.studyEnabled());
    QVERIFY(page.empty());
    QVERIFY(page.local());
    QVERIFY(page.emptyText().startsWith(u"Add a card"_s));
    QCOMPARE(page.deleteTitle(), u"Delete Verbs?"_s);
    // Even with no cards, the button names the count, "Delete 0 Cards".
    QCOMPARE(page.deleteButton(), u"Delete 0 Cards"_s);
    QCOMPARE(page.webUrl(), QUrl());
  }

  void countsAndLanguage() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    const auto deck = store->addDeck(u"Verbs"_s, u"es-MX"_s);
    DeckPageModel page;
    page.setStore(store.get());
    // The page is opened before any card exists, so the counts below must follow later store
    // changes.
    page.setDeckId(deck->id);
    store->saveCard(DeckStoreHarness::basicCard(deck->id, u"hablar"_s));
    // Changes reach the page through the event loop, so events are settled before each check.
    settleEvents();
    QCOMPARE(page.cardsText(), u"1 card"_s);
    QCOMPARE(page.dueText(), u"1 due"_s);
    QVERIFY(page.dueLit());
    QCOMPARE(page.studyText(), u"Study"_s);
    QVERIFY(page.studyEnabled());
    QCOMPARE(page.deleteButton(), u"Delete 1 Card"_s);
    QCOMPARE(page.readIn(), u"Read in Spanish (Mexico)"_s);
    store->saveCard(DeckStoreHarness::basicCard(deck->id, u"comer"_s));
    store->saveCard(DeckStoreHarness::basicCard(deck->id, u"vivir"_s));
    settleEvents();
    QCOMPARE(page.cardsText(), u"3 cards"_s);
    QCOMPARE(page.deleteButton(), u"Delete 3 Cards"_s);
    // A rename shows at once in the heading and the delete title.
    store->updateDeck(deck->id, u"Spanish verbs"_s, std::nullopt);
    // Exporting is switched on so the export text can be checked with the new name.
    page.setExporting(true);
    settleEvents();
    QCOMPARE(page.name(), u"Spanish verbs"_s);
    QCOMPARE(page.deleteTitle(), u"Delete Spanish verbs?"_s);
    QCOMPARE(page.exportingText(), u"Exporting Spanish verbs\u2026"_s);
    // Renaming with no language clears the read-in line.
    QCOMPARE(page.readIn(), QString());
  }

  void signedInPage() {
    DeckStoreHarness harness;
    auto store = harness.pairedStore();
    DeckPageModel page;
    page.setStore(store.get());
    page.setDeckId(QString::fromLatin1(DeckStoreHarness::verbs));
    QVERIFY(!page.local());
    QCOMPARE(page.cards()->count(), 1);
    // The web link is the service's base URL followed by /decks/ and the deck id.
    QCOMPARE(page.webUrl(), QUrl(QString::fromStdString(harness.service().baseUrl()) + u"/decks/"_s +
                                 QString::fromLatin1(DeckStoreHarness::verbs)));
    QVERIFY(page.emptyText().startsWith(u"Cards added on the web"_s));
    // Signed in, deleting changes nothing.
    page.deleteDeck();
    // The deck is still in the store after deleteDeck, because a signed-in page does not delete.
    QVERIFY(store->deck(page.deckId()).has_value());
  }

  void deleteRemovesDeckAndCardsButKeepsAnswers() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    const auto verbs = store->addDeck(u"Verbs"_s, std::nullopt);
    const auto nouns = store->addDeck(u"Nouns"_s, std::nullopt);
    const Server::Card answered = DeckStoreHarness::basicCard(verbs->id, u"hablar"_s);
    store->saveCard(answered);
    Server::Card suspended = DeckStoreHarness::basicCard(verbs->id, u"oculto"_s);
    // A suspended card in the deck is removed along with the rest.
    suspended.suspended = true;
    store->saveCard(suspended);
    store->saveCard(DeckStoreHarness::basicCard(nouns->id, u"casa"_s));
    QVERIFY(store->answer(answered.id, 3, 1));
    DeckPageModel page;
    page.setStore(store.get());
    page.setDeckId(verbs->id);
    // Deleting the Verbs deck takes both its cards but leaves the Nouns card.
    page.deleteDeck();
    QVERIFY(!store->deck(verbs->id));
    // The answer given to a deleted card stays counted.
    QCOMPARE(store->reviewCount(), 1u);
    const auto& kept = store->localCollection();
    QCOMPARE(kept.cards.size(), 1);
    QCOMPARE(kept.reviews.size(), 1);
    store->flushSaves();
    QFile file(harness.path(u"collection.json"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // No trace of the deleted deck's id remains in the written file.
    QVERIFY(!file.readAll().contains(verbs->id.toUtf8()));
    // The page keeps showing the deck it was opened with, now without cards.
    settleEvents();
    // The page keeps the deck it was opened with, even after the deck is gone.
    QCOMPARE(page.name(), u"Verbs"_s);
    QVERIFY(page.empty());
  }

  void failedDeleteWriteStillLeavesWithNotice() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    const auto deck = store->addDeck(u"Verbs"_s, std::nullopt);
    // The file is flushed first, so it exists before it is swapped for a directory.
    store->flushSaves();
    QFile::remove(harness.path(u"collection.json"_s));
    // A directory at the file's path makes the next write fail.
    QDir().mkpath(harness.path(u"collection.json"_s));
    DeckPageModel page;
    page.setStore(store.get());
    page.setDeckId(deck->id);
    page.deleteDeck();
    store->flushSaves();
    QVERIFY(!store->deck(deck->id));
    // The deck is gone from memory even though the write failed, and the failure shows as a save
    // error.
    QVERIFY(!store->saveError().isEmpty());
  }

  void editedCardChangesItsRowInPlace() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    const auto deck = store->addDeck(u"Verbs"_s, std::nullopt);
    Server::Card middle = DeckStoreHarness::basicCard(deck->id, u"b"_s);
    store->saveCard(DeckStoreHarness::basicCard(deck->id, u"a"_s));
    store->saveCard(middle);
    store->saveCard(DeckStoreHarness::basicCard(deck->id, u"c"_s));
    DeckPageModel page;
    page.setStore(store.get());
    page.setDeckId(deck->id);
    DeckCardListModel& rows = *page.cards();
    QCOMPARE(rows.count(), 3);
    // An edited card must update its row in place: one dataChanged, with no reset and no insert.
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    middle.back = u"second"_s;
    store->saveCard(middle);
    settleEvents();
    QCOMPARE(changed.size(), 1);
    // Rows are ordered a, b, c, so the edited "b" card sits at row 1.
    QCOMPARE(changed[0][0].toModelIndex().row(), 1);
    QCOMPARE(rows.data(rows.index(1), DeckCardListModel::DetailRole).toString(), u"second"_s);
    // The page must not reset the whole list for one edited card.
    QCOMPARE(resets.size(), 0);
    QCOMPARE(inserted.size(), 0);
    // A new card comes in at its sorted place.
    store->saveCard(DeckStoreHarness::basicCard(deck->id, u"bb"_s));
    // "bb" sorts between "b" and "c", so it must be inserted at row 2.
    settleEvents();
    QCOMPARE(inserted.size(), 1);
    // Argument 1 of rowsInserted is the first new row.
    QCOMPARE(inserted[0][1].toInt(), 2);
    QCOMPARE(resets.size(), 0);
  }

  void newDeckForm() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    DeckEditorModel editor;
    editor.useVoices(Voices());
    editor.setStore(store.get());
    QCOMPARE(editor.title(), u"New Deck"_s);
    QCOMPARE(editor.confirmText(), u"Create"_s);
    QVERIFY(!editor.valid());
    QCOMPARE(editor.languageIndex(), 0);
    const QVariantList entries = editor.entries();
    // The three voices give six entries, starting with "None", and English heads its group. es-MX
    // sits at index 4.
    QCOMPARE(entries.size(), 6);
    QCOMPARE(entries[0].toMap().value(u"name"_s).toString(), u"None"_s);
    QCOMPARE(entries[1].toMap().value(u"name"_s).toString(), u"English"_s);
    QVERIFY(entries[1].toMap().value(u"header"_s).toBool());
    QCOMPARE(entries[4].toMap().value(u"name"_s).toString(), u"Spanish (Mexico)"_s);
    // A name of spaces is not valid, so save() fails and no deck is made.
    editor.setName(u"   "_s);
    QVERIFY(!editor.valid());
    QVERIFY(!editor.save());
    QVERIFY(store->decks().isEmpty());
    editor.setName(QString());
    // With an empty name, accepting the placeholder fills in "Spanish".
    editor.acceptPlaceholder();
    QCOMPARE(editor.name(), u"Spanish"_s);
    // The name is saved trimmed, "Latin".
    editor.setName(u"  Latin  "_s);
    editor.setLanguage(u"es-MX"_s);
    QCOMPARE(editor.languageIndex(), 4);
    QVERIFY(editor.save());
    QCOMPARE(store->decks().size(), 1);
    QCOMPARE(store->decks()[0].name, u"Latin"_s);
    QCOMPARE(store->decks()[0].language, std::optional<QString>(u"es-MX"_s));
  }

  void editingKeepsAnUnvoicedLanguage() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    // No voice matches xq-ZZ, yet the deck's language must still be offered in the picker.
    const auto deck = store->addDeck(u"Verbs"_s, u"xq-ZZ"_s);
    DeckEditorModel editor;
    editor.useVoices(Voices());
    editor.setStore(store.get());
    editor.setDeckId(deck->id);
    QCOMPARE(editor.title(), u"Edit Deck"_s);
    QCOMPARE(editor.confirmText(), u"Save"_s);
    QCOMPARE(editor.name(), u"Verbs"_s);
    // The unvoiced language gets its own entry at index 1, selected, and saving keeps it.
    QCOMPARE(editor.entries()[1].toMap().value(u"name"_s).toString(), u"xq-ZZ"_s);
    QCOMPARE(editor.languageIndex(), 1);
    QVERIFY(editor.save());
    QCOMPARE(store->deck(deck->id)->language, std::optional<QString>(u"xq-ZZ"_s));
    // Choosing no language saves it as absent, not as an empty string.
    editor.setLanguage(QString());
    QVERIFY(editor.save());
    QCOMPARE(store->deck(deck->id)->language, std::nullopt);
  }

  // Until the voices are listed the picker offers "None" and the deck's own language, selected;
  // then the language sits in its group, still selected, and saving keeps it.
  void editorTakesVoicesListedLate() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    const auto deck = store->addDeck(u"Verbos"_s, u"es-MX"_s);
    LateVoices late;
    // The system voice source is replaced by the late list for this test only.
    SpeechVoices::replaceSystem(&late);
    // QCOMPARE returns early on failure, and the guard still restores the system voices then.
    const auto restore = qScopeGuard([] { SpeechVoices::replaceSystem(nullptr); });
    DeckEditorModel editor;
    editor.setStore(store.get());
    editor.setDeckId(deck->id);
    // Before listing, only "None" and the deck's own language are offered.
    QCOMPARE(editor.entries().size(), 2);
    QCOMPARE(editor.entries()[1].toMap().value(u"name"_s).toString(), u"Spanish (Mexico)"_s);
    QCOMPARE(editor.languageIndex(), 1);
    QSignalSpy changed(&editor, &DeckEditorModel::changed);
    late.list();
    // Listing the voices changes the editor once. es-MX then moves to index 4 and stays selected.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(editor.entries().size(), 6);
    QCOMPARE(editor.languageIndex(), 4);
    QVERIFY(editor.save());
    QCOMPARE(store->deck(deck->id)->language, std::optional<QString>(u"es-MX"_s));
  }

  void editorReadsTheStoresDeckElseTheGivenOne() {
    DeckStoreHarness harness;
    auto store = harness.localStore();
    auto deck = store->addDeck(u"Verbs"_s, std::nullopt);
    // A copy taken before the rename, so the editor is handed an out-of-date deck.
    const Server::Deck stale = *deck;
    store->updateDeck(deck->id, u"Renamed"_s, u"es-ES"_s);
    DeckEditorModel editor;
    editor.useVoices(Voices());
    editor.setStore(store.get());
    // For a deck id the store knows, the editor shows the store's current name and language, not
    // the stale copy.
    editor.setEditing(stale);
    QCOMPARE(editor.name(), u"Renamed"_s);
    QCOMPARE(editor.language(), u"es-ES"_s);
    Server::Deck gone = stale;
    gone.id = u"not-in-the-store"_s;
    gone.language = u"fr-FR"_s;
    // A deck the store does not hold is shown as given: its name and its fr-FR language.
    editor.setEditing(gone);
    QCOMPARE(editor.name(), u"Verbs"_s);
    QCOMPARE(editor.language(), u"fr-FR"_s);
  }
};

TESSALO_QT_TEST_GUILESS("deck_page", DeckPageTest)
#include "deck_page_test.moc"

/*
 * Tests ExportSource::local, which turns a LocalCollection into the document the engine's export
 * reads. That document is compact JSON with sorted keys and carries one UTC offset, taken at the
 * earliest moment it holds. Created times fall back to a card's first answer and then to now,
 * notes, cards and answers follow time then id, and keys are left out when their values are
 * absent. Two tests parse the bytes with the engine's core::Source::from_json and compare the
 * result with readBack, which maps the written records member by member. The last suite checks
 * ExportNaming::filename.
 */
#include "foundation/DescribedError.h"
#include "store/ExportSource.h"

#include "export_source.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "RecordBuilders.h"
#include "RowNames.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessalo {
namespace {

// At this instant Berlin is an hour ahead of UTC, which the empty-collection test expects as 3600.
constexpr qint64 januaryMs = 1'767'225'600'000;  // 2026-01-01 00:00 UTC
constexpr qint64 julyMs = 1'782'864'000'000;     // 2026-07-01 00:00 UTC

// A zone whose offset changes over the year, so tests can see which instant the offset is taken
// from.
const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));

using test::card;

// A basic card whose front names its id. A missing added time makes its created time come from its
// answers, or from now.
Server::Card basic(const char* id, std::optional<qint64> addedMs) {
  Server::Card made = card(id, "d1", "basic");
  made.front = QStringLiteral("front of ") + made.id;
  made.back = QStringLiteral("back");
  made.added_ms = addedMs;
  return made;
}

// Pictures made here all share one media id of 64 characters.
Server::Card picture(const char* id, const char* note, qint64 ordinal, std::optional<qint64> addedMs) {
  Server::Card made = card(id, "d1", "image_occlusion", ordinal);
  made.note_id = QString::fromUtf8(note);
  made.media_id = QString(64, u'c');
  made.added_ms = addedMs;
  return made;
}

// Every answer made here has a 1500 ms duration and the same device, and the device must not
// appear in the export.
Server::Review review(const char* id, const char* cardID, qint64 atMs, quint8 rating = 3) {
  return {QString::fromUtf8(id), QString::fromUtf8(cardID), atMs, rating, 1500, QStringLiteral("device")};
}

LocalCollection withDeck() {
  LocalCollection collection;
  collection.decks = {{QStringLiteral("d1"), QStringLiteral("Deck"), std::nullopt, {}, {}, {}, {}}};
  return collection;
}

// Parses the exported bytes with Qt so tests can look at keys. Bytes Qt cannot parse give an empty
// object.
QJsonObject document(const ExportSource& source) { return QJsonDocument::fromJson(source.json()).object(); }

// With no cards or answers, the offset is taken at now, which gives Berlin's winter 3600 seconds.
TEST(ExportSource, EmptyCollectionIsCompactWithSortedKeys) {
  const ExportSource source = ExportSource::local(LocalCollection{}, januaryMs, berlin);
  EXPECT_EQ(source.json(), QByteArrayLiteral("{\"cards\":[],\"decks\":[],\"media\":[],\"notes\":[],"
                                             "\"now_ms\":1767225600000,\"reviews\":[],\"utc_offset_seconds\":3600}"));
}

// The only moment is a card added just before julyMs, so Berlin's summer offset of 7200 applies.
TEST(ExportSource, OffsetIsTakenAtTheEarliestMoment) {
  LocalCollection collection = withDeck();
  collection.cards = {basic("c1", julyMs - 1000)};
  EXPECT_EQ(ExportSource::local(collection, julyMs, berlin).utc_offset_seconds, 7200);
  // An answer from winter makes the whole document carry the winter offset, though exported in summer.
  collection.reviews = {review("r1", "c1", januaryMs)};
  EXPECT_EQ(ExportSource::local(collection, julyMs, berlin).utc_offset_seconds, 3600);
  // A fixed-offset zone gives -18000 whatever the moment.
  EXPECT_EQ(ExportSource::local(collection, julyMs, QTimeZone(-5 * 3600)).utc_offset_seconds, -5 * 3600);
}

// Card "answered" takes the earliest of its answers, 7000 out of 9000, 7000 and 8000, not the
// first one listed. Card "unanswered" takes now, so it sorts second among the cards and its note
// is the second note.
TEST(ExportSource, CreatedTimesFallBackToTheFirstAnswerThenToNow) {
  LocalCollection collection = withDeck();
  collection.cards = {basic("unanswered", std::nullopt), basic("answered", std::nullopt)};
  collection.reviews = {review("r1", "answered", 9000), review("r2", "answered", 7000),
                        review("r3", "answered", 8000)};
  const ExportSource source = ExportSource::local(collection, januaryMs, berlin);
  ASSERT_EQ(source.cards.size(), 2);
  EXPECT_EQ(source.cards[0].id, QStringLiteral("answered"));
  EXPECT_EQ(source.cards[0].created_ms, 7000);
  EXPECT_EQ(source.cards[1].created_ms, januaryMs);
  EXPECT_EQ(source.notes[1].created_ms, januaryMs);
}

// Both pictures belong to note n1, which takes the smaller added time, 3000.
TEST(ExportSource, NoteIsAsOldAsItsOldestCard) {
  LocalCollection collection = withDeck();
  collection.cards = {picture("p5", "n1", 1, 5000), picture("p3", "n1", 2, 3000)};
  const ExportSource source = ExportSource::local(collection, januaryMs, berlin);
  ASSERT_EQ(source.notes.size(), 1);
  EXPECT_EQ(source.notes[0].created_ms, 3000);
  // Cards follow their own times, not the note's order.
  ASSERT_EQ(source.cards.size(), 2);
  // p3 comes first even though p5 is deletion 1.
  EXPECT_EQ(source.cards[0].id, QStringLiteral("p3"));
  EXPECT_EQ(source.cards[1].id, QStringLiteral("p5"));
}

TEST(ExportSource, FieldsLeadWithTheNamedKeysThenTheRestSorted) {
  const QMap<QString, QString> fields = {{QStringLiteral("zeta"), QStringLiteral("z")},
                                         {QStringLiteral("extra"), QStringLiteral("e")},
                                         {QStringLiteral("alpha"), QStringLiteral("a")},
                                         {QStringLiteral("text"), QStringLiteral("t")},
                                         {QStringLiteral("\U0001F600"), QStringLiteral("above")},
                                         {QStringLiteral("\uFFFD"), QStringLiteral("below")}};
  // "text" and "extra" come first and the rest follow by code point, so U+FFFD comes before
  // U+1F600, although in UTF-16 the emoji's lead surrogate 0xD83D would sort first.
  EXPECT_EQ(ExportSource::fieldPairs(fields),
            (QList<QList<QString>>{{QStringLiteral("text"), QStringLiteral("t")},
                                   {QStringLiteral("extra"), QStringLiteral("e")},
                                   {QStringLiteral("alpha"), QStringLiteral("a")},
                                   {QStringLiteral("zeta"), QStringLiteral("z")},
                                   {QStringLiteral("\uFFFD"), QStringLiteral("below")},
                                   {QStringLiteral("\U0001F600"), QStringLiteral("above")}}));
}

// c, at 500, comes first by time; a and b tie at 1000 and follow their ids.
TEST(ExportSource, NotesOfTheSameMomentFollowTheirIds) {
  LocalCollection collection = withDeck();
  collection.cards = {basic("b", 1000), basic("a", 1000), basic("c", 500)};
  const ExportSource source = ExportSource::local(collection, januaryMs, berlin);
  QStringList order;
  for (const auto& note : source.notes) order.append(note.id);
  EXPECT_EQ(order, (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(ExportSource, AbsentValuesAreLeftOut) {
  LocalCollection collection = withDeck();
  collection.decks.append({QStringLiteral("d2"), QStringLiteral("Child"), QStringLiteral("d1"), {}, {}, {}, {}});
  Server::Card cloze = card("z1", "d1", "cloze", 1);
  cloze.text = QStringLiteral("{{c1::Paris}} is in France");
  collection.cards = {basic("b1", 1000), cloze, picture("p1", "n1", 1, 3000)};
  const QJsonObject json = document(ExportSource::local(collection, januaryMs, berlin));

  const QJsonArray decks = json[QStringLiteral("decks")].toArray();
  // The root deck has no parent, so the key is left out rather than written as null.
  EXPECT_FALSE(decks[0].toObject().contains(QStringLiteral("parent_id")));
  EXPECT_EQ(decks[1].toObject()[QStringLiteral("parent_id")], QStringLiteral("d1"));
  for (const auto& note : json[QStringLiteral("notes")].toArray()) {
    const QJsonObject object = note.toObject();
    const bool isPicture = object[QStringLiteral("note_type")] == QStringLiteral("image_occlusion");
    EXPECT_EQ(object.contains(QStringLiteral("media_id")), isPicture);
    EXPECT_EQ(object.contains(QStringLiteral("shapes")), isPicture);
    if (isPicture) {
      EXPECT_EQ(object[QStringLiteral("shapes")], QJsonArray());  // a picture note without boxes
    }
  }
  // The media list holds the picture's media id as its only entry.
  EXPECT_EQ(json[QStringLiteral("media")], QJsonArray({QJsonObject{{QStringLiteral("id"), QString(64, u'c')}}}));
}

TEST(ExportSource, CardIsSuspendedWhenItsReferenceOrItselfSaysSo) {
  LocalCollection collection = withDeck();
  Server::Card suspendedBasic = basic("b1", 1000);
  suspendedBasic.suspended = true;
  Server::Card suspendedPicture = picture("p2", "n1", 2, 2000);
  suspendedPicture.suspended = true;
  Server::Card explicitlyActive = basic("b2", 3000);
  explicitlyActive.suspended = false;
  collection.cards = {suspendedBasic, picture("p1", "n1", 1, 1500), suspendedPicture, explicitlyActive};
  const ExportSource source = ExportSource::local(collection, januaryMs, berlin);
  QMap<QString, bool> suspended;
  for (const auto& written : source.cards) suspended.insert(written.id, written.suspended);
  // b1 and p2 carry true and stay suspended; p1 has no flag and b2 has an explicit false, and both
  // are written as active.
  EXPECT_EQ(suspended, (QMap<QString, bool>{{QStringLiteral("b1"), true},
                                            {QStringLiteral("p1"), false},
                                            {QStringLiteral("p2"), true},
                                            {QStringLiteral("b2"), false}}));
}

TEST(ExportSource, AnswersLeaveTheirDeviceBehindAndFollowTimeThenId) {
  LocalCollection collection = withDeck();
  collection.cards = {basic("c1", 1000)};
  collection.reviews = {review("r9", "c1", 5000, 4), review("r2", "c1", 5000, 1), review("r5", "c1", 4000)};
  const QJsonObject json = document(ExportSource::local(collection, januaryMs, berlin));
  QStringList order;
  for (const auto& answer : json[QStringLiteral("reviews")].toArray()) {
    const QJsonObject object = answer.toObject();
    // Exactly five keys in sorted order, with no device.
    EXPECT_EQ(object.keys(), (QStringList{QStringLiteral("at_ms"), QStringLiteral("card_id"),
                                          QStringLiteral("duration_ms"), QStringLiteral("id"),
                                          QStringLiteral("rating")}));
    order.append(object[QStringLiteral("id")].toString());
  }
  // r5, at 4000, comes first; r2 and r9 share 5000 and follow their ids.
  EXPECT_EQ(order, (QStringList{QStringLiteral("r5"), QStringLiteral("r2"), QStringLiteral("r9")}));
}

TEST(ExportSource, BoxThatIsNotAFiniteNumberFailsTheEncoding) {
  LocalCollection collection = withDeck();
  Server::Card broken = picture("p1", "n1", 1, 1000);
  // JSON has no form for NaN, so the document must fail with EncodeError rather than give bytes.
  broken.shapes = QList<Server::Card::Shape>{{1, std::numeric_limits<double>::quiet_NaN(), 0, 0.5, 0.5}};
  collection.cards = {broken};
  EXPECT_THROW(ExportSource::local(collection, januaryMs, berlin).json(), EncodeError);
}

// What the engine's reader must give back for a document: every written value, and the keys the
// application never writes at their defaults.
core::Source readBack(const ExportSource& written) {
  // Builds the expected engine record straight from the in-memory ExportSource, converting each
  // QString to std::string.
  const auto text = [](const QString& value) { return value.toStdString(); };
  const auto optionalText = [&](const std::optional<QString>& value) -> std::optional<std::string> {
    if (!value) return std::nullopt;
    return text(*value);
  };
  core::Source source;
  source.now_ms = written.now_ms;
  source.utc_offset_seconds = written.utc_offset_seconds;
  for (const auto& deck : written.decks) source.decks.push_back({text(deck.id), text(deck.name), optionalText(deck.parent_id)});
  for (const auto& media : written.media) source.media.push_back({text(media.id), std::nullopt});
  for (const auto& note : written.notes) {
    // Members given as {}, std::nullopt or false are ones the export never writes, so the engine
    // must fill in these same defaults. Fields and shapes are appended below.
    core::SourceNote read{text(note.id), text(note.deck_id), text(note.note_type), {}, {}, text(note.tags),
                          note.created_ms, std::nullopt, optionalText(note.media_id), {}, false, false};
    for (const auto& pair : note.fields) read.fields.emplace_back(text(pair[0]), text(pair[1]));
    // Absent shapes read back as an empty list.
    for (const auto& shape : note.shapes.value_or(QList<Server::Card::Shape>{})) {
      read.shapes.push_back({shape.ord, shape.x, shape.y, shape.w, shape.h});
    }
    source.notes.push_back(read);
  }
  for (const auto& card : written.cards) {
    source.cards.push_back({text(card.id), text(card.note_id), text(card.deck_id), card.ordinal, card.suspended,
                            card.created_ms, std::nullopt});
  }
  for (const auto& answer : written.reviews) {
    source.reviews.push_back({text(answer.id), text(answer.card_id), answer.at_ms, answer.rating, answer.duration_ms});
  }
  return source;
}

// Basic, cloze and picture notes in two decks, with answers and texts that need escaping.
LocalCollection everyKindOfNote() {
  // The child deck's name holds quotes, a slash and a non-ASCII letter, which the JSON must escape
  // or keep as they are.
  LocalCollection collection = withDeck();
  collection.decks.append({QStringLiteral("d2"), QStringLiteral("Verbs \"irregular\" / ü"), QStringLiteral("d1"),
                           QStringLiteral("es"), QStringLiteral("first"), 10, 5000});
  Server::Card withGuide = basic("b1", 1000);
  // A newline, a tab, a backslash, quotes, a control character and a character outside the Basic
  // Multilingual Plane, each of which must come back through the engine's reader.
  withGuide.front = QStringLiteral("le chat\n\t\\ \"quoted\" \u0001 \U0001F431");
  withGuide.pronunciation = QStringLiteral("/lə ʃa/");
  withGuide.tags = QStringLiteral("animals french");
  Server::Card cloze1 = card("z1", "d2", "cloze", 1);
  cloze1.text = QStringLiteral("{{c1::Madrid}} and {{c2::Lisbon}}");
  cloze1.extra = QStringLiteral("capitals");
  cloze1.added_ms = 2000;
  // A copy of the first cloze keeps its note, so both clozes make one note with deletions 1 and 2.
  // With the two pictures also on note-9, the six cards make four notes.
  Server::Card cloze2 = cloze1;
  cloze2.id = QStringLiteral("z2");
  cloze2.ordinal = 2;
  cloze2.suspended = true;
  Server::Card picture1 = picture("p1", "note-9", 1, 4000);
  picture1.extra = QStringLiteral("the heart");
  // A third and a very small value check that numbers are written precisely enough to read back
  // equal.
  picture1.shapes = QList<Server::Card::Shape>{{1, 0.1, 0.2, 0.3, 0.4}, {2, 1.0 / 3, 0.5, 1e-7, 0.25}};
  Server::Card picture2 = picture1;
  picture2.id = QStringLiteral("p2");
  picture2.ordinal = 2;
  picture2.deck_id = QStringLiteral("d2");
  picture2.added_ms = std::nullopt;
  collection.cards = {withGuide, cloze1, cloze2, picture1, picture2, basic("b2", std::nullopt)};
  // r3 sits at the largest qint64 time and the largest quint32 duration. r4's time, 2^53 + 1,
  // cannot be held exactly by a double, so a reader that kept numbers as doubles would change it;
  // r4 also names a card that is not in the collection.
  collection.reviews = {review("r1", "b1", 1500, 3), review("r2", "p2", 4500, 1),
                        {QStringLiteral("r3"), QStringLiteral("z1"), std::numeric_limits<qint64>::max(), 4,
                         std::numeric_limits<quint32>::max(), QStringLiteral("device")},
                        review("r4", "gone", 9'007'199'254'740'993, 2)};
  return collection;
}

TEST(ExportSource, EveryKindOfNoteReadsBackThroughTheEngine) {
  const ExportSource written = ExportSource::local(everyKindOfNote(), januaryMs, berlin);
  ASSERT_EQ(written.notes.size(), 4);
  ASSERT_EQ(written.cards.size(), 6);
  // from_json gives either the record or an error text, which the assertion prints on failure.
  const auto read = core::Source::from_json(written.json().toStdString());
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read.value(), readBack(written));
}

TEST(ExportSource, AnswerAtTheEarliestInstantStillReadsBack) {
  LocalCollection collection = withDeck();
  collection.cards = {basic("c1", std::nullopt)};
  // The smallest qint64 time. The card has no added time, so this answer also sets its created
  // time and the earliest moment the offset is taken at.
  collection.reviews = {review("r1", "c1", std::numeric_limits<qint64>::min())};
  const ExportSource written = ExportSource::local(collection, januaryMs, berlin);
  const auto read = core::Source::from_json(written.json().toStdString());
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read.value(), readBack(written));
}

using tessalo::test::PrintTo;

// The deck is absent when the whole collection is exported.
struct NameCase {
  const char* name;
  std::optional<QString> deck;
  QString file;
};

class PackageNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PackageNames, KeepLettersNumbersAndAFewMarks) {
  EXPECT_EQ(ExportNaming::filename(GetParam().deck), GetParam().file);
}

// Characters other than letters, digits and the marks . _ - become spaces, runs of white space
// collapse to one, and both ends are trimmed, so "Spanish: verbs/irregular" gives "Spanish verbs
// irregular". A name keeps at most 80 characters, where an e followed by a combining accent counts
// once, and a space left at the cut is trimmed. A name with nothing left gives "Tessalo export".
INSTANTIATE_TEST_SUITE_P(
    Decks, PackageNames,
    ::testing::Values(
        NameCase{"WholeCollection", std::nullopt, QStringLiteral("Tessalo.apkg")},
        NameCase{"PunctuationBecomesSpaces", QStringLiteral("Spanish: verbs/irregular"),
                 QStringLiteral("Spanish verbs irregular.apkg")},
        NameCase{"NothingLeft", QStringLiteral("  ***  "), QStringLiteral("Tessalo export.apkg")},
        NameCase{"Empty", QString(), QStringLiteral("Tessalo export.apkg")},
        NameCase{"MarksThatStay", QStringLiteral("v1.2_final-copy"), QStringLiteral("v1.2_final-copy.apkg")},
        NameCase{"WhiteSpaceCollapses", QStringLiteral("a\t\n  b"), QStringLiteral("a b.apkg")},
        NameCase{"OtherScripts", QStringLiteral("Ünïcödé 日本語 ١٢٣"), QStringLiteral("Ünïcödé 日本語 ١٢٣.apkg")},
        NameCase{"SymbolsBecomeSpaces", QStringLiteral("Cats \U0001F431 & dogs"), QStringLiteral("Cats dogs.apkg")},
        NameCase{"HundredLettersKeepEighty", QString(100, u'x'), QString(80, u'x') + QStringLiteral(".apkg")},
        NameCase{"SpaceAsTheEightiethIsTrimmed", QString(79, u'y') + QStringLiteral(" zzzz"),
                 QString(79, u'y') + QStringLiteral(".apkg")},
        NameCase{"EightyCharactersNotCodeUnits", QStringLiteral("e\u0301").repeated(85),
                 QStringLiteral("e\u0301").repeated(80) + QStringLiteral(".apkg")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessalo

// The collection file and the signed-in cache are read with a fast reader first. Whatever a
// document holds, reading it must give exactly what the Qt-based reading gives: the same record,
// or the same refusal with the same words (a file refused is set aside under that reason).
#include "store/LocalCollection.h"
#include "store/PairedCache.h"

#include "RecordBuilders.h"

#include "foundation/SafeFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace tessalo {
namespace {

using test::card;

// Fills the fields with awkward values for both readers: quotes in a deck name, text outside ASCII
// with control characters, an image-occlusion card with a shape and a suspended flag, and float
// parameters.
LocalCollection collection() {
  LocalCollection collection;
  collection.deviceID = QStringLiteral("6f1c1b8e-2d3a-4c5b-9e7f-0a1b2c3d4e5f");
  Server::Deck deck;
  deck.id = QStringLiteral("d1");
  deck.name = QStringLiteral("Français \"ancien\"");
  deck.new_cards_per_day = 12;
  collection.decks = {deck};
  Server::Card basic = card("c1", "d1", "basic");
  basic.front = QStringLiteral("le chat");
  basic.back = QStringLiteral("the cat\n\t☃ 𝄞");
  Server::Card picture = card("c2", "d1", "image_occlusion", 2);
  picture.note_id = QStringLiteral("n1");
  picture.shapes = QList<Server::Card::Shape>{{2, 0.25, 0.5, 0.125, 0.0625}};
  picture.suspended = true;
  collection.cards = {basic, picture};
  // The second answer's at_ms of -5 and the first's rating 3 and duration_ms 4200 are exactly the
  // texts the edits below search for.
  collection.reviews = {{QStringLiteral("r1"), QStringLiteral("c1"), 1'765'000'000'000, 3, 4200, collection.deviceID},
                        {QStringLiteral("r2"), QStringLiteral("c2"), -5, 1, 0, collection.deviceID}};
  collection.config.parameters = QList<float>{0.212f, 1.2931f, 2.3065f};
  collection.fittedAtReviews = 412;
  return collection;
}

// Shares the collection's config, decks and cards. All answers become events and the first one is
// pending. The cursor is one past the server time.
PairedCache cache() {
  PairedCache cache;
  const LocalCollection local = collection();
  cache.collection.server_time_ms = 1'765'000'000'000;
  cache.collection.config = local.config;
  cache.collection.decks = local.decks;
  cache.collection.cards = local.cards;
  cache.collection.seeds = {{QStringLiteral("c1"), 2.5f, 14.5f, 1'700'000'000'000, 4, 1}};
  cache.events = local.reviews;
  cache.pending = {local.reviews.first()};
  cache.cursor = 1'765'000'000'001;
  cache.lastSyncedAt = QDateTime::fromMSecsSinceEpoch(1'765'000'000'250, Qt::UTC);
  return cache;
}

// What a reading gives: the record written back out, or the refusal's words.
template <class T, class Read>
std::string outcome(Read read) {
  // Encoding the result lets the readings be compared as bytes. A refusal is compared by its
  // description, so different wording counts as a difference. Only DescribedError is caught; any
  // other exception fails the test.
  try {
    return json::encode<T>(read()).toStdString();
  } catch (const DescribedError& error) {
    return "refused: " + error.description().toStdString();
  }
}

// Pieces small enough that a document of a few answers is split among threads.
constexpr json::Splitting tinyPieces{0, 64};

// The Qt path, parseDocument followed by Codec::decode, is the reference. json::decode must match
// it, and so must decodeFast when splitting into tiny pieces. Failure messages show at most 400
// bytes of the document.
template <class T>
void expectReadAsQtReads(const QByteArray& bytes) {
  const std::string qt = outcome<T>([&] { return json::Codec<T>::decode(json::parseDocument(bytes), json::Path{}); });
  EXPECT_EQ(outcome<T>([&] { return json::decode<T>(bytes); }), qt) << bytes.left(400).toStdString();
  EXPECT_EQ(outcome<T>([&] {
              // nullopt means the fast reader declined. Falling back to the Qt path makes a
              // decline agree by construction, while any answer it gives, refusals included, must
              // match exactly.
              std::optional<T> fast = json::decodeFast<T>(bytes, false, tinyPieces);
              return fast ? std::move(*fast) : json::Codec<T>::decode(json::parseDocument(bytes), json::Path{});
            }),
            qt)
      << "in pieces: " << bytes.left(400).toStdString();
}

// The ASSERTs require that well-formed files are not declined. Encoding the fast result again must
// reproduce the input byte for byte for both record types.
TEST(FastReading, WellFormedFilesTakeTheFastPathAndReadTheSame) {
  const QByteArray local = json::encode(collection());
  ASSERT_TRUE(json::decodeFast<LocalCollection>(local));
  EXPECT_EQ(json::encode(*json::decodeFast<LocalCollection>(local)), local);
  const QByteArray paired = json::encode(cache());
  ASSERT_TRUE(json::decodeFast<PairedCache>(paired));
  EXPECT_EQ(json::encode(*json::decodeFast<PairedCache>(paired)), paired);
}

// A mapped file is read past its end by the fast reader: whatever its length, the padding must be
// there, whether it falls inside the file's last page or beyond it.
TEST(FastReading, MappedFilesOfEveryLengthAroundAPageReadAsReadFiles) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("collection.json"));
  const QByteArray document = json::encode(collection());
  const qsizetype page = 4096;
  // The document size is rounded up to whole pages. For a 5000-byte document, pages is 2, so
  // shortOfPages 0 gives 12288 bytes, a page boundary, and 4000 gives 8288. Every length is larger
  // than the document, and spaces pad the rest, which JSON allows after the value.
  const qsizetype pages = (document.size() + page - 1) / page;
  for (const qsizetype shortOfPages : {0, 1, 30, 63, 64, 65, 4000}) {
    const qsizetype length = pages * page - shortOfPages + page;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(document + QByteArray(length - document.size(), ' '));
    file.close();
    const MappedFile mapped(path);
    EXPECT_EQ(mapped.bytes().size(), length);
    ASSERT_TRUE(json::decodeFast<LocalCollection>(mapped.bytes(), true)) << length;
    EXPECT_EQ(json::encode(json::decode<LocalCollection>(mapped)), document) << length;
  }
  QFile empty(path);
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
  empty.close();
  // An empty file maps to no bytes, while a missing file throws FileError.
  EXPECT_TRUE(MappedFile(path).bytes().isEmpty());
  EXPECT_THROW(MappedFile(folder.filePath(QStringLiteral("absent.json"))), FileError);
}

// A null replace marks rows that edited() builds itself rather than by plain replacement.
struct Edit {
  const char* name;
  const char* find;     // the first occurrence is replaced
  const char* replace;
};

// Documents where a fast reader is most likely to part from Qt's.
const Edit edits[] = {
    {"DuplicateRequiredKey", R"("deviceID":)", R"("deviceID":"other","deviceID":)"},
    {"DuplicateKeyInsideARecord", R"("rating":3)", R"("rating":3,"rating":4)"},
    {"NegativeZeroForAFloat", R"("desired_retention":0.9)", R"("desired_retention":-0)"},
    {"NegativeZeroFractionForAFloat", R"("desired_retention":0.9)", R"("desired_retention":-0.0)"},
    {"WholeDoubleForAnInteger", R"("rating":3)", R"("rating":3.0)"},
    {"ExponentForAnInteger", R"("duration_ms":4200)", R"("duration_ms":42e2)"},
    {"IntegerBeyond64Bits", R"("duration_ms":4200)", R"("duration_ms":18446744073709551616)"},
    {"IntegerBeyondSigned64Bits", R"("at_ms":-5)", R"("at_ms":9223372036854775808)"},
    {"IntegerOutOfItsRange", R"("rating":3)", R"("rating":300)"},
    {"HugeExponent", R"("desired_retention":0.9)", R"("desired_retention":1e400)"},
    {"MoreDigitsThanADoubleHolds", R"("desired_retention":0.9)", R"("desired_retention":0.2192233720368547758072)"},
    {"NullForARequiredKey", R"("deviceID":"6f1c1b8e-2d3a-4c5b-9e7f-0a1b2c3d4e5f")", R"("deviceID":null)"},
    {"NullForAnOptionalKey", R"("fittedAtReviews":412)", R"("fittedAtReviews":null)"},
    {"MissingRequiredKey", R"("deviceID":)", R"("deviceIDs":)"},
    {"UnknownKeysAreIgnored", R"("deviceID":)", R"("extra":{"a":[1,{"b":null}],"a":2},"deviceID":)"},
    {"EscapedKey", R"("deviceID":)", R"("device\u0049D":)"},
    {"LoneSurrogateEscape", R"("le chat")", R"("le \ud800chat")"},
    {"NoncharacterEscape", R"("le chat")", R"("le \uffff chat")"},
    {"NoncharacterInUtf8", R"("le chat")", "\"le \xEF\xBF\xBE chat\""},
    {"EncodedSurrogateInUtf8", R"("le chat")", "\"le \xED\xA0\x80 chat\""},
    {"OverlongUtf8", R"("le chat")", "\"le \xC0\xAF chat\""},
    {"ControlCharacterInText", R"("le chat")", "\"le\x01 chat\""},
    {"EscapedNul", R"("le chat")", R"("le\u0000chat")"},
    {"TextForANumber", R"("rating":3)", R"("rating":"3")"},
    {"ObjectForAList", R"("decks":[)", R"("decks":{"x":1},"ignored":[)"},
    {"DeepNestingUnderAnIgnoredKey", R"("deviceID":)", nullptr},
    {"TooDeepForQt", R"("deviceID":)", nullptr},
    {"ByteOrderMark", "{", "\xEF\xBB\xBF{"},
    {"TrailingGarbage", R"("deviceID":)", nullptr},
    {"TopLevelList", "{", "[{"},
};

// Builds the document for one edit. The two deep-nesting rows insert a "deep" key of 600 or 1100
// nested lists before deviceID. TrailingGarbage appends " x". Every other row replaces the first
// occurrence of find, and a missing find is reported as a test failure.
QByteArray edited(const Edit& edit, QByteArray bytes) {
  const QString name = QString::fromUtf8(edit.name);
  if (name == u"DeepNestingUnderAnIgnoredKey" || name == u"TooDeepForQt") {
    const int depth = name == u"TooDeepForQt" ? 1100 : 600;
    const QByteArray nested = "\"deep\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + ",";
    // Replacing zero bytes inserts the key, so deviceID still follows it.
    return bytes.replace(bytes.indexOf(edit.find), 0, nested);
  }
  if (name == u"TrailingGarbage") return bytes + " x";
  const qsizetype at = bytes.indexOf(edit.find);
  if (at < 0) ADD_FAILURE() << "the document has no " << edit.find;
  return bytes.replace(at, qstrlen(edit.find), edit.replace);
}

void PrintTo(const Edit& edit, std::ostream* out) { *out << edit.name; }

class FastReadingEdits : public ::testing::TestWithParam<Edit> {};

// Every edit is applied to the collection. The cache is edited only when it contains the searched
// text, since not every key appears in both documents.
TEST_P(FastReadingEdits, ReadsAsQtReads) {
  expectReadAsQtReads<LocalCollection>(edited(GetParam(), json::encode(collection())));
  const QByteArray paired = json::encode(cache());
  if (paired.contains(GetParam().find)) expectReadAsQtReads<PairedCache>(edited(GetParam(), paired));
}

INSTANTIATE_TEST_SUITE_P(Documents, FastReadingEdits, ::testing::ValuesIn(edits),
                         [](const auto& info) { return std::string(info.param.name); });

// A collection with enough answers to be read in many pieces.
LocalCollection manyAnswers() {
  LocalCollection many = collection();
  // Adds answers r3..r40, 40 in all. Odd i goes to c1 and even i to c2, the rating is 1 + i % 4
  // and the duration is 1000 * i. For example, i = 3 gives c1, rating 4 and 3000 ms.
  for (int i = 3; i <= 40; ++i) {
    many.reviews.append({QStringLiteral("r%1").arg(i), i % 2 ? QStringLiteral("c1") : QStringLiteral("c2"),
                         1'765'000'000'000 + i, static_cast<quint8>(1 + i % 4), static_cast<quint32>(1000 * i),
                         many.deviceID});
  }
  return many;
}

struct SplitCase {
  const char* name;
  QByteArray (*document)();
  bool mustSplit;  // read in pieces rather than left to the reading as one
};

// Searching for the last occurrence puts the damage in a late answer, which lands in a later piece
// than the head of the document.
QByteArray replacedIn(QByteArray bytes, const QByteArray& find, const QByteArray& replace, bool last = false) {
  const qsizetype at = last ? bytes.lastIndexOf(find) : bytes.indexOf(find);
  if (at < 0) ADD_FAILURE() << "the document has no " << find.toStdString();
  return bytes.replace(at, find.size(), replace);
}

QByteArray manyAnswersDocument() { return json::encode(manyAnswers()); }

// The answers moved to the front of the document, so that the rest follows the list.
QByteArray answersFirst() {
  QByteArray bytes = manyAnswersDocument();
  // The list ends at the first "]" after its key, which holds because the answers built here
  // contain no lists.
  const qsizetype start = bytes.indexOf("\"reviews\":[");
  const qsizetype end = bytes.indexOf("]", start) + 1;
  const QByteArray list = bytes.mid(start, end - start);
  // Starting one byte earlier takes the comma before the key, so {"a":1,"reviews":[...]} becomes
  // {"reviews":[...],"a":1} after the insert after the opening brace.
  bytes.remove(start - 1, end - start + 1);  // with the comma before it
  return bytes.insert(1, list + ",");
}

// Documents where reading the answers in pieces could part from reading the document as one.
const SplitCase splitCases[] = {
    {"WellFormed", manyAnswersDocument, true},
    {"AnswersBeforeTheRest", answersFirst, true},
    {"SpacesBetweenAnswers", [] { return manyAnswersDocument().replace("},{\"at_ms\"", "} ,\n {\"at_ms\""); }, true},
    {"AnAnswerLongerThanAPiece",
     [] { return replacedIn(manyAnswersDocument(), "\"rating\":2", "\"note\":\"" + QByteArray(500, 'x') + "\",\"rating\":2"); },
     true},
    {"ListKeyInsideAnEarlierText",
     [] { return replacedIn(manyAnswersDocument(), "ancien", R"(ancien\"reviews\":[{},{)"); }, true},
    {"EscapedBackslashAndQuoteBeforeListKeyInAnEarlierText",
     [] { return replacedIn(manyAnswersDocument(), "ancien", R"(ancien\\\"reviews\":[)"); }, true},
    {"SeparatorInsideALateText",
     [] { return replacedIn(manyAnswersDocument(), "\"rating\":3", R"("note":"},{\"},{\\","rating":3)", true); }, false},
    {"ListKeyInsideALateText",
     [] { return replacedIn(manyAnswersDocument(), "\"rating\":3", R"("note":"\"reviews\":[","rating":3)", true); }, false},
    {"BracketInsideALateText",
     [] { return replacedIn(manyAnswersDocument(), "\"rating\":3", R"("note":"}]","rating":3)", true); }, false},
    {"NestedListKeyEarlier",
     [] { return replacedIn(manyAnswersDocument(), "\"decks\":", R"("extra":{"reviews":[{"at_ms":1,"card_id":"c1","device_id":"d","duration_ms":1,"id":"x","rating":1}]},"decks":)"); }, false},
    {"ListKeyGivenTwice", [] { return replacedIn(manyAnswersDocument(), "\"decks\":", R"("reviews":[],"decks":)"); }, false},
    {"ListKeyGivenAgainAfter", [] { return manyAnswersDocument().chopped(1) + R"(,"reviews":[]})"; }, false},
    {"KeyTwiceInALateAnswer",
     [] { return replacedIn(manyAnswersDocument(), "\"rating\":3", "\"rating\":3,\"rating\":3", true); }, false},
    {"DamagedLateAnswer", [] { return replacedIn(manyAnswersDocument(), "\"rating\":3", "\"rating\":\"3\"", true); }, false},
    {"UnclosedTextInALateAnswer",
     [] { return replacedIn(manyAnswersDocument(), "\"rating\":3", "\"rating\":3,\"note\":\"", true); }, false},
    {"LateAnswerCutShort", [] { return replacedIn(manyAnswersDocument(), ",\"rating\":3}", "}", true); }, false},
    {"NoAnswers",
     [] {
       // With an empty list there is nothing to split, so this row must not require a split
       // reading.
       LocalCollection none = collection();
       none.reviews.clear();
       return json::encode(none);
     },
     false},
    {"TrailingGarbage", [] { return manyAnswersDocument() + "]"; }, false},
    {"GarbageAfterTheList", [] { return replacedIn(manyAnswersDocument(), "}]}", "}]]}", true); }, false},
};

void PrintTo(const SplitCase& row, std::ostream* out) { *out << row.name; }

class SplitReading : public ::testing::TestWithParam<SplitCase> {};

// whole uses a Splitting with the largest qsizetype as its first field, the reading as one that
// the test name compares against. When the split reading answers, it must give as many answers as
// the whole reading and the same bytes.
TEST_P(SplitReading, ReadsAsTheDocumentReadAsOneAndAsQtReads) {
  const QByteArray bytes = GetParam().document();
  const std::optional<LocalCollection> whole =
      json::decodeFast<LocalCollection>(bytes, false, json::Splitting{std::numeric_limits<qsizetype>::max(), 1});
  const std::optional<LocalCollection> split = json::decodeSplitOnly<LocalCollection>(bytes, tinyPieces);
  // Rows marked mustSplit require the split reader to answer. The others may decline, but never
  // disagree.
  if (GetParam().mustSplit) {
    EXPECT_TRUE(split);
  }
  if (split) {
    ASSERT_TRUE(whole);
    EXPECT_EQ(split->reviews.size(), whole->reviews.size());
    EXPECT_EQ(json::encode(*split), json::encode(*whole));
  }
  expectReadAsQtReads<LocalCollection>(bytes);
}

INSTANTIATE_TEST_SUITE_P(Documents, SplitReading, ::testing::ValuesIn(splitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// In the signed-in cache the big list is followed by the rest of the document.
TEST(SplitReading, TheCachesEventsAreReadInPieces) {
  // Forty events come before pending and the cursor. The split reading must round-trip them, and a
  // negative rating in the last event must be refused as the Qt path refuses it.
  PairedCache many = cache();
  many.events = manyAnswers().reviews;
  const QByteArray bytes = json::encode(many);
  const std::optional<PairedCache> split = json::decodeSplitOnly<PairedCache>(bytes, tinyPieces);
  ASSERT_TRUE(split);
  EXPECT_EQ(json::encode(*split), bytes);
  EXPECT_EQ(split->pending, many.pending);
  expectReadAsQtReads<PairedCache>(replacedIn(bytes, "\"rating\":3", "\"rating\":-3", true));
}

// Random damage: a byte changed, dropped or doubled, or a piece of JSON syntax put in anywhere;
// each document read whole and in pieces. The rounds take turns over four documents, one stream of
// damage for all; each document is its own suite, so that the four run side by side.
class DamagedDocuments : public ::testing::TestWithParam<int> {};

TEST_P(DamagedDocuments, ReadAsQtReadsThem) {
  const char* pieces[] = {"-0", "1.0", "1e2", "null", "\"\"", ",", ":", "{", "}", "[", "]", "\\", "\\u", "\"",
                          "\xC3", "\xF0\x9F", "\x7F", "\t", "true", "9223372036854775807"};
  // A fixed seed makes every failure reproducible, and every instance draws the same stream.
  std::mt19937_64 random(20261212);
  PairedCache manyEvents = cache();
  manyEvents.events = manyAnswers().reviews.mid(0, 8);
  // Indices 0..3 map to the instances below: even indices are read as LocalCollection and odd ones
  // as PairedCache.
  const QByteArray documents[] = {json::encode(collection()), json::encode(cache()), json::encode(manyAnswers()),
                                  json::encode(manyEvents)};
  for (int round = 0; round < 8000; ++round) {
    const int which = round % 4;
    QByteArray bytes = documents[which];
    // Between one and three damages per round. A position is drawn over the current size, which
    // earlier damage in the same round may have changed.
    for (int count = 1 + static_cast<int>(random() % 3); count > 0; --count) {
      const qsizetype at = static_cast<qsizetype>(random() % static_cast<std::uint64_t>(bytes.size()));
      switch (random() % 4) {
        case 0: bytes[at] = static_cast<char>(random()); break;
        case 1: bytes.remove(at, 1); break;
        case 2: bytes.insert(at, bytes[at]); break;
        default: bytes.insert(at, pieces[random() % std::size(pieces)]); break;
      }
    }
    // Damage is drawn before this skip, so the stream advances the same way in every instance and
    // each document gets the same damage whichever instance runs. Each instance checks its own
    // 2000 of the 8000 rounds.
    if (which != GetParam()) continue;
    if (which % 2 == 0) {
      expectReadAsQtReads<LocalCollection>(bytes);
    } else {
      expectReadAsQtReads<PairedCache>(bytes);
    }
    // Stops at the first failure rather than repeating it for thousands of rounds.
    if (::testing::Test::HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Collection, DamagedDocuments, ::testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Cache, DamagedDocuments, ::testing::Values(1));
INSTANTIATE_TEST_SUITE_P(ManyAnswers, DamagedDocuments, ::testing::Values(2));
INSTANTIATE_TEST_SUITE_P(ManyEvents, DamagedDocuments, ::testing::Values(3));

}  // namespace
}  // namespace tessalo

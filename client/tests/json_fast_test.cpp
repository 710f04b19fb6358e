// The collection file and the signed-in cache are read with a fast reader first. Whatever a
// document holds, reading it must give exactly what the Qt-based reading gives: the same record,
// or the same refusal with the same words (a file refused is set aside under that reason).
#include "models/LocalCollection.h"
#include "models/PairedCache.h"

#include "RecordBuilders.h"

#include "support/SafeFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace tessalo {
namespace {

using test::card;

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
  collection.reviews = {{QStringLiteral("r1"), QStringLiteral("c1"), 1'765'000'000'000, 3, 4200, collection.deviceID},
                        {QStringLiteral("r2"), QStringLiteral("c2"), -5, 1, 0, collection.deviceID}};
  collection.config.parameters = QList<float>{0.212f, 1.2931f, 2.3065f};
  collection.fittedAtReviews = 412;
  return collection;
}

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
  try {
    return json::encode<T>(read()).toStdString();
  } catch (const DescribedError& error) {
    return "refused: " + error.description().toStdString();
  }
}

template <class T>
void expectReadAsQtReads(const QByteArray& bytes) {
  const std::string qt = outcome<T>([&] { return json::Codec<T>::decode(json::parseDocument(bytes), json::Path{}); });
  EXPECT_EQ(outcome<T>([&] { return json::decode<T>(bytes); }), qt) << bytes.left(400).toStdString();
}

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
  EXPECT_TRUE(MappedFile(path).bytes().isEmpty());
  EXPECT_THROW(MappedFile(folder.filePath(QStringLiteral("absent.json"))), FileError);
}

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

QByteArray edited(const Edit& edit, QByteArray bytes) {
  const QString name = QString::fromUtf8(edit.name);
  if (name == u"DeepNestingUnderAnIgnoredKey" || name == u"TooDeepForQt") {
    const int depth = name == u"TooDeepForQt" ? 1100 : 600;
    const QByteArray nested = "\"deep\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + ",";
    return bytes.replace(bytes.indexOf(edit.find), 0, nested);
  }
  if (name == u"TrailingGarbage") return bytes + " x";
  const qsizetype at = bytes.indexOf(edit.find);
  if (at < 0) ADD_FAILURE() << "the document has no " << edit.find;
  return bytes.replace(at, qstrlen(edit.find), edit.replace);
}

void PrintTo(const Edit& edit, std::ostream* out) { *out << edit.name; }

class FastReadingEdits : public ::testing::TestWithParam<Edit> {};

TEST_P(FastReadingEdits, ReadsAsQtReads) {
  expectReadAsQtReads<LocalCollection>(edited(GetParam(), json::encode(collection())));
  const QByteArray paired = json::encode(cache());
  if (paired.contains(GetParam().find)) expectReadAsQtReads<PairedCache>(edited(GetParam(), paired));
}

INSTANTIATE_TEST_SUITE_P(Documents, FastReadingEdits, ::testing::ValuesIn(edits),
                         [](const auto& info) { return std::string(info.param.name); });

// Random damage: a byte changed, dropped or doubled, or a piece of JSON syntax put in anywhere.
TEST(FastReading, DamagedDocumentsReadAsQtReadsThem) {
  const char* pieces[] = {"-0", "1.0", "1e2", "null", "\"\"", ",", ":", "{", "}", "[", "]", "\\", "\\u", "\"",
                          "\xC3", "\xF0\x9F", "\x7F", "\t", "true", "9223372036854775807"};
  std::mt19937_64 random(20261212);
  const QByteArray documents[] = {json::encode(collection()), json::encode(cache())};
  for (int round = 0; round < 4000; ++round) {
    const int which = round % 2;
    QByteArray bytes = documents[which];
    for (int count = 1 + static_cast<int>(random() % 3); count > 0; --count) {
      const qsizetype at = static_cast<qsizetype>(random() % static_cast<std::uint64_t>(bytes.size()));
      switch (random() % 4) {
        case 0: bytes[at] = static_cast<char>(random()); break;
        case 1: bytes.remove(at, 1); break;
        case 2: bytes.insert(at, bytes[at]); break;
        default: bytes.insert(at, pieces[random() % std::size(pieces)]); break;
      }
    }
    if (which == 0) {
      expectReadAsQtReads<LocalCollection>(bytes);
    } else {
      expectReadAsQtReads<PairedCache>(bytes);
    }
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace tessalo

// The collection file and the signed-in cache are written by a fast writer of their own. Readers
// and earlier files rely on Qt's compact form, so whatever a record holds, the fast writer must
// write exactly the bytes Qt writes, and refuse exactly what Qt's coding refuses.
#include "store/LocalCollection.h"
#include "store/PairedCache.h"

#include "RecordBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace tessalo {
namespace {

// Comparing as std::string prints both texts on a mismatch, and the ASSERT stops here so the parse
// comparison runs only on equal bytes.
template <class T>
void expectWrittenAsQtWrites(const T& record) {
  const QByteArray qt = json::encodeWithQt(record);
  const QByteArray fast = json::encodeFast(record);
  ASSERT_EQ(fast.toStdString(), qt.toStdString());
  // The same values too, read back by Qt.
  EXPECT_EQ(QJsonDocument::fromJson(fast), QJsonDocument::fromJson(qt));
}

// Puts the same text in the card's front and tags, in every text slot of the deck, and in the
// review's first and last text fields, so each kind of text field is escaped by both writers.
LocalCollection withText(const QString& text) {
  LocalCollection collection;
  Server::Card card = test::card("c1", "d1", "basic");
  card.front = text;
  card.tags = text;
  collection.cards = {card};
  collection.decks = {Server::Deck{text, text, std::nullopt, text, std::nullopt, std::nullopt, std::nullopt}};
  collection.reviews = {{text, QString(), 0, 0, 0, text}};
  return collection;
}

struct Text {
  const char* name;
  QString text;
};

const Text texts[] = {
    {"Empty", QString()},
    {"Plain", QStringLiteral("le chat")},
    {"QuotesAndBackslashes", QStringLiteral("\"a\\b\" / 'c'")},
    {"NamedEscapes", QStringLiteral("\b\f\n\r\t")},
    {"OtherControlCharacters", QString::fromUtf16(u"\u0000\u0001\u001f\u007f", 4)},
    {"TwoAndThreeByteUtf8", QStringLiteral("é ß ☃ \u2028 \u2029 \uFFFE \uFFFF \uE000")},
    {"SurrogatePair", QStringLiteral("𝄞 😀")},
    {"LoneHighSurrogate", QString::fromUtf16(u"a\xD834" "b", 3)},
    {"LoneHighSurrogateAtTheEnd", QString::fromUtf16(u"a\xD834", 2)},
    {"LoneLowSurrogate", QString::fromUtf16(u"a\xDD1E" "b", 3)},
    {"SwappedPair", QString::fromUtf16(u"\xDD1E\xD834", 2)},
};

void PrintTo(const Text& text, std::ostream* out) { *out << text.name; }

class FastWritingTexts : public ::testing::TestWithParam<Text> {};

TEST_P(FastWritingTexts, WritesAsQtWrites) { expectWrittenAsQtWrites(withText(GetParam().text)); }

INSTANTIATE_TEST_SUITE_P(Texts, FastWritingTexts, ::testing::ValuesIn(texts),
                         [](const auto& info) { return std::string(info.param.name); });

// Lengths run from 0 to 11. Surrogates are drawn independently, so they are mostly unpaired,
// though a high one followed by a low one forms a valid pair.
QString randomText(std::mt19937_64& random) {
  // Mostly ASCII, with control characters, every UTF-8 length and stray surrogates mixed in.
  static const char16_t pool[] = {u'a', u'Z', u'0', u' ', u'"', u'\\', u'/', 0x01, 0x1F, 0x7F, 0x80,  0x7FF,
                                  0x800, 0xFFFF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE9, 0x2603, 0xFEFF, 0x0A};
  QString text;
  for (int length = static_cast<int>(random() % 12); length > 0; --length) text.append(QChar(pool[random() % std::size(pool)]));
  return text;
}

// Half the draws come from a pool of edge values: signed zeros, large integers, and the smallest,
// largest and subnormal doubles. The rest scale an integer in [-500000, 500000) by a power of two
// from -100 to 99; for example, 3 and -2 give 0.75.
double randomDouble(std::mt19937_64& random) {
  static const double pool[] = {0.0, -0.0, 1.0, -2.5, 0.1, 1e-7, 1e21, 123456789012345678.0, 9007199254740993.0,
                                std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::denorm_min()};
  if (random() % 2 == 0) return pool[random() % std::size(pool)];
  return std::ldexp(static_cast<double>(random() % 1'000'000) - 500'000, static_cast<int>(random() % 200) - 100);
}

// Narrowing can overflow, for example the largest double becomes infinity. Non-finite results are
// replaced with 0.9, so the random rounds stay clear of the refusal tested separately.
float randomFloat(std::mt19937_64& random) {
  const auto value = static_cast<float>(randomDouble(random));
  return std::isfinite(value) ? value : 0.9f;
}

// The value argument is evaluated before this coin is drawn, so its random draws are spent whether
// or not it is kept.
template <class T>
std::optional<T> sometimes(std::mt19937_64& random, T value) {
  if (random() % 2 == 0) return std::nullopt;
  return value;
}

// Fills integer fields at the ends of their ranges to test number formatting. The ordinal is
// within 2 of the qint64 minimum, a shape field holds the qint64 maximum, and fittedAtReviews may
// hold the quint32 maximum.
LocalCollection randomCollection(std::mt19937_64& random) {
  LocalCollection collection;
  collection.deviceID = randomText(random);
  for (int i = static_cast<int>(random() % 3); i > 0; --i) {
    collection.decks.append({randomText(random), randomText(random), sometimes(random, randomText(random)),
                             sometimes(random, randomText(random)), sometimes(random, randomText(random)),
                             sometimes(random, static_cast<qint64>(random())), sometimes(random, qint64{-1})});
  }
  for (int i = static_cast<int>(random() % 3); i > 0; --i) {
    Server::Card card = test::card("c", "d", "image_occlusion");
    card.id = randomText(random);
    card.ordinal = std::numeric_limits<qint64>::min() + static_cast<qint64>(random() % 3);
    card.front = sometimes(random, randomText(random));
    card.image_ratio = sometimes(random, randomDouble(random));
    if (random() % 2 == 0) {
      card.shapes = QList<Server::Card::Shape>{
          {std::numeric_limits<qint64>::max(), randomDouble(random), randomDouble(random), randomDouble(random), 0.5}};
    }
    card.lark = sometimes(random, Server::Card::Lark{randomText(random), sometimes(random, randomText(random)), std::nullopt});
    card.suspended = sometimes(random, random() % 2 == 0);
    collection.cards.append(card);
  }
  for (int i = static_cast<int>(random() % 4); i > 0; --i) {
    collection.reviews.append({randomText(random), randomText(random), static_cast<qint64>(random()),
                               static_cast<quint8>(random()), static_cast<quint32>(random()), randomText(random)});
  }
  collection.config.desired_retention = randomFloat(random);
  collection.config.parameters = sometimes(random, QList<float>{0.212f, 1e-30f, 3.4e38f, -7.0f});
  collection.fittedAtReviews = sometimes(random, std::numeric_limits<quint32>::max());
  return collection;
}

// Each round writes a random collection, then a cache built from its decks, cards and config plus
// random seeds, a cursor and an optional sync time. Rounds stop at the first failure.
TEST(FastWriting, RandomCollectionsAndCachesWriteAsQtWrites) {
  std::mt19937_64 random(20261212);
  for (int round = 0; round < 500; ++round) {
    const LocalCollection local = randomCollection(random);
    expectWrittenAsQtWrites(local);
    PairedCache cache;
    cache.collection.decks = local.decks;
    cache.collection.cards = local.cards;
    cache.collection.config = local.config;
    cache.collection.seeds = {{randomText(random), 2.5f, randomFloat(random), -1, 0, 7}};
    cache.collection.can_fix = sometimes(random, true);
    cache.events = local.reviews;
    cache.cursor = static_cast<qint64>(random());
    // Taking the draw modulo 2^42 keeps times within about 4.4e12 ms, roughly 139 years after the
    // epoch.
    cache.lastSyncedAt = sometimes(random, QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(random() % (1LL << 42)), Qt::UTC));
    expectWrittenAsQtWrites(cache);
    if (::testing::Test::HasFailure()) return;
  }
}

// A NaN image_ratio cannot be written as a JSON number, and both writers must refuse it with
// EncodeError.
TEST(FastWriting, ANumberJsonCannotHoldIsRefusedAsQtRefusesIt) {
  LocalCollection collection;
  Server::Card card = test::card("c1", "d1", "basic");
  card.image_ratio = std::numeric_limits<double>::quiet_NaN();
  collection.cards = {card};
  EXPECT_THROW(json::encodeWithQt(collection), EncodeError);
  EXPECT_THROW(json::encodeFast(collection), EncodeError);
}

}  // namespace
}  // namespace tessalo

// Answers keep their ids in 16 bytes where the text is a UUID as this application writes it, and
// as text otherwise. Whatever the shape of an id, the files must read and write it back to the
// very bytes they held, and ids must compare, order and hash as their texts do.
#include "store/LocalCollection.h"
#include "store/PairedCache.h"

#include <gtest/gtest.h>

namespace tessalo {
namespace {

struct Shape {
  const char* name;
  QString text;
  bool compact;
};

const Shape shapes[] = {
    {"LowerCaseUuid", QStringLiteral("6f1c1b8e-2d3a-4c5b-9e7f-0a1b2c3d4e5f"), true},
    {"LowerCaseUuidOfEveryDigit", QStringLiteral("01234567-89ab-cdef-bfed-cba987654321"), true},
    {"UpperCaseUuid", QStringLiteral("6F1C1B8E-2D3A-4C5B-9E7F-0A1B2C3D4E5F"), false},
    {"MixedCaseUuid", QStringLiteral("6f1c1b8e-2d3a-4c5b-9E7F-0a1b2c3d4e5f"), false},
    {"UuidOfAnotherVariant", QStringLiteral("6f1c1b8e-2d3a-4c5b-ce7f-0a1b2c3d4e5f"), false},
    {"NilUuid", QStringLiteral("00000000-0000-0000-0000-000000000000"), false},
    {"BracedUuid", QStringLiteral("{6f1c1b8e-2d3a-4c5b-9e7f-0a1b2c3d4e5f}"), false},
    {"HyphensMoved", QStringLiteral("6f1c1b8e2-d3a-4c5b-9e7f-0a1b2c3d4e5f"), false},
    {"NotHexadecimal", QStringLiteral("6f1c1b8e-2d3a-4c5b-9e7f-0a1b2c3d4e5g"), false},
    {"ShortText", QStringLiteral("r1"), false},
    {"TextToEscape", QStringLiteral("a \"quoted\"\\id\n"), false},
    {"NonAsciiText", QStringLiteral("carte-é-𝄞"), false},
    {"Empty", QString(), false},
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class IdShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(IdShapes, HoldTheirText) {
  const Shape& shape = GetParam();
  const CompactId id(shape.text);
  EXPECT_EQ(id.isUuid(), shape.compact);
  EXPECT_EQ(id.toString(), shape.text);
  EXPECT_EQ(id.size(), shape.text.size());
  EXPECT_EQ(id.toStdString(), shape.text.toStdString());
  EXPECT_EQ(id.isEmpty(), shape.text.isEmpty());
  EXPECT_EQ(CompactId::fromUtf8(shape.text.toStdString()), id);
  const CompactId copy = id;
  EXPECT_EQ(copy.toString(), shape.text);
}

// The collection file and the signed-in cache, read by the fast reader (also in pieces) and by
// Qt's, and written by the fast writer and by Qt's: always the bytes first written.
TEST_P(IdShapes, RoundTripToTheSameBytes) {
  const QString text = GetParam().text;
  LocalCollection collection;
  collection.deviceID = text;
  for (int i = 0; i < 30; ++i) {
    collection.reviews.append({i % 3 == 0 ? CompactId(text) : CompactId(QStringLiteral("r%1").arg(i)), text,
                               1'765'000'000'000 + i, 3, 1500, text});
  }
  const QByteArray bytes = json::encodeWithQt(collection);
  ASSERT_EQ(json::encode(collection).toStdString(), bytes.toStdString());

  const auto expectSameBytes = [&](const std::optional<LocalCollection>& read, const char* how) {
    ASSERT_TRUE(read) << how;
    EXPECT_EQ(read->reviews, collection.reviews) << how;
    EXPECT_EQ(json::encode(*read).toStdString(), bytes.toStdString()) << how;
    EXPECT_EQ(json::encodeWithQt(*read).toStdString(), bytes.toStdString()) << how;
  };
  expectSameBytes(json::Codec<LocalCollection>::decode(json::parseDocument(bytes), json::Path{}), "by Qt");
  expectSameBytes(json::decodeFast<LocalCollection>(bytes), "fast");
  expectSameBytes(json::decodeSplitOnly<LocalCollection>(bytes, json::Splitting{0, 64}), "fast, in pieces");

  PairedCache cache;
  cache.events = collection.reviews;
  cache.pending = collection.reviews.mid(0, 2);
  const QByteArray cached = json::encodeWithQt(cache);
  ASSERT_EQ(json::encode(cache).toStdString(), cached.toStdString());
  const std::optional<PairedCache> read = json::decodeFast<PairedCache>(cached);
  ASSERT_TRUE(read);
  EXPECT_EQ(json::encode(*read).toStdString(), cached.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Ids, IdShapes, ::testing::ValuesIn(shapes),
                         [](const auto& info) { return std::string(info.param.name); });

// Sets of answer ids (a sync's held answers, the cache's known ones) and sorted lists rely on ids
// behaving as their texts, whichever way each is held.
TEST(CompactIds, CompareOrderAndHashAsTheirTexts) {
  for (const Shape& a : shapes) {
    for (const Shape& b : shapes) {
      const CompactId left(a.text);
      const CompactId right(b.text);
      const int texts = QString::compare(a.text, b.text);
      EXPECT_EQ(left == right, texts == 0) << a.name << " " << b.name;
      EXPECT_EQ(left < right, texts < 0) << a.name << " " << b.name;
      EXPECT_EQ(left > right, texts > 0) << a.name << " " << b.name;
      if (texts == 0) {
        EXPECT_EQ(qHash(left, 7), qHash(right, 7)) << a.name;
      }
    }
  }
  // Two UUIDs that differ only in their last digit, and in their first.
  EXPECT_LT(CompactId(QStringLiteral("6f1c1b8e-2d3a-4c5b-9e7f-0a1b2c3d4e5e")),
            CompactId(QStringLiteral("6f1c1b8e-2d3a-4c5b-9e7f-0a1b2c3d4e5f")));
  EXPECT_LT(CompactId(QStringLiteral("0f1c1b8e-2d3a-4c5b-9e7f-0a1b2c3d4e5f")),
            CompactId(QStringLiteral("af1c1b8e-2d3a-4c5b-9e7f-0a1b2c3d4e5f")));
}

}  // namespace
}  // namespace tessalo

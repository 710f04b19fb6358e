/*
 * Tests the pure geometry and bookkeeping of image occlusion: box ordinals; building, fitting,
 * moving and resizing boxes; hit tests on corners and boxes; and planning which cards a note's
 * ordinals map to. Coordinates are fractions of the picture from 0 to 1. The tables check that
 * results are clamped inside it, that infinite or not-a-number inputs count as zero, and that tiny
 * or inverted boxes are grown or flipped. Card planning reuses existing cards by ordinal and
 * derives new card ids as version 5 UUIDs from the note id and ordinal.
 */
#include "pictures/CardIdentity.h"
#include "pictures/Occlusion.h"
#include "RowNames.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessalo {
namespace {

using Occlusion::Handle;
using Occlusion::Shape;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The defaults give a 0.2 box at (0.1,0.1), so the ordinal tests need not spell out geometry.
Shape shape(qint64 ord, double x = 0.1, double y = 0.1, double w = 0.2, double h = 0.2) { return {ord, x, y, w, h}; }

QList<Shape> withOrdinals(std::initializer_list<qint64> ords) {
  QList<Shape> shapes;
  for (const qint64 ord : ords) shapes.append(shape(ord));
  return shapes;
}

void expectBox(const Shape& actual, const Shape& expected) {
  EXPECT_EQ(actual.ord, expected.ord);
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
  EXPECT_NEAR(actual.w, expected.w, 1e-12);
  EXPECT_NEAR(actual.h, expected.h, 1e-12);
}

TEST(Occlusion, OrdinalsAreDistinctAndAscending) {
  // Duplicates collapse and the result is sorted: {3,1,3,2} gives {1,2,3}.
  EXPECT_EQ(Occlusion::ordinals(withOrdinals({3, 1, 3, 2})), (QList<qint64>{1, 2, 3}));
  EXPECT_EQ(Occlusion::ordinals({}), QList<qint64>{});
}

TEST(Occlusion, NextOrdinalFollowsTheLargest) {
  // Largest plus one: {1,1,3} gives 4 and no boxes gives 1. A lone -5 gives -4, so the result is
  // not raised to 1.
  EXPECT_EQ(Occlusion::nextOrdinal(withOrdinals({1, 1, 3})), 4);
  EXPECT_EQ(Occlusion::nextOrdinal({}), 1);
  EXPECT_EQ(Occlusion::nextOrdinal(withOrdinals({-5})), -4);
}

TEST(Occlusion, OnlyABoxSharingItsCardCanTakeANewOne) {
  const QList<Shape> shapes = withOrdinals({1, 1, 2});
  // Boxes 0 and 1 share ordinal 1, so either can move to a new card; box 2 is the only box on card
  // 2.
  EXPECT_TRUE(Occlusion::canTakeNewCard(0, shapes));
  EXPECT_TRUE(Occlusion::canTakeNewCard(1, shapes));
  EXPECT_FALSE(Occlusion::canTakeNewCard(2, shapes));  // alone on its card
  // Indices outside the list are refused.
  EXPECT_FALSE(Occlusion::canTakeNewCard(-1, shapes));
  EXPECT_FALSE(Occlusion::canTakeNewCard(3, shapes));
}

TEST(Occlusion, AssignChangesOnlyAnIndexInside) {
  const QList<Shape> shapes = withOrdinals({1, 1});
  // Index 1 gets ordinal 7. Out-of-range indices 2 and -1 return the list unchanged.
  EXPECT_EQ(Occlusion::assign(1, 7, shapes), (QList<Shape>{shape(1), shape(7)}));
  EXPECT_EQ(Occlusion::assign(2, 7, shapes), shapes);
  EXPECT_EQ(Occlusion::assign(-1, 7, shapes), shapes);
}

using tessalo::test::PrintTo;

struct BoxCase {
  const char* name;
  QPointF from;
  QPointF to;
  Shape box;
};

class Boxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(Boxes, SpanTheDragInsideThePicture) {
  // The ordinal 2 passes through to the box unchanged.
  expectBox(Occlusion::box(GetParam().from, GetParam().to, 2), GetParam().box);
}

// LeavingThePicture: the end (1.7,-0.4) is clamped to (1,0), so the box spans 0.5..1 across and
// 0..0.5 down. NotANumberCountsAsZero: x nan becomes 0, so the box spans 0..0.25 across and
// 0.5..0.75 down.
INSTANTIATE_TEST_SUITE_P(
    Drags, Boxes,
    ::testing::Values(BoxCase{"DownRight", {0.2, 0.1}, {0.8, 0.9}, {2, 0.2, 0.1, 0.6, 0.8}},
                    BoxCase{"UpLeft", {0.8, 0.9}, {0.2, 0.1}, {2, 0.2, 0.1, 0.6, 0.8}},
                    BoxCase{"LeavingThePicture", {0.5, 0.5}, {1.7, -0.4}, {2, 0.5, 0, 0.5, 0.5}},
                    BoxCase{"InfiniteCoordinateCountsAsZero", {0.5, 0.5}, {inf, 0.7}, {2, 0, 0.5, 0.5, 0.2}},
                    BoxCase{"NotANumberCountsAsZero", {nan, 0.5}, {0.25, 0.75}, {2, 0, 0.5, 0.25, 0.25}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FitCase {
  const char* name;
  Shape in;
  Shape out;
};

class Fitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fitting, BringsTheBoxInsideThePicture) { expectBox(Occlusion::fitted(GetParam().in), GetParam().out); }

// PastTheRightEdgeMovesIn: x 0.98 with width 0.1 would end at 1.08, so x becomes 0.9 and the width
// is kept. WiderThanThePicture: the width is cut to 1 and x to 0. NotFinite: the position becomes
// 0 and the size becomes the 0.005 minimum that TooNarrowGrows also shows.
INSTANTIATE_TEST_SUITE_P(
    Boxes, Fitting,
    ::testing::Values(FitCase{"PastTheRightEdgeMovesIn", {1, 0.98, 0.2, 0.1, 0.1}, {1, 0.9, 0.2, 0.1, 0.1}},
                    FitCase{"TooNarrowGrows", {1, 0.2, 0.2, 0.001, 0.1}, {1, 0.2, 0.2, 0.005, 0.1}},
                    FitCase{"WiderThanThePicture", {1, 0.3, 0.2, 1.5, 0.1}, {1, 0, 0.2, 1, 0.1}},
                    FitCase{"NegativeOrigin", {1, -0.3, -0.1, 0.2, 0.2}, {1, 0, 0, 0.2, 0.2}},
                    FitCase{"NotFinite", {1, nan, inf, nan, inf}, {1, 0, 0, 0.005, 0.005}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Occlusion, FractionOfAViewPoint) {
  // The point is divided by the view size and clamped: (50,30) in 200x60 gives (0.25,0.5), and
  // (-5,90) clamps to (0,1).
  EXPECT_EQ(Occlusion::fraction({50, 30}, {200, 60}), QPointF(0.25, 0.5));
  EXPECT_EQ(Occlusion::fraction({-5, 90}, {200, 60}), QPointF(0, 1));
  // A zero or non-finite size gives (0,0); an infinite coordinate zeroes only its own axis.
  EXPECT_EQ(Occlusion::fraction({50, 30}, {0, 60}), QPointF(0, 0));
  EXPECT_EQ(Occlusion::fraction({50, 30}, {200, 0}), QPointF(0, 0));
  EXPECT_EQ(Occlusion::fraction({50, 30}, {nan, 60}), QPointF(0, 0));
  EXPECT_EQ(Occlusion::fraction({inf, 30}, {200, 60}), QPointF(0, 0.5));
}

struct HandleCase {
  const char* name;
  QPointF press;
  QSizeF reach;
  std::optional<Handle> handle;
};

class Handles : public ::testing::TestWithParam<HandleCase> {};

// The box spans 0.25..0.5 across and down (binary fractions, so that equal distances are equal).
TEST_P(Handles, GrabTheNearestCornerWithinReach) {
  // Reach is a fraction per axis, and a corner counts only when it lies within reach on both axes.
  EXPECT_EQ(Occlusion::handle(GetParam().press, shape(1, 0.25, 0.25, 0.25, 0.25), GetParam().reach),
            GetParam().handle);
}

// TwoInReachNearerWins: top-left is 0.24 across and 0.02 down, within (0.3,0.05), but top-right is
// only 0.01 and 0.02 away, so it wins. Ties go first to top-left, then to top-right before
// bottom-right. ReachIsPerAxis: the press is 0.0625 below bottom-right, beyond 0.05 down though
// within 0.2 across.
INSTANTIATE_TEST_SUITE_P(
    Presses, Handles,
    ::testing::Values(HandleCase{"OnACorner", {0.5, 0.5}, {0.02, 0.02}, Handle::bottomRight},
                    HandleCase{"NothingInReach", {0.375, 0.375}, {0.02, 0.02}, std::nullopt},
                    HandleCase{"TwoInReachNearerWins", {0.49, 0.27}, {0.3, 0.05}, Handle::topRight},
                    HandleCase{"EqualDistanceTopLeftWins", {0.375, 0.375}, {0.2, 0.2}, Handle::topLeft},
                    HandleCase{"EqualDistanceTopRightBeatsBottomRight", {0.5, 0.375}, {0.1, 0.2}, Handle::topRight},
                    HandleCase{"ReachIsPerAxis", {0.5, 0.5625}, {0.2, 0.05}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Occlusion, HitFindsTheTopmostBoxEdgesIncluded) {
  // Box 0 spans 0.125..0.625 and box 1 spans 0.25..0.75 on both axes.
  const QList<Shape> shapes = {shape(1, 0.125, 0.125, 0.5, 0.5), shape(2, 0.25, 0.25, 0.5, 0.5)};
  EXPECT_EQ(Occlusion::hit({0.375, 0.375}, shapes), 1);  // in both: the later one lies on top
  EXPECT_EQ(Occlusion::hit({0.1875, 0.1875}, shapes), 0);
  EXPECT_EQ(Occlusion::hit({0.75, 0.75}, shapes), 1);  // exactly on the corner
  EXPECT_EQ(Occlusion::hit({0.125, 0.2}, shapes), 0);  // exactly on the left edge
  EXPECT_EQ(Occlusion::hit({0.9, 0.9}, shapes), std::nullopt);
}

TEST(Occlusion, MovedBoxStopsAtTheEdgeWithItsSize) {
  // Moved by the offset. {5,-5} pushes it flush against the right edge (1-0.3=0.7) and the top,
  // and non-finite offsets put it at (0,0); the size is kept each time.
  expectBox(Occlusion::moved(shape(3, 0.1, 0.2, 0.3, 0.4), {0.1, 0.1}), {3, 0.2, 0.3, 0.3, 0.4});
  expectBox(Occlusion::moved(shape(3, 0.1, 0.2, 0.3, 0.4), {5, -5}), {3, 0.7, 0, 0.3, 0.4});
  expectBox(Occlusion::moved(shape(3, 0.1, 0.2, 0.3, 0.4), {inf, nan}), {3, 0, 0, 0.3, 0.4});
}

struct ResizeCase {
  const char* name;
  Handle handle;
  QPointF to;
  Shape box;
};

class Resizing : public ::testing::TestWithParam<ResizeCase> {};

// The box spans 0.4..0.6 across and 0.3..0.5 down.
TEST_P(Resizing, DragsOneCornerAgainstTheOpposite) {
  expectBox(Occlusion::resized(shape(4, 0.4, 0.3, 0.2, 0.2), GetParam().handle, GetParam().to), GetParam().box);
}

// BottomRightOutward: the top-left stays at (0.4,0.3) and the corner goes to (0.7,0.8), giving w
// 0.3 and h 0.5. PastTheAnchorFlips: the dragged point ends above and left of the anchor, so it
// becomes the top-left. On the anchor the 0.01 minimum extends right and down. At 0.399 it extends
// left to x 0.39, while y 0.3, equal to the anchor, still extends down.
INSTANTIATE_TEST_SUITE_P(
    Corners, Resizing,
    ::testing::Values(ResizeCase{"BottomRightOutward", Handle::bottomRight, {0.7, 0.8}, {4, 0.4, 0.3, 0.3, 0.5}},
                    ResizeCase{"TopLeftInward", Handle::topLeft, {0.5, 0.4}, {4, 0.5, 0.4, 0.1, 0.1}},
                    ResizeCase{"TopRight", Handle::topRight, {0.9, 0.1}, {4, 0.4, 0.1, 0.5, 0.4}},
                    ResizeCase{"BottomLeft", Handle::bottomLeft, {0.0, 0.9}, {4, 0.0, 0.3, 0.6, 0.6}},
                    ResizeCase{"PastTheAnchorFlips", Handle::bottomRight, {0.1, 0.2}, {4, 0.1, 0.2, 0.3, 0.1}},
                    ResizeCase{"OntoTheAnchorKeepsTheSmallestBoxBeside", Handle::bottomRight, {0.4, 0.3},
                               {4, 0.4, 0.3, 0.01, 0.01}},
                    ResizeCase{"JustLeftOfTheAnchorGrowsLeftward", Handle::bottomRight, {0.399, 0.3},
                               {4, 0.39, 0.3, 0.01, 0.01}},
                    ResizeCase{"PastThePictureStopsAtItsEdge", Handle::topLeft, {-1, -1}, {4, 0, 0, 0.6, 0.5}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the id and the ordinal are set.
wire::Card existingCard(const char* id, qint64 ordinal) {
  wire::Card card;
  card.id = QString::fromLatin1(id);
  card.ordinal = ordinal;
  return card;
}

TEST(OcclusionCards, PlanKeepsExistingCardsNamesNewOnesAndSuspendsTheUnused) {
  const QString note = QStringLiteral("5f0c6a1e-8d2b-4c3a-9e1f-2a3b4c5d6e7f");
  // Ordinal 1 has no card and gets a new id, and ordinal 2 keeps card-two. card-three's ordinal 3
  // is not wanted, so it stays in the plan marked true, that is suspended.
  const auto planned =
      OcclusionCards::plan(note, {1, 2}, {existingCard("card-two", 2), existingCard("card-three", 3)});
  // The new id is a version 5 UUID of the note id and the ordinal joined by '|'.
  const QString newID = CardIdentity::uuid5(CardIdentity::cardNamespace, note + QStringLiteral("|1"));
  EXPECT_EQ(planned, (QList<OcclusionCards::Slot>{{newID, 1, false}, {QStringLiteral("card-two"), 2, false},
                                                  {QStringLiteral("card-three"), 3, true}}));
  // Letter case in the note id does not change the new card id.
  EXPECT_EQ(OcclusionCards::plan(note.toUpper(), {1}, {}).front().id, newID);
}

TEST(OcclusionCards, FirstExistingCardOfAnOrdinalIsKept) {
  // Two cards carry ordinal 2. Only the first, a, is planned, and b does not appear at all.
  const auto planned = OcclusionCards::plan(QStringLiteral("n"), {2}, {existingCard("a", 2), existingCard("b", 2)});
  EXPECT_EQ(planned, (QList<OcclusionCards::Slot>{{QStringLiteral("a"), 2, false}}));
}

TEST(CardIdentity, NameBasedIdsFollowVersionFive) {
  // RFC 4122's DNS namespace and "www.example.com", a widely published version 5 value.
  const QUuid dns(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8"));
  EXPECT_EQ(CardIdentity::uuid5(dns, QStringLiteral("www.example.com")),
            QStringLiteral("2ed6657d-e927-568b-95e1-2665a8aea6a2"));
  const QString id = CardIdentity::uuid5(CardIdentity::cardNamespace, QStringLiteral("note|1"));
  EXPECT_EQ(id, id.toLower());
  // Index 14, the first character of the third group in the 8-4-4-4-12 form, holds the version
  // digit.
  EXPECT_EQ(id[14], u'5');
}

TEST(OcclusionDraft, EqualWhenEveryFieldIsEqual) {
  const OcclusionDraft draft{QStringLiteral("m"), 0.75, {shape(1)}};
  // Both optional fields and the shape list take part in equality; lists differ by length or by a
  // shape's ordinal.
  EXPECT_EQ(draft, (OcclusionDraft{QStringLiteral("m"), 0.75, {shape(1)}}));
  EXPECT_NE(draft, (OcclusionDraft{std::nullopt, 0.75, {shape(1)}}));
  EXPECT_NE(draft, (OcclusionDraft{QStringLiteral("m"), std::nullopt, {shape(1)}}));
  EXPECT_NE(draft, (OcclusionDraft{QStringLiteral("m"), 0.75, {shape(1), shape(1)}}));
  EXPECT_NE(draft, (OcclusionDraft{QStringLiteral("m"), 0.75, {shape(2)}}));
}

}  // namespace
}  // namespace tessalo

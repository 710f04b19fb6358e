// The kit's pure rules: equal-width geometry, scroll edges and fade stops, a popover's place, grid
// lines, the mark's square, the appearance words and the priority sentences.
#include "foundation/Appearance.h"
#include "kit/EqualWidth.h"
#include "kit/Mark.h"
#include "kit/PaperGrid.h"
#include "kit/PopoverPlace.h"
#include "kit/ScrollEdges.h"
#include "QtTestPrograms.h"
#include "study/PriorityText.h"

#include <QtTest>

#include <limits>

using namespace tessalo;

using Sizes = QList<QSizeF>;
using Cells = QList<QRectF>;

namespace {

// Turns the std::vector that EqualWidth returns into a QList, so QCOMPARE can match it against a
// Cells literal.
Cells cellsOf(const std::vector<QRectF>& cells) { return Cells(cells.begin(), cells.end()); }

}  // namespace

class KitGeometryTest : public QObject {
  Q_OBJECT

 private slots:
  void equalWidthRow_data() {
    QTest::addColumn<Sizes>("children");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<qreal>("offered");
    QTest::addColumn<QSizeF>("size");
    const Sizes two{{80, 30}, {120, 44}};
    const qreal infinite = std::numeric_limits<qreal>::infinity();
    // Spacing is 10 in every row: 2 × 120 (the widest) + 10 = 250 wide, and 44 (the tallest) high.
    // An offer of 100 is narrower than that, so the ideal is kept.
    QTest::newRow("ideal is n times the widest plus spacing") << two << false << 100.0 << QSizeF(250, 44);
    QTest::newRow("stretch takes a wider offer") << two << true << 400.0 << QSizeF(400, 44);
    QTest::newRow("no stretch keeps the ideal") << two << false << 400.0 << QSizeF(250, 44);
    // With stretch on, 200 is less than the ideal 250, so the size stays at 250 rather than
    // shrinking.
    QTest::newRow("stretch never takes a narrower offer") << two << true << 200.0 << QSizeF(250, 44);
    // An offer of infinity is treated as no usable width, so the row keeps its ideal size.
    QTest::newRow("an infinite offer never stretches") << two << true << infinite << QSizeF(250, 44);
    QTest::newRow("no offer never stretches") << two << true << qreal(-1) << QSizeF(250, 44);
    // With no children, the size is zero in both directions whatever the offer.
    QTest::newRow("no children") << Sizes{} << true << 400.0 << QSizeF(0, 0);
  }

  void equalWidthRow() {
    QFETCH(Sizes, children);
    QFETCH(bool, stretch);
    QFETCH(qreal, offered);
    QFETCH(QSizeF, size);
    // A negative offered value in the data stands for no offer at all and is passed as
    // std::nullopt.
    const std::optional<qreal> offer = offered < 0 ? std::nullopt : std::optional(offered);
    QCOMPARE(EqualWidth::rowSize(children, 10, stretch, offer), size);
  }

  void equalWidthRowCellsShareTheBoundsAndTheTallestHeight() {
    const Sizes two{{80, 30}, {120, 44}};
    // Two cells in 300 with spacing 10: (300 − 10) / 2 = 145 each, the second one starting at 145
    // + 10 = 155. Both take the tallest height, 44.
    QCOMPARE(cellsOf(EqualWidth::rowCells(two, 10, 300)),
             (Cells{{0, 0, 145, 44}, {155, 0, 145, 44}}));
    // Squeezed below the spacings, cells shrink to nothing rather than turn negative.
    for (const QRectF& cell : EqualWidth::rowCells(Sizes{{80, 30}, {120, 44}, {50, 20}}, 10, 12))
      QCOMPARE(cell.width(), 0.0);
    // With no children, no cells are produced.
    QVERIFY(EqualWidth::rowCells(Sizes{}, 10, 300).empty());
  }

  void equalWidthColumn() {
    const Sizes three{{40, 30}, {90, 30}, {60, 30}};
    // Width is the widest child, 90. Height is 3 × 30 + 2 × 8 = 106. Stretch takes the 300 offer
    // below, but not an offer equal to the ideal or an infinite one.
    QCOMPARE(EqualWidth::columnSize(three, 8, false, 300.0), QSizeF(90, 106));
    QCOMPARE(EqualWidth::columnSize(three, 8, true, 300.0), QSizeF(300, 106));
    QCOMPARE(EqualWidth::columnSize(three, 8, true, 90.0), QSizeF(90, 106));
    QCOMPARE(EqualWidth::columnSize(three, 8, true, std::numeric_limits<qreal>::infinity()),
             QSizeF(90, 106));
    // Every cell takes the full 120, and each y steps by 30 + 8: 0, 38, 76.
    QCOMPARE(cellsOf(EqualWidth::columnCells(three, 8, 120)),
             (Cells{{0, 0, 120, 30}, {0, 38, 120, 30}, {0, 76, 120, 30}}));
    // A negative width gives cells of zero width.
    QCOMPARE(EqualWidth::columnCells(three, 8, -5).front().width(), 0.0);
    QCOMPARE(EqualWidth::columnSize(Sizes{}, 8, true, 300.0), QSizeF(0, 0));
  }

  void buttonRowFallsBackToAColumn() {
    const Sizes two{{90, 44}, {120, 44}};
    // Two buttons need 2 × 120 + 10 = 250. 200 falls short and 250 fits exactly, so the boundary
    // counts as fitting.
    QVERIFY(!EqualWidth::rowFits(two, 10, 200));
    QVERIFY(EqualWidth::rowFits(two, 10, 250));
    QVERIFY(EqualWidth::rowFits(two, 10, std::numeric_limits<qreal>::infinity()));
    // Buttons that fall back to a column are spaced 8 apart.
    QCOMPARE(EqualWidth::columnSpacing, 8.0);
  }

  void scrollEdges_data() {
    QTest::addColumn<qreal>("top");
    QTest::addColumn<qreal>("height");
    QTest::addColumn<qreal>("content");
    QTest::addColumn<bool>("above");
    QTest::addColumn<bool>("below");
    QTest::newRow("content shorter than the view") << 0.0 << 300.0 << 120.0 << false << false;
    QTest::newRow("at the top") << 0.0 << 300.0 << 1000.0 << false << true;
    // A top offset of up to one point still counts as the top, so nothing is reported above. Two
    // points down does count.
    QTest::newRow("within a point of the top") << 1.0 << 300.0 << 1000.0 << false << true;
    QTest::newRow("two points down") << 2.0 << 300.0 << 1000.0 << true << true;
    QTest::newRow("at the end") << 700.0 << 300.0 << 1000.0 << true << false;
    // The bottom edge is at 699.5 + 300 = 999.5, within a point of the 1000 content, so nothing is
    // reported below. At 698 it is 998, which is two points short.
    QTest::newRow("within a point of the end") << 699.5 << 300.0 << 1000.0 << true << false;
    QTest::newRow("two points back up from the end") << 698.0 << 300.0 << 1000.0 << true << true;
    // A negative top (overscroll) reports nothing above.
    QTest::newRow("pulled past the top") << -30.0 << 300.0 << 1000.0 << false << true;
  }

  void scrollEdges() {
    QFETCH(qreal, top);
    QFETCH(qreal, height);
    QFETCH(qreal, content);
    QFETCH(bool, above);
    QFETCH(bool, below);
    // The view's top and bottom edges are passed as positions in the content, not as a height.
    QCOMPARE(ScrollEdges::of(top, top + height, content), (ScrollEdges{above, below}));
  }

  void fadeStopsMirrorTheRamp() {
    using Stops = std::array<std::pair<qreal, qreal>, 4>;
    // Each pair is a position along the fade and its value. These stops ramp from 0 up to 1.
    const Stops bottom{{{0.0, 0.0}, {0.45, 0.6}, {0.86, 1.0}, {1.0, 1.0}}};
    QCOMPARE(ScrollFadeSpec::bottomStops(), bottom);
    // The top stops mirror the bottom ones: each position p becomes 1 − p in reversed order, so
    // (0.86, 1.0) becomes (0.14, 1.0) and (0.45, 0.6) becomes (0.55, 0.6).
    const Stops top = ScrollFadeSpec::topStops();
    const Stops expected{{{0.0, 1.0}, {0.14, 1.0}, {0.55, 0.6}, {1.0, 0.0}}};
    for (std::size_t index = 0; index < top.size(); ++index) {
      // 1 − 0.86 is not exactly 0.14 in floating point, and qFuzzyCompare cannot compare against
      // zero. Adding 1 to both sides makes the first pair, at 0, comparable too.
      QVERIFY(qFuzzyCompare(1 + top[index].first, 1 + expected[index].first));
      QCOMPARE(top[index].second, expected[index].second);
    }
  }

  // A 400 wide panel in a 1000 by 720 window, 8 clear of its edges, its arrow 9 long and 12 clear
  // of the panel's corners, never over the anchor.
  void popoverPlace_data() {
    QTest::addColumn<QRectF>("anchor");
    QTest::addColumn<qreal>("natural");
    QTest::addColumn<qreal>("least");
    QTest::addColumn<qreal>("compactLeast");
    QTest::addColumn<int>("side");
    QTest::addColumn<QRectF>("panel");
    QTest::addColumn<qreal>("arrowAt");
    QTest::addColumn<bool>("compact");
    const auto side = [](PopoverSide value) { return int(value); };
    // Anchor bottom 127 + arrow 9 = panel top 136. Panel x is the anchor centre 500 − 200 = 300.
    // arrowAt is 500 − 300 = 200, measured from the panel's left edge.
    QTest::newRow("all of it below") << QRectF(450, 100, 100, 27) << 400.0 << 200.0 << 100.0
                                     << side(PopoverSide::below) << QRectF(300, 136, 400, 400) << 200.0 << false;
    // Below leaves 720 − 8 − 636 = 76, less than the least of 200. Above, the panel ends 9 over
    // the anchor at 591, so its top is 591 − 400 = 191.
    QTest::newRow("above when below is short") << QRectF(450, 600, 100, 27) << 400.0 << 200.0 << 100.0
                                               << side(PopoverSide::above) << QRectF(300, 191, 400, 400) << 200.0
                                               << false;
    // Below leaves 311 and above 348, both short of the natural 569. To the right, x = 550 + 9 =
    // 559, with 433 free. The panel is centred on the anchor's 378.5, so y = 94 and arrowAt =
    // 284.5, now measured down the panel's side.
    QTest::newRow("right when neither above nor below holds it")
        << QRectF(450, 365, 100, 27) << 569.0 << 257.0 << 128.0 << side(PopoverSide::right)
        << QRectF(559, 94, 400, 569) << 284.5 << false;
    // To the right of the anchor only 1000 − 8 − 909 = 83 is free. To the left, x = 800 − 9 − 400
    // = 391.
    QTest::newRow("left when the right is narrow") << QRectF(800, 365, 100, 27) << 569.0 << 257.0 << 128.0
                                                   << side(PopoverSide::left) << QRectF(391, 94, 400, 569) << 284.5
                                                   << false;
    // The wide anchor leaves only 143 on either side. Below gets 720 − 8 − 414 = 298, which is
    // under the least of 370 but over the compact least of 222, so the panel is placed below and
    // marked compact.
    QTest::newRow("below over the keys rather than over the word")
        << QRectF(160, 355, 680, 50) << 569.0 << 370.0 << 222.0 << side(PopoverSide::below)
        << QRectF(300, 414, 400, 298) << 200.0 << true;
    // With a compact least of 300, below's 298 no longer holds the panel. Above gets 355 − 9 − 8 =
    // 338, so the panel is 338 high and its top is 8.
    QTest::newRow("above only when no other side holds it compact")
        << QRectF(160, 355, 680, 50) << 569.0 << 370.0 << 300.0 << side(PopoverSide::above)
        << QRectF(300, 8, 400, 338) << 200.0 << true;
    // Centring on x 20 would put the panel at −180, so it is held 8 inside the window. The arrow,
    // 12 from that edge at the anchor's centre, is placed at 21 to keep it clear of the corner.
    QTest::newRow("inside the window, the arrow clear of the corner")
        << QRectF(10, 100, 20, 20) << 100.0 << 50.0 << 25.0 << side(PopoverSide::below) << QRectF(8, 129, 400, 100)
        << 21.0 << false;
    // Centred on 663.5, the 650-high panel would end at 988.5. It is pushed up so that it ends 8
    // above the window's bottom: y = 720 − 8 − 650 = 62, and arrowAt = 663.5 − 62 = 601.5.
    QTest::newRow("beside, pushed up from the window's bottom")
        << QRectF(450, 650, 100, 27) << 650.0 << 257.0 << 128.0 << side(PopoverSide::right)
        << QRectF(559, 62, 400, 650) << 601.5 << false;
  }

  void popoverPlace() {
    QFETCH(QRectF, anchor);
    QFETCH(qreal, natural);
    QFETCH(qreal, least);
    QFETCH(qreal, compactLeast);
    QFETCH(int, side);
    QFETCH(QRectF, panel);
    QFETCH(qreal, arrowAt);
    QFETCH(bool, compact);
    // The arguments after the window size, anchor, width and heights are the window margin 8, the
    // arrow length 9 and the corner clearance 12, as the comment above the data describes.
    const PopoverPlace place = placePopover({QSizeF(1000, 720), anchor, 400, natural, least, compactLeast, 8, 9, 12});
    QCOMPARE(int(place.side), side);
    QCOMPARE(place.panel, panel);
    QCOMPARE(place.arrowAt, arrowAt);
    QCOMPARE(place.compact, compact);
    // Whichever side is chosen, the panel never covers the anchor.
    QVERIFY(!place.panel.intersects(anchor));
  }

  void gridLines() {
    // Lines fall every 24 from 0 up to and including the height. Even a zero height gets the line
    // at 0, while a negative height gets none.
    QCOMPARE(PaperGrid::lineOffsets(0), std::vector<qreal>{0});
    QCOMPARE(PaperGrid::lineOffsets(50), (std::vector<qreal>{0, 24, 48}));
    QCOMPARE(PaperGrid::lineOffsets(48), (std::vector<qreal>{0, 24, 48}));
    QVERIFY(PaperGrid::lineOffsets(-1).empty());
  }

  void markDrawsInTheLargestSquare() {
    // The largest square in a 48 × 30 area is 30 on a side, centred across: (48 − 30) / 2 = 9.
    QCOMPARE(Mark::square(QSizeF(48, 30)), QRectF(9, 0, 30, 30));
    QCOMPARE(Mark::square(QSizeF(24, 24)), QRectF(0, 0, 24, 24));
    QVERIFY(Mark::square(QSizeF(0, 30)).isEmpty());
  }

  void appearanceWords() {
    // Every appearance must survive a round trip through its raw word.
    for (Appearance appearance : allAppearances)
      QCOMPARE(appearanceFromRaw(rawValue(appearance)), appearance);
    QCOMPARE(rawValue(Appearance::Dark), u"dark"_qs);
    // The words are matched exactly: a different case, a leading space or an empty string gives no
    // appearance.
    QCOMPARE(appearanceFromRaw(u"Dark"), std::nullopt);
    QCOMPARE(appearanceFromRaw(u" dark"), std::nullopt);
    QCOMPARE(appearanceFromRaw(u""), std::nullopt);
  }

  void prioritySentence_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("none") << QStringList{} << "";
    QTest::newRow("one") << QStringList{u"Spanish"_qs} << "Spanish";
    QTest::newRow("two") << QStringList{u"Spanish"_qs, u"Verbs"_qs} << "Spanish and Verbs";
    // From three names on, a comma goes before "and" as well.
    QTest::newRow("three") << QStringList{u"A"_qs, u"B"_qs, u"C"_qs} << "A, B, and C";
    QTest::newRow("four") << QStringList{u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs} << "A, B, C, and D";
    // Names are neither trimmed nor skipped when empty: the two are joined by " and " just as they
    // are.
    QTest::newRow("names as they are") << QStringList{u" a, b "_qs, u""_qs} << " a, b  and ";
  }

  void prioritySentence() {
    QFETCH(QStringList, names);
    QFETCH(QString, sentence);
    QCOMPARE(PriorityText::sentence(names), sentence);
  }

  void priorityLater_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("waiting");
    QTest::addColumn<QString>("text");
    const QString rest = u"The rest are scheduled for later."_qs;
    // Zero or fewer waiting cards give the fixed sentence about the rest, not a count.
    QTest::newRow("none") << "en_US" << qint64(0) << rest;
    QTest::newRow("negative") << "en_US" << qint64(-4) << rest;
    // A count of 1 still reads "cards".
    QTest::newRow("one is still plural") << "en_US" << qint64(1) << "1 new cards start in the days ahead.";
    // The count is written with the given locale's grouping, so 12345 becomes 12,345 in en_US and
    // 12.345 in de_DE.
    QTest::newRow("thousands, en_US") << "en_US" << qint64(12345) << "12,345 new cards start in the days ahead.";
    QTest::newRow("thousands, de_DE") << "de_DE" << qint64(12345) << "12.345 new cards start in the days ahead.";
  }

  void priorityLater() {
    QFETCH(QString, locale);
    QFETCH(qint64, waiting);
    QFETCH(QString, text);
    QCOMPARE(PriorityText::later(waiting, QLocale(locale)), text);
  }
};

TESSALO_QT_TEST("kit_geometry", KitGeometryTest)
#include "kit_geometry_test.moc"

// The picture-box editor over a real store: card numbers and the card menu, the ordinal of a new
// box, one history entry per change, and taking pictures in through the real intake (files, the
// clipboard, drops, refusals, a signed-in store, overlapping takes, an editor gone mid-take).
#include "DeckStoreHarness.h"
#include "editor/OcclusionEditorModel.h"
#include "pictures/LocalMedia.h"
#include "pictures/PictureIntake.h"
#include "QtTestPrograms.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

using namespace tessalo;
using namespace tessalo::test;
using namespace Qt::StringLiterals;

namespace {

using Shapes = QList<Occlusion::Shape>;

// Encodes a single-colour picture as PNG bytes. Different colours or sizes give different bytes,
// and so different media digests.
QByteArray encodedPicture(QSize size, QColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// 40 wide by 20 high, so the picture's ratio is 20 / 40 = 0.5.
QByteArray png(QColor colour = Qt::red) { return encodedPicture({40, 20}, colour); }

// Runs events until the editor's take has answered.
bool settled(OcclusionEditorModel& editor) { return QTest::qWaitFor([&] { return !editor.working(); }, 10000); }

}  // namespace

// Each test gets a fresh harness and local store, created in init and torn down in cleanup.
class OcclusionEditorTest : public QObject {
  Q_OBJECT

  std::unique_ptr<DeckStoreHarness> harness;
  // Made by the harness in init. It is destroyed before the harness in cleanup.
  std::unique_ptr<Store> store;

  // Writes the bytes into the harness's home directory and returns the path, for use with
  // takeFile, drops and the clipboard.
  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = harness->home.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
  }

 private slots:
  void init() {
    harness = std::make_unique<DeckStoreHarness>();
    // Points the data directory at the harness home, so taken pictures land under Tessalo/Media
    // there.
    qputenv("XDG_DATA_HOME", harness->home.path().toUtf8());
    store = harness->localStore();
  }
  void cleanup() {
    // The store goes first, and the harness that made it after.
    store.reset();
    harness.reset();
  }

  void cardNumbersAreOrdinalPositions() {
    OcclusionEditorModel editor(store.get());
    // The first value of each shape is its ordinal. Ordinals 1, 1, 4 make two cards: 1 is card 1
    // and 4 is card 2.
    editor.setDraft({u"m"_s, 0.5, {{1, 0, 0, .1, .1}, {1, .2, .2, .1, .1}, {4, .5, .5, .1, .1}}});
    QVERIFY(!editor.canUndo() && !editor.canRedo() && !editor.canDeleteBox() && !editor.cardMenuShown());
    // Box 2 is alone on ordinal 4, so giving it a card of its own is not offered. The menu lists
    // the two cards, with the second one checked.
    editor.select(2);
    QCOMPARE(editor.cardMenuTitle(), u"Card 2"_s);
    QVERIFY(!editor.ownCardOffered());
    QCOMPARE(editor.cardMenuItems().size(), 2);
    QVERIFY(editor.cardMenuItems()[1].toMap()[u"checked"_s].toBool());
    editor.select(0);
    QVERIFY(editor.ownCardOffered());
    // Box 0 shares ordinal 1 with box 1. Its own card gets the largest ordinal + 1 = 5, making
    // three cards (1, 4, 5), of which 5 is the third.
    editor.assignSelectedOwnCard();
    QCOMPARE(editor.draft().shapes[0].ord, 5);
    QCOMPARE(editor.cardMenuTitle(), u"Card 3"_s);
    QCOMPARE(editor.selectionIndex(), 0);
    QVERIFY(editor.canUndo());
    QCOMPARE(editor.summary(), u"3 boxes, so 3 cards. Select a box to move it, drag a corner to resize it, or put it on another card."_s);
    // cardNumber maps an ordinal to its position among the distinct ordinals: 2 → 1, 5 → 2. An
    // ordinal not present, 9, gives 1.
    editor.setDraft({u"m"_s, 0.5, {{2, 0, 0, .1, .1}, {5, .2, .2, .1, .1}}});
    QCOMPARE(editor.cardNumber(2), 1);
    QCOMPARE(editor.cardNumber(5), 2);
    QCOMPARE(editor.cardNumber(9), 1);
  }

  // The ordinal a new box gets depends on the same-card switch and the selection, with −1 meaning
  // nothing is selected.
  void ordinalForNewBox_data() {
    QTest::addColumn<bool>("sameCard");
    QTest::addColumn<Shapes>("shapes");
    QTest::addColumn<int>("selection");
    QTest::addColumn<int>("ordinal");
    const Shapes two{{3, 0, 0, .1, .1}, {6, .5, .5, .1, .1}};
    QTest::newRow("switch on joins the selected box") << true << two << 0 << 3;
    QTest::newRow("switch on without selection takes the largest") << true << two << -1 << 6;
    QTest::newRow("switch on without boxes starts at one") << true << Shapes{} << -1 << 1;
    // With the switch off, the box gets a new card: the largest ordinal 6 + 1 = 7, whatever is
    // selected.
    QTest::newRow("switch off makes a card of its own") << false << two << 0 << 7;
  }

  void ordinalForNewBox() {
    QFETCH(bool, sameCard);
    QFETCH(Shapes, shapes);
    QFETCH(int, selection);
    QFETCH(int, ordinal);
    OcclusionEditorModel editor(store.get());
    editor.setDraft({u"m"_s, 0.5, shapes});
    editor.setSameCard(sameCard);
    editor.select(selection);
    QCOMPARE(editor.ordinalForNewBox(), ordinal);
  }

  void historyRecordsOneEntryPerChange() {
    OcclusionEditorModel editor(store.get());
    editor.setDraft({u"m"_s, 0.5, {}});
    QCOMPARE(editor.summary(), u"Drag across a part of the picture to hide it."_s);
    QVERIFY(editor.summaryWarns());
    // A drawn box: live, then one commit with the boxes before it.
    editor.setLiveBoxes({{{1, .1, .1, .2, .2}}, 0});
    // The argument is the boxes as they were before the gesture. They differ from the live boxes,
    // so one history entry is recorded.
    editor.commit({});
    QVERIFY(editor.canvasFocused());
    QVERIFY(editor.summary().startsWith(u"1 box, so 1 card."_s));
    // A press on the box without moving: a commit of unchanged boxes records nothing.
    editor.commit(editor.draft().shapes);
    // Since the unchanged commit above added nothing, a single undo returns to no boxes and clears
    // the selection.
    editor.undo();
    QVERIFY(editor.draft().shapes.isEmpty());
    QVERIFY(!editor.canUndo() && editor.canRedo());
    QCOMPARE(editor.selectionIndex(), -1);
    editor.redo();
    QCOMPARE(editor.boxCount(), 1);
    editor.undo();
    // A new change after an undo discards what could have been redone.
    editor.setLiveBoxes({{{1, .3, .3, .2, .2}}, 0});
    editor.commit({});
    QVERIFY(!editor.canRedo());
    // While a gesture runs, undo, redo and Delete wait.
    editor.setGestureRunning(true);
    // While a gesture is running, both this undo and the Delete below are ignored, so the box is
    // still there.
    editor.undo();
    editor.deleteSelected();
    QCOMPARE(editor.boxCount(), 1);
    editor.setGestureRunning(false);
    editor.deleteSelected();
    QCOMPARE(editor.boxCount(), 0);
    QCOMPARE(editor.selectionIndex(), -1);
    QCOMPARE(editor.canvasLabel(), u"Picture with 0 boxes"_s);
    // Leaving the picture form forgets history and selection, not the draft.
    editor.resetHistory();
    QVERIFY(!editor.canUndo());
  }

  void takingTheSamePictureKeepsTheBoxesAndAnotherEmptiesThem() {
    OcclusionEditorModel editor(store.get());
    // Reading the file runs in the background, so settled waits for the editor to stop working
    // before checking the result.
    editor.takeFile(QUrl::fromLocalFile(writeFile(u"a.png"_s, png())));
    QVERIFY(settled(editor));
    QVERIFY(editor.hasPicture());
    // The media ID is the digest of the picture's bytes, and the file is stored under that name in
    // the media folder.
    QCOMPARE(editor.draft().mediaID, LocalMedia::digest(png()));
    QCOMPARE(*editor.draft().ratio, 0.5);
    QVERIFY(QFile::exists(harness->home.filePath(u"Tessalo/Media/"_s + *editor.draft().mediaID)));
    editor.setLiveBoxes({{{1, .1, .1, .2, .2}}, 0});
    editor.commit({});
    // The same bytes give the same digest, so the boxes and selection stay.
    editor.take(png());
    QVERIFY(settled(editor));
    QCOMPARE(editor.boxCount(), 1);
    QCOMPARE(editor.selectionIndex(), 0);
    editor.undo();
    QCOMPARE(editor.boxCount(), 0);  // the same picture added no entry of its own
    editor.redo();
    // A different picture empties the boxes and clears the selection as a single undoable step.
    editor.take(png(Qt::green));
    QVERIFY(settled(editor));
    QCOMPARE(editor.boxCount(), 0);
    QCOMPARE(editor.selectionIndex(), -1);
    // Undo brings back the first picture together with its box.
    editor.undo();
    QCOMPARE(editor.draft().mediaID, LocalMedia::digest(png()));
    QCOMPARE(editor.boxCount(), 1);
  }

  void refusals_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    QTest::newRow("SVG") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>")
                         << u"Tessalo does not take SVG files, because the iPhone app cannot draw them. Save it as a PNG or JPEG and choose that."_s;
    QTest::newRow("PDF") << QByteArray("%PDF-1.4\n")
                         << u"That is a PDF rather than a picture. Save the page as a PNG or JPEG and choose that."_s;
    QTest::newRow("not a picture") << QByteArray("plain words")
                                   << u"That file is not a picture Tessalo can read. PNG, JPEG and HEIC all work."_s;
    // Empty bytes give the general unreadable text, not one of the specific messages above.
    QTest::newRow("empty") << QByteArray() << OcclusionEditorModel::unreadableText();
  }

  void refusals() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    OcclusionEditorModel editor(store.get());
    editor.takeFile(QUrl::fromLocalFile(writeFile(u"f"_s, bytes)));
    QVERIFY(settled(editor));
    QCOMPARE(editor.problem(), problem);
    QVERIFY(!editor.hasPicture());
    // The next picture taken in clears the problem.
    editor.take(png());
    QVERIFY(settled(editor));
    QVERIFY(editor.problem().isEmpty());
  }

  void aFileOverTheCapIsRefusedUnread() {
    OcclusionEditorModel editor(store.get());
    const QString path = harness->home.filePath(u"huge.png"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is one byte over the cap.
    QVERIFY(file.resize(PictureIntake::maxFileBytes + 1));  // sparse: nothing is written
    file.close();
    editor.takeFile(QUrl::fromLocalFile(path));
    // Refused from its size alone, without waiting: the problem is already set and no take is
    // running.
    QCOMPARE(editor.problem(), OcclusionEditorModel::unreadableText());
    QVERIFY(!editor.working());
  }

  // A paired store refuses pictures. The problem explains that such cards are made on the web, and
  // no picture is set.
  void aSignedInStoreTakesNothing() {
    auto paired = harness->pairedStore();
    OcclusionEditorModel editor(paired.get());
    editor.take(png());
    QVERIFY(settled(editor));
    QCOMPARE(editor.problem(), u"Cards in a synced collection are made on the web."_s);
    QVERIFY(!editor.hasPicture());
  }

  void onlyTheLatestTakeApplies() {
    OcclusionEditorModel editor(store.get());
    // A large picture taken first, followed at once by a small one. Only the later take may set
    // the draft.
    editor.take(encodedPicture({3000, 2000}, Qt::red));
    editor.take(png(Qt::green));
    QVERIFY(editor.working());
    QVERIFY(settled(editor));
    // The extra wait gives a late answer from the first take time to arrive, and it must not
    // replace the green picture.
    QTest::qWait(300);
    QCOMPARE(editor.draft().mediaID, LocalMedia::digest(png(Qt::green)));
    // One undo leaves no picture, so the first take left no history entry either.
    editor.undo();
    QVERIFY(!editor.hasPicture());
  }

  void anEditorGoneMidTakeIsLeftAlone() {
    auto editor = std::make_unique<OcclusionEditorModel>(store.get());
    editor->take(png());
    // The editor is destroyed while its take is still running. The test passes if the wait below
    // ends without a crash.
    editor.reset();
    QTest::qWait(300);  // the answer arrives and finds no editor
  }

  void dropsTakeTheFirstLocalFileOrElseTheData() {
    OcclusionEditorModel editor(store.get());
    const QString first = writeFile(u"1.png"_s, png(Qt::green));
    const QVariantList three{QUrl::fromLocalFile(first), QUrl::fromLocalFile(writeFile(u"2.png"_s, png())),
                             QUrl::fromLocalFile(writeFile(u"3.png"_s, png(Qt::yellow)))};
    // Of three local files, only the first is taken.
    QVERIFY(editor.takeDrop(three, {}));
    QVERIFY(settled(editor));
    QCOMPARE(editor.draft().mediaID, LocalMedia::digest(png(Qt::green)));
    // A web address is never fetched: without picture data beside it, the drop is refused.
    QVERIFY(!editor.takeDrop({QUrl(u"http://127.0.0.1:9/p.png"_s)}, {}));
    QVERIFY(!editor.working());
    // With picture bytes beside the web address, the bytes are taken instead.
    QVERIFY(editor.takeDrop({QUrl(u"http://127.0.0.1:9/p.png"_s)}, png()));
    QVERIFY(settled(editor));
    QCOMPARE(editor.draft().mediaID, LocalMedia::digest(png()));
    // A drop with neither addresses nor data is refused.
    QVERIFY(!editor.takeDrop({}, {}));
    // Any image format among the offered formats counts as carrying a picture. A web address with
    // only a URI list does not.
    QVERIFY(editor.carriesPicture({}, {u"text/plain"_s, u"image/png"_s}));
    QVERIFY(!editor.carriesPicture({QUrl(u"https://example.com/x.png"_s)}, {u"text/uri-list"_s}));
  }

  void pasteTakesClipboardPicturesAndFileURLs() {
    OcclusionEditorModel editor(store.get());
    QClipboard* clipboard = QGuiApplication::clipboard();
    // QClipboard takes ownership of the mime data it is given, so it is not deleted here.
    auto* image = new QMimeData;
    image->setData(u"image/png"_s, png(Qt::cyan));
    clipboard->setMimeData(image);
    QVERIFY(editor.canPaste());
    QVERIFY(editor.paste());
    QVERIFY(settled(editor));
    QCOMPARE(editor.draft().mediaID, LocalMedia::digest(png(Qt::cyan)));
    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(writeFile(u"c.png"_s, png(Qt::magenta)))});
    clipboard->setMimeData(files);
    QVERIFY(editor.paste());
    QVERIFY(settled(editor));
    QCOMPARE(editor.draft().mediaID, LocalMedia::digest(png(Qt::magenta)));
    // Plain text on the clipboard is neither a picture nor a file address, so paste is refused.
    clipboard->setText(u"words"_s);
    QVERIFY(!editor.canPaste());
    QVERIFY(!editor.paste());
  }
};

TESSALO_QT_TEST("occlusion_editor", OcclusionEditorTest)
#include "occlusion_editor_test.moc"

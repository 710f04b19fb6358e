// Problem reports and field fixes of the study card against the stand-in service: the report
// line, the sheet's sends (trimmed, failed, late), and the fix boxes' order, pauses, one request
// per field in flight, per-field status, saves that outlive the boxes, note changes and loads.
#include "DeckStoreHarness.h"
#include "QtTestPrograms.h"
#include "study/FixCardBoxesModel.h"
#include "study/ReportSheetModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tessalo;
using namespace tessalo::test;
using namespace Qt::StringLiterals;
using Fault = testing::StandIn::Fault;

namespace {

const QString card = QString::fromLatin1(DeckStoreHarness::verbsCard);
// The path under which PATCH faults are injected; in these tests every save the boxes send goes to
// note-1's fix.
constexpr const char* notePath = "/api/v1/notes/*/fix";

// Every report built here carries the same "Waiting for a look" and "typo", so the expected lines
// in reportLine differ only in the quoted reply and the colour.
Server::Card::ReportRef reportOf(const QString& status, std::optional<QString> reply) {
  return Server::Card::ReportRef{status, u"Waiting for a look"_s, u"typo"_s, std::move(reply)};
}

}  // namespace

// Each test starts from a fresh harness whose first card belongs to note-1 and may be fixed, and
// from a paired store; the service log is cleared after pairing, so request counts cover only what
// the test itself causes.
class StudyReportsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<DeckStoreHarness> harness;
  std::unique_ptr<Store> store;

  testing::StandIn& service() { return harness->service(); }

  // What the service was sent in each request of that method, in order.
  std::vector<nlohmann::json> bodies(const std::string& method) {
    // Request bodies are parsed as JSON; nlohmann::json::parse throws on a body that is not JSON.
    std::vector<nlohmann::json> sent;
    for (const auto& request : service().requests()) {
      if (request.method == method) sent.push_back(nlohmann::json::parse(request.body));
    }
    return sent;
  }

  std::string front(const std::string& note = "note-1") { return service().noteFields(DeckStoreHarness::email, note)["front"]; }

  std::unique_ptr<FixCardBoxesModel> boxesOf(const QString& note) {
    auto boxes = std::make_unique<FixCardBoxesModel>();
    // The test ends each pause itself.
    boxes->setPause(3'600'000);
    boxes->setStore(store.get());
    // Setting the note starts the load of its fields; tests wait for the boxes with QTRY before
    // they edit.
    boxes->setNoteId(note);
    return boxes;
  }

  int recordedCount(const QString& kind) const {
    int count = 0;
    // The bool from the comparison adds 1 for each event of that kind and 0 otherwise.
    for (const auto& event : harness->recorder.events()) count += event.kind == kind;
    return count;
  }

  static QStringList keys(const FixCardBoxesModel& boxes) {
    QStringList shown;
    // The key of each shown box, in the model's order.
    for (const QVariant& box : boxes.boxes()) shown.append(box.toMap().value(u"key"_s).toString());
    return shown;
  }

 private slots:
  void init() {
    harness = std::make_unique<DeckStoreHarness>();
    auto collection = service().collection(DeckStoreHarness::email);
    // can_fix on the collection and a note id on its first card are what let the paired store
    // offer fixes, which the check below confirms.
    collection["can_fix"] = true;
    collection["cards"][0]["note_id"] = "note-1";
    service().setCollection(DeckStoreHarness::email, collection);
    // Sent in another order than the boxes show; an empty field and an unknown key stay hidden.
    service().setNoteFields(DeckStoreHarness::email, "note-1",
                            {{"pronunciation", "a'βlar"}, {"back", "to speak"}, {"front", "hablar"},
                             {"extra", ""}, {"mystery", "?"}});
    // note-2 has a single cloze field, so a note change shows up as the box list becoming just
    // "text".
    service().setNoteFields(DeckStoreHarness::email, "note-2", {{"text", "{{c1::dos}}"}});
    // The store is paired only after the collection has been changed, so that it reads the fixable
    // version.
    store = harness->pairedStore();
    QVERIFY(store->canFix());
    // Pairing's own requests are dropped here, so bodies() starts empty in every test.
    service().clearLog();
  }
  void cleanup() {
    store.reset();
    harness.reset();
  }

  // Only the exact status "fixed" turns the line moss; "Fixed" and "fixed " stay ink2. A missing
  // reply adds nothing, while an empty reply still adds the pair of quotes.
  void reportLine_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QVariant>("reply");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("color");
    QTest::newRow("no reply") << u"open"_s << QVariant() << u"You reported this card: Waiting for a look."_s << u"ink2"_s;
    QTest::newRow("empty reply") << u"open"_s << QVariant(QString()) << u"You reported this card: Waiting for a look. \u201C\u201D"_s
                                 << u"ink2"_s;
    QTest::newRow("reply") << u"fixed"_s << QVariant(u"Thanks!"_s)
                           << u"You reported this card: Waiting for a look. \u201CThanks!\u201D"_s << u"moss"_s;
    QTest::newRow("Fixed in capitals") << u"Fixed"_s << QVariant() << u"You reported this card: Waiting for a look."_s
                                       << u"ink2"_s;
    QTest::newRow("fixed with a space") << u"fixed "_s << QVariant() << u"You reported this card: Waiting for a look."_s
                                        << u"ink2"_s;
  }

  void reportLine() {
    QFETCH(QString, status);
    QFETCH(QVariant, reply);
    QFETCH(QString, line);
    QFETCH(QString, color);
    // An invalid QVariant stands for no reply; QVariant(QString()) is valid and gives an empty
    // reply.
    const auto report = reportOf(status, reply.isValid() ? std::optional(reply.toString()) : std::nullopt);
    QCOMPARE(ReportRowModel::line(report), line);
    QCOMPARE(ReportRowModel::lineColor(report), color);
  }

  void blankMessageCannotBeSent() {
    ReportRowModel row;
    row.setStore(store.get());
    row.setCardId(card);
    ReportSheetModel sheet;
    sheet.setRow(&row);
    QCOMPARE(sheet.cardText(), u"hablar"_s);
    // Spaces, tabs and line breaks only: once trimmed nothing is left, so the sheet neither sends
    // nor shows itself sending.
    sheet.setMessage(u" \n\t \r\n"_s);
    QVERIFY(!sheet.canSend());
    sheet.send();
    QVERIFY(!sheet.sending());
    // Events are run before the check, so a POST sent late would still be counted.
    settleEvents();
    QVERIFY(bodies("POST").empty());
  }

  void sentMessageIsTrimmedKeepsInnerBreaksAndShowsInTheRow() {
    ReportRowModel row;
    row.setStore(store.get());
    row.setCardId(card);
    QCOMPARE(row.line(), QString());
    ReportSheetModel sheet;
    sheet.setRow(&row);
    QSignalSpy sent(&sheet, &ReportSheetModel::sent);
    // Only the ends are trimmed: "  \nThe answer\n\nis misspelled.  \n" goes out as "The
    // answer\n\nis misspelled.", blank inner line kept.
    sheet.setMessage(u"  \nThe answer\n\nis misspelled.  \n"_s);
    sheet.send();
    QVERIFY(sheet.sending());
    QCOMPARE(sheet.sendTitle(), u"Sending\u2026"_s);
    QTRY_COMPARE(sent.size(), 1);
    QCOMPARE(bodies("POST").at(0)["message"], "The answer\n\nis misspelled.");
    // The row had no line before sending; it takes the new report once the send is done.
    QCOMPARE(row.line(), u"You reported this card: Waiting for a look."_s);
    QVERIFY(!sheet.sending());
  }

  void failedSendShowsTheServiceWordsAndKeepsTheMessage() {
    ReportRowModel row;
    row.setStore(store.get());
    row.setCardId(card);
    // A single use: only this send gets the 500 with an empty JSON body.
    service().inject(Fault{.method = "POST", .path = "/api/v1/reports", .status = 500, .body = "{}", .uses = 1});
    {
      ReportSheetModel sheet;
      sheet.setRow(&row);
      sheet.setMessage(u"typo"_s);
      sheet.send();
      QTRY_VERIFY(!sheet.sending());
      QCOMPARE(sheet.error(), u"The server answered 500 Internal Server Error."_s);
      QCOMPARE(sheet.message(), u"typo"_s);
      QVERIFY(sheet.canSend());
      QCOMPARE(row.line(), QString());
    }
    ReportSheetModel again;
    again.setRow(&row);
    QCOMPARE(again.message(), QString());
    QCOMPARE(again.error(), QString());
  }

  void lateReportReachesTheRowOnlyWhileItShowsThatCard() {
    // The service log is not cleared between the two passes, so POSTs and report.sent events add
    // up: 1 after the first pass, 2 after the second.
    for (const bool moveOn : {false, true}) {
      ReportRowModel row;
      row.setStore(store.get());
      row.setCardId(card);
      // The 300 ms delay keeps the answer out until after the sheet is gone and the row may have
      // moved on.
      service().inject(Fault{.method = "POST", .path = "/api/v1/reports", .delay = std::chrono::milliseconds(300), .uses = 1});
      auto sheet = std::make_unique<ReportSheetModel>();
      sheet->setRow(&row);
      sheet->setMessage(u"late"_s);
      sheet->send();
      sheet.reset();  // cancelled while the send is under way
      // Moving the row to another card must keep the late report off its line.
      if (moveOn) row.setCardId(u"1b6f7c1e-2d3a-4c5b-8e9f-0a1b2c3d4e99"_s);
      QTRY_COMPARE(bodies("POST").size(), moveOn ? 2u : 1u);
      // The late answer has been handled, however long the machine took to deliver it.
      QTRY_COMPARE(recordedCount(u"report.sent"_s), moveOn ? 2 : 1);
      // The line stays empty only when the row has moved on; when it still shows the card, the
      // report reaches it without the sheet.
      QCOMPARE(row.line().isEmpty(), moveOn);
    }
  }

  void boxesFollowTheTableOrderAndHideEmptyAndUnknownFields() {
    auto boxes = boxesOf(u"note-1"_s);
    // The service sent pronunciation, back, front, extra and mystery; the boxes show front, back
    // and pronunciation, leaving out the empty extra and the unknown mystery.
    QTRY_COMPARE(keys(*boxes), (QStringList{u"front"_s, u"back"_s, u"pronunciation"_s}));
    QCOMPARE(boxes->boxes().at(0).toMap().value(u"title"_s).toString(), u"Front"_s);
    QCOMPARE(boxes->text(1), u"to speak"_s);
    // An index past the three boxes gives an empty string.
    QCOMPARE(boxes->text(7), QString());
    // A key without a known title is shown as the key itself.
    QCOMPARE(FixCardBoxesModel::title(u"mystery"_s), u"mystery"_s);
  }

  void keystrokesWithinThePauseSendOnePatchPerField() {
    auto boxes = boxesOf(u"note-1"_s);
    QTRY_COMPARE(boxes->boxes().size(), 3);
    // Five edits to the front within one pause, then the back emptied: only two PATCHes go out,
    // one per field, each with its last text.
    for (const QString& text : {u"h"_s, u"ha"_s, u"hab"_s, u"habl"_s, u"habla"_s}) boxes->edit(0, text);
    boxes->edit(1, u""_s);
    // The status reads Saving… as soon as an edit waits, before anything is sent.
    QCOMPARE(boxes->status(), u"Saving\u2026"_s);
    settleEvents();
    QVERIFY(bodies("PATCH").empty());
    boxes->endPauses();
    QTRY_COMPARE(boxes->status(), u"Saved"_s);
    const auto sent = bodies("PATCH");
    QCOMPARE(sent.size(), 2u);
    QCOMPARE(front(), "habla");
    // An empty text is saved as an empty field.
    QCOMPARE(service().noteFields(DeckStoreHarness::email, "note-1")["back"], "");
    // Writes past the end and of the same text send nothing.
    boxes->edit(5, u"x"_s);
    boxes->edit(0, u"habla"_s);
    boxes->endPauses();
    settleEvents();
    QCOMPARE(bodies("PATCH").size(), 2u);
  }

  void statusKeepsEachFieldsFailureUntilThatFieldSaves() {
    auto boxes = boxesOf(u"note-1"_s);
    QTRY_COMPARE(boxes->boxes().size(), 3);
    // One use only: the front's save fails and every later PATCH succeeds.
    service().inject(Fault{.method = "PATCH", .path = notePath, .status = 500, .body = "{}", .uses = 1});
    boxes->edit(0, u"hablo"_s);
    boxes->endPauses();
    QTRY_COMPARE(boxes->status(), u"The server answered 500 Internal Server Error."_s);
    QVERIFY(boxes->statusFailed());
    boxes->edit(1, u"to talk"_s);
    // A new edit shows Saving… and clears the failed flag, but the front's failure is kept.
    QCOMPARE(boxes->status(), u"Saving\u2026"_s);
    QVERIFY(!boxes->statusFailed());
    boxes->endPauses();
    QTRY_COMPARE(bodies("PATCH").size(), 2u);
    // Saving… until the second field's answer is in, then the first field's failure again.
    QTRY_COMPARE(boxes->status(), u"The server answered 500 Internal Server Error."_s);
    QVERIFY(boxes->statusFailed());
    boxes->edit(0, u"hablé"_s);
    boxes->endPauses();
    // Once the front saves, its failure is gone and the status reads Saved.
    QTRY_COMPARE(boxes->status(), u"Saved"_s);
    QVERIFY(!boxes->statusFailed());
  }

  void keystrokeDuringASendWaitsForItsAnswer() {
    auto boxes = boxesOf(u"note-1"_s);
    QTRY_COMPARE(boxes->boxes().size(), 3);
    // Held: the first PATCH gets no answer until the test releases it.
    service().inject(Fault{.method = "PATCH", .path = notePath, .uses = 1, .held = true});
    boxes->edit(0, u"first"_s);
    boxes->endPauses();
    QTRY_COMPARE(bodies("PATCH").size(), 1u);
    boxes->edit(0, u"second"_s);
    boxes->endPauses();
    // 100 ms gives a wrongly early second PATCH time to show up in the log.
    QTest::qWait(100);
    QCOMPARE(bodies("PATCH").size(), 1u);
    service().release();
    QTRY_COMPARE(boxes->status(), u"Saved"_s);
    const auto sent = bodies("PATCH");
    QCOMPARE(sent.size(), 2u);
    // The values arrive in the order they were typed, so the later text is what the note ends
    // with.
    QCOMPARE(sent[0]["value"], "first");
    QCOMPARE(sent[1]["value"], "second");
    QCOMPARE(front(), "second");
  }

  void closingDuringAPauseStillSends() {
    auto boxes = boxesOf(u"note-1"_s);
    QTRY_COMPARE(boxes->boxes().size(), 3);
    boxes->edit(0, u"kept"_s);
    // Destroying the boxes while the hour-long pause still runs must send the waiting edit.
    boxes.reset();
    QTRY_COMPARE(front(), "kept");
  }

  void noteChangeEmptiesTheBoxesKeepsTheStatusAndSendsWhatWaits() {
    auto boxes = boxesOf(u"note-1"_s);
    QTRY_COMPARE(boxes->boxes().size(), 3);
    boxes->edit(0, u"hablas"_s);
    boxes->endPauses();
    QTRY_COMPARE(boxes->status(), u"Saved"_s);
    // The back's edit is still waiting in its pause when the note changes.
    boxes->edit(1, u"you speak"_s);
    boxes->setNoteId(u"note-2"_s);
    // The boxes empty at once, before note-2's fields have loaded.
    QVERIFY(boxes->boxes().isEmpty());
    QTRY_COMPARE(keys(*boxes), QStringList{u"text"_s});
    // The waiting edit still goes to note-1, not to the newly shown note.
    QTRY_COMPARE(service().noteFields(DeckStoreHarness::email, "note-1")["back"], "you speak");
    QTRY_COMPARE(boxes->status(), u"Saved"_s);
  }

  void newerLoadVoidsTheEarlier() {
    // Only the first note's load is held: the two loads may reach the service in either order.
    service().inject(Fault{.method = "GET", .path = "/api/v1/notes/note-1/fix", .held = true});
    auto boxes = boxesOf(u"note-1"_s);
    boxes->setNoteId(u"note-2"_s);
    QTRY_COMPARE(keys(*boxes), QStringList{u"text"_s});
    service().release();  // the earlier answer comes last
    // Room for the late note-1 answer to arrive; the boxes must still show note-2's field.
    QTest::qWait(300);
    QCOMPARE(keys(*boxes), QStringList{u"text"_s});
  }

  void failedLoadShowsNoBoxesSilently() {
    auto boxes = boxesOf(u"note-1"_s);
    QTRY_COMPARE(boxes->boxes().size(), 3);
    boxes->edit(0, u"hablamos"_s);
    boxes->endPauses();
    QTRY_COMPARE(boxes->status(), u"Saved"_s);
    // A note the service does not know: the load fails without changing the status or showing any
    // error.
    boxes->setNoteId(u"no-such-note"_s);
    QTest::qWait(200);
    QVERIFY(boxes->boxes().isEmpty());
    QCOMPARE(boxes->status(), u"Saved"_s);
  }
};

TESSALO_QT_TEST("study_reports", StudyReportsTest)
#include "study_reports_test.moc"

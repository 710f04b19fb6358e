// The review log (several days with pictures, a cloze pill, a deleted card and two devices; an
// empty deck and an empty collection; nothing matching the filter; the rings of what Tab
// reaches), and the study card's problem row signed in: the report line (open, fixed with a
// reply), the report sheet (empty, failed, sending) and the field-fix boxes (saving, saved,
// failed).
#include "collections.h"
#include "focus_round.h"
#include "kit/StoreType.h"
#include "reviewlog/ReviewLogModel.h"
#include "ShotRow.h"
#include "study/FixCardBoxesModel.h"
#include "study/ReportSheetModel.h"
#include "study/StudySession.h"

#include <QQuickItem>

namespace reviewlog_rows {

using tessalo::shots::ShotScene;
using Fault = tessalo::testing::StandIn::Fault;

const char* const log = "qrc:/Tessalo/reviewlog/ReviewLog.qml";
const char* const study = "qrc:/Tessalo/study/StudyScreen.qml";
const char* const sheet = "qrc:/Tessalo/study/ReportSheet.qml";
constexpr qint64 hourMs = 3'600'000;

// The starter collection with this morning's answers: a picture card and a cloze card from
// another device, and a card deleted since.
void openLogCollection(ShotScene& scene) {
  auto fixture = tessalo::fixtures::make(QStringLiteral("starter"));
  auto& collection = fixture->collection;
  const auto firstOf = [&collection](const char* type) {
    for (const auto& card : collection.cards) {
      if (card.note_type == QLatin1String(type)) return card.id;
    }
    return QString();
  };
  const qint64 morning = tessalo::fixtures::fixedNowMs - 2 * hourMs;
  const QString other = QStringLiteral("0000000d-0000-4000-8000-0000000000ff");
  collection.reviews.append({QStringLiteral("shot-1"), firstOf("image_occlusion"), morning, 3, 5000, other});
  QString cloze;
  for (const auto& card : collection.cards) {
    if (card.note_type == QLatin1String("cloze") && card.ordinal == 2) cloze = card.id;
  }
  collection.reviews.append({QStringLiteral("shot-3"), cloze, morning + 120'000, 2, 5000, other});
  collection.reviews.append({QStringLiteral("shot-2"), QStringLiteral("0000dead-0000-4000-8000-000000000001"),
                             morning + 60'000, 1, 5000, collection.deviceID});
  tessalo::fixtures::nameAnswersAsTheEngine(*fixture);
  tessalo::fixtures::write(*fixture, scene.store.services().storage.folder);
  scene.store.openLocal();
}

std::function<void(ShotScene&)> logOf(bool custom, bool newDeck = false) {
  return [custom, newDeck](ShotScene& scene) {
    if (custom) openLogCollection(scene);
    tessalo::CurrentStore::use(&scene.store);
    scene.properties.insert(QStringLiteral("width"), 860);
    scene.properties.insert(QStringLiteral("height"), 640);
    if (newDeck) {
      scene.properties.insert(QStringLiteral("scope"), QStringLiteral("deck"));
      scene.properties.insert(QStringLiteral("deckId"), scene.store.addDeck(QStringLiteral("Greek"), std::nullopt)->id);
    }
  };
}

tessalo::ReviewLogModel* logModel(QObject* root) { return root->property("model").value<tessalo::ReviewLogModel*>(); }

std::function<void(QObject*, ShotScene&)> filtered(int filter) {
  return [filter](QObject* root, ShotScene&) {
    tessalo::shots::waitFor([root] { return logModel(root)->reloads() > 0; });
    logModel(root)->setFilter(filter);
  };
}

// The keyboard from where the log starts it, round every stop: the filters and the newest answer.
void tabbedRound(QObject* root, ShotScene&) {
  tessalo::shots::waitFor([root] { return logModel(root)->reloads() > 0; });
  QMetaObject::invokeMethod(root, "focusStart");
  tessalo::shots::tabRound(root);
}

// Signed in, fixes open, the Capitals deck's cards in notes of their own, each with the report
// given.
std::function<void(tessalo::testing::StandIn&)> fixable(nlohmann::json report) {
  return [report](tessalo::testing::StandIn& service) {
    const std::string email = "ada@example.com";
    auto collection = service.collection(email);
    collection["can_fix"] = true;
    const std::string capitals = collection["decks"][0]["id"];
    for (auto& card : collection["cards"]) {
      if (card["deck_id"] != capitals) continue;
      const std::string id = card["id"];
      card["note_id"] = "note-" + id;
      service.setNoteFields(email, "note-" + id, {{"front", card["front"]}, {"back", card["back"]}});
      if (!report.is_null()) card["report"] = report;
    }
    service.setCollection(email, collection);
  };
}

void openCapitals(ShotScene& scene) {
  tessalo::CurrentStore::use(&scene.store);
  scene.properties.insert(QStringLiteral("store"), QVariant::fromValue(&scene.store));
  scene.properties.insert(QStringLiteral("deckId"), scene.store.decks().first().id);
  scene.properties.insert(QStringLiteral("width"), 1000);
  scene.properties.insert(QStringLiteral("height"), 900);
}

// Delegates of views and repeaters are items of the scene, not always children of the root object.
QObject* itemNamed(QObject* root, const QString& name) {
  if (auto* found = root->findChild<QObject*>(name)) return found;
  QList<QQuickItem*> pending;
  if (auto* item = qobject_cast<QQuickItem*>(root)) pending.append(item);
  while (!pending.isEmpty()) {
    QQuickItem* item = pending.takeFirst();
    if (item->objectName() == name) return item;
    pending.append(item->childItems());
  }
  return nullptr;
}

tessalo::FixCardBoxesModel* fixes(QObject* root) {
  auto* boxes = root->findChild<tessalo::FixCardBoxesModel*>();
  tessalo::shots::waitFor([boxes] { return !boxes->boxes().isEmpty(); });
  return boxes;
}

// "saving": a box edited and still in its pause; "saved"; "failed": the service refuses.
std::function<void(QObject*, ShotScene&)> fixed(const char* outcome) {
  const QString kind = QString::fromLatin1(outcome);
  return [kind](QObject* root, ShotScene& scene) {
    auto* boxes = fixes(root);
    if (kind == QLatin1String("failed")) {
      scene.service->inject(Fault{.method = "PATCH", .path = "/api/v1/notes/*/fix", .status = 500, .body = "{}"});
    }
    // Typed into the box, as a user would: the box tells the model.
    QObject* back = nullptr;
    tessalo::shots::waitFor([root, &back] { return (back = itemNamed(root, QStringLiteral("walk.fix.back"))) != nullptr; });
    if (back == nullptr) return;
    back->setProperty("text", boxes->text(1) + QStringLiteral(", the capital"));
    if (kind == QLatin1String("saving")) return;
    boxes->endPauses();
    tessalo::shots::waitFor([boxes] { return boxes->status() != QStringLiteral("Saving\u2026"); });
  };
}

void sheetOf(ShotScene& scene) {
  auto* row = new tessalo::ReportRowModel(scene.owner);
  row->setStore(&scene.store);
  row->setCardId(scene.store.decks().isEmpty() ? QString() : scene.store.cardsIn(scene.store.decks().first()).first().id);
  scene.properties.insert(QStringLiteral("row"), QVariant::fromValue(row));
}

// "error": the service answers 500; "sending": it has not answered yet.
std::function<void(QObject*, ShotScene&)> sent(const char* outcome) {
  const QString kind = QString::fromLatin1(outcome);
  return [kind](QObject* root, ShotScene& scene) {
    auto* report = root->property("model").value<tessalo::ReportSheetModel*>();
    report->setMessage(QStringLiteral("The capital is spelled wrong on the back."));
    scene.service->inject(kind == QLatin1String("error")
                              ? Fault{.method = "POST", .path = "/api/v1/reports", .status = 500, .body = "{}"}
                              : Fault{.method = "POST", .path = "/api/v1/reports", .delay = std::chrono::seconds(60)});
    report->send();
    if (kind == QLatin1String("error")) tessalo::shots::waitFor([report] { return !report->sending(); });
  };
}

const nlohmann::json openReport = {{"status", "open"}, {"words", "Waiting for a look"}, {"message", "Typo"}};
const nlohmann::json fixedReport = {{"status", "fixed"},
                                    {"words", "Fixed in the deck"},
                                    {"message", "Typo"},
                                    {"reply", "Thanks, the spelling is corrected."}};

const tessalo::shots::ShotRegistrar rows{{
    {.screen = "reviewlog", .state = "days", .qml = log, .setup = logOf(true)},
    {.screen = "reviewlog", .state = "empty-deck", .qml = log, .setup = logOf(false, true)},
    {.screen = "reviewlog", .state = "empty", .fixture = "empty", .qml = log, .setup = logOf(false)},
    {.screen = "reviewlog", .state = "nothing", .qml = log, .setup = logOf(false), .ready = filtered(4)},
    {.screen = "reviewlog", .state = "focus", .qml = log, .setup = logOf(true), .ready = tabbedRound},
    {.screen = "study", .state = "report-open", .qml = study, .signedIn = true, .prepareService = fixable(openReport),
     .setup = openCapitals, .ready = [](QObject* root, ShotScene&) { fixes(root); }},
    {.screen = "study", .state = "report-fixed", .qml = study, .signedIn = true, .prepareService = fixable(fixedReport),
     .setup = openCapitals, .ready = [](QObject* root, ShotScene&) { fixes(root); }},
    {.screen = "study", .state = "fix-saving", .qml = study, .signedIn = true, .prepareService = fixable(nullptr),
     .setup = openCapitals, .ready = fixed("saving")},
    {.screen = "study", .state = "fix-saved", .qml = study, .signedIn = true, .prepareService = fixable(nullptr),
     .setup = openCapitals, .ready = fixed("saved")},
    {.screen = "study", .state = "fix-failed", .qml = study, .signedIn = true, .prepareService = fixable(nullptr),
     .setup = openCapitals, .ready = fixed("failed")},
    {.screen = "report", .state = "sheet", .qml = sheet, .signedIn = true, .setup = sheetOf},
    {.screen = "report", .state = "sheet-error", .qml = sheet, .signedIn = true, .setup = sheetOf, .ready = sent("error")},
    {.screen = "report", .state = "sheet-sending", .qml = sheet, .signedIn = true, .setup = sheetOf,
     .ready = sent("sending")},
}};

}  // namespace reviewlog_rows

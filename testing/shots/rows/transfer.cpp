// Anki import and export: the import sheet signed out and in each phase of an import (the chosen
// file previewed, with a problem, finished well and failed), the About pane's "Export everything"
// row idle and busy, the question before a file is replaced, and the alert of a failed export.
#include "ShotRow.h"

#include "kit/StoreType.h"
#include "tests/Await.h"
#include "transfer/ExportFlowModel.h"
#include "transfer/ImportViewModel.h"

#include <QDir>
#include <QFile>

#include <chrono>

#include "build_paths.h"

namespace transfer_rows {

using tessalo::AnkiImport;
using tessalo::ImportViewModel;
using tessalo::shots::ShotScene;
using Script = tessalo::testing::StandIn::ImportScript;
using namespace std::chrono_literals;

// The QML each row loads: the import rows use the import sheet, and the export rows use the Export
// everything row on its own.
const char* importView = "qrc:/Tessalo/transfer/ImportView.qml";
const char* exportRow = "qrc:/Tessalo/transfer/ExportEverythingRow.qml";

// The sheet is given no store property. The store reaches the view only through CurrentStore::use,
// so this must run in setup, before the QML is loaded. Every sheet row uses the same 600 by 600
// size.
void sheet(ShotScene& scene) {
  tessalo::CurrentStore::use(&scene.store);
  scene.properties.insert(QStringLiteral("width"), 600);
  scene.properties.insert(QStringLiteral("height"), 600);
}

// The row alone; taller when its alert is drawn over it.
void row(ShotScene& scene, int height = 0) {
  // A height of 0, the default, sets no height at all. The replace and alert rows pass 360 so
  // there is room for the alert drawn over the row.
  tessalo::CurrentStore::use(&scene.store);
  scene.properties.insert(QStringLiteral("width"), 640);
  if (height > 0) scene.properties.insert(QStringLiteral("height"), height);
}

// Reads the root's "model" property as an ImportViewModel. It returns null when that property is
// missing or holds something else, which lets every caller give up early instead of dereferencing
// it.
std::shared_ptr<AnkiImport> importer(QObject* root) {
  auto* view = root->property("model").value<ImportViewModel*>();
  return view ? view->model() : nullptr;
}

// Waits for the sheet's first check, then chooses a file of the test folder.
void choose(QObject* root, ShotScene& scene, const QString& path) {
  // Without a model nothing is chosen, and the shot shows the sheet as it stands.
  const auto model = importer(root);
  if (!model) return;
  // The file is chosen only after the phase has left checking, so the sheet's first check cannot
  // overtake the choice. The chosen file's future is then awaited to its end.
  tessalo::shots::waitFor([&] { return model->phase().kind != AnkiImport::Phase::Kind::checking; });
  tessalo::test::await(model->choose(path, &scene.store));
}

// Packages come from the build's core test data folder, under its anki subfolder.
QString package(const char* name) {
  return QString::fromUtf8(tessalo_core_test_data) + QStringLiteral("/anki/") + QLatin1String(name);
}

// A file in the shot's Downloads folder, under the name a user would have chosen.
QString placed(ShotScene&, const QString& name, const QByteArray& bytes) {
  // The folder is created if it is missing. If the file cannot be opened, nothing is written, but
  // the name is still returned. The bytes keep no trace of their source: for example, legacy.apkg
  // is shown as "Spanish Verbs.apkg".
  const QString folder = QDir::homePath() + QStringLiteral("/Downloads");
  QDir().mkpath(folder);
  QFile file(folder + u'/' + name);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  return file.fileName();
}

// A file that cannot be read gives an empty array, so placed then writes a file of zero bytes.
QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Chooses the small package and sends it, then waits until the phase is reached.
std::function<void(QObject*, ShotScene&)> sendUntil(AnkiImport::Phase::Kind kind) {
  return [kind](QObject* root, ShotScene& scene) {
    choose(root, scene, placed(scene, QStringLiteral("Spanish Verbs.apkg"), bytesOf(package("legacy.apkg"))));
    const auto model = importer(root);
    if (!model) return;
    model->send(&scene.store);
    tessalo::shots::waitFor([&] { return model->phase().kind == kind; });
  };
}

// The counts a scripted import reports. There is always one deck and no reviews or seeds, while
// notes, cards and matched vary; for example, finished reports 1204, 2408 and 12.
nlohmann::json counts(int notes, int cards, int matched) {
  return {{"deck_count", 1}, {"note_count", notes}, {"card_count", cards},
          {"review_count", 0}, {"seed_count", 0}, {"matched_count", matched}};
}

const tessalo::shots::ShotRegistrar rows{{
    {.screen = "import", .state = "signed-out", .fixture = "starter", .qml = importView,
     .setup = [](ShotScene& scene) { sheet(scene); }},
    {.screen = "import", .state = "checking", .fixture = "starter", .qml = importView, .signedIn = true,
     .prepareService =
         [](tessalo::testing::StandIn& service) {
           // Delaying the sheet's first GET by 60 seconds keeps the phase at checking while the
           // shot is taken.
           service.inject({.method = "GET", .path = "/api/v1/imports", .delay = 60s});
         },
     .setup = [](ShotScene& scene) { sheet(scene); }},
    {.screen = "import", .state = "ready", .fixture = "starter", .qml = importView, .signedIn = true,
     .setup = [](ShotScene& scene) { sheet(scene); },
     .ready =
         [](QObject* root, ShotScene&) {
           const auto model = importer(root);
           // The model is checked inside the wait, since importer can return null until the view
           // has set its model.
           tessalo::shots::waitFor([&] { return model && model->phase().kind == AnkiImport::Phase::Kind::ready; });
         }},
    {.screen = "import", .state = "previewed", .fixture = "starter", .qml = importView, .signedIn = true,
     .setup = [](ShotScene& scene) { sheet(scene); },
     .ready =
         [](QObject* root, ShotScene& scene) {
           // The legacy package under the name a user would give it, left in the previewed phase
           // once choose returns.
           choose(root, scene, placed(scene, QStringLiteral("Spanish Verbs.apkg"), bytesOf(package("legacy.apkg"))));
         }},
    {.screen = "import", .state = "problem", .fixture = "starter", .qml = importView, .signedIn = true,
     .setup = [](ShotScene& scene) { sheet(scene); },
     .ready =
         [](QObject* root, ShotScene& scene) {
           // A plain text file chosen as though it were a package; the result of that choice is
           // what this row shows as its problem state.
           choose(root, scene, placed(scene, QStringLiteral("Shopping list.txt"), "eggs, milk, bread\n"));
         }},
    {.screen = "import", .state = "sending", .fixture = "starter", .qml = importView, .signedIn = true,
     .prepareService =
         [](tessalo::testing::StandIn& service) {
           // The upload's POST is held for 60 seconds, so sendUntil finds the phase at sending and
           // the shot is taken there.
           service.inject({.method = "POST", .path = "/api/v1/imports", .delay = 60s});
         },
     .setup = [](ShotScene& scene) { sheet(scene); },
     .ready = sendUntil(AnkiImport::Phase::Kind::sending)},
    {.screen = "import", .state = "waiting", .fixture = "starter", .qml = importView, .signedIn = true,
     .prepareService =
         [](tessalo::testing::StandIn& service) {
           // The import is scripted to report queued, then reading three times; sendUntil stops at
           // the first waiting phase.
           service.scriptImports({.statuses = {"queued", "reading", "reading", "reading"}});
         },
     .setup = [](ShotScene& scene) { sheet(scene); },
     .ready = sendUntil(AnkiImport::Phase::Kind::waiting)},
    {.screen = "import", .state = "unreachable", .fixture = "starter", .qml = importView, .signedIn = true,
     .prepareService =
         [](tessalo::testing::StandIn& service) {
           // With the import check dropped and status 0, no answer ever arrives, and the wait
           // below holds until the phase turns unreachable.
           service.inject({.method = "GET", .path = "/api/v1/imports", .status = 0, .drop = true});
         },
     .setup = [](ShotScene& scene) { sheet(scene); },
     .ready =
         [](QObject* root, ShotScene&) {
           const auto model = importer(root);
           tessalo::shots::waitFor([&] { return model && model->phase().kind == AnkiImport::Phase::Kind::unreachable; });
         }},
    {.screen = "import", .state = "finished", .fixture = "starter", .qml = importView, .signedIn = true,
     .prepareService =
         [](tessalo::testing::StandIn& service) {
           // A single done status, so the import reaches finished with these counts.
           service.scriptImports({.statuses = {"done"}, .counts = counts(1204, 2408, 12)});
         },
     .setup = [](ShotScene& scene) { sheet(scene); },
     .ready = sendUntil(AnkiImport::Phase::Kind::finished)},
    {.screen = "import", .state = "failed", .fixture = "starter", .qml = importView, .signedIn = true,
     .prepareService =
         [](tessalo::testing::StandIn& service) {
           // A failed status with a message still ends in the finished phase kind, which is why
           // this row waits for finished, the same as the successful import.
           service.scriptImports({.statuses = {"failed"},
                                  .message = "That package was made by a version of Anki the server cannot read yet.",
                                  .counts = counts(0, 0, 0)});
         },
     .setup = [](ShotScene& scene) { sheet(scene); },
     .ready = sendUntil(AnkiImport::Phase::Kind::finished)},
    {.screen = "export", .state = "row", .fixture = "starter", .qml = exportRow,
     .setup = [](ShotScene& scene) { row(scene); }},
    {.screen = "export", .state = "row-signed-in", .fixture = "starter", .qml = exportRow, .signedIn = true,
     .setup = [](ShotScene& scene) { row(scene); }},
    {.screen = "export", .state = "row-busy", .fixture = "starter", .qml = exportRow, .signedIn = true,
     .prepareService =
         [](tessalo::testing::StandIn& service) {
           // The export download is held for 60 seconds, so the click below leaves the row busy.
           service.inject({.method = "GET", .path = "/api/v1/export.apkg", .delay = 60s});
         },
     .setup = [](ShotScene& scene) { row(scene); },
     .ready =
         [](QObject* root, ShotScene&) {
           // The button is found by object name, and its clicked signal is invoked directly. If
           // the button is missing, nothing is clicked and the row stays idle.
           if (QObject* button = root->findChild<QObject*>(QStringLiteral("walk.exportEverything"))) {
             QMetaObject::invokeMethod(button, "clicked");
           }
         }},
    {.screen = "export", .state = "replace", .fixture = "starter", .qml = exportRow,
     .setup = [](ShotScene& scene) { row(scene, 360); },
     .ready =
         [](QObject* root, ShotScene& scene) {
           // Signed out, unlike the other export rows. The older export already sits at the path
           // saved to below, so saving there raises the replace question.
           const QString taken = placed(scene, QStringLiteral("Tessalo.apkg"), "an older export");
           if (QObject* button = root->findChild<QObject*>(QStringLiteral("walk.exportEverything"))) {
             QMetaObject::invokeMethod(button, "clicked");
           }
           // The file dialog's answer, as the flow takes it.
           auto* flow = root->findChild<tessalo::ExportFlowModel*>();
           // The null check comes after the wait. The wait ends once the flow has reached
           // choosing, the point where the dialog is waiting for a path.
           tessalo::shots::waitFor([&] { return flow && flow->choosing(); });
           if (!flow) return;
           // The dialog is closed by hand and its answer is given straight to save, as though the
           // user had picked the existing file.
           if (QObject* dialog = root->findChild<QObject*>(QStringLiteral("exportDialog"))) QMetaObject::invokeMethod(dialog, "close");
           flow->save(QUrl::fromLocalFile(taken));
           tessalo::shots::waitFor([&] {
             QObject* alert = root->findChild<QObject*>(QStringLiteral("replaceExportAlert"));
             return alert && alert->property("visible").toBool();
           });
         }},
    {.screen = "export", .state = "alert", .fixture = "starter", .qml = exportRow, .signedIn = true,
     .prepareService =
         [](tessalo::testing::StandIn& service) {
           // With the export request dropped and status 0, the click ends in the export alert, and
           // the row waits until that alert is visible.
           service.inject({.method = "GET", .path = "/api/v1/export.apkg", .status = 0, .drop = true});
         },
     .setup = [](ShotScene& scene) { row(scene, 360); },
     .ready =
         [](QObject* root, ShotScene&) {
           if (QObject* button = root->findChild<QObject*>(QStringLiteral("walk.exportEverything"))) {
             QMetaObject::invokeMethod(button, "clicked");
           }
           tessalo::shots::waitFor([&] {
             QObject* alert = root->findChild<QObject*>(QStringLiteral("exportAlert"));
             return alert && alert->property("visible").toBool();
           });
         }},
}};

}  // namespace transfer_rows

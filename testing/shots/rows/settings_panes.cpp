// The Sync pane signed out and in, in each state of syncing, and the About pane with the updater
// off, checking, and offering an update this copy can and cannot install.
#include "collections.h"
#include "kit/StoreType.h"
#include "ShotRow.h"
#include "tests/Await.h"
#include "updates/UpdateControls.h"

#include <QQmlComponent>
#include <QTimeZone>

namespace settings_panes_rows {

using tessalo::UpdateControls;
using tessalo::shots::ShotScene;

// Builds the shot rows for the Sync and About panes, each shown inside one host page. Each row's
// setup fills the scene's properties with the pane's URL, its own properties (always including the
// store), and a width and height for the host to use. Sync rows shape the service first, by
// injecting failures or dropped requests, and then sync or reload so the pane reads the store's
// resulting state. About rows hand the pane either the empty updater or a ShownControls whose
// fields the row's fill function sets before the pane is built.
const char* host = "qrc:/shots/SettingsPaneHost.qml";

// An updater as a row wants it; it never checks or installs.
class ShownControls final : public UpdateControls {
 public:
  using UpdateControls::UpdateControls;
  // Each getter returns a public field, so a row's fill function fixes what the pane reads just by
  // assigning.
  QString statusLine() const override { return line; }
  bool updaterRuns() const override { return true; }
  // Always three hours before the shots' fixed clock: 3 × 3,600,000 = 10,800,000 ms earlier.
  std::optional<QDateTime> lastChecked() const override {
    return QDateTime::fromMSecsSinceEpoch(tessalo::fixtures::fixedNowMs - 3 * 3'600'000, QTimeZone::utc());
  }
  bool checking() const override { return busy; }
  std::optional<QString> offeredVersion() const override { return offered; }
  bool canUpdate() const override { return installable; }
  // A notes link exists only while a version is offered, so rows with nothing offered show no
  // link.
  std::optional<QUrl> notesURL() const override {
    if (!offered) return std::nullopt;
    return QUrl(QStringLiteral("https://tessalo.example/release-notes/Tessalo-2.0.html"));
  }
  QString runningDisplayVersion() const override { return QStringLiteral("v1.4"); }
  // Empty, so pressing check or install in a shot changes nothing.
  void checkQuietly() override {}
  void install() override {}
  bool automaticallyChecksForUpdates() const override { return true; }
  void setAutomaticallyChecksForUpdates(bool) override {}
  bool downloadsAutomatically() const override { return false; }
  void setDownloadsAutomatically(bool) override {}

  // The defaults are idle, nothing offered and installable, so the "offered" row only needs to set
  // a version.
  QString line = QStringLiteral("Running v1.4.");
  bool busy = false;
  std::optional<QString> offered;
  bool installable = true;
};

// Height comes before width, so syncPane's 620 is a height and about's width goes last. The store
// is set as the current store and also passed in the pane's own properties.
void pane(ShotScene& scene, const char* qml, QVariantMap properties = {}, int height = 760, int width = 640) {
  tessalo::CurrentStore::use(&scene.store);
  properties.insert(QStringLiteral("store"), QVariant::fromValue(&scene.store));
  scene.properties.insert(QStringLiteral("pane"), QUrl(QString::fromLatin1(qml)));
  scene.properties.insert(QStringLiteral("paneProperties"), properties);
  scene.properties.insert(QStringLiteral("width"), width);
  scene.properties.insert(QStringLiteral("height"), height);
}

void syncPane(ShotScene& scene) { pane(scene, "qrc:/Tessalo/settings/SyncPane.qml", {}, 620); }

// Failures are swallowed so that rows whose sync is meant to fail, such as the 401 one, still go
// on to build the pane.
void syncOnce(ShotScene& scene) {
  try {
    tessalo::test::await(scene.store.sync());
  } catch (const std::exception&) {
  }
}

// A card whose answer fails is not counted and the next one is tried, so fewer than two are
// answered only when the cards run out.
void answerTwo(ShotScene& scene) {
  const auto cards = scene.store.cards();
  int answered = 0;
  for (auto card = cards.cbegin(); card != cards.cend() && answered < 2; ++card) {
    answered += scene.store.answer(card.key(), 3, 4) ? 1 : 0;
  }
}

// The pane with the "Export everything" row the settings page hands it.
std::function<void(ShotScene&)> about(std::function<void(ShownControls&)> fill, int width = 640) {
  return [fill, width](ShotScene& scene) {
    // With no fill function the pane gets the empty updater, which the updater-off and narrow rows
    // show.
    UpdateControls* controls = &UpdateControls::none();
    if (fill) {
      auto* shown = new ShownControls(scene.owner);
      fill(*shown);
      controls = shown;
    }
    // Passed to the pane as a component for it to create, parented to the scene's owner like the
    // controls.
    auto* exportRow =
        new QQmlComponent(&scene.engine, QUrl(QStringLiteral("qrc:/Tessalo/transfer/ExportEverythingRow.qml")), scene.owner);
    pane(scene, "qrc:/Tessalo/settings/AboutPane.qml",
         {{QStringLiteral("updates"), QVariant::fromValue(controls)},
          {QStringLiteral("exportRow"), QVariant::fromValue(exportRow)}},
         820, width);
  };
}

// The service's answers to syncing: what the Status card reads.
void failSyncs(tessalo::testing::StandIn& service, int uses) {
  // Only the first `uses` sync requests fail; not-synced uses 1.
  service.inject({.method = "POST", .path = "/api/v1/sync", .status = 500, .body = "{}", .uses = uses});
}

const tessalo::shots::ShotRegistrar rows{{
    {.screen = "settings-sync", .state = "signed-out", .fixture = "starter", .qml = host, .setup = syncPane},
    // Signed in, and the first sync has not gone through yet.
    {.screen = "settings-sync", .state = "not-synced", .fixture = "starter", .qml = host, .signedIn = true,
     .prepareService = [](tessalo::testing::StandIn& service) { failSyncs(service, 1); }, .setup = syncPane},
    {.screen = "settings-sync", .state = "up-to-date", .fixture = "starter", .qml = host, .signedIn = true,
     .setup =
         [](ShotScene& scene) {
           syncOnce(scene);
           syncPane(scene);
         }},
    // Two answers given, and the service out of reach when the collection is opened again: the
    // copy on disk with its notice.
    {.screen = "settings-sync", .state = "offline-waiting", .fixture = "starter", .qml = host, .signedIn = true,
     .setup =
         [](ShotScene& scene) {
           // Both requests are dropped before anything is saved, so the reload cannot reach the
           // service.
           scene.service->inject({.method = "GET", .path = "/api/v1/collection", .drop = true});
           scene.service->inject({.method = "POST", .path = "/api/v1/sync", .drop = true});
           answerTwo(scene);
           // Flushed first so that the reload finds the two answers in the copy on disk.
           scene.store.flushSaves();
           try {
             tessalo::test::await(scene.store.load());
           } catch (const std::exception&) {
           }
           syncPane(scene);
         }},
    {.screen = "settings-sync", .state = "expired", .fixture = "starter", .qml = host, .signedIn = true,
     .setup =
         [](ShotScene& scene) {
           // Injected before the sync so that its one request gets the 401.
           scene.service->inject({.method = "POST", .path = "/api/v1/sync", .status = 401});
           syncOnce(scene);
           syncPane(scene);
         }},
    {.screen = "settings-about", .state = "updater-off", .fixture = "empty", .qml = host, .setup = about({})},
    {.screen = "settings-about", .state = "narrow", .fixture = "empty", .qml = host, .setup = about({}, 380)},
    {.screen = "settings-about", .state = "checking", .fixture = "empty", .qml = host,
     .setup = about([](ShownControls& controls) {
       // The status line is set along with busy, since statusLine reads only the line field.
       controls.busy = true;
       controls.line = QStringLiteral("Checking\u2026");
     })},
    {.screen = "settings-about", .state = "offered", .fixture = "empty", .qml = host,
     .setup = about([](ShownControls& controls) { controls.offered = QStringLiteral("2.0"); })},
    {.screen = "settings-about", .state = "offered-cannot-install", .fixture = "empty", .qml = host,
     .setup = about([](ShownControls& controls) {
       controls.offered = QStringLiteral("2.0");
       controls.installable = false;
     })},
}};

}  // namespace settings_panes_rows

// The application shell's root view: loading, the two failures, the welcome screen and the
// settings page in place of the collection; and the question before quitting with unsaved answers.
#include "app/QuitGuard.h"
#include "app/RootModel.h"
#include "foundation/JsonCoding.h"
#include "ShotRow.h"
#include "tests/MemoryKeychain.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

namespace shell_rows {

using namespace tessalo;
using shots::ShotScene;

// What one root view needs beyond the store: settings in a folder of its own and the page state.
struct RootParts : QObject {
  explicit RootParts(QObject* owner) : QObject(owner) {}
  QTemporaryDir folder;
  Preferences preferences{
      std::make_unique<QSettings>(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat)};
  SettingsWindowState settings;
};

void showRoot(ShotScene& scene, Store& store, bool settingsPresented = false) {
  auto* parts = new RootParts(scene.owner);
  parts->settings.setPresented(settingsPresented);
  auto* model = new RootModel(store, parts->preferences, parts->settings, scene.owner);
  scene.properties.insert(QStringLiteral("model"), QVariant::fromValue(model));
}

// A signed-in store still waiting for its first load: its service takes the request and never answers.
struct WaitingStore : QObject {
  explicit WaitingStore(ShotScene& scene) : QObject(scene.owner), keychain(*scene.store.services().storage.recorder) {
    silent.listen(QHostAddress::LocalHost);
    const QUrl address(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    const Server::Credentials credentials{address, QStringLiteral("device"),
                                          QStringLiteral("token"), QStringLiteral("ada@example.com")};
    keychain.items.insert(QStringLiteral("current"), json::encode(credentials));
    StoreServices services = scene.store.services();
    services.keychain = &keychain;
    store = std::make_unique<Store>(services);
  }
  QTcpServer silent;
  test::MemoryKeychain keychain;
  std::unique_ptr<Store> store;
};

// The root view loads the collection again when it opens; the failure it shows is that load's.
void failedLoad(QObject*, ShotScene& scene) {
  shots::waitFor([&scene] { return scene.store.phase() == Store::Phase::failed; });
}

testing::StandIn::Fault failing(int status, const char* body) {
  return {.method = "GET", .path = "/api/v1/collection", .status = status, .body = body};
}

// Quitting after the collection file could no longer be written (a folder stands in its place):
// two answers and a deck renamed are only in memory when the question comes.
void unsavedQuit(ShotScene& scene) {
  Store& store = scene.store;
  store.flushSaves();
  const QString file = store.services().storage.path(QLatin1String(LocalCollection::fileName));
  QFile::remove(file);
  QDir().mkpath(file);
  const auto cards = store.cards();
  store.answer(cards.first().id, 3, 4);
  store.answer(cards.last().id, 3, 4);
  store.updateDeck(store.decks().first().id, QStringLiteral("Spanish verbs"), std::nullopt);
  auto* guard = new QuitGuard(store, [] {}, scene.owner);
  guard->quit();
  scene.properties.insert(QStringLiteral("guard"), QVariant::fromValue(guard));
}

const shots::ShotRegistrar rows{{
    {.screen = "root", .state = "loading", .fixture = "empty", .qml = "qrc:/Tessalo/app/RootView.qml",
     .setup = [](ShotScene& scene) { showRoot(scene, *(new WaitingStore(scene))->store); }},
    {.screen = "root", .state = "failed", .fixture = "empty", .qml = "qrc:/Tessalo/app/RootView.qml",
     .signedIn = true,
     .prepareService = [](testing::StandIn& service) {
       service.inject(failing(503, R"({"error":"The service is down for maintenance."})"));
     },
     .setup = [](ShotScene& scene) { showRoot(scene, scene.store); }, .ready = failedLoad},
    {.screen = "root", .state = "failed-expired", .fixture = "empty", .qml = "qrc:/Tessalo/app/RootView.qml",
     .signedIn = true,
     .prepareService = [](testing::StandIn& service) { service.inject(failing(401, R"({"error":"unauthorized"})")); },
     .setup = [](ShotScene& scene) { showRoot(scene, scene.store); }, .ready = failedLoad},
    {.screen = "root", .state = "welcome", .fixture = "empty", .qml = "qrc:/Tessalo/app/RootView.qml",
     .setup = [](ShotScene& scene) { showRoot(scene, scene.store); }},
    {.screen = "root", .state = "settings", .fixture = "starter", .qml = "qrc:/Tessalo/app/RootView.qml",
     .setup = [](ShotScene& scene) { showRoot(scene, scene.store, true); }},
    {.screen = "quit", .state = "unsaved", .fixture = "starter", .qml = "qrc:/Tessalo/app/QuitAlert.qml",
     .setup = unsavedQuit},
}};

}  // namespace shell_rows

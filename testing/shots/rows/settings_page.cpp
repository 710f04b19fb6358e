// The settings page: General and Scheduling in their states, signed out and in, each pane's help
// sheet, "Saved" just after a change, the page at its smallest, and the rings of every control Tab
// reaches on General and on Sync, whose sentence holds a link.
#include "ShotRow.h"

#include "collections.h"
#include "focus_round.h"
#include "navigation/SettingsWindow.h"
#include "settings/SettingsPageModel.h"

#include <QTimeZone>

namespace settings_page_rows {

using namespace tessalo;
using shots::ShotScene;

const char* const page = "qrc:/shots/SettingsPageHost.qml";

struct PageLook {
  SettingsPane pane = SettingsPane::general;
  std::optional<SettingsPane> help;
  bool saved = false;
  int width = 980;
  int height = 680;
};

QDateTime shotsNow() { return QDateTime::fromMSecsSinceEpoch(fixtures::fixedNowMs, QTimeZone::utc()); }

// "Saved" shows for a moment after a change: on the shots' clock that moment never passes.
void stillSaved(QObject* root, ShotScene&) {
  auto* model = root->findChild<SettingsPageModel*>();
  if (model == nullptr) return;
  model->now = shotsNow;
  model->tick();
}

// The page over the row's store, with a state of its own rather than the application's.
std::function<void(ShotScene&)> showPage(PageLook look, std::function<void(Store&)> prepare = {}) {
  return [look, prepare](ShotScene& scene) {
    if (prepare) prepare(scene.store);
    auto* state = new SettingsWindowState({}, scene.owner);
    state->setPane(look.pane);
    state->setPresented(true);
    state->setHelp(look.help);
    if (look.saved) state->setSavedAt(shotsNow());
    scene.properties.insert(QStringLiteral("store"), QVariant::fromValue(&scene.store));
    scene.properties.insert(QStringLiteral("state"), QVariant::fromValue(state));
    scene.properties.insert(QStringLiteral("width"), look.width);
    scene.properties.insert(QStringLiteral("height"), look.height);
  };
}

// Enough answers for a fit: the starter collection holds fewer than 400, so more are written
// into its file, an hour apart before the shots' clock, and the collection is opened again.
void enoughToFit(Store& store) {
  const Storage storage = store.services().storage;
  LocalCollection collection = LocalCollection::open(storage, fixtures::fixedNowMs).first;
  const qint64 missing = Store::fitMinimum + 10 - qint64(collection.reviews.size());
  for (qint64 i = 0; i < missing && !collection.cards.isEmpty(); ++i) {
    const auto& card = collection.cards[int(i % collection.cards.size())];
    const QString id = QStringLiteral("00000003-0000-4000-8000-%1").arg(0x90000 + i, 12, 16, QLatin1Char('0'));
    collection.reviews.append(Server::Review{id, card.id,
                                             fixtures::fixedNowMs - (missing - i) * 3'600'000,
                                             quint8(i % 7 == 0 ? 1 : 3), 4000, collection.deviceID});
  }
  collection.save(storage);
  store.load();
}

void fitToTheEnd(Store& store) {
  enoughToFit(store);
  store.fitIfDue(true);
  shots::waitFor([&store] { return !store.fitting(); });
}

shots::ShotRow at(const char* state, PageLook look, const char* fixture = "starter", bool signedIn = false,
           std::function<void(Store&)> prepare = {}) {
  return {.screen = "settings", .state = state, .fixture = fixture, .qml = page, .signedIn = signedIn,
          .setup = showPage(look, std::move(prepare)), .ready = look.saved ? stillSaved : nullptr};
}

using Pane = SettingsPane;

PageLook on(Pane pane, std::optional<Pane> help = std::nullopt, bool saved = false, int width = 980, int height = 680) {
  PageLook look;
  look.pane = pane;
  look.help = help;
  look.saved = saved;
  look.width = width;
  look.height = height;
  return look;
}

const shots::ShotRegistrar rows{{
    at("general", on(Pane::general)),
    at("general-signed-in", on(Pane::general), "starter", true),
    at("general-saved", on(Pane::general, std::nullopt, true)),
    at("general-narrow", on(Pane::general, std::nullopt, false, 780, 540)),
    at("scheduling-new", on(Pane::scheduling), "empty"),
    at("scheduling-ready", on(Pane::scheduling), "starter", false, enoughToFit),
    at("scheduling-tuned", on(Pane::scheduling), "starter", false, fitToTheEnd),
    at("scheduling-signed-in", on(Pane::scheduling), "starter", true),
    at("scheduling-narrow", on(Pane::scheduling, std::nullopt, false, 780, 540)),
    at("sync", on(Pane::sync)),
    at("sync-signed-in", on(Pane::sync), "starter", true),
    at("account", on(Pane::account)),
    at("about", on(Pane::about)),
    [] {
      auto row = at("focus", on(Pane::general));
      row.ready = [](QObject* root, ShotScene&) { shots::tabRound(root); };
      return row;
    }(),
    [] {
      auto row = at("sync-focus", on(Pane::sync));
      row.ready = [](QObject* root, ShotScene&) { shots::tabRound(root); };
      return row;
    }(),
    at("help-general", on(Pane::general, Pane::general)),
    at("help-scheduling", on(Pane::scheduling, Pane::scheduling)),
    at("help-sync", on(Pane::sync, Pane::sync)),
    at("help-sync-signed-in", on(Pane::sync, Pane::sync), "starter", true),
    at("help-account", on(Pane::account, Pane::account)),
    at("help-about", on(Pane::about, Pane::about)),
}};

}  // namespace settings_page_rows

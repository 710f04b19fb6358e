// The account screens: the welcome screen, the sign-in and account-creation sheets in each of
// their states, the Account pane's cards and the sign-out sheet.
#include "account/AccountCardsModel.h"
#include "account/AccountStatus.h"
#include "account/CreateAccountModel.h"
#include "account/SignInModel.h"
#include "account/SignOutSheetModel.h"
#include "collections.h"
#include "kit/StoreType.h"
#include "ShotRow.h"
#include "tests/Await.h"

#include <QQmlProperty>

#include <functional>

namespace account_rows {

using namespace tessalo;
using shots::ShotScene;
using Fault = testing::StandIn::Fault;

// Each row names one of these view files as its `qml`, and the tool loads it from the resources.
constexpr const char* welcome = "qrc:/Tessalo/account/WelcomeView.qml";
constexpr const char* signIn = "qrc:/Tessalo/account/SignInView.qml";
constexpr const char* create = "qrc:/Tessalo/account/CreateAccountView.qml";
constexpr const char* cards = "qrc:/Tessalo/account/AccountCards.qml";
constexpr const char* signOut = "qrc:/Tessalo/account/SignOutSheet.qml";
// One minute in milliseconds, the unit of `fixtures::fixedNowMs`, so a device's age can be taken
// from it: 12 * minute is 720,000 ms before the fixed clock.
constexpr qint64 minute = 60'000;

// A store like the scene's whose service address is `address`, loaded when signed in.
struct AddressedStore : QObject {
  // The store copies every service of the scene's store and changes only the address, so it keeps
  // the shot's storage. Parented to `scene.owner`, the object and the store it owns last as long
  // as the shot.
  AddressedStore(ShotScene& scene, const QString& address) : QObject(scene.owner) {
    StoreServices services = scene.store.services();
    services.serverAddress = address;
    store = std::make_unique<Store>(services);
    // Waits for the load to finish, so the view's first frame shows the loaded store rather than
    // its loading phase.
    if (store->phase() == Store::Phase::loading) test::await(store->load());
    // Views that read the current store now see this one, not the scene's; the latest `use` call
    // wins.
    CurrentStore::use(store.get());
  }
  std::unique_ptr<Store> store;
};

// A signed-out store whose service is a stand-in of its own, prepared by `prepare`.
struct ServedStore : QObject {
  // The `service` member is built before this body runs, so it is listening before the store is
  // made with its port.
  ServedStore(ShotScene& scene, const std::function<void(testing::StandIn&)>& prepare) : QObject(scene.owner) {
    // Set before `prepare`, so a row's own preparation can change it again.
    service.setSignUpWait(2);
    // Faults and knobs go in before the store exists, so even the store's first request meets
    // them.
    if (prepare) prepare(service);
    // The store is a child of the scene's owner, not of this object; `addressed` only points at
    // it.
    addressed = new AddressedStore(scene, QStringLiteral("127.0.0.1:%1").arg(service.port()));
  }
  testing::StandIn service;
  AddressedStore* addressed = nullptr;
};

// Only for signed-in rows: `scene.service` is null on the others. The address has the same
// loopback form `ServedStore` builds.
QString serviceAddress(ShotScene& scene) { return QStringLiteral("127.0.0.1:%1").arg(scene.service->port()); }

void useScene(ShotScene& scene) { CurrentStore::use(&scene.store); }

// The cards over a store on the stand-in's own host (or the site's, for another server), with an
// account model of their own read afresh.
std::function<void(ShotScene&)> cardsOn(bool sameHost) {
  // `sameHost` is captured by value, because the returned setup runs long after `cardsOn` returns.
  return [sameHost](ShotScene& scene) {
    // A signed-out row has no service, so even `cardsOn(true)` falls back to the scene's own store
    // there.
    if (sameHost && scene.service) {
      new AddressedStore(scene, serviceAddress(scene));
    } else {
      useScene(scene);
    }
    scene.properties.insert(QStringLiteral("width"), 664);
  };
}

void readAccount(QObject* root, ShotScene& scene) {
  // Null when the root's `model` is missing or not an `AccountCardsModel`.
  auto* model = qobject_cast<AccountCardsModel*>(root->property("model").value<QObject*>());
  // The status reads the fixed clock, so times such as "12 minutes ago" come out the same on every
  // run.
  auto* status = new AccountStatus({[] { return fixtures::fixedNowMs; }, nullptr}, scene.owner);
  // A fixed zone and locale, so dates format alike on any machine.
  model->zone = QTimeZone::utc();
  model->locale = QLocale(QStringLiteral("en_US"));
  model->setStatus(status);
  // A signed-out store has no credentials, so nothing is asked of a service and the cards draw
  // without an account record.
  if (model->store() && model->store()->credentials()) {
    test::await(status->refresh(model->store()->credentials(), true));
  }
}

template <class Model>
Model* formModel(QObject* root) {
  return qobject_cast<Model*>(root->property("model").value<QObject*>());
}

// The creation sheet filled in with a start in hand; `creating` shows the store's request running.
std::function<void(QObject*, ShotScene&)> filledCreation(bool creating) {
  // Both creation rows wait for the start before drawing. `creating` then only raises the store's
  // flag and sends no request, so the busy state holds still for the picture.
  return [creating](QObject* root, ShotScene&) {
    auto* model = formModel<CreateAccountModel>(root);
    model->setEmail(QStringLiteral("new@example.com"));
    model->setPassword(QStringLiteral("a long one"));
    shots::waitFor([model] { return model->hasStart(); });
    if (creating) model->store()->setSigningIn(true);
  };
}

// Eight devices, one for each entry, on the account the signed-in rows use.
void otherDevices(testing::StandIn& service) {
  const struct {
    const char* name;
    const char* platform;
    std::optional<std::int64_t> ago;
  } devices[] = {{"Ada's iPhone", "ios", 12 * minute},     {"Kitchen iPad", "ipados", 3 * 24 * 60 * minute},
                 {"Work laptop", "macos", 2 * 60 * minute}, {"Browser", "web", 40 * minute},
                 {"Old phone", "ios", std::nullopt},        {"Study desk", "linux", 26 * 60 * minute},
                 {"Travel tablet", "ipados", std::nullopt}, {"Library", "web", 5 * minute}};
  for (const auto& device : devices) {
    // `ago` counts back from the fixed clock: 2 * 60 * minute puts the device two hours before it.
    // A device with no `ago` is added with no last-seen time.
    const auto last = device.ago ? std::optional(fixtures::fixedNowMs - *device.ago) : std::nullopt;
    service.addDevice("ada@example.com", device.name, device.platform, last);
  }
}

// Answers the first card `count` times, so 0 leaves nothing pending and 2 leaves two answers.
void pendingAnswers(ShotScene& scene, int count) {
  useScene(scene);
  const QString card = scene.store.cards().firstKey();
  for (int i = 0; i < count; ++i) scene.store.answer(card, 3, 4);
}

// A namespace-scope static: it registers before `main` runs, and its source location files these
// rows under "account".
const shots::ShotRegistrar rows{{
    // The root view shows the screen in the window's first size (root-welcome); here it is narrow.
    {.screen = "welcome", .state = "narrow", .fixture = "empty", .qml = welcome,
     .setup = [](ShotScene& scene) {
       // This view reads the scene's own store.
       useScene(scene);
       scene.properties.insert(QStringLiteral("width"), 480);
       scene.properties.insert(QStringLiteral("height"), 640);
     }},

    {.screen = "signin", .state = "idle", .fixture = "empty", .qml = signIn,
     .setup = [](ShotScene& scene) { new AddressedStore(scene, QStringLiteral(TESSALO_SITE_HOST)); }},
    {.screen = "signin", .state = "busy", .fixture = "empty", .qml = signIn,
     .setup = [](ShotScene& scene) { new AddressedStore(scene, QStringLiteral(TESSALO_SITE_HOST)); },
     .ready = [](QObject* root, ShotScene&) {
       auto* model = formModel<SignInModel>(root);
       model->setEmail(QStringLiteral("ada@example.com"));
       model->setPassword(QStringLiteral("correct horse"));
       // Raises the store's signing-in flag without sending anything, so the busy form stays as
       // typed.
       model->store()->setSigningIn(true);
     }},
    {.screen = "signin", .state = "failed", .fixture = "empty", .qml = signIn,
     .setup = [](ShotScene& scene) { new ServedStore(scene, {}); },
     .ready = [](QObject* root, ShotScene&) {
       auto* model = formModel<SignInModel>(root);
       model->setEmail(QStringLiteral("ada@example.com"));
       model->setPassword(QStringLiteral("wrong horse"));
       model->attempt();
       shots::waitFor([model] { return !model->store()->signingIn(); });
     }},
    {.screen = "signin", .state = "password-shown", .fixture = "empty", .qml = signIn,
     .setup = [](ShotScene& scene) { new AddressedStore(scene, QStringLiteral(TESSALO_SITE_HOST)); },
     .ready = [](QObject* root, ShotScene&) {
       auto* model = formModel<SignInModel>(root);
       model->setEmail(QStringLiteral("ada@example.com"));
       model->setPassword(QStringLiteral("correct horse"));
       model->setShowPassword(true);
     }},

    {.screen = "create", .state = "fetching", .fixture = "empty", .qml = create,
     .setup = [](ShotScene& scene) {
       new ServedStore(scene, [](testing::StandIn& service) {
         // A one-minute delay on fetching the sign-up start keeps the sheet in its fetching state
         // for the whole shot.
         service.inject(Fault{.method = "GET", .path = "/api/v1/sign_up", .delay = std::chrono::seconds(60)});
       });
     }},
    {.screen = "create", .state = "ready", .fixture = "empty", .qml = create,
     .setup = [](ShotScene& scene) { new ServedStore(scene, {}); }, .ready = filledCreation(false)},
    {.screen = "create", .state = "start-failed", .fixture = "empty", .qml = create,
     .setup = [](ShotScene& scene) {
       new ServedStore(scene, [](testing::StandIn& service) {
         // The wait in `ready` below lets the sheet finish fetching, so the picture shows this
         // failure and its message.
         service.inject(Fault{.method = "GET", .path = "/api/v1/sign_up", .status = 503,
                              .body = R"({"error":"Sign-ups are paused for an hour while we move servers."})"});
       });
     },
     .ready = [](QObject* root, ShotScene&) {
       auto* model = formModel<CreateAccountModel>(root);
       shots::waitFor([model] { return !model->fetching(); });
     }},
    {.screen = "create", .state = "creating", .fixture = "empty", .qml = create,
     .setup = [](ShotScene& scene) { new ServedStore(scene, {}); }, .ready = filledCreation(true)},

    {.screen = "account-cards", .state = "signed-out", .fixture = "starter", .qml = cards,
     .setup = cardsOn(false), .ready = readAccount},
    {.screen = "account-cards", .state = "eight-devices", .fixture = "starter", .qml = cards, .signedIn = true,
     .prepareService = otherDevices, .setup = cardsOn(true), .ready = readAccount},
    {.screen = "account-cards", .state = "no-record", .fixture = "starter", .qml = cards, .signedIn = true,
     .prepareService = [](testing::StandIn& service) {
       // With the account request failing, the cards have no record to show.
       service.inject(Fault{.method = "GET", .path = "/api/v1/account", .status = 500, .body = "{}"});
     },
     .setup = cardsOn(true), .ready = readAccount},
    {.screen = "account-cards", .state = "session-expired", .fixture = "starter", .qml = cards, .signedIn = true,
     .setup = [](ShotScene& scene) {
       cardsOn(true)(scene);
       Store* store = CurrentStore().store();
       // The service drops this store's token. The sync that follows meets the revoked session
       // before anything is drawn.
       scene.service->revoke(store->credentials()->token.toStdString());
       test::await(store->sync());
     },
     .ready = readAccount},
    {.screen = "account-cards", .state = "another-server", .fixture = "starter", .qml = cards, .signedIn = true,
     .prepareService = [](testing::StandIn& service) {
       service.addDevice("ada@example.com", "Ada's iPhone", "ios", fixtures::fixedNowMs - 30 * minute);
     },
     .setup = cardsOn(false), .ready = readAccount},

    {.screen = "signout", .state = "none-pending", .fixture = "starter", .qml = signOut, .signedIn = true,
     .setup = [](ShotScene& scene) { pendingAnswers(scene, 0); }},
    {.screen = "signout", .state = "one-pending", .fixture = "starter", .qml = signOut, .signedIn = true,
     .setup = [](ShotScene& scene) { pendingAnswers(scene, 1); }},
    {.screen = "signout", .state = "two-pending", .fixture = "starter", .qml = signOut, .signedIn = true,
     .setup = [](ShotScene& scene) { pendingAnswers(scene, 2); }},
}};

}  // namespace account_rows

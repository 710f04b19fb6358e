/*
 * Turns the store's phase, mode and decks, the local-only choice and the settings page into one
 * content word. The word is worked out again on each of their signals and announced only when it
 * changes. The public constructor adds the application-wide hookups: activity changes and the
 * pairing and creation requests from PairingRequest. The other constructor takes its store,
 * preferences and settings state directly. Loads, the keyring retry and the sync run as coroutines
 * that their callers start without waiting on.
 */
#include "RootModel.h"

#include "navigation/PairingRequest.h"

#include <QGuiApplication>

namespace tessalo {
namespace {

// Hidden and suspended both read as background; the return after the switch covers any value
// outside the four listed.
QString activityName(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive: return QStringLiteral("active");
    case Qt::ApplicationInactive: return QStringLiteral("inactive");
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended: return QStringLiteral("background");
  }
  return QStringLiteral("background");
}

}  // namespace

RootModel::RootModel(QObject* parent)
    : RootModel(Store::shared(), Preferences::shared(), *SettingsWindowController::shared().state(), parent) {
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &RootModel::activityChanged);
  connect(&PairingRequest::shared(), &PairingRequest::requested, this, &RootModel::requestPairing);
  connect(&PairingRequest::shared(), &PairingRequest::creationRequested, this, &RootModel::requestCreation);
}

RootModel::RootModel(Store& store, Preferences& preferences, SettingsWindowState& settings, QObject* parent)
    : QObject(parent), store_(store), preferences_(preferences), settings_(settings) {
  // Each of these three changes can move the content word, so each one runs refresh again.
  for (auto changed : {&Store::phaseChanged, &Store::modeChanged, &Store::decksChanged}) {
    connect(&store_, changed, this, &RootModel::refresh);
  }
  connect(&store_, &Store::phaseChanged, this, &RootModel::failureChanged);
  connect(&store_, &Store::sessionExpiredChanged, this, &RootModel::failureChanged);
  connect(&store_, &Store::waitingForKeyringChanged, this, &RootModel::loadingTextChanged);
  connect(&store_, &Store::keyringTroubleChanged, this, &RootModel::keyringNoticeChanged);
  // A start that the window asked for while the store was still starting is carried out when
  // starting changes, because shown_ remembers it.
  connect(&store_, &Store::startingChanged, this, [this] {
    if (shown_) start();
  });
  connect(&preferences_, &Preferences::localChosenChanged, this, &RootModel::refresh);
  connect(&settings_, &SettingsWindowState::presentedChanged, this, &RootModel::refresh);
  refresh();
}

void RootModel::refresh() {
  QString content;
  // The checks go in priority order: the settings page hides everything, then loading, then
  // failure, then the deck list when paired, holding decks or local chosen; only an unpaired state
  // with no decks and no local choice shows welcome.
  if (settings_.presented()) {
    content = QStringLiteral("settings");
  } else if (store_.phase() == Store::Phase::loading) {
    content = QStringLiteral("loading");
  } else if (store_.phase() == Store::Phase::failed) {
    content = QStringLiteral("failed");
  } else if (store_.mode() == Store::Mode::paired || !store_.decks().isEmpty() || preferences_.localChosen()) {
    content = QStringLiteral("deckList");
  } else {
    content = QStringLiteral("welcome");
  }
  if (content == content_) return;
  content_ = content;
  emit contentChanged();
}

QString RootModel::failureTitle() const {
  return store_.sessionExpired() ? QStringLiteral("Sign in again to get your collection")
                                 : QStringLiteral("Could not reach the server");
}

QString RootModel::failureMessage() const {
  return store_.sessionExpired()
             ? QStringLiteral("The server no longer recognizes this device, and nothing from that account has "
                              "been downloaded here yet.")
             : store_.failure();
}

QString RootModel::retryTitle() const {
  return store_.sessionExpired() ? QStringLiteral("Sign In Again") : QStringLiteral("Try Again");
}

void RootModel::setCreating(bool value) {
  if (creating_ == value) return;
  creating_ = value;
  emit creatingChanged();
}

void RootModel::setPairing(bool value) {
  if (pairing_ == value) return;
  pairing_ = value;
  emit pairingChanged();
}

QString RootModel::loadingText() const {
  if (store_.waitingForKeyring()) {
    // duration_cast truncates toward zero, so an answerLimit of 1500 ms would read "after 1
    // seconds".
    return QStringLiteral("Waiting for the keyring to answer. If it asks to be unlocked, unlock it; Tessalo "
                          "goes on without it after %1 seconds.")
        .arg(std::chrono::duration_cast<std::chrono::seconds>(SecretServiceKeychain::answerLimit).count());
  }
  return QStringLiteral("Loading your collection");
}

QString RootModel::keyringNotice() const {
  const QString trouble = store_.keyringTrouble();
  if (trouble.isEmpty()) return {};
  return trouble + QStringLiteral(" Tessalo could not see whether this computer is signed in, so it opened the "
                                  "collection kept here; nothing in the keyring was changed. Unlock the keyring and "
                                  "ask again to get a signed-in collection.");
}

void RootModel::askKeyringAgain() { askAgain(); }

QCoro::Task<void> RootModel::askAgain() { co_await store_.askKeyringAgain(); }

void RootModel::dismissKeyringNotice() { store_.dismissKeyringTrouble(); }

void RootModel::start() {
  shown_ = true;
  // The store's start ends by calling here again.
  if (store_.starting()) return;
  // Nothing loads without credentials or when the collection is already ready; any other phase
  // starts a load.
  if (!store_.credentials() || store_.phase() == Store::Phase::ready) return;
  load();
}

void RootModel::retry() {
  // An expired session cannot be retried as it is: the device signs out, and the sign-in sheet is
  // asked for instead.
  if (store_.sessionExpired()) {
    store_.signOut();
    setPairing(true);
  } else {
    load();
  }
}

void RootModel::useThisDeviceOnly() { store_.signOut(); }

QCoro::Task<void> RootModel::load() { co_await store_.load(); }

void RootModel::activityChanged(Qt::ApplicationState state) {
  const QString name = activityName(state);
  // Each change is recorded as app.active, app.inactive or app.background, and the snapshot is
  // written before the active check, so it happens in every state.
  store_.services().storage.recorder->record(QStringLiteral("app.") + name, QString(), FlightRecorder::Level::info);
  store_.writeSnapshot();
  if (state != Qt::ApplicationActive) return;
  // Space may have been freed on the disk meanwhile.
  store_.saveAgain();
  syncAndPrefetch();
}

QCoro::Task<void> RootModel::syncAndPrefetch() {
  Store& store = store_;  // the store outlives this view model; the model may not outlive the sync
  // Prefetching waits for the sync to finish.
  co_await store.sync();
  co_await store.prefetchPictures();
}

}  // namespace tessalo

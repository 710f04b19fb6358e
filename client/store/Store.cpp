// Construction of the store, its small state helpers, and the one place where an open collection
// is installed and published.
#include "Store.h"

#include "foundation/Build.h"
#include "service/WebAddress.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QSysInfo>

#include <utility>

namespace tessalo {
namespace {

// Local cards that are suspended never reach a queue, a count or a list.
Store::CardMap shown(const QList<Server::Card>& cards, bool keepSuspended) {
  Store::CardMap map;
  for (const auto& card : cards) {
    if (!keepSuspended && card.suspended.value_or(false)) continue;
    // Of two ids equal once lower-cased, the first one stays published.
    const QString key = card.id.toLower();
    if (!map.contains(key)) map.insert(key, card);
  }
  return map;
}

}  // namespace

StoreServices StoreServices::standard() {
  static FlightRecorder& recorder = FlightRecorder::shared();
  static SecretServiceKeychain keychain(recorder);
  static SystemNetworkMonitor* monitor = new SystemNetworkMonitor();
  StoreServices services;
  services.keychain = &keychain;
  services.storage = Storage::standard();
  services.nowMs = &StoreServices::systemNowMs;
  services.network = monitor;
  services.deviceName = QSysInfo::machineHostName();
  // The service's own site; a walk or a trial by hand points it at a stand-in.
  services.serverAddress = qEnvironmentVariable("TESSALO_SERVICE_ADDRESS", QStringLiteral(TESSALO_SITE_HOST));
  return services;
}

qint64 StoreServices::systemNowMs() { return QDateTime::currentMSecsSinceEpoch(); }

Store::Store(StoreServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  services_.storage.holderAlive = alive_;
  if (!services_.nowMs) services_.nowMs = &StoreServices::systemNowMs;
  services_.storage.recorder->trimOnLaunch();
  open_ = std::make_shared<OpenCollection>(OpenCollection::Kind::local, services_.storage);
  // Signing in or out changes which configuration is reported before the new one is installed.
  connect(this, &Store::modeChanged, this, &Store::publishScheduling);
  saveRetry_.setSingleShot(true);
  connect(&saveRetry_, &QTimer::timeout, this, &Store::saveAgain);
  if (auto* application = QCoreApplication::instance()) {
    connect(application, &QCoreApplication::aboutToQuit, this, &Store::quitting);
  }
  if (services_.keychain != nullptr && !services_.keychain->answersAtOnce()) {
    start();
  } else {
    begin();
  }
}

QCoro::Task<void> Store::start() {
  starting_ = true;
  QPointer<Store> self(this);
  QTimer::singleShot(keyringPatienceMs, this, [this] {
    if (starting_) assign(waitingForKeyring_, true, &Store::waitingForKeyringChanged);
  });
  co_await primeKeychain();
  if (!self) co_return;
  starting_ = false;
  assign(waitingForKeyring_, false, &Store::waitingForKeyringChanged);
  begin();
  emit startingChanged();
}

QCoro::Task<void> Store::primeKeychain() {
  Keychain* keychain = services_.keychain;
  QPointer<Store> self(this);
  QStringList accounts;
  accounts << QLatin1String(Keychain::currentAccount) << QLatin1String(Keychain::pendingRevocationAccount);
  auto priming = keychain->prime(accounts);
  co_await priming;
  if (!self) co_return;
  assign(keyringTrouble_, keychain->trouble(QLatin1String(Keychain::currentAccount)), &Store::keyringTroubleChanged);
}

void Store::begin() {
  const auto stored = credentials();
  server_.use(stored);
  QString bundle = QCoreApplication::applicationName();
  if (bundle.isEmpty()) bundle = QStringLiteral("?");
  record(QStringLiteral("launch"),
         Build::shortLine() + QStringLiteral(", ") + bundle + QStringLiteral(", ") + QLatin1String(deviceWord) +
             QStringLiteral(", ") +
             (stored ? QStringLiteral("signed in to ") + hostOf(stored, QStringLiteral("?"))
                     : QStringLiteral("this device only")));
  if (stored) {
    mode_ = Mode::paired;
    phase_ = Phase::loading;
    open_ = std::make_shared<OpenCollection>(OpenCollection::Kind::paired, services_.storage);
    emit modeChanged();
  } else {
    openLocal();
  }
  reportedRetention_ = desiredRetention();
  reportedNewPerDay_ = newPerDay();
  sendPendingRevocation();
  watchNetwork();
}

QCoro::Task<void> Store::askKeyringAgain() {
  if (starting_ || services_.keychain == nullptr) co_return;
  QPointer<Store> self(this);
  co_await primeKeychain();
  if (!self) co_return;
  sendPendingRevocation();
  if (credentials() && mode_ == Mode::local) co_await load();
}

void Store::dismissKeyringTrouble() { assign(keyringTrouble_, QString(), &Store::keyringTroubleChanged); }

// What is still waiting for the service stops when it resumes, and records nothing then: the
// recorder was lent for this store's life only.
Store::~Store() {
  writer_.flush();
  open_->retire();
  *alive_ = false;
}

Store& Store::shared() {
  static Store* store = new Store(StoreServices::standard());
  return *store;
}

// ---- the open collection

void Store::install(std::shared_ptr<OpenCollection> collection) {
  // What the old collection changed reaches its file before anything else opens.
  writer_.flush();
  open_->retire();
  open_ = std::move(collection);
  saveRetry_.stop();
  saveRetryMs_ = firstRetryMs;
  // A sync or prefetch of the collection that closed stops at its next step; its flags go with it.
  assign(syncing_, false, &Store::syncingChanged);
  assign(bringingHistory_, std::optional<int>(), &Store::bringingHistoryChanged);
  prefetching_ = false;
  // A configuration change of the closed collection is not built again; a build under way is dropped when it ends.
  engineBuildWaiting_ = false;
  const Server::Config* config = open_->config();
  assign(tuned_, config && config->tuned.value_or(false), &Store::tunedChanged);
  publishCards();
  publishPending();
  assign(lastSyncedAt_, open_->sync.lastSyncedAt, &Store::lastSyncedAtChanged);
  assign(reviewCount_, open_->engine ? open_->engine->count() : 0u, &Store::reviewCountChanged);
  publishScheduling();
  emit studyChanged();
}

void Store::changed(OpenCollection::Change change) {
  open_->changed(change);
  emit studyChanged();
}

void Store::publishCards() {
  if (open_->isLocal()) {
    assign(decks_, open_->local.decks, &Store::decksChanged);
    assign(cards_, shown(open_->local.cards, false), &Store::cardsChanged);
  } else if (open_->cache) {
    assign(decks_, open_->cache->collection.decks, &Store::decksChanged);
    assign(cards_, shown(open_->cache->collection.cards, true), &Store::cardsChanged);
  }
}

void Store::publishPending() {
  assign(pendingUploads_, static_cast<int>(open_->sync.pending.size()), &Store::pendingUploadsChanged);
}

// A local collection that failed to open is an empty stand-in without an engine: taking edits
// there would write it over the file that could not be opened.
LocalCollection* Store::editable() {
  return mode_ == Mode::local && open_->isLocal() && open_->engine ? &open_->local : nullptr;
}

// ---- small state helpers

void Store::setPhase(Phase phase, const QString& failure) {
  if (phase_ == phase && failure_ == failure) return;
  phase_ = phase;
  failure_ = failure;
  emit phaseChanged();
}

void Store::setSigningIn(bool value) { assign(signingIn_, value, &Store::signingInChanged); }

void Store::record(const QString& kind, const QString& detail, bool error) const {
  services_.storage.recorder->record(kind, detail, error ? FlightRecorder::Level::error : FlightRecorder::Level::info);
}

void Store::recordSuperseded(const OpenCollection& collection, const QString& operation) {
  collection.record(QStringLiteral("superseded"), operation);
}

QVariantMap Store::uploaded() const {
  if (!uploaded_) return {};
  QVariantMap map{{QStringLiteral("decks"), uploaded_->decks},
                  {QStringLiteral("notes"), uploaded_->notes},
                  {QStringLiteral("cards"), uploaded_->cards}};
  if (uploaded_->skipped) map.insert(QStringLiteral("skipped"), *uploaded_->skipped);
  return map;
}

QUrl Store::webSettingsURL() const {
  const auto stored = credentials();
  if (!stored) return {};
  return WebAddress::settingsPage(stored->baseURL);
}

std::optional<Server::Credentials> Store::credentials() const {
  // Until the keychain has answered the store does not know of any; asking meanwhile would wait.
  if (services_.keychain == nullptr || starting_) return std::nullopt;
  const auto bytes = services_.keychain->read(QLatin1String(Keychain::currentAccount));
  if (!bytes) return std::nullopt;
  try {
    return json::decode<Server::Credentials>(*bytes);
  } catch (const DescribedError&) {
    return std::nullopt;
  }
}

QString Store::deviceID() const {
  // Answers given to a local collection carry its own id, also while a sign-in is under way.
  if (open_->isLocal()) return open_->local.deviceID;
  if (const auto stored = credentials()) return stored->deviceID;
  return open_->deviceID;
}

QDateTime Store::now() const { return QDateTime::fromMSecsSinceEpoch(services_.nowMs(), Qt::UTC); }

QString Store::hostOf(const std::optional<Server::Credentials>& stored, const QString& none) const {
  if (!stored) return none;
  const QString host = stored->baseURL.host(QUrl::FullyEncoded);
  return host.isEmpty() ? none : host;
}

void Store::dismissLoadProblem() { assign(loadProblem_, std::optional<QString>(), &Store::loadProblemChanged); }

void Store::resetSignIn() { assign(signInError_, std::optional<QString>(), &Store::signInErrorChanged); }

}  // namespace tessalo

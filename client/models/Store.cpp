/*
 * The Store runs the study state in one of two modes: a local collection kept only on this device,
 * or a collection fetched from a server with a cache on disk. It publishes that state through
 * change signals. The constructor picks the mode from the credentials in the keychain. load()
 * fetches the server collection, adds the cached events and queued answers, opens the engine, and
 * then runs sync(), which sends queued answers in batches and pulls new events by cursor. answer()
 * records through the engine and saves to whichever file the mode uses. signIn() hands the local
 * collection over to the server, while signOut() sets aside the unsent answers, queues the token
 * for revocation and reopens the local collection; most outcomes are recorded and end in a written
 * snapshot.
 */
#include "Store.h"

#include "LocalMedia.h"
#include "UnsentAnswers.h"
#include "support/Build.h"
#include "support/PictureIntake.h"
#include "support/SafeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSet>
#include <QSysInfo>

#include <cmath>
#include <utility>

namespace tessalo {
namespace {

// Each sync round sends at most this many queued answers.
constexpr qsizetype roundBatch = Store::batchLimit;

// Copies a server review into engine form field by field, keeping the field order; fromEngine
// below is the exact inverse, so a review survives a round trip unchanged.
Review toEngine(const Server::Review& review) {
  return Review{review.id.toStdString(), review.card_id.toStdString(), review.at_ms,
                review.rating,           review.duration_ms,          review.device_id.toStdString()};
}

Server::Review fromEngine(const Review& review) {
  return Server::Review{QString::fromStdString(review.id), QString::fromStdString(review.cardId),
                        review.atMs,                       review.rating,
                        review.durationMs,                 QString::fromStdString(review.deviceId)};
}

// Keeps the input order and reserves the full size up front.
std::vector<Review> toEngine(const QList<Server::Review>& reviews) {
  std::vector<Review> events;
  events.reserve(reviews.size());
  for (const auto& review : reviews) events.push_back(toEngine(review));
  return events;
}

// Seeds carry each card's scheduling state; open() loads them into the engine before any event is
// merged.
std::vector<Seed> toEngine(const QList<Server::Seed>& seeds) {
  std::vector<Seed> result;
  result.reserve(seeds.size());
  for (const auto& seed : seeds) {
    result.push_back(Seed{seed.card_id.toStdString(), seed.ease_factor, seed.interval_days,
                          seed.last_reviewed_ms, seed.reps, seed.lapses});
  }
  return result;
}

// Appends the answers not already there (all six fields compared), keeping their order.
void appendMissing(QList<Server::Review>& into, const QList<Server::Review>& answers) {
  // Each lookup scans `into`, so n answers against m kept ones cost up to n*(n+m) comparisons. An
  // answer repeated inside `answers` is also kept only once, because the first copy is already
  // appended when the second is checked.
  for (const auto& answer : answers) {
    if (!into.contains(answer)) into.append(answer);
  }
}

// Local cards that are suspended never reach a queue, a count or a list.
Store::CardMap shown(const QList<Server::Card>& cards, bool keepSuspended) {
  // Local mode passes false and paired mode passes true. The map is keyed by the lower-cased id:
  // cards "Ab" then "aB" give one entry under "ab", and that entry holds the "Ab" card.
  Store::CardMap map;
  for (const auto& card : cards) {
    if (!keepSuspended && card.suspended.value_or(false)) continue;
    // Of two ids equal once lower-cased, the first one stays published.
    const QString key = card.id.toLower();
    if (!map.contains(key)) map.insert(key, card);
  }
  return map;
}

// Returns the fully encoded host, or `none` when the URL has no host, as with an empty or relative
// URL.
QString hostText(const QUrl& url, const QString& none) {
  const QString host = url.host(QUrl::FullyEncoded);
  return host.isEmpty() ? none : host;
}

// Accepts the literal "localhost" or any literal address that QHostAddress parses as loopback,
// such as ::1. Other host names are not resolved, so they count as not loopback.
bool isLoopback(const QString& host) {
  if (host == QLatin1String("localhost")) return true;
  QHostAddress address;
  return address.setAddress(host) && address.isLoopback();
}

// BadId quotes the engine's text inside a sentence, and BadRating takes the rating number from the
// error. Every other kind passes the engine's own text through as it is.
QString engineSentence(const EngineError& error) {
  const QString text = QString::fromStdString(error.text());
  switch (error.kind()) {
    case EngineError::Case::BadId:
      return QStringLiteral("The card id \"") + text + QStringLiteral("\" is not valid.");
    case EngineError::Case::BadRating:
      return QStringLiteral("The rating ") + QString::number(error.rating()) +
             QStringLiteral(" is not one of 1 to 4.");
    default:
      return text;
  }
}

// Builds a short tag for the flight recorder: a server failure with status 503 gives
// "server(503)". The last return covers a kind value outside the listed cases.
QString failureCase(const Server::Failure& failure) {
  switch (failure.kind()) {
    case Server::Failure::Kind::server:
      return QStringLiteral("server(%1)").arg(failure.status());
    case Server::Failure::Kind::transport:
      return QStringLiteral("transport(\"%1\")").arg(failure.description());
    case Server::Failure::Kind::refused:
      return QStringLiteral("refused(\"%1\")").arg(failure.description());
    case Server::Failure::Kind::notPaired:
      return QStringLiteral("notPaired");
    case Server::Failure::Kind::badCredentials:
      return QStringLiteral("badCredentials");
  }
  return QStringLiteral("failure");
}

// Takes any exception type. Only a Server::Failure of kind notPaired counts.
bool isNotPaired(const std::exception& error) {
  const auto* failure = dynamic_cast<const Server::Failure*>(&error);
  return failure != nullptr && failure->kind() == Server::Failure::Kind::notPaired;
}

// Runs the end of a sync however the run leaves: the flags drop and the snapshot is written.
struct SyncEnd {
  // A QPointer becomes null when the Store is destroyed. `finish` captures the Store's `this`, so
  // it is skipped in that case.
  QPointer<Store> store;
  std::function<void()> finish;
  // Runs when sync() leaves its frame, whether it finishes normally, returns early, or leaves
  // through the caught failure path.
  ~SyncEnd() {
    if (store) finish();
  }
};

}  // namespace

// The keychain and the monitor are function-local statics, built on the first call. Each later
// call returns services that point at those same objects.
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
  return services;
}

qint64 StoreServices::systemNowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// server_ starts with whatever credentials the keychain holds at construction.
Store::Store(StoreServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), server_(credentials()) {
  // A missing clock falls back to the system clock, so now() and answer() never call an empty
  // function.
  if (!services_.nowMs) services_.nowMs = &StoreServices::systemNowMs;
  services_.storage.recorder->trimOnLaunch();
  const auto stored = credentials();
  QString bundle = QCoreApplication::applicationName();
  if (bundle.isEmpty()) bundle = QStringLiteral("?");
  record(QStringLiteral("launch"),
         Build::shortLine() + QStringLiteral(", ") + bundle + QStringLiteral(", ") + QLatin1String(deviceWord) +
             QStringLiteral(", ") +
             (stored ? QStringLiteral("signed in to ") + hostText(stored->baseURL, QStringLiteral("?"))
                     : QStringLiteral("this device only")));
  // Signed in: no fetch starts here, and the phase stays loading until load() runs.
  if (stored) {
    mode_ = Mode::paired;
    phase_ = Phase::loading;
  } else {
    // Not signed in: the local collection opens at once, which also sets the phase to ready or
    // failed.
    openLocal();
  }
  // Retries a revocation left by an earlier sign-out. The task is not awaited, so construction
  // goes on while it runs.
  sendPendingRevocation();
  watchNetwork();
}

Store::~Store() = default;

// Created on first use with the standard services, and never deleted.
Store& Store::shared() {
  static Store* store = new Store(StoreServices::standard());
  return *store;
}

// ---- small state helpers

void Store::setPhase(Phase phase, const QString& failure) {
  // Nothing is emitted when nothing changed. A failed phase with a new message still counts as a
  // change.
  if (phase_ == phase && failure_ == failure) return;
  phase_ = phase;
  failure_ = failure;
  emit phaseChanged();
}

// The published count is taken from the list right here, so after each call it matches the queue.
void Store::setPending(QList<Server::Review> pending) {
  pending_ = std::move(pending);
  assign(pendingUploads_, static_cast<int>(pending_.size()), &Store::pendingUploadsChanged);
}

void Store::setSigningIn(bool value) { assign(signingIn_, value, &Store::signingInChanged); }

// The error flag only chooses the recorder level.
void Store::record(const QString& kind, const QString& detail, bool error) const {
  services_.storage.recorder->record(kind, detail, error ? FlightRecorder::Level::error : FlightRecorder::Level::info);
}

// Gives an empty map when nothing was handed over. "skipped" appears only when the upload result
// carried that field.
QVariantMap Store::uploaded() const {
  if (!uploaded_) return {};
  QVariantMap map{{QStringLiteral("decks"), uploaded_->decks},
                  {QStringLiteral("notes"), uploaded_->notes},
                  {QStringLiteral("cards"), uploaded_->cards}};
  if (uploaded_->skipped) map.insert(QStringLiteral("skipped"), *uploaded_->skipped);
  return map;
}

// Adds "settings" after the base path, inserting a slash first if needed: a base path "/app"
// becomes "/app/settings", and an empty path becomes "/settings".
QUrl Store::webSettingsURL() const {
  const auto stored = credentials();
  if (!stored) return {};
  QUrl url = stored->baseURL;
  QString path = url.path();
  if (!path.endsWith(u'/')) path += u'/';
  url.setPath(path + QStringLiteral("settings"));
  return url;
}

// Reads the keychain anew on each call. No keychain, no entry and undecodable bytes all give
// nullopt, so a damaged entry behaves like being signed out.
std::optional<Server::Credentials> Store::credentials() const {
  if (services_.keychain == nullptr) return std::nullopt;
  const auto bytes = services_.keychain->read(QLatin1String(Keychain::currentAccount));
  if (!bytes) return std::nullopt;
  try {
    return json::decode<Server::Credentials>(*bytes);
  } catch (const DescribedError&) {
    return std::nullopt;
  }
}

// In paired mode, the id the cache was opened with is used only when the keychain entry cannot be
// read. The result can be empty, and answer() refuses in that case.
QString Store::deviceID() const {
  if (mode_ == Mode::local) return local_.deviceID;
  if (const auto stored = credentials()) return stored->deviceID;
  return cacheDeviceID_;
}

// Uses the injected clock in UTC, so a fixed nowMs also fixes lastSyncedAt and the snapshot.
QDateTime Store::now() const { return QDateTime::fromMSecsSinceEpoch(services_.nowMs(), Qt::UTC); }

QString Store::hostOf(const std::optional<Server::Credentials>& stored, const QString& none) const {
  return stored ? hostText(stored->baseURL, none) : none;
}

void Store::dismissLoadProblem() { assign(loadProblem_, std::optional<QString>(), &Store::loadProblemChanged); }

void Store::resetSignIn() { assign(signInError_, std::optional<QString>(), &Store::signInErrorChanged); }

// ---- opening and loading

std::unique_ptr<Engine> Store::buildEngine(const Server::Config& config) const {
  // Parameters are copied into floats only when the config has them; otherwise the engine gets
  // nullopt.
  std::optional<std::vector<float>> parameters;
  if (config.parameters) parameters.emplace(config.parameters->begin(), config.parameters->end());
  return std::make_unique<Engine>(config.desired_retention, config.day_start_offset_min, parameters);
}

// Drops all state that belongs to a signed-in session: the queue, cursor, sync time, handover
// counts, cache and notices. Each property emits only if its value changes.
void Store::clearSignedInState() {
  setPending({});
  cursor_ = 0;
  assign(lastSyncedAt_, std::optional<QDateTime>(), &Store::lastSyncedAtChanged);
  if (uploaded_) {
    uploaded_.reset();
    emit uploadedChanged();
  }
  cache_.reset();
  cacheDeviceID_.clear();
  assign(offline_, std::optional<QString>(), &Store::offlineChanged);
  assign(clockAhead_, false, &Store::clockAheadChanged);
  assign(sessionExpired_, false, &Store::sessionExpiredChanged);
}

// Switches to local mode and opens the collection file. An unreadable file is reported together
// with the place its copy was kept.
void Store::openLocal() {
  assign(mode_, Mode::local, &Store::modeChanged);
  auto [collection, opened] = LocalCollection::open(services_.storage);
  local_ = std::move(collection);
  if (opened.outcome == LocalCollection::Opened::Outcome::unreadable) {
    record(QStringLiteral("collection.unreadable"),
           opened.reason + QStringLiteral("; kept at ") +
               (opened.keptAt ? *opened.keptAt : QStringLiteral("nowhere, saves blocked")),
           true);
    assign(keptCopy_, opened.keptAt, &Store::keptCopyChanged);
    // With no kept copy, persistLocal writes nothing from now on, so the unreadable file is never
    // overwritten.
    savesBlocked_ = !opened.keptAt.has_value();
    const QString problem =
        opened.keptAt ? QStringLiteral("Your collection file could not be read (") + opened.reason +
                            QStringLiteral("). A copy was kept at ") + *opened.keptAt +
                            QStringLiteral(", and nothing was written over it.")
                      : QStringLiteral("Your collection file could not be read (") + opened.reason +
                            QStringLiteral(") or moved aside, so Tessalo will not write over it. It is at ") +
                            LocalCollection::fileURL(services_.storage) + QStringLiteral(".");
    assign(loadProblem_, std::optional<QString>(problem), &Store::loadProblemChanged);
  }
  // The engine is built in a local variable and moved into engine_ only after the merge succeeds.
  // A throw therefore leaves engine_ and the published lists as they were, and sets the phase to
  // failed.
  std::unique_ptr<Engine> engine;
  try {
    engine = buildEngine(local_.config);
    engine->merge(toEngine(local_.reviews));
  } catch (const std::exception& error) {
    record(QStringLiteral("collection.failed"), describe(error), true);
    setPhase(Phase::failed, describe(error));
    writeSnapshot();
    return;
  }
  engine_ = std::move(engine);
  assign(tuned_, local_.config.tuned.value_or(false), &Store::tunedChanged);
  assign(decks_, local_.decks, &Store::decksChanged);
  assign(cards_, shown(local_.cards, false), &Store::cardsChanged);
  assign(reviewCount_, engine_->count(), &Store::reviewCountChanged);
  // The session state is cleared after the local data is published, so the queue count and notices
  // end empty in local mode.
  clearSignedInState();
  setPhase(Phase::ready);
  record(QStringLiteral("collection.opened"),
         QStringLiteral("this device only: %1 decks, %2 cards, %3 answers")
             .arg(local_.decks.size())
             .arg(local_.cards.size())
             .arg(reviewCount_));
  writeSnapshot();
}

void Store::open(const PairedCache& cache, const QString& deviceID) {
  // Seeds load first, then server events, then queued answers. Any step may throw before a member
  // is touched, and callers catch this.
  auto engine = buildEngine(cache.collection.config);
  engine->loadSeeds(toEngine(cache.collection.seeds));
  engine->merge(toEngine(cache.events));
  engine->merge(toEngine(cache.pending));
  engine_ = std::move(engine);
  cache_ = cache;
  cacheDeviceID_ = deviceID;
  assign(tuned_, cache.collection.config.tuned.value_or(false), &Store::tunedChanged);
  assign(decks_, cache.collection.decks, &Store::decksChanged);
  // Paired mode keeps suspended cards in the published map.
  assign(cards_, shown(cache.collection.cards, true), &Store::cardsChanged);
  setPending(cache.pending);
  cursor_ = cache.cursor;
  assign(lastSyncedAt_, cache.lastSyncedAt, &Store::lastSyncedAtChanged);
  assign(reviewCount_, engine_->count(), &Store::reviewCountChanged);
  setPhase(Phase::ready);
  // Writes the cache back at once, so the merged queue is on disk.
  persistCache();
}

QCoro::Task<void> Store::load() {
  // Each await may outlive the Store. After every resume, `self` is checked before any member is
  // used.
  QPointer<Store> self(this);
  const auto stored = credentials();
  if (!stored) {
    openLocal();
    co_return;
  }
  assign(mode_, Mode::paired, &Store::modeChanged);
  setPhase(Phase::loading);
  assign(sessionExpired_, false, &Store::sessionExpiredChanged);
  server_.use(stored);
  // The disk cache is read before the fetch. It serves both as the base of the fresh cache and as
  // the fallback if the fetch fails.
  const auto oldCache = PairedCache::load(stored->deviceID, services_.storage);

  // The outcome is carried out of the try. This way the sync after a good fetch runs outside it,
  // and its errors are never taken for a failed load.
  std::exception_ptr failed;
  try {
    Server::Collection collection = co_await server_.collection();
    if (!self) co_return;
    PairedCache fresh;
    fresh.collection = std::move(collection);
    // The server sends the collection only. Events, queue, cursor and last sync time come from
    // this device's cache.
    if (oldCache) {
      fresh.events = oldCache->events;
      fresh.pending = oldCache->pending;
      fresh.cursor = oldCache->cursor;
      fresh.lastSyncedAt = oldCache->lastSyncedAt;
    }
    // Adds answers queued in memory, such as those from a sign-in handover or those recorded
    // during the fetch, unless the cache already holds them.
    appendMissing(fresh.pending, pending_);
    open(fresh, stored->deviceID);
    assign(offline_, std::optional<QString>(), &Store::offlineChanged);
    assign(clockAhead_, false, &Store::clockAheadChanged);
    record(QStringLiteral("load.fetched"), QStringLiteral("%1 decks, %2 cards from %3")
                                               .arg(fresh.collection.decks.size())
                                               .arg(fresh.collection.cards.size())
                                               .arg(hostOf(credentials(), QStringLiteral("?"))));
  } catch (...) {
    failed = std::current_exception();
  }
  if (!self) co_return;
  if (!failed) {
    co_await sync();
    co_return;
  }

  try {
    std::rethrow_exception(failed);
  } catch (const std::exception& error) {
    record(QStringLiteral("load.failed"),
           plainDescription(error) + QStringLiteral("; ") +
               (oldCache ? QStringLiteral("studying from the copy on disk")
                         : QStringLiteral("nothing on disk to study from")),
           true);
    // An expired sign-in is flagged even when the cached copy still opens for study.
    if (isNotPaired(error)) assign(sessionExpired_, true, &Store::sessionExpiredChanged);
    // Stays false when there is no cache or opening it throws; the phase then becomes failed.
    bool opened = false;
    if (oldCache) {
      // Answers recorded while the fetch was under way are in `pending` only: keep them.
      PairedCache fallback = *oldCache;
      appendMissing(fallback.pending, pending_);
      try {
        open(fallback, stored->deviceID);
        opened = true;
      } catch (const std::exception&) {
      }
    }
    if (opened) {
      // With the cache open, open() has already set the phase to ready. The error turns into the
      // offline notice.
      assign(offline_, std::optional<QString>(notice(error)), &Store::offlineChanged);
      assign(clockAhead_, false, &Store::clockAheadChanged);
    } else {
      setPhase(Phase::failed, describe(error));
    }
    writeSnapshot();
  }
}

// Refetches the collection but keeps the events, queue, cursor and sync time held in memory,
// because they are newer than the disk copy. It then syncs even if the fetch failed.
QCoro::Task<void> Store::reloadCollection() {
  QPointer<Store> self(this);
  if (mode_ != Mode::paired || !cache_) co_return;
  try {
    Server::Collection collection = co_await server_.collection();
    if (!self) co_return;
    // Checked again because a sign-out during the await clears cache_.
    if (cache_) {
      PairedCache fresh;
      fresh.collection = std::move(collection);
      fresh.events = cache_->events;
      fresh.pending = pending_;
      fresh.cursor = cursor_;
      fresh.lastSyncedAt = lastSyncedAt_;
      try {
        open(fresh, cacheDeviceID_);
      } catch (const std::exception& error) {
        record(QStringLiteral("reload.failed"), describe(error), true);
      }
    }
  } catch (const std::exception& error) {
    if (!self) co_return;
    record(QStringLiteral("reload.failed"), describe(error), true);
  }
  if (!self) co_return;
  co_await sync();
}

// ---- answers and persistence

quint32 Store::durationMs(double seconds) {
  // Example: 2.5 s gives 2500. NaN, zero and negative values give 0, and anything at or above
  // longestAnswerMs, infinity included, is capped to it.
  const double ms = seconds * 1000.0;
  if (std::isnan(ms) || ms <= 0) return 0;
  if (ms >= longestAnswerMs) return longestAnswerMs;
  return static_cast<quint32>(ms);
}

// Records the reason and shows it as the save error. It returns false so callers can return its
// result directly.
bool Store::refuseAnswer(const QString& reason) {
  record(QStringLiteral("answer.not-recorded"), reason, true);
  assign(saveError_, std::optional<QString>(QStringLiteral("An answer could not be saved: ") + reason),
         &Store::saveErrorChanged);
  return false;
}

bool Store::answer(const QString& cardID, int rating, double duration) {
  // No engine means no collection is open; the answer is dropped with no message.
  if (!engine_) return false;
  const QString device = deviceID();
  // An answer without its device could never be told apart from another device's.
  if (device.isEmpty()) return refuseAnswer(QStringLiteral("this device's sign-in could not be read."));
  // Values outside 0..255 would wrap in the cast to uint8, so they are refused here with the same
  // sentence the engine gives. Values inside that range are checked by the engine.
  if (rating < 0 || rating > 255) return refuseAnswer(QStringLiteral("The rating %1 is not one of 1 to 4.").arg(rating));
  Review event;
  try {
    event = engine_->answer(cardID.toStdString(), static_cast<std::uint8_t>(rating), durationMs(duration),
                            device.toStdString(), services_.nowMs());
  } catch (const std::exception& error) {
    return refuseAnswer(describe(error));
  }
  const Server::Review review = fromEngine(event);
  // The queue is copied, extended and set again, so the count updates and the cache is saved. In
  // local mode the answer goes into the collection file instead.
  if (mode_ == Mode::paired) {
    QList<Server::Review> pending = pending_;
    pending.append(review);
    setPending(std::move(pending));
    persistCache();
  } else {
    local_.reviews.append(review);
    persistLocal();
  }
  assign(reviewCount_, engine_->count(), &Store::reviewCountChanged);
  return true;
}

void Store::persistLocal() {
  // Blocked saves only show the message; nothing is written.
  if (savesBlocked_) {
    assign(saveError_,
           std::optional<QString>(
               QStringLiteral("Changes are not being saved: the collection file could not be read or set aside.")),
           &Store::saveErrorChanged);
    return;
  }
  try {
    local_.save(services_.storage);
  } catch (const std::exception& error) {
    record(QStringLiteral("save.failed"), describe(error), true);
    assign(saveError_, std::optional<QString>(QStringLiteral("Your answers are not being saved: ") + describe(error)),
           &Store::saveErrorChanged);
    return;
  }
  // A successful save clears any earlier save error.
  assign(saveError_, std::optional<QString>(), &Store::saveErrorChanged);
}

void Store::persistCache() {
  // Returns quietly when not paired, with no cache, or with unreadable credentials; the save error
  // is left as it was.
  if (mode_ != Mode::paired || !cache_) return;
  const auto stored = credentials();
  if (!stored) return;
  // The cache takes the in-memory queue, cursor and sync time before writing, so the disk copy
  // matches the published state.
  cache_->pending = pending_;
  cache_->cursor = cursor_;
  cache_->lastSyncedAt = lastSyncedAt_;
  try {
    cache_->save(stored->deviceID, services_.storage);
  } catch (const std::exception& error) {
    record(QStringLiteral("cache.save-failed"), describe(error), true);
    assign(saveError_,
           std::optional<QString>(QStringLiteral("Your answers are not being saved on this device: ") + describe(error)),
           &Store::saveErrorChanged);
    return;
  }
  assign(saveError_, std::optional<QString>(), &Store::saveErrorChanged);
}

// ---- sync rounds

QCoro::Task<void> Store::sync() {
  // syncing_ allows only one sync at a time. These checks run before any flag is set, so an early
  // return needs no cleanup.
  if (!engine_ || syncing_ || mode_ != Mode::paired || !credentials()) co_return;
  QPointer<Store> self(this);
  assign(syncing_, true, &Store::syncingChanged);
  record(QStringLiteral("sync.start"),
         QStringLiteral("%1 answers to send, cursor %2").arg(pending_.size()).arg(cursor_));
  // A zero cursor means nothing was received yet. bringingHistory_ then counts the events received
  // during this sync.
  if (cursor_ == 0) assign(bringingHistory_, std::optional<int>(0), &Store::bringingHistoryChanged);
  // Declared after syncing_ is set. Its destructor clears both flags and writes the snapshot on
  // every exit below.
  SyncEnd end{self, [this] {
                assign(syncing_, false, &Store::syncingChanged);
                assign(bringingHistory_, std::optional<int>(), &Store::bringingHistoryChanged);
                writeSnapshot();
              }};

  // Ids the server held because their time is ahead of its clock. They stay queued and are not
  // offered again during this sync.
  QSet<QString> heldIDs;
  const qsizetype pendingAtStart = pending_.size();
  const qint64 cursorAtStart = cursor_;
  qint64 receivedCount = 0;
  qint64 refusedCount = 0;
  int roundCount = 0;
  // True while some queued answer is not held; this keeps rounds going until everything sendable
  // has been offered.
  const auto sendable = [&] {
    for (const auto& answer : pending_) {
      if (!heldIDs.contains(answer.id)) return true;
    }
    return false;
  };

  try {
    bool more = true;
    while (more) {
      QList<Server::Review> batch;
      // The batch is the first roundBatch unheld answers, in queue order.
      for (const auto& answer : pending_) {
        if (batch.size() == roundBatch) break;
        if (!heldIDs.contains(answer.id)) batch.append(answer);
      }
      const Server::SyncResponse response = co_await server_.sync(batch, cursor_);
      if (!self) co_return;

      // Server events are merged before the queue changes, so the count read after the round
      // includes them.
      engine_->merge(toEngine(response.events));
      const QList<QString> heldList = response.held.value_or(QList<QString>());
      const QSet<QString> heldNow(heldList.begin(), heldList.end());
      QSet<QString> accepted;
      QList<Server::Review> sentAndTaken;
      // Every sent answer that was not held counts as taken, including any the server refused as
      // malformed. Those leave the queue too; the refusals are only counted.
      for (const auto& answer : batch) {
        if (heldNow.contains(answer.id)) continue;
        accepted.insert(answer.id);
        sentAndTaken.append(answer);
      }
      if (cache_) {
        cache_->absorb(response.events);
        // Answers that left the queue stay in this device's log, also those the service refused,
        // so they are still here after the next launch.
        cache_->absorb(sentAndTaken);
      }
      receivedCount += response.events.size();
      heldIDs.unite(heldNow);
      refusedCount += response.rejected.value_or(0);
      QList<Server::Review> remaining;
      // pending_ is read again after the await, so answers recorded while the round was in flight
      // stay queued.
      for (const auto& answer : pending_) {
        if (!accepted.contains(answer.id)) remaining.append(answer);
      }
      setPending(std::move(remaining));
      // The next round asks for events after the point the server returned.
      cursor_ = response.next_since_ms;
      if (bringingHistory_) {
        assign(bringingHistory_, std::optional<int>(*bringingHistory_ + static_cast<int>(response.events.size())),
               &Store::bringingHistoryChanged);
      }
      assign(reviewCount_, engine_->count(), &Store::reviewCountChanged);
      // Saving after every round keeps the progress already made if a later round fails or the app
      // quits.
      persistCache();
      ++roundCount;
      // Continues while the server reports more events or unheld answers remain, but never past
      // roundLimit rounds in one sync.
      more = (response.more || sendable()) && roundCount < roundLimit;
    }
  } catch (const std::exception& error) {
    if (!self) co_return;
    record(QStringLiteral("sync.failed"),
           plainDescription(error) + QStringLiteral("; sent %1, received %2, %3 still queued")
                                         .arg(pendingAtStart - pending_.size())
                                         .arg(receivedCount)
                                         .arg(pending_.size()),
           true);
    // Only server failures change the notices: an expired sign-in, a refusal with its own text, or
    // repeated server errors. Other errors are only recorded.
    if (const auto* failure = dynamic_cast<const Server::Failure*>(&error)) {
      switch (failure->kind()) {
        case Server::Failure::Kind::notPaired:
          assign(sessionExpired_, true, &Store::sessionExpiredChanged);
          assign(offline_, std::optional<QString>(notice(error)), &Store::offlineChanged);
          assign(clockAhead_, false, &Store::clockAheadChanged);
          break;
        case Server::Failure::Kind::refused:
          assign(offline_, std::optional<QString>(failure->description()), &Store::offlineChanged);
          assign(clockAhead_, false, &Store::clockAheadChanged);
          break;
        case Server::Failure::Kind::server:
          // serverFailures_ counts syncs that failed in a row with a server error. The notice
          // appears from the third one, and a successful sync sets the count back to zero.
          ++serverFailures_;
          if (serverFailures_ >= 3) {
            assign(offline_,
                   std::optional<QString>(QStringLiteral("Syncing is failing (the server answered %1). Your answers "
                                                         "are safe on this device and go up when it recovers.")
                                              .arg(failure->status())),
                   &Store::offlineChanged);
            assign(clockAhead_, false, &Store::clockAheadChanged);
          }
          break;
        default:
          break;
      }
    }
    assign(pendingUploads_, static_cast<int>(pending_.size()), &Store::pendingUploadsChanged);
    co_return;
  }

  // A finished sync replaces the notice with the held and refused sentences, or clears it when
  // there are none.
  assign(lastSyncedAt_, std::optional<QDateTime>(now()), &Store::lastSyncedAtChanged);
  assign(offline_, syncNotice(heldIDs.size(), refusedCount), &Store::offlineChanged);
  assign(clockAhead_, !heldIDs.isEmpty(), &Store::clockAheadChanged);
  if (refusedCount > 0) {
    record(QStringLiteral("sync.refused"),
           QStringLiteral("the server refused %1 answers as malformed").arg(refusedCount), true);
  }
  record(QStringLiteral("sync.done"),
         QStringLiteral("sent %1, received %2, %3 rounds, %4 held for the clock, %5 still queued, cursor %6 to %7")
             .arg(pendingAtStart - pending_.size())
             .arg(receivedCount)
             .arg(roundCount)
             .arg(heldIDs.size())
             .arg(pending_.size())
             .arg(cursorAtStart)
             .arg(cursor_));
  assign(sessionExpired_, false, &Store::sessionExpiredChanged);
  serverFailures_ = 0;
  persistCache();
}

// ---- connectivity, notices and the snapshot

void Store::watchNetwork() {
  if (services_.network == nullptr) return;
  connect(services_.network, &NetworkMonitor::reported, this, [this](bool online) { networkReported(online); });
}

// Repeated reports of the same state are ignored, and going offline only stores the state. Coming
// back online in paired mode syncs when the store is ready with no notice shown; otherwise it
// reloads, which also retries after a failed or offline load.
QCoro::Task<void> Store::networkReported(bool online) {
  if (online == wasOnline_) co_return;
  wasOnline_ = online;
  if (!online) co_return;
  if (mode_ != Mode::paired || !credentials()) co_return;
  record(QStringLiteral("network.back"), QStringLiteral("%1 answers waiting").arg(pending_.size()));
  if (!offline_ && phase_ == Phase::ready) {
    co_await sync();
  } else {
    co_await load();
  }
}

// held=1, refused=0 gives one sentence in the singular, "1 answer carries a time ahead…". held=2,
// refused=3 gives two plural sentences joined by a space. Zero for both returns nullopt, which
// clears the notice.
std::optional<QString> Store::syncNotice(qint64 held, qint64 refused) {
  const QString device = QStringLiteral("this ") + QLatin1String(deviceWord);
  QStringList sentences;
  if (held >= 1) {
    const bool one = held == 1;
    sentences.append(QString::number(held) + QStringLiteral(" answer") +
                     (one ? QStringLiteral(" carries a time") : QStringLiteral("s carry times")) +
                     QStringLiteral(" ahead of the server's, so ") + device +
                     QStringLiteral("'s clock is probably wrong. ") +
                     (one ? QStringLiteral("It stays") : QStringLiteral("They stay")) + QStringLiteral(" here and ") +
                     (one ? QStringLiteral("goes") : QStringLiteral("go")) +
                     QStringLiteral(" up once the time is right."));
  }
  if (refused >= 1) {
    const bool one = refused == 1;
    sentences.append(QStringLiteral("The server refused ") + QString::number(refused) + QStringLiteral(" answer") +
                     (one ? QString() : QStringLiteral("s")) + QStringLiteral(" as malformed, so ") +
                     (one ? QStringLiteral("it is") : QStringLiteral("they are")) + QStringLiteral(" on ") + device +
                     QStringLiteral(" only."));
  }
  if (sentences.isEmpty()) return std::nullopt;
  return sentences.join(u' ');
}

// Text for the offline notice. An expired sign-in gets its own sentence; every other error is
// shown through describe().
QString Store::notice(const std::exception& error) {
  if (isNotPaired(error)) return QStringLiteral("This device's sign-in has expired. Sign in again to keep syncing.");
  return QStringLiteral("Could not reach the server: ") + describe(error) +
         QStringLiteral(" Studying from the last copy on this device; answers upload when it is back.");
}

// Errors with their own description come first, then engine errors put into sentences, then the
// raw what() text.
QString Store::describe(const std::exception& error) {
  if (const auto* described = dynamic_cast<const DescribedError*>(&error)) return described->description();
  if (const auto* engine = dynamic_cast<const EngineError*>(&error)) return engineSentence(*engine);
  return QString::fromUtf8(error.what());
}

// Gives compact tags for the recorder, for example decode("…") or file("…"). Other exceptions fall
// back to what().
QString Store::plainDescription(const std::exception& error) {
  if (const auto* failure = dynamic_cast<const Server::Failure*>(&error)) return failureCase(*failure);
  if (dynamic_cast<const DecodeError*>(&error) != nullptr) return QStringLiteral("decode(\"%1\")").arg(describe(error));
  if (dynamic_cast<const NetworkError*>(&error) != nullptr) return QStringLiteral("network(\"%1\")").arg(describe(error));
  if (dynamic_cast<const FileError*>(&error) != nullptr) return QStringLiteral("file(\"%1\")").arg(describe(error));
  return QString::fromUtf8(error.what());
}

// A flat text map of the state for the flight recorder. It reads the credentials anew, so the
// server and account shown match the keychain.
QMap<QString, QString> Store::snapshot() const {
  const auto stored = credentials();
  const auto yesNo = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
  QString bundle = QCoreApplication::applicationName();
  if (bundle.isEmpty()) bundle = QStringLiteral("?");
  QString phase;
  switch (phase_) {
    case Phase::loading: phase = QStringLiteral("loading"); break;
    case Phase::ready: phase = QStringLiteral("ready"); break;
    case Phase::failed: phase = QStringLiteral("failed: ") + failure_; break;
  }
  return {
      {QStringLiteral("build"), Build::shortLine()},
      {QStringLiteral("bundle"), bundle},
      {QStringLiteral("device"), QLatin1String(deviceWord)},
      {QStringLiteral("mode"), mode_ == Mode::paired ? QStringLiteral("synced") : QStringLiteral("this device only")},
      {QStringLiteral("phase"), phase},
      {QStringLiteral("server"), hostOf(stored, QStringLiteral("none"))},
      {QStringLiteral("account"), stored && stored->email ? *stored->email : QStringLiteral("none")},
      {QStringLiteral("decks"), QString::number(decks_.size())},
      {QStringLiteral("cards"), QString::number(cards_.size())},
      {QStringLiteral("answers"), QString::number(reviewCount_)},
      {QStringLiteral("answersQueued"), QString::number(pendingUploads_)},
      {QStringLiteral("cursor"), QString::number(cursor_)},
      {QStringLiteral("lastSyncedAt"),
       lastSyncedAt_ ? lastSyncedAt_->toUTC().toString(Qt::ISODate) : QStringLiteral("never")},
      {QStringLiteral("notice"), offline_.value_or(QStringLiteral("none"))},
      {QStringLiteral("clockAhead"), yesNo(clockAhead_)},
      {QStringLiteral("sessionExpired"), yesNo(sessionExpired_)},
      {QStringLiteral("saveError"), saveError_.value_or(QStringLiteral("none"))},
      {QStringLiteral("loadProblem"), loadProblem_.value_or(QStringLiteral("none"))},
      {QStringLiteral("tuned"), yesNo(tuned_)},
  };
}

void Store::writeSnapshot() { services_.storage.recorder->snapshot(snapshot()); }

// ---- signing in and out

QString Store::normalizedServer(const QString& typed) {
  const QString trimmed = typed.trimmed();
  if (trimmed.contains(QLatin1String("://"))) return trimmed;
  QString host = trimmed.split(u'/', Qt::SkipEmptyParts).value(0, trimmed);
  host = host.split(u':', Qt::SkipEmptyParts).value(0, host);
  // Plain http only to this computer itself: anywhere else the password would travel in clear.
  const bool local = host == QLatin1String("localhost") || host.isEmpty() ||
                     (QHostAddress(host).isLoopback() && !host.contains(u':'));
  return (local ? QStringLiteral("http://") : QStringLiteral("https://")) + trimmed;
}

std::optional<QString> Store::refusedAddress(const QUrl& url) {
  // Checks in order: a valid URL with a host, a web scheme, no user name or password in the
  // address, and plain http only to loopback.
  if (!url.isValid() || url.host().isEmpty()) return QStringLiteral("That does not look like a server address.");
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
    return QStringLiteral("That does not look like a server address.");
  }
  if (!url.userInfo().isEmpty()) {
    return QStringLiteral("The server address may not carry a name or password; sign in with the fields below.");
  }
  if (scheme == QLatin1String("http") && !isLoopback(url.host())) {
    return QStringLiteral("Tessalo signs in only over https, so that your password is never sent in clear.");
  }
  return std::nullopt;
}

// Ends a sign-in attempt: records the sentence, shows it, clears the busy flag and writes the
// snapshot.
void Store::failSignIn(const QString& sentence) {
  record(QStringLiteral("signin.failed"), sentence, true);
  assign(signInError_, std::optional<QString>(sentence), &Store::signInErrorChanged);
  setSigningIn(false);
  writeSnapshot();
}

void Store::revokeInBackground(const Server::Credentials& stored) {
  // The credentials are taken by value, so the coroutine keeps its own copy after the caller
  // returns. The task is not awaited, and its errors are dropped.
  [](Server::Credentials credentials) -> QCoro::Task<void> {
    try {
      co_await Server::revoke(credentials);
    } catch (...) {
      // Best effort: the token was never in use.
    }
  }(stored);
}

QCoro::Task<void> Store::signIn(QString server, QString email, QString password, std::optional<QString> creating) {
  QPointer<Store> self(this);
  // A previous error is cleared first, so a refused address shows only its own sentence.
  resetSignIn();
  const QUrl base(normalizedServer(server), QUrl::StrictMode);
  if (const auto refusal = refusedAddress(base)) {
    assign(signInError_, refusal, &Store::signInErrorChanged);
    co_return;
  }
  setSigningIn(true);
  record(creating ? QStringLiteral("signup.start") : QStringLiteral("signin.start"), hostText(base, QStringLiteral("?")));
  // An empty device name is replaced by "Computer" before it goes to the server.
  const QString deviceName = services_.deviceName.isEmpty() ? QStringLiteral("Computer") : services_.deviceName;

  Server::Credentials paired;
  try {
    // Two awaits in one conditional expression are miscompiled by some compilers: keep them apart.
    if (creating) {
      paired = co_await server_.signUp(base, email, password, *creating, deviceName);
    } else {
      paired = co_await server_.pair(base, email, password, deviceName);
    }
  } catch (const std::exception& error) {
    if (self) failSignIn(describe(error));
    co_return;
  }
  if (!self) co_return;

  // Starts nonzero, so an encode failure counts as a failed write; only 0 counts as success.
  int status = -50;
  try {
    status = services_.keychain->write(json::encode(paired), QLatin1String(Keychain::currentAccount));
  } catch (const EncodeError&) {
  }
  if (status != 0) {
    // The new token is not kept, so it is dropped from the server client and revoked, and the mode
    // is left as it was.
    server_.use(std::nullopt);
    revokeInBackground(paired);
    failSignIn(QStringLiteral("This ") + QLatin1String(deviceWord) +
               QStringLiteral(" would not keep the sign-in (Keychain error %1). Nothing was changed; try again.")
                   .arg(status));
    co_return;
  }
  server_.use(paired);
  assign(mode_, Mode::paired, &Store::modeChanged);
  // Looks up answer files kept by an earlier sign-out, by email and server, before anything is
  // handed over.
  const auto held = UnsentAnswers::held(email, base, dataFolder());

  try {
    // A failed handover undoes the sign-in: the stored credentials are removed, the token is
    // revoked and the local collection opens again.
    co_await handOverLocalCollection();
  } catch (const std::exception& error) {
    if (!self) co_return;
    services_.keychain->remove(QLatin1String(Keychain::currentAccount));
    server_.use(std::nullopt);
    revokeInBackground(paired);
    openLocal();
    failSignIn(describe(error));
    co_return;
  }
  if (!self) co_return;

  // The queue handOverLocalCollection set from the local answers gets the kept files' answers,
  // without duplicates.
  QList<Server::Review> pending = pending_;
  QStringList heldFiles;
  for (const auto& file : held) {
    appendMissing(pending, file.answers.events);
    heldFiles.append(file.file);
  }
  setPending(std::move(pending));
  keepHandedOverAnswers(paired);

  co_await load();
  if (!self) co_return;
  const auto cacheFile = PairedCache::fileURL(paired.deviceID, services_.storage);
  // The kept files are deleted only when the load reached ready in paired mode and the cache file
  // exists, so their answers are already in that cache.
  if (phase_ == Phase::ready && mode_ == Mode::paired && cacheFile && QFile::exists(*cacheFile)) {
    UnsentAnswers::discard(heldFiles);
  }
  record(QStringLiteral("signin.done"), QStringLiteral("%1: %2 kept answer files carried, %3 answers queued")
                                            .arg(hostText(base, QStringLiteral("?")))
                                            .arg(held.size())
                                            .arg(pendingUploads_));
  setSigningIn(false);
  writeSnapshot();
}

// The queued answers go to disk before the first load, so a failed load or a quit loses none.
void Store::keepHandedOverAnswers(const Server::Credentials& paired) {
  // With an empty queue nothing is written.
  if (pending_.isEmpty()) return;
  PairedCache early;
  if (auto found = PairedCache::load(paired.deviceID, services_.storage)) {
    early = std::move(*found);
  } else {
    // Nothing fetched yet: until the first load, the copy studies with the local defaults.
    early.collection.config = LocalCollection::defaultConfig();
  }
  // Existing cache answers stay ahead of the new ones, and duplicates are skipped.
  appendMissing(early.pending, pending_);
  // A failed write is only shown; the sign-in goes on with the answers in memory.
  try {
    early.save(paired.deviceID, services_.storage);
  } catch (const std::exception& error) {
    record(QStringLiteral("cache.save-failed"), describe(error), true);
    assign(saveError_,
           std::optional<QString>(QStringLiteral("Your answers are not being saved on this device: ") + describe(error)),
           &Store::saveErrorChanged);
  }
}

QCoro::Task<void> Store::handOverLocalCollection() {
  QPointer<Store> self(this);
  const LocalCollection collection = LocalCollection::open(services_.storage).first;
  // An empty local collection sends nothing and leaves the queue as it was.
  if (collection.decks.isEmpty() && collection.cards.isEmpty() && collection.reviews.isEmpty()) co_return;
  const QStringList pictures = collection.pictures();
  const LocalMedia media{dataFolder() + QStringLiteral("/Media")};
  for (const QString& id : pictures) {
    QFile file(media.path(id));
    // A picture whose id is not a digest, or whose file cannot be read, is recorded and skipped
    // rather than stopping the handover.
    if (!LocalMedia::isDigest(id) || !file.open(QIODevice::ReadOnly)) {
      record(QStringLiteral("handover.picture-missing"), id, true);
      continue;
    }
    const QByteArray bytes = file.readAll();
    // Bytes recognised as PNG are sent as image/png; everything else is labelled JPEG.
    const QString type = PictureIntake::format(bytes) == PictureIntake::Format::png ? QStringLiteral("image/png")
                                                                                    : QStringLiteral("image/jpeg");
    const Server::MediaUploadResult stored = co_await server_.uploadMedia(bytes, type);
    if (!self) co_return;
    // The id the server returns must equal the local id. On a mismatch the throw ends the
    // handover, and signIn then undoes the sign-in.
    if (stored.id != id) {
      throw Server::Failure::refused(QStringLiteral(
          "A picture changed on its way to the server, so nothing was sent. Try signing in again."));
    }
  }
  // The decks and cards go up only after every picture has been checked.
  if (!collection.decks.isEmpty() || !collection.cards.isEmpty()) {
    Server::UploadResult result = co_await server_.upload(collection.uploadPayload());
    if (!self) co_return;
    uploaded_ = result;
    emit uploadedChanged();
  }
  // Replaces the queue with the local answers; signIn adds the kept files' answers afterwards.
  setPending(collection.reviews);
  record(QStringLiteral("handover"), QStringLiteral("%1 pictures, %2 decks, %3 cards sent; %4 answers queued")
                                         .arg(pictures.size())
                                         .arg(collection.decks.size())
                                         .arg(collection.cards.size())
                                         .arg(collection.reviews.size()));
}

QCoro::Task<void> Store::sendPendingRevocation(std::optional<Server::Credentials> given) {
  const QString account = QLatin1String(Keychain::pendingRevocationAccount);
  // Reads the token put aside by signOut. A missing or undecodable entry gives nullopt.
  const auto kept = [this, account]() -> std::optional<Server::Credentials> {
    const auto bytes = services_.keychain == nullptr ? std::nullopt : services_.keychain->read(account);
    if (!bytes) return std::nullopt;
    try {
      return json::decode<Server::Credentials>(*bytes);
    } catch (const DescribedError&) {
      return std::nullopt;
    }
  };
  // A token given by the caller takes precedence over the one in the keychain.
  const auto target = given ? given : kept();
  if (!target) co_return;
  QPointer<Store> self(this);
  try {
    co_await Server::revoke(*target);
  } catch (const std::exception& error) {
    // On failure the entry stays in the keychain, so the next launch tries again.
    if (self) record(QStringLiteral("signout.revoke-waiting"), describe(error));
    co_return;
  }
  if (!self) co_return;
  // The entry is removed only if it still holds the token just revoked; a newer one written during
  // the await stays queued.
  const auto stillKept = kept();
  if (stillKept && stillKept->token == target->token) services_.keychain->remove(account);
}

void Store::signOut() {
  const auto stored = credentials();
  bool keptAnswers = true;
  if (stored) {
    // Unsent answers are the in-memory queue in paired mode plus the cache's queue on disk,
    // without duplicates.
    QList<Server::Review> unsent = mode_ == Mode::paired ? pending_ : QList<Server::Review>();
    if (const auto onDisk = PairedCache::load(stored->deviceID, services_.storage)) {
      appendMissing(unsent, onDisk->pending);
    }
    try {
      UnsentAnswers::keep(unsent, stored->email, stored->baseURL, dataFolder(), now());
    } catch (const std::exception& error) {
      keptAnswers = false;
      record(QStringLiteral("signout.unsent-not-kept"),
             QStringLiteral("%1 answers: ").arg(unsent.size()) + describe(error), true);
    }
    record(QStringLiteral("signout"), hostText(stored->baseURL, QStringLiteral("?")) +
                                          QStringLiteral(": %1 unsent answers kept for the next sign-in").arg(unsent.size()));
    // The token is put up for revocation before the sign-in is forgotten, so no failure in
    // between can leave it valid and unknown.
    services_.keychain->write(json::encode(*stored), QLatin1String(Keychain::pendingRevocationAccount));
  }
  services_.keychain->remove(QLatin1String(Keychain::currentAccount));
  server_.use(std::nullopt);
  // If keeping the answers failed, the cache stays on disk, so its queued answers are not lost.
  if (stored && keptAnswers) PairedCache::remove(stored->deviceID, services_.storage);
  // Sends the revocation now; if it fails, the keychain entry written above remains for a later
  // try.
  if (stored) sendPendingRevocation(*stored);
  // Reopening the local collection also clears every signed-in property.
  openLocal();
}

}  // namespace tessalo

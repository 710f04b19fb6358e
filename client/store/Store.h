// The one owner of the open collection, and the object screens bind to: what they read (decks,
// the card map, counts, sync state, notices) as properties that notify only when their value
// changes, and every operation that changes answers, decks and cards. The collection itself (its
// data, engine, persistence, sync state and derived values) lives in one `OpenCollection`, which
// opening, loading, signing in and out replace whole; an operation that waited stops when the
// collection it started with is no longer open. Main thread only; asynchronous operations are
// coroutines that resume on the main thread.
//
// Where the operations live: Store.cpp (construction, state helpers), StoreOpening.cpp (opening
// and loading), StoreAnswers.cpp (answers and persisting), StoreSync.cpp (sync rounds),
// StoreNotices.cpp (network, notices, snapshot, texts), StoreSignIn.cpp (signing in and out),
// StoreStudy.cpp (queues, glances, lists), StoreEdits.cpp, StoreMedia.cpp, StoreExport.cpp,
// StoreScheduling.cpp.
#pragma once

#include "foundation/FileWriter.h"
#include "foundation/Storage.h"
#include "Keychain.h"
#include "LocalCollection.h"
#include "NetworkMonitor.h"
#include "OpenCollection.h"
#include "PairedCache.h"
#include "service/Server.h"

#include <tessalo/engine.h>

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessalo {

// What the store uses but does not own, so tests can give it temporary folders, an in-memory
// keychain, a clock of their own and a network monitor they drive.
struct StoreServices {
  Keychain* keychain = nullptr;
  Storage storage;
  std::function<qint64()> nowMs;        // milliseconds since 1970
  NetworkMonitor* network = nullptr;    // none: the network is not watched
  QString serverAddress;                // the service's address, host name without a scheme
  QString deviceName;                   // sent when pairing

  // The application's: the Secret Service keyring, the data folder, the system clock and the
  // platform's network monitor. The objects live for the rest of the process.
  static StoreServices standard();
  static qint64 systemNowMs();
};

class Store : public QObject {
  Q_OBJECT
  Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
  Q_PROPERTY(QString failure READ failure NOTIFY phaseChanged)
  Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
  Q_PROPERTY(QList<tessalo::wire::Deck> decks READ decks NOTIFY decksChanged)
  Q_PROPERTY(CardMap cards READ cards NOTIFY cardsChanged)
  Q_PROPERTY(quint32 reviewCount READ reviewCount NOTIFY reviewCountChanged)
  Q_PROPERTY(QDateTime lastSyncedAt READ lastSyncedAt NOTIFY lastSyncedAtChanged)
  Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)
  Q_PROPERTY(int pendingUploads READ pendingUploads NOTIFY pendingUploadsChanged)
  Q_PROPERTY(bool tuned READ tuned NOTIFY tunedChanged)
  Q_PROPERTY(float desiredRetention READ desiredRetention NOTIFY schedulingChanged)
  Q_PROPERTY(QString offline READ offline NOTIFY offlineChanged)
  Q_PROPERTY(bool clockAhead READ clockAhead NOTIFY clockAheadChanged)
  Q_PROPERTY(bool sessionExpired READ sessionExpired NOTIFY sessionExpiredChanged)
  Q_PROPERTY(bool signingIn READ signingIn WRITE setSigningIn NOTIFY signingInChanged)
  Q_PROPERTY(QString signInError READ signInError NOTIFY signInErrorChanged)
  Q_PROPERTY(bool fitting READ fitting NOTIFY fittingChanged)
  Q_PROPERTY(QString saveError READ saveError NOTIFY saveErrorChanged)
  Q_PROPERTY(QString loadProblem READ loadProblem NOTIFY loadProblemChanged)
  Q_PROPERTY(QString keptCopy READ keptCopy NOTIFY keptCopyChanged)
  Q_PROPERTY(QVariant bringingHistory READ bringingHistory NOTIFY bringingHistoryChanged)
  Q_PROPERTY(QVariantMap uploaded READ uploaded NOTIFY uploadedChanged)
  Q_PROPERTY(QUrl webSettingsURL READ webSettingsURL)
  Q_PROPERTY(bool starting READ starting NOTIFY startingChanged)
  Q_PROPERTY(bool waitingForKeyring READ waitingForKeyring NOTIFY waitingForKeyringChanged)
  Q_PROPERTY(QString keyringTrouble READ keyringTrouble NOTIFY keyringTroubleChanged)

 public:
  enum class Phase { loading, ready, failed };
  Q_ENUM(Phase)
  enum class Mode { local, paired };
  Q_ENUM(Mode)
  using CardMap = QMap<QString, Server::Card>;

  // Opens the collection file at once when no credentials are stored; with credentials it waits
  // in `loading` for `load`. A keychain that may keep the caller waiting is read first without
  // holding up the main thread: the store is `starting`, in `loading`, until it has answered.
  explicit Store(StoreServices services, QObject* parent = nullptr);
  ~Store() override;
  // The application's one store, with the standard services; made on first use.
  static Store& shared();

  // Observable state. Absent texts and dates are null.
  Phase phase() const { return phase_; }
  QString failure() const { return failure_; }
  Mode mode() const { return mode_; }
  const QList<Server::Deck>& decks() const { return decks_; }
  const CardMap& cards() const { return cards_; }
  quint32 reviewCount() const { return reviewCount_; }
  QDateTime lastSyncedAt() const { return lastSyncedAt_.value_or(QDateTime()); }
  bool syncing() const { return syncing_; }
  int pendingUploads() const { return pendingUploads_; }
  bool tuned() const { return tuned_; }
  QString offline() const { return offline_.value_or(QString()); }
  const std::optional<QString>& offlineNotice() const { return offline_; }
  bool clockAhead() const { return clockAhead_; }
  bool sessionExpired() const { return sessionExpired_; }
  bool signingIn() const { return signingIn_; }
  void setSigningIn(bool value);
  QString signInError() const { return signInError_.value_or(QString()); }
  bool fitting() const { return fitting_; }
  QString saveError() const { return saveError_.value_or(QString()); }
  QString loadProblem() const { return loadProblem_.value_or(QString()); }
  QString keptCopy() const { return keptCopy_.value_or(QString()); }
  QVariant bringingHistory() const { return bringingHistory_ ? QVariant(*bringingHistory_) : QVariant(); }
  QVariantMap uploaded() const;
  const std::optional<Server::UploadResult>& uploadResult() const { return uploaded_; }
  QUrl webSettingsURL() const;
  // Start-up is waiting for the keychain; after a few seconds of that, `waitingForKeyring`.
  bool starting() const { return starting_; }
  bool waitingForKeyring() const { return waitingForKeyring_; }
  // Why the keychain's answer about the sign-in cannot be trusted (it did not answer or failed):
  // the keychain's sentence; empty when it answered.
  QString keyringTrouble() const { return keyringTrouble_; }
  // Asks the keychain again after trouble; a sign-in it now finds is loaded.
  QCoro::Task<void> askKeyringAgain();
  Q_INVOKABLE void dismissKeyringTrouble();
  static constexpr int keyringPatienceMs = 3000;

  // State the store keeps to itself, readable for diagnostics and tests.
  const Server::Reviews& pending() const { return open_->sync.pending; }
  qint64 cursor() const { return open_->sync.cursor; }
  int serverFailures() const { return serverFailures_; }
  bool savesBlocked() const { return savesBlocked_; }
  const Engine* engine() const { return open_->engine.get(); }
  // A new configuration's engine is being built; reads use the one in use until it is in place.
  bool rebuildingEngine() const { return engineBuilding_; }
  Server& server() { return server_; }
  const StoreServices& services() const { return services_; }

  // Waits until every change handed to the writer is on disk and its outcome is shown.
  Q_INVOKABLE void flushSaves();
  const FileWriter& writer() const { return writer_; }

  // A write that failed is tried again by itself, soon and then less often, until one succeeds:
  // space may be freed on the disk without any change made here.
  static constexpr int firstRetryMs = 1000;
  static constexpr int longestRetryMs = 60'000;
  // Writes at once what a failed write left unwritten: the disk may have changed. Nothing when
  // every write succeeded.
  Q_INVOKABLE void saveAgain();
  // What only memory holds because the newest write of the open collection failed or was refused.
  struct Unsaved {
    int answers = 0;            // answers given here since the last write that succeeded
    bool otherChanges = false;  // edits of decks and cards, or scheduling settings
    bool signedIn = false;      // the signed-in copy, whose waiting answers the service lacks too
    QString reason;             // why, as a sentence
  };
  // Meaningful once the writer is idle; none when nothing would be lost.
  std::optional<Unsaved> unsaved() const;
  // Before quitting: everything handed over is written, a failed write is tried once more, and
  // what is still not on disk is answered.
  std::optional<Unsaved> lastTry();

  // The credentials under "current", read afresh; absent when missing or undecodable.
  std::optional<Server::Credentials> credentials() const;

  // Opening and loading.
  void openLocal();
  QCoro::Task<void> load();
  QCoro::Task<void> reloadCollection();
  Q_INVOKABLE void dismissLoadProblem();

  // Records one answer; false when nothing was recorded. The duration is in seconds.
  Q_INVOKABLE bool answer(const QString& cardID, int rating, double duration);

  // Sends pending answers and brings back other devices' answers; never throws.
  QCoro::Task<void> sync();

  // Signing in and out.
  QCoro::Task<void> signIn(QString server, QString email, QString password,
                           std::optional<QString> creating = std::nullopt);
  Q_INVOKABLE void resetSignIn();
  void signOut();
  QCoro::Task<void> sendPendingRevocation(std::optional<Server::Credentials> credentials = std::nullopt);

  // Hands the state summary to the flight recorder.
  void writeSnapshot();
  QMap<QString, QString> snapshot() const;

  // Texts.
  static QString normalizedServer(const QString& typed);
  // Why a base URL may not be used for signing in; absent when it may.
  static std::optional<QString> refusedAddress(const QUrl& url);
  static std::optional<QString> syncNotice(qint64 held, qint64 refused);
  static QString notice(const std::exception& error);
  // The user-facing sentence of any error the store meets.
  static QString describe(const std::exception& error);
  // The error as a developer reads it: its case and payload.
  static QString plainDescription(const std::exception& error);
  // Milliseconds for a duration in seconds: clamped to 0..600000, 0 for anything not a number.
  static quint32 durationMs(double seconds);

  static constexpr int roundLimit = SignedInSync::roundLimit;
  static constexpr qsizetype batchLimit = SignedInSync::batchLimit;
  static constexpr quint32 longestAnswerMs = 600'000;
  static constexpr const char* deviceWord = "computer";

  // ---- Studying, glances, edits, pictures, export and scheduling settings. Queues, glances and
  // sorted lists are worked out once per change of the collection (and per minute of the clock
  // for queues) and kept until the next change, since screens ask for them on every redraw.

  // Study queues (of one deck, or of today's priority decks) and the state of one card.
  // The queue stays in place until the collection next changes.
  const std::vector<CardStatus>& queue(const Server::Deck& deck) const;
  int newWaiting(const Server::Deck& deck) const;
  QList<Server::Deck> priorityDecks() const;
  std::vector<CardStatus> priorityQueue(const QList<Server::Deck>& decks, bool limited) const;
  int priorityNewWaiting(const QList<Server::Deck>& decks) const;
  std::optional<CardStatus> status(const QString& cardID) const;
  // The card as a study session offers it to the engine: the siblings of one note share a note id.
  static StudyCard studyCard(const Server::Card& card);
  // The engine's next step of a session; none without an engine.
  std::optional<SessionStep> sessionNext(const std::vector<StudyCard>& first, const std::vector<SessionAnswer>& answers,
                                         qint64 startedMs) const;

  // Decks, cards and answers as the screens show them.
  struct Glance {
    std::optional<int> mastery;  // 0 to 100
    std::optional<qint64> studiedMs;
    std::optional<qint64> updatedMs;
    bool operator==(const Glance&) const = default;
  };
  std::optional<Server::Deck> deck(const QString& id) const;
  std::optional<Server::Card> card(const QString& id) const;
  // The deck's published cards by front (or cloze text), digits by value, case ignored; then ordinal.
  QList<Server::Card> cardsIn(const Server::Deck& deck) const;
  int cardCount(const Server::Deck& deck) const;
  Glance glance(const Server::Deck& deck) const;
  Server::Reviews reviewEvents() const;
  QSet<QString> ownDeviceIDs() const;
  std::optional<quint32> daysBought(const Server::Review& review) const;
  // The same for many answers in one call of the engine, in their order; all none without an engine.
  std::vector<std::optional<quint32>> daysBought(const QList<Server::Review>& reviews) const;

  // Edits of a collection kept on this computer; signed in they change nothing.
  std::optional<Server::Deck> addDeck(const QString& name, const std::optional<QString>& language);
  void updateDeck(const QString& deckID, const QString& name, const std::optional<QString>& language);
  void deleteDeck(const QString& deckID);
  void deleteCard(const QString& cardID);
  void deleteNote(const QString& noteID);
  void saveCard(const Server::Card& card);
  int saveCloze(const QString& deckID, const QString& text, const std::optional<QString>& extra,
                const QString& tags);
  int saveOcclusion(const QString& deckID, const std::optional<QString>& noteID, const QString& mediaID,
                    double ratio, const QList<Server::Card::Shape>& shapes,
                    const std::optional<QString>& extra, const QString& tags);

  // Pictures, word recordings, reports and field fixes.
  struct KeptPicture {
    QString mediaID;
    double ratio = 0;
  };
  QCoro::Task<KeptPicture> keepPicture(QByteArray bytes);
  std::optional<QUrl> imageURL(const Server::Card& card) const;
  QCoro::Task<void> prefetchPictures();
  bool prefetching() const { return prefetching_; }
  std::optional<QUrl> wordAudioURL(const Server::Card& card) const;
  std::optional<QUrl> webURL(const Server::Deck& deck) const;
  bool canFix() const;
  QCoro::Task<Server::Card::ReportRef> report(Server::Card card, QString message);
  QCoro::Task<QMap<QString, QString>> noteFields(QString noteID);
  QCoro::Task<void> fix(QString noteID, QString field, QString value);

  // Export of one deck (or everything) as a package in a scratch folder of its own.
  QCoro::Task<QString> exportFile(std::optional<Server::Deck> deck);
  static void discardExport(const QString& package);
  static QString exportFailure(const std::exception& error);

  // Scheduling settings of a collection kept on this computer, and the parameter fit.
  // The open collection's desired retention, a fraction.
  float desiredRetention() const;
  void setDesiredRetention(float retention);
  std::optional<qint64> newPerDay() const;
  void setNewPerDay(qint64 limit);
  void fitIfDue(bool force);
  const LocalCollection& localCollection() const { return open_->local; }

  static constexpr int fitMinimum = 400;
  static constexpr int fitEvery = 50;

 signals:
  void phaseChanged();
  void modeChanged();
  void decksChanged();
  void cardsChanged();
  void reviewCountChanged();
  void lastSyncedAtChanged();
  void syncingChanged();
  void pendingUploadsChanged();
  void tunedChanged();
  void offlineChanged();
  void clockAheadChanged();
  void sessionExpiredChanged();
  void signingInChanged();
  void signInErrorChanged();
  void fittingChanged();
  void saveErrorChanged();
  void loadProblemChanged();
  void keptCopyChanged();
  void bringingHistoryChanged();
  void uploadedChanged();
  void startingChanged();
  void waitingForKeyringChanged();
  void keyringTroubleChanged();
  // The desired retention or the daily limit of new cards the store reports has changed.
  void schedulingChanged();
  // Queues, glances or card states may have changed: a screen showing them asks again.
  void studyChanged();

 private:
  // Sets a published field and notifies only when its value really changes.
  template <class T>
  void assign(T& field, const T& value, void (Store::*changed)()) {
    if (field == value) return;
    field = value;
    emit(this->*changed)();
  }
  void setPhase(Phase phase, const QString& failure = {});
  void record(const QString& kind, const QString& detail, bool error = false) const;
  // An operation stopped because its collection was replaced while it waited.
  static void recordSuperseded(const OpenCollection& collection, const QString& operation);
  static bool isNotPaired(const std::exception& error);

  // The open collection and its published state.
  void install(std::shared_ptr<OpenCollection> collection);
  void changed(OpenCollection::Change change);
  void publishPending();
  void publishCards();
  LocalCollection* editable();

  QString deviceID() const;
  QString dataFolder() const { return services_.storage.folder; }
  QDateTime now() const;
  void openPaired(const PairedCache& cache, const QString& deviceID, bool savesBlocked);
  // The signed-in copy of a device; one that cannot be read is set aside and named in the load
  // problem. `inPlace` tells whether an unreadable copy still lies where it was.
  std::optional<PairedCache> readCache(const QString& deviceID, bool* inPlace = nullptr);
  // Names a file that could not be read in the load problem, with where it lies now.
  void showUnreadable(const QString& what, const QString& reason, const std::optional<QString>& keptAt,
                      const QString& path);
  bool refuseAnswer(const QString& reason);
  // A file that could not be read lies in place: nothing is written over it.
  void refuseBlockedSave(const QString& what);
  // A change of the open collection, handed to the writer.
  void persistLocal();
  void persistCache();
  // The writes themselves; a retry carries no new change.
  void writeLocal(bool retry);
  void writeCache(bool retry);
  // The outcome of a write of `collection`, shown while it is still the open one. `written` is
  // what the file holds when it succeeded; a retry that fails as the write before it is not
  // recorded again.
  void saved(const OpenCollection& collection, std::exception_ptr failure, const QString& kind,
             const QString& opening, const OpenCollection::Written& written, bool retry);
  void quitting();
  void watchNetwork();
  QCoro::Task<void> networkReported(bool online);
  // Sends the local collection to the account; answers its answers, to be queued.
  QCoro::Task<Server::Reviews> handOverLocalCollection(std::shared_ptr<const OpenCollection> collection);
  void keepHandedOverAnswers(const Server::Credentials& credentials, const Server::Reviews& pending);
  void revokeInBackground(const Server::Credentials& credentials);
  void failSignIn(const QString& sentence);
  QString hostOf(const std::optional<Server::Credentials>& credentials, const QString& none) const;
  // Start-up: the keychain's read off the main thread, then the rest of construction.
  QCoro::Task<void> start();
  void begin();
  QCoro::Task<void> primeKeychain();

  // Shared with the storage every collection of this store holds; false once the store has ended.
  const std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  StoreServices services_;
  Server server_;
  std::shared_ptr<OpenCollection> open_;
  // Writes the collection file and the signed-in copy off the main thread.
  FileWriter writer_;
  // The next try of a failed write, and the wait before the one after it.
  QTimer saveRetry_;
  int saveRetryMs_ = firstRetryMs;

  Phase phase_ = Phase::loading;
  QString failure_;
  Mode mode_ = Mode::local;
  QList<Server::Deck> decks_;
  CardMap cards_;
  quint32 reviewCount_ = 0;
  std::optional<QDateTime> lastSyncedAt_;
  bool syncing_ = false;
  int pendingUploads_ = 0;
  bool tuned_ = false;
  std::optional<QString> offline_;
  bool clockAhead_ = false;
  bool sessionExpired_ = false;
  bool signingIn_ = false;
  std::optional<QString> signInError_;
  bool fitting_ = false;
  std::optional<QString> saveError_;
  std::optional<QString> loadProblem_;
  std::optional<QString> keptCopy_;
  bool savesBlocked_ = false;
  std::optional<int> bringingHistory_;
  int serverFailures_ = 0;
  bool wasOnline_ = true;
  std::optional<Server::UploadResult> uploaded_;
  bool prefetching_ = false;
  // An engine for a new configuration is being built; another change came meanwhile and builds
  // again once it ends; a fit's parameters wait for that engine before `fitting` turns false.
  bool engineBuilding_ = false;
  bool engineBuildWaiting_ = false;
  bool fitAwaitsEngine_ = false;
  // The scheduling values last reported through `schedulingChanged`.
  float reportedRetention_ = 0;
  std::optional<qint64> reportedNewPerDay_;
  bool starting_ = false;
  bool waitingForKeyring_ = false;
  QString keyringTrouble_;

  // ---- Helpers of the queries, edits and settings.
  // The open collection's derived values, brought up to date.
  StudyCache& derived() const;
  std::optional<qint64> deckLimit(const Server::Deck& deck) const;
  void republishLocal();
  void publishScheduling();
  void rebuildEngine();
  void engineBuilt(const OpenCollection& collection, std::unique_ptr<Engine> engine, qsizetype known,
                   std::exception_ptr failure);
  void putInPlace(std::unique_ptr<Engine> engine, qsizetype known, std::exception_ptr failure);
  void finishFit(const Fit& fit, quint32 reviews);
  std::optional<QUrl> serviceAddress(const QString& text) const;
};

}  // namespace tessalo

Q_DECLARE_METATYPE(tessalo::Store::CardMap)

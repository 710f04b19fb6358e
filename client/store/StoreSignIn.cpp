// Signing in (checking the address, pairing, keeping the sign-in, handing a local collection
// over, bringing kept answers back, loading) and signing out (keeping unsent answers, forgetting
// the sign-in, revoking the token, opening the local collection).
#include "Store.h"

#include "foundation/ErrorText.h"
#include "pictures/LocalMedia.h"
#include "pictures/PictureIntake.h"
#include "UnsentAnswers.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>

namespace tessalo {
namespace {

// True for "localhost" or for a literal address Qt treats as loopback. Other host names are not
// resolved and count as not loopback.
bool isLoopback(const QString& host) {
  if (host == QLatin1String("localhost")) return true;
  QHostAddress address;
  return address.setAddress(host) && address.isLoopback();
}

}  // namespace


QString Store::normalizedServer(const QString& typed) {
  const QString trimmed = typed.trimmed();
  if (trimmed.contains(QLatin1String("://"))) return trimmed;
  QString host = trimmed.split(u'/', Qt::SkipEmptyParts).value(0, trimmed);
  // Drops any path, then any port, leaving only the host.
  host = host.split(u':', Qt::SkipEmptyParts).value(0, host);
  // Plain http only to this computer itself: anywhere else the password would travel in clear.
  const bool local = host == QLatin1String("localhost") || host.isEmpty() ||
                     (QHostAddress(host).isLoopback() && !host.contains(u':'));
  return (local ? QStringLiteral("http://") : QStringLiteral("https://")) + trimmed;
}

// Returns a sentence for the user when the address cannot be used, and nullopt when it can. Http
// is allowed only to a loopback host, and a URL carrying user info is refused.
std::optional<QString> Store::refusedAddress(const QUrl& url) {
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

// Ends the attempt with the error shown and recorded, and leaves the signing-in state.
void Store::failSignIn(const QString& sentence) {
  record(QStringLiteral("signin.failed"), sentence, true);
  assign(signInError_, std::optional<QString>(sentence), &Store::signInErrorChanged);
  setSigningIn(false);
  writeSnapshot();
}

void Store::revokeInBackground(const Server::Credentials& stored) {
  // The credentials are copied into the coroutine, which the caller does not await, so they
  // outlive the caller's copy.
  [](Server::Credentials credentials) -> QCoro::Task<void> {
    try {
      co_await Server::revoke(credentials);
    } catch (...) {
      // Best effort: the token was never in use.
    }
  }(stored);
}

// Pairs this device, or creates an account when creating is set, then keeps the credentials in the
// keychain, hands over the local collection, adds answers kept at earlier sign-outs and loads. A
// failure after pairing revokes the new token. Another collection opening meanwhile stops the
// sign-in with only a record.
QCoro::Task<void> Store::signIn(QString server, QString email, QString password, std::optional<QString> creating) {
  QPointer<Store> self(this);
  resetSignIn();
  const QUrl base(normalizedServer(server), QUrl::StrictMode);
  // A refused address never enters the signing-in state, so there is nothing to reset.
  if (const auto refusal = refusedAddress(base)) {
    assign(signInError_, refusal, &Store::signInErrorChanged);
    co_return;
  }
  setSigningIn(true);
  const QString host = base.host(QUrl::FullyEncoded).isEmpty() ? QStringLiteral("?") : base.host(QUrl::FullyEncoded);
  record(creating ? QStringLiteral("signup.start") : QStringLiteral("signin.start"), host);
  const QString deviceName = services_.deviceName.isEmpty() ? QStringLiteral("Computer") : services_.deviceName;
  // The sign-in belongs to the collection open when it began; another one opening stops it.
  const std::shared_ptr<const OpenCollection> startedWith = open_;
  // Called only while this frame runs. It records the supersession and clears signing-in if the
  // store still exists.
  const auto stopped = [&] {
    recordSuperseded(*startedWith, QStringLiteral("signin"));
    if (self) setSigningIn(false);
  };

  Server::Credentials paired;
  try {
    // Two awaits in one conditional expression are miscompiled by some compilers: keep them apart.
    if (creating) {
      auto pairing = bound(startedWith, server_.signUp(base, email, password, *creating, deviceName));
      paired = co_await pairing;
    } else {
      auto pairing = bound(startedWith, server_.pair(base, email, password, deviceName));
      paired = co_await pairing;
    }
  } catch (const Superseded&) {
    stopped();
    co_return;
  } catch (const std::exception& error) {
    failSignIn(describe(error));
    co_return;
  }

  // status stays nonzero unless the keychain write runs and succeeds, so a credential that will
  // not encode counts as a keychain failure.
  int status = -50;
  QByteArray encoded;
  try {
    encoded = json::encode(paired);
  } catch (const EncodeError&) {
  }
  if (!encoded.isEmpty()) {
    auto writing = services_.keychain->writeAnswered(encoded, QLatin1String(Keychain::currentAccount));
    status = co_await writing;
    // The store may have gone while the keychain wrote.
    if (!self) co_return;
  }
  // Without a kept sign-in, the pairing is undone: the client drops the credentials and the token
  // is revoked, leaving everything as it was.
  if (status != 0) {
    server_.use(std::nullopt);
    revokeInBackground(paired);
    failSignIn(QStringLiteral("This ") + QLatin1String(deviceWord) +
               QStringLiteral(" would not keep the sign-in (Keychain error %1). Nothing was changed; try again.")
                   .arg(status));
    co_return;
  }
  server_.use(paired);
  assign(mode_, Mode::paired, &Store::modeChanged);
  // Answer files kept by earlier sign-outs are looked up by email and server address.
  const auto held = UnsentAnswers::held(email, base, dataFolder());

  Server::Reviews pending;
  std::exception_ptr handOverFailed;
  try {
    auto handing = handOverLocalCollection(startedWith);
    pending = co_await handing;
  } catch (const Superseded&) {
    stopped();
    co_return;
  } catch (...) {
    handOverFailed = std::current_exception();
  }
  // A failed hand-over rolls the sign-in back: the kept sign-in is removed, the token revoked and
  // the local collection reopened, and then the error is shown.
  if (handOverFailed) {
    services_.keychain->remove(QLatin1String(Keychain::currentAccount));
    server_.use(std::nullopt);
    revokeInBackground(paired);
    openLocal();
    try {
      std::rethrow_exception(handOverFailed);
    } catch (const std::exception& error) {
      failSignIn(describe(error));
    }
    co_return;
  }

  QStringList heldFiles;
  // Kept answers join the handed-over ones in the queue, and their file names are kept for
  // discarding later.
  for (const auto& file : held) {
    appendMissing(pending, file.answers.events);
    heldFiles.append(file.file);
  }
  // This computer is now the account's device; its collection comes with the load.
  auto device = std::make_shared<OpenCollection>(OpenCollection::Kind::paired, services_.storage);
  device->deviceID = paired.deviceID;
  device->sync.pending = std::move(pending);
  install(device);
  keepHandedOverAnswers(paired, device->sync.pending);

  co_await load();
  if (!self) co_return;
  const auto cacheFile = PairedCache::fileURL(paired.deviceID, services_.storage);
  // Kept answer files are discarded only when the load ended ready in signed-in mode and the cache
  // file exists. Otherwise they stay for a later sign-in.
  if (phase_ == Phase::ready && mode_ == Mode::paired && cacheFile && QFile::exists(*cacheFile)) {
    UnsentAnswers::discard(heldFiles);
  }
  record(QStringLiteral("signin.done"), QStringLiteral("%1: %2 kept answer files carried, %3 answers queued")
                                            .arg(host)
                                            .arg(held.size())
                                            .arg(pendingUploads_));
  setSigningIn(false);
  writeSnapshot();
}

// The queued answers go to disk before the first load, so a failed load or a quit loses none.
void Store::keepHandedOverAnswers(const Server::Credentials& paired, const Server::Reviews& pending) {
  // An empty queue writes nothing. Otherwise the queue is added to the cache on disk, or to a new
  // one with the local default configuration. A failed save shows as a save error without stopping
  // the sign-in.
  if (pending.isEmpty()) return;
  bool unreadableInPlace = false;
  PairedCache early;
  if (auto found = readCache(paired.deviceID, &unreadableInPlace)) {
    early = std::move(*found);
  } else {
    // Nothing fetched yet: until the first load, the copy studies with the local defaults.
    early.collection.config = LocalCollection::defaultConfig();
  }
  // An unreadable copy that could not be moved aside is never written over, so the save is
  // refused.
  if (unreadableInPlace) {
    refuseBlockedSave(QStringLiteral("signed-in copy"));
    return;
  }
  appendMissing(early.pending, pending);
  try {
    early.save(paired.deviceID, services_.storage);
  } catch (const std::exception& error) {
    record(QStringLiteral("cache.save-failed"), describe(error), true);
    assign(saveError_,
           std::optional<QString>(QStringLiteral("Your answers are not being saved on this device: ") +
                                  continuing(describe(error))),
           &Store::saveErrorChanged);
  }
}

// Uploads the signed-out collection to the new account and returns its answers for the queue; an
// empty collection sends nothing. Pictures go first, one at a time. A missing file, or an id that
// is not a digest, is recorded and skipped. An id that comes back different from the server aborts
// the whole hand-over.
QCoro::Task<Server::Reviews> Store::handOverLocalCollection(std::shared_ptr<const OpenCollection> collection) {
  writer_.flush();
  const LocalCollection local = LocalCollection::open(services_.storage, services_.nowMs()).first;
  if (local.decks.isEmpty() && local.cards.isEmpty() && local.reviews.isEmpty()) co_return Server::Reviews();
  const QStringList pictures = local.pictures();
  const LocalMedia media{dataFolder() + QStringLiteral("/Media")};
  for (const QString& id : pictures) {
    QFile file(media.path(id));
    if (!LocalMedia::isDigest(id) || !file.open(QIODevice::ReadOnly)) {
      record(QStringLiteral("handover.picture-missing"), id, true);
      continue;
    }
    const QByteArray bytes = file.readAll();
    // Any format other than PNG is sent as JPEG.
    const QString type = PictureIntake::format(bytes) == PictureIntake::Format::png ? QStringLiteral("image/png")
                                                                                    : QStringLiteral("image/jpeg");
    auto uploading = bound(collection, server_.uploadMedia(bytes, type));
    const Server::MediaUploadResult stored = co_await uploading;
    // A different id stops the hand-over before any deck or card is sent.
    if (stored.id != id) {
      throw Server::Failure::refused(QStringLiteral(
          "A picture changed on its way to the server, so nothing was sent. Try signing in again."));
    }
  }
  // Answers are not uploaded here; they are returned and queued.
  if (!local.decks.isEmpty() || !local.cards.isEmpty()) {
    auto uploading = bound(collection, server_.upload(local.uploadPayload()));
    Server::UploadResult result = co_await uploading;
    uploaded_ = result;
    emit uploadedChanged();
  }
  record(QStringLiteral("handover"), QStringLiteral("%1 pictures, %2 decks, %3 cards sent; %4 answers queued")
                                         .arg(pictures.size())
                                         .arg(local.decks.size())
                                         .arg(local.cards.size())
                                         .arg(local.reviews.size()));
  co_return local.reviews;
}

// Revokes the given credentials, or those kept for revocation when none are given. On success, the
// keychain entry is removed only if it still holds the same token, so a newer one written
// meanwhile stays. On failure, the entry stays for a later attempt.
QCoro::Task<void> Store::sendPendingRevocation(std::optional<Server::Credentials> given) {
  const QString account = QLatin1String(Keychain::pendingRevocationAccount);
  const auto kept = [this, account]() -> std::optional<Server::Credentials> {
    const auto bytes = services_.keychain == nullptr ? std::nullopt : services_.keychain->read(account);
    if (!bytes) return std::nullopt;
    try {
      return json::decode<Server::Credentials>(*bytes);
    } catch (const DescribedError&) {
      // An entry that does not decode counts as none.
      return std::nullopt;
    }
  };
  const auto target = given ? given : kept();
  if (!target) co_return;
  QPointer<Store> self(this);
  try {
    co_await Server::revoke(*target);
  } catch (const std::exception& error) {
    if (self) record(QStringLiteral("signout.revoke-waiting"), describe(error));
    co_return;
  }
  if (!self) co_return;
  const auto stillKept = kept();
  if (stillKept && stillKept->token == target->token) services_.keychain->remove(account);
}

// Keeps the unsent answers (the open queue plus the cached copy's) in a file for the next sign-in
// and puts the token up for revocation. It then forgets the sign-in, removes the cached copy when
// that is safe, starts the revocation without waiting and opens the local collection.
void Store::signOut() {
  // The signed-in copy is read and removed below: no write of it may still be on its way.
  writer_.flush();
  const auto stored = credentials();
  bool keptAnswers = true;
  bool unreadableInPlace = false;
  if (stored) {
    // Only a signed-in collection's queue counts; the cache on disk adds any answers it holds.
    Server::Reviews unsent = mode_ == Mode::paired ? open_->sync.pending : Server::Reviews();
    if (const auto onDisk = readCache(stored->deviceID, &unreadableInPlace)) appendMissing(unsent, onDisk->pending);
    try {
      UnsentAnswers::keep(unsent.toList(), stored->email, stored->baseURL, dataFolder(), now());
    } catch (const std::exception& error) {
      // When the answers could not be kept, the cached copy is left on disk below.
      keptAnswers = false;
      record(QStringLiteral("signout.unsent-not-kept"), QStringLiteral("%1: ").arg(unsent.size()) + describe(error),
             true);
    }
    record(QStringLiteral("signout"), hostOf(stored, QStringLiteral("?")) +
                                          QStringLiteral(": %1 unsent answers kept for the next sign-in").arg(unsent.size()));
    // The token is put up for revocation before the sign-in is forgotten, so no failure in
    // between can leave it valid and unknown.
    services_.keychain->write(json::encode(*stored), QLatin1String(Keychain::pendingRevocationAccount));
  }
  // A sign-in the keyring did not show is not this sign-out's to delete.
  if (stored || services_.keychain->answered(QLatin1String(Keychain::currentAccount))) {
    services_.keychain->remove(QLatin1String(Keychain::currentAccount));
  }
  server_.use(std::nullopt);
  // An unreadable copy that could not be moved aside still holds answers: it stays.
  if (stored && keptAnswers && !unreadableInPlace) PairedCache::remove(stored->deviceID, services_.storage);
  // Not awaited; on failure, the keychain entry stays for a later attempt.
  if (stored) sendPendingRevocation(*stored);
  openLocal();
}

}  // namespace tessalo

// Signing in (with the hand-over of a local collection), signing out with unsent answers kept,
// and revoking the old token, against the stand-in service over real HTTP.
#include "RowNames.h"
#include "store/UnsentAnswers.h"
#include "StoreFixture.h"

#include <QCryptographicHash>
#include <QUuid>

namespace tessalo::test {
namespace {

class SignInTest : public StoreTest {
 protected:
  // A second account, separate from the fixture's own, so that every event it holds after a
  // hand-over comes from that hand-over alone.
  static constexpr const char* kNewEmail = "bo@example.com";

  // Registered before each test with the fixture's password, so signing in with kNewEmail is
  // expected to succeed.
  SignInTest() { service.addAccount(kNewEmail, kPassword, "Bo"); }

  // A local collection with a deck, two basic cards, a picture card whose picture is in "Media",
  // a picture card whose picture is missing, and three answers.
  LocalCollection writeLocalCollection() {
    // The picture is stored under the lowercase hex SHA-256 of its bytes, and the first picture
    // card carries that same digest as media_id, so the hand-over can find the file by the card's
    // reference.
    const QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("pixels");
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(picture, QCryptographicHash::Sha256).toHex());
    // The Media folder is made first so that the picture file has a folder to be written into.
    QDir().mkpath(path(QStringLiteral("Media")));
    write(QStringLiteral("Media/") + digest, picture);

    LocalCollection collection;
    collection.decks.append(Server::Deck{kDeck, QStringLiteral("Bones"), {}, {}, {}, {}, {}});
    for (int i = 0; i < 2; ++i) {
      Server::Card card;
      card.id = kCards[i];
      card.deck_id = kDeck;
      card.note_type = QStringLiteral("basic");
      card.front = QStringLiteral("front");
      collection.cards.append(card);
    }
    // Same length as a hex SHA-256 digest, but no file is written under this name, so the
    // hand-over must report it as missing rather than send it.
    const QString missing(64, u'b');
    // Both picture cards are counted as "2 pictures" in the hand-over detail, even though only one
    // file exists on disk.
    for (const QString& media : {digest, missing}) {
      Server::Card card;
      card.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
      card.deck_id = kDeck;
      card.note_type = QStringLiteral("image_occlusion");
      card.ordinal = 1;
      card.note_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
      card.media_id = media;
      card.shapes = QList<Server::Card::Shape>{{1, 0.1, 0.1, 0.2, 0.2}};
      collection.cards.append(card);
    }
    // Three answers to the same card, stamped 10 s before the test clock and 1 ms apart, so they
    // stay distinct and in order.
    for (int i = 0; i < 3; ++i) {
      collection.reviews.append(Server::Review{QUuid::createUuid().toString(QUuid::WithoutBraces), kCards[0],
                                               clockMs - 10000 + i, 3, 800, collection.deviceID});
    }
    // Saved before makeStore, so the new store starts in local mode with this collection to hand
    // over.
    collection.save(storage_);
    return collection;
  }

  // Awaits the whole sign-in; the outcome is read afterwards from signInError and mode rather than
  // from a return value.
  void signIn(Store& store, const QString& email) {
    await(store.signIn(baseUrl(), email, QString::fromLatin1(kPassword)));
  }

  // The pattern is case-sensitive, so a file ending ".JSON" is not counted here.
  QStringList unsentFiles() const { return files().filter(QRegularExpression(QStringLiteral("^unsent-.*\\.json$"))); }
};

TEST_F(SignInTest, SignInHandsOverPicturesThenDecksAndNotesThenAnswers) {
  const LocalCollection local = writeLocalCollection();
  auto store = makeStore();
  // The log is cleared after makeStore, so requestLine holds only the sign-in's own requests.
  service.clearLog();
  signIn(*store, QString::fromLatin1(kNewEmail));
  EXPECT_TRUE(store->signInError().isNull()) << store->signInError().toStdString();
  EXPECT_EQ(store->mode(), Store::Mode::paired);
  EXPECT_EQ(store->phase(), Store::Phase::ready);
  EXPECT_FALSE(store->signingIn());
  // The pairing comes first, then the pictures, then decks and cards, then one fetch, and only
  // then the answers, so nothing sent later can refer to something the service has not received.
  EXPECT_EQ(requestLine(), (std::vector<std::string>{"POST /api/v1/pair", "POST /api/v1/media", "POST /api/v1/collection",
                                                     "GET /api/v1/collection", "POST /api/v1/sync"}));
  // All three local answers go in a single batch and become the new account's three events.
  EXPECT_EQ(syncBatches(), std::vector<std::size_t>{3});
  EXPECT_EQ(service.events(kNewEmail).size(), 3u);
  EXPECT_EQ(store->uploaded().value(QStringLiteral("decks")).toInt(), 1);
  EXPECT_EQ(store->cards().size(), 4);
  EXPECT_EQ(store->pendingUploads(), 0);
  EXPECT_EQ(lastDetail(QStringLiteral("handover")), QStringLiteral("2 pictures, 1 decks, 4 cards sent; 3 answers queued"));
  EXPECT_EQ(lastDetail(QStringLiteral("handover.picture-missing")), QString(64, u'b'));
  // Handing over only copies: the local collection's answers on disk are compared with what was
  // written and must be unchanged.
  EXPECT_EQ(LocalCollection::open(storage_, clockMs).first.reviews, local.reviews) << "the local file stays as it was";
  EXPECT_TRUE(keychain.items.contains(QStringLiteral("current")));
}

TEST_F(SignInTest, HandedOverAnswersAreOnDiskBeforeTheFirstLoad) {
  writeLocalCollection();
  // The first fetch after pairing fails with 503, so the test can see whether the handed-over
  // answers were already saved before any load succeeded.
  service.inject({.method = "GET", .path = "/api/v1/collection", .status = 503});
  {
    auto store = makeStore();
    signIn(*store, QString::fromLatin1(kNewEmail));
    EXPECT_EQ(store->mode(), Store::Mode::paired);
    EXPECT_EQ(store->pendingUploads(), 3);
    EXPECT_EQ(store->phase(), Store::Phase::ready);
    EXPECT_FALSE(store->offline().isNull());
    // The paired cache is keyed by the device ID stored with the credentials and must already hold
    // all three answers.
    const auto cache = PairedCache::load(storedCredentials().deviceID, storage_);
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->pending.size(), 3);
  }
  service.clearFaults();
  // With the fault cleared, a fresh store's first load sends the three answers from the cache and
  // leaves none pending.
  auto next = makeStore();
  await(next->load());
  EXPECT_EQ(service.events(kNewEmail).size(), 3u);
  EXPECT_EQ(next->pendingUploads(), 0);
}

TEST_F(SignInTest, SignOutKeepsUnsentAnswersAndTheNextSignInBringsThemBack) {
  auto store = signedInStore();
  const QString oldToken = qs(token);
  // Every push fails with 500, so both answers stay pending when signOut runs.
  service.inject({.method = "POST", .path = "/api/v1/sync", .status = 500});
  EXPECT_TRUE(store->answer(kCards[0], 3, 1));
  EXPECT_TRUE(store->answer(kCards[1], 1, 1));
  await(store->sync());
  const QList<Server::Review> unsent = store->pending();
  const QString device = storedCredentials().deviceID;

  // Signing out moves the pending answers into one unsent file, forgets the credentials and the
  // paired cache, and leaves the store in local mode with nothing pending.
  store->signOut();
  EXPECT_EQ(store->mode(), Store::Mode::local);
  EXPECT_EQ(store->pendingUploads(), 0);
  EXPECT_FALSE(keychain.items.contains(QStringLiteral("current")));
  EXPECT_FALSE(QFile::exists(*PairedCache::fileURL(device, storage_)));
  ASSERT_EQ(unsentFiles().size(), 1);
  EXPECT_TRUE(lastDetail(QStringLiteral("signout")).endsWith(QStringLiteral(": 2 unsent answers kept for the next sign-in")));
  // Revoking the old token runs after signOut returns; the pending-revocation item disappears only
  // once the service has accepted it.
  waitUntil([&] { return !keychain.items.contains(QStringLiteral("pending-revocation")); });
  EXPECT_TRUE(service.revoked(oldToken.toStdString()));

  service.clearFaults();
  // Signing into the same account on the same server picks up the kept file, sends both answers,
  // and deletes the file.
  await(store->signIn(baseUrl(), QString::fromLatin1(kEmail), QString::fromLatin1(kPassword)));
  EXPECT_EQ(store->mode(), Store::Mode::paired) << store->signInError().toStdString();
  EXPECT_EQ(store->pendingUploads(), 0);
  EXPECT_EQ(service.events(kEmail).size(), 2u);
  EXPECT_TRUE(unsentFiles().isEmpty());
  EXPECT_TRUE(lastDetail(QStringLiteral("signin.done")).endsWith(QStringLiteral(": 1 kept answer files carried, 0 answers queued")));
}

TEST_F(SignInTest, AnswersThatCannotBeKeptAtSignOutAreNamedWithTheirError) {
  auto store = signedInStore();
  service.inject({.method = "POST", .path = "/api/v1/sync", .status = 500});
  EXPECT_TRUE(store->answer(kCards[0], 3, 1));
  // The failed push and the background save must be over before the folder goes, or they race its removal.
  waitUntil([&] { return !store->syncing(); });
  store->flushSaves();
  // A file where the data folder belongs: nothing can be written there.
  ASSERT_TRUE(QDir(storage_.folder).removeRecursively());
  QFile blocker(storage_.folder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  store->signOut();
  // The detail starts with the number of answers that could not be kept, then the error.
  EXPECT_TRUE(lastDetail(QStringLiteral("signout.unsent-not-kept")).startsWith(QStringLiteral("1: The folder ")))
      << lastDetail(QStringLiteral("signout.unsent-not-kept")).toStdString();
  EXPECT_EQ(store->mode(), Store::Mode::local);
}

TEST_F(SignInTest, KeptAnswersAreFoundByNormalisedEmailAndServerKey) {
  const Server::Review answer{QStringLiteral("x"), kCards[0], clockMs, 3, 1, QStringLiteral("d")};
  const QString folder = storage_.folder;
  // Email is given with spaces and mixed case, and the URL with an upper-case host and a path, to
  // show that both are normalised before being stored.
  UnsentAnswers::keep({answer}, QStringLiteral(" Ada@Example.COM "), QUrl(QStringLiteral("https://Host.example:8443/a")),
                      folder, QDateTime::fromMSecsSinceEpoch(2000, Qt::UTC));
  UnsentAnswers::keep({answer}, QStringLiteral("ada@example.com"), QUrl(QStringLiteral("https://host.example:8443")),
                      folder, QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC));
  // A file with no email is written but never matches a signed-in account.
  UnsentAnswers::keep({answer}, std::nullopt, QUrl(QStringLiteral("https://host.example:8443")), folder,
                      QDateTime::fromMSecsSinceEpoch(500, Qt::UTC));
  // An empty list of answers writes no file at all.
  UnsentAnswers::keep({}, QStringLiteral("ada@example.com"), QUrl(QStringLiteral("https://host.example:8443")), folder,
                      QDateTime::currentDateTimeUtc());
  // The damaged file cannot be parsed; held skips it and leaves it in place.
  write(QStringLiteral("unsent-damaged.json"), "{");
  // Written with a correct body, but its ".JSON" ending does not match, so held never returns it.
  write(QStringLiteral("unsent-upper.JSON"), json::encode(UnsentAnswers{QStringLiteral("ada@example.com"),
                                                                        QStringLiteral("host.example:8443"), {answer},
                                                                        QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)}));
  // The lookup trims and lowercases the email and compares only host and port, ignoring scheme and
  // path, so it matches the files kept at 2000 and 1000 but not the one without an email.
  const auto held = UnsentAnswers::held(QStringLiteral("ADA@example.com  "), QUrl(QStringLiteral("http://HOST.example:8443/b")), folder);
  // Two files match: those kept at 1000 and at 2000.
  ASSERT_EQ(held.size(), 2);
  EXPECT_EQ(held[0].answers.keptAt.toMSecsSinceEpoch(), 1000) << "oldest first";
  EXPECT_EQ(held[1].answers.email, QStringLiteral("ada@example.com"));
  EXPECT_TRUE(UnsentAnswers::held(QStringLiteral("ada@example.com"), QUrl(QStringLiteral("https://host.example")), folder).isEmpty())
      << "a port makes another server";
  // Three files from keep, plus the damaged one; the ".JSON" file is left out by the pattern.
  EXPECT_EQ(unsentFiles().size(), 4) << "the empty list wrote nothing; the damaged file stays";
}

TEST_F(SignInTest, KeptAnswersOfAnotherAccountWaitForIt) {
  // The kept file belongs to another email on the same server, so signing in as kEmail must
  // neither send it nor remove it.
  UnsentAnswers::keep({Server::Review{QStringLiteral("x"), kCards[0], clockMs, 3, 1, QStringLiteral("d")}},
                      QStringLiteral("someone@else.org"), QUrl(baseUrl()), storage_.folder, QDateTime::currentDateTimeUtc());
  auto store = makeStore();
  signIn(*store, QString::fromLatin1(kEmail));
  EXPECT_EQ(store->mode(), Store::Mode::paired);
  EXPECT_EQ(unsentFiles().size(), 1);
  EXPECT_EQ(service.events(kEmail).size(), 0u);
}

TEST_F(SignInTest, RevocationThatFailsAtSignOutIsSentAtTheNextStart) {
  auto store = signedInStore();
  // Revocation fails with 500, so the token has to stay in the keychain under pending-revocation.
  service.inject({.method = "POST", .path = "/api/v1/sign_out", .status = 500});
  store->signOut();
  waitUntil([&] { return kinds().contains(QStringLiteral("signout.revoke-waiting")); });
  EXPECT_TRUE(keychain.items.contains(QStringLiteral("pending-revocation")));
  EXPECT_FALSE(keychain.items.contains(QStringLiteral("current")));
  EXPECT_FALSE(service.revoked(token));
  service.clearFaults();
  // Destroying the old store and making a new one shows that the pending revocation is retried
  // when a store starts, not only during signOut.
  store.reset();
  auto next = makeStore();
  waitUntil([&] { return !keychain.items.contains(QStringLiteral("pending-revocation")); });
  EXPECT_TRUE(service.revoked(token));
}

// Notes the order in which the keychain is changed.
class LedgerKeychain final : public Keychain {
 public:
  using Keychain::Keychain;
  // Returns nullopt for an absent item, so "absent" stays distinct from an item stored with an
  // empty value.
  std::optional<QByteArray> read(const QString& account) override {
    return items.contains(account) ? std::optional(items.value(account)) : std::nullopt;
  }
  // Each removal is recorded in the ledger after the item is dropped.
  void remove(const QString& account) override {
    items.remove(account);
    ledger.append(QStringLiteral("remove ") + account);
  }
  QMap<QString, QByteArray> items;
  QStringList ledger;

 protected:
  // Every write succeeds with 0 and is recorded, so only the order of the calls is tested, never a
  // refusal.
  int store(const QByteArray& data, const QString& account) override {
    items.insert(account, data);
    ledger.append(QStringLiteral("write ") + account);
    return 0;
  }
};

TEST_F(SignInTest, SignOutPutsTheTokenUpForRevocationBeforeForgettingTheSignIn) {
  LedgerKeychain ledger(recorder_);
  // The fixture pairs through its own keychain; copying its items gives the ledger keychain the
  // same credentials before the store loads them.
  pairDirectly();
  ledger.items = keychain.items;
  StoreServices services;
  services.keychain = &ledger;
  services.storage = storage_;
  auto store = std::make_unique<Store>(services);
  await(store->load());
  store->signOut();
  // The token is written out for revocation before the sign-in is removed, so it is never left in
  // neither place.
  EXPECT_EQ(ledger.ledger.mid(0, 2),
            (QStringList{QStringLiteral("write pending-revocation"), QStringLiteral("remove current")}));
  waitUntil([&] { return !ledger.items.contains(QStringLiteral("pending-revocation")); });
  EXPECT_TRUE(service.revoked(token));
}

TEST_F(SignInTest, FailedHandOverLeavesThisComputerSignedOut) {
  writeLocalCollection();
  // The decks and cards upload fails, so the sign-in must be rolled back after pairing has already
  // succeeded.
  service.inject({.method = "POST", .path = "/api/v1/collection", .status = 500});
  auto store = makeStore();
  signIn(*store, QString::fromLatin1(kNewEmail));
  EXPECT_EQ(store->signInError(), QStringLiteral("The server answered 500 Internal Server Error."));
  EXPECT_EQ(store->mode(), Store::Mode::local);
  EXPECT_FALSE(store->signingIn());
  // No credentials remain after the failure, and the three local answers are still in place.
  EXPECT_FALSE(keychain.items.contains(QStringLiteral("current")));
  EXPECT_EQ(store->reviewCount(), 3u);
  EXPECT_EQ(lastDetail(QStringLiteral("signin.failed")), QStringLiteral("The server answered 500 Internal Server Error."));
}

TEST_F(SignInTest, KeychainThatWillNotKeepTheSignInChangesNothing) {
  // A nonzero code makes the fixture's keychain refuse writes; the sign-in error must report that
  // code unchanged.
  keychain.refuseWrites = -25308;
  auto store = makeStore();
  signIn(*store, QString::fromLatin1(kEmail));
  EXPECT_EQ(store->signInError(), QStringLiteral("This computer would not keep the sign-in (Keychain error -25308). "
                                                 "Nothing was changed; try again."));
  EXPECT_EQ(store->mode(), Store::Mode::local);
}

TEST_F(SignInTest, WrongPasswordIsSaidPlainly) {
  auto store = makeStore();
  await(store->signIn(baseUrl(), QString::fromLatin1(kEmail), QStringLiteral("wrong")));
  EXPECT_EQ(store->signInError(), QStringLiteral("That email and password did not match."));
  EXPECT_EQ(store->mode(), Store::Mode::local);
  // resetSignIn clears the error so the form can start afresh.
  store->resetSignIn();
  EXPECT_TRUE(store->signInError().isNull());
}

TEST_F(SignInTest, BlankAddressStopsBeforeAnythingStarts) {
  auto store = makeStore();
  int signingChanges = 0;
  // Counts every change of signingIn; a blank address must be refused before the flag is ever
  // raised.
  QObject::connect(store.get(), &Store::signingInChanged, [&] { ++signingChanges; });
  await(store->signIn(QStringLiteral("   "), QString::fromLatin1(kEmail), QString::fromLatin1(kPassword)));
  EXPECT_EQ(store->signInError(), QStringLiteral("That does not look like a server address."));
  EXPECT_EQ(signingChanges, 0);
  EXPECT_TRUE(service.requests().empty());
}

using tessalo::test::PrintTo;

// One address case: the text as typed, the expected normalised form, and the refusal message,
// where nullopt means the address is accepted.
struct AddressRow {
  const char* name;
  QString typed;
  QString normalized;
  std::optional<QString> refusal;
};

const QString kNotAnAddress = QStringLiteral("That does not look like a server address.");
const QString kHttpsOnly = QStringLiteral("Tessalo signs in only over https, so that your password is never sent in clear.");

class AddressTest : public ::testing::TestWithParam<AddressRow> {};

// The normalised text is parsed in strict mode before refusedAddress judges it, as a sign-in would
// do.
TEST_P(AddressTest, AddressIsNormalizedAndCheckedBeforeSigningIn) {
  const QString normalized = Store::normalizedServer(GetParam().typed);
  EXPECT_EQ(normalized, GetParam().normalized);
  EXPECT_EQ(Store::refusedAddress(QUrl(normalized, QUrl::StrictMode)), GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressTest,
    ::testing::Values(
        AddressRow{"LocalhostWithPortAndBlanks", QStringLiteral("  localhost:8080 "), QStringLiteral("http://localhost:8080"), std::nullopt},
        AddressRow{"LoopbackWithPortAndPath", QStringLiteral("127.0.0.1:3000/svc"), QStringLiteral("http://127.0.0.1:3000/svc"), std::nullopt},
        AddressRow{"LanAddressGetsHttps", QStringLiteral("192.168.1.4:80"), QStringLiteral("https://192.168.1.4:80"), std::nullopt},
        AddressRow{"DotLocalGetsHttps", QStringLiteral("box.local"), QStringLiteral("https://box.local"), std::nullopt},
        AddressRow{"HostName", QStringLiteral("tessalo.example"), QStringLiteral("https://tessalo.example"), std::nullopt},
        AddressRow{"CapitalLocalhost", QStringLiteral("LOCALHOST"), QStringLiteral("https://LOCALHOST"), std::nullopt},
        AddressRow{"Blank", QStringLiteral(" "), QStringLiteral("http://"), kNotAnAddress},
        AddressRow{"OtherScheme", QStringLiteral("ftp://example.com"), QStringLiteral("ftp://example.com"), kNotAnAddress},
        AddressRow{"PlainHttpElsewhere", QStringLiteral("http://example.com"), QStringLiteral("http://example.com"), kHttpsOnly},
        AddressRow{"PlainHttpOnTheLan", QStringLiteral("http://192.168.1.4"), QStringLiteral("http://192.168.1.4"), kHttpsOnly},
        AddressRow{"PlainHttpToIpv6Loopback", QStringLiteral("http://[::1]:8080"), QStringLiteral("http://[::1]:8080"), std::nullopt},
        AddressRow{"UserInfo", QStringLiteral("https://ada:pw@example.com"), QStringLiteral("https://ada:pw@example.com"),
                   QStringLiteral("The server address may not carry a name or password; sign in with the fields below.")}),
    rowName<AddressRow>);

}  // namespace
}  // namespace tessalo::test

// The facts the settings page shows about the account and syncing: from the store's mode and
// sync values and from the credentials in the keyring, whatever state that item is in.
#include "account/SettingsFacts.h"
#include "QtTestPrograms.h"
#include "ShellFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace tessalo;
using namespace tessalo::test;
using namespace Qt::StringLiterals;

// Reads SettingsFacts from stores built by ShellHarness, and checks the model that rebuilds them
// from a store's signals.
class SettingsFactsTest : public QObject {
  Q_OBJECT

 private slots:
  // A local store with no keyring item has every optional fact empty, zero pending uploads, and no
  // sync or session flags.
  void signedOutWithoutCredentialsKnowsNoAccount() {
    ShellHarness harness;
    auto store = harness.makeStore();
    const SettingsFacts facts = SettingsFacts::of(*store);
    QVERIFY(!facts.signedIn);
    QCOMPARE(facts.email, std::nullopt);
    QCOMPARE(facts.serverHost, std::nullopt);
    QCOMPARE(facts.serverURL, std::nullopt);
    QCOMPARE(facts.lastSyncedAt, std::nullopt);
    QCOMPARE(facts.pendingUploads, 0);
    QVERIFY(!facts.syncing);
    QVERIFY(!facts.sessionExpired);
    QCOMPARE(facts.offline, std::nullopt);
  }

  void credentialsAreReadAsStored_data() {
    // Each row's item is written under "current". Broken JSON, or JSON that is not a credentials
    // object, gives no e-mail, host or URL.
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<std::optional<QString>>("email");
    QTest::addColumn<std::optional<QString>>("host");
    QTest::addColumn<std::optional<QUrl>>("url");
    const QUrl port(u"https://tessalo.example:8443/api/"_s);
    QTest::newRow("damaged JSON") << QByteArray("{\"baseURL\": \"https://tessalo.ex") << std::optional<QString>()
                                  << std::optional<QString>() << std::optional<QUrl>();
    QTest::newRow("not credentials") << QByteArray("[1, 2]") << std::optional<QString>() << std::optional<QString>()
                                     << std::optional<QUrl>();
    // A missing e-mail still gives the host and the URL.
    QTest::newRow("no e-mail")
        << QByteArray("{\"baseURL\": \"https://tessalo.example\", \"deviceID\": \"d\", \"token\": \"t\"}")
        << std::optional<QString>() << std::optional(u"tessalo.example"_s)
        << std::optional(QUrl(u"https://tessalo.example"_s));
    // The host drops the port and the path; the URL keeps both.
    QTest::newRow("a port")
        << QByteArray("{\"baseURL\": \"https://tessalo.example:8443/api/\", \"deviceID\": \"d\", \"token\": \"t\", \"email\": \"ada@example.com\"}")
        << std::optional(u"ada@example.com"_s) << std::optional(u"tessalo.example"_s) << std::optional(port);
    // The host comes back in its ASCII-encoded form, while the URL keeps the address as written.
    QTest::newRow("international host")
        << QByteArray("{\"baseURL\": \"https://bücher.example\", \"deviceID\": \"d\", \"token\": \"t\"}")
        << std::optional<QString>() << std::optional(u"xn--bcher-kva.example"_s)
        << std::optional(QUrl(u"https://bücher.example"_s));
  }
  void credentialsAreReadAsStored() {
    QFETCH(QByteArray, item);
    QFETCH(std::optional<QString>, email);
    QFETCH(std::optional<QString>, host);
    QFETCH(std::optional<QUrl>, url);
    ShellHarness harness;
    // The facts read the item at the time of the call, so an item written after the store is built
    // is still seen.
    auto store = harness.makeStore();  // local: the item is written afterwards
    harness.keychain.items.insert(u"current"_s, item);
    const SettingsFacts facts = SettingsFacts::of(*store);
    QVERIFY(!facts.signedIn);  // the mode decides, not the item
    QCOMPARE(facts.email, email);
    QCOMPARE(facts.serverHost, host);
    QCOMPARE(facts.serverURL, url);
    QCOMPARE(facts.pendingUploads, 0);
  }

  void aSignedInStoreIsSignedIn() {
    ShellHarness harness;
    harness.pair();
    auto store = harness.makeStore();
    await(store->load());
    // After pairing and loading, the mode reports signed in, and the e-mail and host come from the
    // harness's service.
    const SettingsFacts facts = SettingsFacts::of(*store);
    QVERIFY(facts.signedIn);
    QCOMPARE(facts.email, std::optional(QString::fromLatin1(ShellHarness::email)));
    QCOMPARE(facts.serverHost, std::optional(u"127.0.0.1"_s));
  }

  void theModelRebuildsWhenTheStoreChanges() {
    ShellHarness harness;
    auto store = harness.makeStore();
    SettingsFactsModel model;
    QSignalSpy changed(&model, &SettingsFactsModel::changed);
    model.setStore(store.get());
    // Attaching a store rebuilds the facts once, even though the store has no account.
    QCOMPARE(changed.count(), 1);
    QVERIFY(model.email().isEmpty());
    QVERIFY(model.lastSyncedAt().isNull());
    harness.storeCredentials(QUrl(u"https://tessalo.example"_s), u"d"_s, u"t"_s);
    QVERIFY(model.email().isEmpty());  // the keyring is not watched: reads stay cheap
    // Any watched store signal rebuilds the facts, which then pick up the credentials written
    // earlier.
    emit store->pendingUploadsChanged();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(model.email(), QString::fromLatin1(ShellHarness::email));
    // Destroying the store clears the model's pointer rather than leaving it dangling.
    store.reset();
    QCOMPARE(model.store(), nullptr);
  }
};

TESSALO_QT_TEST("settings_facts", SettingsFactsTest)
#include "settings_facts_test.moc"

// The settings page's words and links, the web addresses, the page's actions and where opened
// addresses go.
#include "navigation/SettingsLinks.h"
#include "navigation/SettingsPane.h"
#include "QtTestPrograms.h"
#include "settingskit/SettingsActions.h"

#include <QSignalSpy>
#include <QTest>

using namespace tessalo;
using namespace Qt::StringLiterals;

// Lets QTest columns and QFETCH carry an optional pane.
Q_DECLARE_METATYPE(std::optional<tessalo::SettingsPane>)

class SettingsLinksTest : public QObject {
  Q_OBJECT

 private slots:
  // Link words match regardless of case and accept several synonyms for each pane. The singular
  // "device" falls to general, while "devices" names the account pane. Empty and unknown words
  // also give general.
  void linkWordsNamePanes_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<SettingsPane>("pane");
    const QList<std::pair<const char*, SettingsPane>> rows = {
        {"scheduling", SettingsPane::scheduling}, {"Schedule", SettingsPane::scheduling},
        {"retention", SettingsPane::scheduling},  {"FSRS", SettingsPane::scheduling},
        {"fitting", SettingsPane::scheduling},    {"SYNC", SettingsPane::sync},
        {"syncing", SettingsPane::sync},          {"account", SettingsPane::account},
        {"sign-in", SettingsPane::account},       {"signin", SettingsPane::account},
        {"devices", SettingsPane::account},       {"device", SettingsPane::general},
        {"about", SettingsPane::about},           {"updates", SettingsPane::about},
        {"update", SettingsPane::about},          {"data", SettingsPane::about},
        {"version", SettingsPane::about},         {"help", SettingsPane::about},
        {"general", SettingsPane::general},       {"", SettingsPane::general},
        {"nonsense", SettingsPane::general},
    };
    for (const auto& [word, pane] : rows) {
      // The empty word gets a readable row name of its own.
      QTest::newRow(*word ? word : "(empty)") << QString::fromLatin1(word) << pane;
    }
  }
  void linkWordsNamePanes() {
    QFETCH(QString, word);
    QFETCH(SettingsPane, pane);
    QCOMPARE(SettingsPanes::fromLink(word), pane);
  }

  void rawWordsAreExact() {
    // fromRaw matches only the exact lowercase word; fromLink accepts the same word in any case.
    QCOMPARE(SettingsPanes::fromRaw(QStringLiteral("sync")), std::optional(SettingsPane::sync));
    QCOMPARE(SettingsPanes::fromRaw(QStringLiteral("Sync")), std::nullopt);
    QCOMPARE(SettingsPanes::fromLink(QStringLiteral("Sync")), SettingsPane::sync);
    QCOMPARE(SettingsPanes::title(SettingsPane::scheduling), QStringLiteral("Scheduling"));
    QStringList words;
    // all lists the panes in this order, which the expected word list fixes.
    for (SettingsPane pane : SettingsPanes::all) words << SettingsPanes::word(pane);
    QCOMPARE(words, QStringList({u"general"_s, u"scheduling"_s, u"sync"_s, u"account"_s, u"about"_s}));
  }

  void paneLinksRoundTrip() {
    for (SettingsPane pane : SettingsPanes::all) {
      const QUrl link = AppLink::to(pane);
      QCOMPARE(link.toString(), AppLink::scheme() + u"://settings/"_s + SettingsPanes::word(pane));
      QCOMPARE(AppLink::pane(link), std::optional(pane));
    }
  }

  // A registered name is kept when it is a valid URL scheme: a leading letter, then letters,
  // digits, plus, dot or hyphen. An empty name, or one breaking those rules, falls back to
  // "tessalo".
  void registeredSchemeFallsBackToTessalo_data() {
    QTest::addColumn<QString>("registered");
    QTest::addColumn<QString>("scheme");
    QTest::newRow("default") << u"tessalo"_s << u"tessalo"_s;
    QTest::newRow("dev build") << u"tessalo-dev"_s << u"tessalo-dev"_s;
    QTest::newRow("plus and dot") << u"x+y.z"_s << u"x+y.z"_s;
    QTest::newRow("empty") << QString() << u"tessalo"_s;
    QTest::newRow("leading digit") << u"1tessalo"_s << u"tessalo"_s;
    QTest::newRow("space") << u"tes salo"_s << u"tessalo"_s;
    QTest::newRow("colon") << u"tessalo:"_s << u"tessalo"_s;
  }
  void registeredSchemeFallsBackToTessalo() {
    QFETCH(QString, registered);
    QFETCH(QString, scheme);
    QCOMPARE(AppLink::schemeFrom(registered), scheme);
  }

  void settingsLinksNamePanes_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<std::optional<SettingsPane>>("pane");
    const auto row = [](const char* name, const char* link, std::optional<SettingsPane> pane) {
      QTest::newRow(name) << QString::fromLatin1(link) << pane;
    };
    // Without a path, or with a bare slash, the link names general.
    row("no path", "tessalo://settings", SettingsPane::general);
    row("slash alone", "tessalo://settings/", SettingsPane::general);
    // The scheme and the "settings" host match regardless of case, and any valid scheme is
    // accepted, as the dev rows show.
    row("capitals", "TESSALO://Settings/SYNC", SettingsPane::sync);
    row("dev scheme", "tessalo-dev://settings/fitting", SettingsPane::scheduling);
    row("dev scheme in capitals", "TESSALO-DEV://SETTINGS/about", SettingsPane::about);
    // Only the first non-empty path segment counts, after percent-decoding; an unknown word gives
    // general.
    row("further words ignored", "tessalo://settings/about/more", SettingsPane::about);
    row("unknown word", "tessalo://settings/elsewhere", SettingsPane::general);
    // A different host, an https link, a link with no host, or a file link names no pane at all.
    row("other host", "tessalo://account/sync", std::nullopt);
    row("web address", "https://settings/sync", std::nullopt);
    row("no host", "tessalo:settings/sync", std::nullopt);
    row("empty first segment skipped", "tessalo://settings//sync", SettingsPane::sync);
    row("word decoded", "tessalo://settings/%73ync", SettingsPane::sync);
    row("other scheme", "file:///settings/sync", std::nullopt);
  }
  void settingsLinksNamePanes() {
    QFETCH(QString, link);
    QFETCH(std::optional<SettingsPane>, pane);
    QCOMPARE(AppLink::pane(QUrl(link)), pane);
  }

  void webAddressesAreOnTheSite() {
    QCOMPARE(WebLinks::site().scheme(), QStringLiteral("https"));
    QVERIFY(WebLinks::site().path().isEmpty());
    // Support and the plain account page are paths on the site itself.
    QCOMPARE(WebLinks::support().toString(), WebLinks::site().toString() + QStringLiteral("/support"));
    QCOMPARE(WebLinks::release(QStringLiteral("1.2")).path(), QStringLiteral("/release-notes/Tessalo-1.2.html"));
    const QUrl plain = WebLinks::account(std::nullopt, std::nullopt);
    QCOMPARE(plain.toString(), WebLinks::site().toString() + QStringLiteral("/settings"));
    QVERIFY(!plain.hasFragment());
    // With a base given, "settings" is added to the base's path, and the section becomes the
    // fragment.
    const QUrl devices = WebLinks::account(QUrl(QStringLiteral("https://example.org/")), QStringLiteral("devices"));
    QCOMPARE(devices.toString(), QStringLiteral("https://example.org/settings#devices"));
    const QUrl noSlash = WebLinks::account(QUrl(QStringLiteral("https://example.org/svc")), std::nullopt);
    QCOMPARE(noSlash.toString(), QStringLiteral("https://example.org/svc/settings"));
    // A base with or without a trailing slash gives the same address.
    QCOMPARE(WebLinks::account(QUrl(u"https://example.org/svc/"_s)), noSlash);
    // The base's port is kept.
    QCOMPARE(WebLinks::account(QUrl(u"https://example.org:8443"_s), u"scheduling"_s).toString(),
             u"https://example.org:8443/settings#scheduling"_s);
    QCOMPARE(WebLinks::studio().host(), QStringLiteral(TESSALO_STUDIO_HOST));
    QCOMPARE(WebLinks::signUp().path(), u"/sign_up"_s);
  }

  void unusableAccountBaseGivesTheBaseItself() {
    // A space makes the base URL invalid, and such a base is returned unchanged, with no section
    // added.
    const QUrl broken(u"https://exa mple.org/"_s);
    QVERIFY(!broken.isValid());
    QCOMPARE(WebLinks::account(broken, u"devices"_s), broken);
  }

  // A feed's version text cannot steer the address away from the release notes page.
  void releaseVersionIsOnePathSegment_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("encodedPath");
    // The version is percent-encoded as a single path segment. Slashes, question marks, hashes,
    // spaces and percent signs never form a path, query or fragment. Decoding the path gives back
    // the version as passed.
    QTest::newRow("plain") << u"1.2.3"_s << u"/release-notes/Tessalo-1.2.3.html"_s;
    QTest::newRow("slashes") << u"1.2/../../admin"_s << u"/release-notes/Tessalo-1.2%2F..%2F..%2Fadmin.html"_s;
    QTest::newRow("query and fragment") << u"1?x=1#top"_s << u"/release-notes/Tessalo-1%3Fx%3D1%23top.html"_s;
    QTest::newRow("space and percent") << u"1 %41"_s << u"/release-notes/Tessalo-1%20%2541.html"_s;
  }
  void releaseVersionIsOnePathSegment() {
    QFETCH(QString, version);
    QFETCH(QString, encodedPath);
    const QUrl url = WebLinks::release(version);
    QVERIFY(url.isValid());
    QCOMPARE(url.host(), WebLinks::site().host());
    QCOMPARE(url.path(QUrl::FullyEncoded), encodedPath);
    QVERIFY(!url.hasQuery());
    QVERIFY(!url.hasFragment());
    QCOMPARE(url.path(QUrl::FullyDecoded), u"/release-notes/Tessalo-"_s + version + u".html"_s);
  }

  void actionsAreSilentWithoutTarget() {
    SettingsActions actions;
    // With no target, each action does nothing.
    actions.signIn();
    actions.signOut();
    actions.saved();  // nothing to reach, nothing happens
    auto state = std::make_unique<SettingsWindowState>();
    actions.setTarget(state.get());
    const QDateTime moment(QDate(2026, 3, 5), QTime(15, 7));
    // The clock is replaced, so savedAt can be compared with a known moment.
    actions.now = [moment] { return moment; };
    actions.signIn();
    actions.signOut();
    actions.saved();
    QVERIFY(state->signingIn());
    QVERIFY(state->signingOut());
    QCOMPARE(state->savedAt(), std::optional(moment));
    // Destroying the state clears the target, and a later saved() does nothing.
    state.reset();
    QCOMPARE(actions.target(), nullptr);
    actions.saved();
  }

  void openedAddressesGoToTheTopmostHandlerThatTakesThem() {
    // Shared by the whole program, so the fallback set here is restored at the end of this test.
    SettingsLinks& links = SettingsLinks::shared();
    QList<QString> seen;
    links.fallback = [&seen](const QUrl& url) { seen << u"fallback "_s + url.toString(); };
    const QUrl web(u"https://tessalo.example/support"_s);
    const QUrl pane(u"tessalo://settings/sync"_s);
    // With no handler installed, the address goes to the fallback.
    links.open(web);
    const int page = links.install([&seen](const QUrl& url) {
      seen << u"page "_s + url.toString();
      return true;
    });
    const int sheet = links.install([&seen](const QUrl& url) {
      if (!AppLink::pane(url)) return false;
      seen << u"sheet "_s + url.toString();
      return true;
    });
    // Handlers are tried newest first. The sheet takes the pane link; the web address is declined
    // by the sheet and taken by the page. After the sheet is removed, the page takes the pane
    // link. After both are removed, it goes to the fallback.
    links.open(pane);
    links.open(web);
    links.remove(sheet);
    links.open(pane);
    links.remove(page);
    links.open(pane);
    QCOMPARE(seen, QList<QString>({u"fallback https://tessalo.example/support"_s, u"sheet tessalo://settings/sync"_s,
                                   u"page https://tessalo.example/support"_s, u"page tessalo://settings/sync"_s,
                                   u"fallback tessalo://settings/sync"_s}));
    // Puts back openOutside, because the shared object outlives this test.
    links.fallback = &SettingsLinks::openOutside;
  }
};

TESSALO_QT_TEST("settings_links", SettingsLinksTest)
#include "settings_links_test.moc"


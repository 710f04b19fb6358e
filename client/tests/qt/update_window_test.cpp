// What the update window shows: the session's progress and close rule, each stage's texts and
// buttons, the release notes as rich text (only safe parts, links opened only for http, https
// and mailto), and the receipt that reopens Settings after an update relaunch.
#include "QtTestPrograms.h"
#include "updates/ReleaseNotes.h"
#include "updates/SettingsUpdateResume.h"
#include "updates/UpdateSession.h"
#include "updates/UpdateViewModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

using namespace tessalo;
using namespace Qt::StringLiterals;
using Stage = UpdateSession::Stage;

namespace {

// Checks UpdateSession, UpdateViewModel, ReleaseNotes and SettingsUpdateResume alone, then
// together in the window. Most tests push a session into a stage with setters and read the
// session, or a view model attached with setSession that rebuilds texts, buttons and notes as the
// session changes. Notes tests pass raw bytes, an encoding and a base URL to richText and look for
// kept or dropped substrings, or lay the result out in a QTextDocument to read margins and fonts.
// Receipt tests write or remember a small JSON file in a temporary folder and consume it against a
// fixed clock; buttonTitles flattens the button maps to titles for one string compare.
QStringList buttonTitles(const UpdateViewModel& model) {
  QStringList titles;
  for (const QVariant& button : model.buttons()) titles << button.toMap().value(QStringLiteral("title")).toString();
  return titles;
}

}  // namespace

class UpdateWindowTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder_;

  // The receipt path in this test's temporary folder, shared by every receipt test; consume
  // removes the file after each read.
  QString receipt() const { return folder_.filePath(QLatin1String(SettingsUpdateResume::fileName)); }

  // Truncates, so each data row sees only its own bytes.
  void writeReceipt(const QByteArray& bytes) {
    QFile file(receipt());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }

 private slots:
  // While downloading, fraction is received over expected, capped at 1 (150 of 100 gives 1.0), and
  // absent when the length is unknown; while extracting it is the extraction progress once above
  // zero; other stages give none.
  void fractionFollowsTheStage_data() {
    QTest::addColumn<int>("stage");
    QTest::addColumn<quint64>("received");
    QTest::addColumn<quint64>("expected");
    QTest::addColumn<double>("extraction");
    QTest::addColumn<double>("fraction");  // -1: absent
    QTest::newRow("half downloaded") << int(Stage::downloading) << quint64(50) << quint64(100) << 0.0 << 0.5;
    QTest::newRow("overshoot is full") << int(Stage::downloading) << quint64(150) << quint64(100) << 0.0 << 1.0;
    QTest::newRow("unknown length") << int(Stage::downloading) << quint64(50) << quint64(0) << 0.0 << -1.0;
    QTest::newRow("unpacking begun") << int(Stage::extracting) << quint64(0) << quint64(0) << 0.25 << 0.25;
    QTest::newRow("unpacking not begun") << int(Stage::extracting) << quint64(0) << quint64(0) << 0.0 << -1.0;
    QTest::newRow("ready") << int(Stage::ready) << quint64(100) << quint64(100) << 1.0 << -1.0;
  }

  void fractionFollowsTheStage() {
    QFETCH(int, stage);
    QFETCH(quint64, received);
    QFETCH(quint64, expected);
    QFETCH(double, extraction);
    QFETCH(double, fraction);
    UpdateSession session(QStringLiteral("1.4"));
    session.setStage(Stage(stage));
    session.setReceived(received);
    session.setExpected(expected);
    session.setExtraction(extraction);
    // value_or(-1) turns an absent fraction into the -1 the rows use.
    QCOMPARE(session.fraction().value_or(-1), fraction);
  }

  // Closing calls cancel where work can stop, later where a choice is pending, close where the
  // conversation ended, and nothing while extracting or installing.
  void closingDecidesByStage_data() {
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("called");
    QTest::newRow("checking") << int(Stage::checking) << "cancel";
    QTest::newRow("downloading") << int(Stage::downloading) << "cancel";
    QTest::newRow("found") << int(Stage::found) << "later";
    QTest::newRow("ready") << int(Stage::ready) << "later";
    QTest::newRow("up to date") << int(Stage::upToDate) << "close";
    QTest::newRow("failed") << int(Stage::failed) << "close";
    QTest::newRow("extracting") << int(Stage::extracting) << "";
    QTest::newRow("installing") << int(Stage::installing) << "";
  }

  void closingDecidesByStage() {
    QFETCH(int, stage);
    QFETCH(QString, called);
    UpdateSession session(QStringLiteral("1.4"));
    QString heard;
    session.onCancel = [&] { heard = QStringLiteral("cancel"); };
    session.onLater = [&] { heard = QStringLiteral("later"); };
    session.onClose = [&] { heard = QStringLiteral("close"); };
    session.setStage(Stage(stage), QStringLiteral("Why"));
    session.requestClose();
    QCOMPARE(heard, called);
  }

  // The stage signal fires again when only the failure text changes (A then B), but setReceived
  // notifies on every call, so two zero sets give two progress signals.
  void stageNotifiesOnlyOnAChange() {
    UpdateSession session(QStringLiteral("1.4"));
    QSignalSpy changed(&session, &UpdateSession::stageChanged);
    session.setStage(Stage::failed, QStringLiteral("A"));
    session.setStage(Stage::failed, QStringLiteral("A"));
    session.setStage(Stage::failed, QStringLiteral("B"));
    QCOMPARE(changed.size(), 2);
    QSignalSpy progress(&session, &UpdateSession::progressChanged);
    session.setReceived(0);
    session.setReceived(0);
    QCOMPARE(progress.size(), 2);
  }

  // Critical updates lose Skip This Version, informational ones swap Install for Learn More, and
  // extracting and installing show no buttons.
  void eachStageHasItsTexts_data() {
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("informational");
    QTest::addColumn<bool>("critical");
    QTest::addColumn<QString>("kicker");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("buttons");
    QTest::newRow("checking") << int(Stage::checking) << "" << false << false << "Checking for updates"
                              << "Looking for a newer Tessalo" << "Cancel";
    QTest::newRow("found") << int(Stage::found) << "2.0" << false << false << "Update available" << "Tessalo v2.0"
                           << "Skip This Version|Remind Me Later|Install";
    // An offered "v2.0" still gives a single v in the title, so a leading v is not doubled.
    QTest::newRow("found critical") << int(Stage::found) << "v2.0" << false << true << "Update available"
                                    << "Tessalo v2.0" << "Remind Me Later|Install";
    QTest::newRow("found, information only") << int(Stage::found) << "2.0" << true << false << "New version"
                                             << "Tessalo v2.0" << "Skip This Version|Remind Me Later|Learn More";
    QTest::newRow("downloading") << int(Stage::downloading) << "2.0" << false << false << "Updating" << "Tessalo v2.0"
                                 << "Cancel";
    QTest::newRow("extracting") << int(Stage::extracting) << "2.0" << false << false << "Updating" << "Tessalo v2.0" << "";
    QTest::newRow("ready") << int(Stage::ready) << "2.0" << false << false << "Ready to install" << "Tessalo v2.0"
                           << "Remind Me Later|Install and Relaunch";
    QTest::newRow("installing") << int(Stage::installing) << "2.0" << false << false << "Updating" << "Tessalo v2.0" << "";
    QTest::newRow("up to date") << int(Stage::upToDate) << "" << false << false << "Up to date"
                                << "You have the newest Tessalo" << "OK";
    QTest::newRow("failed") << int(Stage::failed) << "" << false << false << "Update stopped"
                            << "The update did not finish" << "Close|Try Again";
  }

  void eachStageHasItsTexts() {
    QFETCH(int, stage);
    QFETCH(QString, offered);
    QFETCH(bool, informational);
    QFETCH(bool, critical);
    QFETCH(QString, kicker);
    QFETCH(QString, title);
    QFETCH(QString, buttons);
    UpdateSession session(QStringLiteral("1.4"));
    // The setters run before the model is attached, so setSession must read the session's current
    // state instead of waiting for signals.
    session.setStage(Stage(stage), QStringLiteral("Why it stopped."));
    session.setOffered(offered);
    session.setInformational(informational);
    session.setCritical(critical);
    UpdateViewModel model;
    model.setSession(&session);
    QCOMPARE(model.kicker(), kicker);
    QCOMPARE(model.title(), title);
    QCOMPARE(buttonTitles(model).join(u'|'), buttons);
  }

  // Without an offered version the current and released lines stay empty even at found; once one
  // is offered, the running 1.4 shows and the installing line names the offered version.
  void versionLinesShowOnlyWithAnOfferedVersion() {
    UpdateSession session(QStringLiteral("1.4"));
    UpdateViewModel model;
    model.setSession(&session);
    session.setStage(Stage::found);
    session.setReleased(QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC));
    QCOMPARE(model.currentLine(), QString());
    QCOMPARE(model.releasedLine(), QString());
    session.setOffered(QStringLiteral("2.0"));
    QCOMPARE(model.currentLine(), QStringLiteral("You have v1.4"));
    QVERIFY(model.releasedLine().startsWith(QStringLiteral("Released ")));
    session.setStage(Stage::installing);
    QCOMPARE(model.progressLine(), QStringLiteral("Tessalo closes and opens again as v2.0."));
  }

  // Sizes use decimal units with one decimal: 1536 bytes is 1.5 kB, 4096 is 4.1 kB, and the
  // fraction 1536/4096 = 0.375 appears only once the expected size is known.
  void downloadLineGainsTheExpectedAmount() {
    UpdateSession session(QStringLiteral("1.4"));
    UpdateViewModel model;
    model.setSession(&session);
    session.setStage(Stage::downloading);
    session.setReceived(1536);
    QCOMPARE(model.progressLine(), QStringLiteral("1.5 kB"));
    QCOMPARE(model.fraction(), -1.0);
    session.setExpected(4096);
    QCOMPARE(model.progressLine(), QStringLiteral("1.5 kB of 4.1 kB"));
    QCOMPARE(model.fraction(), 0.375);
    session.setReceived(19'800'000);
    session.setExpected(48'500'000);
    QCOMPARE(model.progressLine(), QStringLiteral("19.8 MB of 48.5 MB"));
  }

  // The loading text shows only while a notes URL is set and has not failed; with no URL, or after
  // a failure, the did-not-load text shows.
  void notesPlaceholderSaysWhyNothingShows() {
    UpdateSession session(QStringLiteral("1.4"));
    UpdateViewModel model;
    model.setSession(&session);
    QCOMPARE(model.notesPlaceholder(), QStringLiteral("The notes for this version did not load here."));
    session.setNotesURL(QUrl(QStringLiteral("https://tessalo.app/notes.html")));
    QCOMPARE(model.notesPlaceholder(), QStringLiteral("Loading the notes…"));
    session.setNotesFailed(true);
    QCOMPARE(model.notesPlaceholder(), QStringLiteral("The notes for this version did not load here."));
  }

  // The relative link resolves even though the base arrives after the data, so the model converts
  // again when the base changes.
  void notesReadAgainstTheBaseAddressThatArrivesLater() {
    UpdateSession session(QStringLiteral("1.4"));
    UpdateViewModel model;
    model.setSession(&session);
    session.setNotesData(QByteArray("<p>See <a href='changes/2.0.html'>the changes</a>.</p>"));
    session.setNotesBaseURL(QUrl(QStringLiteral("https://tessalo.app/release-notes/")));
    QVERIFY2(model.notesText().contains(
                 QStringLiteral("<a href=\"https://tessalo.app/release-notes/changes/2.0.html\">the changes</a>")),
             qPrintable(model.notesText()));
  }

  // A notesChanged with identical data and base converts nothing; new data converts exactly once.
  void samePageIsNotConvertedAgain() {
    UpdateSession session(QStringLiteral("1.4"));
    UpdateViewModel model;
    model.setSession(&session);
    session.setNotesBaseURL(QUrl(QStringLiteral("https://tessalo.app/")));
    session.setNotesData(QByteArray("<p>One</p>"));
    QSignalSpy converted(&model, &UpdateViewModel::notesTextChanged);
    emit session.notesChanged();  // a redraw with the page as it was
    QCOMPARE(converted.size(), 0);
    session.setNotesData(QByteArray("<p>Two</p>"));
    QCOMPARE(converted.size(), 1);
    QVERIFY(model.notesText().contains(QStringLiteral("Two")));
  }

  // Rows cover dropped page chrome (header, nav, footer, the top-level h1, the Version h2 and its
  // paragraph); a nested h1 kept as a classed paragraph; removed scripts, styles, handlers, images
  // and frames; a declared Latin-1 encoding; and repaired nesting that drops unknown tags but
  // keeps their text.
  void notesKeepOnlyWhatIsSafeToShow_data() {
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("hidden parts") << QByteArray("<body><header>Top</header><nav>Menu</nav><h1>Page</h1><h2>Version</h2>"
                                                "<p class='ver'>1.2</p><h2>Changes</h2><p>Kept</p><footer>End</footer></body>")
                                  << QString() << QStringList{QStringLiteral("<p class=\"h2\">Changes</p>"), QStringLiteral("Kept")}
                                  << QStringList{QStringLiteral("Top"), QStringLiteral("Menu"), QStringLiteral("Page"),
                                                 QStringLiteral("Version"), QStringLiteral("1.2"), QStringLiteral("End")};
    QTest::newRow("nested headings stay") << QByteArray("<body><div><h1>Deep</h1></div><ul><li>a</li></ul><ul><li>b</li></ul></body>")
                                          << QString()
                                          << QStringList{QStringLiteral("<p class=\"h1\">Deep</p>")} << QStringList{};
    QTest::newRow("scripts and handlers") << QByteArray("<p onclick='x()'>Hi<script>alert(1)</script><style>p{}</style>"
                                                        "<img src='http://x/y.png'><iframe src='http://x'></iframe></p>")
                                          << QString() << QStringList{QStringLiteral("<p>Hi</p>")}
                                          << QStringList{QStringLiteral("alert"), QStringLiteral("onclick"),
                                                         QStringLiteral("img"), QStringLiteral("iframe"), QStringLiteral("p{}")};
    QTest::newRow("latin-1") << QByteArray("<p>caf\xe9</p>") << QStringLiteral("iso-8859-1")
                             << QStringList{QStringLiteral("café")} << QStringList{};
    QTest::newRow("broken html") << QByteArray("<p>open <b>bold <i>both</p><li>stray &amp; <x-y>tag</x-y>")
                                 << QString() << QStringList{QStringLiteral("<b>bold <i>both</i></b>"), QStringLiteral("&amp;"),
                                                             QStringLiteral("tag")}
                                 << QStringList{QStringLiteral("x-y")};
    QTest::newRow("text is escaped") << QByteArray("<p>&lt;script&gt;</p>") << QString()
                                     << QStringList{QStringLiteral("&lt;script&gt;")} << QStringList{QStringLiteral("<script")};
  }

  void notesKeepOnlyWhatIsSafeToShow() {
    QFETCH(QByteArray, html);
    QFETCH(QString, encoding);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // An empty base URL, so only absolute links could survive here.
    const QString text = ReleaseNotes::richText(html, encoding, QUrl());
    for (const QString& part : present) QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" in ") + text));
    for (const QString& part : absent) QVERIFY2(!text.contains(part), qPrintable(part + QStringLiteral(" in ") + text));
  }

  // The notes as the text item lays them out, in its 14 px face: headings semibold in the window's
  // sizes, a bullet that is not the face's speck hanging 20 px in with the item's wrapped lines
  // under its first word, numbered items as far in, and the first list of a run 16 px lower.
  void notesReadInTheWindowsType() {
    // The leading h1 and h2 must not reach the document; the h3, h4 and the lists are measured
    // below.
    const QByteArray html =
        "<body><h1>Tessalo</h1><h2>2.0</h2><h3>Study</h3><ul><li>first</li><li><p>second</p><p>more</p></li></ul>"
        "<p>Between</p><ul><li>third<ul><li>inner</li></ul></li></ul><ol><li>counted</li></ol><h4>Fixes</h4></body>";
    QTextDocument document;
    // A point size of -1 leaves the size at its default, so the pixel sizes asserted below come
    // from the converted notes.
    document.setDefaultFont(QFont(QStringLiteral("Instrument Sans"), -1));
    document.setHtml(ReleaseNotes::richText(html, {}, QUrl()));
    QMap<QString, QTextBlock> blocks;
    // Blocks keyed by their text; bulleted items start with the bullet and a space, which later
    // lookups prepend.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) blocks.insert(block.text(), block);
    const QString bullet = QStringLiteral("\u2022 ");
    QVERIFY2(!blocks.contains(u"Tessalo"_s) && !blocks.contains(u"2.0"_s), qPrintable(blocks.keys().join(u'|')));

    // The face of a block's first character.
    const auto firstFont = [](const QTextBlock& block) {
      QTextCursor cursor(block);
      cursor.movePosition(QTextCursor::NextCharacter);
      return cursor.charFormat().font();
    };
    // Headings are read through their first character's format, since weight and pixel size sit on
    // the characters rather than the block.
    for (const auto& [heading, size] : {std::pair{u"Study"_s, 15}, std::pair{u"Fixes"_s, 14}}) {
      const QFont font = firstFont(blocks.value(heading));
      QCOMPARE(font.weight(), QFont::DemiBold);
      QCOMPARE(font.pixelSize(), size);
    }
    // Bullets are text in the block, not a QTextList: margin 20 with indent -13 pulls the first
    // line back so the bullet hangs, and the bullet comes from a different family than the body.
    for (const char* item : {"first", "second", "third"}) {
      const QTextBlock block = blocks.value(bullet + QLatin1String(item));
      QVERIFY2(block.isValid(), item);
      QCOMPARE(block.blockFormat().leftMargin(), 20);
      QCOMPARE(block.blockFormat().textIndent(), -13);
      QVERIFY(!block.textList());
      QCOMPARE(firstFont(block).family(), u"DejaVu Sans"_s);
    }
    // Nesting adds another 20, so inner sits at 40; an item's second paragraph keeps the margin
    // with no hanging indent.
    QCOMPARE(blocks.value(bullet + u"inner"_s).blockFormat().leftMargin(), 40);
    QCOMPARE(blocks.value(u"more"_s).blockFormat().leftMargin(), 20);
    QCOMPARE(blocks.value(u"more"_s).blockFormat().textIndent(), 0);
    // Ordered lists stay real QTextLists with list indent 0 and reach the same 20 px through the
    // block margin.
    const QTextBlock counted = blocks.value(u"counted"_s);
    QVERIFY(counted.textList());
    QCOMPARE(counted.textList()->format().indent(), 0);
    QCOMPARE(counted.blockFormat().leftMargin(), 20);

    // The first item of the run is 16 px lower, items inside a list are 4 apart, and a list that
    // starts after a paragraph sits 12 lower.
    QCOMPARE(blocks.value(bullet + u"first"_s).blockFormat().topMargin(), 16);
    QCOMPARE(blocks.value(bullet + u"second"_s).blockFormat().topMargin(), 4);
    QCOMPARE(blocks.value(bullet + u"third"_s).blockFormat().topMargin(), 12);
  }

  // Schemes compare case-insensitively and come out lower-case; relative links need a base; file
  // and javascript links lose the anchor but keep its text.
  void linksResolveAndOnlySafeOnesStay_data() {
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("link");  // empty: no link kept
    QTest::newRow("https") << "https://tessalo.app/x" << "" << "https://tessalo.app/x";
    QTest::newRow("upper-case scheme") << "HTTPS://tessalo.app/x" << "" << "https://tessalo.app/x";
    QTest::newRow("mailto") << "mailto:help@tessalo.app" << "" << "mailto:help@tessalo.app";
    QTest::newRow("relative against the base") << "more.html" << "https://tessalo.app/notes/1.html"
                                               << "https://tessalo.app/notes/more.html";
    QTest::newRow("relative without a base") << "more.html" << "" << "";
    QTest::newRow("file") << "file:///etc/passwd" << "" << "";
    QTest::newRow("javascript") << "javascript:alert(1)" << "" << "";
  }

  void linksResolveAndOnlySafeOnesStay() {
    QFETCH(QString, href);
    QFETCH(QString, base);
    QFETCH(QString, link);
    // Every row carries an onclick; the expected anchor has only href, so the handler must be
    // stripped.
    const QByteArray html = "<p><a href=\"" + href.toUtf8() + "\" onclick=\"x\">go</a></p>";
    const QString text = ReleaseNotes::richText(html, {}, QUrl(base));
    if (link.isEmpty()) {
      QVERIFY2(!text.contains(QStringLiteral("<a")), qPrintable(text));
      QVERIFY(text.contains(QStringLiteral("go")));
    } else {
      QVERIFY2(text.contains(QStringLiteral("<a href=\"") + link + QStringLiteral("\">go</a>")), qPrintable(text));
    }
  }

  // remember writes the receipt only while settingsVisible says true, creating the missing
  // folders; consume returns the pane and deletes the file; a remember with Settings hidden
  // removes the receipt just written.
  void receiptIsWrittenOnlyWhileSettingsShows() {
    // These statics are shared by every test in the class, so each test sets the ones it relies
    // on.
    SettingsUpdateResume::folder = folder_.filePath(QStringLiteral("made/here"));
    SettingsUpdateResume::pane = QStringLiteral("sync");
    SettingsUpdateResume::settingsVisible = [] { return true; };
    SettingsUpdateResume::remember();
    const QString path = SettingsUpdateResume::folder + u'/' + QLatin1String(SettingsUpdateResume::fileName);
    const auto receipt = SettingsUpdateResume::consume(path, QDateTime::currentDateTimeUtc());
    QVERIFY(receipt);
    QCOMPARE(receipt->pane, QStringLiteral("sync"));
    QVERIFY(!QFile::exists(path));
    SettingsUpdateResume::remember();
    SettingsUpdateResume::settingsVisible = [] { return false; };
    SettingsUpdateResume::remember();
    QVERIFY(!QFile::exists(path));
  }

  // Times are seconds on the receipt's reference scale; a receipt counts only if under 600 s old
  // and not from the future, so 599 s passes and 600 s does not. Member order does not matter, an
  // empty pane is refused, any other pane word is passed on, and a 4096-byte file or a non-object
  // is rejected.
  void receiptOpensOnlyWhenSoundAndFresh_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("pane");  // empty: nothing opens
    const double now = SettingsUpdateResume::referenceSeconds(QDateTime(QDate(2026, 12, 12), QTime(22, 0), Qt::UTC));
    const auto receipt = [](const char* pane, double at) {
      return QByteArray("{\"pane\":\"") + pane + "\",\"writtenAt\":" + QByteArray::number(at, 'f', 3) + '}';
    };
    QTest::newRow("599 s old") << receipt("about", now - 599) << "about";
    QTest::newRow("600 s old") << receipt("about", now - 600) << "";
    QTest::newRow("from the future") << receipt("about", now + 1) << "";
    QTest::newRow("members in the other order") << QByteArray("{\"writtenAt\":") + QByteArray::number(now - 5, 'f', 3) +
                                                       ",\"pane\":\"sync\"}"
                                                << "sync";
    QTest::newRow("empty pane") << receipt("", now - 5) << "";
    QTest::newRow("unknown pane word is passed on") << receipt("nowhere", now - 5) << "nowhere";
    QTest::newRow("4096 bytes") << receipt("about", now - 5).leftJustified(4096, ' ') << "";
    QTest::newRow("not a receipt") << QByteArray("[1,2]") << "";
  }

  void receiptOpensOnlyWhenSoundAndFresh() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, pane);
    writeReceipt(bytes);
    const auto read = SettingsUpdateResume::consume(receipt(), QDateTime(QDate(2026, 12, 12), QTime(22, 0), Qt::UTC));
    QCOMPARE(read ? read->pane : QString(), pane);
    // The receipt is deleted after every read, whether it was accepted or not.
    QVERIFY(!QFile::exists(receipt()));
  }

  // The window closes only through the session, which leaves it open while unpacking.
  void closingTheWindowAsksTheSession() {
    // The window comes from the qrc module, with the session as an initial property so its
    // bindings see it from the start.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    UpdateSession session(QStringLiteral("1.4"));
    int cancels = 0;
    session.onCancel = [&] { ++cancels; };
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tessalo/updates/UpdateWindow.qml")));
    std::unique_ptr<QObject> made(
        component.createWithInitialProperties({{QStringLiteral("session"), QVariant::fromValue(&session)}}));
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    QVERIFY2(window, qPrintable(component.errorString()));
    QCOMPARE(window->objectName(), QStringLiteral("update"));
    QCOMPARE(window->size(), QSize(600, 540));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // At stage checking, close runs the cancel handler but the window stays visible, since only
    // the session hides it.
    window->close();
    QCOMPARE(cancels, 1);
    QVERIFY(window->isVisible());
    session.setStage(Stage::extracting);
    // While extracting, close does nothing at all.
    window->close();
    QCOMPARE(cancels, 1);
    QVERIFY(window->isVisible());
  }

  // restore accepts the fresh receipt, returns true and opens the pane after openDelayMs, measured
  // from just before restore; a second restore finds no receipt and returns false.
  void restoreOpensThePaneASecondLater() {
    SettingsUpdateResume::folder = folder_.path();
    const double now = SettingsUpdateResume::referenceSeconds(QDateTime::currentDateTimeUtc());
    writeReceipt(QByteArray("{\"pane\":\"sync\",\"writtenAt\":") + QByteArray::number(now - 2, 'f', 3) + '}');
    QString opened;
    qint64 openedAfterMs = -1;
    QElapsedTimer restored;
    restored.start();
    QVERIFY(SettingsUpdateResume::restore([&](const QString& word) {
      opened = word;
      openedAfterMs = restored.elapsed();
    }));
    // The wait allows openDelayMs plus 5 s for a loaded machine.
    QTRY_COMPARE_WITH_TIMEOUT(opened, QStringLiteral("sync"), SettingsUpdateResume::openDelayMs + 5000);
    // Late on a busy machine, never early (a coarse timer by at most 5 %).
    QVERIFY2(openedAfterMs >= SettingsUpdateResume::openDelayMs * 95 / 100, qPrintable(QString::number(openedAfterMs)));
    QVERIFY(!SettingsUpdateResume::restore([&](const QString&) {}));
  }
};

// Registers the class as the update_window program; the moc include serves the Q_OBJECT class
// declared in this .cpp.
TESSALO_QT_TEST("update_window", UpdateWindowTest)
#include "update_window_test.moc"

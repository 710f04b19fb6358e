// The settings text markup and helpers: units, key names, glued last words, the last-check line
// across a change of daylight saving time, inline links, every pane's help, number commits, the
// word flow's line breaking, and revealing a folder.
#include "QtTestPrograms.h"
#include "settings/PaneHelp.h"
#include "settingskit/NumberEntry.h"
#include "settingskit/PathReveal.h"
#include "settingskit/SettingsKit.h"
#include "settingskit/SettingsText.h"
#include "settingskit/WordFlow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

using namespace tessalo;
using namespace Qt::StringLiterals;
using SettingsText::Piece;
using SettingsText::Unit;

// QTest data columns and QFETCH need these types registered with the meta-type system.
Q_DECLARE_METATYPE(QList<tessalo::SettingsText::Unit>)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace QTest {
// Lets a failed QCOMPARE print unit lists readably, for example "[a|keys(⌘,R)|b] [c]". QTest frees
// the returned string, so it is copied with qstrdup.
template <>
char* toString(const QList<Unit>& units) {
  QStringList shown;
  for (const Unit& unit : units) {
    QStringList pieces;
    for (const Piece& piece : unit) {
      switch (piece.kind) {
        case Piece::Kind::words: pieces << piece.text; break;
        case Piece::Kind::keys: pieces << u"keys("_s + piece.keys.join(u',') + u')'; break;
        case Piece::Kind::link: pieces << u"link("_s + piece.text + u' ' + piece.url.toString() + u')'; break;
      }
    }
    shown << u'[' + pieces.join(u'|') + u']';
  }
  return qstrdup(shown.join(u' ').toUtf8().constData());
}
}  // namespace QTest

namespace {

// A unit holding a single words piece, the common case in the expected lists.
Unit words(const QString& word) { return {Piece::words(word)}; }

// A file manager that only records what it is asked to do. showItem records the item and calls its
// callback at once with `accept`, so a test can make the reveal be refused.
class RecordingFiles final : public FileManager {
 public:
  void showItem(const QUrl& item, std::function<void(bool)> done) override {
    shown << item;
    done(accept);
  }
  void openFolder(const QUrl& folder) override { opened << folder; }

  bool accept = true;
  QList<QUrl> shown;
  QList<QUrl> opened;
};

}  // namespace

class SettingsTextTest : public QObject {
  Q_OBJECT

 private slots:
  // Setting TZ and calling tzset makes local time follow this zone. The clock-change rows below
  // depend on 8 March 2026 being a change day there.
  void initTestCase() {
    // A zone with daylight saving time, for the last-check line.
    qputenv("TZ", "America/New_York");
    tzset();
  }

  // Spaces split the text into units, and runs of spaces add nothing. Keys written against a word
  // with no space join that word's unit. Each word of a link label becomes its own unit with the
  // same address. A link whose address cannot be used disappears, label included.
  void sentencesCutIntoUnits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Unit>>("units");
    const QUrl account(u"tessalo://settings/account"_s);
    QTest::newRow("empty") << QString() << QList<Unit>();
    QTest::newRow("spaces only") << u"   "_s << QList<Unit>();
    QTest::newRow("runs of spaces") << u"  one   two "_s << QList<Unit>{words(u"one"_s), words(u"two"_s)};
    // Worked example: "a[[⌘R]]b c" gives one unit [a | keys(⌘,R) | b] and then [c].
    QTest::newRow("word against keys on both sides")
        << u"a[[⌘R]]b c"_s
        << QList<Unit>{{Piece::words(u"a"_s), Piece::keysOf({u"⌘"_s, u"R"_s}), Piece::words(u"b"_s)}, words(u"c"_s)};
    QTest::newRow("keys then punctuation")
        << u"press [[Return]], or"_s
        << QList<Unit>{words(u"press"_s), {Piece::keysOf({u"Return"_s}), Piece::words(u","_s)}, words(u"or"_s)};
    QTest::newRow("two-word label")
        << u"on [Your Account](tessalo://settings/account) now"_s
        << QList<Unit>{words(u"on"_s), {Piece::link(u"Your"_s, account)}, {Piece::link(u"Account"_s, account)},
                       words(u"now"_s)};
    QTest::newRow("address with a space is no link")
        << u"[a b](x y)"_s << QList<Unit>{words(u"[a"_s), words(u"b](x"_s), words(u"y)"_s)};
    QTest::newRow("unusable address adds nothing")
        << u"see [here](a%zz) now"_s << QList<Unit>{words(u"see"_s), words(u"now"_s)};
    QTest::newRow("modifiers only") << u"[[⌘⇧]]"_s << QList<Unit>{{Piece::keysOf({u"⌘"_s, u"⇧"_s})}};
  }
  void sentencesCutIntoUnits() {
    QFETCH(QString, text);
    QFETCH(QList<Unit>, units);
    QCOMPARE(SettingsText::units(text), units);
  }

  // Modifier symbols at the start each become their own key, and the rest stays as one key. "E⌘"
  // is not split, because its modifier comes after a letter.
  void keyNamesSplitModifiersOff_data() {
    QTest::addColumn<QString>("combination");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("shift command E") << u"⇧⌘E"_s << QStringList{u"⇧"_s, u"⌘"_s, u"E"_s};
    QTest::newRow("command comma") << u"⌘,"_s << QStringList{u"⌘"_s, u","_s};
    QTest::newRow("word") << u"Return"_s << QStringList{u"Return"_s};
    QTest::newRow("modifier after a letter stays") << u"E⌘"_s << QStringList{u"E⌘"_s};
    QTest::newRow("all modifiers") << u"⌃⌥⇧⌘"_s << QStringList{u"⌃"_s, u"⌥"_s, u"⇧"_s, u"⌘"_s};
  }
  void keyNamesSplitModifiersOff() {
    QFETCH(QString, combination);
    QFETCH(QStringList, keys);
    QCOMPARE(SettingsText::keyNames(combination), keys);
  }

  void commandReadsAsCtrl() {
    // ⌘ is relabelled Ctrl and every other symbol is kept. SettingsKit's units give the relabelled
    // keys plus a spoken form joined by spaces.
    QCOMPARE(SettingsText::keyLabel(u"⌘"_s), u"Ctrl"_s);
    QCOMPARE(SettingsText::keyLabel(u"⇧"_s), u"⇧"_s);
    const QVariantList units = SettingsKit::shared().units(u"[[⌘R]] syncs"_s);
    const QVariantMap keys = units.first().toList().first().toMap();
    QCOMPARE(keys.value(u"keys"_s).toStringList(), QStringList({u"Ctrl"_s, u"R"_s}));
    QCOMPARE(keys.value(u"spoken"_s).toString(), u"Ctrl R"_s);
  }

  void lastWordsGlued_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("glued");
    // On each line the last space becomes a no-break space. Empty lines and one-word lines stay as
    // they are. For "a b " the trailing space is the last one, so it is the space that gets
    // replaced.
    QTest::newRow("three words") << u"one two three"_s << u"one two\u00a0three"_s;
    QTest::newRow("single word") << u"one"_s << u"one"_s;
    QTest::newRow("lines apart, empty kept") << u"a b\n\nc d e"_s << u"a\u00a0b\n\nc d\u00a0e"_s;
    QTest::newRow("trailing space") << u"a b "_s << u"a b\u00a0"_s;
  }
  void lastWordsGlued() {
    QFETCH(QString, text);
    QFETCH(QString, glued);
    QCOMPARE(SettingsText::gluingLastWords(text), glued);
  }

  void lastCheckLineNamesTheDay_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("line");
    const QDateTime afternoon(QDate(2026, 3, 5), QTime(16, 7));
    // Now is 16:07 on 5 March. An hour earlier is still today. A week and an hour earlier falls on
    // 26 February, so it is named by its date.
    QTest::newRow("an hour ago") << afternoon << afternoon.addSecs(-3600) << u"Last check: Today, 3:07 PM"_s;
    QTest::newRow("early yesterday")
        << afternoon << QDateTime(QDate(2026, 3, 4), QTime(0, 5)) << u"Last check: Yesterday, 12:05 AM"_s;
    QTest::newRow("a week ago") << afternoon << afternoon.addDays(-7).addSecs(-3600) << u"Last check: Feb 26, 3:07 PM"_s;
    // 8 March 2026 has 23 hours here: 24 hours before half past midnight on the 9th is still the 7th.
    QTest::newRow("yesterday across the clock change")
        << QDateTime(QDate(2026, 3, 9), QTime(0, 30)) << QDateTime(QDate(2026, 3, 8), QTime(0, 15))
        << u"Last check: Yesterday, 12:15 AM"_s;
    // 23:45 on the 7th is only 23 h 45 min before 00:30 on the 9th across the 23-hour day. It
    // still shows a date, because days are counted on the calendar, not by elapsed hours.
    QTest::newRow("two days across the clock change")
        << QDateTime(QDate(2026, 3, 9), QTime(0, 30)) << QDateTime(QDate(2026, 3, 7), QTime(23, 45))
        << u"Last check: Mar 7, 11:45 PM"_s;
  }
  void lastCheckLineNamesTheDay() {
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, date);
    QFETCH(QString, line);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QString written = SettingsText::lastCheckLine(date, now, english);
    written.replace(QChar(0x202f), u' ');  // newer locale data puts a narrow space before PM
    QCOMPARE(written, line);
    // With no check recorded, the line says so instead of naming a time.
    QCOMPARE(SettingsText::lastCheckLine(std::nullopt, now, english), u"Not checked yet"_s);
  }

  void inlineLinksBecomeEscapedAnchors() {
    // Text outside links is HTML-escaped, and so is the label inside. The & in the address becomes
    // &amp; inside href.
    const auto styled = SettingsText::linked(u"<b>Go</b> to [Sync & more](tessalo://settings/sync?a=1&b=2)."_s);
    QVERIFY(styled);
    QCOMPARE(*styled, u"&lt;b&gt;Go&lt;/b&gt; to <a href=\"tessalo://settings/sync?a=1&amp;b=2\">Sync &amp; more</a>."_s);
    // No link, or only unusable links, gives nullopt. In mixed text the unusable link stays as
    // literal text while the usable one becomes an anchor.
    QCOMPARE(SettingsText::linked(u"no link here"_s), std::nullopt);
    QCOMPARE(SettingsText::linked(u"[bad](a%zz)"_s), std::nullopt);
    const auto mixed = SettingsText::linked(u"[bad](a%zz) [ok](https://x.example)"_s);
    QCOMPARE(*mixed, u"[bad](a%zz) <a href=\"https://x.example\">ok</a>"_s);
  }

  void detailChoosesItsRendering_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("markup");
    QTest::addColumn<QString>("form");
    // Keys take precedence over links. A rejected link falls back to plain text. When markup is
    // off, even keys and links render plain.
    QTest::newRow("keys and link") << u"[[⌘R]] and [Sync](tessalo://settings/sync)"_s << true << u"keys"_s;
    QTest::newRow("link") << u"see [Sync](tessalo://settings/sync)"_s << true << u"linked"_s;
    QTest::newRow("rejected link") << u"see [Sync](a%zz)"_s << true << u"plain"_s;
    QTest::newRow("plain") << u"nothing marked"_s << true << u"plain"_s;
    QTest::newRow("outside text") << u"[[⌘R]] [x](https://x.example)"_s << false << u"plain"_s;
  }
  void detailChoosesItsRendering() {
    QFETCH(QString, text);
    QFETCH(bool, markup);
    QFETCH(QString, form);
    QCOMPARE(SettingsKit::detailForm(text, markup), form);
  }

  void outboundMeansAWebScheme_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("outbound");
    // Only http and https count, in any letter case. Settings links, mailto and addresses with no
    // scheme stay inside the app.
    QTest::newRow("https") << u"https://tessalo.example"_s << true;
    QTest::newRow("capitals") << u"HTTP://tessalo.example"_s << true;
    QTest::newRow("settings link") << u"tessalo://settings/sync"_s << false;
    QTest::newRow("mail") << u"mailto:ada@example.com"_s << false;
    QTest::newRow("no scheme") << u"/support"_s << false;
  }
  void outboundMeansAWebScheme() {
    QFETCH(QString, url);
    QFETCH(bool, outbound);
    QCOMPARE(SettingsKit::isOutbound(QUrl(url)), outbound);
  }

  void paneHelpHasItsParagraphs_data() {
    QTest::addColumn<SettingsPane>("pane");
    QTest::addColumn<int>("signedIn");
    QTest::addColumn<int>("signedOut");
    // The sync help differs by account state, with 4 paragraphs signed in and 3 signed out, and
    // the account help the other way round, 1 and 2.
    QTest::newRow("general") << SettingsPane::general << 4 << 4;
    QTest::newRow("scheduling") << SettingsPane::scheduling << 4 << 4;
    QTest::newRow("sync") << SettingsPane::sync << 4 << 3;
    QTest::newRow("account") << SettingsPane::account << 1 << 2;
    QTest::newRow("about") << SettingsPane::about << 5 << 5;
  }
  void paneHelpHasItsParagraphs() {
    QFETCH(SettingsPane, pane);
    QFETCH(int, signedIn);
    QFETCH(int, signedOut);
    QCOMPARE(PaneHelp::lines(pane, true).size(), signedIn);
    QCOMPARE(PaneHelp::lines(pane, false).size(), signedOut);
  }

  void paneHelpSpeaksThisPlatform() {
    const QString host = WebLinks::site().host();
    int namingHost = 0;
    QList<QUrl> links;
    for (SettingsPane pane : SettingsPanes::all) {
      for (bool signedIn : {true, false}) {
        for (const QString& paragraph : PaneHelp::lines(pane, signedIn)) {
          QVERIFY2(!paragraph.contains(u"Mac"_s), qPrintable(paragraph));
          QVERIFY2(!paragraph.contains(u"Finder"_s), qPrintable(paragraph));
          QString outsideKeys = paragraph;
          // Removes every [[…]] key run first, so ⌘ is allowed only inside keys, which keyLabel
          // shows as Ctrl.
          outsideKeys.remove(QRegularExpression(uR"(\[\[[^\]]+\]\])"_s));
          QVERIFY2(!outsideKeys.contains(u"⌘"_s), qPrintable(paragraph));
          // Counts paragraphs naming the site for every pane signed in, but signed out only for
          // Sync and Account.
          if (paragraph.contains(host) && (signedIn || pane == SettingsPane::sync || pane == SettingsPane::account)) {
            ++namingHost;
          }
          for (const Unit& unit : SettingsText::units(paragraph)) {
            for (const Piece& piece : unit) {
              if (piece.kind == Piece::Kind::link) links << piece.url;
            }
          }
        }
      }
    }
    // Scheduling, sync signed out, account signed out and about: one each.
    QCOMPARE(namingHost, 4);
    QVERIFY(!links.isEmpty());
    // Every link in any help paragraph must open a settings pane, and the first one found goes to
    // Sync.
    for (const QUrl& link : links) QVERIFY2(AppLink::pane(link).has_value(), qPrintable(link.toString()));
    QCOMPARE(AppLink::pane(links.first()), std::optional(SettingsPane::sync));
  }

  void numberCommitsKeepOnlyDecimalDigits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<std::optional<qint64>>("write");
    // The range is 70..98 and the current value 90. Only ASCII digits are kept: "7x5" becomes 75,
    // and "-5" becomes 5 and is clamped to 70. `write` stays empty when nothing is read or nothing
    // changes, and the text then shows 90.
    QTest::newRow("above the range") << u"150"_s << qint64(90) << u"98"_s << std::optional<qint64>(98);
    QTest::newRow("below the range") << u"5"_s << qint64(90) << u"70"_s << std::optional<qint64>(70);
    QTest::newRow("minus sign dropped") << u"-5"_s << qint64(90) << u"70"_s << std::optional<qint64>(70);
    QTest::newRow("letters between digits") << u"7x5"_s << qint64(90) << u"75"_s << std::optional<qint64>(75);
    QTest::newRow("leading zeros") << u"0080"_s << qint64(90) << u"80"_s << std::optional<qint64>(80);
    QTest::newRow("empty") << QString() << qint64(90) << u"90"_s << std::optional<qint64>();
    QTest::newRow("letters only") << u"abc"_s << qint64(90) << u"90"_s << std::optional<qint64>();
    // 2^63 overflows qint64, so the entry is dropped rather than clamped. One less fits and is
    // clamped to 98.
    QTest::newRow("2^63") << u"9223372036854775808"_s << qint64(90) << u"90"_s << std::optional<qint64>();
    QTest::newRow("2^63 - 1 clamps") << u"9223372036854775807"_s << qint64(90) << u"98"_s << std::optional<qint64>(98);
    // A digit-like character that is not an ASCII digit rejects the whole entry, whereas letters
    // are only dropped.
    QTest::newRow("vulgar fraction") << u"8½"_s << qint64(90) << u"90"_s << std::optional<qint64>();
    QTest::newRow("Arabic-Indic digit") << u"8\u0664"_s << qint64(90) << u"90"_s << std::optional<qint64>();
    QTest::newRow("the current value") << u"90"_s << qint64(90) << u"90"_s << std::optional<qint64>();
    // Spaces, a leading zero and % leave 90, which equals the current value, so nothing is
    // written.
    QTest::newRow("current value, written oddly") << u" 090 %"_s << qint64(90) << u"90"_s << std::optional<qint64>();
  }
  void numberCommitsKeepOnlyDecimalDigits() {
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QFETCH(QString, shown);
    QFETCH(std::optional<qint64>, write);
    const NumberEntry::Commit commit = NumberEntry::commit(text, value, {70, 98});
    QCOMPARE(commit.text, shown);
    QCOMPARE(commit.write, write);
  }

  void zerosBeforeASmallNumberCommitTheNumber() {
    // "007" in 0..9999 with current value 30 shows "7" and writes 7.
    QCOMPARE(NumberEntry::commit(u"007"_s, 30, {0, 9999}), (NumberEntry::Commit{u"7"_s, 7}));
  }

  void wordFlowBreaksGreedily_data() {
    QTest::addColumn<QList<QSizeF>>("sizes");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<QList<QList<qsizetype>>>("lines");
    // With a gap of 5, three items 30 wide need 30 + 5 + 30 + 5 + 30 = 100, which fits exactly in
    // 100. At 99.9 the third moves to a new line.
    const QList<QSizeF> three = {{30, 10}, {30, 20}, {30, 10}};
    // No items still gives one empty line.
    QTest::newRow("nothing") << QList<QSizeF>() << qreal(100) << QList<QList<qsizetype>>{{}};
    QTest::newRow("one line, exactly") << three << qreal(100) << QList<QList<qsizetype>>{{0, 1, 2}};
    QTest::newRow("breaks before the third") << three << qreal(99.9) << QList<QList<qsizetype>>{{0, 1}, {2}};
    QTest::newRow("open width") << three << std::numeric_limits<qreal>::infinity()
                                << QList<QList<qsizetype>>{{0, 1, 2}};
    // An item wider than the line is never dropped or shrunk; it takes a line to itself. A width
    // of zero puts each item on its own line.
    QTest::newRow("too wide keeps its width")
        << QList<QSizeF>{{10, 10}, {500, 10}, {10, 10}} << qreal(100) << QList<QList<qsizetype>>{{0}, {1}, {2}};
    QTest::newRow("zero width") << three << qreal(0) << QList<QList<qsizetype>>{{0}, {1}, {2}};
  }
  void wordFlowBreaksGreedily() {
    QFETCH(QList<QSizeF>, sizes);
    QFETCH(qreal, width);
    QFETCH(QList<QList<qsizetype>>, lines);
    const auto broken = WordFlow::lines(sizes, width, 5);
    QList<QList<qsizetype>> indexes;
    for (const auto& line : broken) {
      QList<qsizetype> row;
      for (const auto& placed : line) row << placed.index;
      indexes << row;
    }
    QCOMPARE(indexes, lines);
  }

  void wordFlowMeasuresLines() {
    const QList<QSizeF> sizes = {{30, 10}, {30, 20}, {30, 10}};
    // One line: 3 × 30 + 2 × 3.25 = 96.5 wide, as tall as its tallest item, 20.
    const QSizeF oneLine = WordFlow::measure(WordFlow::lines(sizes, 1000, 3.25), 3.25, 4);
    QCOMPARE(oneLine, QSizeF(96.5, 20));
    // At width 70 the third item breaks: 30 + 3.25 + 30 = 63.25 wide. The heights are 20 + 4 + 10
    // = 34, with 4 between lines.
    const QSizeF two = WordFlow::measure(WordFlow::lines(sizes, 70, 3.25), 3.25, 4);
    QCOMPARE(two, QSizeF(63.25, 34));
    // No items measure 0 × 0, even though lines() returns one empty line.
    QCOMPARE(WordFlow::measure(WordFlow::lines({}, 100, 3), 3, 4), QSizeF(0, 0));
  }

  void revealSelectsAnExistingFileElseOpensTheFolder() {
    QTemporaryDir home;
    const QString folder = home.filePath(u"data/Tessalo"_s);
    const QString file = folder + u"/collection.json"_s;
    RecordingFiles files;

    // Called with the folder and the file that should be inside it.
    PathReveal::reveal(files, folder, file);  // nothing there yet: the folder is made and opened
    QVERIFY(QDir(folder).exists());
    QCOMPARE(files.opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
    QVERIFY(files.shown.isEmpty());

    QFile written(file);
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.close();
    // Once the file exists it is shown selected, and no folder is opened.
    PathReveal::reveal(files, folder, file);
    QCOMPARE(files.shown, QList<QUrl>{QUrl::fromLocalFile(file)});
    QCOMPARE(files.opened.size(), 1);

    files.accept = false;  // the file manager refused: the folder opens instead
    PathReveal::reveal(files, folder, file);
    QCOMPARE(files.opened.size(), 2);

    // With no file given, the folder is opened directly.
    PathReveal::reveal(files, folder, std::nullopt);
    QCOMPARE(files.opened.size(), 3);
  }
};

TESSALO_QT_TEST("settings_text", SettingsTextTest)
#include "settings_text_test.moc"

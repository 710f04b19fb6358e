// The words the deck browser writes from numbers, instants and language codes.
#include "decks/DeckGlanceWords.h"
#include "foundation/LocaleText.h"
#include "QtTestPrograms.h"
#include "speech/SpeechLanguage.h"
#include "study/PriorityText.h"

#include <QTest>

#include <limits>

using namespace tessalo;
using namespace Qt::StringLiterals;

namespace {

// Turns a wall-clock time in a named IANA zone into milliseconds since the epoch, so each row can
// be read as a local time: at(2026, 3, 10, 15, 0, "America/New_York") is 15:00 on that day in New
// York, whatever zone the machine running the test is in.
qint64 at(int y, int m, int d, int h, int min, const char* zone) {
  return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone(zone)).toMSecsSinceEpoch();
}

class Voices final : public SpeechVoices {
 public:
  explicit Voices(QStringList codes) : codes_(std::move(codes)) {}
  // Builds the list again on each call from the stored codes.
  QList<VoiceInfo> voices() const override {
    QList<VoiceInfo> voices;
    for (const QString& code : codes_) voices.append(VoiceInfo::known(code, u"voice"_s));
    return voices;
  }

 private:
  QStringList codes_;
};

}  // namespace

class DeckWordsTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row is an instant, the "now" it is judged against, the zone, the locale and the expected
  // words; "now" is always passed in, so no row depends on the machine's clock.
  void dayWords_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("words");
    const qint64 now = at(2026, 3, 10, 15, 0, "America/New_York");
    // 3'600'000 ms is one hour, so this is 14:00 on the same day as now.
    QTest::newRow("today") << now - 3'600'000 << now << u"America/New_York"_s << u"en_US"_s << u"today"_s;
    // 23:59 the evening before is about 15 hours before now, but it is on the previous calendar
    // day, so it reads "yesterday".
    QTest::newRow("yesterday") << at(2026, 3, 9, 23, 59, "America/New_York") << now << u"America/New_York"_s << u"en_US"_s
                               << u"yesterday"_s;
    // Older than yesterday but in the same year: month and day with no year; the German row after
    // it shows the same case in that locale's own form.
    QTest::newRow("this year") << at(2026, 1, 5, 12, 0, "America/New_York") << now << u"America/New_York"_s << u"en_US"_s
                               << u"Jan 5"_s;
    QTest::newRow("this year, German") << at(2026, 1, 5, 12, 0, "Europe/Berlin") << now << u"Europe/Berlin"_s << u"de_DE"_s
                                       << u"5. Jan."_s;
    // A date in an earlier year gets its year added.
    QTest::newRow("earlier year") << at(2024, 7, 4, 12, 0, "America/New_York") << now << u"America/New_York"_s << u"en_US"_s
                                  << u"Jul 4, 2024"_s;
    QTest::newRow("earlier year, German") << at(2024, 7, 4, 12, 0, "Europe/Berlin") << now << u"Europe/Berlin"_s
                                          << u"de_DE"_s << u"4. Juli 2024"_s;
    // Calendar days, not study days: 00:30 is already today.
    QTest::newRow("after local midnight") << at(2026, 3, 10, 0, 30, "Europe/Berlin") << at(2026, 3, 10, 8, 0, "Europe/Berlin")
                                          << u"Europe/Berlin"_s << u"de_DE"_s << u"today"_s;
    // Only 40 minutes before now, but on the other side of local midnight. Together with the row
    // above, this shows that "today" and "yesterday" come out in English even when the locale is
    // de_DE.
    QTest::newRow("before local midnight") << at(2026, 3, 9, 23, 30, "Europe/Berlin") << at(2026, 3, 10, 0, 10, "Europe/Berlin")
                                           << u"Europe/Berlin"_s << u"en_US"_s << u"yesterday"_s;
    // The clocks went forward overnight: the day before is 23 hours long.
    QTest::newRow("over the DST change") << at(2026, 3, 8, 1, 30, "America/New_York") << at(2026, 3, 9, 0, 30, "America/New_York")
                                         << u"America/New_York"_s << u"en_US"_s << u"yesterday"_s;
    // A date after now still gets a month and a day, not a relative word.
    QTest::newRow("future") << at(2026, 3, 13, 9, 0, "America/New_York") << now << u"America/New_York"_s << u"en_US"_s
                            << u"Mar 13"_s;
  }

  // The zone name is handed to QTimeZone as Latin-1 bytes, since that constructor takes an IANA id
  // as a byte array.
  void dayWords() {
    QFETCH(qint64, ms);
    QFETCH(qint64, now);
    QFETCH(QString, zone);
    QFETCH(QString, locale);
    QFETCH(QString, words);
    QCOMPARE(DeckGlanceWords::day(ms, now, QTimeZone(zone.toLatin1()), QLocale(locale)), words);
  }

  // The largest and smallest qint64 instants and the epoch itself, each judged against an epoch
  // "now", must each give some non-empty words; what those words say is not checked.
  void extremeInstantsGiveSomeWords() {
    const QTimeZone zone("Europe/Berlin");
    for (const qint64 ms : {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(), qint64(0)}) {
      QVERIFY(!DeckGlanceWords::day(ms, 0, zone, QLocale(QStringLiteral("en_US"))).isEmpty());
    }
  }

  // The first argument is when the deck was studied and the second when it was updated. With
  // neither, only "Not studied yet" is shown; an update time is added after a middle dot. The
  // third call shows the update part still appears when there is no study time.
  void glanceLine() {
    const QTimeZone zone("Europe/Berlin");
    const QLocale english(QStringLiteral("en_US"));
    const qint64 now = at(2026, 3, 10, 15, 0, "Europe/Berlin");
    QCOMPARE(DeckGlanceWords::line(std::nullopt, std::nullopt, now, zone, english), QStringLiteral("Not studied yet"));
    QCOMPARE(DeckGlanceWords::line(now, now - 86'400'000, now, zone, english),
             QStringLiteral("Studied today \u00b7 Updated yesterday"));
    QCOMPARE(DeckGlanceWords::line(std::nullopt, at(2025, 12, 31, 12, 0, "Europe/Berlin"), now, zone, english),
             QStringLiteral("Not studied yet \u00b7 Updated Dec 31, 2025"));
  }

  // The count is grouped with the locale's separator (1,234 against 1.234), but the noun stays
  // English. In these rows only a count of 1 takes the singular.
  void countedNouns_data() {
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << qint64(0) << u"en_US"_s << u"0 reviews"_s;
    QTest::newRow("one") << qint64(1) << u"en_US"_s << u"1 review"_s;
    QTest::newRow("grouped") << qint64(1234) << u"en_US"_s << u"1,234 reviews"_s;
    QTest::newRow("grouped, German") << qint64(1234) << u"de_DE"_s << u"1.234 reviews"_s;
    QTest::newRow("bare C locale reads as English") << qint64(1234) << u"C"_s << u"1,234 reviews"_s;
  }

  void countedNouns() {
    QFETCH(qint64, count);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    // counted is given LocaleText::userLocale(), so the row's locale is set as the process default
    // first, and en_US is put back after the comparison.
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(LocaleText::counted(count, QStringLiteral("review"), LocaleText::userLocale()), text);
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
  }

  // The base is the lowercased part before the first '-' or '_' (pt-BR gives pt, Klingonese! gives
  // klingonese!). A base with no known language gives no base name, and the full name then falls
  // back to the code as written.
  void languages_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("baseName");  // a tile's "Read in"
    QTest::addColumn<QString>("fullName");  // the page's "Read in"
    QTest::newRow("region") << u"pt-BR"_s << u"pt"_s << u"Portuguese"_s << u"Portuguese (Brazil)"_s;
    QTest::newRow("underscore") << u"es_419"_s << u"es"_s << u"Spanish"_s << u"Spanish (Latin America)"_s;
    QTest::newRow("script and region") << u"zh-Hant-TW"_s << u"zh"_s << u"Chinese"_s << u"Chinese (Traditional, Taiwan)"_s;
    QTest::newRow("unknown language") << u"xq-ZZ"_s << u"xq"_s << u""_s << u"xq-ZZ"_s;
    QTest::newRow("not a code") << u"Klingonese!"_s << u"klingonese!"_s << u""_s << u"Klingonese!"_s;
  }

  void languages() {
    QFETCH(QString, code);
    QFETCH(QString, base);
    QFETCH(QString, baseName);
    QFETCH(QString, fullName);
    const QLocale english(QStringLiteral("en_US"));
    QCOMPARE(SpeechLanguage::base(code), base);
    // baseLanguageName returns an optional; value_or turns "no name" into the empty string the
    // unknown rows expect.
    QCOMPARE(LocaleText::baseLanguageName(base, english).value_or(QString()), baseName);
    QCOMPARE(SpeechLanguage::displayName(code, english), fullName);
  }

  // The same base code is named in the locale that is passed, not in English.
  void languageNamesFollowTheLocale() {
    QCOMPARE(LocaleText::baseLanguageName(QStringLiteral("es"), QLocale(QStringLiteral("de_DE"))).value(),
             QStringLiteral("Spanisch"));
  }

  // Seven voices make three groups. The three fr-FR entries collapse into a single choice. English
  // comes first even though French is first in the input, and its choices come out as AU, GB, US,
  // the reverse of their input order. An unknown code is named by the code itself.
  void voicesGroupByLanguage() {
    const Voices voices({u"fr-FR"_s, u"en-US"_s, u"en-GB"_s, u"fr-FR"_s, u"en-AU"_s, u"fr-FR"_s, u"xq-ZZ"_s});
    const auto groups = SpeechLanguage::groups(voices, QLocale(QStringLiteral("en_US")));
    QCOMPARE(groups.size(), 3);
    QCOMPARE(groups[0].name, QStringLiteral("English"));
    QCOMPARE(groups[0].choices,
             (QList<SpeechLanguage::Choice>{{u"en-AU"_s, u"English (Australia)"_s},
                                            {u"en-GB"_s, u"English (United Kingdom)"_s},
                                            {u"en-US"_s, u"English (United States)"_s}}));
    QCOMPARE(groups[1].name, QStringLiteral("French"));
    QCOMPARE(groups[1].choices.size(), 1);
    QCOMPARE(groups[2].name, QStringLiteral("xq-ZZ"));
    QCOMPARE(groups[2].choices, (QList<SpeechLanguage::Choice>{{u"xq-ZZ"_s, u"xq-ZZ"_s}}));
    // With no voices at all there are no groups.
    QVERIFY(SpeechLanguage::groups(Voices({}), QLocale(QStringLiteral("en_US"))).isEmpty());
  }

  // One name stands alone, two are joined by "and", and four take commas with a comma before the
  // final "and".
  void prioritySentence_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("one") << QStringList{u"Verbs"_s} << u"Verbs"_s;
    QTest::newRow("two") << QStringList{u"Verbs"_s, u"Nouns"_s} << u"Verbs and Nouns"_s;
    QTest::newRow("four") << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s} << u"A, B, C, and D"_s;
  }

  void prioritySentence() {
    QFETCH(QStringList, names);
    QFETCH(QString, sentence);
    QCOMPARE(PriorityText::sentence(names), sentence);
  }
};

TESSALO_QT_TEST_GUILESS("deck_words", DeckWordsTest)
#include "deck_words_test.moc"

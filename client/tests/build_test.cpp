/*
 * Tests the build stamp: decoding its JSON, where a missing or non-text member, bad JSON or no
 * bytes give the whole default stamp; the dirty-revision check; strict parsing of instants; the
 * one-line texts built from version and stamp; the locale-dependent time text; and the fallbacks
 * for an empty application version. The decoding rows and the line tests share one complete stamp.
 * Tests that change process-wide state, the default locale or the application's name and version,
 * put it back before their expectations run, so a failure there cannot leak into later tests.
 */
#include "foundation/Build.h"
#include "ServerFixture.h"

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

namespace tessalo {
namespace {

// The only complete stamp here, with all five members as strings; the Whole row and the fractional
// line test both start from it.
const QByteArray kWholeStamp =
    R"({"sha":"0123abc","subject":"Fix it","committed":"2026-12-11T09:15:00Z","branch":"main","built_at":"2026-12-11T10:00:00Z"})";

struct StampCase {
  const char* name;
  QByteArray bytes;
  bool fallback;
  friend void PrintTo(const StampCase& row, std::ostream* out) { *out << row.name; }
};

class StampDecoding : public ::testing::TestWithParam<StampCase> {};

// A fallback must equal the default stamp and, to pin what that default holds, have sha "unknown"
// and an empty builtAt; otherwise every member is carried over, in the order sha, subject,
// committed, branch, built_at.
TEST_P(StampDecoding, AnyMissingOrWrongMemberGivesTheWholeFallback) {
  const Build::Stamp stamp = Build::Stamp::decode(GetParam().bytes);
  if (GetParam().fallback) {
    EXPECT_EQ(stamp, Build::Stamp{});
    EXPECT_EQ(stamp.sha, QStringLiteral("unknown"));
    EXPECT_EQ(stamp.builtAt, QString());
  } else {
    EXPECT_EQ(stamp, (Build::Stamp{QStringLiteral("0123abc"), QStringLiteral("Fix it"),
                                   QStringLiteral("2026-12-11T09:15:00Z"), QStringLiteral("main"),
                                   QStringLiteral("2026-12-11T10:00:00Z")}));
  }
}

// WithoutBuiltAt shows that one absent member discards the other four, and NumberForText that a
// number where text belongs does the same.
INSTANTIATE_TEST_SUITE_P(
    Resources, StampDecoding,
    ::testing::Values(StampCase{"Whole", kWholeStamp, false},
                      StampCase{"WithoutBuiltAt",
                                R"({"sha":"0123abc","subject":"Fix it","committed":"","branch":"main"})", true},
                      StampCase{"NumberForText",
                                R"({"sha":7,"subject":"s","committed":"","branch":"b","built_at":""})", true},
                      StampCase{"NotJson", "sha=0123abc", true}, StampCase{"Empty", "", true}),
    test::rowName<StampCase>);

TEST(Build, DirtyOnlyWhenTheRevisionEndsWithPlus) {
  EXPECT_TRUE(Build::isDirty(QStringLiteral("0123abc+")));
  EXPECT_FALSE(Build::isDirty(QStringLiteral("0123abc")));
  EXPECT_FALSE(Build::isDirty(QStringLiteral("unknown")));
}

// An instant with an offset is accepted and converted, so 11:15 at +02:00 compares equal to 09:15
// UTC; fractional seconds, a date alone, a trailing newline and an empty string give no value.
TEST(Build, InstantsParseOnlyAsInternetDateTimesWithoutFractions) {
  EXPECT_EQ(Build::parseInstant(QStringLiteral("2026-12-11T09:15:00Z")),
            QDateTime(QDate(2026, 12, 11), QTime(9, 15), Qt::UTC));
  EXPECT_EQ(Build::parseInstant(QStringLiteral("2026-12-11T11:15:00+02:00"))->toUTC(),
            QDateTime(QDate(2026, 12, 11), QTime(9, 15), Qt::UTC));
  EXPECT_FALSE(Build::parseInstant(QStringLiteral("2026-12-11T09:15:00.250Z")));
  EXPECT_FALSE(Build::parseInstant(QStringLiteral("2026-12-11")));
  EXPECT_FALSE(Build::parseInstant(QStringLiteral("2026-12-11T09:15:00Z\n")));
  EXPECT_FALSE(Build::parseInstant(QString()));
}

TEST(Build, LinesOfTheFallbackStampSayUnknown) {
  EXPECT_EQ(Build::shortLine(QStringLiteral("1.2"), QStringLiteral("unknown")), QStringLiteral("v1.2 \u00b7 unknown"));
  EXPECT_EQ(Build::line(QStringLiteral("1.2"), Build::Stamp{}),
            QStringLiteral("v1.2 \u00b7 unknown \u00b7 built unknown"));
  // A build time with fractional seconds fails parseInstant, so this line ends in "built unknown"
  // even though every other member is valid.
  Build::Stamp fractional = Build::Stamp::decode(kWholeStamp);
  fractional.builtAt = QStringLiteral("2026-12-11T10:00:00.5Z");
  EXPECT_TRUE(Build::line(QStringLiteral("1.2"), fractional).endsWith(QStringLiteral(" \u00b7 built unknown")));
}

TEST(Build, WhenFollowsTheLocalesOrderAndClock) {
  const QDateTime moment(QDate(2026, 12, 11), QTime(21, 5), Qt::LocalTime);
  const QLocale us(QStringLiteral("en_US"));
  const QLocale gb(QStringLiteral("en_GB"));
  // when reads the default locale, so each locale is set in turn and the system one is restored
  // before any expectation.
  QLocale::setDefault(us);
  const QString american = Build::when(moment);
  QLocale::setDefault(gb);
  const QString british = Build::when(moment);
  QLocale::setDefault(QLocale::system());

  // Month names and clock texts come from the locale data Qt ships, which changes between
  // releases; the order of the pieces and the choice of clock are what is ours.
  const QString usClock = us.toString(QTime(21, 5), QLocale::ShortFormat);
  // Only the order and the clock are fixed here: month before day with a 12-hour clock for the US,
  // shown by the pm text, and day before month with a 24-hour 21:05 for Britain.
  EXPECT_EQ(american, us.monthName(12, QLocale::ShortFormat) + QStringLiteral(" 11, ") + usClock);
  EXPECT_TRUE(usClock.contains(us.pmText())) << usClock.toStdString();
  EXPECT_EQ(british, QStringLiteral("11 ") + gb.monthName(12, QLocale::ShortFormat) + QStringLiteral(", 21:05"));
  EXPECT_EQ(Build::when(std::nullopt), QStringLiteral("unknown"));
}

// Reads the stamp compiled into the library; on failure the message prints the raw builtAt text.
TEST(Build, TheBuildWritesItsStampIntoTheLibrary) {
  // A build from a source archive has no revision, but every build has a time.
  EXPECT_TRUE(Build::builtAt().has_value()) << Build::stamp().builtAt.toStdString();
  EXPECT_TRUE(Build::line().startsWith(QStringLiteral("v")));
}

TEST(Build, MissingVersionAndNameHaveFallbacks) {
  const QString version = QCoreApplication::applicationVersion();
  const QString name = QCoreApplication::applicationName();
  QCoreApplication::setApplicationVersion(QString());
  QCoreApplication::setApplicationName(QString());
  // With both cleared the version falls back to "0"; the name is then set and read back before the
  // originals are restored.
  const QString fallbackVersion = Build::version();
  QCoreApplication::setApplicationName(QStringLiteral("Tessalo"));
  const QString givenName = Build::name();
  QCoreApplication::setApplicationVersion(version);
  QCoreApplication::setApplicationName(name);

  EXPECT_EQ(fallbackVersion, QStringLiteral("0"));
  EXPECT_EQ(givenName, QStringLiteral("Tessalo"));
}

}  // namespace
}  // namespace tessalo

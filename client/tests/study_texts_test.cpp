/*
 * Checks the wording helpers of the review log and study rounds against fixed inputs. These cover
 * interval and return phrases, grouped answer counts, clock times and day titles in a given zone,
 * and round lines and summaries. The log tests feed ReviewLogText::days small lists built by
 * answer(). They pin where answers split into days at the zone's local midnight, how answers at
 * the same time are ordered, and which ratings each filter lets through.
 */
#include "reviewlog/ReviewLogText.h"
#include "study/StudyRounds.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace tessalo {
namespace {

using ReviewLogText::Filter;

// Each pair sits at or next to a change of wording: days up to 13, then weeks, months, whole and
// half years. For example, 17 days is 2.43 weeks and reads 2, while 18 is 2.57 and reads 3; 456
// reads 1 year and 457 reads 1.5.
TEST(ReviewLogText, IntervalWordingAtEveryChange) {
  const std::pair<quint32, const char*> cases[] = {
      {0, "Today"},       {1, "Tomorrow"},    {2, "2 days"},        {13, "13 days"},      {14, "2 weeks"},
      {17, "2 weeks"},    {18, "3 weeks"},    {24, "3 weeks"},      {25, "4 weeks"},      {32, "5 weeks"},
      {39, "6 weeks"},    {46, "7 weeks"},    {53, "8 weeks"},      {59, "8 weeks"},      {60, "2 months"},
      {76, "2 months"},   {77, "3 months"},   {107, "4 months"},    {137, "5 months"},    {168, "6 months"},
      {198, "7 months"},  {229, "8 months"},  {259, "9 months"},    {290, "10 months"},   {320, "11 months"},
      {351, "12 months"}, {364, "12 months"}, {365, "1 year"},      {456, "1 year"},      {457, "1.5 years"},
      {547, "1.5 years"}, {639, "1.5 years"}, {640, "2 years"},     {730, "2 years"},     {822, "2.5 years"},
      {912, "2.5 years"}, {1004, "2.5 years"}, {1005, "3 years"},   {36525, "100 years"},
  };
  for (const auto& [days, text] : cases) EXPECT_EQ(ReviewLogText::interval(days), QString::fromUtf8(text)) << days;
}

// Only 0 and 1 become lower-case words without "in"; other counts read "back in" followed by the
// interval wording.
TEST(ReviewLogText, BackPhrasesLowerOnlyTodayAndTomorrow) {
  EXPECT_EQ(ReviewLogText::back(0), "back today");
  EXPECT_EQ(ReviewLogText::back(1), "back tomorrow");
  EXPECT_EQ(ReviewLogText::back(2), "back in 2 days");
  EXPECT_EQ(ReviewLogText::back(14), "back in 2 weeks");
}

// Under a German default 1234 would be grouped as 1.234, so the expected 1,234 and the English day
// title show that the default locale is ignored. EXPECT failures do not stop the test, so the old
// default is restored either way.
TEST(ReviewLogText, AnswerCountsAreGroupedWhateverTheLocale) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(ReviewLogText::answers(0), "0 answers");
  EXPECT_EQ(ReviewLogText::answers(1), "1 answer");
  EXPECT_EQ(ReviewLogText::answers(1234), "1,234 answers");
  EXPECT_EQ(ReviewLogText::dayTitle(QDateTime(QDate(2025, 1, 5), QTime(12, 0), QTimeZone::utc()),
                                    QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc()), QTimeZone::utc()),
            "Sun Jan 5, 2025");
  QLocale::setDefault(before);
}

// Only id, at_ms and rating are set; the other fields keep their defaults, and these tests never
// read them.
wire::Review answer(const char* id, qint64 atMs, quint8 rating = 3) {
  wire::Review review;
  review.id = QString::fromLatin1(id);
  review.at_ms = atMs;
  review.rating = rating;
  return review;
}

// Berlin is UTC+1 on 10 March 2026, so its midnight is 23:00 UTC on the 9th. Answer a falls on the
// 9th there and b on the 10th, but both fall on the 9th in UTC. now is 00:00 UTC on the 10th, so
// the 9th reads Yesterday in UTC. Days come newest first, and each id is the day's local midnight
// in seconds.
TEST(ReviewLogText, DaysSplitAtLocalMidnightOfTheZoneGiven) {
  const QTimeZone berlin("Europe/Berlin");
  const QTimeZone utc = QTimeZone::utc();
  const qint64 midnight = QDateTime(QDate(2026, 3, 10), QTime(0, 0), berlin).toMSecsSinceEpoch();
  const QList<wire::Review> log = {answer("a", midnight - 1), answer("b", midnight)};
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(midnight + 3'600'000);

  const auto inBerlin = ReviewLogText::days(log, Filter::all, now, berlin);
  ASSERT_EQ(inBerlin.size(), 2);
  EXPECT_EQ(inBerlin[0].title, "Today");
  EXPECT_EQ(inBerlin[0].id, midnight / 1000);
  EXPECT_EQ(inBerlin[1].title, "Yesterday");
  EXPECT_EQ(inBerlin[1].answers.first().id.toString(), "a");

  // 23:00 and 23:00:00.001 UTC of the ninth: one day, with its own midnight as id.
  const auto inUtc = ReviewLogText::days(log, Filter::all, now, utc);
  ASSERT_EQ(inUtc.size(), 1);
  EXPECT_EQ(inUtc[0].id, QDateTime(QDate(2026, 3, 9), QTime(0, 0), utc).toSecsSinceEpoch());
  EXPECT_EQ(inUtc[0].title, "Yesterday");
  EXPECT_EQ(inUtc[0].answers.size(), 2);
}

// d is newer and comes first; the three answers at 1000 ms follow as c, b, a for both the input
// and its reverse, so the result does not rest on input order.
TEST(ReviewLogText, SameMillisecondOrdersByDescendingIdWhateverTheInput) {
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(5000, QTimeZone::utc());
  const QList<wire::Review> one = {answer("a", 1000), answer("c", 1000), answer("b", 1000), answer("d", 2000)};
  QList<wire::Review> other = one;
  std::reverse(other.begin(), other.end());
  for (const auto& input : {one, other}) {
    const auto grouped = ReviewLogText::days(input, Filter::all, now, QTimeZone::utc());
    ASSERT_EQ(grouped.size(), 1);
    QStringList ids;
    for (const auto& review : grouped[0].answers) ids << review.id.toString();
    EXPECT_EQ(ids, (QStringList{"d", "c", "b", "a"}));
  }
}

// all keeps ratings 0 and 9 too, and again keeps only rating 1. hard, good and easy match nothing,
// so no day is produced. filter() maps 2 to Hard and returns nothing for 5 and -1.
TEST(ReviewLogText, FiltersPassOnlyTheirRatingAndAllPassesEveryRating) {
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(5000, QTimeZone::utc());
  const QList<wire::Review> log = {answer("zero", 1000, 0), answer("one", 1001, 1), answer("nine", 1002, 9)};
  EXPECT_EQ(ReviewLogText::days(log, Filter::all, now, QTimeZone::utc())[0].answers.size(), 3);
  EXPECT_EQ(ReviewLogText::days(log, Filter::again, now, QTimeZone::utc())[0].answers.size(), 1);
  for (const Filter filter : {Filter::hard, Filter::good, Filter::easy}) {
    EXPECT_TRUE(ReviewLogText::days(log, filter, now, QTimeZone::utc()).isEmpty());
  }
  EXPECT_TRUE(ReviewLogText::days({}, Filter::all, now, QTimeZone::utc()).isEmpty());
  EXPECT_FALSE(ReviewLogText::filter(5).has_value());
  EXPECT_FALSE(ReviewLogText::filter(-1).has_value());
  EXPECT_EQ(ReviewLogText::title(*ReviewLogText::filter(2)), "Hard");
}

// Tokyo is UTC+9 and now is 00:30 on 1 January. So 23:00 the night before reads Yesterday, two
// days back gets a full date, and 00:07 there is 15:07 UTC, shown as 3:07 PM.
TEST(ReviewLogText, DayTitlesAndClockTimes) {
  const QTimeZone tokyo("Asia/Tokyo");
  const QDateTime now(QDate(2026, 1, 1), QTime(0, 30), tokyo);
  EXPECT_EQ(ReviewLogText::dayTitle(QDateTime(QDate(2025, 12, 31), QTime(23, 0), tokyo), now, tokyo), "Yesterday");
  EXPECT_EQ(ReviewLogText::dayTitle(QDateTime(QDate(2025, 12, 30), QTime(23, 0), tokyo), now, tokyo),
            "Tue Dec 30, 2025");
  EXPECT_EQ(ReviewLogText::dayTitle(QDateTime(QDate(2026, 1, 1), QTime(0, 0), tokyo), now, tokyo), "Today");
  EXPECT_EQ(ReviewLogText::time(QDateTime(QDate(2026, 1, 1), QTime(9, 5), tokyo), tokyo), "9:05 AM");
  EXPECT_EQ(ReviewLogText::time(QDateTime(QDate(2026, 1, 1), QTime(0, 7), tokyo), tokyo), "12:07 AM");
  EXPECT_EQ(ReviewLogText::time(QDateTime(QDate(2026, 1, 1), QTime(0, 7), tokyo), QTimeZone::utc()), "3:07 PM");
}

// Round 3 adds "again" to round 2's line, and counts above one show the number and add "shuffled".
// A summary's extra tries are answers minus cards, for example 15 - 12 = 3, with "try" used for
// exactly 1.
TEST(StudyRounds, LinesAndSummaries) {
  const std::tuple<quint32, quint32, const char*> lines[] = {
      {2, 1, "The one you missed."},
      {3, 1, "The one you missed again."},
      {2, 4, "The 4 you missed, shuffled."},
      {3, 4, "The 4 you missed again, shuffled."},
  };
  for (const auto& [round, count, text] : lines) EXPECT_EQ(StudyRounds::line(round, count), text);

  const std::tuple<qint64, qint64, const char*> summaries[] = {
      {1, 1, "1 card reviewed."},
      {0, 0, "0 cards reviewed."},
      {12, 15, "12 cards reviewed, and 3 more tries at the ones you missed."},
      {5, 6, "5 cards reviewed, and 1 more try at the ones you missed."},
  };
  for (const auto& [cards, answers, text] : summaries) EXPECT_EQ(StudyRounds::summary(cards, answers), text);
}

}  // namespace
}  // namespace tessalo

/*
 * Serves the review log's rows to views: show resets the model with a new grouping, and data
 * answers each role from it. Day, first and last come straight from the day spans. The other texts
 * are built on demand by build and cached by row in texts_. The detail line needs an interval from
 * the store, so detail records each new row in wanted_ and queues one fetchIntervals for the next
 * turn; that call looks them all up at once and signals dataChanged for the rows it learned.
 */
#include "ReviewLogRows.h"

#include "kit/CardText.h"

#include <tessalo/engine.h>

#include <QMetaObject>
#include <QRegularExpression>

#include <algorithm>

namespace tessalo {
namespace {

// Rows whose texts are kept; a view shows a few dozen, so this only bounds a long scroll.
constexpr int keptTexts = 2000;

struct RatingLook {
  const char* word;
  const char* color;
};

// Ratings 1 to 4 map to a word and a colour token; any other value, 0 included, reads as Answered
// with the ink2 colour.
RatingLook ratingLook(int rating) {
  switch (rating) {
    case 1: return {"Again", "again"};
    case 2: return {"Hard", "hardInk"};
    case 3: return {"Good", "good"};
    case 4: return {"Easy", "easy"};
  }
  return {"Answered", "ink2"};
}

// Goes through std::string because plainText takes and returns one; toStdString gives UTF-8.
QString plain(const QString& marked) { return QString::fromStdString(plainText(marked.toStdString())); }

}  // namespace

ReviewLogRows::ReviewLogRows(QObject* parent) : QAbstractListModel(parent) {}

int ReviewLogRows::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent has no children, and rows are the positions that passed the
  // filter, not every answer in scope.
  return parent.isValid() ? 0 : static_cast<int>(grouping_.kept.size());
}

QHash<int, QByteArray> ReviewLogRows::roleNames() const {
  return {{DayRole, "day"},          {QuestionRole, "question"}, {DeletedRole, "deleted"},
          {PillRole, "pill"},        {AnswerRole, "answerLine"}, {DetailRole, "detailLine"},
          {RatingRole, "rating"},    {RatingColorRole, "ratingColor"}, {TimeRole, "time"},
          {ThumbnailRole, "thumbnail"}, {FirstRole, "first"},    {LastRole, "last"}};
}

void ReviewLogRows::show(Grouping grouping, bool sameAnswers) {
  beginResetModel();
  grouping_ = std::move(grouping);
  sections_.clear();
  // Maps each day's id as text, the DayRole value a view uses as its section, to the day's index
  // for dayTitle and dayCount.
  for (int i = 0; i < grouping_.days.size(); ++i) sections_.insert(QString::number(grouping_.days[i].id), i);
  // Cached texts refer to the old row numbers, so they go.
  texts_.clear();
  // A fetch already queued finds this empty and returns without a lookup.
  wanted_.clear();
  // Intervals are keyed by position in the answers, so they stay valid only while the answers are
  // the same list.
  if (!sameAnswers) bought_.clear();
  endResetModel();
}

QVariant ReviewLogRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int row = index.row();
  // These roles need no card lookup, so they are answered before text builds and caches the row.
  switch (role) {
    case DayRole: return QString::number(grouping_.days[dayOfRow(row)].id);
    // For a span with begin 3 and end 7, row 3 is first and row 6 is last.
    case FirstRole: return grouping_.days[dayOfRow(row)].begin == row;
    case LastRole: return grouping_.days[dayOfRow(row)].end == row + 1;
    case DetailRole: return detail(row);
  }
  const RowText& shown = text(row);
  switch (role) {
    case QuestionRole: return shown.question;
    case DeletedRole: return shown.deleted;
    case PillRole: return shown.pill;
    case AnswerRole: return shown.answer;
    case RatingRole: return shown.rating;
    case RatingColorRole: return shown.ratingColor;
    case TimeRole: return shown.time;
    case ThumbnailRole: return shown.thumbnail;
  }
  return {};
}

int ReviewLogRows::dayOfRow(int row) const {
  const auto& days = grouping_.days;
  // Days are in row order, so upper_bound finds the first day starting after the row: with begins
  // 0, 4 and 9, row 5 finds index 2 and the function returns 1.
  const auto after = std::upper_bound(days.begin(), days.end(), qsizetype(row),
                                      [](qsizetype value, const ReviewLogText::DaySpan& day) { return value < day.begin; });
  return static_cast<int>(after - days.begin()) - 1;
}

const ReviewLogRows::RowText& ReviewLogRows::text(int row) const {
  const auto found = texts_.constFind(row);
  if (found != texts_.constEnd()) return *found;
  // A full cache is emptied whole rather than trimmed; rows still on show are rebuilt on their
  // next request.
  if (texts_.size() >= keptTexts) texts_.clear();
  return *texts_.insert(row, build((*grouping_.answers)[grouping_.kept[row]]));
}

ReviewLogRows::RowText ReviewLogRows::build(const Server::Review& review) const {
  RowText shown;
  const RatingLook look = ratingLook(review.rating);
  shown.rating = QString::fromLatin1(look.word);
  shown.ratingColor = QString::fromLatin1(look.color);
  shown.time = ReviewLogText::time(QDateTime::fromMSecsSinceEpoch(review.at_ms, grouping_.zone), grouping_.zone);
  // Device ids are lower-cased to match the lower-cased set of own ids.
  if (grouping_.devicesShown) {
    shown.device = grouping_.own.contains(review.device_id.toString().toLower()) ? QStringLiteral("This computer")
                                                                       : QStringLiteral("Another device");
  }
  const Store* store = grouping_.store;
  const auto card = store ? store->card(review.card_id.toString()) : std::nullopt;
  // An answer whose card is gone keeps its rating and time but gets no answer line, pill or
  // thumbnail.
  if (!card) {
    shown.question = QStringLiteral("A card since deleted");
    shown.deleted = true;
    return shown;
  }
  // Image occlusion cards get a fixed title; for other cards, no marked question leaves the
  // question empty.
  if (card->note_type == QLatin1String("image_occlusion")) {
    shown.question = QStringLiteral("Picture card");
  } else if (const auto question = markedQuestion(*card)) {
    shown.question = plain(*question);
  }
  // For example, a cloze card with ordinal 2 shows the pill c2.
  if (card->note_type == QLatin1String("cloze")) shown.pill = QStringLiteral("c") + QString::number(card->ordinal);
  shown.answer = answerLine(plain(markedAnswer(*card)));
  if (const auto picture = store->imageURL(*card)) shown.thumbnail = *picture;
  return shown;
}

QString ReviewLogRows::answerLine(const QString& plain) {
  // CRLF is tried as one break before the single-character breaks, and empty pieces are dropped:
  // "a\r\n\nb" gives "a b".
  static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\n\\x{000B}\\f\\r\\x{0085}\\x{2028}\\x{2029}]"));
  return plain.split(breaks, Qt::SkipEmptyParts).join(u' ');
}

QString ReviewLogRows::detail(int row) const {
  const qsizetype position = grouping_.kept[row];
  QStringList parts;
  // Absent means never asked, an empty optional means asked and pending or unknown, and a value
  // means the interval is known.
  const auto known = bought_.constFind(position);
  if (known == bought_.constEnd()) {
    // The position finds the answer; the row bounds the later dataChanged.
    wanted_.append({row, position});
    bought_.insert(position, std::nullopt);
    if (!fetchQueued_) {
      fetchQueued_ = true;
      // Queued once per turn, so every row asked for before the next turn shares one daysBought
      // call.
      QMetaObject::invokeMethod(const_cast<ReviewLogRows*>(this), &ReviewLogRows::fetchIntervals, Qt::QueuedConnection);
    }
  } else if (*known) {
    parts.append(ReviewLogText::back(**known));
  }
  const QString device = text(row).device;
  if (!device.isEmpty()) parts.append(device);
  // With neither part the detail line is empty.
  return parts.join(QStringLiteral("  \u00B7  "));
}

void ReviewLogRows::fetchIntervals() {
  fetchQueued_ = false;
  // `show` empties the list, so every wanted row belongs to the grouping shown now.
  const auto wanted = std::exchange(wanted_, {});
  const Store* store = grouping_.store;
  if (wanted.isEmpty() || !store) return;
  QList<Server::Review> reviews;
  reviews.reserve(wanted.size());
  for (const auto& [row, position] : wanted) reviews.append((*grouping_.answers)[position]);
  // The result is read back by the same index as wanted.
  const auto days = store->daysBought(reviews);
  int low = rowCount();
  int high = -1;
  for (qsizetype i = 0; i < wanted.size(); ++i) {
    const auto& interval = days[static_cast<std::size_t>(i)];
    // An unknown interval stays an empty optional, so that row is not asked for again and shows no
    // back text.
    if (!interval) continue;
    bought_.insert(wanted[i].second, interval);
    low = std::min(low, wanted[i].first);
    high = std::max(high, wanted[i].first);
  }
  // One signal spans the lowest to the highest row that learned an interval, so rows 4 and 9
  // refresh 4 through 9; with none learned, nothing is sent.
  if (high >= 0) emit dataChanged(index(low), index(high), {DetailRole});
}

const ReviewLogText::DaySpan* ReviewLogRows::daySpan(const QString& section) const {
  const auto found = sections_.constFind(section);
  // An unknown section gives null, and the title or count is then empty.
  return found == sections_.constEnd() ? nullptr : &grouping_.days[*found];
}

QString ReviewLogRows::dayTitle(const QString& section) const {
  const auto* day = daySpan(section);
  return day ? day->title : QString();
}

QString ReviewLogRows::dayCount(const QString& section) const {
  const auto* day = daySpan(section);
  return day ? ReviewLogText::answers(day->end - day->begin) : QString();
}

}  // namespace tessalo

// The review log's answers as one list of rows, newest first, each row knowing its day (the
// list's section), whether it opens or closes that day, and its texts. Texts are worked out only
// for rows a view asks for; the intervals of the rows first asked for in one turn are looked up in
// one call of the engine and arrive by `dataChanged`.
#pragma once

#include "reviewlog/ReviewLogText.h"
#include "store/Store.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimeZone>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace tessalo {

class ReviewLogRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The rows come from the review log's model.")

 public:
  enum Role {
    DayRole = Qt::UserRole + 1,  // the day's id as text: the section
    QuestionRole,
    DeletedRole,
    PillRole,
    AnswerRole,
    DetailRole,
    RatingRole,
    RatingColorRole,  // a colour token: "again", "hardInk", "good", "easy" or "ink2"
    TimeRole,
    ThumbnailRole,
    FirstRole,
    LastRole,
  };

  // What the rows of one grouping share.
  struct Grouping {
    QPointer<Store> store;
    std::shared_ptr<const QList<Server::Review>> answers;  // the scope's answers
    std::vector<qsizetype> kept;                          // positions in `answers`, newest first
    QList<ReviewLogText::DaySpan> days;                   // runs of `kept`
    QSet<QString> own;                                    // lower-cased ids of this computer
    bool devicesShown = false;                            // the answers come from two devices or more
    QTimeZone zone;
  };

  explicit ReviewLogRows(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // A new grouping. Intervals already known for the same answers are kept.
  void show(Grouping grouping, bool sameAnswers);

  // The day header of a section: its title and its count of answers.
  Q_INVOKABLE QString dayTitle(const QString& section) const;
  Q_INVOKABLE QString dayCount(const QString& section) const;

  // The answer line of an answer face: the pieces between line breaks, empty ones dropped,
  // joined by single spaces; empty for none.
  static QString answerLine(const QString& plain);

 private:
  struct RowText {
    QString question;
    bool deleted = false;
    QString pill;
    QString answer;
    QString device;
    QString rating;
    QString ratingColor;
    QString time;
    QUrl thumbnail;
  };

  const RowText& text(int row) const;
  RowText build(const Server::Review& review) const;
  QString detail(int row) const;
  int dayOfRow(int row) const;
  const ReviewLogText::DaySpan* daySpan(const QString& section) const;
  void fetchIntervals();

  Grouping grouping_;
  QHash<QString, int> sections_;
  mutable QHash<int, RowText> texts_;
  // Intervals by position in the scope's answers: none once asked and unknown.
  mutable QHash<qsizetype, std::optional<quint32>> bought_;
  mutable QList<std::pair<int, qsizetype>> wanted_;  // row and position
  mutable bool fetchQueued_ = false;
};

}  // namespace tessalo

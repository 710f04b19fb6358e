// A deck's mastery as a ring: a track circle, an arc from the top running clockwise to the score
// out of 100, and the score in the middle. Without a score only the track is drawn.
#pragma once

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class MasteryRing : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // -1: no score.
  Q_PROPERTY(int score READ score WRITE setScore NOTIFY scoreChanged)
  Q_PROPERTY(QColor trackColor MEMBER trackColor_ WRITE setTrackColor NOTIFY colorsChanged)
  Q_PROPERTY(QColor progressColor MEMBER progressColor_ WRITE setProgressColor NOTIFY colorsChanged)
  Q_PROPERTY(QColor textColor MEMBER textColor_ WRITE setTextColor NOTIFY colorsChanged)
  Q_PROPERTY(QString fontFamily MEMBER fontFamily_ WRITE setFontFamily NOTIFY colorsChanged)
  Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY scoreChanged)

 public:
  explicit MasteryRing(QQuickItem* parent = nullptr);

  int score() const { return score_; }
  void setScore(int score);
  void setTrackColor(const QColor& color);
  void setProgressColor(const QColor& color);
  void setTextColor(const QColor& color);
  void setFontFamily(const QString& family);
  QString accessibleName() const;

  void paint(QPainter* painter) override;

 signals:
  void scoreChanged();
  void colorsChanged();

 private:
  int score_ = -1;
  QColor trackColor_ = Qt::lightGray;
  QColor progressColor_ = Qt::darkGreen;
  QColor textColor_ = Qt::black;
  QString fontFamily_;
};

}  // namespace tessalo

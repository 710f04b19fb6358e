/*
 * Paints a deck's mastery score as a ring centred in the item's largest square. setScore clamps
 * the score and repaints. The colour and font setters share colorsChanged, which the constructor
 * connects to a repaint. paint draws the track, then the arc, then the number.
 */
#include "MasteryRing.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace tessalo {

MasteryRing::MasteryRing(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  // All four colour and font setters emit this one signal, so this single connection repaints for
  // each of them.
  connect(this, &MasteryRing::colorsChanged, this, [this] { update(); });
}

void MasteryRing::setScore(int score) {
  // For example, 150 becomes 100, and any negative value becomes -1, meaning no score.
  score = std::clamp(score, -1, 100);
  if (score_ == score) return;
  score_ = score;
  update();
  emit scoreChanged();
}

void MasteryRing::setTrackColor(const QColor& color) {
  if (trackColor_ == color) return;
  trackColor_ = color;
  emit colorsChanged();
}

void MasteryRing::setProgressColor(const QColor& color) {
  if (progressColor_ == color) return;
  progressColor_ = color;
  emit colorsChanged();
}

void MasteryRing::setTextColor(const QColor& color) {
  if (textColor_ == color) return;
  textColor_ = color;
  emit colorsChanged();
}

void MasteryRing::setFontFamily(const QString& family) {
  if (fontFamily_ == family) return;
  fontFamily_ = family;
  emit colorsChanged();
}

QString MasteryRing::accessibleName() const {
  if (score_ < 0) return QStringLiteral("No cards yet");
  return QStringLiteral("Mastery ") + QString::number(score_) + QStringLiteral(" out of 100");
}

void MasteryRing::paint(QPainter* painter) {
  const qreal size = std::min(width(), height());
  const qreal line = size * 0.12;
  // The stroke is centred on the circle's outline, so the outline sits half a line inside.
  const QRectF circle((width() - size) / 2 + line / 2, (height() - size) / 2 + line / 2, size - line, size - line);
  painter->setRenderHint(QPainter::Antialiasing);
  QPen pen(trackColor_, line, Qt::SolidLine, Qt::FlatCap);
  painter->setPen(pen);
  painter->drawEllipse(circle);
  // A score of 0 draws no arc but still prints "0"; only -1 leaves the number out.
  if (score_ > 0) {
    pen.setColor(progressColor_);
    painter->setPen(pen);
    // Qt's angles run counter-clockwise from three o'clock, in sixteenths of a degree.
    painter->drawArc(circle, 90 * 16, -int(score_ * 360 * 16 / 100));
  }
  if (score_ < 0) return;
  QFont font(fontFamily_);
  // The text is 34% of the ring's size, and never less than one pixel.
  font.setPixelSize(std::max(1, int(size * 0.34)));
  font.setWeight(QFont::DemiBold);
  painter->setFont(font);
  painter->setPen(textColor_);
  painter->drawText(QRectF(0, 0, width(), height()), Qt::AlignCenter, QString::number(score_));
}

}  // namespace tessalo

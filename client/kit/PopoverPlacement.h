// A popover's place for QML: bind the window's size, the anchor's rectangle in window coordinates
// and the panel's measures; the side, the panel's rectangle, the arrow's position and whether the
// panel is compact follow, notifying only when the place changes.
#pragma once

#include "kit/PopoverPlace.h"

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class PopoverPlacement : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QSizeF window MEMBER window_ NOTIFY inputsChanged)
  Q_PROPERTY(QRectF anchor MEMBER anchor_ NOTIFY inputsChanged)
  Q_PROPERTY(qreal width MEMBER width_ NOTIFY inputsChanged)
  Q_PROPERTY(qreal natural MEMBER natural_ NOTIFY inputsChanged)
  Q_PROPERTY(qreal least MEMBER least_ NOTIFY inputsChanged)
  Q_PROPERTY(qreal compactLeast MEMBER compactLeast_ NOTIFY inputsChanged)
  Q_PROPERTY(qreal margin MEMBER margin_ NOTIFY inputsChanged)
  Q_PROPERTY(qreal arrow MEMBER arrow_ NOTIFY inputsChanged)
  Q_PROPERTY(qreal corner MEMBER corner_ NOTIFY inputsChanged)
  // "below", "above", "right" or "left" of the anchor.
  Q_PROPERTY(QString side READ side NOTIFY placeChanged)
  Q_PROPERTY(QRectF panel READ panel NOTIFY placeChanged)
  Q_PROPERTY(qreal arrowAt READ arrowAt NOTIFY placeChanged)
  Q_PROPERTY(bool compact READ compact NOTIFY placeChanged)

 public:
  explicit PopoverPlacement(QObject* parent = nullptr);

  QString side() const;
  QRectF panel() const { return place_.panel; }
  qreal arrowAt() const { return place_.arrowAt; }
  bool compact() const { return place_.compact; }

 signals:
  void inputsChanged();
  void placeChanged();

 private:
  void update();

  QSizeF window_;
  QRectF anchor_;
  qreal width_ = 0;
  qreal natural_ = 0;
  qreal least_ = 0;
  qreal compactLeast_ = 0;
  qreal margin_ = PopoverRequest{}.margin;
  qreal arrow_ = PopoverRequest{}.arrow;
  qreal corner_ = PopoverRequest{}.corner;
  PopoverPlace place_;
};

}  // namespace tessalo

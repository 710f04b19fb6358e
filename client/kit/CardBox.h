// The card-box colours beside the theme's tokens, following the same appearance.
#pragma once

#include "kit/Theme.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

// The colours are computed on every read, not stored, so the theme's one signal is enough for QML
// to refresh them all.
class CardBox : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QColor onMoss READ onMoss NOTIFY changed)
  Q_PROPERTY(QColor hardInk READ hardInk NOTIFY changed)
  Q_PROPERTY(QColor outline READ outline NOTIFY changed)
  Q_PROPERTY(QColor card2 READ card2 NOTIFY changed)

 public:
  static CardBox* instance();
  static CardBox* create(QQmlEngine* engine, QJSEngine*);

  // Each dynamic call passes two RGB colours given as fractions, and Theme chooses between them.
  static QColor onMoss() { return theme().dynamic({1, 1, 1}, {0.055, 0.102, 0.075}); }
  static QColor hardInk() { return theme().dynamic({0.549, 0.353, 0.027}, {0.902, 0.663, 0.251}); }
  // This colour is derived from the theme's ink through inkAt(0.5) instead of having its own pair.
  static QColor outline() { return theme().inkAt(0.5); }
  static QColor card2() { return theme().dynamic({0.957, 0.961, 0.949}, {0.141, 0.157, 0.176}); }

 signals:
  void changed();

 private:
  // The constructor is private, so instance() is the only way to make a CardBox.
  explicit CardBox(QObject* parent = nullptr);
  static const Theme& theme() { return *Theme::instance(); }
};

}  // namespace tessalo

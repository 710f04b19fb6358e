// The visual vocabulary of every screen: colour tokens with a light and a dark value, the faces
// of the embedded typefaces, and the application's appearance. One instance, on the main thread;
// `changed` fires whenever the resolved appearance flips, and every token follows.
#pragma once

#include "foundation/Appearance.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tessalo {

class SystemAppearance;

class Theme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool dark READ dark NOTIFY changed)
  Q_PROPERTY(QString appearance READ appearanceText NOTIFY appearanceChanged)
  Q_PROPERTY(QColor desk READ desk NOTIFY changed)
  Q_PROPERTY(QColor desk2 READ desk2 NOTIFY changed)
  Q_PROPERTY(QColor card READ card NOTIFY changed)
  Q_PROPERTY(QColor ink READ ink NOTIFY changed)
  Q_PROPERTY(QColor ink2 READ ink2 NOTIFY changed)
  Q_PROPERTY(QColor muted READ muted NOTIFY changed)
  Q_PROPERTY(QColor hair READ hair NOTIFY changed)
  Q_PROPERTY(QColor hairSoft READ hairSoft NOTIFY changed)
  Q_PROPERTY(QColor moss READ moss NOTIFY changed)
  Q_PROPERTY(QColor mossHi READ mossHi NOTIFY changed)
  Q_PROPERTY(QColor mossSoft READ mossSoft NOTIFY changed)
  Q_PROPERTY(QColor again READ again NOTIFY changed)
  Q_PROPERTY(QColor hard READ hard NOTIFY changed)
  Q_PROPERTY(QColor good READ good NOTIFY changed)
  Q_PROPERTY(QColor easy READ easy NOTIFY changed)
  Q_PROPERTY(QColor paper READ paper NOTIFY changed)
  Q_PROPERTY(QColor rule READ rule NOTIFY changed)
  Q_PROPERTY(QColor grid READ grid NOTIFY changed)
  Q_PROPERTY(QColor gridDark READ gridDark NOTIFY changed)
  Q_PROPERTY(QColor accent READ accent NOTIFY changed)
  Q_PROPERTY(QColor maskNeutral READ maskNeutral CONSTANT)

 public:
  // Red, green and blue in 0...1.
  struct Rgb {
    double red, green, blue;
  };

  static Theme* instance();
  static Theme* create(QQmlEngine* engine, QJSEngine*);

  bool dark() const { return m_dark; }
  QColor dynamic(Rgb light, Rgb darkValue) const;

  QColor desk() const { return dynamic({0.914, 0.918, 0.902}, {0.078, 0.086, 0.098}); }
  QColor desk2() const { return dynamic({0.882, 0.886, 0.867}, {0.102, 0.114, 0.129}); }
  QColor card() const { return dynamic({1, 1, 1}, {0.114, 0.125, 0.141}); }
  QColor ink() const { return dynamic({0.09, 0.098, 0.11}, {0.914, 0.918, 0.898}); }
  QColor ink2() const { return dynamic({0.271, 0.282, 0.314}, {0.706, 0.718, 0.741}); }
  QColor muted() const { return dynamic({0.373, 0.384, 0.416}, {0.561, 0.576, 0.608}); }
  QColor hair() const { return inkAt(0.2); }
  QColor hairSoft() const { return inkAt(0.07); }
  QColor moss() const { return accent(); }
  QColor mossHi() const { return dynamic({0.122, 0.541, 0.349}, {0.345, 0.769, 0.561}); }
  QColor mossSoft() const { return dynamic({0.89, 0.945, 0.914}, {0.106, 0.184, 0.145}); }
  QColor again() const { return dynamic({0.706, 0.141, 0.11}, {0.933, 0.42, 0.388}); }
  QColor hard() const { return dynamic({0.647, 0.42, 0.039}, {0.902, 0.663, 0.251}); }
  QColor good() const { return moss(); }
  QColor easy() const { return dynamic({0.114, 0.373, 0.706}, {0.431, 0.659, 0.941}); }
  QColor paper() const { return desk(); }
  QColor rule() const { return hair(); }
  // The grid lines are drawn, but fully transparent: the grid paper shows as plain paper.
  QColor grid() const { return inkAt(0); }
  QColor gridDark() const { return inkAt(0); }
  QColor accent() const { return dynamic({0.09, 0.42, 0.271}, {0.247, 0.682, 0.471}); }
  // The same in both appearances.
  static QColor maskNeutral() { return QColor::fromRgbF(0.36f, 0.38f, 0.44f); }
  QColor inkAt(double opacity) const;

  // Faces: `size` in logical pixels, `weight` a QFont::Weight value. The weight picks the face
  // by its step (0 regular and lighter, 1 medium, 2 semibold, 3 heavier).
  Q_INVOKABLE QFont sans(qreal size, int weight = QFont::Normal) const;
  Q_INVOKABLE QFont serif(qreal size, int weight = QFont::Normal) const;
  Q_INVOKABLE QFont serifItalic(qreal size, int weight = QFont::Normal) const;
  // The sans face at regular, medium or semibold with digits of equal width; not a monospaced face.
  Q_INVOKABLE QFont mono(qreal size, int weight = QFont::Normal) const;
  // The face with its letters `spacing` logical pixels further apart (negative: tighter). QML
  // cannot set a whole font and one of its members on the same item.
  Q_INVOKABLE QFont tracked(QFont font, qreal spacing) const;
  // A key cap's face: 15 medium for a lone symbol such as an arrow, else 11.5 semibold.
  Q_INVOKABLE QFont keyCapFont(const QString& key) const;
  static int weightStep(int weight);

  // Registers each ".ttf" (lower case) of ":/Fonts" with the font database, once per process;
  // true when at least one registered.
  static bool fontsRegistered();
  // The files of `folder` whose extension is exactly "ttf", registered; returns how many took.
  static int registerFontFolder(const QString& folder);

  // An icon's image source; the icon provider recolours the symbol. A transparent `second`
  // knocks the symbol's inner marks out.
  Q_INVOKABLE QUrl iconSource(const QString& name, const QColor& color,
                              const QColor& second = Qt::transparent) const;

  // Applies the user's choice to the whole application: the tokens, and the palette the
  // controls draw with.
  void apply(Appearance appearance);
  // The raw text of a choice; anything unknown means "system".
  Q_INVOKABLE void applyAppearance(const QString& raw);
  Appearance appearance() const { return m_appearance; }
  QString appearanceText() const { return rawValue(m_appearance); }
  // The controls' palette for the current appearance.
  QPalette palette() const;

  SystemAppearance* system() const { return m_system; }

 signals:
  void changed();
  void appearanceChanged();

 private:
  explicit Theme(QObject* parent = nullptr);
  void resolve();

  SystemAppearance* m_system = nullptr;
  Appearance m_appearance = Appearance::System;
  bool m_dark = false;
};

}  // namespace tessalo

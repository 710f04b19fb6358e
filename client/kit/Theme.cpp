/*
 * Implements the theme singleton. Colour tokens pick their light or dark value from m_dark, and
 * fonts are built from the embedded typefaces, which are registered once per process. resolve is
 * the only place m_dark changes. It runs on construction, on each apply and whenever
 * SystemAppearance flips, reinstalls the application palette every time, and emits changed only
 * when dark actually flips.
 */
#include "kit/Theme.h"

#include "kit/IconProvider.h"
#include "kit/KeyCapFace.h"
#include "kit/SystemAppearance.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJSEngine>
#include <QScreen>
#include <QUrlQuery>

#include <cmath>

namespace tessalo {

namespace {

const QString sansFamily = QStringLiteral("Instrument Sans");
const QString tabularFamily = QStringLiteral("Instrument Sans Tabular");
const QString serifFamily = QStringLiteral("Literata 24pt");

// Indexed by weightStep: one weight for each step from 0 to 3.
constexpr QFont::Weight stepWeights[] = {QFont::Normal, QFont::Medium, QFont::DemiBold,
                                         QFont::Bold};

// Fractional sizes (12.5, 11.5) need a point size; the rest are exact pixel sizes.
void setSize(QFont& font, qreal size) {
  // For example, 13 becomes pixel size 13, while 12.5 at 96 dpi becomes 12.5 × 72 / 96 = 9.375
  // points. A whole size below 1, such as 0, is clamped to one pixel.
  if (size == std::round(size)) {
    font.setPixelSize(std::max(1, int(size)));
    return;
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no screen, the conversion assumes 96 dpi.
  const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  font.setPointSizeF(size * 72.0 / dpi);
}

QFont face(const QString& family, qreal size, QFont::Weight weight, bool italic) {
  // Called for its side effect: the first face built registers the fonts before any family is
  // looked up.
  Theme::fontsRegistered();
  QFont font(family);
  // setFamilies leaves this one family as the font's only family.
  font.setFamilies({family});
  font.setWeight(weight);
  font.setItalic(italic);
  setSize(font, size);
  return font;
}

}  // namespace

Theme::Theme(QObject* parent) : QObject(parent) {
  // The SystemAppearance is parented to the theme, so it lives as long as the singleton.
  m_system = new SystemAppearance(QDBusConnection::sessionBus(), this);
  connect(m_system, &SystemAppearance::darkChanged, this, &Theme::resolve);
  // What the screens do not draw themselves (Qt's own file dialog, tooltips, menus) is set in the
  // interface face, as the palette below gives it the theme's colours.
  if (qGuiApp && fontsRegistered()) QGuiApplication::setFont(sans(13));
  // Resolves once now, so the tokens and the palette are set before any screen reads them.
  resolve();
}

Theme* Theme::instance() {
  // Created on the first call and parented to the application object; the static returns that same
  // instance on every later call.
  static Theme* const shared = new Theme(qApp);
  return shared;
}

Theme* Theme::create(QQmlEngine* engine, QJSEngine*) {
  IconProvider::install(engine);
  Theme* shared = instance();
  // C++ ownership stops the QML engine from deleting the shared instance that C++ code also holds.
  QJSEngine::setObjectOwnership(shared, QJSEngine::CppOwnership);
  return shared;
}

QColor Theme::dynamic(Rgb light, Rgb darkValue) const {
  // For example, in the dark appearance desk() yields red 0.078, green 0.086 and blue 0.098.
  const Rgb& chosen = m_dark ? darkValue : light;
  return QColor::fromRgbF(float(chosen.red), float(chosen.green), float(chosen.blue));
}

QColor Theme::inkAt(double opacity) const {
  QColor color = ink();
  color.setAlphaF(float(opacity));
  return color;
}

int Theme::weightStep(int weight) {
  // Rounds a weight up to the next step: 100 gives 0, 450 gives 1 (Medium), and 700 or 900 give 3.
  if (weight <= QFont::Normal) return 0;
  if (weight <= QFont::Medium) return 1;
  if (weight <= QFont::DemiBold) return 2;
  return 3;
}

QFont Theme::sans(qreal size, int weight) const {
  return face(sansFamily, size, stepWeights[weightStep(weight)], false);
}

QFont Theme::serif(qreal size, int weight) const {
  // The serif and tabular faces stop at semibold, so a bold request (step 3) is capped at step 2.
  return face(serifFamily, size, stepWeights[std::min(weightStep(weight), 2)], false);
}

QFont Theme::serifItalic(qreal size, int weight) const {
  return face(serifFamily, size, stepWeights[std::min(weightStep(weight), 2)], true);
}

QFont Theme::mono(qreal size, int weight) const {
  return face(tabularFamily, size, stepWeights[std::min(weightStep(weight), 2)], false);
}

QFont Theme::tracked(QFont font, qreal spacing) const {
  font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
  return font;
}

QFont Theme::keyCapFont(const QString& key) const {
  return keyCapIsSymbol(key) ? sans(15, QFont::Medium) : sans(11.5, QFont::DemiBold);
}

bool Theme::fontsRegistered() {
  // The static is evaluated on the first call only. Later calls never register again, and if
  // nothing registered the first time, the answer stays false.
  static const bool registered = registerFontFolder(QStringLiteral(":/Fonts")) > 0;
  return registered;
}

int Theme::registerFontFolder(const QString& folder) {
  const QDir dir(folder);
  int registered = 0;
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Files)) {
    // The suffix comparison is case-sensitive, so ".TTF" files and other font formats are skipped.
    if (entry.suffix() != QLatin1String("ttf")) continue;
    // addApplicationFont returns -1 on failure; only successes are counted.
    if (QFontDatabase::addApplicationFont(entry.filePath()) != -1) ++registered;
  }
  return registered;
}

QUrl Theme::iconSource(const QString& name, const QColor& color, const QColor& second) const {
  return IconProvider::source(name, color, second);
}

void Theme::apply(Appearance appearance) {
  // appearanceChanged fires only for a new choice, but resolve runs either way, so the palette is
  // reinstalled on every apply.
  if (m_appearance != appearance) {
    m_appearance = appearance;
    emit appearanceChanged();
  }
  resolve();
}

void Theme::applyAppearance(const QString& raw) {
  // An unrecognised raw value falls back to System.
  apply(appearanceFromRaw(raw).value_or(Appearance::System));
}

void Theme::resolve() {
  // For example, System with the desktop dark gives dark, and Light gives light whatever the
  // desktop prefers.
  const bool dark = m_appearance == Appearance::System ? m_system->dark()
                                                       : m_appearance == Appearance::Dark;
  const bool flipped = dark != m_dark;
  m_dark = dark;
  // The palette is installed even when dark did not flip, so controls drawn by Qt always match the
  // current tokens.
  if (qGuiApp) QGuiApplication::setPalette(palette());
  if (flipped) emit changed();
}

QPalette Theme::palette() const {
  QPalette colours;
  colours.setColor(QPalette::Window, desk());
  colours.setColor(QPalette::WindowText, ink());
  colours.setColor(QPalette::Base, card());
  colours.setColor(QPalette::AlternateBase, desk2());
  colours.setColor(QPalette::Text, ink());
  colours.setColor(QPalette::PlaceholderText, muted());
  colours.setColor(QPalette::Button, card());
  colours.setColor(QPalette::ButtonText, ink());
  colours.setColor(QPalette::BrightText, card());
  colours.setColor(QPalette::Highlight, moss());
  // The highlighted text colour has no token of its own, so its two values are given here.
  colours.setColor(QPalette::HighlightedText, dynamic({1, 1, 1}, {0.055, 0.102, 0.075}));
  colours.setColor(QPalette::ToolTipBase, card());
  colours.setColor(QPalette::ToolTipText, ink());
  colours.setColor(QPalette::Link, moss());
  colours.setColor(QPalette::Light, card());
  colours.setColor(QPalette::Midlight, desk());
  colours.setColor(QPalette::Mid, inkAt(0.5));
  colours.setColor(QPalette::Dark, ink2());
  // Shadow is the same translucent black in both appearances: alpha 60 out of 255.
  colours.setColor(QPalette::Shadow, QColor(0, 0, 0, 60));
  colours.setColor(QPalette::Disabled, QPalette::Text, muted());
  colours.setColor(QPalette::Disabled, QPalette::WindowText, muted());
  colours.setColor(QPalette::Disabled, QPalette::ButtonText, muted());
  return colours;
}

}  // namespace tessalo

// Whether the desktop asks for a dark look. Read from the desktop portal's
// "org.freedesktop.appearance" "color-scheme" setting and kept current from its SettingChanged
// signal; with no bus, no portal or no usable answer, from the lightness of the palette the
// application started with. Asynchronous: construction never waits on the bus. Main thread.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariant>

#include <optional>

class QDBusPendingCallWatcher;
class QDBusVariant;

namespace tessalo {

class SystemAppearance : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

 public:
  explicit SystemAppearance(QDBusConnection bus, QObject* parent = nullptr);

  bool dark() const { return m_dark; }
  // True once the portal gave a usable answer.
  bool fromPortal() const { return m_fromPortal; }

  // The color-scheme value inside a portal reply (a variant, possibly nested in variants):
  // true for "prefer dark" (1), false for "prefer light" (2), nothing for "no preference" (0)
  // or for anything that is not a number from 0 to 2.
  static std::optional<bool> darkFromScheme(const QVariant& value);
  // Whether a palette reads as dark: its window is darker than its text.
  static bool paletteIsDark(const QPalette& palette);

 signals:
  // Emitted only when the value flips.
  void darkChanged();

 private slots:
  void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

 private:
  void readFinished(QDBusPendingCallWatcher* call);
  void take(std::optional<bool> scheme);

  QDBusConnection m_bus;
  bool m_paletteDark = false;
  bool m_dark = false;
  bool m_fromPortal = false;
};

}  // namespace tessalo

/*
 * Tracks whether the desktop prefers a dark look. The constructor seeds the answer from the
 * palette, subscribes to the portal's SettingChanged signal and sends an asynchronous Read. The
 * read reply and every later signal pass through darkFromScheme into take. take falls back to the
 * palette answer when the value is unusable, and emits darkChanged only when the result flips.
 */
#include "kit/SystemAppearance.h"

#include "kit/DesktopPortal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace tessalo {

namespace {

const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString schemeKey = QStringLiteral("color-scheme");

// Replies wrap the value in one or two variants depending on the portal's version.
QVariant unwrap(QVariant value) {
  // At most four layers are peeled; a value still wrapped after that is returned as it is, and
  // darkFromScheme then rejects it by its type.
  for (int depth = 0; depth < 4; ++depth) {
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
      value = value.value<QDBusVariant>().variant();
    } else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
      const QDBusArgument argument = value.value<QDBusArgument>();
      // A marshalled argument that is not a variant cannot be unwrapped, so the whole value
      // becomes an invalid QVariant.
      if (argument.currentType() != QDBusArgument::VariantType) return {};
      value = qdbus_cast<QDBusVariant>(argument).variant();
    } else {
      break;
    }
  }
  return value;
}

}  // namespace

SystemAppearance::SystemAppearance(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {
  // Without a QGuiApplication there is no palette to read, so the fallback is light.
  m_paletteDark = qGuiApp && paletteIsDark(QGuiApplication::palette());
  m_dark = m_paletteDark;
  // With no bus connection the palette answer stands, and no subscription or read is set up.
  if (!m_bus.isConnected()) return;
  // The subscription and the read both feed take, so whichever reply or signal arrives last
  // decides the value.
  m_bus.connect(DesktopPortal::service, DesktopPortal::path, settingsInterface, QStringLiteral("SettingChanged"),
                this, SLOT(settingChanged(QString, QString, QDBusVariant)));
  QDBusMessage read = QDBusMessage::createMethodCall(DesktopPortal::service, DesktopPortal::path, settingsInterface,
                                                     QStringLiteral("Read"));
  read << appearanceGroup << schemeKey;
  auto* call = new QDBusPendingCallWatcher(m_bus.asyncCall(read), this);
  connect(call, &QDBusPendingCallWatcher::finished, this, &SystemAppearance::readFinished);
}

std::optional<bool> SystemAppearance::darkFromScheme(const QVariant& value) {
  const QVariant scheme = unwrap(value);
  // Only integer types pass; a boolean, string or double counts as no answer even if it would
  // convert to a number.
  switch (scheme.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::LongLong: break;
    default: return std::nullopt;
  }
  bool ok = false;
  const qlonglong number = scheme.toLongLong(&ok);
  if (!ok) return std::nullopt;
  // For example, 1 gives true, 2 gives false, and 0 or 3 give nothing, which take turns into the
  // palette fallback.
  if (number == 1) return true;
  if (number == 2) return false;
  return std::nullopt;
}

bool SystemAppearance::paletteIsDark(const QPalette& palette) {
  // Light text on a dark window reads as dark: for example, a window lightness of 30 against a
  // text lightness of 230 gives true.
  return palette.color(QPalette::Window).lightness() <
         palette.color(QPalette::WindowText).lightness();
}

void SystemAppearance::readFinished(QDBusPendingCallWatcher* call) {
  // deleteLater rather than delete, because the watcher is still emitting finished.
  call->deleteLater();
  const QDBusPendingReply<QDBusVariant> reply = *call;
  if (reply.isError()) return;
  const QDBusMessage message = reply.reply();
  // A failed reply, or one with no arguments, leaves the current value untouched. An unusable
  // value inside a reply instead reverts to the palette answer.
  if (message.arguments().isEmpty()) return;
  take(darkFromScheme(message.arguments().front()));
}

void SystemAppearance::settingChanged(const QString& group, const QString& key,
                                      const QDBusVariant& value) {
  // The portal signals changes to any setting; only the colour-scheme key of the appearance group
  // matters here.
  if (group != appearanceGroup || key != schemeKey) return;
  take(darkFromScheme(QVariant::fromValue(value)));
}

void SystemAppearance::take(std::optional<bool> scheme) {
  // An unusable answer clears fromPortal and puts dark back to the palette's answer.
  m_fromPortal = scheme.has_value();
  const bool dark = scheme.value_or(m_paletteDark);
  if (dark == m_dark) return;
  m_dark = dark;
  emit darkChanged();
}

}  // namespace tessalo

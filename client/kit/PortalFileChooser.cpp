/*
 * Runs one file-chooser question at a time over the portal. `ask` first listens for Response on
 * the Request path that its token predicts, and sets `request_`, which is what `asking` reads. It
 * then sends OpenFile or SaveFile asynchronously. The reply either moves the listener to the
 * handle the portal returns, or ends the question with `unavailable`. `responded` ends the
 * question with `chosen` or `cancelled`. `finish` disconnects the listener and clears the path; it
 * is the only place a question ends.
 */
#include "kit/PortalFileChooser.h"

#include "kit/DesktopPortal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QUuid>

namespace tessalo {

namespace {

const QString chooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// One rule of a portal filter: type 0 is a glob, 1 a MIME type.
struct FilterRule {
  uint type = 0;
  QString pattern;
};
struct Filter {
  QString name;
  QList<FilterRule> rules;
};
using Filters = QList<Filter>;

// Marshalled as the structure (us); the field order is the wire order.
QDBusArgument& operator<<(QDBusArgument& out, const FilterRule& rule) {
  out.beginStructure();
  out << rule.type << rule.pattern;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, FilterRule& rule) {
  in.beginStructure();
  in >> rule.type >> rule.pattern;
  in.endStructure();
  return in;
}
// Marshalled as (sa(us)), with the rules as an array of rule structures.
QDBusArgument& operator<<(QDBusArgument& out, const Filter& filter) {
  out.beginStructure();
  out << filter.name << filter.rules;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Filter& filter) {
  in.beginStructure();
  in >> filter.name >> filter.rules;
  in.endStructure();
  return in;
}

}  // namespace
}  // namespace tessalo

// QtDBus and QVariant::fromValue need these metatype declarations for the registration below.
Q_DECLARE_METATYPE(tessalo::FilterRule)
Q_DECLARE_METATYPE(tessalo::Filter)

namespace tessalo {

namespace {

void registerTypes() {
  // The local static's initialiser runs once, however many instances exist. `portalFilters` calls
  // it too, since it is static and may run before any constructor.
  static const bool registered = [] {
    qDBusRegisterMetaType<FilterRule>();
    qDBusRegisterMetaType<Filter>();
    qDBusRegisterMetaType<Filters>();
    return true;
  }();
  Q_UNUSED(registered);
}

// A folder as the portal takes it: the path's bytes with a closing zero.
QByteArray pathBytes(const QString& path) {
  QByteArray bytes = path.toUtf8();
  // QtDBus sends a QByteArray as ay, which is the form the portal takes for a folder.
  bytes.append('\0');
  return bytes;
}

}  // namespace

PortalFileChooser::PortalFileChooser(QObject* parent) : PortalFileChooser(QDBusConnection::sessionBus(), parent) {}

PortalFileChooser::PortalFileChooser(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
  registerTypes();
}

QUrl PortalFileChooser::homeFolder() { return QUrl::fromLocalFile(QDir::homePath()); }

QVariant PortalFileChooser::portalFilters(const QStringList& filters) {
  registerTypes();
  // "Anki package (*.apkg)" gives the name "Anki package" and the globs "*.apkg". A filter without
  // parentheses, such as "*.txt", serves as both its name and its glob list.
  static const QRegularExpression named(QStringLiteral(R"(^(.*?)\s*\(([^()]*)\)\s*$)"));
  Filters out;
  for (const QString& filter : filters) {
    const QRegularExpressionMatch match = named.match(filter);
    Filter entry;
    entry.name = match.hasMatch() ? match.captured(1) : filter;
    const QString globs = match.hasMatch() ? match.captured(2) : filter;
    for (const QString& glob : globs.split(u' ', Qt::SkipEmptyParts)) entry.rules.append({0, glob});
    // A filter of nothing but spaces yields no rules and is dropped.
    if (!entry.rules.isEmpty()) out.append(entry);
  }
  return QVariant::fromValue(out);
}

QString PortalFileChooser::parentOf(QWindow* window) {
  // A null window, or any platform other than X11, gets an empty parent.
  if (!window || QGuiApplication::platformName() != u"xcb") return {};
  return QStringLiteral("x11:") + QString::number(window->winId(), 16);
}

bool PortalFileChooser::ask(bool saving, const QString& title, const QString& acceptLabel, const QStringList& filters,
                            const QUrl& folder, const QString& name, QWindow* window) {
  if (asking()) return false;
  // Without a bus the question ends at once; `asking` never turns true, and the call still counts
  // as handled.
  if (!bus_.isConnected()) {
    emit unavailable();
    return true;
  }
  // The answer arrives on a Request object whose path the token fixes; listening before asking
  // means an answer that comes at once is not missed.
  const QString token = QStringLiteral("tessalo") + QUuid::createUuid().toString(QUuid::Id128);
  // The unique name loses its leading colon and its dots become underscores, so ":1.42" gives
  // "1_42", the form the Request path uses.
  QString sender = bus_.baseService().mid(1);
  sender.replace(u'.', u'_');
  request_ = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
  bus_.connect(DesktopPortal::service, request_, requestInterface, QStringLiteral("Response"), this,
               SLOT(responded(uint, QVariantMap)));
  // From here `request_` is non-empty, so `asking` is true.
  emit askingChanged();

  QVariantMap options{{QStringLiteral("handle_token"), token}, {QStringLiteral("modal"), true}};
  if (!acceptLabel.isEmpty()) options.insert(QStringLiteral("accept_label"), acceptLabel);
  if (!filters.isEmpty()) options.insert(QStringLiteral("filters"), portalFilters(filters));
  // Only a local-file URL becomes the start folder.
  if (folder.isLocalFile()) options.insert(QStringLiteral("current_folder"), pathBytes(folder.toLocalFile()));
  // A suggested name applies only to saving.
  if (saving && !name.isEmpty()) options.insert(QStringLiteral("current_name"), name);

  QDBusMessage call = QDBusMessage::createMethodCall(DesktopPortal::service, DesktopPortal::path, chooserInterface,
                                                     saving ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile"));
  // The arguments go in the order the method takes them: parent window, title, options.
  call << parentOf(window) << title << options;
  // The watcher is parented to this object and deletes itself once its reply is handled.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (!reply.isError()) {
      // A portal older than the token rule answers on a path of its own choosing.
      const QString handle = reply.value().path();
      // If a Response already ended the question, the handle is not listened to again.
      if (asking() && handle != request_) {
        bus_.disconnect(DesktopPortal::service, request_, requestInterface, QStringLiteral("Response"), this,
                        SLOT(responded(uint, QVariantMap)));
        request_ = handle;
        bus_.connect(DesktopPortal::service, request_, requestInterface, QStringLiteral("Response"), this,
                     SLOT(responded(uint, QVariantMap)));
      }
      return;
    }
    // No portal on this bus, or one without a file chooser: the caller's own dialog it is.
    finish();
    emit unavailable();
  });
  return true;
}

void PortalFileChooser::responded(uint response, const QVariantMap& results) {
  // A Response that arrives after the question has ended is ignored.
  if (!asking()) return;
  finish();
  const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
  // Response code 0 means success; any other code, or success without a URI, counts as cancelled.
  // Only the first URI is passed on.
  if (response == 0 && !uris.isEmpty()) {
    emit chosen(QUrl(uris.first()));
    return;
  }
  emit cancelled();
}

void PortalFileChooser::finish() {
  // A disconnect matches only with the same arguments the connect used.
  bus_.disconnect(DesktopPortal::service, request_, requestInterface, QStringLiteral("Response"), this,
                  SLOT(responded(uint, QVariantMap)));
  request_.clear();
  emit askingChanged();
}

}  // namespace tessalo

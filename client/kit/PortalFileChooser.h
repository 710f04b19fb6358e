// The desktop's own file chooser, asked through the XDG desktop portal
// (org.freedesktop.portal.FileChooser) on the session bus. One question at a time: `ask` sends
// OpenFile or SaveFile and the answer comes back as `chosen` or `cancelled`; when there is no
// session bus, no portal on it, or the portal fails, `unavailable` says so and the caller shows
// its own dialog instead. Main thread only.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class PortalFileChooser : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool asking READ asking NOTIFY askingChanged)
  // Where a chooser starts when its caller names no folder.
  Q_PROPERTY(QUrl homeFolder READ homeFolder CONSTANT)

 public:
  explicit PortalFileChooser(QObject* parent = nullptr);
  // Tests talk to a stand-in portal on a bus of their own.
  PortalFileChooser(QDBusConnection bus, QObject* parent = nullptr);

  bool asking() const { return !request_.isEmpty(); }
  static QUrl homeFolder();

  // Asks the portal. `saving` picks SaveFile (with `name` offered) over OpenFile; `filters` are
  // Qt's name filters ("Anki package (*.apkg)"); `folder` is where the chooser starts; `window`,
  // when on X11, is what the chooser is modal to. False, asking nothing, while a question is open.
  Q_INVOKABLE bool ask(bool saving, const QString& title, const QString& acceptLabel, const QStringList& filters,
                       const QUrl& folder, const QString& name, QWindow* window);

  // The portal's filters, a(sa(us)), from Qt's name filters: each "Name (*.a *.b)" a glob list.
  static QVariant portalFilters(const QStringList& filters);
  // "x11:<id in hex>" for a window of the X11 platform, else empty (the portal then centres).
  static QString parentOf(QWindow* window);

 signals:
  void chosen(const QUrl& file);
  void cancelled();
  void unavailable();
  void askingChanged();

 private slots:
  void responded(uint response, const QVariantMap& results);

 private:
  void finish();

  QDBusConnection bus_;
  QString request_;  // the Request object's path while a question is open
};

}  // namespace tessalo

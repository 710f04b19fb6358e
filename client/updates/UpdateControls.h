// What the Updates card reads of the updater and asks of it. `UpdateController` is the real one;
// `none()` is an updater that does not run (nothing to check, both switches off, every call a
// no-op). One `changed` signal covers every value. Main thread only.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tessalo {

class UpdateControls : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("An interface: use UpdateController")

 public:
  using QObject::QObject;

  static UpdateControls& none();

  // The card's first line: checking, unreachable, up to date, or the running version.
  virtual QString statusLine() const = 0;
  virtual bool updaterRuns() const = 0;
  virtual std::optional<QDateTime> lastChecked() const = 0;
  virtual bool checking() const = 0;
  // The offered version's text, without "v"; absent unless an update is available.
  virtual std::optional<QString> offeredVersion() const = 0;
  virtual bool canUpdate() const = 0;
  virtual std::optional<QUrl> notesURL() const = 0;
  // "v" and the running version.
  virtual QString runningDisplayVersion() const = 0;

  virtual void checkQuietly() = 0;
  virtual void install() = 0;
  virtual bool automaticallyChecksForUpdates() const = 0;
  virtual void setAutomaticallyChecksForUpdates(bool value) = 0;
  virtual bool downloadsAutomatically() const = 0;
  virtual void setDownloadsAutomatically(bool value) = 0;

 signals:
  void changed();
};

}  // namespace tessalo

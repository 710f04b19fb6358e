// A D-Bus session bus of a test's own: a dbus-daemon started for it that starts no services of
// the machine's, so that only the test's stand-ins for the desktop's services answer on it. It
// ends, with every connection made to it, with the object.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace tessalo::test {

class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // Empty when the daemon could not be started (dbus-daemon missing).
  QString address() const { return address_; }
  // The connection named `name` in this process, made at the first call.
  QDBusConnection connect(const QString& name);

 private:
  QTemporaryDir folder_;
  QProcess daemon_;
  QString address_;
  QStringList names_;
};

}  // namespace tessalo::test

/*
 * Runs a dbus-daemon of the test's own. The constructor writes a session-bus configuration with no
 * service folders into a temporary folder, starts the daemon on it and keeps the bus address the
 * daemon prints. connect records each connection name so that the destructor can drop every one of
 * them before it terminates the daemon. A failure at any step of startup leaves the address empty.
 */
#include "PrivateBus.h"

#include <QFile>

namespace tessalo::test {

PrivateBus::PrivateBus() {
  // The session bus's own configuration minus its service folders: a name nobody owns stays
  // unowned, rather than starting whatever the machine has installed under it.
  const QString config = folder_.filePath(QStringLiteral("bus.conf"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                 .arg(folder_.path())
                 .toUtf8());
  file.close();
  daemon_.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
  // --print-address=1 makes the daemon write its address to standard output; up to five seconds
  // are allowed for that first line to arrive.
  if (!daemon_.waitForStarted() || !daemon_.waitForReadyRead(5000)) return;
  address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
  // Connections are dropped first, so that none of them outlives the daemon.
  for (const QString& name : std::as_const(names_)) QDBusConnection::disconnectFromBus(name);
  daemon_.terminate();
  daemon_.waitForFinished();
}

QDBusConnection PrivateBus::connect(const QString& name) {
  // The name is recorded only once, however often it is asked for, so the destructor disconnects
  // it a single time.
  if (!names_.contains(name)) names_.append(name);
  return QDBusConnection::connectToBus(address_, name);
}

}  // namespace tessalo::test

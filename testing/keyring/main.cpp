// tessalo-keyring-standin: takes the Secret Service's name on the session bus and holds every call
// made to it. With --answer-after MS, the calls held are handed on to the real keyring on the bus
// named by --upstream (and its replies handed back) once MS milliseconds have passed since the
// first call; without it, nothing is ever answered. Prints "Serving" once it owns the name, and
// one line per call it receives ("held ...") and hands on ("answered ...").
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Used both as the bus name taken here and as the destination of calls forwarded upstream.
const QString secretsName = QStringLiteral("org.freedesktop.secrets");

// Flushes after each line so a test watching standard output sees "Serving", "held" and "answered"
// as they happen.
void say(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

// Registered at "/" with SubPath, so it receives method calls for every object path beneath the
// root.
class Relay : public QDBusVirtualObject {
 public:
  // With no upstream connection, calls are held and never answered; answerAfterMs counts from the
  // first call, not from start-up.
  Relay(QDBusConnection here, std::optional<QDBusConnection> upstream, int answerAfterMs)
      : here_(std::move(here)), upstream_(std::move(upstream)), answerAfterMs_(answerAfterMs) {}

  QString introspect(const QString&) const override { return {}; }

  // Anything but a method call is declined with false. setDelayedReply stops Qt from replying on
  // its own, so the caller waits until forward sends the reply, or forever.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    message.setDelayedReply(true);
    say(QStringLiteral("held %1.%2 %3").arg(message.interface(), message.member(), message.path()));
    if (!upstream_) return true;
    // The clock starts with the first call only, so the timer is armed once. When it fires, calls
    // are forwarded in arrival order, and std::exchange empties held_ before forwarding.
    if (!clock_.isValid()) {
      clock_.start();
      QTimer::singleShot(answerAfterMs_, this, [this] {
        open_ = true;
        for (const QDBusMessage& held : std::exchange(held_, {})) forward(held);
      });
    }
    // Once the delay has passed, new calls skip the queue and go upstream at once.
    if (open_) {
      forward(message);
    } else {
      held_.push_back(message);
    }
    return true;
  }

 private:
  // Rebuilds the call for the upstream bus with the same path, interface, member and arguments.
  // The reply, or the error name and message, goes back on the session connection to the original
  // caller.
  void forward(const QDBusMessage& message) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(secretsName, message.path(), message.interface(), message.member());
    call.setArguments(message.arguments());
    auto* watcher = new QDBusPendingCallWatcher(upstream_->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, message](QDBusPendingCallWatcher* done) {
      const QDBusMessage reply = done->reply();
      if (reply.type() == QDBusMessage::ErrorMessage) {
        here_.send(message.createErrorReply(reply.errorName(), reply.errorMessage()));
      } else {
        here_.send(message.createReply(reply.arguments()));
      }
      // The time printed is measured from the first call the relay received.
      say(QStringLiteral("answered %1.%2 after %3 ms").arg(message.interface(), message.member()).arg(clock_.elapsed()));
      done->deleteLater();
    });
  }

  QDBusConnection here_;
  std::optional<QDBusConnection> upstream_;
  int answerAfterMs_;
  QElapsedTimer clock_;
  bool open_ = false;
  std::vector<QDBusMessage> held_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("A Secret Service that answers late or never."));
  parser.addHelpOption();
  QCommandLineOption after(QStringLiteral("answer-after"), QStringLiteral("Hand calls on after MS ms."),
                           QStringLiteral("ms"));
  QCommandLineOption upstream(QStringLiteral("upstream"), QStringLiteral("The bus of the real keyring."),
                              QStringLiteral("address"));
  parser.addOption(after);
  parser.addOption(upstream);
  parser.process(app);
  // The two options are accepted only together; either one alone exits with 2.
  if (parser.isSet(after) != parser.isSet(upstream)) {
    std::fputs("tessalo-keyring-standin: --answer-after and --upstream go together\n", stderr);
    return 2;
  }

  QDBusConnection here = QDBusConnection::sessionBus();
  std::optional<QDBusConnection> real;
  if (parser.isSet(upstream)) {
    // Connects to the upstream bus by its address, under the connection name "upstream".
    real = QDBusConnection::connectToBus(parser.value(upstream), QStringLiteral("upstream"));
    if (!real->isConnected()) {
      std::fputs("tessalo-keyring-standin: the upstream bus is not reachable\n", stderr);
      return 1;
    }
  }
  // Converts the delay with toInt, so a value that is not a number counts as 0 milliseconds.
  Relay relay(here, real, parser.value(after).toInt());
  // Registers the object before claiming the name, so no call can reach the name before a handler
  // is in place; either failure exits with 1.
  if (!here.registerVirtualObject(QStringLiteral("/"), &relay, QDBusConnection::SubPath) ||
      !here.registerService(secretsName)) {
    std::fprintf(stderr, "tessalo-keyring-standin: could not take %s: %s\n", qPrintable(secretsName),
                 qPrintable(here.lastError().message()));
    return 1;
  }
  say(QStringLiteral("Serving %1").arg(secretsName));
  return app.exec();
}

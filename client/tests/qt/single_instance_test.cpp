// One instance per user: a second launch hands its line over and reads the answer; the listener
// bounds what it reads and drops clients that say too much or nothing.
#include "app/SingleInstance.h"
#include "QtTestPrograms.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tessalo;

// All tests share one socket path inside a temporary directory that lives as long as the test
// object.
class SingleInstanceTest : public QObject {
  Q_OBJECT

  QTemporaryDir runtime_;
  QString path() const { return runtime_.filePath(QStringLiteral("app.socket")); }

  // A second launch blocks while it waits for the answer, so it runs on a thread of its own
  // while this one serves the listener.
  static SingleInstance::Outcome claimFromAnotherThread(const QString& path, const QString& message) {
    // done is atomic so the polling loop sees the thread finish. outcome is read only after join,
    // which orders the thread's write before the read.
    std::atomic<bool> done = false;
    SingleInstance::Outcome outcome = SingleInstance::Outcome::first;
    std::thread second([&] {
      SingleInstance other(path);
      outcome = other.claim(message);
      done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    second.join();
    return outcome;
  }

  // What the listener answers a raw client, or "" when it closes without answering.
  QByteArray rawExchange(const QByteArray& sent, int waitMs) {
    QLocalSocket client;
    client.connectToServer(path());
    // A failed connection returns a text that no expected reply equals.
    if (!client.waitForConnected(1000)) return "not connected";
    client.write(sent);
    client.flush();
    QByteArray reply;
    QElapsedTimer timer;
    timer.start();
    // Reading stops when the listener closes the connection or when waitMs runs out. The final
    // readAll picks up bytes that arrived together with the close.
    while (client.state() == QLocalSocket::ConnectedState && timer.elapsed() < waitMs) {
      QTest::qWait(20);
      reply += client.readAll();
    }
    reply += client.readAll();
    return reply;
  }

 private slots:
  void firstListensAndTakesHandOvers() {
    SingleInstance first(path());
    QStringList received;
    first.receive = [&received](const QString& message) {
      received.append(message);
      return message.isEmpty() || message.startsWith(QLatin1String("tessalo:"));
    };
    // The first claim listens, and receive's result decides each later launch: empty or "tessalo:"
    // messages are handed over, others are refused, and all three still reach receive in order.
    QCOMPARE(first.claim(QString()), SingleInstance::Outcome::first);
    QVERIFY(QFile::exists(path()));
    // The socket file must not be readable or writable by other users.
    QVERIFY(!(QFile::permissions(path()) & (QFileDevice::ReadOther | QFileDevice::WriteOther)));

    QCOMPARE(claimFromAnotherThread(path(), QStringLiteral("tessalo://settings/sync")),
             SingleInstance::Outcome::handedOver);
    QCOMPARE(claimFromAnotherThread(path(), QStringLiteral("https://example.org/")), SingleInstance::Outcome::refused);
    QCOMPARE(claimFromAnotherThread(path(), QString()), SingleInstance::Outcome::handedOver);
    QCOMPARE(received, (QStringList{QStringLiteral("tessalo://settings/sync"), QStringLiteral("https://example.org/"),
                                    QString()}));
  }

  // A socket file that is bound but has nobody listening must not stop a new instance from
  // becoming first.
  void staleSocketIsReplaced() {
    // The socket file of an instance that ended without removing it: bound, nobody listening.
    const int leftOver = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path is copied and terminated within sun_path, so it has to fit there.
    qstrncpy(address.sun_path, QFile::encodeName(path()).constData(), sizeof(address.sun_path));
    QCOMPARE(::bind(leftOver, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(leftOver);
    QVERIFY(QFile::exists(path()));

    SingleInstance first(path());
    first.receive = [](const QString&) { return true; };
    QCOMPARE(first.claim(QString()), SingleInstance::Outcome::first);
    QCOMPARE(claimFromAnotherThread(path(), QString()), SingleInstance::Outcome::handedOver);
  }

  void boundsWhatItReads_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("one line") << QByteArray("tessalo://settings/about\n") << QByteArray("ok\n");
    QTest::newRow("carriage return") << QByteArray("tessalo://settings/about\r\n") << QByteArray("ok\n");
    QTest::newRow("only the first line") << QByteArray("tessalo://settings/about\nmore\n") << QByteArray("ok\n");
    QTest::newRow("refused") << QByteArray("https://example.org\n") << QByteArray("refused\n");
    // A message longer than messageLimit gets no reply, whether or not it ends in a newline. A
    // silent client or a line without an end gets none either.
    QTest::newRow("oversize") << QByteArray(SingleInstance::messageLimit + 10, 'a') << QByteArray();
    QTest::newRow("oversize line") << QByteArray(SingleInstance::messageLimit + 10, 'a') + '\n' << QByteArray();
    QTest::newRow("silent") << QByteArray() << QByteArray();
    QTest::newRow("no end of line") << QByteArray("tessalo://settings/about") << QByteArray();
  }
  void boundsWhatItReads() {
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, reply);
    SingleInstance first(path());
    QStringList received;
    first.receive = [&received](const QString& message) {
      received.append(message);
      return message.startsWith(QLatin1String("tessalo:"));
    };
    QCOMPARE(first.claim(QString()), SingleInstance::Outcome::first);
    // The wait runs longer than the listener's read timeout, so clients that stall are dropped
    // before it ends. The empty reply means the listener closed without answering.
    QCOMPARE(rawExchange(sent, SingleInstance::readTimeoutMs + 1500), reply);
    // receive runs only for rows that get an answer.
    QCOMPARE(received.size(), reply.isEmpty() ? 0 : 1);
    // The listener still serves the next client.
    QCOMPARE(rawExchange("\n", 2000), QByteArray("refused\n"));
  }
};

TESSALO_QT_TEST("single_instance", SingleInstanceTest)
#include "single_instance_test.moc"

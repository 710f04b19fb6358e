// tessalo-driver: the collection store from the command line, for end-to-end tests from the shell.
// Reads one command a line and prints one answer a line. The data folder persists between runs;
// the keychain lives only as long as the process (it is a test tool, so credentials never touch a
// file), unless --keyring asks for the session's Secret Service keyring. The commands are listed
// in `kHelp`, which `--help` and the command `help` print.
#include "store/AnkiImport.h"
#include "store/Store.h"
#include "tests/Await.h"
#include "tests/MemoryKeychain.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QTextStream>

#include <exception>
#include <iostream>
#include <memory>
#include <string>

namespace {

using tessalo::Store;

// Printed on --help ahead of kHelp, and on a missing --data before the program exits with 2.
constexpr const char* kUsage = "usage: tessalo-driver --data FOLDER [--keyring] < commands\n";
constexpr const char* kHelp =
    "Reads one command a line from standard input and prints one answer a line:\n"
    "  status                         the state snapshot, one \"key: value\" a line, sorted\n"
    "  answer CARD|first RATING SECS  records an answer (\"recorded\" or \"refused: <why>\")\n"
    "  load | sync                    runs the operation and prints \"phase: ...\" and \"queued: N\"\n"
    "  signin SERVER EMAIL PASSWORD   signs in (\"signed in\" or \"sign-in failed: <why>\")\n"
    "  signout                        signs out\n"
    "  network up|down                reports the network state\n"
    "  fit                            fits the parameters to the answers and prints the outcome\n"
    "  preview FILE                   opens an Anki package with the engine and says what it holds\n"
    "  help                           lists these commands\n";

// Runs a store operation to its end on a nested event loop.
void run(QCoro::Task<void> task) { tessalo::test::await(std::move(task)); }

// The three listed phases each return from inside the switch; the empty string after it only
// covers any other value.
QString phaseLine(const Store& store) {
  switch (store.phase()) {
    case Store::Phase::loading: return QStringLiteral("phase: loading");
    case Store::Phase::ready: return QStringLiteral("phase: ready");
    case Store::Phase::failed: return QStringLiteral("phase: failed: ") + store.failure();
  }
  return {};
}

// Returns an empty string when there are no cards, otherwise the first key of cards().
QString firstCard(const Store& store) { return store.cards().isEmpty() ? QString() : store.cards().firstKey(); }

// Dispatches on the first word. A known command given the wrong number of words falls through to
// "unknown command".
void perform(Store& store, tessalo::ManualNetworkMonitor& network, const QStringList& words, QTextStream& out) {
  const QString command = words.value(0);
  if (command == QLatin1String("status")) {
    const auto snapshot = store.snapshot();
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it) out << it.key() << ": " << it.value() << '\n';
  } else if (command == QLatin1String("answer") && words.size() == 4) {
    const QString card = words[1] == QLatin1String("first") ? firstCard(store) : words[1];
    if (store.answer(card, words[2].toInt(), words[3].toDouble())) {
      out << "recorded\n";
    } else {
      out << "refused: " << store.saveError() << '\n';
    }
  } else if (command == QLatin1String("load") || command == QLatin1String("sync")) {
    // Blocks on a nested event loop until the operation ends, so the phase and queue printed next
    // reflect its outcome.
    run(command == QLatin1String("load") ? store.load() : store.sync());
    out << phaseLine(store) << "\nqueued: " << store.pendingUploads() << '\n';
    if (!store.offline().isNull()) out << "notice: " << store.offline() << '\n';
  } else if (command == QLatin1String("signin") && words.size() == 4) {
    run(store.signIn(words[1], words[2], words[3]));
    // A null sign-in error is taken to mean the sign-in succeeded.
    if (store.signInError().isNull()) {
      out << "signed in\n";
    } else {
      out << "sign-in failed: " << store.signInError() << '\n';
    }
  } else if (command == QLatin1String("signout")) {
    store.signOut();
    out << "signed out\n";
  } else if (command == QLatin1String("network") && words.size() == 2) {
    // Any word other than "up" reports the network as down; processEvents lets the store react
    // before the line is printed.
    network.report(words[1] == QLatin1String("up"));
    QCoreApplication::processEvents();
    out << "network " << words[1] << '\n';
  } else if (command == QLatin1String("fit")) {
    // The engine is null until a collection exists, so fit is answered without calling it.
    if (store.engine() == nullptr) {
      out << "fit: no collection\n";
      return;
    }
    const auto fit = store.engine()->fit();
    out << "fit: " << fit.reviewsUsed << " answers used, " << fit.parameters.size() << " parameters";
    if (fit.failure) out << ", " << QString::fromStdString(*fit.failure);
    out << '\n';
  } else if (command == QLatin1String("preview") && words.size() == 2) {
    try {
      // Only EngineError is caught and printed; any other exception escapes and ends the driver.
      const auto package = tessalo::AnkiPackage::open(words[1].toStdString(), QDir::tempPath().toStdString());
      out << "preview: " << tessalo::AnkiImport::previewSentence(package.preview()) << '\n';
    } catch (const tessalo::EngineError& error) {
      out << "unreadable: " << QString::fromStdString(error.text()) << '\n';
    }
  } else if (command == QLatin1String("help")) {
    out << kHelp;
  } else {
    out << "unknown command: " << words.join(u' ') << " (\"help\" lists the commands)\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  // Disables every proxy, so the store's requests go straight to the servers the tests name.
  QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  const QStringList arguments = application.arguments();
  if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
    std::cout << kUsage << kHelp;
    return 0;
  }
  // --data must be followed by a value; otherwise the program prints its usage and exits with 2.
  const qsizetype dataFlag = arguments.indexOf(QStringLiteral("--data"));
  if (dataFlag < 0 || dataFlag + 1 >= arguments.size()) {
    std::cerr << kUsage << "tessalo-driver --help lists the commands\n";
    return 2;
  }
  const QString folder = arguments[dataFlag + 1];
  tessalo::FlightRecorder recorder(folder, nullptr);
  // The keychain, the network monitor and the recorder are declared before the store, so they
  // outlive it and the raw pointers in services stay valid.
  std::unique_ptr<tessalo::Keychain> keychain;
  if (arguments.contains(QStringLiteral("--keyring"))) {
    keychain = std::make_unique<tessalo::SecretServiceKeychain>(recorder);
  } else {
    keychain = std::make_unique<tessalo::test::MemoryKeychain>(recorder);
  }
  tessalo::ManualNetworkMonitor network;
  tessalo::StoreServices services;
  services.keychain = keychain.get();
  services.storage = tessalo::Storage{folder, &recorder};
  services.network = &network;
  services.deviceName = QStringLiteral("driver");
  Store store(services);
  // The keyring is read off the main thread; the commands begin once it has answered.
  while (store.starting()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

  QTextStream out(stdout);
  std::string line;
  // Reads until end of input. Words split on single spaces with empty pieces dropped, so blank
  // lines are skipped and no argument can contain a space.
  while (std::getline(std::cin, line)) {
    const QStringList words = QString::fromStdString(line).split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) continue;
    perform(store, network, words, out);
    // Flushes after every answer so a script reading the pipe sees each reply before it sends the
    // next command.
    out.flush();
  }
  // Flushes the recorder once input ends.
  recorder.flush();
  return 0;
}

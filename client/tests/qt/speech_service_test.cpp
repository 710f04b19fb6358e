// The application's speech against a speech service that takes the connection and never answers
// (a socket nobody reads, where the speech library is told its service listens): flite takes its
// place where it can, the main thread keeps running, reading aloud settles with the failure in the
// log, and the deck editor's form is there at once, offering what it offers without voices.
#include "decks/DeckEditorModel.h"
#include "QtTestPrograms.h"
#include "speech/CardSpeaker.h"
#include "speech/SpeechOutput.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

using namespace tessalo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class SpeechServiceTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(folder_.isValid());
    // The kernel takes the connections into the queue of a listening socket that nobody accepts,
    // so the speech library connects and then waits for its first answer for ever.
    const QByteArray path = folder_.filePath(u"speechd.sock"_s).toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(std::size_t(path.size()) < sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(listener_ >= 0);
    QCOMPARE(::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    QCOMPARE(::listen(listener_, 16), 0);
    qputenv("SPEECHD_ADDRESS", "unix_socket:" + path);
  }

  void cleanupTestCase() {
    if (listener_ >= 0) ::close(listener_);
  }

  // First, while the speech thread is free: the engine this process picks. Flite takes the place
  // of a speech service that does not answer, before the speech gives up on its engine.
  void fliteTakesOverFromAServiceThatNeverAnswers() {
    SystemSpeech speech;
    bool known = false;
    speech.whenKnown(this, [&known] { known = true; });
    QTRY_VERIFY_WITH_TIMEOUT(known, 20000);
    QStringList names;
    for (const VoiceInfo& voice : speech.voices()) names << voice.name;
    QVERIFY2(names.contains(u"slt"_s), qPrintable(names.join(u", "_s)));
  }

  // The speech service itself, which then holds up the speech thread for good.
  void readingAloudSettlesWhenTheServiceNeverAnswers() {
    QStringList logged;
    CardSpeaker::Parts parts;
    parts.output = std::make_unique<SystemSpeech>(u"speechd"_s, nullptr, 500ms,
                                                  [&logged](const auto& entry) { logged << entry.message; });
    CardSpeaker speaker(std::move(parts));
    QList<bool> changes;
    speaker.onSpeakingChange = [&changes](bool on) { changes << on; };
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&ticks] { ++ticks; });
    tick.start(20);

    speaker.speak(u"Bonjour à tous, et bienvenue."_s, u"fr-FR"_s, u"question"_s);
    QVERIFY(speaker.speaking());
    QTRY_VERIFY_WITH_TIMEOUT(!speaker.speaking(), 20000);
    QCOMPARE(changes, (QList<bool>{true, false}));
    QVERIFY2(ticks >= 5, qPrintable(u"the main thread's timer ran %1 times"_s.arg(ticks)));
    QVERIFY2(logged.contains(u"the speech engine did not answer within 500 ms"_s), qPrintable(logged.join(u'\n')));

    // While the service stays silent, more speech ends at once, unspoken, and is not queued up to
    // be spoken whenever it comes back.
    speaker.speak(u"Encore une fois."_s, u"fr-FR"_s, u"answer"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!speaker.speaking(), 2000);
    QCOMPARE(changes, (QList<bool>{true, false, true, false}));
    QVERIFY(logged.contains(u"the speech engine has not answered: nothing is spoken"_s));

    // Stopping costs the main thread nothing either.
    speaker.speak(u"Une dernière."_s, u"fr-FR"_s, u"answer"_s);
    speaker.stop();
    QVERIFY(!speaker.speaking());
  }

  // The system's voices come from an engine the speech service never lets open.
  void deckEditorOffersItsLanguageWhileTheServiceIsSilent() {
    DeckEditorModel editor;
    Server::Deck deck;
    deck.id = u"deck-1"_s;
    deck.name = u"Verbs"_s;
    deck.language = u"fr-FR"_s;
    editor.setEditing(deck);
    const QVariantList entries = editor.entries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].toMap().value(u"name"_s).toString(), u"None"_s);
    QCOMPARE(entries[1].toMap().value(u"code"_s).toString(), u"fr-FR"_s);
    QCOMPARE(editor.languageIndex(), 1);
  }

 private:
  QTemporaryDir folder_;
  int listener_ = -1;
};

TESSALO_QT_TEST_GUILESS("speech_service", SpeechServiceTest)
#include "speech_service_test.moc"

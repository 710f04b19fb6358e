// The one test that makes real sound: a word recording through Qt Multimedia and a sentence
// through flite, both into a throwaway PulseAudio null sink (when PulseAudio can start here;
// without it the engines fail, and speaking must still settle).
#include "QtTestPrograms.h"
#include "speech/CardSpeaker.h"
#include "speech/SpeechOutput.h"
#include "speech/WordPlayer.h"
#include "StandIn.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tessalo;
using namespace Qt::StringLiterals;


// Starts a private PulseAudio daemon with a null sink, then plays a generated tone, feeds bytes
// that are not audio to a player, and speaks a sentence through flite via CardSpeaker.
// initTestCase points XDG_RUNTIME_DIR at a temporary directory so that engines started later find
// this daemon's socket. cleanupTestCase stops the daemon. When the daemon does not come up, the
// run goes on, and the speech test still requires speaking to end.
class RealSoundTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(runtime_.isValid());
    // Set before the daemon starts, so its socket and the clients' lookup both land under
    // runtime_.
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
    pulse_.setProgram(u"pulseaudio"_s);
    pulse_.setArguments({u"-n"_s, u"--daemonize=no"_s, u"--exit-idle-time=-1"_s, u"--use-pid-file=no"_s,
                         u"--load=module-null-sink sink_name=quiet"_s, u"--load=module-native-protocol-unix"_s});
    pulse_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pulse_.start();
    const QString socket = runtime_.filePath(u"pulse/native"_s);
    // Polls every 100 ms for at most 50 rounds (5 s), stopping early once the socket appears or
    // the process has exited.
    for (int i = 0; i < 50 && pulse_.state() != QProcess::NotRunning && !QFile::exists(socket); ++i) QTest::qWait(100);
    if (!QFile::exists(socket)) qInfo("PulseAudio did not start: the engines meet no sound server");
  }

  void cleanupTestCase() {
    if (pulse_.state() == QProcess::NotRunning) return;
    pulse_.terminate();
    // Waits up to 5 s for a clean exit before killing the daemon.
    if (!pulse_.waitForFinished(5000)) pulse_.kill();
  }

  void recordingPlaysToItsEnd() {
    MediaWordPlayer player;
    QSignalSpy finished(&player, &WordPlayer::finished);
    QSignalSpy failed(&player, &WordPlayer::failed);
    player.play(QByteArray::fromStdString(tessalo::testing::StandIn::toneWav(300)));
    QVERIFY(finished.wait(15000));
    QVERIFY(failed.isEmpty());
  }

  void garbageCannotMakeAPlayer() {
    MediaWordPlayer player;
    QSignalSpy finished(&player, &WordPlayer::finished);
    QSignalSpy failed(&player, &WordPlayer::failed);
    player.play(QByteArray("this is not a sound at all, only words", 40));
    QVERIFY(failed.wait(15000));
    QVERIFY(finished.isEmpty());
  }

  void fliteSpeaksAndSettles() {
    CardSpeaker::Parts parts;
    parts.output = std::make_unique<SystemSpeech>(u"flite"_s);
    parts.makePlayer = [] { return std::make_unique<MediaWordPlayer>(); };
    parts.cache = WordAudioCache(cache_.path());
    parts.recognizer = &LanguageRecognizer::system();
    parts.log = FlightRecorder::journalOrStandardError();
    CardSpeaker speaker(std::move(parts));
    QSignalSpy changed(&speaker, &SideSpeaker::speakingChanged);
    speaker.speak(u"Hello there."_s, u"en-US"_s, u"question"_s);
    QVERIFY(speaker.speaking());
    QTRY_VERIFY_WITH_TIMEOUT(!speaker.speaking(), 20000);
    // Two changes: on when speech starts and off once it settles, whether flite played or failed.
    QCOMPARE(changed.size(), 2);
  }

 private:
  QTemporaryDir runtime_;
  QTemporaryDir cache_;
  QProcess pulse_;
};

TESSALO_QT_TEST("real_sound", RealSoundTest)
#include "real_sound_test.moc"

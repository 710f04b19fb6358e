#include "SpeechOutput.h"

#include "foundation/LastingThread.h"
#include "SpeechWorker.h"

#include <QTextToSpeech>
#include <QVoice>

#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace tessalo {

void logSpeech(const FlightRecorder::SystemLog& log, const QString& message) {
  if (log) log(FlightRecorder::logEntry(QStringLiteral("speech"), message, FlightRecorder::Level::info));
}

QString SpeechOutput::userLanguage() const {
  const QLocale system = QLocale::system();
  if (system.language() == QLocale::C) return QStringLiteral("en-US");
  return system.name().replace(u'_', u'-');
}

std::optional<VoiceInfo> SpeechOutput::voiceFor(const QString& code) const {
  const QString wanted = QString(code).replace(u'_', u'-').toLower();
  for (const VoiceInfo& voice : voices()) {
    if (voice.code.toLower() == wanted) return voice;
  }
  return std::nullopt;
}

namespace {

// Well within the limit the speech gives its engine, so that flite can still take over in time.
constexpr std::chrono::seconds serviceLimit{3};

// Whether the desktop's speech service opens and lists languages within the limit. It is asked on
// a thread of its own, left behind when the service does not answer: the speech library waits for
// its service without end.
bool serviceAnswers() {
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> answered = answer->get_future();
  std::thread([answer] {
    QTextToSpeech service(QStringLiteral("speechd"));
    answer->set_value(service.state() != QTextToSpeech::Error && !service.availableLocales().isEmpty());
  }).detach();
  if (answered.wait_for(serviceLimit) != std::future_status::ready) {
    logSpeech(FlightRecorder::journalOrStandardError(),
              QStringLiteral("the speech service did not answer within %1 s").arg(serviceLimit.count()));
    return false;
  }
  return answered.get();
}

QString chooseEngine() {
  const QStringList engines = QTextToSpeech::availableEngines();
  QString chosen = QStringLiteral("flite");
  if (engines.contains(QLatin1String("speechd")) && serviceAnswers()) chosen = QStringLiteral("speechd");
  if (!engines.contains(chosen)) chosen.clear();  // Qt's default, whatever it is
  logSpeech(FlightRecorder::journalOrStandardError(),
            QStringLiteral("speech engine: ") + (chosen.isEmpty() ? QStringLiteral("Qt's default") : chosen));
  return chosen;
}

}  // namespace

std::unique_ptr<QTextToSpeech> openSpeechEngine() {
  static const QString chosen = chooseEngine();
  return chosen.isEmpty() ? std::make_unique<QTextToSpeech>() : std::make_unique<QTextToSpeech>(chosen);
}

QList<VoiceInfo> engineVoices(QTextToSpeech& engine) {
  // Qt 6.4 lists the voices of the current locale only.
  const QLocale before = engine.locale();
  QList<VoiceInfo> voices;
  for (const QLocale& locale : engine.availableLocales()) {
    engine.setLocale(locale);
    const QString code = locale.name().replace(u'_', u'-');
    for (const QVoice& voice : engine.availableVoices()) voices.append(VoiceInfo::known(code, voice.name()));
  }
  engine.setLocale(before);
  return voices;
}

namespace {

const LastingThread& speechThread() {
  static const LastingThread* thread = new LastingThread(QStringLiteral("speech"));
  return *thread;
}

}  // namespace

SystemSpeech::SystemSpeech(std::optional<QString> engine, QObject* parent, std::chrono::milliseconds limit,
                           FlightRecorder::SystemLog log)
    : SpeechOutput(parent),
      worker_(new SpeechWorker(std::move(engine), wanted_)),
      limit_(limit),
      log_(std::move(log)) {
  speechThread().adopt(worker_);
  connect(worker_, &SpeechWorker::opened, this, &SystemSpeech::opened);
  connect(worker_, &SpeechWorker::answered, this, &SystemSpeech::answered);
  connect(worker_, &SpeechWorker::ended, this, &SystemSpeech::ended);
  watch_.setSingleShot(true);
  watch_.setInterval(limit_);
  connect(&watch_, &QTimer::timeout, this, &SystemSpeech::gaveUp);
}

// The engine goes with its worker, on the speech thread, whenever that thread gets to it.
SystemSpeech::~SystemSpeech() { worker_->deleteLater(); }

void SystemSpeech::whenKnown(const QObject* context, std::function<void()> then) const {
  if (known()) return;
  connect(this, &SystemSpeech::voicesKnown, context, std::move(then), Qt::SingleShotConnection);
  // Asking is not a change of what the speech is: the voices are only looked up.
  const_cast<SystemSpeech*>(this)->open();
}

void SystemSpeech::open() {
  if (state_ != State::closed) return;
  state_ = State::opening;
  post([](SpeechWorker& worker) { worker.open(); });
}

void SystemSpeech::post(std::function<void(SpeechWorker&)> call) {
  if (unanswered_++ == 0) watch_.start();
  SpeechWorker* worker = worker_;
  QMetaObject::invokeMethod(worker, [worker, call = std::move(call)] { call(*worker); }, Qt::QueuedConnection);
}

SpeechOutput::Turn SystemSpeech::say(const QString& text, const std::optional<VoiceInfo>& voice, double rate) {
  const Turn turn = ++turns_;
  wanted_->store(turn);
  current_ = turn;
  if (state_ == State::silent) {
    // Handed to an engine that is still stuck, it would be spoken whenever the engine came back.
    logSpeech(log_, QStringLiteral("the speech engine has not answered: nothing is spoken"));
    current_.reset();
    emit finished(turn);
    return turn;
  }
  open();
  post([turn, text, voice, rate](SpeechWorker& worker) { worker.say(turn, text, voice, rate); });
  return turn;
}

void SystemSpeech::stop() {
  wanted_->store(0);
  current_.reset();
  if (state_ != State::closed) post([](SpeechWorker& worker) { worker.stop(); });
}

void SystemSpeech::opened(const QList<VoiceInfo>& voices) {
  const bool wasKnown = known();
  voices_ = voices;
  state_ = State::open;
  if (!wasKnown) emit voicesKnown();
}

void SystemSpeech::answered() {
  // Calls are answered in order: one more still waiting gets the whole limit of its own.
  if (--unanswered_ == 0) {
    watch_.stop();
  } else {
    watch_.start();
  }
  if (state_ == State::silent) state_ = State::open;
}

void SystemSpeech::ended(Turn turn, const QString& failure) {
  if (!failure.isEmpty()) logSpeech(log_, QStringLiteral("the speech engine failed: ") + failure);
  if (current_ != turn) return;
  current_.reset();
  emit finished(turn);
}

void SystemSpeech::gaveUp() {
  if (state_ != State::silent) {
    logSpeech(log_, QStringLiteral("the speech engine did not answer within %1 ms").arg(limit_.count()));
  }
  const bool wasKnown = known();
  state_ = State::silent;
  if (current_) emit finished(*std::exchange(current_, std::nullopt));
  if (!wasKnown) emit voicesKnown();
}

}  // namespace tessalo

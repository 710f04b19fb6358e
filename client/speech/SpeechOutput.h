// Speech synthesis behind a small interface, so tests make no sound. Each `say` is a turn, and
// `finished` reports the end of the latest turn only: when the engine leaves speaking, fails, or
// the turn is stopped. Main thread only.
#pragma once

#include "foundation/FlightRecorder.h"
#include "SpeechLanguage.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTextToSpeech;

namespace tessalo {

class SpeechOutput : public QObject, public SpeechVoices {
  Q_OBJECT

 public:
  using Turn = quint64;
  using QObject::QObject;

  // Speaks the text in the voice (none: the engine's default) at the rate (0 is the engine's
  // default pace, -1 the slowest, 1 the fastest), ending any speech in progress.
  virtual Turn say(const QString& text, const std::optional<VoiceInfo>& voice, double rate) = 0;
  // Stops at once, not at a word boundary.
  virtual void stop() = 0;
  virtual bool speaking() const = 0;
  // The user's speech language: the system locale, "-" for "_" ("en-US").
  virtual QString userLanguage() const;
  // The engine's voice for exactly that language, novelty voices included; none without one.
  std::optional<VoiceInfo> voiceFor(const QString& code) const;

 signals:
  void finished(tessalo::SpeechOutput::Turn turn);
};

// One line of the "speech" category of the system log; never in the flight recorder's files.
void logSpeech(const FlightRecorder::SystemLog& log, const QString& message);

// The engine of this desktop: its speech service ("speechd") where one answers within a few
// seconds, else flite. The choice is made once per process and logged. Only the speech thread
// opens engines: a speech service can keep its caller waiting without end.
std::unique_ptr<QTextToSpeech> openSpeechEngine();
// Every voice of the engine, language by language.
QList<VoiceInfo> engineVoices(QTextToSpeech& engine);

class SpeechWorker;

// The speech of the application, over QTextToSpeech on the speech thread, so that the window never
// waits on a speech service. The engine is opened on first use, so a screen that never speaks
// starts no speech service. An engine that leaves a call unanswered past the limit counts as
// silent: the voices are known to be none, and what is said ends at once, unspoken, until the
// engine answers again.
class SystemSpeech final : public SpeechOutput {
  Q_OBJECT

 public:
  // Long enough for a speech service that is started on demand.
  static constexpr std::chrono::seconds answerLimit{10};

  // `engine`: a Qt speech engine by name; none picks as `openSpeechEngine` does. The engine's
  // failures go to the log.
  explicit SystemSpeech(std::optional<QString> engine = std::nullopt, QObject* parent = nullptr,
                        std::chrono::milliseconds limit = answerLimit,
                        FlightRecorder::SystemLog log = FlightRecorder::journalOrStandardError());
  ~SystemSpeech() override;

  QList<VoiceInfo> voices() const override { return voices_; }
  bool known() const override { return state_ == State::open || state_ == State::silent; }
  void whenKnown(const QObject* context, std::function<void()> then) const override;
  Turn say(const QString& text, const std::optional<VoiceInfo>& voice, double rate) override;
  void stop() override;
  bool speaking() const override { return current_.has_value(); }

 signals:
  void voicesKnown();

 private:
  enum class State { closed, opening, open, silent };

  void open();
  void post(std::function<void(SpeechWorker&)> call);
  void opened(const QList<VoiceInfo>& voices);
  void answered();
  void ended(Turn turn, const QString& failure);
  void gaveUp();

  std::shared_ptr<std::atomic<Turn>> wanted_ = std::make_shared<std::atomic<Turn>>(0);
  SpeechWorker* worker_;  // on the speech thread; deleted there
  std::chrono::milliseconds limit_;
  FlightRecorder::SystemLog log_;
  QTimer watch_;  // runs while a call waits for the engine
  int unanswered_ = 0;
  State state_ = State::closed;
  QList<VoiceInfo> voices_;
  Turn turns_ = 0;
  std::optional<Turn> current_;
};

}  // namespace tessalo

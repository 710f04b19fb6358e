// Speech synthesis behind a small interface, so tests make no sound. Each `say` is a turn, and
// `finished` reports the end of the latest turn only: when the engine leaves speaking, fails, or
// the turn is stopped. Main thread only.
#pragma once

#include "foundation/FlightRecorder.h"
#include "SpeechLanguage.h"

#include <QObject>
#include <QString>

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

// The engine of this desktop: its speech service ("speechd") where one answers, else flite. The
// choice is made once per process and logged.
std::unique_ptr<QTextToSpeech> openSpeechEngine();
// Every voice of the engine, language by language.
QList<VoiceInfo> engineVoices(QTextToSpeech& engine);

// The speech of the application, over QTextToSpeech. The engine is opened on first use, so a
// screen that never speaks starts no speech service.
class SystemSpeech final : public SpeechOutput {
  Q_OBJECT

 public:
  // `engine`: a Qt speech engine by name; none picks as `openSpeechEngine` does.
  explicit SystemSpeech(std::optional<QString> engine = std::nullopt, QObject* parent = nullptr);
  ~SystemSpeech() override;

  QList<VoiceInfo> voices() const override;
  Turn say(const QString& text, const std::optional<VoiceInfo>& voice, double rate) override;
  void stop() override;
  bool speaking() const override;

 private:
  QTextToSpeech& engine() const;
  void stateChanged(int state);

  std::optional<QString> engineName_;
  mutable std::unique_ptr<QTextToSpeech> engine_;
  mutable std::optional<QList<VoiceInfo>> voices_;
  mutable QLocale initialLocale_;
  Turn turns_ = 0;
  std::optional<Turn> current_;
  bool started_ = false;  // the current turn has been heard speaking
};

}  // namespace tessalo

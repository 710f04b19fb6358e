// The speech engine where it runs: on the speech thread, so that a speech service that does not
// answer holds up that thread alone. Made on the main thread and moved there by `SystemSpeech`,
// which reaches it only by queued calls and hears from it by its signals.
#pragma once

#include "SpeechLanguage.h"

#include <QLocale>
#include <QObject>
#include <QTextToSpeech>

#include <atomic>
#include <memory>
#include <optional>

namespace tessalo {

class SpeechWorker final : public QObject {
  Q_OBJECT

 public:
  using Turn = quint64;

  // `wanted`: the turn the main thread still wants spoken (0: none), so that speech which waited
  // here while the engine was stuck is not spoken after it has been stopped or replaced.
  SpeechWorker(std::optional<QString> engineName, std::shared_ptr<const std::atomic<Turn>> wanted);
  ~SpeechWorker() override;

  // Each opens the engine first when it is not open yet.
  void open();
  void say(Turn turn, const QString& text, const std::optional<VoiceInfo>& voice, double rate);
  void stop();

 signals:
  // The engine is open and lists these voices.
  void opened(const QList<tessalo::VoiceInfo>& voices);
  // A call came back: the engine answers.
  void answered();
  // The turn's speech ended, or failed for the engine's reason.
  void ended(quint64 turn, const QString& failure);

 private:
  QTextToSpeech& engine();
  void speak(Turn turn, const QString& text, const std::optional<VoiceInfo>& voice, double rate);
  void stateChanged(QTextToSpeech::State state);

  std::optional<QString> engineName_;
  std::shared_ptr<const std::atomic<Turn>> wanted_;
  std::unique_ptr<QTextToSpeech> engine_;
  QLocale initialLocale_;
  std::optional<Turn> current_;
  bool started_ = false;  // the current turn has been heard speaking
};

}  // namespace tessalo

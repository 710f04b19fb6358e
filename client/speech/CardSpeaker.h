// Reads card text aloud and plays a card's recorded word. Before speaking it cleans the text for
// speech and picks a voice from the text, the deck's language and the user's speech language.
// `speaking` is true from the start of speech or of a recording until it settles or is stopped;
// an engine error, a player error, an engine that does not answer and the speaker's end all settle
// it. Main thread only.
#pragma once

#include "foundation/FlightRecorder.h"
#include "LanguageRecognizer.h"
#include "SideSpeaker.h"
#include "SpeechOutput.h"
#include "WordAudioCache.h"
#include "WordPlayer.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace tessalo {

class CardSpeaker final : public SideSpeaker {
  Q_OBJECT

 public:
  // What the speaker speaks and plays through; tests give it fakes.
  struct Parts {
    std::unique_ptr<SpeechOutput> output;
    WordPlayer::Factory makePlayer;
    WordAudioCache cache;
    LanguageRecognizer* recognizer = nullptr;
    FlightRecorder::SystemLog log;

    // The system's speech, media player, cache folder, recogniser and log.
    static Parts standard();
    // Tools that draw screens put a silent output in the system's place for every later
    // `standard()`; the application never calls it.
    static void replaceStandardOutput(std::function<std::unique_ptr<SpeechOutput>()> make);
    // And a silent player for recordings: a media player in such a tool would open the sound
    // server from a process that draws many screens one after another.
    static void replaceStandardPlayer(WordPlayer::Factory make);
  };

  // The engine's default pace times 0.9.
  static constexpr double rate = -0.1;

  explicit CardSpeaker(Parts parts, QObject* parent = nullptr);
  ~CardSpeaker() override;

  void speak(const QString& text, const std::optional<QString>& language, const QString& side) override;
  void speakWord(const QUrl& url, const QString& rest, const QString& whole,
                 const std::optional<QString>& language, const QString& side) override;
  void stop() override;
  bool speaking() const override { return speaking_; }

  // Told of each start (true) and settling (false); unset on the study screen.
  std::function<void(bool)> onSpeakingChange;

  // The voice for the text on a deck of that language (none: the engine's default).
  std::optional<VoiceInfo> voice(const QString& text, const std::optional<QString>& deckLanguage) const;

  // The text as it is spoken: "[...]" an ellipsis, brackets dropped, line breaks as pauses.
  static QString speakable(const QString& text);
  // The best-scoring voice of the code's language, the earlier on a tie, novelty voices never;
  // `otherwise` when the language has none.
  static std::optional<VoiceInfo> best(const QString& code, const QList<VoiceInfo>& among,
                                       std::optional<VoiceInfo> otherwise = std::nullopt);
  static int score(const QString& language, VoiceInfo::Quality quality, const QString& wanted);

 private:
  struct Word {
    quint64 turn;
    QString rest;
    QString whole;
    std::optional<QString> language;
    QString side;
  };
  // Text cleaned for speech, waiting for the engine's voices or handed to the engine.
  struct Utterance {
    QString text;
    std::optional<QString> language;
    QString side;
  };
  void sayWaiting();
  void say(const Utterance& utterance);
  static QCoro::Task<void> fetch(QPointer<CardSpeaker> self, WordAudioCache cache, QUrl url, Word word);
  void play(const std::optional<QByteArray>& bytes, const Word& word);
  void recordingEnded(const Word& word);
  void speakWhole(const Word& word);
  void dropPlayer();
  void spoken(SpeechOutput::Turn turn);
  void settle();
  void start();
  void report();

  Parts parts_;
  bool speaking_ = false;
  bool reported_ = false;
  std::optional<SpeechOutput::Turn> current_;
  std::optional<Utterance> waiting_;
  std::optional<quint64> wordTurn_;
  quint64 wordTurns_ = 0;
  std::unique_ptr<WordPlayer> player_;
};

}  // namespace tessalo

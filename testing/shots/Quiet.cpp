#include "Quiet.h"

#include "speech/CardSpeaker.h"
#include "speech/SpeechOutput.h"

namespace tessalo::shots {
namespace {

class ShotVoices final : public SpeechVoices {
 public:
  QList<VoiceInfo> voices() const override {
    QList<VoiceInfo> all;
    for (const auto& [code, name] : {std::pair{"en-US", "Emma"}, {"en-GB", "Oliver"}, {"es-ES", "Lucia"},
                                     {"es-MX", "Diego"}, {"fr-FR", "Claire"}, {"de-DE", "Jonas"},
                                     {"it-IT", "Giulia"}, {"ja-JP", "Haruka"}}) {
      all.append(VoiceInfo::known(QString::fromLatin1(code), QString::fromLatin1(name)));
    }
    return all;
  }
};

// Speaks for as long as the shot lasts: the speech a row starts never ends on its own.
class SilentSpeech final : public SpeechOutput {
 public:
  QList<VoiceInfo> voices() const override { return shotVoices().voices(); }
  Turn say(const QString&, const std::optional<VoiceInfo>&, double) override {
    talking_ = true;
    return ++turns_;
  }
  void stop() override { talking_ = false; }
  bool speaking() const override { return talking_; }

 private:
  Turn turns_ = 0;
  bool talking_ = false;
};

// Plays a recording for as long as the shot lasts, without a sound.
class SilentPlayer final : public WordPlayer {
 public:
  void play(const QByteArray&) override {}
  void stop() override {}
};

}  // namespace

const SpeechVoices& shotVoices() {
  static const ShotVoices voices;
  return voices;
}

void quietSpeech() {
  SpeechVoices::replaceSystem(&shotVoices());
  CardSpeaker::Parts::replaceStandardOutput([] { return std::make_unique<SilentSpeech>(); });
  CardSpeaker::Parts::replaceStandardPlayer([] { return std::make_unique<SilentPlayer>(); });
}

}  // namespace tessalo::shots

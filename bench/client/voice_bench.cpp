// The voice choice before each utterance, on the main thread: a 500-character side on a deck of
// another language, so the recogniser runs over real fingerprints, among 120 voices. Prints
// milliseconds per choice (the first, which loads the pair's fingerprints, apart). Aim: under 5 ms.
#include "speech/CardSpeaker.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace tessalo;

namespace {

class ListedVoices final : public SpeechOutput {
 public:
  ListedVoices() {
    const char* codes[] = {"en-US", "en-GB", "fr-FR", "fr-CA", "es-ES", "es-MX", "de-DE", "it-IT", "pt-BR", "nl-NL",
                           "sv-SE", "pl-PL"};
    for (int n = 0; n < 10; ++n) {
      for (const char* code : codes) list_.append(VoiceInfo::known(QString::fromLatin1(code), QStringLiteral("v%1").arg(n)));
    }
  }
  QList<VoiceInfo> voices() const override { return list_; }
  Turn say(const QString&, const std::optional<VoiceInfo>&, double) override { return 0; }
  void stop() override {}
  bool speaking() const override { return false; }
  QString userLanguage() const override { return QStringLiteral("en-US"); }

 private:
  QList<VoiceInfo> list_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  CardSpeaker::Parts parts;
  parts.output = std::make_unique<ListedVoices>();
  parts.recognizer = &LanguageRecognizer::system();
  CardSpeaker speaker(std::move(parts));

  QString side = QStringLiteral(
      "The word describes a small house in the country, often built of stone, where a family spends the summer "
      "months. It is used when you talk about holidays, and it can also mean a simple shelter for walkers. ");
  while (side.size() < 500) side += side;
  side.truncate(500);

  QElapsedTimer timer;
  timer.start();
  auto chosen = speaker.voice(side, QStringLiteral("fr"));
  const double firstMs = timer.nsecsElapsed() / 1e6;

  const int runs = 300;
  double worst = 0;
  timer.restart();
  for (int n = 0; n < runs; ++n) {
    QElapsedTimer one;
    one.start();
    chosen = speaker.voice(side, QStringLiteral("fr"));
    worst = std::max(worst, one.nsecsElapsed() / 1e6);
  }
  const double meanMs = timer.nsecsElapsed() / 1e6 / runs;
  std::printf("voice(for:) on a 500-character side: first %.2f ms, then %.3f ms mean, %.3f ms worst (chose %s)\n",
              firstMs, meanMs, worst, chosen ? qPrintable(chosen->code) : "none");
  return 0;
}

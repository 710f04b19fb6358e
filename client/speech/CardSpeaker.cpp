/*
 * Speaks card text and plays word recordings for one card side, keeping a single `speaking` state.
 * `speak` cleans the text and either hands it to the engine or parks it in `waiting_` until the
 * engine's voices are known. `speakWord` fetches a recording in a coroutine and plays it, then
 * speaks the rest of the text, or speaks the whole text if there is no recording or it fails. Turn
 * numbers (`current_` for engine speech, `wordTurn_` for recordings) let late signals from stopped
 * work be ignored. `start`, `settle` and `report` keep `speaking_`, the callback and
 * `speakingChanged` in step.
 */
#include "CardSpeaker.h"

#include <QRegularExpression>

#include <utility>

namespace tessalo {
namespace {

// "en_US" becomes "en-us", so engine codes and deck codes compare equal.
QString normalised(const QString& code) { return QString(code).replace(u'_', u'-').toLower(); }

std::optional<QString> regionOf(const QString& code) {
  // The second piece is taken as the region: "es-mx" gives "mx", while "es" gives none.
  const QStringList pieces = code.split(u'-', Qt::SkipEmptyParts);
  if (pieces.size() < 2) return std::nullopt;
  return pieces[1];
}

bool inTheAmericas(const QString& region) {
  static const QStringList americas{QStringLiteral("mx"), QStringLiteral("us"), QStringLiteral("419"),
                                    QStringLiteral("ar"), QStringLiteral("co"), QStringLiteral("cl"),
                                    QStringLiteral("pe"), QStringLiteral("ve"), QStringLiteral("br"),
                                    QStringLiteral("ca")};
  return americas.contains(region);
}

QRegularExpression pattern(const char* text) {
  return QRegularExpression(QString::fromUtf8(text), QRegularExpression::UseUnicodePropertiesOption);
}

std::function<std::unique_ptr<SpeechOutput>()>& standardOutput() {
  // These are function-local statics, so a `replace…` call changes what every later `standard()`
  // returns.
  static std::function<std::unique_ptr<SpeechOutput>()> make = [] { return std::make_unique<SystemSpeech>(); };
  return make;
}

WordPlayer::Factory& standardPlayer() {
  static WordPlayer::Factory make = [] { return std::make_unique<MediaWordPlayer>(); };
  return make;
}

}  // namespace

void CardSpeaker::Parts::replaceStandardOutput(std::function<std::unique_ptr<SpeechOutput>()> make) {
  standardOutput() = std::move(make);
}

void CardSpeaker::Parts::replaceStandardPlayer(WordPlayer::Factory make) { standardPlayer() = std::move(make); }

CardSpeaker::Parts CardSpeaker::Parts::standard() {
  Parts parts;
  parts.output = standardOutput()();
  parts.makePlayer = standardPlayer();
  parts.recognizer = &LanguageRecognizer::system();
  parts.log = FlightRecorder::journalOrStandardError();
  return parts;
}

CardSpeaker::CardSpeaker(Parts parts, QObject* parent) : SideSpeaker(parent), parts_(std::move(parts)) {
  // Handled after the code running now, as a report from the engine would be.
  connect(parts_.output.get(), &SpeechOutput::finished, this, &CardSpeaker::spoken, Qt::QueuedConnection);
}

CardSpeaker::~CardSpeaker() {
  // Cleared first so that the `stop()` below cannot call back into an owner that is being
  // destroyed.
  onSpeakingChange = nullptr;
  stop();
}

QString CardSpeaker::speakable(const QString& text) {
  static const QRegularExpression bracketed = pattern("\\[([^\\]]+)\\]");
  static const QRegularExpression breakAfterMark = pattern("([.!?\u2026:;])\\s*\\n+\\s*");
  static const QRegularExpression lineBreaks = pattern("\\s*\\n+\\s*");
  // Blanks alone would otherwise become a lone full stop.
  if (text.trimmed().isEmpty()) return {};
  QString spoken = text;
  // This must run before the bracket rule, which would otherwise turn "[...]" into three dots.
  spoken.replace(QStringLiteral("[...]"), QStringLiteral("\u2026"));
  spoken.replace(bracketed, QStringLiteral("\\1"));
  // A break after a mark keeps that mark: "Done.\n\nNext" becomes "Done. Next". Any other break
  // turns into a full stop: "Hello\nworld" becomes "Hello. world".
  spoken.replace(breakAfterMark, QStringLiteral("\\1 "));
  spoken.replace(lineBreaks, QStringLiteral(". "));
  return spoken.trimmed();
}

int CardSpeaker::score(const QString& language, VoiceInfo::Quality quality, const QString& wanted) {
  const QString voice = normalised(language);
  const QString target = normalised(wanted);
  int points = 0;
  // Examples: "es-MX" against "es_mx" is exact, 6 points. "es-mx" against "es-us" has both regions
  // in the list, 3 points. "es-es" against "es-mx" is 0, as is any pair where one code has no
  // region.
  if (voice == target) {
    points = 6;
  } else {
    const auto a = regionOf(voice);
    const auto b = regionOf(target);
    if (a && b) points = inTheAmericas(*a) == inTheAmericas(*b) ? 3 : 0;
  }
  switch (quality) {
    case VoiceInfo::Quality::premium:
      return points + 30;
    case VoiceInfo::Quality::enhanced:
      return points + 20;
    case VoiceInfo::Quality::standard:
      break;
  }
  // Only standard quality reaches here, so the lowest score is 10. A premium exact match gives 36.
  return points + 10;
}

std::optional<VoiceInfo> CardSpeaker::best(const QString& code, const QList<VoiceInfo>& among,
                                           std::optional<VoiceInfo> otherwise) {
  const QString language = SpeechLanguage::base(code);
  std::optional<VoiceInfo> chosen;
  int chosenScore = 0;
  for (const VoiceInfo& voice : among) {
    if (voice.novelty || SpeechLanguage::base(voice.code) != language) continue;
    const int points = score(voice.code, voice.quality, code);
    // `!chosen` takes the first voice whatever its score. The strict `>` then keeps the earlier
    // voice on a tie.
    if (!chosen || points > chosenScore) {
      chosen = voice;
      chosenScore = points;
    }
  }
  return chosen ? chosen : otherwise;
}

std::optional<VoiceInfo> CardSpeaker::voice(const QString& text, const std::optional<QString>& deckLanguage) const {
  const QString user = parts_.output->userLanguage();
  QString target = user;
  const QString deck = deckLanguage.value_or(QString()).trimmed();
  if (!deck.isEmpty()) {
    // A deck in the user's base language still wins, because its code can name a more specific
    // region.
    if (SpeechLanguage::base(user) == SpeechLanguage::base(deck)) {
      target = deck;
    } else if (!parts_.recognizer || !SpeechLanguage::plainlyIn(user, text, deck, *parts_.recognizer)) {
      target = deck;
    }
    // Otherwise the text is in the user's own language, such as the meaning of a foreign word.
  }
  return best(target, parts_.output->voices(), parts_.output->voiceFor(target));
}

void CardSpeaker::speak(const QString& text, const std::optional<QString>& language, const QString& side) {
  const QString cleaned = speakable(text);
  // Empty text returns before `stop()`, so anything already playing carries on.
  if (cleaned.isEmpty()) return;
  stop();
  if (!parts_.output->known()) {
    // The voice is chosen among the engine's voices, which a speech service lists in its own time.
    waiting_ = Utterance{cleaned, language, side};
    parts_.output->whenKnown(this, [this] { sayWaiting(); });
    // `speaking` turns true while waiting, so the control shows activity before the voices are
    // known.
    start();
    report();
    return;
  }
  say(Utterance{cleaned, language, side});
}

void CardSpeaker::sayWaiting() {
  if (!waiting_) return;
  say(*std::exchange(waiting_, std::nullopt));
}

void CardSpeaker::say(const Utterance& utterance) {
  const auto& [cleaned, language, side] = utterance;
  const std::optional<VoiceInfo> chosen = voice(cleaned, language);
  current_ = parts_.output->say(cleaned, chosen, rate);
  // Skipped when already speaking from the waiting path, so the callback hears only one start.
  if (!speaking_) start();
  logSpeech(parts_.log, QStringLiteral("speak %1: %2 characters in %3")
                            .arg(side)
                            .arg(cleaned.size())
                            .arg(chosen ? chosen->code : parts_.output->userLanguage()));
  report();
}

void CardSpeaker::speakWord(const QUrl& url, const QString& rest, const QString& whole,
                            const std::optional<QString>& language, const QString& side) {
  stop();
  // Each request takes a new turn number, and anything that finishes for an older turn is ignored.
  const quint64 turn = ++wordTurns_;
  wordTurn_ = turn;
  start();
  report();
  fetch(QPointer<CardSpeaker>(this), parts_.cache, url, Word{turn, rest, whole, language, side});
}

// The coroutine is static and takes everything by value, because it can resume after the speaker
// is gone. The `QPointer` becomes null in that case.
QCoro::Task<void> CardSpeaker::fetch(QPointer<CardSpeaker> self, WordAudioCache cache, QUrl url, Word word) {
  QCoro::Task<std::optional<QByteArray>> fetching = cache.data(url);
  const std::optional<QByteArray> bytes = co_await fetching;
  // A stop, or newer speech, came in between: the bytes stay in the cache and nothing plays.
  if (!self || self->wordTurn_ != word.turn) co_return;
  self->play(bytes, word);
}

void CardSpeaker::play(const std::optional<QByteArray>& bytes, const Word& word) {
  // Without bytes or without a factory there is no player, so the whole text is spoken instead.
  player_ = bytes && parts_.makePlayer ? parts_.makePlayer() : nullptr;
  if (!player_) {
    speakWhole(word);
    return;
  }
  connect(player_.get(), &WordPlayer::failed, this, [this, word] {
    if (wordTurn_ != word.turn) return;
    dropPlayer();
    speakWhole(word);
  }, Qt::QueuedConnection);
  connect(player_.get(), &WordPlayer::finished, this, [this, word] { recordingEnded(word); }, Qt::QueuedConnection);
  player_->play(*bytes);
  logSpeech(parts_.log, QStringLiteral("speak %1: the word's own recording").arg(word.side));
}

void CardSpeaker::speakWhole(const Word& word) {
  wordTurn_.reset();
  // Clearing `speaking_` lets the `stop()` inside `speak` return early rather than settling, and
  // `say` starts again. The `report()` after it covers whole text that cleans to nothing.
  speaking_ = false;
  speak(word.whole, word.language, word.side);
  report();
}

void CardSpeaker::recordingEnded(const Word& word) {
  if (wordTurn_ != word.turn) return;
  wordTurn_.reset();
  dropPlayer();
  // When nothing speakable follows the recording, speech ends here.
  if (speakable(word.rest).isEmpty()) {
    settle();
    return;
  }
  speaking_ = false;
  speak(word.rest, word.language, word.side);
}

void CardSpeaker::dropPlayer() {
  if (!player_) return;
  // Disconnecting first means the player's own stop no longer reaches this speaker's handlers.
  player_->disconnect(this);
  player_->stop();
  player_.reset();
}

void CardSpeaker::stop() {
  // With nothing in progress this returns without settling, so no extra change is reported.
  if (!speaking_ && !parts_.output->speaking() && !player_) return;
  wordTurn_.reset();
  waiting_.reset();
  dropPlayer();
  current_.reset();
  parts_.output->stop();
  settle();
}

void CardSpeaker::spoken(SpeechOutput::Turn turn) {
  // A finish for an utterance that was stopped or replaced does not match `current_` and is
  // dropped.
  if (current_ != turn) return;
  current_.reset();
  settle();
}

void CardSpeaker::start() {
  speaking_ = true;
  if (onSpeakingChange) onSpeakingChange(true);
}

void CardSpeaker::settle() {
  if (speaking_) {
    speaking_ = false;
    if (onSpeakingChange) onSpeakingChange(false);
  }
  report();
}

void CardSpeaker::report() {
  // Emits only on a real change, so repeated settles or reports collapse into one signal.
  if (reported_ == speaking_) return;
  reported_ = speaking_;
  emit speakingChanged();
}

}  // namespace tessalo

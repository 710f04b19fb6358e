/*
 * Runs one study session for the screen. start() takes the store's queue once and keeps each
 * card's queued status; advance() then asks the store's sessionNext for every step from that first
 * queue, the answers so far and the start time. A step of a later round waits in between_ until
 * continueRound() shows it; otherwise show() makes it the current card. reveal() and record() move
 * through one card: a refused answer keeps the card with a message, and an accepted one advances
 * and then follows the store's later save error. Each change emits changed(), and leave() runs its
 * sync and refit check once.
 */
#include "StudySession.h"

#include "foundation/LocaleText.h"
#include "foundation/Preferences.h"
#include "kit/CardText.h"
#include "reviewlog/ReviewLogText.h"
#include "speech/CardSpeaker.h"
#include "study/PriorityText.h"
#include "study/StudyRounds.h"

#include <QDateTime>
#include <QSet>

#include <tessalo/engine.h>

#include <memory>

namespace tessalo {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

struct Key {
  int rating;
  const char* title;
};
// keys() pairs these with the current status's previews by position, so the preview at index i is
// the interval shown for rating i + 1.
constexpr Key kKeys[] = {{1, "Again"}, {2, "Hard"}, {3, "Good"}, {4, "Easy"}};

}  // namespace

// The shared pointer keeps the started timer alive inside the lambda, so monotonicMs counts from
// the moment these services were made.
StudyServices StudyServices::standard() {
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  StudyServices services;
  services.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
  services.monotonicMs = [clock] { return clock->elapsed(); };
  return services;
}

// The delegated constructor has already set the speaker to silent_, because standard() gives none;
// this replaces it with a real speaker owned by the session.
StudySession::StudySession(QObject* parent) : StudySession(StudyServices::standard(), parent) {
  services_.speaker = new CardSpeaker(CardSpeaker::Parts::standard(), this);
}

StudySession::StudySession(StudyServices services, QObject* parent) : QObject(parent), services_(std::move(services)) {
  // Each missing service is filled on its own, so a test may pass only the ones it replaces.
  const StudyServices fallback = StudyServices::standard();
  if (!services_.nowMs) services_.nowMs = fallback.nowMs;
  if (!services_.monotonicMs) services_.monotonicMs = fallback.monotonicMs;
  if (!services_.speaker) services_.speaker = &silent_;
  if (!services_.recorder) services_.recorder = &FlightRecorder::shared();
  shownAt_ = services_.monotonicMs();
}

StudySession::~StudySession() = default;

void StudySession::setStore(Store* store) {
  if (store_ == store) return;
  // Drops every connection from the old store to this session, so its save errors stop reaching
  // followSaveError.
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  // The collection file is written on the store's writer thread, so whether an accepted answer
  // was saved is known only later.
  if (store_) connect(store_, &Store::saveErrorChanged, this, &StudySession::followSaveError);
  emit changed();
}

void StudySession::setDeckId(const QString& id) {
  if (deckId_ == id) return;
  deckId_ = id;
  emit changed();
}

void StudySession::setPriorityDeckIds(const QStringList& ids) {
  if (priorityIds_ == ids) return;
  priorityIds_ = ids;
  emit changed();
}

QSettings& StudySession::settings() const {
  return services_.settings ? *services_.settings : Preferences::shared().settings();
}

void StudySession::note(const QString& kind, const QString& detail) {
  services_.recorder->record(kind, detail, FlightRecorder::Level::info);
}

Server::Deck StudySession::deck() const {
  if (priority()) {
    const auto decks = liveDecks();
    if (!decks.isEmpty()) return decks.first();
  }
  // In priority mode liveDecks yields one deck per id, so the first branch always returns there;
  // this lookup and the placeholder serve only a single deck.
  if (!priority() && store_) {
    if (auto found = store_->deck(deckId_)) return *found;
  }
  Server::Deck placeholder;
  placeholder.id = priority() ? QString() : deckId_;
  // An empty priority list opens a session over a deck with no id.
  placeholder.name = priority() || deckId_.isEmpty() ? QStringLiteral("Today's priorities") : QString();
  return placeholder;
}

QList<Server::Deck> StudySession::liveDecks() const {
  QList<Server::Deck> decks;
  // An id the store does not know, or any id with no store, still gives a deck holding just that
  // id, so the list keeps one entry per id in order.
  for (const QString& id : priorityIds_) {
    std::optional<Server::Deck> found = store_ ? store_->deck(id) : std::nullopt;
    if (!found) {
      found = Server::Deck{};
      found->id = id;
    }
    decks.append(*found);
  }
  return decks;
}

QString StudySession::subject() const {
  if (priority()) return QStringLiteral("priorities (%1 decks)").arg(priorityIds_.size());
  return QStringLiteral("deck ") + deckId_;
}

QString StudySession::title() const {
  return priority() ? QStringLiteral("Today's priorities") : deck().name;
}

QString StudySession::display() const {
  if (between_) return QStringLiteral("between");
  if (currentCard()) return QStringLiteral("card");
  return QStringLiteral("end");
}

int StudySession::left() const {
  if (!step_ || step_->done) return 0;
  // roundSize 5 at index 2 leaves 3.
  return static_cast<int>(step_->roundSize) - static_cast<int>(step_->index);
}

int StudySession::missed() const { return !step_ || step_->done ? 0 : static_cast<int>(step_->missed); }

QString StudySession::currentCardId() const { return current_ ? qs(current_->cardId) : QString(); }

std::optional<Server::Card> StudySession::currentCard() const {
  if (!current_ || !store_) return std::nullopt;
  // Read from the store on each call, so the card reflects the store's current content rather than
  // a copy taken when it was shown.
  return store_->card(qs(current_->cardId));
}

void StudySession::setFixing(bool fixing) {
  if (fixing_ == fixing) return;
  fixing_ = fixing;
  emit changed();
}

void StudySession::setGuideShown(bool shown) {
  if (guideShown_ == shown) return;
  guideShown_ = shown;
  emit changed();
}

void StudySession::openGuide() {
  const auto card = currentCard();
  if (!card || card->pronunciation.value_or(QString()).isEmpty()) return;
  setGuideShown(true);
  note(QStringLiteral("study.guide"), *card->pronunciation);
}

bool StudySession::readAloud() const { return settings().value(QLatin1String(readAloudKey), false).toBool(); }

void StudySession::setReadAloud(bool on) {
  if (readAloud() == on) return;
  settings().setValue(QLatin1String(readAloudKey), on);
  emit readAloudChanged();
  // Turning reading on speaks the side in view at once; turning it off cuts off any speech in
  // progress.
  if (on) {
    speakCurrentSide();
  } else {
    services_.speaker->stop();
  }
}

void StudySession::start() {
  std::vector<CardStatus> queue;
  // With no store the queue stays empty, so the loop below, which uses store_, never runs.
  if (store_) queue = priority() ? store_->priorityQueue(liveDecks(), true) : store_->queue(deck());
  first_.clear();
  firstStatus_.clear();
  first_.reserve(queue.size());
  for (const CardStatus& status : queue) {
    const QString id = qs(status.cardId);
    StudyCard card{status.cardId, std::nullopt};
    if (const auto stored = store_->card(id)) card.noteId = Store::studyCard(*stored).noteId;
    first_.push_back(std::move(card));
    // Keyed by lower-cased id with the first status kept, so a card queued twice uses its first
    // snapshot and show() finds it whatever the id's case.
    const QString key = id.toLower();
    if (!firstStatus_.contains(key)) firstStatus_.insert(key, status);
  }
  answers_.clear();
  startedMs_ = services_.nowMs();
  round_ = 1;
  between_.reset();
  note(QStringLiteral("study.start"), subject() + QStringLiteral(": %1 in the queue").arg(queue.size()));
  advance();
  speakCurrentSide();
}

void StudySession::advance() {
  notSaved_.reset();
  revealed_ = false;
  // notSaved_ and revealed_ are cleared first, so a new card never shows the previous card's
  // answer or message.
  step_ = store_ ? store_->sessionNext(first_, answers_, startedMs_) : std::nullopt;
  if (!step_ || step_->done || !step_->cardId) {
    current_.reset();
  } else if (round_ >= step_->round) {
    show(*step_);
  } else {
    current_.reset();
    between_ = step_;
    note(QStringLiteral("study.round"),
           subject() + QStringLiteral(": round %1, %2 missed").arg(step_->round).arg(step_->roundSize));
  }
  emit changed();
}

void StudySession::show(const SessionStep& step) {
  if (!step.cardId) return;
  const QString id = qs(*step.cardId).toLower();
  const auto snapshot = firstStatus_.constFind(id);
  // Only round 1 uses the status as queued; later rounds read it again, because the answers
  // already given have changed it.
  if (round_ == 1 && snapshot != firstStatus_.constEnd()) {
    current_ = *snapshot;
  } else {
    current_ = store_ ? store_->status(id) : std::nullopt;
  }
  // The answer timer restarts here, so record() measures the time since this card appeared.
  shownAt_ = services_.monotonicMs();
  emit changed();
}

void StudySession::reveal() {
  // Does nothing without a card or when already revealed, so speech is not restarted by a repeated
  // reveal.
  if (!current_ || revealed_) return;
  revealed_ = true;
  emit changed();
  if (readAloud()) {
    speakCurrentSide();
  } else {
    services_.speaker->stop();
  }
}

namespace {
const QString refusalOpening = QStringLiteral("An answer could not be saved: ");
}  // namespace

// Strips the store's opening when present, then dots and spaces at both ends: "An answer could not
// be saved: disk full." gives "That answer was not saved (disk full). Rate the card again."; no
// error gives "That answer was not saved. Rate the card again.".
QString StudySession::refusedMessage(const std::optional<QString>& saveError) {
  const QString& prefix = refusalOpening;
  QString cause;
  if (saveError) {
    cause = *saveError;
    if (cause.startsWith(prefix)) {
      cause = cause.mid(prefix.size());
      qsizetype from = 0, to = cause.size();
      const auto trimmed = [](QChar c) { return c == u'.' || c == u' '; };
      while (from < to && trimmed(cause[from])) ++from;
      while (to > from && trimmed(cause[to - 1])) --to;
      cause = cause.mid(from, to - from);
    }
    cause = QStringLiteral(" (") + cause + u')';
  }
  return QStringLiteral("That answer was not saved") + cause + QStringLiteral(". Rate the card again.");
}

void StudySession::record(int rating) {
  if (!current_ || rating < 1 || rating > 4) return;
  services_.speaker->stop();
  const double seconds = static_cast<double>(services_.monotonicMs() - shownAt_) / 1000.0;
  const QString id = qs(current_->cardId);
  const bool ok = store_ && store_->answer(id, rating, seconds);
  // A refused answer keeps the same card and reveal state so it can be rated again;
  // followsSaveError_ is turned off so a later save error does not replace the refusal note.
  if (!ok) {
    const QString error = store_ ? store_->saveError() : QString();
    notSaved_ = refusedMessage(error.isEmpty() ? std::nullopt : std::optional<QString>(error));
    followsSaveError_ = false;
    emit changed();
    return;
  }
  ++done_;
  // The answer must be in answers_ before advance(), since sessionNext works out the next step
  // from them.
  answers_.push_back(SessionAnswer{current_->cardId, static_cast<quint8>(rating)});
  advance();
  // Set after advance(), which cleared notSaved_, so the note now shows any save error the store
  // reports for accepted answers.
  followsSaveError_ = true;
  followSaveError();
  speakCurrentSide();
}

void StudySession::followSaveError() {
  if (!followsSaveError_ || !store_) return;
  const QString error = store_->saveError();
  std::optional<QString> shown;
  // Refusals are left out, as they were already reported under the card they refused; an empty
  // error clears the note, and changed() is emitted only when the note differs.
  if (!error.isEmpty() && !error.startsWith(refusalOpening)) shown = error;
  if (shown == notSaved_) return;
  notSaved_ = shown;
  emit changed();
}

void StudySession::continueRound() {
  if (!between_) return;
  const SessionStep step = *between_;
  between_.reset();
  // round_ takes the step's round, so advance() shows the rest of this round directly.
  round_ = step.round;
  show(step);
  speakCurrentSide();
}

void StudySession::finish() {
  // After leave() has run, by finish() or disappear(), no further close request is sent.
  if (finished_) return;
  leave();
  emit closeRequested();
}

// Leaving starts one sync and one refit check, whether by Done or Escape or by closing the window.
void StudySession::leave() {
  if (finished_) return;
  finished_ = true;
  services_.speaker->stop();
  if (store_) {
    store_->sync();  // runs on in the background; nothing waits for it
    store_->fitIfDue(false);
  }
}

void StudySession::disappear() {
  // gone_ keeps the end note to one; leave() does nothing when finish() already ran.
  if (gone_) return;
  gone_ = true;
  leave();
  services_.speaker->stop();
  note(QStringLiteral("study.end"),
         subject() + QStringLiteral(": %1 answered, %2 left in round %3").arg(done_).arg(left()).arg(round_));
}

void StudySession::speakCurrentSide() {
  if (!readAloud() || !current_) return;
  const auto card = currentCard();
  if (!card) return;
  const std::optional<QString> words = currentWords(*card);
  // An empty side is not spoken.
  if (words && !words->isEmpty()) say(*card, *words);
}

std::optional<QString> StudySession::currentWords(const Server::Card& card) const {
  const QString side = revealed_ ? QStringLiteral("back") : QStringLiteral("front");
  // speak_side limits reading to one side, named "front" or "back" like the side in view.
  if (card.speak_side && *card.speak_side != side) return std::nullopt;
  const std::optional<QString> text = revealed_ ? std::optional<QString>(markedAnswer(card)) : markedQuestion(card);
  if (!text) return std::nullopt;
  return qs(plainText(text->toStdString()));
}

std::optional<QString> StudySession::language() const {
  // A single-deck session reads in its deck's language; a mixed one in the language of the deck
  // that owns the current card.
  if (!priority()) return deck().language;
  if (!current_ || !store_) return std::nullopt;
  const auto card = store_->card(qs(current_->cardId));
  if (!card) return std::nullopt;
  const auto owner = store_->deck(card->deck_id);
  return owner ? owner->language : std::nullopt;
}

void StudySession::say(const Server::Card& card, const QString& words) {
  const QString side = revealed_ ? QStringLiteral("answer") : QStringLiteral("question");
  const QString recorded = revealed_ ? QStringLiteral("back") : QStringLiteral("front");
  // The recording is used only when it belongs to the side in view and the store gives a URL for
  // it; otherwise the whole text is spoken.
  if (card.word_audio && card.word_audio->side == recorded && store_) {
    if (const std::optional<QUrl> url = store_->wordAudioURL(card)) {
      // The recording stands for the first paragraph.
      QStringList paragraphs = words.split(QStringLiteral("\n\n"));
      // "word\n\nsentence" plays the recording and speaks "sentence"; a text without a blank line
      // leaves nothing after the recording.
      paragraphs.removeFirst();
      services_.speaker->speakWord(*url, paragraphs.join(QStringLiteral("\n\n")), words, language(), side);
      return;
    }
  }
  services_.speaker->speak(words, language(), side);
}

QVariantList StudySession::keys() const {
  QVariantList keys;
  for (int i = 0; i < 4; ++i) {
    QString interval;
    // A card without previews, or with fewer than four, gets an empty interval, and its accessible
    // name ends in ", ".
    if (current_ && current_->previews && static_cast<int>(current_->previews->size()) > i) {
      interval = ReviewLogText::interval((*current_->previews)[static_cast<std::size_t>(i)]);
    }
    const QString title = QString::fromLatin1(kKeys[i].title);
    keys.append(QVariantMap{{QStringLiteral("rating"), kKeys[i].rating},
                            {QStringLiteral("title"), title},
                            {QStringLiteral("interval"), interval},
                            {QStringLiteral("accessibleName"), title + QStringLiteral(", ") + interval}});
  }
  return keys;
}

QString StudySession::betweenTitle() const {
  return between_ ? QStringLiteral("Round %1").arg(between_->round) : QString();
}

QString StudySession::betweenLine() const {
  return between_ ? StudyRounds::line(between_->round, between_->roundSize) : QString();
}

QString StudySession::endTitle() const {
  // done_ counts accepted answers, so a session that only had refusals still says "Nothing due.".
  return done_ < 1 ? QStringLiteral("Nothing due.") : QStringLiteral("That is everything due.");
}

QString StudySession::endButton() const {
  return priority() ? QStringLiteral("Back to Your Decks") : QStringLiteral("Back to the Deck");
}

qint64 StudySession::reviewedCards() const {
  QSet<QString> ids;
  // Cards answered in several rounds count once, whatever their case: 3 answers for 2 cards give
  // 2.
  for (const auto& answer : answers_) ids.insert(qs(answer.cardId).toLower());
  return ids.size();
}

QString StudySession::deckNote(int done, qint64 reviewed, int answers, int waiting, std::optional<qint64> limit) {
  QString text;
  // Without waiting cards or a limit, the note says the rest come later; a limit of 0 or below
  // says new cards are paused; otherwise it gives the daily pace.
  if (waiting < 1 || !limit) {
    text = done < 1 ? QStringLiteral("Everything in this deck is scheduled for later.")
                    : QStringLiteral("The rest are scheduled for later.");
  } else if (*limit <= 0) {
    // The store counts a negative limit as 0, so the note does too.
    text = QStringLiteral("New cards are paused (0 a day, in Settings); ") + LocaleText::number(waiting) +
           QStringLiteral(" are waiting.");
  } else {
    text = QStringLiteral("That is today's new cards; ") + LocaleText::number(waiting) +
           QStringLiteral(" more start in the days ahead, ") + QString::number(*limit) + QStringLiteral(" a day.");
  }
  // When something was answered, the sentence follows the summary: 4 cards and 5 answers open with
  // "4 cards reviewed, and 1 more try at the ones you missed.".
  if (done < 1) return text;
  return StudyRounds::summary(reviewed, answers) + u' ' + text;
}

QString StudySession::endNote() const {
  if (priority()) {
    const int waiting = store_ ? store_->priorityNewWaiting(liveDecks()) : 0;
    const QString later = PriorityText::later(waiting, LocaleText::userLocale());
    // With nothing answered and no new cards waiting, the fixed sentence replaces the one
    // PriorityText would build.
    if (done_ < 1) return waiting > 0 ? later : QStringLiteral("Everything in these decks is scheduled for later.");
    return StudyRounds::summary(reviewedCards(), done_) + u' ' + later;
  }
  const Server::Deck current = deck();
  std::optional<qint64> limit = current.new_cards_per_day;
  // The deck's own daily limit wins; only when the deck has none is the store's newPerDay used.
  if (!limit && store_) limit = store_->newPerDay();
  const int waiting = store_ ? store_->newWaiting(current) : 0;
  return deckNote(done_, reviewedCards(), done_, waiting, limit);
}

}  // namespace tessalo

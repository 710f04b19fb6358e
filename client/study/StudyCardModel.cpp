/*
 * Gives the study view what to draw for the session's current card: setSession connects changed to
 * refresh, which copies the current card into card_, and every getter derives its value from that
 * copy and the session. Picture, cloze and plain cards branch on note_type.
 */
#include "StudyCardModel.h"

#include "kit/CardText.h"
#include "MaskShape.h"

namespace tessalo {
namespace {

QVariantList variants(const QList<QRectF>& rects) {
  QVariantList list;
  for (const QRectF& rect : rects) list.append(rect);
  return list;
}

bool nonEmpty(const std::optional<QString>& text) { return text && !text->isEmpty(); }

}  // namespace

StudyCardModel::StudyCardModel(QObject* parent) : QObject(parent) {}

void StudyCardModel::setSession(StudySession* session) {
  if (session_ == session) return;
  if (session_) disconnect(session_, nullptr, this, nullptr);
  session_ = session;
  // Within this class, card_ is refreshed only on the session's changed signal, not by store
  // changes.
  if (session_) connect(session_, &StudySession::changed, this, &StudyCardModel::refresh);
  refresh();
}

void StudyCardModel::refresh() {
  card_ = session_ ? session_->currentCard() : std::nullopt;
  emit changed();
}

bool StudyCardModel::picture() const { return card_ && card_->note_type == QLatin1String("image_occlusion"); }

QString StudyCardModel::question() const { return card_ ? markedQuestion(*card_).value_or(QString()) : QString(); }

// Cloze cards get a smaller, less tightened question: 26 with -0.3 against 30 with -0.36.
int StudyCardModel::questionSize() const { return card_ && card_->note_type == QLatin1String("cloze") ? 26 : 30; }

double StudyCardModel::questionSpacing() const {
  return card_ && card_->note_type == QLatin1String("cloze") ? -0.3 : -0.36;
}

QString StudyCardModel::answer() const { return card_ ? markedAnswer(*card_) : QString(); }

QString StudyCardModel::emphasis() const {
  // No emphasis for cloze, picture or reversed cards; otherwise the front, or empty without one.
  if (!card_ || card_->note_type == QLatin1String("cloze") || picture() || card_->reversed.value_or(false)) return {};
  return card_->front.value_or(QString());
}

bool StudyCardModel::answerShown() const { return revealed() && !answer().isEmpty(); }

QString StudyCardModel::deckLine() const {
  // The deck name shows only when the session has a priority and a store that knows the deck.
  if (!card_ || !session_ || !session_->priority() || !session_->store()) return {};
  const auto deck = session_->store()->deck(card_->deck_id);
  return deck ? deck->name : QString();
}

QString StudyCardModel::deckLabel() const {
  const QString name = deckLine();
  return name.isEmpty() ? QString() : QStringLiteral("From ") + name;
}

QString StudyCardModel::pronunciation() const { return card_ ? card_->pronunciation.value_or(QString()) : QString(); }

bool StudyCardModel::pronunciationAbove() const {
  // card_ is set here, since an empty pronunciation without a card stops the check first.
  return !pronunciation().isEmpty() && card_->pronunciation_side == QStringLiteral("question");
}

bool StudyCardModel::pronunciationBelow() const {
  return !pronunciation().isEmpty() && revealed() && card_->pronunciation_side != QStringLiteral("question");
}

QUrl StudyCardModel::pictureUrl() const {
  if (!card_ || !session_ || !session_->store()) return {};
  return session_->store()->imageURL(*card_).value_or(QUrl());
}

bool StudyCardModel::pictureOnQuestion() const {
  // Image-occlusion cards are excluded from both picture flags; any image_side other than "back"
  // puts the picture on the question.
  return card_ && !picture() && card_->image_side != QStringLiteral("back") && !pictureUrl().isEmpty();
}

bool StudyCardModel::pictureOnAnswer() const {
  return card_ && !picture() && revealed() && card_->image_side == QStringLiteral("back") && !pictureUrl().isEmpty();
}

double StudyCardModel::pictureAspect() const { return MaskShape::aspect(card_ ? card_->image_ratio : std::nullopt); }

QVariantList StudyCardModel::askedBoxes() const {
  // The asked boxes hide only until the answer is revealed; the other boxes show on both sides.
  return card_ && !revealed() ? variants(MaskShape::boxes(*card_, true)) : QVariantList();
}

QVariantList StudyCardModel::otherBoxes() const {
  return card_ ? variants(MaskShape::boxes(*card_, false)) : QVariantList();
}

bool StudyCardModel::larkShown() const { return card_ && revealed() && card_->lark.has_value(); }

QString StudyCardModel::larkLine(const wire::Card::Lark& lark) {
  QStringList parts;
  if (nonEmpty(lark.link_label)) parts << *lark.link_label;
  if (nonEmpty(lark.link)) parts << *lark.link;
  // E.g. label "Source" and link "page 4" give "SOURCE PAGE 4"; an empty part is skipped, not left
  // as a double space.
  return parts.join(u' ').toUpper();
}

QString StudyCardModel::larkHeader() const { return card_ && card_->lark ? larkLine(*card_->lark) : QString(); }

QString StudyCardModel::larkCaption() const { return card_ && card_->lark ? card_->lark->caption : QString(); }

bool StudyCardModel::problemRow() const {
  return card_ && session_ && session_->store() && session_->store()->mode() == Store::Mode::paired;
}

// Fix boxes need the problem row (a paired store), a store that can fix, and a card with a note
// id.
bool StudyCardModel::fixBoxes() const { return problemRow() && session_->store()->canFix() && nonEmpty(card_->note_id); }

QString StudyCardModel::noteId() const { return card_ ? card_->note_id.value_or(QString()) : QString(); }

}  // namespace tessalo

/*
 * Backs the card editor for basic, cloze and picture cards. The kind and the text fields are plain
 * setters that each emit the one `changed` signal. loadIfNeeded copies an existing card from the
 * store once; save and deleteConfirmed write back through the store. Picture cards keep their
 * image and shapes in the owned OcclusionEditorModel, whose draft changes also emit `changed`.
 * Saving and deleting are refused while the store is signed in.
 */
#include "CardEditorModel.h"

#include <QDateTime>
#include <QUuid>

namespace tessalo {

namespace {

// Compared with a stored card's note_type when loading; any other type loads as basic.
const QString clozeType = QStringLiteral("cloze");
const QString pictureType = QStringLiteral("image_occlusion");

// Empty optional texts are stored as absent rather than as empty strings.
std::optional<QString> unlessEmpty(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

CardEditorModel::CardEditorModel(QObject* parent)
    : QObject(parent), nowMs([] { return QDateTime::currentMSecsSinceEpoch(); }), pictures_(new OcclusionEditorModel(nullptr, this)) {
  connect(pictures_, &OcclusionEditorModel::draftChanged, this, &CardEditorModel::changed);
}

void CardEditorModel::setStore(Store* store) {
  if (store_ == store) return;
  disconnect(modeWatch_);
  store_ = store;
  pictures_->setStore(store);
  // A mode change alters signedIn, canSave and syncedNotice, so it is passed on as `changed`.
  if (store_) modeWatch_ = connect(store_, &Store::modeChanged, this, &CardEditorModel::changed);
  emit changed();
}

void CardEditorModel::setDeckId(const QString& deckId) {
  if (deckId_ == deckId) return;
  deckId_ = deckId;
  emit changed();
}

void CardEditorModel::setCardId(const QString& cardId) {
  if (cardId_ == cardId) return;
  cardId_ = cardId;
  emit changed();
}

void CardEditorModel::setKindIndex(int kind) {
  // The kind cannot change once an existing card is loaded; out-of-range indexes and the current
  // kind are ignored.
  if (editing_ || kind < int(Kind::basic) || kind > int(Kind::picture) || kind == int(kind_)) return;
  if (kind_ == Kind::picture) pictures_->resetHistory();
  kind_ = Kind(kind);
  emit changed();
}

QVariantList CardEditorModel::kindOptions() {
  QVariantList options;
  int value = 0;
  // Values follow the list order: Basic 0, Cloze 1, Picture 2.
  for (const char* title : {"Basic", "Cloze", "Picture"}) {
    options.append(QVariantMap{{QStringLiteral("title"), QString::fromLatin1(title)}, {QStringLiteral("value"), value++}});
  }
  return options;
}

QString CardEditorModel::title() const { return editing_ ? QStringLiteral("Edit Card") : QStringLiteral("New Card"); }

void CardEditorModel::setField(QString& field, const QString& value) {
  if (field == value) return;
  field = value;
  emit changed();
}

void CardEditorModel::setFront(const QString& value) { setField(front_, value); }
void CardEditorModel::setBack(const QString& value) { setField(back_, value); }
void CardEditorModel::setText(const QString& value) { setField(text_, value); }
void CardEditorModel::setExtra(const QString& value) { setField(extra_, value); }
void CardEditorModel::setTags(const QString& value) { setField(tags_, value); }

void CardEditorModel::setConfirmingDelete(bool confirming) {
  if (confirmingDelete_ == confirming) return;
  confirmingDelete_ = confirming;
  emit changed();
}

void CardEditorModel::loadIfNeeded() {
  // Loads only once; a card id set later does not reload.
  if (loaded_) return;
  loaded_ = true;
  // If the store has no card with that id, editing_ stays empty and the sheet behaves as a new
  // card.
  if (store_ && !cardId_.isEmpty()) editing_ = store_->card(cardId_);
  if (editing_) {
    const Server::Card& card = *editing_;
    kind_ = card.note_type == pictureType ? Kind::picture : card.note_type == clozeType ? Kind::cloze : Kind::basic;
    front_ = card.front.value_or(QString());
    back_ = card.back.value_or(QString());
    text_ = card.text.value_or(QString());
    extra_ = card.extra.value_or(QString());
    tags_ = card.tags;
    // noteID_ is taken only for picture cards; a new picture keeps it empty.
    if (kind_ == Kind::picture) {
      noteID_ = card.note_id;
      pictures_->setDraft({card.media_id, card.image_ratio, card.shapes.value_or(QList<Server::Card::Shape>())});
    }
  }
  emit changed();
}

QList<quint16> CardEditorModel::ordinals() const {
  // Empty text short-circuits to no deletions without parsing.
  if (text_.isEmpty()) return {};
  const auto found = clozeOrdinals(text_.toStdString());
  return QList<quint16>(found.begin(), found.end());
}

bool CardEditorModel::isValid() const {
  switch (kind_) {
    case Kind::basic: return !front_.trimmed().isEmpty() && !back_.trimmed().isEmpty();
    case Kind::cloze: return !ordinals().isEmpty();
    case Kind::picture: {
      const OcclusionDraft& draft = pictures_->draft();
      // A picture card needs an image, its ratio and at least one shape.
      return draft.mediaID && draft.ratio && !draft.shapes.isEmpty();
    }
  }
  return false;
}

bool CardEditorModel::signedIn() const { return store_ && store_->mode() != Store::Mode::local; }

// Example: an edited cloze card with ordinal 2 whose text's ordinals no longer include 2 returns
// 2, which blocks saving. Text with no deletions at all returns nothing here, and isValid refuses
// it instead.
std::optional<qint64> CardEditorModel::lostOwnNumber() const {
  if (!editing_ || kind_ != Kind::cloze || text_.isEmpty()) return std::nullopt;
  const QList<quint16> numbers = ordinals();
  if (numbers.isEmpty() || numbers.contains(quint16(editing_->ordinal))) return std::nullopt;
  return editing_->ordinal;
}

bool CardEditorModel::canSave() const { return isValid() && !signedIn() && !lostOwnNumber(); }

QString CardEditorModel::syncedNotice() const {
  return signedIn() ? QStringLiteral("Cards in a synced collection are made on the web.") : QString();
}

QString CardEditorModel::clozeFooter() const {
  if (text_.isEmpty()) {
    return QStringLiteral("Type {{c1::like this}} around anything to hide. Several deletions in one sentence make several cards.");
  }
  if (const auto lost = lostOwnNumber()) {
    return QStringLiteral("This card hides deletion %1. Keep a {{c%1::\u2026}} in the text to save it.").arg(*lost);
  }
  // Reaching this point means the text is non-empty and the card's own deletion is kept.
  const qsizetype n = ordinals().size();
  if (n == 0) return QStringLiteral("No deletions yet, so there is no card to make. Wrap something in {{c1::\u2026}}.");
  if (n == 1) return QStringLiteral("One deletion, so one card.");
  // Every %1 receives the same count, so 3 gives "3 deletions, so 3 cards on 3 separate
  // schedules."
  return QStringLiteral("%1 deletions, so %1 cards on %1 separate schedules.").arg(n);
}

bool CardEditorModel::clozeFooterWarns() const {
  return !text_.isEmpty() && (ordinals().isEmpty() || lostOwnNumber().has_value());
}

QString CardEditorModel::deleteTitle() const {
  if (kind_ != Kind::picture) return QStringLiteral("Delete this card?");
  // Counts the ordinals of the draft's shapes; exactly 1 uses the singular title, and any other
  // count uses the "all N cards" form.
  const qsizetype n = Occlusion::ordinals(pictures_->draft().shapes).size();
  if (n == 1) return QStringLiteral("Delete this picture's card?");
  return QStringLiteral("Delete all %1 cards on this picture?").arg(n);
}

QString CardEditorModel::deleteButton() const {
  return kind_ == Kind::picture ? QStringLiteral("Delete Cards") : QStringLiteral("Delete Card");
}

bool CardEditorModel::save() {
  // The store and canSave are checked again, because a call can arrive after the button's state
  // went stale.
  if (!store_ || !canSave()) return false;
  const QString trimmedTags = tags_.trimmed();
  if (kind_ == Kind::picture) {
    const OcclusionDraft& draft = pictures_->draft();
    // isValid already required both; they are checked again before being dereferenced.
    if (!draft.mediaID || !draft.ratio) return false;
    // An edited picture stays in its own deck; a new one goes to the deck the sheet was opened
    // for.
    const QString deck = editing_ ? editing_->deck_id : deckId_;
    store_->saveOcclusion(deck, noteID_, *draft.mediaID, *draft.ratio, draft.shapes, unlessEmpty(extra_), trimmedTags);
  } else if (editing_) {
    saveChanged(trimmedTags);
  } else if (kind_ == Kind::cloze) {
    store_->saveCloze(deckId_, text_, unlessEmpty(extra_), trimmedTags);
  } else {
    Server::Card card;
    // A new basic card gets a lower-case UUID without braces and ordinal 0.
    card.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    card.deck_id = deckId_;
    card.ordinal = 0;
    card.note_type = QStringLiteral("basic");
    card.tags = trimmedTags;
    card.front = front_;
    card.back = back_;
    card.added_ms = nowMs();
    store_->saveCard(card);
  }
  // True means the save was handed to the store; the store's own result is not reported here, and
  // a card deleted meanwhile still returns true.
  return true;
}

void CardEditorModel::saveChanged(const QString& trimmedTags) {
  // The store's copy, not the one taken at opening: an answer given meanwhile stays, and a card
  // deleted meanwhile is not brought back.
  std::optional<Server::Card> current = store_->card(editing_->id);
  // A card deleted meanwhile is left deleted and nothing is saved.
  if (!current) return;
  const bool basic = kind_ == Kind::basic;
  // Basic cards keep front and back and clear text and extra; cloze cards do the reverse.
  current->front = basic ? std::optional(front_) : std::nullopt;
  current->back = basic ? std::optional(back_) : std::nullopt;
  current->text = basic ? std::nullopt : std::optional(text_);
  current->extra = basic ? std::nullopt : unlessEmpty(extra_);
  current->tags = trimmedTags;
  store_->saveCard(*current);
}

void CardEditorModel::deleteConfirmed() {
  // The confirmation closes even when the delete is then refused.
  setConfirmingDelete(false);
  if (!store_ || signedIn()) return;
  // A picture with a note id deletes the whole note; an edited picture without one falls through
  // and deletes only its own card.
  if (kind_ == Kind::picture && noteID_) {
    store_->deleteNote(*noteID_);
  } else if (editing_) {
    store_->deleteCard(editing_->id);
  }
}

}  // namespace tessalo

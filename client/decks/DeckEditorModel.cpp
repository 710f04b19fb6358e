/*
 * Holds the deck editor form's state: editing_ is the deck being edited, or nothing for a new
 * deck, and load copies its name and language into the fields, preferring the store's current copy
 * of it. The language picker is built from voice groups computed on first read and replaced once
 * the speech service lists its voices; entries and languageIndex are derived from those groups and
 * the current language on each read. save hands the fields to the store as an update or as an add.
 */
#include "DeckEditorModel.h"

#include "foundation/LocaleText.h"

#include <QVariantMap>

namespace tessalo {

namespace {

QVariantMap entry(const QString& code, const QString& name, bool header = false) {
  return {{QStringLiteral("code"), code}, {QStringLiteral("name"), name}, {QStringLiteral("header"), header}};
}

}  // namespace

DeckEditorModel::DeckEditorModel(QObject* parent) : QObject(parent) {}

// Reloading after the store changes lets the fields pick up that store's copy of the deck being
// edited.
void DeckEditorModel::setStore(Store* store) {
  if (store_ == store) return;
  store_ = store;
  load();
  emit storeChanged();
  emit changed();
}

void DeckEditorModel::setDeckId(const QString& id) {
  if (deckId() == id) return;
  if (id.isEmpty()) {
    setEditing(std::nullopt);
    return;
  }
  const auto found = store_ ? store_->deck(id) : std::nullopt;
  // An id the store does not know still starts an edit, of a deck with that id and an empty name,
  // so save later calls updateDeck for it rather than addDeck.
  setEditing(found.value_or(Server::Deck{id, QString(), {}, {}, {}, {}, {}}));
}

void DeckEditorModel::setEditing(const std::optional<Server::Deck>& deck) {
  editing_ = deck;
  load();
  emit changed();
}

void DeckEditorModel::load() {
  // With no deck being edited the fields keep whatever the user has typed.
  if (!editing_) return;
  const auto fresh = store_ ? store_->deck(editing_->id) : std::nullopt;
  // The store's copy wins; the deck passed in is used only when the store has none.
  const Server::Deck& deck = fresh ? *fresh : *editing_;
  name_ = deck.name;
  language_ = deck.language.value_or(QString());
}

void DeckEditorModel::setName(const QString& name) {
  if (name_ == name) return;
  name_ = name;
  emit changed();
}

void DeckEditorModel::setLanguage(const QString& language) {
  if (language_ == language) return;
  language_ = language;
  emit changed();
}

void DeckEditorModel::useVoices(const SpeechVoices& voices) {
  groups_ = SpeechLanguage::groups(voices, LocaleText::userLocale());
  emit changed();
}

const QList<SpeechLanguage::Group>& DeckEditorModel::groups() const {
  if (!groups_) {
    const SpeechVoices& voices = SpeechVoices::system();
    groups_ = SpeechLanguage::groups(voices, LocaleText::userLocale());
    // Until the speech service has listed its voices the picker offers "None" and the deck's own
    // language, and the form is not held up.
    if (!voices.known()) {
      // The cast lets this const getter arrange for useVoices to run later, which replaces the
      // groups and emits changed so the picker is rebuilt.
      voices.whenKnown(this, [self = const_cast<DeckEditorModel*>(this)] { self->useVoices(SpeechVoices::system()); });
    }
  }
  return *groups_;
}

QVariantList DeckEditorModel::entries() const {
  QVariantList list{entry(QString(), QStringLiteral("None"))};
  bool voiced = false;
  for (const auto& group : groups()) {
    // voiced becomes true when any group offers the exact current code; only then is the extra
    // entry for the deck's own language left out.
    for (const auto& choice : group.choices) voiced |= choice.code == language_;
  }
  if (!language_.isEmpty() && !voiced) {
    // The extra entry names the language in the user's locale, and shows the raw code when no name
    // is known for it.
    list.append(entry(language_, LocaleText::languageName(language_, LocaleText::userLocale()).value_or(language_)));
  }
  for (const auto& group : groups()) {
    list.append(entry(QString(), group.name, true));
    for (const auto& choice : group.choices) list.append(entry(choice.code, choice.name));
  }
  return list;
}

int DeckEditorModel::languageIndex() const {
  const QVariantList list = entries();
  for (int i = 0; i < list.size(); ++i) {
    const QVariantMap item = list[i].toMap();
    // Headers are skipped so their empty code cannot match; an empty language matches "None" at
    // index 0, which is also the result when nothing matches.
    if (!item.value(QStringLiteral("header")).toBool() && item.value(QStringLiteral("code")).toString() == language_) return i;
  }
  return 0;
}

void DeckEditorModel::acceptPlaceholder() {
  if (name_.isEmpty()) setName(placeholder());
}

bool DeckEditorModel::save() {
  if (!valid()) return false;
  // Without a store there is nothing to write, yet the sheet is still told to close.
  if (!store_) return true;
  // An empty language is sent as no language at all.
  const std::optional<QString> language = language_.isEmpty() ? std::nullopt : std::optional<QString>(language_);
  if (editing_) {
    store_->updateDeck(editing_->id, name_, language);
  } else {
    store_->addDeck(name_, language);
  }
  return true;
}

}  // namespace tessalo

// The deck editor's form: a new deck, or the name and speech language of an existing one. The
// languages offered are read from the installed voices once, when the form is built, or when the
// speech service has listed them; a deck whose language has no voice keeps it as an extra entry.
#pragma once

#include "speech/SpeechLanguage.h"
#include "store/Store.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class DeckEditorModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY storeChanged)
  // Empty for a new deck.
  Q_PROPERTY(QString deckId READ deckId WRITE setDeckId NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  // Empty stands for "None".
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
  Q_PROPERTY(bool valid READ valid NOTIFY changed)
  // The picker's entries, each {code, name, header}: "None", the deck's language without a
  // voice, then per language a header and its choices.
  Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
  Q_PROPERTY(int languageIndex READ languageIndex NOTIFY changed)
  Q_PROPERTY(QString placeholder READ placeholder CONSTANT)

 public:
  explicit DeckEditorModel(QObject* parent = nullptr);

  Store* store() const { return store_; }
  void setStore(Store* store);
  QString deckId() const { return editing_ ? editing_->id : QString(); }
  void setDeckId(const QString& id);
  // The deck the caller passed, for when the store no longer has it.
  void setEditing(const std::optional<Server::Deck>& deck);

  QString title() const { return editing_ ? QStringLiteral("Edit Deck") : QStringLiteral("New Deck"); }
  QString confirmText() const { return editing_ ? QStringLiteral("Save") : QStringLiteral("Create"); }
  QString name() const { return name_; }
  void setName(const QString& name);
  QString language() const { return language_; }
  void setLanguage(const QString& language);
  bool valid() const { return !name_.trimmed().isEmpty(); }
  QVariantList entries() const;
  int languageIndex() const;
  static QString placeholder() { return QStringLiteral("Spanish"); }

  // The languages offered come from these voices from now on (tests give their own).
  void useVoices(const SpeechVoices& voices);

  // Takes the placeholder into an empty name.
  Q_INVOKABLE void acceptPlaceholder();
  // Hands the values to the store unless the name is blank; true when the sheet should close.
  Q_INVOKABLE bool save();

 signals:
  void storeChanged();
  void changed();

 private:
  void load();
  const QList<SpeechLanguage::Group>& groups() const;

  QPointer<Store> store_;
  std::optional<Server::Deck> editing_;
  QString name_;
  QString language_;
  mutable std::optional<QList<SpeechLanguage::Group>> groups_;
};

}  // namespace tessalo

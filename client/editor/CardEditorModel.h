// The card editor sheet: makes a card in a deck or changes one, of three kinds (basic, cloze,
// picture). Holds the user's input, copies the card being changed once, decides validity, the
// cloze footer, the delete confirmation's words, and hands the input to the store on Save or
// Delete. Its picture-box editor holds the picture card's draft.
#pragma once

#include "OcclusionEditorModel.h"
#include "store/Store.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tessalo {

class CardEditorModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY changed)
  Q_PROPERTY(QString deckId READ deckId WRITE setDeckId NOTIFY changed)
  // Empty for a new card.
  Q_PROPERTY(QString cardId READ cardId WRITE setCardId NOTIFY changed)
  Q_PROPERTY(tessalo::OcclusionEditorModel* pictures READ pictures CONSTANT)
  Q_PROPERTY(int kind READ kindIndex WRITE setKindIndex NOTIFY changed)
  Q_PROPERTY(QVariantList kindOptions READ kindOptions CONSTANT)
  Q_PROPERTY(bool isNew READ isNew NOTIFY changed)
  Q_PROPERTY(bool picture READ picture NOTIFY changed)
  Q_PROPERTY(bool cloze READ cloze NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString front READ front WRITE setFront NOTIFY changed)
  Q_PROPERTY(QString back READ back WRITE setBack NOTIFY changed)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
  Q_PROPERTY(QString extra READ extra WRITE setExtra NOTIFY changed)
  Q_PROPERTY(QString tags READ tags WRITE setTags NOTIFY changed)
  Q_PROPERTY(bool isValid READ isValid NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
  Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
  Q_PROPERTY(QString syncedNotice READ syncedNotice NOTIFY changed)
  Q_PROPERTY(QString clozeFooter READ clozeFooter NOTIFY changed)
  Q_PROPERTY(bool clozeFooterWarns READ clozeFooterWarns NOTIFY changed)
  Q_PROPERTY(bool confirmingDelete READ confirmingDelete WRITE setConfirmingDelete NOTIFY changed)
  Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY changed)
  Q_PROPERTY(QString deleteButton READ deleteButton NOTIFY changed)
  Q_PROPERTY(int minimumWidth READ minimumWidth NOTIFY changed)
  Q_PROPERTY(int minimumHeight READ minimumHeight NOTIFY changed)

 public:
  enum class Kind { basic, cloze, picture };

  explicit CardEditorModel(QObject* parent = nullptr);

  Store* store() const { return store_; }
  void setStore(Store* store);
  QString deckId() const { return deckId_; }
  void setDeckId(const QString& deckId);
  QString cardId() const { return cardId_; }
  void setCardId(const QString& cardId);
  OcclusionEditorModel* pictures() const { return pictures_; }
  // The moment Save stamps on a new basic card, in ms since 1970; tests set it.
  std::function<qint64()> nowMs;

  Kind kind() const { return kind_; }
  int kindIndex() const { return int(kind_); }
  // A changed card keeps its kind.
  void setKindIndex(int kind);
  // The type picker's segments: {title, value} in the order of `Kind`.
  static QVariantList kindOptions();
  bool isNew() const { return !editing_; }
  bool picture() const { return kind_ == Kind::picture; }
  bool cloze() const { return kind_ == Kind::cloze; }
  QString title() const;
  QString front() const { return front_; }
  void setFront(const QString& value);
  QString back() const { return back_; }
  void setBack(const QString& value);
  QString text() const { return text_; }
  void setText(const QString& value);
  QString extra() const { return extra_; }
  void setExtra(const QString& value);
  QString tags() const { return tags_; }
  void setTags(const QString& value);

  // The distinct cloze numbers of the text, ascending.
  QList<quint16> ordinals() const;
  bool isValid() const;
  // Valid, in a collection kept on this computer, and a changed cloze card still asks its number.
  bool canSave() const;
  bool canDelete() const { return !signedIn(); }
  QString syncedNotice() const;
  QString clozeFooter() const;
  bool clozeFooterWarns() const;
  bool confirmingDelete() const { return confirmingDelete_; }
  void setConfirmingDelete(bool confirming);
  QString deleteTitle() const;
  QString deleteButton() const;
  int minimumWidth() const { return picture() ? 620 : 460; }
  int minimumHeight() const { return picture() ? 680 : 420; }

  // Copies the card being changed into the input, once.
  Q_INVOKABLE void loadIfNeeded();
  // Hands the input to the store; whether the sheet closes.
  Q_INVOKABLE bool save();
  // The destructive answer of the delete confirmation; the sheet then closes.
  Q_INVOKABLE void deleteConfirmed();

 signals:
  void changed();

 private:
  bool signedIn() const;
  // The cloze number a changed cloze card asks, when its text no longer holds it.
  std::optional<qint64> lostOwnNumber() const;
  void setField(QString& field, const QString& value);
  void saveChanged(const QString& trimmedTags);

  QPointer<Store> store_;
  QString deckId_;
  QString cardId_;
  OcclusionEditorModel* pictures_;
  std::optional<Server::Card> editing_;
  Kind kind_ = Kind::basic;
  QString front_;
  QString back_;
  QString text_;
  QString extra_;
  QString tags_;
  std::optional<QString> noteID_;
  bool loaded_ = false;
  bool confirmingDelete_ = false;
  QMetaObject::Connection modeWatch_;
};

}  // namespace tessalo

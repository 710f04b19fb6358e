// One deck's page: its heading, facts line, Study button, the More menu's entries, the delete
// confirmation's texts, the empty state and the web link. The deck is looked up in the store by
// id at each refresh and falls back to the deck the page was opened with. The web link reads the
// keychain, which may be slow, so it is read when the page is built and when the mode changes.
#pragma once

#include "DeckCardListModel.h"
#include "StoreWatch.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class DeckPageModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(QString deckId READ deckId WRITE setDeckId NOTIFY deckIdChanged)
  // Set by the stack while it exports this deck.
  Q_PROPERTY(bool exporting READ exporting WRITE setExporting NOTIFY changed)
  Q_PROPERTY(tessalo::DeckCardListModel* cards READ cards CONSTANT)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString language READ language NOTIFY changed)
  Q_PROPERTY(bool local READ local NOTIFY changed)
  Q_PROPERTY(QString cardsText READ cardsText NOTIFY changed)
  Q_PROPERTY(QString dueText READ dueText NOTIFY changed)
  Q_PROPERTY(bool dueLit READ dueLit NOTIFY changed)
  Q_PROPERTY(QString readIn READ readIn NOTIFY changed)
  Q_PROPERTY(QString factsName READ factsName NOTIFY changed)
  Q_PROPERTY(QString exportingText READ exportingText NOTIFY changed)
  Q_PROPERTY(QString studyText READ studyText NOTIFY changed)
  Q_PROPERTY(bool studyEnabled READ studyEnabled NOTIFY changed)
  Q_PROPERTY(bool historyNoteShown READ historyNoteShown NOTIFY changed)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
  Q_PROPERTY(QUrl webUrl READ webUrl NOTIFY changed)
  Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY changed)
  Q_PROPERTY(QString deleteButton READ deleteButton NOTIFY changed)
  Q_PROPERTY(QString deleteMessage READ deleteMessage CONSTANT)

 public:
  explicit DeckPageModel(QObject* parent = nullptr);

  Store* store() const { return watch_.store(); }
  void setStore(Store* store);
  bool active() const { return watch_.active(); }
  void setActive(bool active);
  QString deckId() const { return opened_.id; }
  void setDeckId(const QString& id);
  bool exporting() const { return exporting_; }
  void setExporting(bool exporting);
  DeckCardListModel* cards() { return &cards_; }

  // The store's deck of that id, else the deck the page was opened with.
  Server::Deck currentDeck() const;

  QString name() const { return name_; }
  QString language() const { return language_; }
  bool local() const { return local_; }
  QString cardsText() const { return cardsText_; }
  QString dueText() const { return dueText_; }
  bool dueLit() const { return due_ > 0; }
  QString readIn() const { return readIn_; }
  // The facts line as one sentence for assistive technology.
  QString factsName() const;
  QString exportingText() const { return exporting_ ? QStringLiteral("Exporting ") + name_ + QStringLiteral("\u2026") : QString(); }
  QString studyText() const { return due_ > 0 ? QStringLiteral("Study") : QStringLiteral("Nothing Due"); }
  bool studyEnabled() const { return due_ > 0 && !bringingHistory_; }
  bool historyNoteShown() const { return bringingHistory_; }
  bool empty() const { return cardCount_ == 0; }
  QString emptyText() const;
  QUrl webUrl() const { return local_ ? QUrl() : webUrl_; }
  QString deleteTitle() const { return QStringLiteral("Delete ") + name_ + u'?'; }
  QString deleteButton() const;
  static QString deleteMessage();

  // Removes the deck and its cards; the page leaves whether or not the save succeeded.
  Q_INVOKABLE void deleteDeck();

 signals:
  void storeChanged();
  void activeChanged();
  void deckIdChanged();
  void changed();

 private:
  void refresh();
  void readWebUrl();

  StoreWatch watch_;
  DeckCardListModel cards_;
  Server::Deck opened_;
  bool exporting_ = false;
  QString name_;
  QString language_;
  bool local_ = true;
  int cardCount_ = 0;
  int due_ = 0;
  QString cardsText_;
  QString dueText_;
  QString readIn_;
  bool bringingHistory_ = false;
  QUrl webUrl_;
};

}  // namespace tessalo

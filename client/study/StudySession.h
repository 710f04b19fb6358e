// The study session screen's state and logic: the queue taken once, the engine asked for the next
// step after every answer, the card shown, its answer revealed, each rating recorded, rounds of
// missed cards announced, and the end note. The screen draws only what is here.
#pragma once

#include "speech/SideSpeaker.h"
#include "store/Store.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace tessalo {

// What a session uses but does not own, so tests give it their own clocks, speaker and settings.
struct StudyServices {
  std::function<qint64()> nowMs;       // milliseconds since 1970: the session's start
  std::function<qint64()> monotonicMs; // how long a card was on screen, unmoved by clock changes
  SideSpeaker* speaker = nullptr;      // none: silent
  QSettings* settings = nullptr;       // none: the application's
  FlightRecorder* recorder = nullptr;  // none: the application's

  static StudyServices standard();
};

class StudySession : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY changed)
  Q_PROPERTY(QString deckId READ deckId WRITE setDeckId NOTIFY changed)
  Q_PROPERTY(QStringList priorityDeckIds READ priorityDeckIds WRITE setPriorityDeckIds NOTIFY changed)
  Q_PROPERTY(QString display READ display NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subject READ subject NOTIFY changed)
  Q_PROPERTY(int round READ round NOTIFY changed)
  Q_PROPERTY(int left READ left NOTIFY changed)
  Q_PROPERTY(int done READ done NOTIFY changed)
  Q_PROPERTY(int missed READ missed NOTIFY changed)
  Q_PROPERTY(QString currentCardId READ currentCardId NOTIFY changed)
  Q_PROPERTY(bool revealed READ revealed NOTIFY changed)
  Q_PROPERTY(bool fixing READ fixing WRITE setFixing NOTIFY changed)
  Q_PROPERTY(bool guideShown READ guideShown WRITE setGuideShown NOTIFY changed)
  Q_PROPERTY(bool canReveal READ canReveal NOTIFY changed)
  Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)
  Q_PROPERTY(bool canRate READ canRate NOTIFY changed)
  Q_PROPERTY(QVariantList keys READ keys NOTIFY changed)
  Q_PROPERTY(QString notSaved READ notSaved NOTIFY changed)
  Q_PROPERTY(QString betweenTitle READ betweenTitle NOTIFY changed)
  Q_PROPERTY(QString betweenLine READ betweenLine NOTIFY changed)
  Q_PROPERTY(QString endTitle READ endTitle NOTIFY changed)
  Q_PROPERTY(QString endNote READ endNote NOTIFY changed)
  Q_PROPERTY(QString endButton READ endButton NOTIFY changed)
  Q_PROPERTY(bool readAloud READ readAloud WRITE setReadAloud NOTIFY readAloudChanged)
  Q_PROPERTY(bool priority READ priority NOTIFY changed)

 public:
  static constexpr const char* readAloudKey = "studyReadAloud";

  explicit StudySession(QObject* parent = nullptr);
  StudySession(StudyServices services, QObject* parent = nullptr);
  ~StudySession() override;

  Store* store() const { return store_; }
  void setStore(Store* store);
  QString deckId() const { return deckId_; }
  void setDeckId(const QString& id);
  QStringList priorityDeckIds() const { return priorityIds_; }
  void setPriorityDeckIds(const QStringList& ids);

  // "card", "between" or "end".
  QString display() const;
  QString title() const;
  QString subject() const;
  QList<Server::Deck> liveDecks() const;
  Server::Deck deck() const;
  bool priority() const { return !priorityIds_.isEmpty(); }
  int round() const { return static_cast<int>(round_); }
  int left() const;
  int done() const { return done_; }
  int missed() const;
  QString currentCardId() const;
  std::optional<Server::Card> currentCard() const;
  const std::optional<CardStatus>& current() const { return current_; }
  const std::optional<SessionStep>& step() const { return step_; }
  const std::vector<StudyCard>& first() const { return first_; }
  const std::vector<SessionAnswer>& answers() const { return answers_; }
  bool revealed() const { return revealed_; }
  bool fixing() const { return fixing_; }
  void setFixing(bool fixing);
  bool guideShown() const { return guideShown_; }
  void setGuideShown(bool shown);
  // Opens the pronunciation guide of the current card and notes it.
  Q_INVOKABLE void openGuide();
  bool canReveal() const { return display() == QLatin1String("card") && !revealed_ && !fixing_; }
  bool canContinue() const { return between_.has_value() && !fixing_; }
  bool canRate() const { return display() == QLatin1String("card") && revealed_ && !fixing_; }
  // The four rating keys: rating, title, interval and the accessible name.
  QVariantList keys() const;
  QString notSaved() const { return notSaved_.value_or(QString()); }
  QString betweenTitle() const;
  QString betweenLine() const;
  QString endTitle() const;
  QString endNote() const;
  QString endButton() const;
  bool readAloud() const;
  void setReadAloud(bool on);

  Q_INVOKABLE void start();
  void advance();
  void show(const SessionStep& step);
  Q_INVOKABLE void reveal();
  Q_INVOKABLE void record(int rating);
  Q_INVOKABLE void continueRound();
  Q_INVOKABLE void finish();
  // The screen went away: speech stops and the session's end is recorded, once; a screen closed
  // without Done leaves as Done does.
  Q_INVOKABLE void disappear();
  void speakCurrentSide();
  SideSpeaker* speaker() const { return services_.speaker; }
  // The plain text of the card's side in view; none when its `speak_side` is the other side or
  // the side has no text.
  std::optional<QString> currentWords(const Server::Card& card) const;
  // The language the current card is read in: its own deck's in a mixed session.
  std::optional<QString> language() const;
  // Reads the words of the card's side in view, with the word's recording where it has one.
  void say(const Server::Card& card, const QString& words);

  // The message under a card whose answer was refused, from the store's save error.
  static QString refusedMessage(const std::optional<QString>& saveError);
  // The one-deck end note for its numbers; a negative limit counts as 0.
  static QString deckNote(int done, qint64 reviewed, int answers, int waiting, std::optional<qint64> limit);

 signals:
  void changed();
  void readAloudChanged();
  void closeRequested();

 private:
  void note(const QString& kind, const QString& detail);
  // The store's save error as the note under the cards, once an answer was accepted: a refusal
  // of an earlier answer is not about the one just accepted.
  void followSaveError();
  QSettings& settings() const;
  qint64 reviewedCards() const;

  StudyServices services_;
  QPointer<Store> store_;
  QString deckId_;
  QStringList priorityIds_;

  std::vector<StudyCard> first_;
  QHash<QString, CardStatus> firstStatus_;
  std::vector<SessionAnswer> answers_;
  qint64 startedMs_ = 0;
  std::optional<SessionStep> step_;
  quint32 round_ = 1;
  std::optional<SessionStep> between_;
  std::optional<CardStatus> current_;
  bool revealed_ = false;
  qint64 shownAt_ = 0;
  int done_ = 0;
  std::optional<QString> notSaved_;
  bool fixing_ = false;
  bool guideShown_ = false;
  bool followsSaveError_ = false;
  void leave();
  bool finished_ = false;
  bool gone_ = false;
  SideSpeaker silent_;
};

}  // namespace tessalo

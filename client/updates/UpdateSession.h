// One update conversation as the update window draws it: the stage, the versions, the release
// notes, the progress, and the seven actions its buttons call. The update driver is its only
// writer and installs the actions; value setters notify only on a change (`received` on every
// advance). Main thread only.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tessalo {

class UpdateSession : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The update driver owns the session")
  Q_PROPERTY(Stage stage READ stage NOTIFY stageChanged)
  Q_PROPERTY(QString failureText READ failureText NOTIFY stageChanged)
  Q_PROPERTY(QString offered READ offered NOTIFY offeredChanged)
  Q_PROPERTY(QString current READ current NOTIFY currentChanged)
  Q_PROPERTY(QUrl notesURL READ notesURLValue NOTIFY notesURLChanged)
  Q_PROPERTY(bool notesFailed READ notesFailed NOTIFY notesFailedChanged)
  Q_PROPERTY(bool informational READ informational NOTIFY informationalChanged)
  Q_PROPERTY(bool critical READ critical NOTIFY criticalChanged)

 public:
  enum class Stage { checking, found, downloading, extracting, ready, installing, upToDate, failed };
  Q_ENUM(Stage)
  using Action = std::function<void()>;

  explicit UpdateSession(QString current, QObject* parent = nullptr);

  Stage stage() const { return stage_; }
  // The failure sentence while the stage is failed; empty otherwise.
  QString failureText() const { return failureText_; }
  void setStage(Stage stage, const QString& failureText = {});
  QString offered() const { return offered_; }
  void setOffered(const QString& value);
  QString current() const { return current_; }
  void setCurrent(const QString& value);
  std::optional<QDateTime> released() const { return released_; }
  void setReleased(std::optional<QDateTime> value);
  std::optional<QByteArray> notesData() const { return notesData_; }
  void setNotesData(std::optional<QByteArray> value);
  std::optional<QString> notesEncoding() const { return notesEncoding_; }
  void setNotesEncoding(std::optional<QString> value);
  std::optional<QUrl> notesBaseURL() const { return notesBaseURL_; }
  void setNotesBaseURL(std::optional<QUrl> value);
  std::optional<QUrl> notesURL() const { return notesURL_; }
  QUrl notesURLValue() const { return notesURL_.value_or(QUrl()); }
  void setNotesURL(std::optional<QUrl> value);
  bool notesFailed() const { return notesFailed_; }
  void setNotesFailed(bool value);
  quint64 received() const { return received_; }
  void setReceived(quint64 value);
  quint64 expected() const { return expected_; }
  void setExpected(quint64 value);
  double extraction() const { return extraction_; }
  void setExtraction(double value);
  bool informational() const { return informational_; }
  void setInformational(bool value);
  bool critical() const { return critical_; }
  void setCritical(bool value);

  Action onInstall = [] {};
  Action onLater = [] {};
  Action onSkip = [] {};
  Action onCancel = [] {};
  Action onClose = [] {};
  Action onRetry = [] {};
  Action onLearnMore = [] {};

  // The share of the work to draw: the download's in downloading with a known length (at most
  // 1), the unpacking's in extracting once it has begun; absent means an unknown amount.
  std::optional<double> fraction() const;
  // Closing the window: cancel while checking or downloading, later when offered or ready,
  // close when up to date or failed, nothing while unpacking or installing.
  Q_INVOKABLE void requestClose();

 signals:
  void stageChanged();
  void offeredChanged();
  void currentChanged();
  void releasedChanged();
  void notesChanged();  // data, encoding or base
  void notesURLChanged();
  void notesFailedChanged();
  void progressChanged();  // received, expected or extraction
  void informationalChanged();
  void criticalChanged();

 private:
  Stage stage_ = Stage::checking;
  QString failureText_;
  QString offered_;
  QString current_;
  std::optional<QDateTime> released_;
  std::optional<QByteArray> notesData_;
  std::optional<QString> notesEncoding_;
  std::optional<QUrl> notesBaseURL_;
  std::optional<QUrl> notesURL_;
  bool notesFailed_ = false;
  quint64 received_ = 0;
  quint64 expected_ = 0;
  double extraction_ = 0;
  bool informational_ = false;
  bool critical_ = false;
};

}  // namespace tessalo

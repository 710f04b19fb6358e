// The account-creation sheet: a sign-up start fetched from the service on opening, then one
// creation request per start, sent through the store no earlier than the service's wait after the
// start arrived. Main thread only.
//
// A start is spent by the attempt that takes it: presses during the wait or the request are
// merged into that attempt, and after a failure the button waits for a fresh start. Closing the
// sheet during the wait abandons the attempt before anything is sent.
#pragma once

#include "AccountFormModel.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace tessalo {

class CreateAccountModel : public AccountFormModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool fetching READ fetching NOTIFY changed)
  Q_PROPERTY(QString siteNote READ siteNote NOTIFY storeChanged)

 public:
  explicit CreateAccountModel(QObject* parent = nullptr);

  bool canSubmit() const override;
  QString buttonTitle() const override;
  QString error() const override;
  bool fetching() const { return fetching_; }
  QString siteNote() const;
  bool waiting() const { return waiting_; }
  bool hasStart() const { return start_.has_value(); }
  const std::optional<QString>& startError() const { return startError_; }

  // Opening the sheet also asks for a start.
  void open() override;
  void close() override;
  void attempt() override;
  QCoro::Task<void> fetchStart();

  // Seconds to wait before sending: the service's wait plus 0.3 less the time since the start
  // arrived; 0 when that is negative or not a number.
  static double delaySeconds(double wait, double elapsedSeconds);
  // Characters as the user sees them.
  static qsizetype characters(const QString& text);

  static constexpr int shortestPassword = 8;

  // A monotonic clock in milliseconds; tests set their own.
  std::function<qint64()> monotonicMs;
  // The delay of the last attempt, in seconds.
  double lastDelay = 0;

 private:
  struct Start {
    QString token;
    qint64 atMs = 0;  // monotonic
    double wait = 0;
  };

  QCoro::Task<void> run(Start start);

  std::optional<Start> start_;
  std::optional<QString> startError_;
  bool fetching_ = false;
  bool waiting_ = false;
  bool running_ = false;
  quint64 fetches_ = 0;
};

}  // namespace tessalo

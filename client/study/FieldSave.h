// The saves of one field of one note. At most one request is in flight: a PATCH that may already
// have reached the service is never abandoned, since an older request landing after a newer one
// would win. Text typed meanwhile waits for that answer, then for its own pause, and then goes.
// Held by a shared pointer that the sending task also holds, so a save outlives the boxes that
// started it.
#pragma once

#include "store/Store.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace tessalo {

class FieldSave : public std::enable_shared_from_this<FieldSave> {
 public:
  FieldSave(Store* store, QString noteId, QString key, int pauseMs);

  const QString& noteId() const { return noteId_; }
  const QString& key() const { return key_; }
  // A new text: the pause starts again.
  void edit(const QString& text);
  // The pause, if one runs, ends now.
  void flush();
  // Waiting for its pause, for an earlier answer, or for its own.
  bool busy() const { return waiting_ || sending_ || queued_.has_value(); }
  // The failure text of the latest save, until a later one succeeds.
  const std::optional<QString>& failure() const { return failure_; }
  bool saved() const { return saved_; }
  // When the latest save finished, in the order of all saves; 0 before the first.
  quint64 finishedAt() const { return finishedAt_; }
  // Told of every change; cleared when the boxes go.
  std::function<void()> changed;

 private:
  static QCoro::Task<void> sendQueued(std::shared_ptr<FieldSave> self);
  void pauseEnded();
  void notify() const;

  QPointer<Store> store_;
  QString noteId_;
  QString key_;
  QTimer pause_;
  bool waiting_ = false;
  bool sending_ = false;
  std::optional<QString> queued_;
  std::optional<QString> failure_;
  bool saved_ = false;
  quint64 finishedAt_ = 0;
};

}  // namespace tessalo

/*
 * Sends one field's text after a typing pause: edit queues the latest text and restarts the
 * single-shot timer, pauseEnded starts sendQueued unless a send is running, and the send loop
 * picks up text queued meanwhile. The task holds a shared pointer to the save, so the save lives
 * until the loop exits.
 */
#include "FieldSave.h"

namespace tessalo {
namespace {

// Shared by all saves, so finishedAt orders finishes across fields: a higher number finished
// later.
quint64 finishedSaves = 0;

}  // namespace

FieldSave::FieldSave(Store* store, QString noteId, QString key, int pauseMs)
    : store_(store), noteId_(std::move(noteId)), key_(std::move(key)) {
  pause_.setSingleShot(true);
  pause_.setInterval(pauseMs);
  QObject::connect(&pause_, &QTimer::timeout, &pause_, [this] { pauseEnded(); });
}

void FieldSave::edit(const QString& text) {
  queued_ = text;
  waiting_ = true;
  pause_.start();
  notify();
}

void FieldSave::flush() {
  if (!waiting_) return;
  pause_.stop();
  pauseEnded();
}

void FieldSave::pauseEnded() {
  waiting_ = false;
  // A send under way takes the new text when its answer is in.
  if (sending_) return;
  sendQueued(shared_from_this());
}

QCoro::Task<void> FieldSave::sendQueued(std::shared_ptr<FieldSave> self) {
  // Ends when nothing is queued, when a new pause runs (its end sends again), or when the store is
  // gone.
  while (self->queued_ && !self->waiting_ && self->store_) {
    const QString text = *std::exchange(self->queued_, std::nullopt);
    self->sending_ = true;
    self->notify();
    std::optional<QString> failure;
    try {
      auto fixing = self->store_->fix(self->noteId_, self->key_, text);
      co_await std::move(fixing);
    } catch (const std::exception& error) {
      failure = Store::describe(error);
    }
    self->sending_ = false;
    // A text typed meanwhile supersedes this result.
    if (!self->queued_) {
      self->failure_ = failure;
      self->saved_ = !failure;
      self->finishedAt_ = ++finishedSaves;
    }
  }
  if (!self->store_) self->queued_.reset();
  self->notify();
}

void FieldSave::notify() const {
  if (changed) changed();
}

}  // namespace tessalo

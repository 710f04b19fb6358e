/*
 * Sends one report: setRow copies the row's store and card, send marks the sheet busy and starts
 * run with the trimmed message, and run hands the store's record to the row, then clears sending
 * or sets the failure text.
 */
#include "ReportSheetModel.h"

namespace tessalo {

ReportSheetModel::ReportSheetModel(QObject* parent) : QObject(parent) {}

void ReportSheetModel::setRow(ReportRowModel* row) {
  if (row_ == row) return;
  row_ = row;
  store_ = row ? row->store() : nullptr;
  // Copied, so the report stays about this card if the row moves on.
  card_ = row ? row->card() : std::nullopt;
  emit changed();
}

QString ReportSheetModel::cardText() const {
  if (!card_) return {};
  return card_->front.value_or(card_->text.value_or(QString()));
}

void ReportSheetModel::setMessage(const QString& message) {
  if (message_ == message) return;
  message_ = message;
  emit changed();
}

void ReportSheetModel::send() {
  if (!canSend() || !store_) return;
  sending_ = true;
  error_.clear();
  emit changed();
  run(message_.trimmed());
}

QCoro::Task<void> ReportSheetModel::run(QString message) {
  QPointer<ReportSheetModel> self(this);
  QPointer<ReportRowModel> row(row_);
  const Server::Card card = *card_;
  try {
    auto reporting = store_->report(card, message);
    const Server::Card::ReportRef record = co_await std::move(reporting);
    if (row) row->deliver(card.id, record);
    // The row gets the record before the sheet check, so a cancelled sheet still updates it.
    if (!self) co_return;
    sending_ = false;
    emit changed();
    emit sent();
  } catch (const std::exception& failure) {
    if (!self) co_return;
    error_ = Store::describe(failure);
    sending_ = false;
    emit changed();
  }
}

}  // namespace tessalo

/*
 * Picks the report the row shows, a record delivered for the current card before the card's own
 * report from the store, and turns it into text and a color name. Input changes and the store's
 * cardsChanged all emit the one changed signal.
 */
#include "ReportRowModel.h"

namespace tessalo {

ReportRowModel::ReportRowModel(QObject* parent) : QObject(parent) {}

void ReportRowModel::setStore(Store* store) {
  if (store_ == store) return;
  // Drops the old store's connection so its syncs no longer signal this row.
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  // A sync may bring the card's own report.
  if (store_) connect(store_, &Store::cardsChanged, this, &ReportRowModel::changed);
  emit changed();
}

void ReportRowModel::setCardId(const QString& id) {
  if (cardId_ == id) return;
  cardId_ = id;
  // A record sent for the previous card must not show under the new one.
  sent_.reset();
  emit changed();
}

void ReportRowModel::setWriting(bool writing) {
  if (writing_ == writing) return;
  writing_ = writing;
  emit changed();
}

std::optional<Server::Card> ReportRowModel::card() const {
  if (!store_ || cardId_.isEmpty()) return std::nullopt;
  return store_->card(cardId_);
}

std::optional<Server::Card::ReportRef> ReportRowModel::shownReport() const {
  if (sent_) return sent_;
  const auto shown = card();
  return shown ? shown->report : std::nullopt;
}

QString ReportRowModel::line() const {
  const auto report = shownReport();
  return report ? line(*report) : QString();
}

QString ReportRowModel::lineColor() const {
  const auto report = shownReport();
  return report ? lineColor(*report) : QStringLiteral("ink2");
}

void ReportRowModel::deliver(const QString& cardId, const Server::Card::ReportRef& sent) {
  // A send that finishes after the user moved to another card is ignored.
  if (cardId != cardId_) return;
  sent_ = sent;
  emit changed();
}

QString ReportRowModel::line(const Server::Card::ReportRef& report) {
  QString text = QStringLiteral("You reported this card: ") + report.words + u'.';
  // Adds the reply in curly quotes only when the service has answered.
  if (report.reply) text += QStringLiteral(" \u201C") + *report.reply + QStringLiteral("\u201D");
  return text;
}

QString ReportRowModel::lineColor(const Server::Card::ReportRef& report) {
  return report.status == QLatin1String("fixed") ? QStringLiteral("moss") : QStringLiteral("ink2");
}

}  // namespace tessalo

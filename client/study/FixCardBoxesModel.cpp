/*
 * Holds one note's boxes and their saves: load fills fields_ from the store, edit hands a changed
 * text to the FieldSave for that note and key, and every save calls showStatus, which reads the
 * status line off all saves in saves_. generation_ ties each load to the latest store or note
 * change.
 */
#include "FixCardBoxesModel.h"

#include <QVariantMap>

namespace tessalo {

FixCardBoxesModel::FixCardBoxesModel(QObject* parent) : QObject(parent) {}

// Passing true drops the callbacks before flushing, so no save still sending calls showStatus on a
// destroyed model.
FixCardBoxesModel::~FixCardBoxesModel() { letGo(true); }

void FixCardBoxesModel::setStore(Store* store) {
  if (store_ == store) return;
  store_ = store;
  emit storeChanged();
  // A new store reloads the same note, and the bumped generation voids any load still awaiting the
  // old store.
  if (!noteId_.isEmpty()) load(noteId_, ++generation_);
}

void FixCardBoxesModel::setNoteId(const QString& id) {
  if (noteId_ == id) return;
  // The old note's pending texts are sent now; saves still busy stay in saves_ and keep feeding
  // the status line.
  letGo(false);
  noteId_ = id;
  emit noteIdChanged();
  load(noteId_, ++generation_);
}

const QStringList& FixCardBoxesModel::order() {
  static const QStringList keys{QStringLiteral("front"), QStringLiteral("back"), QStringLiteral("text"),
                                QStringLiteral("extra"), QStringLiteral("pronunciation")};
  return keys;
}

QString FixCardBoxesModel::title(const QString& key) {
  static const QHash<QString, QString> titles{
      {QStringLiteral("front"), QStringLiteral("Front")}, {QStringLiteral("back"), QStringLiteral("Back")},
      {QStringLiteral("text"), QStringLiteral("Text")},   {QStringLiteral("extra"), QStringLiteral("Extra")},
      {QStringLiteral("pronunciation"), QStringLiteral("Pronunciation")}};
  return titles.value(key, key);
}

QVariantList FixCardBoxesModel::boxes() const {
  QVariantList list;
  for (const Field& field : fields_) {
    list.append(QVariantMap{{QStringLiteral("key"), field.key},
                            {QStringLiteral("title"), title(field.key)},
                            {QStringLiteral("value"), field.value}});
  }
  return list;
}

QString FixCardBoxesModel::text(int index) const {
  if (index < 0 || index >= int(fields_.size())) return {};
  return fields_[std::size_t(index)].value;
}

void FixCardBoxesModel::edit(int index, const QString& text) {
  if (index < 0 || index >= int(fields_.size())) return;
  Field& field = fields_[std::size_t(index)];
  if (field.value == text) return;
  field.value = text;
  saveOf(field.key)->edit(text);
}

std::shared_ptr<FieldSave> FixCardBoxesModel::saveOf(const QString& key) {
  // Matches by note as well as key, since saves_ can still hold busy saves of an earlier note with
  // the same keys.
  for (const auto& save : saves_) {
    if (save->noteId() == noteId_ && save->key() == key) return save;
  }
  auto save = std::make_shared<FieldSave>(store_, noteId_, key, pause_);
  // Captures this raw; letGo(true) in the destructor clears the callback before the model goes.
  save->changed = [this] { showStatus(); };
  saves_.push_back(save);
  return save;
}

void FixCardBoxesModel::endPauses() {
  for (const auto& save : std::vector(saves_)) save->flush();
}

void FixCardBoxesModel::letGo(bool all) {
  for (const auto& save : std::vector(saves_)) {
    if (all) save->changed = nullptr;
    save->flush();
  }
  if (all) {
    saves_.clear();
    return;
  }
  // Saves of the note left behind still tell the status line until they are done.
  std::erase_if(saves_, [](const std::shared_ptr<FieldSave>& save) { return !save->busy(); });
}

void FixCardBoxesModel::showStatus() {
  // Starts from the current status, so when nothing is busy, failed or saved the line keeps what
  // it showed.
  QString status = status_;
  bool statusFailed = statusFailed_;
  const FieldSave* failed = nullptr;
  bool saved = false;
  bool busy = false;
  for (const auto& save : saves_) {
    busy |= save->busy();
    saved |= save->saved();
    // Of several failed saves the one that finished last wins, e.g. finishedAt 7 over 5.
    if (save->failure() && (!failed || save->finishedAt() > failed->finishedAt())) failed = save.get();
  }
  if (busy) {
    status = QStringLiteral("Saving\u2026");
    statusFailed = false;
  } else if (failed) {
    status = *failed->failure();
    statusFailed = true;
  } else if (saved) {
    status = QStringLiteral("Saved");
    statusFailed = false;
  }
  if (status_ == status && statusFailed_ == statusFailed) return;
  status_ = status;
  statusFailed_ = statusFailed;
  emit statusChanged();
}

QCoro::Task<void> FixCardBoxesModel::load(QString noteId, quint64 generation) {
  // Clears the old note's boxes at once, before the read, so they never show under a new note.
  if (!fields_.empty()) {
    fields_.clear();
    emit boxesChanged();
  }
  if (!store_ || noteId.isEmpty()) co_return;
  QPointer<FixCardBoxesModel> self(this);
  QMap<QString, QString> values;
  try {
    auto reading = store_->noteFields(noteId);
    values = co_await std::move(reading);
  } catch (const std::exception&) {
    // A note that cannot be read shows no boxes, silently.
    co_return;
  }
  // Drops the result if the model is gone or a newer load began, e.g. generation 3 finishing after
  // setNoteId made it 4.
  if (!self || generation != generation_) co_return;
  for (const QString& key : order()) {
    const QString value = values.value(key);
    if (!value.isEmpty()) fields_.push_back(Field{key, value});
  }
  if (!fields_.empty()) emit boxesChanged();
}

}  // namespace tessalo

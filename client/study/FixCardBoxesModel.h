// The field-fix boxes of a studied card's note: one box per filled field, in a fixed order, each
// saved to the service a short pause after the user stops typing in it, and one status line.
// The line reads "Saving…" while any field waits or sends, else the failure of a field whose
// latest save failed (until that field saves), else "Saved"; so one box's success never hides
// another's failure. Loading again for a new note voids an earlier load; saves are not tied to
// the boxes: when the note changes or the boxes go, a field still in its pause is sent at once.
#pragma once

#include "FieldSave.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace tessalo {

class FixCardBoxesModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(QString noteId READ noteId WRITE setNoteId NOTIFY noteIdChanged)
  // [{key, title, value}] in display order.
  Q_PROPERTY(QVariantList boxes READ boxes NOTIFY boxesChanged)
  Q_PROPERTY(QString status READ status NOTIFY statusChanged)
  // The status line tells of a failed save, so it is drawn as a problem, not as quiet news.
  Q_PROPERTY(bool statusFailed READ statusFailed NOTIFY statusChanged)

 public:
  static constexpr int pauseMs = 700;

  explicit FixCardBoxesModel(QObject* parent = nullptr);
  ~FixCardBoxesModel() override;

  Store* store() const { return store_; }
  void setStore(Store* store);
  QString noteId() const { return noteId_; }
  void setNoteId(const QString& id);
  QVariantList boxes() const;
  QString status() const { return status_; }
  bool statusFailed() const { return statusFailed_; }

  // The text of box `index`; empty past the end.
  Q_INVOKABLE QString text(int index) const;
  // The box's new text; schedules its field's save. A write past the end, or of the same text,
  // does nothing.
  Q_INVOKABLE void edit(int index, const QString& text);

  // The field keys in display order, and the title of a key (the key itself when unknown).
  static const QStringList& order();
  static QString title(const QString& key);

  // For tests: the pause every new save waits, and ending every running pause now.
  void setPause(int ms) { pause_ = ms; }
  void endPauses();

 signals:
  void storeChanged();
  void noteIdChanged();
  void boxesChanged();
  void statusChanged();

 private:
  struct Field {
    QString key;
    QString value;
  };

  QCoro::Task<void> load(QString noteId, quint64 generation);
  std::shared_ptr<FieldSave> saveOf(const QString& key);
  // Sends what waits and forgets the saves that are done.
  void letGo(bool all);
  void showStatus();

  QPointer<Store> store_;
  QString noteId_;
  quint64 generation_ = 0;
  std::vector<Field> fields_;
  std::vector<std::shared_ptr<FieldSave>> saves_;
  QString status_;
  bool statusFailed_ = false;
  int pause_ = pauseMs;
};

}  // namespace tessalo

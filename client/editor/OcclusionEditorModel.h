// The picture-box editor of a picture card: the draft (picture, ratio, boxes), its undo history
// of whole drafts, the selected box, the "same card" switch, and taking a picture in through the
// store. Every text and enabled state of the editor, its card menu and its chooser is here; the
// canvas drives the boxes live through `boxes()`/`setLiveBoxes` and records a gesture with
// `commit`. Card numbers shown are 1-based positions among the sorted distinct box ordinals.
#pragma once

#include "foundation/UndoStack.h"
#include "pictures/Occlusion.h"
#include "pictures/OcclusionGesture.h"
#include "store/Store.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QMimeData;

namespace tessalo {

class OcclusionEditorModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY changed)
  Q_PROPERTY(QUrl pictureUrl READ pictureUrl NOTIFY changed)
  Q_PROPERTY(double aspect READ aspect NOTIFY changed)
  Q_PROPERTY(int boxCount READ boxCount NOTIFY changed)
  Q_PROPERTY(int selection READ selectionIndex NOTIFY changed)
  Q_PROPERTY(bool sameCard READ sameCard WRITE setSameCard NOTIFY changed)
  Q_PROPERTY(QString problem READ problem NOTIFY changed)
  Q_PROPERTY(bool working READ working NOTIFY changed)
  Q_PROPERTY(bool dropTargeted READ dropTargeted WRITE setDropTargeted NOTIFY changed)
  Q_PROPERTY(bool canvasFocused READ canvasFocused WRITE setCanvasFocused NOTIFY changed)
  Q_PROPERTY(bool gestureRunning READ gestureRunning WRITE setGestureRunning NOTIFY changed)
  Q_PROPERTY(bool canUndo READ canUndo NOTIFY changed)
  Q_PROPERTY(bool canRedo READ canRedo NOTIFY changed)
  Q_PROPERTY(bool canDeleteBox READ canDeleteBox NOTIFY changed)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  Q_PROPERTY(bool summaryWarns READ summaryWarns NOTIFY changed)
  Q_PROPERTY(QString canvasLabel READ canvasLabel NOTIFY changed)
  Q_PROPERTY(bool cardMenuShown READ cardMenuShown NOTIFY changed)
  Q_PROPERTY(QString cardMenuTitle READ cardMenuTitle NOTIFY changed)
  Q_PROPERTY(QVariantList cardMenuItems READ cardMenuItems NOTIFY changed)
  Q_PROPERTY(bool ownCardOffered READ ownCardOffered NOTIFY changed)
  Q_PROPERTY(bool canPaste READ canPaste NOTIFY canPasteChanged)
  Q_PROPERTY(QUrl picturesFolder READ picturesFolder CONSTANT)

 public:
  explicit OcclusionEditorModel(Store* store = nullptr, QObject* parent = nullptr);

  static QString unreadableText();

  const OcclusionDraft& draft() const { return draft_; }
  // A draft from outside (the card being changed): no history entry.
  void setDraft(const OcclusionDraft& draft);
  void setStore(Store* store) { store_ = store; }
  // History and selection go when the picture form leaves; the draft stays.
  Q_INVOKABLE void resetHistory();

  bool hasPicture() const { return pictureUrl().isValid() && draft_.ratio.has_value(); }
  QUrl pictureUrl() const;
  // Width over height of the canvas: 1 / max(ratio, 0.05).
  double aspect() const;
  int boxCount() const { return int(draft_.shapes.size()); }
  int selectionIndex() const { return selection_ ? int(*selection_) : -1; }
  bool sameCard() const { return sameCard_; }
  void setSameCard(bool on);
  QString problem() const { return problem_; }
  bool working() const { return working_; }
  bool dropTargeted() const { return dropTargeted_; }
  void setDropTargeted(bool targeted);
  bool canvasFocused() const { return canvasFocused_; }
  void setCanvasFocused(bool focused);
  bool gestureRunning() const { return gestureRunning_; }
  void setGestureRunning(bool running);
  bool canUndo() const { return history_.canUndo() && !gestureRunning_; }
  bool canRedo() const { return history_.canRedo() && !gestureRunning_; }
  bool canDeleteBox() const { return selection_.has_value() && !gestureRunning_; }
  QString summary() const;
  bool summaryWarns() const { return draft_.shapes.isEmpty(); }
  QString canvasLabel() const;
  bool cardMenuShown() const { return validSelection().has_value(); }
  QString cardMenuTitle() const;
  // One item per ordinal, ascending: {label, ordinal, checked}.
  QVariantList cardMenuItems() const;
  bool ownCardOffered() const;
  bool canPaste() const;
  static QUrl picturesFolder();

  // The canvas's view of the boxes, and its live changes during a gesture.
  OcclusionBoxes boxes() const { return {draft_.shapes, selection_}; }
  void setLiveBoxes(const OcclusionBoxes& boxes);
  // The card number shown for a box: the 1-based position of its ordinal among the draft's.
  int cardNumber(qint64 ord) const;

  // Selects a box as a press on it would, without a gesture (tests and shots); -1 selects none.
  Q_INVOKABLE void select(int index);
  Q_INVOKABLE int ordinalForNewBox() const;
  // The end of a canvas gesture, with the boxes as they were before it.
  void commit(const QList<Occlusion::Shape>& before);
  Q_INVOKABLE void undo();
  Q_INVOKABLE void redo();
  Q_INVOKABLE void deleteSelected();
  Q_INVOKABLE void assign(int index, int ord);
  Q_INVOKABLE void assignSelected(int ord);
  Q_INVOKABLE void assignSelectedOwnCard();

  // Takes the bytes in through the store; only the latest take applies its answer.
  QCoro::Task<void> take(std::optional<QByteArray> data);
  // A chosen or dropped file: read (capped) and taken in; a failed read is shown as unreadable.
  Q_INVOKABLE void takeFile(const QUrl& url);
  // A drop or a paste: the first file URL (on this computer) or else the image data; remote
  // addresses are never fetched. False when there was nothing to take.
  bool takeMime(const QMimeData* mime);
  // Whether a drag holds something `takeDrop` would take; the first picture format among `formats`.
  Q_INVOKABLE bool carriesPicture(const QVariantList& urls, const QStringList& formats) const;
  Q_INVOKABLE QString pictureFormat(const QStringList& formats) const;
  Q_INVOKABLE bool takeDrop(const QVariantList& urls, const QVariant& imageData);
  Q_INVOKABLE bool paste();
  Q_INVOKABLE void showFileError(const QString& description);

 signals:
  void changed();
  // The draft itself changed (picture, ratio or boxes).
  void draftChanged();
  void canPasteChanged();

 private:
  std::optional<qsizetype> validSelection() const { return boxes().validSelection(); }
  void replaceDraft(const OcclusionDraft& draft, bool clearSelection);
  void changeDraft(const OcclusionDraft& draft);
  void setProblem(const QString& problem);
  void setWorking(bool working);
  void setSelection(std::optional<qsizetype> selection);

  QPointer<Store> store_;
  OcclusionDraft draft_;
  UndoStack<OcclusionDraft> history_;
  std::optional<qsizetype> selection_;
  bool sameCard_ = false;
  QString problem_;
  bool working_ = false;
  bool dropTargeted_ = false;
  bool canvasFocused_ = false;
  bool gestureRunning_ = false;
  quint64 takes_ = 0;
};

}  // namespace tessalo

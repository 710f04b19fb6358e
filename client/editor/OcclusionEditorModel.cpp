/*
 * Keeps the picture card's draft and turns edits into whole-draft undo entries. Canvas gestures
 * change the shapes live through setLiveBoxes with no history, then commit records one
 * before/after pair. Menu actions, deletes and new pictures record through changeDraft; undo and
 * redo swap whole drafts in with replaceDraft. Files, drops and pastes all reach take, which hands
 * bytes to the store and lets only the newest take touch the draft. Every label, menu item and
 * enabled state is read straight from the draft's shapes and the selection.
 */
#include "OcclusionEditorModel.h"

#include "foundation/DescribedError.h"
#include "pictures/LocalMedia.h"
#include "pictures/LocalPictures.h"
#include "pictures/PictureIntake.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QStandardPaths>

#include <algorithm>

namespace tessalo {

namespace {

// For example, 1 gives "1 box" and 3 gives "3 boxes".
QString counted(qsizetype n, const char* one, const char* many) {
  return QString::number(n) + QLatin1String(n == 1 ? one : many);
}

// Returns the first format that starts with "image/", or an empty string when there is none.
QString firstPictureFormat(const QStringList& formats) {
  for (const QString& format : formats) {
    if (format.startsWith(QLatin1String("image/"))) return format;
  }
  return {};
}

// The bytes of a pasted or dropped picture given as data: the first image format as it came.
std::optional<QByteArray> imageBytes(const QMimeData& mime) {
  const QString format = firstPictureFormat(mime.formats());
  return format.isEmpty() ? std::nullopt : std::optional(mime.data(format));
}

}  // namespace

OcclusionEditorModel::OcclusionEditorModel(Store* store, QObject* parent) : QObject(parent), store_(store) {
  // Clipboard changes can only be watched under a GUI application; elsewhere canPaste never
  // notifies.
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(application->clipboard(), &QClipboard::dataChanged, this, &OcclusionEditorModel::canPasteChanged);
  }
}

QString OcclusionEditorModel::unreadableText() {
  return PictureIntake::Refusal(PictureIntake::Refusal::Kind::unreadable).description();
}

void OcclusionEditorModel::setDraft(const OcclusionDraft& draft) {
  if (draft_ == draft) return;
  draft_ = draft;
  emit draftChanged();
  emit changed();
}

void OcclusionEditorModel::resetHistory() {
  history_.clear();
  selection_.reset();
  emit changed();
}

QUrl OcclusionEditorModel::pictureUrl() const {
  if (!draft_.mediaID) return {};
  return LocalPictures::pictureURL(*draft_.mediaID, LocalMedia::standard()).value_or(QUrl());
}

// With no ratio, 0.75 gives an aspect of about 1.33; the 0.05 floor caps the aspect at 20.
double OcclusionEditorModel::aspect() const { return 1.0 / std::max(draft_.ratio.value_or(0.75), 0.05); }

void OcclusionEditorModel::setSameCard(bool on) {
  if (sameCard_ == on) return;
  sameCard_ = on;
  emit changed();
}

void OcclusionEditorModel::setDropTargeted(bool targeted) {
  if (dropTargeted_ == targeted) return;
  dropTargeted_ = targeted;
  emit changed();
}

void OcclusionEditorModel::setCanvasFocused(bool focused) {
  if (canvasFocused_ == focused) return;
  canvasFocused_ = focused;
  emit changed();
}

void OcclusionEditorModel::setGestureRunning(bool running) {
  if (gestureRunning_ == running) return;
  gestureRunning_ = running;
  emit changed();
}

QString OcclusionEditorModel::summary() const {
  if (draft_.shapes.isEmpty()) return QStringLiteral("Drag across a part of the picture to hide it.");
  // For example, three boxes on ordinals 2, 2 and 5 read "3 boxes, so 2 cards."
  return counted(draft_.shapes.size(), " box", " boxes") + QStringLiteral(", so ") +
         counted(Occlusion::ordinals(draft_.shapes).size(), " card", " cards") +
         QStringLiteral(". Select a box to move it, drag a corner to resize it, or put it on another card.");
}

QString OcclusionEditorModel::canvasLabel() const {
  return QStringLiteral("Picture with ") + counted(draft_.shapes.size(), " box", " boxes");
}

// With ordinals 2, 5 and 9, ordinal 5 is card 2; an ordinal not in the draft shows as card 1.
int OcclusionEditorModel::cardNumber(qint64 ord) const {
  const QList<qint64> ordinals = Occlusion::ordinals(draft_.shapes);
  const qsizetype at = ordinals.indexOf(ord);
  return at < 0 ? 1 : int(at) + 1;
}

QString OcclusionEditorModel::cardMenuTitle() const {
  const auto selected = validSelection();
  return selected ? QStringLiteral("Card %1").arg(cardNumber(draft_.shapes[*selected].ord)) : QString();
}

// Labels count positions, while each item carries the real ordinal that assign expects; only the
// selected box's ordinal is checked.
QVariantList OcclusionEditorModel::cardMenuItems() const {
  const auto selected = validSelection();
  if (!selected) return {};
  const qint64 own = draft_.shapes[*selected].ord;
  QVariantList items;
  int number = 0;
  for (const qint64 ord : Occlusion::ordinals(draft_.shapes)) {
    items.append(QVariantMap{{QStringLiteral("label"), QStringLiteral("Card %1").arg(++number)},
                             {QStringLiteral("ordinal"), ord},
                             {QStringLiteral("checked"), ord == own}});
  }
  return items;
}

bool OcclusionEditorModel::ownCardOffered() const {
  const auto selected = validSelection();
  return selected && Occlusion::canTakeNewCard(*selected, draft_.shapes);
}

// Accepts the same inputs takeMime and takeDrop do: a local file as the first URL, an image, or a
// format starting with "image/".
bool OcclusionEditorModel::canPaste() const {
  const auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  const QMimeData* mime = application ? application->clipboard()->mimeData() : nullptr;
  if (!mime) return false;
  const QList<QUrl> urls = mime->urls();
  if (!urls.isEmpty() && urls.first().isLocalFile()) return true;
  return mime->hasImage() || imageBytes(*mime).has_value();
}

QUrl OcclusionEditorModel::picturesFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // Falls back to the home folder when the platform gives no pictures folder or it does not exist.
  return QUrl::fromLocalFile(!pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath());
}

// Records no history, since commit records the gesture at its end. draftChanged fires only when
// the shapes differ; a selection-only change still fires changed.
void OcclusionEditorModel::setLiveBoxes(const OcclusionBoxes& boxes) {
  const bool shapesChanged = draft_.shapes != boxes.shapes;
  if (!shapesChanged && selection_ == boxes.selection) return;
  draft_.shapes = boxes.shapes;
  selection_ = boxes.selection;
  if (shapesChanged) emit draftChanged();
  emit changed();
}

void OcclusionEditorModel::select(int index) {
  // Goes through setLiveBoxes so the signals match those of a press on the canvas.
  setLiveBoxes({draft_.shapes, index < 0 ? std::nullopt : std::optional<qsizetype>(index)});
}

int OcclusionEditorModel::ordinalForNewBox() const {
  // With "same card" on, a new box joins the selected box's card, or else the highest existing
  // card.
  if (sameCard_) {
    if (const auto selected = validSelection()) return int(draft_.shapes[*selected].ord);
    if (!draft_.shapes.isEmpty()) return int(Occlusion::ordinals(draft_.shapes).last());
  }
  return int(Occlusion::nextOrdinal(draft_.shapes));
}

// By now draft_ already holds the shapes after the gesture; the earlier draft is rebuilt from the
// given shapes. Focus is set directly so only one changed signal fires.
void OcclusionEditorModel::commit(const QList<Occlusion::Shape>& before) {
  OcclusionDraft earlier = draft_;
  earlier.shapes = before;
  history_.record(earlier, draft_);
  canvasFocused_ = true;
  emit changed();
}

void OcclusionEditorModel::replaceDraft(const OcclusionDraft& draft, bool clearSelection) {
  const bool draftDiffers = draft_ != draft;
  draft_ = draft;
  // Undo and redo clear the selection, since the restored shapes may not have a box at that index.
  if (clearSelection) selection_.reset();
  if (draftDiffers) emit draftChanged();
  emit changed();
}

// The current draft is recorded before it is replaced, so undo returns to it; the selection is
// kept.
void OcclusionEditorModel::changeDraft(const OcclusionDraft& draft) {
  const OcclusionDraft before = draft_;
  history_.record(before, draft);
  replaceDraft(draft, false);
}

void OcclusionEditorModel::undo() {
  // Blocked mid-gesture because the live shapes are not yet committed to history.
  if (gestureRunning_) return;
  if (const auto earlier = history_.undo(draft_)) replaceDraft(*earlier, true);
}

void OcclusionEditorModel::redo() {
  if (gestureRunning_) return;
  if (const auto later = history_.redo(draft_)) replaceDraft(*later, true);
}

void OcclusionEditorModel::deleteSelected() {
  const auto selected = validSelection();
  if (gestureRunning_ || !selected) return;
  OcclusionDraft next = draft_;
  next.shapes.removeAt(*selected);
  // The selection goes first so it never points at the box that slid into the deleted one's place.
  selection_.reset();
  changeDraft(next);
}

void OcclusionEditorModel::assign(int index, int ord) {
  // Ignored while a gesture runs; otherwise recorded in history like any draft change.
  if (gestureRunning_) return;
  OcclusionDraft next = draft_;
  next.shapes = Occlusion::assign(index, ord, draft_.shapes);
  changeDraft(next);
}

void OcclusionEditorModel::assignSelected(int ord) {
  if (const auto selected = validSelection()) assign(int(*selected), ord);
}

void OcclusionEditorModel::assignSelectedOwnCard() {
  assignSelected(int(Occlusion::nextOrdinal(draft_.shapes)));
}

void OcclusionEditorModel::setProblem(const QString& problem) {
  if (problem_ == problem) return;
  problem_ = problem;
  emit changed();
}

void OcclusionEditorModel::setWorking(bool working) {
  if (working_ == working) return;
  working_ = working;
  emit changed();
}

void OcclusionEditorModel::showFileError(const QString& description) { setProblem(description); }

QCoro::Task<void> OcclusionEditorModel::take(std::optional<QByteArray> data) {
  // A missing or empty read is shown as unreadable, without calling the store.
  if (!data || data->isEmpty()) {
    setProblem(unreadableText());
    co_return;
  }
  const QPointer<OcclusionEditorModel> self(this);
  // Each take gets a new number; a later take raises takes_, so an earlier answer can tell it was
  // superseded.
  const quint64 mine = ++takes_;
  QPointer<Store> store = store_;
  setWorking(true);
  std::optional<Store::KeptPicture> kept;
  QString failure;
  try {
    // A missing store is thrown as a FileError with the unreadable text rather than returning
    // early.
    if (!store) throw FileError(unreadableText());
    auto keeping = store->keepPicture(std::move(*data));
    kept = co_await keeping;
  } catch (const DescribedError& error) {
    failure = error.description();
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  // The editor may have closed, or a later picture may be on its way: only the latest answers.
  if (!self || self->takes_ != mine) co_return;
  if (kept) {
    OcclusionDraft next = draft_;
    next.mediaID = kept->mediaID;
    next.ratio = kept->ratio;
    const bool samePicture = draft_.mediaID == kept->mediaID;
    // The same picture again keeps its boxes; a new picture drops the boxes and selection, which
    // belonged to the old image.
    if (!samePicture) {
      next.shapes.clear();
      selection_.reset();
    }
    // Recorded in history, so taking a picture can be undone.
    changeDraft(next);
  }
  // An empty failure clears any earlier problem after a success.
  setProblem(failure);
  setWorking(false);
}

void OcclusionEditorModel::takeFile(const QUrl& url) {
  // Remote addresses are refused as unreadable rather than fetched.
  if (!url.isLocalFile()) return setProblem(unreadableText());
  std::optional<QByteArray> bytes;
  try {
    bytes = PictureIntake::readFile(url.toLocalFile());
  } catch (const DescribedError& error) {
    return setProblem(error.description());
  }
  take(std::move(bytes));
}

// Raw bytes in the first image format win over a decoded image; the URLs go along, and takeDrop
// prefers a local file over both.
bool OcclusionEditorModel::takeMime(const QMimeData* mime) {
  if (!mime) return false;
  QVariant image;
  if (const auto bytes = imageBytes(*mime)) {
    image = *bytes;
  } else if (mime->hasImage()) {
    image = mime->imageData();
  }
  QVariantList urls;
  for (const QUrl& url : mime->urls()) urls.append(url);
  return takeDrop(urls, image);
}

bool OcclusionEditorModel::carriesPicture(const QVariantList& urls, const QStringList& formats) const {
  return (!urls.isEmpty() && urls.first().toUrl().isLocalFile()) || !firstPictureFormat(formats).isEmpty();
}

QString OcclusionEditorModel::pictureFormat(const QStringList& formats) const { return firstPictureFormat(formats); }

bool OcclusionEditorModel::takeDrop(const QVariantList& urls, const QVariant& imageData) {
  // Only the first URL is looked at; if it is not a local file, the image data is used instead.
  if (!urls.isEmpty()) {
    const QUrl first = urls.first().toUrl();
    if (first.isLocalFile()) {
      takeFile(first);
      return true;
    }
  }
  // A decoded image is encoded as PNG so the store always gets file bytes.
  if (imageData.typeId() == QMetaType::QImage) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    imageData.value<QImage>().save(&buffer, "PNG");
    take(std::move(png));
    return true;
  }
  const QByteArray bytes = imageData.toByteArray();
  // False means nothing was taken, so the caller can treat the drop or paste as not handled.
  if (bytes.isEmpty()) return false;
  take(bytes);
  return true;
}

bool OcclusionEditorModel::paste() {
  const auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  // False without a GUI application, or when the clipboard holds nothing takeMime would take.
  return application && takeMime(application->clipboard()->mimeData());
}

}  // namespace tessalo

/*
 * Holds one update conversation and tells the window about changes. Each setter compares through
 * assign and emits only on a real change, except setReceived, which emits on every call. Notes
 * data, encoding and base share notesChanged, and the three progress values share progressChanged.
 * requestClose picks one of the installed actions according to the stage.
 */
#include "UpdateSession.h"

namespace tessalo {
namespace {

// Moves the value in and returns true only when it differs, so callers emit once per real change.
template <class T>
bool assign(T& field, T value) {
  if (field == value) return false;
  field = std::move(value);
  return true;
}

}  // namespace

UpdateSession::UpdateSession(QString current, QObject* parent) : QObject(parent), current_(std::move(current)) {}

void UpdateSession::setStage(Stage stage, const QString& failureText) {
  // Failure text is kept only for the failed stage. For example, setStage(ready, "x") stores an
  // empty text.
  const QString text = stage == Stage::failed ? failureText : QString();
  // Entering failed again with a new sentence still notifies, because the sentence belongs to the
  // stage property.
  if (stage_ == stage && failureText_ == text) return;
  stage_ = stage;
  failureText_ = text;
  emit stageChanged();
}

void UpdateSession::setOffered(const QString& value) {
  if (assign(offered_, value)) emit offeredChanged();
}

void UpdateSession::setCurrent(const QString& value) {
  if (assign(current_, value)) emit currentChanged();
}

void UpdateSession::setReleased(std::optional<QDateTime> value) {
  if (assign(released_, std::move(value))) emit releasedChanged();
}

void UpdateSession::setNotesData(std::optional<QByteArray> value) {
  if (assign(notesData_, std::move(value))) emit notesChanged();
}

void UpdateSession::setNotesEncoding(std::optional<QString> value) {
  if (assign(notesEncoding_, std::move(value))) emit notesChanged();
}

void UpdateSession::setNotesBaseURL(std::optional<QUrl> value) {
  if (assign(notesBaseURL_, std::move(value))) emit notesChanged();
}

void UpdateSession::setNotesURL(std::optional<QUrl> value) {
  if (assign(notesURL_, std::move(value))) emit notesURLChanged();
}

void UpdateSession::setNotesFailed(bool value) {
  if (assign(notesFailed_, value)) emit notesFailedChanged();
}

void UpdateSession::setReceived(quint64 value) {
  // There is no comparison here, so adding a zero-length chunk still emits progressChanged.
  received_ = value;
  emit progressChanged();
}

void UpdateSession::setExpected(quint64 value) {
  if (assign(expected_, value)) emit progressChanged();
}

void UpdateSession::setExtraction(double value) {
  if (assign(extraction_, value)) emit progressChanged();
}

void UpdateSession::setInformational(bool value) {
  if (assign(informational_, value)) emit informationalChanged();
}

void UpdateSession::setCritical(bool value) {
  if (assign(critical_, value)) emit criticalChanged();
}

std::optional<double> UpdateSession::fraction() const {
  // Capped at 1 because received can pass expected: 1500 bytes of an expected 1000 give 1.0. An
  // expected length of 0 means the length is unknown, so no share is given.
  if (stage_ == Stage::downloading && expected_ > 0) return std::min(1.0, double(received_) / double(expected_));
  // An extraction value of 0 means unpacking has not begun, so no share is given.
  if (stage_ == Stage::extracting && extraction_ > 0) return extraction_;
  return std::nullopt;
}

void UpdateSession::requestClose() {
  switch (stage_) {
    case Stage::checking:
    case Stage::downloading: onCancel(); break;
    case Stage::found:
    case Stage::ready: onLater(); break;
    case Stage::upToDate:
    case Stage::failed: onClose(); break;
    // Closing the window does nothing while unpacking or installing, so those stages cannot be
    // ended from the window.
    case Stage::extracting:
    case Stage::installing: break;
  }
}

}  // namespace tessalo

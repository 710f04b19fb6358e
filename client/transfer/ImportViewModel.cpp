/*
 * Turns the AnkiImport model's state into the texts and flags that the import sheet binds to, and
 * forwards the sheet's actions to that model along with the current store. describe maps each
 * phase to its own set of fields and leaves the rest empty. refresh recomputes the fields after
 * every model change or store mode change, and emits changed only when the shown fields or the
 * signed-in flag differ. The model is held by a shared pointer, so work under way can outlive this
 * object.
 */
#include "ImportViewModel.h"

#include "ExportFlowModel.h"
#include "foundation/ErrorText.h"
#include "navigation/SettingsPane.h"

namespace tessalo {
namespace {

using Kind = AnkiImport::Phase::Kind;

QString phaseWord(Kind kind) {
  switch (kind) {
    case Kind::checking: return QStringLiteral("checking");
    case Kind::ready: return QStringLiteral("ready");
    case Kind::reading: return QStringLiteral("reading");
    case Kind::previewed: return QStringLiteral("previewed");
    case Kind::sending: return QStringLiteral("sending");
    case Kind::waiting: return QStringLiteral("waiting");
    case Kind::finished: return QStringLiteral("finished");
    case Kind::unreachable: return QStringLiteral("unreachable");
  }
  // Reached only for a value outside the enum's listed kinds; the phase is then empty.
  return {};
}

}  // namespace

ImportViewModel::Shown ImportViewModel::describe(const AnkiImport::State& state) {
  Shown shown;
  shown.phase = phaseWord(state.phase.kind);
  // Working texts fall back to "the file" when the state has no name, giving for example "Reading
  // the file."
  const QString file = state.fileName.value_or(QStringLiteral("the file"));
  switch (state.phase.kind) {
    case Kind::checking:
      shown.workingText = QStringLiteral("Checking what this account can import.");
      break;
    case Kind::ready:
      shown.sentence = QStringLiteral("Choose an export from Anki. Its cards and history arrive on this device as soon "
                                      "as the server has read it.");
      break;
    case Kind::reading:
      shown.workingText = QStringLiteral("Reading ") + file + u'.';
      break;
    case Kind::previewed:
      // Only the previewed phase fills the file title, contents, problem and canSend; every other
      // phase leaves them empty or false.
      shown.fileTitle = state.fileName.value_or(QString());
      shown.contents = state.contents.value_or(QString());
      shown.problem = state.problem.value_or(QString());
      shown.canSend = state.canSend;
      break;
    case Kind::sending:
      shown.workingText = QStringLiteral("Sending ") + file + u'.';
      break;
    case Kind::waiting:
      shown.workingText = QStringLiteral("Reading ") + file +
                          QStringLiteral(" on the server. Large collections take a few minutes; you can close this, "
                                         "and the cards arrive when it is done.");
      break;
    case Kind::unreachable:
      shown.sentence = QStringLiteral("Could not reach the server, which the import needs: ") + continuing(state.phase.message);
      break;
    case Kind::finished:
      shown.outcome = state.outcome.value_or(QString());
      // The failure flag comes from the phase itself, not from the outcome text.
      shown.failed = state.phase.failed;
      break;
  }
  return shown;
}

ImportViewModel::ImportViewModel(QObject* parent) : ImportViewModel(std::make_shared<AnkiImport>(), parent) {}

ImportViewModel::ImportViewModel(std::shared_ptr<AnkiImport> model, QObject* parent)
    : QObject(parent), model_(std::move(model)) {
  connect(model_.get(), &AnkiImport::changed, this, &ImportViewModel::refresh);
  // Fills shown_ from the model's current state, because no changed signal arrives for that state.
  refresh();
}

void ImportViewModel::setStore(Store* store) {
  if (store_ == store) return;
  // The old store's mode watch is dropped, so only the current store decides signedIn.
  disconnect(modeWatch_);
  store_ = store;
  if (store) modeWatch_ = connect(store, &Store::modeChanged, this, &ImportViewModel::refresh);
  emit storeChanged();
  refresh();
}

QUrl ImportViewModel::signUpURL() const { return WebLinks::signUp(); }

void ImportViewModel::refresh() {
  const Shown shown = describe(model_->state());
  const bool signedIn = this->signedIn();
  // Comparing both values avoids emitting changed for model changes that alter nothing shown.
  if (shown == shown_ && signedIn == signedIn_) return;
  shown_ = shown;
  signedIn_ = signedIn;
  emit changed();
}

void ImportViewModel::start() {
  // While signed out nothing starts, and the sheet keeps showing its signed-out box.
  if (signedIn()) model_->check(store_);
}

void ImportViewModel::choose(const QUrl& file) {
  const QString path = ExportFlowModel::localPath(file);
  // A non-local answer is dropped, leaving the model in its current phase.
  if (!path.isEmpty()) model_->choose(path, store_);
}

void ImportViewModel::send() { model_->send(store_); }

void ImportViewModel::chooseAnother() { model_->reset(); }

void ImportViewModel::tryAgain() { model_->check(store_); }

void ImportViewModel::importAnother() {
  // Resetting and then checking returns the model to its first phase and reads the account's
  // imports again, as start does, but without the signed-in test.
  model_->reset();
  model_->check(store_);
}

}  // namespace tessalo

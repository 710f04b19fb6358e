/*
 * Backs a settings row that explains exporting everything to an Anki file, and turns a waiting
 * app-wide export request into a run of the attached ExportFlowModel. The request may arrive
 * before the store and the flow are set. For that reason takeRequest runs on every AppRequests
 * change and again whenever either one is attached, and it does nothing until both are present.
 */
#include "ExportEverythingRowModel.h"

#include "navigation/AppRequests.h"
#include "navigation/SettingsPane.h"

#include <QKeySequence>

namespace tessalo {

ExportEverythingRowModel::ExportEverythingRowModel(QObject* parent) : QObject(parent) {
  connect(&AppRequests::shared(), &AppRequests::changed, this, &ExportEverythingRowModel::takeRequest);
}

void ExportEverythingRowModel::setStore(Store* store) {
  if (store_ == store) return;
  // Drops the watch on the previous store, so only the current store's mode changes refresh the
  // detail text.
  disconnect(modeWatch_);
  store_ = store;
  if (store) modeWatch_ = connect(store, &Store::modeChanged, this, &ExportEverythingRowModel::changed);
  emit changed();
  takeRequest();
}

void ExportEverythingRowModel::setFlow(ExportFlowModel* flow) {
  if (flow_ == flow) return;
  flow_ = flow;
  emit changed();
  takeRequest();
}

QString ExportEverythingRowModel::detail() const {
  if (store_ && store_->mode() == Store::Mode::paired) {
    return QStringLiteral("Every deck, card and answer, with the pictures, as one file that opens in Anki: the same "
                          "file Export gives you on ") +
           WebLinks::site().host() + u'.';
  }
  return QStringLiteral("Every deck, card and answer, with the pictures, as one file that opens in Anki. No account "
                        "needed.");
}

QString ExportEverythingRowModel::helpText() {
  const QString keys = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E).toString(QKeySequence::NativeText);
  return QStringLiteral("Export Everything (") + keys + u')';
}

void ExportEverythingRowModel::takeRequest() {
  if (!flow_ || !store_) return;
  AppRequests& requests = AppRequests::shared();
  // take consumes the request, so one request starts at most one export.
  if (!requests.exportEverything() || !requests.take(QLatin1String(AppRequests::exportEverythingName))) return;
  flow_->exportEverything();  // ignored while an export runs
}

}  // namespace tessalo

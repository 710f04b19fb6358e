// The About pane's "Export everything" row: its explanation for the store's mode, the button's
// help text, and the menu command's request, which starts the row's flow unless an export is
// already under way (then the request is dropped).
#pragma once

#include "ExportFlowModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class ExportEverythingRowModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY changed)
  Q_PROPERTY(tessalo::ExportFlowModel* flow READ flow WRITE setFlow NOTIFY changed)
  Q_PROPERTY(QString detail READ detail NOTIFY changed)
  Q_PROPERTY(QString helpText READ helpText CONSTANT)

 public:
  explicit ExportEverythingRowModel(QObject* parent = nullptr);

  Store* store() const { return store_; }
  void setStore(Store* store);
  ExportFlowModel* flow() const { return flow_; }
  void setFlow(ExportFlowModel* flow);
  QString detail() const;
  static QString helpText();

 signals:
  void changed();

 private:
  // Takes a waiting menu request, if any.
  void takeRequest();

  QPointer<Store> store_;
  QPointer<ExportFlowModel> flow_;
  QMetaObject::Connection modeWatch_;
};

}  // namespace tessalo

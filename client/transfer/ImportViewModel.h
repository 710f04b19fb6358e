// The import sheet: which box it shows (signed out, or the import's phase), the finished
// sentences of each phase, the enabled states and the failure flag of the outcome. It owns one
// `AnkiImport` for as long as the sheet is open; an upload or watch under way keeps that model
// alive after the sheet closes.
#pragma once

#include "store/AnkiImport.h"
#include "store/Store.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tessalo {

class ImportViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
  Q_PROPERTY(QString phase READ phase NOTIFY changed)
  Q_PROPERTY(QString workingText READ workingText NOTIFY changed)
  Q_PROPERTY(QString sentence READ sentence NOTIFY changed)
  Q_PROPERTY(QString fileTitle READ fileTitle NOTIFY changed)
  Q_PROPERTY(QString contents READ contents NOTIFY changed)
  Q_PROPERTY(QString problem READ problem NOTIFY changed)
  Q_PROPERTY(QString outcome READ outcome NOTIFY changed)
  Q_PROPERTY(bool failed READ failed NOTIFY changed)
  Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
  Q_PROPERTY(QUrl signUpURL READ signUpURL CONSTANT)

 public:
  // What the sheet draws for one state of the model; empty texts are absent.
  struct Shown {
    QString phase = {};        // "checking", "ready", … as the model's phase is named
    QString workingText = {};  // the progress line of checking, reading, sending and waiting
    QString sentence = {};     // the paragraph of ready and unreachable
    QString fileTitle = {};
    QString contents = {};
    QString problem = {};
    QString outcome = {};
    bool failed = false;
    bool canSend = false;
    bool operator==(const Shown&) const = default;
  };
  static Shown describe(const AnkiImport::State& state);

  explicit ImportViewModel(QObject* parent = nullptr);
  // Tests hand in a model of their own (a short poll wait).
  explicit ImportViewModel(std::shared_ptr<AnkiImport> model, QObject* parent = nullptr);

  Store* store() const { return store_; }
  void setStore(Store* store);
  bool signedIn() const { return store_ && store_->mode() == Store::Mode::paired; }
  QString phase() const { return shown_.phase; }
  QString workingText() const { return shown_.workingText; }
  QString sentence() const { return shown_.sentence; }
  QString fileTitle() const { return shown_.fileTitle; }
  QString contents() const { return shown_.contents; }
  QString problem() const { return shown_.problem; }
  QString outcome() const { return shown_.outcome; }
  bool failed() const { return shown_.failed; }
  bool canSend() const { return shown_.canSend; }
  QUrl signUpURL() const;
  const std::shared_ptr<AnkiImport>& model() const { return model_; }

  // The sheet came on screen: signed in, the account's imports are read.
  Q_INVOKABLE void start();
  Q_INVOKABLE void choose(const QUrl& file);
  Q_INVOKABLE void send();
  // Choose Another: the file in hand is dropped before the picker opens again.
  Q_INVOKABLE void chooseAnother();
  Q_INVOKABLE void tryAgain();
  Q_INVOKABLE void importAnother();

 signals:
  void storeChanged();
  void changed();

 private:
  void refresh();

  std::shared_ptr<AnkiImport> model_;
  QPointer<Store> store_;
  QMetaObject::Connection modeWatch_;
  Shown shown_;
  bool signedIn_ = false;
};

}  // namespace tessalo

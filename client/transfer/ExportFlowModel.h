// One export at a time for the screen that hosts it: the store makes the package in a scratch
// folder, the screen asks where to save it (`choosing`), the file is copied there off the main
// thread and replaces an existing one atomically once the user has said to (`replacing`), and the
// scratch folder is discarded on every path: saved, cancelled, failed, and when the host is gone
// first. A request made while a run is under way is ignored.
#pragma once

#include "store/Store.h"

#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace tessalo {

class ExportFlowModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(bool running READ running NOTIFY changed)
  // The deck being exported; empty for everything or when idle.
  Q_PROPERTY(QString deckId READ deckId NOTIFY changed)
  Q_PROPERTY(bool choosing READ choosing NOTIFY changed)
  Q_PROPERTY(QUrl suggestedFile READ suggestedFile NOTIFY changed)
  Q_PROPERTY(QUrl startFolder READ startFolder NOTIFY changed)
  Q_PROPERTY(QString failure READ failure NOTIFY changed)
  // The name of the existing file the chosen destination would replace, while the screen asks
  // whether to; empty otherwise.
  Q_PROPERTY(QString replacing READ replacing NOTIFY changed)
  Q_PROPERTY(QString replacingFolder READ replacingFolder NOTIFY changed)

 public:
  // Opens the finished package for copying; tests put a failing source in its place.
  using SourceOpener = std::function<std::unique_ptr<QIODevice>(const QString& path)>;
  static SourceOpener openSource;

  // The local path a file dialog's answer names: a file URL, or a bare absolute path (which the
  // non-native dialog gives); empty for anything else.
  static QString localPath(const QUrl& chosen);

  explicit ExportFlowModel(QObject* parent = nullptr);
  ~ExportFlowModel() override;

  Store* store() const { return store_; }
  void setStore(Store* store);
  bool running() const { return running_; }
  QString deckId() const { return deckId_; }
  bool choosing() const { return choosing_; }
  QUrl suggestedFile() const;
  QUrl startFolder() const;
  QString failure() const { return failure_; }
  QString replacing() const;
  QString replacingFolder() const;
  // Where the package waits while the destination is chosen; empty otherwise.
  QString package() const { return package_; }

  // False, changing nothing, while a run is under way or without a store or such a deck.
  Q_INVOKABLE bool exportDeck(const QString& deckId);
  Q_INVOKABLE bool exportEverything();
  // The destination the user chose, or the choice cancelled. A destination that exists is only
  // written once `replace` confirms it (`chooseAgain` goes back to choosing instead), unless the
  // chooser already asked: the desktop's own does.
  Q_INVOKABLE void save(const QUrl& destination, bool replaceConfirmed = false);
  Q_INVOKABLE void replace();
  Q_INVOKABLE void chooseAgain();
  Q_INVOKABLE void cancel();
  Q_INVOKABLE void dismissFailure();
  // The window a save dialog belongs to: the active one, else the main one; none makes it
  // application-modal.
  Q_INVOKABLE QWindow* dialogWindow() const;

 signals:
  void storeChanged();
  void changed();
  // The run ended, saved or not.
  void finished();

 private:
  bool start(std::optional<Server::Deck> deck);
  QCoro::Task<void> make(std::optional<Server::Deck> deck);
  QCoro::Task<void> write(QString destination);
  void end(const QString& failure);
  void record(const QString& kind, const QString& detail, bool error) const;

  QPointer<Store> store_;
  FlightRecorder* recorder_ = nullptr;  // the store's, kept for the whole run
  bool running_ = false;
  QString deckId_;
  bool choosing_ = false;
  QString package_;
  QString pending_;  // an existing file waiting for the user's word
  QString chosen_;   // the destination last turned down, where choosing starts again
  QString failure_;
};

}  // namespace tessalo

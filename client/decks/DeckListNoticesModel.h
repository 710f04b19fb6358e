// The notices between the list head and the decks: the collection file that cannot be read or
// saved, the answer history still coming across, and syncing that cannot go on, each with the
// buttons that resolve it.
#pragma once

#include "settingskit/PathReveal.h"
#include "StoreWatch.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tessalo {

class DeckListNoticesModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  // The service's site; support mail goes to "support@" its host. No host, no button.
  Q_PROPERTY(QUrl site READ site WRITE setSite NOTIFY changed)
  Q_PROPERTY(bool any READ any NOTIFY changed)
  Q_PROPERTY(bool fileShown READ fileShown NOTIFY changed)
  Q_PROPERTY(QString fileTitle READ fileTitle NOTIFY changed)
  Q_PROPERTY(QString fileBody READ fileBody NOTIFY changed)
  Q_PROPERTY(bool showInFilesShown READ showInFilesShown NOTIFY changed)
  Q_PROPERTY(bool dismissShown READ dismissShown NOTIFY changed)
  Q_PROPERTY(QUrl supportMail READ supportMail NOTIFY changed)
  Q_PROPERTY(bool historyShown READ historyShown NOTIFY changed)
  Q_PROPERTY(QString historyText READ historyText NOTIFY changed)
  Q_PROPERTY(bool syncShown READ syncShown NOTIFY changed)
  Q_PROPERTY(QString syncTitle READ syncTitle NOTIFY changed)
  Q_PROPERTY(QString syncIcon READ syncIcon NOTIFY changed)
  Q_PROPERTY(QString syncBody READ syncBody NOTIFY changed)
  Q_PROPERTY(QString syncAction READ syncAction NOTIFY changed)

 public:
  explicit DeckListNoticesModel(QObject* parent = nullptr);

  Store* store() const { return watch_.store(); }
  void setStore(Store* store);
  bool active() const { return watch_.active(); }
  void setActive(bool active);
  QUrl site() const { return site_; }
  void setSite(const QUrl& site);

  bool any() const { return fileShown_ || historyShown_ || syncShown_; }
  bool fileShown() const { return fileShown_; }
  QString fileTitle() const { return fileTitle_; }
  QString fileBody() const { return fileBody_; }
  bool showInFilesShown() const { return !keptCopy_.isEmpty(); }
  bool dismissShown() const { return dismissShown_; }
  QUrl supportMail() const;
  bool historyShown() const { return historyShown_; }
  QString historyText() const { return historyText_; }
  bool syncShown() const { return syncShown_; }
  QString syncTitle() const { return syncTitle_; }
  QString syncIcon() const { return syncIcon_; }
  QString syncBody() const { return syncBody_; }
  // "Sign In Again" for an expired sign-in, else "Try Again".
  QString syncAction() const { return syncAction_; }

  Q_INVOKABLE void dismiss();
  // Asks the file manager to show the kept copy, or opens its folder; never waits for an answer.
  Q_INVOKABLE void showInFiles();
  Q_INVOKABLE void writeToSupport();
  // The sync notice's first button.
  Q_INVOKABLE void syncActionPressed();
  Q_INVOKABLE void useThisDeviceOnly();

  // The file manager "Show in Files" asks; tests hand in their own.
  void setFileManager(std::unique_ptr<FileManager> files) { files_ = std::move(files); }

 signals:
  void storeChanged();
  void activeChanged();
  void changed();
  // "Sign In Again" signed out and asks for the sign-in sheet.
  void pairingRequested();

 private:
  void refresh();

  StoreWatch watch_;
  std::unique_ptr<FileManager> files_ = std::make_unique<DesktopFileManager>();
  QUrl site_;
  bool fileShown_ = false;
  QString fileTitle_;
  QString fileBody_;
  QString keptCopy_;
  bool dismissShown_ = false;
  bool historyShown_ = false;
  QString historyText_;
  bool syncShown_ = false;
  bool expired_ = false;
  QString syncTitle_;
  QString syncIcon_;
  QString syncBody_;
  QString syncAction_;
};

}  // namespace tessalo

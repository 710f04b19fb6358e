// Everything the Sync pane shows and does: the two choice tiles, the state of syncing in one
// symbol and two lines, the answers waiting, where the collection goes, and "Sync Now". Rebuilt
// from the settings facts whenever the store's mode or sync values change. Main thread only.
#pragma once

#include "account/SettingsFacts.h"
#include "foundation/LocaleText.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

namespace tessalo {

class SyncPaneModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::Store* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
  Q_PROPERTY(QString accountLine READ accountLine CONSTANT)
  Q_PROPERTY(QString offLine READ offLine CONSTANT)
  Q_PROPERTY(QString choiceDetail READ choiceDetail CONSTANT)
  Q_PROPERTY(QUrl accountURL READ accountURL CONSTANT)
  Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY changed)
  Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
  Q_PROPERTY(QString lastSyncedLine READ lastSyncedLine NOTIFY changed)
  Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
  Q_PROPERTY(bool syncEnabled READ syncEnabled NOTIFY changed)
  Q_PROPERTY(QString syncTooltip READ syncTooltip CONSTANT)
  Q_PROPERTY(bool waitingShown READ waitingShown NOTIFY changed)
  Q_PROPERTY(QString waitingDetail READ waitingDetail NOTIFY changed)
  Q_PROPERTY(QString accountDetail READ accountDetail NOTIFY changed)
  Q_PROPERTY(QString devicesDetail READ devicesDetail CONSTANT)
  Q_PROPERTY(QString siteHost READ siteHost CONSTANT)
  Q_PROPERTY(QUrl devicesURL READ devicesURL NOTIFY changed)
  Q_PROPERTY(QString whereNote READ whereNote CONSTANT)

 public:
  // The status row's symbol and two lines and the waiting row's sentence for a set of facts.
  struct Status {
    QString symbol;
    QString line;
    QString lastSynced;
    QString waiting;  // empty when nothing waits
  };
  static Status describe(const SettingsFacts& facts, const QLocale& locale = LocaleText::userLocale());

  explicit SyncPaneModel(QObject* parent = nullptr);

  Store* store() const { return facts_.store(); }
  void setStore(Store* store) { facts_.setStore(store); }

  bool signedIn() const { return facts_.signedIn(); }
  QString accountLine() const;
  QString offLine() const;
  QString choiceDetail() const;
  QUrl accountURL() const;
  QString statusSymbol() const { return status_.symbol; }
  QString statusLine() const { return status_.line; }
  QString lastSyncedLine() const { return status_.lastSynced; }
  bool syncing() const { return facts_.syncing(); }
  bool syncEnabled() const { return facts_.store() && !facts_.syncing() && !facts_.sessionExpired(); }
  QString syncTooltip() const { return QStringLiteral("Sync Now (Ctrl+R)"); }
  bool waitingShown() const { return !status_.waiting.isEmpty(); }
  QString waitingDetail() const { return status_.waiting; }
  QString accountDetail() const;
  QString devicesDetail() const;
  QString siteHost() const;
  QUrl devicesURL() const;
  QString whereNote() const;

  // Starts a sync unless one runs or the session has expired; the sync outlives the pane.
  Q_INVOKABLE void syncNow();

 signals:
  void storeChanged();
  void changed();

 private:
  static QCoro::Task<void> runSync(QPointer<Store> store);
  void rebuild();

  SettingsFactsModel facts_;
  Status status_;
};

}  // namespace tessalo

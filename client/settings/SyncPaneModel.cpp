/*
 * Turns the settings facts into the Sync pane's text. describe() maps one set of facts to a
 * symbol, a status line, a last-synced line and an optional waiting sentence, and the model caches
 * that result in status_. Each change signal from the facts model rebuilds the cache and emits
 * changed, so every property notified by changed re-reads. The constructor builds the cache once
 * up front, and the fixed sentences and links are computed on each read.
 */
#include "SyncPaneModel.h"

#include "foundation/Build.h"
#include "foundation/LocaleText.h"
#include "navigation/SettingsPane.h"

namespace tessalo {
namespace {

const QString syncingSymbol = QStringLiteral("arrow.triangle.2.circlepath");
const QString problemSymbol = QStringLiteral("exclamationmark.circle.fill");
const QString fineSymbol = QStringLiteral("checkmark.circle.fill");

QString symbolFor(const SettingsFacts& facts) {
  // Activity ranks first: pending uploads show the syncing arrows even when the session has
  // expired or the device is offline.
  if (facts.syncing || facts.pendingUploads > 0) return syncingSymbol;
  if (facts.sessionExpired || facts.offline) return problemSymbol;
  return fineSymbol;
}

// A connection problem outranks waiting answers here, unlike the symbol.
QString lineFor(const SettingsFacts& facts) {
  // Example: offline with two answers pending gives the syncing symbol, but the offline message as
  // the line.
  if (facts.syncing) return QStringLiteral("Syncing\u2026");
  if (facts.sessionExpired) {
    return QStringLiteral("The server no longer recognizes this device. Sign in again on Account.");
  }
  // The offline value is itself the sentence shown.
  if (facts.offline) return *facts.offline;
  if (facts.pendingUploads > 0) return QStringLiteral("Answers are waiting for the next sync.");
  if (!facts.lastSyncedAt) return QStringLiteral("Not synced yet.");
  return QStringLiteral("Up to date.");
}

}  // namespace

SyncPaneModel::Status SyncPaneModel::describe(const SettingsFacts& facts, const QLocale& locale) {
  Status status;
  status.symbol = symbolFor(facts);
  status.line = lineFor(facts);
  // Day and time come from the given locale, joined as "Last synced <day>, <time>."
  status.lastSynced = facts.lastSyncedAt ? QStringLiteral("Last synced ") + Build::whenDay(*facts.lastSyncedAt, locale) +
                                               QStringLiteral(", ") + Build::whenTime(*facts.lastSyncedAt, locale) + u'.'
                                         : QStringLiteral("Not synced on this device yet.");
  if (facts.pendingUploads > 0) {
    // The count and noun are worded with a United States English locale, whatever locale was
    // passed in.
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    status.waiting = LocaleText::counted(facts.pendingUploads, QStringLiteral("answer"), american) +
                     QStringLiteral(" given on this computer, sent with the next sync.");
  }
  return status;
}

SyncPaneModel::SyncPaneModel(QObject* parent) : QObject(parent) {
  connect(&facts_, &SettingsFactsModel::storeChanged, this, &SyncPaneModel::storeChanged);
  connect(&facts_, &SettingsFactsModel::changed, this, &SyncPaneModel::rebuild);
  rebuild();
}

void SyncPaneModel::rebuild() {
  // Uses describe's default locale, the user's.
  status_ = describe(facts_.facts());
  emit changed();
}

QString SyncPaneModel::siteHost() const { return WebLinks::site().host(); }

QString SyncPaneModel::accountLine() const {
  return QStringLiteral("Decks, cards, and every answer, on your other devices and ") + siteHost() + u'.';
}

QString SyncPaneModel::offLine() const {
  return QStringLiteral("This collection stays on this computer. Nothing leaves it.");
}

QUrl SyncPaneModel::accountURL() const { return AppLink::to(SettingsPane::account); }

QString SyncPaneModel::choiceDetail() const {
  return QStringLiteral("Signing in on [Account](") + accountURL().toString(QUrl::FullyEncoded) +
         QStringLiteral(") turns it on; signing out turns it off.");
}

QString SyncPaneModel::accountDetail() const {
  const QString email = facts_.email();
  return email.isEmpty() ? QStringLiteral("Signed in") : email;
}

QString SyncPaneModel::devicesDetail() const {
  return QStringLiteral("Sign in to the same account at ") + siteHost() + QStringLiteral(". Every answer adds up.");
}

QUrl SyncPaneModel::devicesURL() const {
  const QUrl server = facts_.serverURL();
  // With no server URL in the facts, the public site is used.
  return server.isEmpty() ? WebLinks::site() : server;
}

QString SyncPaneModel::whereNote() const {
  return QStringLiteral("Appearance, windows, and updates are this computer's own and stay here.");
}

void SyncPaneModel::syncNow() {
  // Same test as the syncEnabled property: a store, no sync under way, and a session still valid.
  if (!syncEnabled()) return;
  // The returned task is dropped, so nothing here waits for the sync to end.
  runSync(QPointer<Store>(facts_.store()));
}

QCoro::Task<void> SyncPaneModel::runSync(QPointer<Store> store) {
  // The QPointer turns null if the store was destroyed before this runs.
  if (!store) co_return;
  auto syncing = store->sync();
  co_await std::move(syncing);
}

}  // namespace tessalo

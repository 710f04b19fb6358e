/*
 * Supplies the About pane's texts and links by putting fixed sentences around the build facts, the
 * site host from WebLinks and the local data folder. Every getter builds its value anew on each
 * call.
 */
#include "AboutPaneModel.h"

#include "foundation/Build.h"
#include "foundation/DataFolder.h"
#include "navigation/SettingsPane.h"
#include "settingskit/SettingsText.h"
#include "store/LocalCollection.h"

namespace tessalo {

QString UpdateWords::build() { return Build::number(); }

// For version "2.1", build "40" and sha "abc123", this gives "v2.1, build 40, from commit
// abc123.".
QString AboutPaneModel::versionLine(const QString& version, const QString& build, const QString& sha) {
  return u'v' + version + QStringLiteral(", build ") + build + QStringLiteral(", from commit ") + sha + u'.';
}

QString AboutPaneModel::versionLine() const { return versionLine(Build::version(), UpdateWords::build(), Build::sha()); }

QString AboutPaneModel::subline() const {
  return SettingsText::gluingLastWords(QStringLiteral("Spaced repetition on the computer and at ") + siteHost() +
                                       QStringLiteral(", with iPhone and iPad on the way."));
}

// Taken from WebLinks::site on each call, so the subline and dataNote name the same host as
// siteURL.
QString AboutPaneModel::siteHost() const { return WebLinks::site().host(); }
QUrl AboutPaneModel::siteURL() const { return WebLinks::site(); }
QUrl AboutPaneModel::supportURL() const { return WebLinks::support(); }
QUrl AboutPaneModel::studioURL() const { return WebLinks::studio(); }

QString AboutPaneModel::dataNote() const {
  return QStringLiteral("Signed in, your account on ") + siteHost() +
         QStringLiteral(" keeps a copy of everything too. A deck's own export is on its page, under More.");
}

QString AboutPaneModel::collectionDetail() const {
  return QStringLiteral(
      "Your decks, cards, and every answer, as files you can read. Nothing else on this computer uses this folder.");
}

QString AboutPaneModel::folder() const { return dataFolder(); }

QString AboutPaneModel::collectionFile() const { return LocalCollection::fileURL(); }

}  // namespace tessalo

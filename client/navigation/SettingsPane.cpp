/*
 * Maps settings panes to and from words through the enum's Qt meta-data, reads and builds the
 * application's settings links, and assembles the service's web addresses. Raw words are the
 * enumerator names themselves, so renaming an enumerator changes the stored word. Link words go
 * through a wider alias table that falls back to the general pane. The scheme and the fixed web
 * addresses are computed once, in function-local statics.
 */
#include "SettingsPane.h"

#include "foundation/Preferences.h"
#include "service/WebAddress.h"

#include <QHash>
#include <QMetaEnum>
#include <QRegularExpression>

namespace tessalo {

namespace SettingsPanes {

QString word(SettingsPane pane) {
  // valueToKey gives the enumerator's name, e.g. SettingsPane::sync gives "sync".
  return QString::fromLatin1(QMetaEnum::fromType<SettingsPane>().valueToKey(static_cast<int>(pane)));
}

QString title(SettingsPane pane) {
  QString text = word(pane);
  // Capitalises only the first letter: "scheduling" becomes "Scheduling".
  text[0] = text[0].toUpper();
  return text;
}

std::optional<SettingsPane> fromRaw(const QString& raw) {
  // The comparison is exact, so "Sync" or " sync" yields nothing.
  for (SettingsPane pane : all) {
    if (word(pane) == raw) return pane;
  }
  return std::nullopt;
}

SettingsPane fromLink(const QString& link) {
  static const QHash<QString, SettingsPane> words = {
      {QStringLiteral("scheduling"), SettingsPane::scheduling}, {QStringLiteral("schedule"), SettingsPane::scheduling},
      {QStringLiteral("retention"), SettingsPane::scheduling},  {QStringLiteral("fsrs"), SettingsPane::scheduling},
      {QStringLiteral("fitting"), SettingsPane::scheduling},    {QStringLiteral("sync"), SettingsPane::sync},
      {QStringLiteral("syncing"), SettingsPane::sync},          {QStringLiteral("account"), SettingsPane::account},
      {QStringLiteral("sign-in"), SettingsPane::account},       {QStringLiteral("signin"), SettingsPane::account},
      {QStringLiteral("devices"), SettingsPane::account},       {QStringLiteral("about"), SettingsPane::about},
      {QStringLiteral("updates"), SettingsPane::about},         {QStringLiteral("update"), SettingsPane::about},
      {QStringLiteral("data"), SettingsPane::about},            {QStringLiteral("version"), SettingsPane::about},
      {QStringLiteral("help"), SettingsPane::about},
  };
  // The lookup is lower-cased, so "FSRS" gives scheduling. "general" itself, the empty word and
  // unknown words all fall to the default, general.
  return words.value(link.toLower(), SettingsPane::general);
}

}  // namespace SettingsPanes

namespace AppLink {

QString schemeFrom(const QString& registered) {
  // A letter, then letters, digits, '+', '.' or '-'. An empty string or "9app" gives "tessalo".
  static const QRegularExpression valid(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*$"));
  return valid.match(registered).hasMatch() ? registered : QStringLiteral("tessalo");
}

QString scheme() {
  static const QString decided = schemeFrom(Preferences::urlScheme());
  return decided;
}

std::optional<SettingsPane> pane(const QUrl& url) {
  const QString urlScheme = url.scheme().toLower();
  // Accepts both fixed schemes whatever scheme() decided, and compares them case-insensitively.
  if (urlScheme != QLatin1String("tessalo") && urlScheme != QLatin1String("tessalo-dev")) return std::nullopt;
  if (url.host(QUrl::FullyEncoded).toLower() != QLatin1String("settings")) return std::nullopt;
  QString word;
  for (const QString& segment : url.path(QUrl::FullyDecoded).split(u'/')) {
    if (!segment.isEmpty()) {
      word = segment;
      break;
    }
  }
  return SettingsPanes::fromLink(word);
}

QUrl to(SettingsPane pane) {
  QUrl url;
  url.setScheme(scheme());
  url.setHost(QStringLiteral("settings"));
  // The leading '/' makes to(SettingsPane::about) read "<scheme>://settings/about", which pane()
  // maps back to about.
  url.setPath(u'/' + SettingsPanes::word(pane));
  return url;
}

}  // namespace AppLink

namespace WebLinks {
namespace {

QUrl onSite(const QString& host, const QString& encodedPath = {}) {
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(host);
  // In StrictMode the path is taken as already percent-encoded, which keeps release's escaped
  // segment intact.
  url.setPath(encodedPath, QUrl::StrictMode);
  return url;
}

const QString& siteHost() {
  static const QString host = QStringLiteral(TESSALO_SITE_HOST);
  return host;
}

}  // namespace

QUrl site() {
  static const QUrl url = onSite(siteHost());
  return url;
}

QUrl support() {
  static const QUrl url = onSite(siteHost(), QStringLiteral("/support"));
  return url;
}

QUrl signUp() {
  static const QUrl url = onSite(siteHost(), QStringLiteral("/sign_up"));
  return url;
}

QUrl studio() {
  static const QUrl url = onSite(QStringLiteral(TESSALO_STUDIO_HOST));
  return url;
}

QUrl release(const QString& version) {
  // toPercentEncoding escapes '/', '?' and '#', so a version "1.2/x" stays the single segment
  // "1.2%2Fx".
  const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(version));
  return onSite(siteHost(), QStringLiteral("/release-notes/Tessalo-") + segment + QStringLiteral(".html"));
}

QUrl account(const std::optional<QUrl>& base, const std::optional<QString>& anchor) {
  const QUrl start = base.value_or(site());
  QUrl url = WebAddress::settingsPage(start);
  // When settingsPage hands back its input unchanged, no settings page could be made, and the
  // start comes back with no fragment.
  if (url == start) return start;
  // With no anchor the fragment is set to an empty string.
  url.setFragment(anchor.value_or(QString()));
  // A result that QUrl finds invalid falls back to the start.
  return url.isValid() ? url : start;
}

}  // namespace WebLinks

}  // namespace tessalo

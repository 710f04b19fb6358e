/*
 * Maps the five settings panes to and from words, reads the pane out of the application's settings
 * links, and builds the service's web addresses from build-time host names. Words are the
 * lower-case pane names. Link words have extra aliases and fall back to General, while raw words
 * must match exactly.
 */
#include "SettingsPane.h"

#include "support/Preferences.h"

#include <QHash>

namespace tessalo {

namespace SettingsPanes {

QString word(SettingsPane pane) {
  switch (pane) {
    case SettingsPane::general: return QStringLiteral("general");
    case SettingsPane::scheduling: return QStringLiteral("scheduling");
    case SettingsPane::sync: return QStringLiteral("sync");
    case SettingsPane::account: return QStringLiteral("account");
    case SettingsPane::about: return QStringLiteral("about");
  }
  // Reached only for a value outside the enum.
  return QStringLiteral("general");
}

QString title(SettingsPane pane) {
  QString text = word(pane);
  // word never returns an empty string, so there is always a first character to capitalise: "sync"
  // becomes "Sync".
  text[0] = text[0].toUpper();
  return text;
}

std::optional<SettingsPane> fromWord(const QString& raw) {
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
  // The lookup is lower-cased, so "FSRS" finds Scheduling; "general" itself, or any unknown word,
  // takes the default.
  return words.value(link.toLower(), SettingsPane::general);
}

}  // namespace SettingsPanes

namespace AppLink {

QString scheme() {
  const QString registered = Preferences::urlScheme();
  return registered.isEmpty() ? QStringLiteral("tessalo") : registered;
}

std::optional<SettingsPane> pane(const QUrl& url) {
  const QString urlScheme = url.scheme().toLower();
  // Scheme and host are compared case-insensitively.
  if (urlScheme != QLatin1String("tessalo") && urlScheme != QLatin1String("tessalo-dev")) return std::nullopt;
  if (url.host(QUrl::FullyEncoded).toLower() != QLatin1String("settings")) return std::nullopt;
  const QStringList components = url.path().split(u'/');
  // "/sync/more" splits into "", "sync", "more": the word is the component after the leading "/".
  const QString word = components.size() >= 2 && components.first().isEmpty() ? components[1] : QString();
  return SettingsPanes::fromLink(word);
}

}  // namespace AppLink

namespace WebLinks {
namespace {

// An https URL with the given host and an optional path, with no query or fragment.
QUrl onSite(const QString& host, const QString& path = {}) {
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(host);
  url.setPath(path);
  return url;
}

}  // namespace

QUrl site() {
  // Each fixed address is built once, on the first call, and the same QUrl is returned after that.
  static const QUrl url = onSite(QStringLiteral(TESSALO_SITE_HOST));
  return url;
}

QUrl support() {
  static const QUrl url = onSite(QStringLiteral(TESSALO_SITE_HOST), QStringLiteral("/support"));
  return url;
}

QUrl signUp() {
  static const QUrl url = onSite(QStringLiteral(TESSALO_SITE_HOST), QStringLiteral("/sign_up"));
  return url;
}

QUrl studio() {
  static const QUrl url = onSite(QStringLiteral(TESSALO_STUDIO_HOST));
  return url;
}

QUrl release(const QString& version) {
  // Built on each call because it depends on the version: "<version>" becomes
  // "/release-notes/Tessalo-<version>.html" on the site host.
  return onSite(QStringLiteral(TESSALO_SITE_HOST), QStringLiteral("/release-notes/Tessalo-") + version + QStringLiteral(".html"));
}

QUrl account(const std::optional<QUrl>& base, const std::optional<QString>& anchor) {
  const QUrl start = base.value_or(site());
  QUrl url = start;
  QString path = url.path();
  // A slash is added only when missing: a base path "/api" becomes "/api/settings", and the site's
  // empty path becomes "/settings".
  if (!path.endsWith(u'/')) path += u'/';
  url.setPath(path + QStringLiteral("settings"));
  // An absent anchor sets a null fragment, which leaves the URL without one.
  url.setFragment(anchor.value_or(QString()));
  // If the result is not valid, the unmodified base is returned instead.
  return url.isValid() ? url : start;
}

}  // namespace WebLinks

}  // namespace tessalo

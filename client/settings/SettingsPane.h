// The panes of the settings page, the words that name them in links, the application's settings
// links ("tessalo://settings/<word>") and the addresses of the service's web pages.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace tessalo {

enum class SettingsPane { general, scheduling, sync, account, about };

namespace SettingsPanes {
inline const QList<SettingsPane> all = {SettingsPane::general, SettingsPane::scheduling, SettingsPane::sync,
                                        SettingsPane::account, SettingsPane::about};
// "general", "scheduling", …
QString word(SettingsPane pane);
// "General", "Scheduling", …
QString title(SettingsPane pane);
// Exactly one of the five raw words, case-sensitive.
std::optional<SettingsPane> fromWord(const QString& word);
// A link word, compared in lower case; any other word, the empty one included, is general.
SettingsPane fromLink(const QString& word);
}  // namespace SettingsPanes

namespace AppLink {
// The scheme the application registers for its own links.
QString scheme();
// The pane a settings link names: scheme "tessalo" or "tessalo-dev", host "settings", the pane's
// word as the first path component. Absent for every other URL.
std::optional<SettingsPane> pane(const QUrl& url);
}  // namespace AppLink

namespace WebLinks {
QUrl site();
QUrl support();
QUrl signUp();
QUrl studio();
QUrl release(const QString& version);
// The account's settings page on the web: "<base or site>/settings#<anchor>".
QUrl account(const std::optional<QUrl>& base, const std::optional<QString>& anchor);
}  // namespace WebLinks

}  // namespace tessalo

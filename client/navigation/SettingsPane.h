// The panes of the settings page, the words that name them in links, the application's settings
// links ("tessalo://settings/<word>") and the addresses of the service's web pages.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace tessalo {

namespace SettingsPaneEnum {
Q_NAMESPACE
// In the order of the rail.
enum class SettingsPane { general, scheduling, sync, account, about };
Q_ENUM_NS(SettingsPane)
}  // namespace SettingsPaneEnum
using SettingsPaneEnum::SettingsPane;

namespace SettingsPanes {
inline const QList<SettingsPane> all = {SettingsPane::general, SettingsPane::scheduling, SettingsPane::sync,
                                        SettingsPane::account, SettingsPane::about};
// "general", "scheduling", …: the identity of a pane in lists and in the resume record.
QString word(SettingsPane pane);
// "General", "Scheduling", …
QString title(SettingsPane pane);
// Exactly one of the five raw words, case-sensitive.
std::optional<SettingsPane> fromRaw(const QString& word);
// A link word, compared in lower case; any other word, the empty one included, is general.
SettingsPane fromLink(const QString& word);
}  // namespace SettingsPanes

namespace AppLink {
// The scheme the desktop entry registers, decided once; "tessalo" when the build's is empty or
// not a valid scheme.
QString scheme();
// The same rule over a given registered word.
QString schemeFrom(const QString& registered);
// The pane a settings link names: scheme "tessalo" or "tessalo-dev", host "settings", the pane's
// word as the first non-empty decoded path segment. Absent for every other URL.
std::optional<SettingsPane> pane(const QUrl& url);
// "<scheme>://settings/<word>": the link a text writes to another pane.
QUrl to(SettingsPane pane);
}  // namespace AppLink

namespace WebLinks {
// Each fixed address is built once, on first use.
QUrl site();
QUrl support();
QUrl signUp();
QUrl studio();
// "<site>/release-notes/Tessalo-<version>.html"; the version is one percent-encoded path segment,
// so a feed's text can add no segment, query or fragment.
QUrl release(const QString& version);
// The account's settings page on the web: "<base or site>/settings#<anchor>"; the start itself
// when no address can be made.
QUrl account(const std::optional<QUrl>& base = std::nullopt, const std::optional<QString>& anchor = std::nullopt);
}  // namespace WebLinks

}  // namespace tessalo

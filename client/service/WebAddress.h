// Addresses on the web service's site that the store and the settings page both build.
#pragma once

#include <QUrl>

namespace tessalo::WebAddress {

// The account's settings page under `start`: the path segment "settings" appended, whether or
// not `start` ends in "/"; `start` itself when no valid address can be made from it.
QUrl settingsPage(const QUrl& start);

}  // namespace tessalo::WebAddress

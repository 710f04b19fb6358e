/*
 * Builds the account settings address by appending one path segment, keeping the given address
 * whenever the result would be invalid.
 */
#include "WebAddress.h"

namespace tessalo::WebAddress {

QUrl settingsPage(const QUrl& start) {
  if (!start.isValid() || start.isEmpty()) return start;
  QUrl url = start;
  QString path = url.path(QUrl::FullyEncoded);
  if (!path.endsWith(u'/')) path += u'/';
  url.setPath(path + QStringLiteral("settings"), QUrl::StrictMode);
  return url.isValid() ? url : start;
}

}  // namespace tessalo::WebAddress

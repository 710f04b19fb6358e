// The pictures of a signed-in collection, fetched once into the "PairedMedia" folder of the data
// folder and shown from there. A picture is named by the lower-case hexadecimal SHA-256 of its
// bytes, so a download is kept only when its bytes have that digest. No state of its own; used
// on the main thread.
#pragma once

#include "foundation/Storage.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace tessalo {

class PairedMedia {
 public:
  // A larger answer is abandoned: no picture card needs more.
  static constexpr qint64 sizeLimit = qint64{50} << 20;

  static QString directory(const Storage& storage = Storage::standard());
  // The picture name at the end of the address: its last non-empty path component when that is
  // 64 hexadecimal digits, lower-cased.
  static std::optional<QString> blob(const QUrl& url);
  // True when the picture is on this computer afterwards. Fetches only http(s) addresses, with no
  // credentials, following redirects to any host but never from https to http; never throws.
  static QCoro::Task<bool> download(QUrl url, QString blob, Storage storage = Storage::standard());
};

}  // namespace tessalo

// Word recordings, downloaded once and kept in "WordAudio" under Tessalo's folder in the user's
// cache home. A file is named by the SHA-256 of the recording's whole address, so two addresses
// never share one and nothing the service sends becomes a path. No index, no expiry, no limit.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace tessalo {

class WordAudioCache {
 public:
  explicit WordAudioCache(QString folder = standardFolder());

  // XDG_CACHE_HOME/Tessalo/WordAudio.
  static QString standardFolder();
  const QString& folder() const { return folder_; }
  QString file(const QUrl& url) const;

  // The recording's bytes, from the cache or else fetched (http and https only, no credentials,
  // at most PairedMedia's size, given up after 60 s without progress) and kept. None when it
  // cannot be had; never throws. A folder that cannot be written still returns the bytes.
  QCoro::Task<std::optional<QByteArray>> data(QUrl url) const;

 private:
  QString folder_;
};

}  // namespace tessalo

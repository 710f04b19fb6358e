// A package staged on disk as a one-part multipart form, so that it is never held in memory
// whole and can be streamed from the file. The staged file is removed when this object dies.
#pragma once

#include <QString>

namespace tessalo {

// The file name as it may stand between double quotes in the part's header: double quotes,
// backslashes and line breaks become "_" (a CR LF pair becomes one "_"); an empty name becomes
// "collection.apkg".
QString multipartSafeFilename(const QString& filename);

class StagedUpload {
 public:
  // Writes the form for `package` into a new file "tessalo-upload-<UUID>" in `folder`. Throws
  // Server::Failure (transport) when the package cannot be read or the form cannot be written;
  // nothing is left behind then.
  static StagedUpload stage(const QString& package, const QString& filename,
                            const QString& boundary, const QString& folder);

  StagedUpload(StagedUpload&& other) noexcept;
  StagedUpload& operator=(StagedUpload&&) = delete;
  StagedUpload(const StagedUpload&) = delete;
  ~StagedUpload();

  const QString& path() const { return path_; }

 private:
  explicit StagedUpload(QString path) : path_(std::move(path)) {}
  QString path_;
};

}  // namespace tessalo

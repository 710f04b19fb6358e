// The file name of an import goes into a multipart header between double quotes; whatever the
// name, the safe form must be non-empty and hold nothing that could end the quoted name or the
// header line.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "service/MultipartUpload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString safe = tessalo::multipartSafeFilename(name);
  if (safe.isEmpty()) std::abort();
  for (const QChar c : safe) {
    if (c == u'"' || c == u'\\' || c == u'\r' || c == u'\n') std::abort();
  }
  return 0;
}

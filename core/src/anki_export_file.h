// Writing an Anki package to a path the user chose: the package is built in scratch files beside
// the target and moved onto it only when complete, so the target receives the whole package or
// stays as it was, and no scratch file outlives the call. Any thread; exports never collide.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "anki_export.h"
#include "engine.h"
#include "expected.h"
#include "uuid.h"

namespace tessalo::core {

// The media source of one export: a folder of pictures, each a file named by the lower-case
// hexadecimal SHA-256 of its bytes, with no extension.
class MediaFolder : public MediaSource {
 public:
  explicit MediaFolder(std::string folder) : folder_(std::move(folder)) {}

  // Nothing for an id of any other form or a file that cannot be opened as a regular file.
  std::unique_ptr<MediaStream> open(std::string_view media_id) override;

 private:
  std::string folder_;
};

// Reads `source_json` as an export source and writes the package of `deck_id` (every deck when
// absent) with pictures from `media_dir` to `out_path`, replacing a file already there. Fails with
// EngineError Export and a sentence for a person.
Expected<AnkiExportSummary, EngineError> export_anki_file(std::string_view source_json,
                                                          const std::optional<std::string>& deck_id,
                                                          const std::string& media_dir, const std::string& out_path);

// The scratch file names of one export's fresh id.
std::string export_database_name(const Uuid& id);
std::string export_package_name(const Uuid& id);

}  // namespace tessalo::core

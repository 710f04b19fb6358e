// Any bytes given to the export source reader give a Source or the one failure sentence.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "export_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = tessalo::core::Source::from_json(text);
  if (!read && read.error().rfind("The collection could not be read for export (", 0) != 0) std::abort();
  return 0;
}

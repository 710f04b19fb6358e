// Any bytes as a field of an Anki note: picture sources lie inside the field, and putting a new
// picture name in place of the first one makes it the first source read back. Field HTML made
// from card text never holds a raw line break.
#include <string>

#include "anki_html.h"
#include "fuzz_input.h"

using namespace tessalo::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view field(reinterpret_cast<const char*>(data), size);
  const auto found = anki_html::images(field);
  for (const auto& image : found) fuzz::require(image.begin <= image.end && image.end <= field.size());
  if (!found.empty()) {
    std::string replaced(field);
    replaced.replace(found[0].begin, found[0].end - found[0].begin,
                     "\"" + anki_html::attribute_escape("a&b.png") + "\"");
    const auto again = anki_html::images(replaced);
    fuzz::require(!again.empty() && again[0].value == "a&b.png");
  }
  (void)anki_html::plain_text(field);
  const std::string html = anki_html::html(field);
  fuzz::require(html.find_first_of("\r\n") == std::string::npos);
  return 0;
}

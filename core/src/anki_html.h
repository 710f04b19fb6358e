// The HTML of card fields in an Anki collection: card text turned into field HTML, field HTML
// turned back into the plain text a collection sorts by, and the pictures a field shows. Pure
// functions over any byte string, safe from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessalo::core::anki_html {

// "&", "<", ">", the double quote and the apostrophe as character references.
std::string attribute_escape(std::string_view text);

// Card text as field HTML: bold runs in "<b>", everything escaped, every line break a "<br>".
std::string html(std::string_view text);

// The `src` of one `<img>` tag: its value with character references decoded, and the byte range
// [begin, end) of the value as written, quotes included.
struct ImageSource {
  std::string value;
  std::size_t begin = 0;
  std::size_t end = 0;

  friend bool operator==(const ImageSource&, const ImageSource&) = default;
};

// The `src` attributes of the field's `<img>` tags, in order.
std::vector<ImageSource> images(std::string_view field);

// Character references decoded: the five common names, "&nbsp;" and numeric references;
// anything else keeps its "&".
std::string decode_entities(std::string_view text);

// The text of a field without its tags: block tags become line breaks, references are decoded
// and no-break spaces become spaces. Not trimmed.
std::string plain_text(std::string_view field);

}  // namespace tessalo::core::anki_html

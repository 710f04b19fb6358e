// Unicode helpers over UTF-8 text (ICU). Pure functions, safe on any thread.
#pragma once

#include <string_view>

namespace tessalo::core {

// `text` without the Unicode white space (the White_Space property, line breaks included) at
// either end. Bytes that are not valid UTF-8 are never white space and stay.
std::string_view trim_white_space(std::string_view text);

}  // namespace tessalo::core

// The operating system's text for an error number, with the number, as failures that come
// from the system report it: "No such file or directory (os error 2)".
#pragma once

#include <cstring>
#include <string>

namespace tessalo::core {

inline std::string os_error_text(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace tessalo::core

// Assigning a view model's fields: true only when the value really changed, so a refresh that
// finds everything as it was notifies nothing.
#pragma once

#include <utility>

namespace tessalo {

template <class T, class U>
bool assignField(T& field, U&& value) {
  if (field == value) return false;
  field = std::forward<U>(value);
  return true;
}

}  // namespace tessalo

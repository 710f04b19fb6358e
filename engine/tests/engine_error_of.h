// The EngineError a call throws; a test failure when it throws none.
#pragma once

#include <gtest/gtest.h>

#include "tessalo/engine.h"

namespace tessalo {

template <class Call>
EngineError engine_error_of(Call&& call) {
  try {
    call();
  } catch (const EngineError& error) {
    return error;
  }
  ADD_FAILURE() << "no EngineError";
  return EngineError::Export("none");
}

}  // namespace tessalo

/*
 * Checks the exact user-facing text of each EngineError case. The Import case, built directly,
 * returns its stored message unchanged.
 */
#include <gtest/gtest.h>

#include "engine.h"

namespace tessalo::core {
namespace engine_error_test {

TEST(EngineErrorMessage, ShowsEachCaseInTheEnginesWords) {
  EXPECT_EQ(EngineError::bad_id("abc").message(), "not a valid id: abc");
  EXPECT_EQ(EngineError::bad_rating(7).message(), "rating must be 1, 2, 3 or 4, got 7");
  EXPECT_EQ(EngineError::scheduler("InvalidParameters").message(),
            "the scheduler could not start: InvalidParameters");
  // The stored text of an Import error is shown word for word, with no prefix added.
  EXPECT_EQ((EngineError{EngineError::Case::Import, "That file could not be opened (x).", 0}).message(),
            "That file could not be opened (x).");
}

}  // namespace engine_error_test
}  // namespace tessalo::core

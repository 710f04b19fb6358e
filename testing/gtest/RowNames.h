// Rows of parameterised tests show by their `name` field: in the test's name (`rowName`, the
// last argument of INSTANTIATE_TEST_SUITE_P) and wherever gtest prints a row (`PrintTo`, which a
// test file brings into its rows' namespace with `using tessalo::test::PrintTo;`). Without them
// gtest names rows by number and prints them as bytes, addresses included.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

namespace tessalo::test {

template <class Row>
concept NamedRow = requires(const Row& row, std::ostream& out) { out << row.name; };

template <NamedRow Row>
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

template <NamedRow Row>
std::string rowName(const ::testing::TestParamInfo<Row>& info) {
  std::ostringstream name;
  name << info.param.name;
  return name.str();
}

}  // namespace tessalo::test

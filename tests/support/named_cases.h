#pragma once

// Tables of cases for parameterized tests, each case a struct with a `name`: the name is used for
// the test's name, and for the case when a test fails.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace support {

template <class Case>
concept NamedCase = requires(const Case& c) {
  c.name;
};

struct ByName {
  template <NamedCase Case>
  std::string operator()(const testing::TestParamInfo<Case>& case_info) const {
    return case_info.param.name;
  }
};

template <NamedCase Case>
void PrintTo(const Case& named, std::ostream* out) {
  *out << named.name;
}

}  // namespace support

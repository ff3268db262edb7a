// CaseName: names the instances of a parameterised test after the `name` of
// its case, so a failing case is known by its name in the test output.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace utimport {

struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

}  // namespace utimport

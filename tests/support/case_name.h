// Tables of cases name each row, so that a test list reads "Cases/ParseEuro.Value/comma_decimal"
// rather than an index or a dump of the row's bytes.
#pragma once

#include <gtest/gtest.h>
#include <string>

namespace vexo::test {

// The row's `name` field as the case's name: letters, digits and underscores, unique in its table
// (GoogleTest refuses anything else when it registers the cases).
inline constexpr auto caseName = [](const auto &info) { return std::string(info.param.name); };

} // namespace vexo::test

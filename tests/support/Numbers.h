// Non-finite doubles, for tables of number cases.
#pragma once

#include <limits>

namespace testsupport::numbers {
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace testsupport::numbers

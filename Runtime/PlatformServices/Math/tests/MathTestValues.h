#pragma once
// Values several math tests feed the code under test.

#include <limits>

namespace MathTest
{
constexpr float kInf = std::numeric_limits<float>::infinity();
} // namespace MathTest

#pragma once
// The invariants the evaluation indexes by, checked once after a constant is read: a constant
// that fails them is never played.

#include "Runtime/AnimatorStateMachines/Core/ControllerConstant.h"

#include <cstdint>

namespace mecanim
{
// True when every index of the constant stays inside what it indexes, with clipCount clips in
// the controller's clip list.
bool IsControllerConstantSound(const ControllerConstant& constant, uint32_t clipCount);
} // namespace mecanim

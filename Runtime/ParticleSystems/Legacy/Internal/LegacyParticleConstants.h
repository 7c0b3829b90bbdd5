#pragma once
// Numbers the legacy particle sources share (they compile in one batch).

#include "Runtime/PlayerAndLoading/Serialize/SerializeTypes.h"

namespace LegacyParticleConstants
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr float kOneThird = 0.33333334f;
// Settings hidden from editing tools.
constexpr TransferMetaFlags kHideFlag = TransferMetaFlags(0x800);
} // namespace LegacyParticleConstants

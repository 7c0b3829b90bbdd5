#pragma once
// The kit's own effect units (System::createDSPByType): low-pass and high-pass resonant biquads,
// echo, distortion, chorus and the SFX reverb (a feedback-delay network of ours). Each is a unit
// description whose parameters carry their ranges, so DSP::setParameter clamps them.
#include "Platform/AudioKit/AudioKitTypes.h"

namespace FMOD
{
namespace Internal
{
// False for a type the kit does not make.
bool DescribeKitEffect(int type, DSP_DESCRIPTION& description);
} // namespace Internal
} // namespace FMOD

#pragma once
// The animation module's pose job: the bone matrices of a skinned mesh under an Animator without
// transform hierarchy, from the Animator's global skeleton pose (SkeletonPoseJob in the module
// interface). Installed as the engine's pose job function while the curve binding registry lives.

#include <cstdint>

namespace mecanim
{
namespace animation
{
// Fills the job's matrices and frees the job (and its shared mesh data reference). Without a pose
// the matrices are identities and the failure is logged.
void RunSkeletonPoseJob(void* job, uint32_t index);
} // namespace animation
} // namespace mecanim

#pragma once
// The humanoid passes after the controller: the output human pose retargeted onto the human
// skeleton (the feet goals placed when a state asked for IK on feet), the IK solve on that pose,
// and the human skeleton pose written into the avatar skeleton pose with the limb twist shared
// out. Each does nothing for an avatar without a human skeleton; after the pose and IK passes the
// output pose's IK weights are all 0.

namespace mecanim
{
struct AvatarConstant;
struct ControllerConstant;
namespace animation
{
struct AvatarInput;
struct AvatarMemory;
struct AvatarOutput;
struct AvatarWorkspace;

void HumanPosePass(const AvatarConstant* avatar, const AvatarInput& input, AvatarOutput& output,
                   AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller);
// One foot's goal: full weights and the feet spacing.
void FeetIKPass(bool left, const AvatarConstant* avatar, const AvatarInput& input, AvatarMemory& memory,
                AvatarWorkspace& workspace, AvatarOutput& output);
// With hint, each goal's hint is set to its limb's middle bone after the solve.
void HumanIKPass(const AvatarConstant* avatar, AvatarOutput& output, AvatarMemory& memory,
                 AvatarWorkspace& workspace, bool enable, bool hint);
void HumanToAvatarSkeletonPass(const AvatarConstant* avatar, AvatarOutput& output, AvatarMemory& memory,
                               AvatarWorkspace& workspace);
} // namespace animation
} // namespace mecanim

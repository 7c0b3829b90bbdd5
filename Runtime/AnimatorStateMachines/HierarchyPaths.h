#pragma once
// Transforms are named by path hash: the CRC-32 of the slash-joined names below a root (the root
// itself hashes to 0). The walk that lists a subtree with its hashes and avatar skeleton nodes,
// and the search for the transform under which an avatar's skeleton matches best.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstdint>

class Transform;

namespace mecanim
{
struct AvatarConstant;
struct Skeleton;
struct SkeletonPose;
namespace memory
{
class Allocator;
}

namespace animation
{
// One walked transform (16 bytes with a 64-bit pointer).
struct HierarchyTransformEntry
{
    uint32_t m_PathHash = 0;
    Transform* m_Transform = nullptr;
    int32_t m_SkeletonNode = -1;
};

enum HierarchyBindingMode : int32_t
{
    kBindByName = 0,     // nodes by the avatar's skeleton name IDs (no transform hierarchy)
    kBindBySkeleton = 1, // nodes by the avatar skeleton's IDs
};

constexpr uint32_t kEmptyPathState = 0xFFFFFFFFu;

// The running state with one more path element appended ("/" first unless the path is empty).
uint32_t PathHashAppend(uint32_t state, const char* name);
inline uint32_t PathHash(uint32_t state)
{
    return ~state;
}

// One entry per transform of the subtree below (and including) root, parents first, children in
// order; `state` is root's own running state.
void CollectHierarchyTransforms(Transform& root, uint32_t state, dynamic_array<HierarchyTransformEntry>& entries,
                                const AvatarConstant* avatar, HierarchyBindingMode mode);

// The transform at or below start under which the skeleton matches best; null when none matches.
Transform* FindAvatarRoot(const Skeleton* skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& start, HierarchyBindingMode mode);

// A direct child of a flattened animator's root that stays in the scene, placed from the
// global pose at its pose node.
struct ExposedTransform
{
    Transform* m_Transform = nullptr;
    int32_t m_NameNode = -1;
    int32_t m_PoseNode = -1;
};

// Ties avatar skeleton nodes to transforms: the node table with a hierarchy, the exposed
// children without one. A destroyed transform leaves its slots null.
struct AvatarTransformBindings
{
    uint32_t m_NodeCount = 0;
    Transform** m_NodeTransforms = nullptr;
    uint32_t m_TransformChangeMask = 0;
    int32_t m_GameObjectInstanceID = 0;
    uint32_t m_ExposedCount = 0;
    ExposedTransform* m_Exposed = nullptr;
};

// With transform hierarchy: the transforms of a humanoid's bones and of the chain from its hips
// up to the root, by skeleton node (every other transform follows its curve bindings); an avatar
// without human bones binds none.
AvatarTransformBindings* CreateAvatarTransformBindings(Transform& avatarRoot, const AvatarConstant* avatar,
                                                       memory::Allocator& allocator);
// Local positions and rotations of the bound nodes but the root from a local skeleton pose; scale
// is not written and no notice is sent (the write job, on a worker).
void WriteSkeletonPoseToTransforms(const AvatarTransformBindings& bindings, const SkeletonPose& localPose);
// Without transform hierarchy: the root's direct children that are skeleton nodes by name, or
// that hold a skinned mesh whose root bone is one (that node places them).
AvatarTransformBindings* CreateExposedTransformBindings(Transform& avatarRoot, const AvatarConstant* avatar,
                                                        memory::Allocator& allocator);
void DestroyAvatarTransformBindings(AvatarTransformBindings* bindings, memory::Allocator& allocator);
// World position and rotation of every exposed transform from the global pose (main thread).
void WriteExposedTransforms(const AvatarTransformBindings& bindings, const SkeletonPose& globalPose);
} // namespace animation
} // namespace mecanim

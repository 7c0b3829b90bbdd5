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
} // namespace animation
} // namespace mecanim

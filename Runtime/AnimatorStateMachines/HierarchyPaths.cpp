#include "Runtime/AnimatorStateMachines/HierarchyPaths.h"

#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Crc32.h"

#include <cstring>

namespace mecanim
{
namespace animation
{
namespace
{
const char* TransformName(const Transform& transform)
{
    const GameObject* owner = transform.GetGameObjectPtr();
    return owner != nullptr ? owner->GetName() : "";
}

int32_t SkeletonNodeOf(uint32_t pathHash, const AvatarConstant* avatar, HierarchyBindingMode mode)
{
    if (avatar == nullptr)
        return -1;
    if (mode == kBindBySkeleton)
    {
        const Skeleton* skeleton = avatar->m_AvatarSkeleton.Get();
        if (skeleton == nullptr)
            return -1;
        for (uint32_t i = 0; i < skeleton->m_ID.size(); ++i)
            if (skeleton->m_ID[i] == pathHash)
                return int32_t(i);
        return -1;
    }
    for (uint32_t i = 0; i < avatar->m_SkeletonNameIDArray.size(); ++i)
        if (avatar->m_SkeletonNameIDArray[i] == pathHash)
            return int32_t(i);
    return -1;
}

void CollectPlain(Transform& transform, dynamic_array<Transform*>& out)
{
    out.push_back(&transform);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectPlain(transform.GetChild(i), out);
}

// Skeleton nodes matched below `node` by descending through `transform` together.
uint32_t ScoreBelow(const Skeleton& skeleton, int32_t node, Transform& transform, uint32_t state)
{
    uint32_t score = 0;
    uint32_t matchedHere = 0;
    const size_t childCount = transform.GetChildrenCount();
    for (uint32_t n = 0; n < skeleton.m_Node.size(); ++n)
    {
        if (skeleton.m_Node[n].m_ParentId != node || childCount == 0)
            continue;
        // Siblings usually come in node order: start at the next unmatched child and wrap.
        const size_t first = matchedHere % childCount;
        for (size_t k = 0; k < childCount; ++k)
        {
            Transform& child = transform.GetChild((first + k) % childCount);
            const uint32_t childState = PathHashAppend(state, TransformName(child));
            if (PathHash(childState) == skeleton.m_ID[n])
            {
                ++matchedHere;
                score += 1 + ScoreBelow(skeleton, int32_t(n), child, childState);
                break;
            }
        }
    }
    return score;
}

uint32_t ScoreByNames(const uint32_t* nameIDs, uint32_t nameIDCount, Transform& candidate)
{
    uint32_t score = 0;
    for (size_t c = 0; c < candidate.GetChildrenCount(); ++c)
    {
        const char* name = TransformName(candidate.GetChild(c));
        const uint32_t hash = Crc32Compute(name, std::strlen(name));
        for (uint32_t i = 0; i < nameIDCount; ++i)
            if (nameIDs[i] == hash)
                ++score;
    }
    return score;
}
} // namespace

uint32_t PathHashAppend(uint32_t state, const char* name)
{
    if (state != kEmptyPathState)
        state = Crc32Update(state, "/", 1);
    return Crc32Update(state, name, std::strlen(name));
}

void CollectHierarchyTransforms(Transform& root, uint32_t state, dynamic_array<HierarchyTransformEntry>& entries,
                                const AvatarConstant* avatar, HierarchyBindingMode mode)
{
    const uint32_t hash = PathHash(state);
    entries.push_back(HierarchyTransformEntry{hash, &root, SkeletonNodeOf(hash, avatar, mode)});
    for (size_t i = 0; i < root.GetChildrenCount(); ++i)
    {
        Transform& child = root.GetChild(i);
        CollectHierarchyTransforms(child, PathHashAppend(state, TransformName(child)), entries, avatar, mode);
    }
}

Transform* FindAvatarRoot(const Skeleton* skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& start, HierarchyBindingMode mode)
{
    dynamic_array<Transform*> candidates(kMemDynamicArray);
    CollectPlain(start, candidates);
    Transform* best = nullptr;
    uint32_t bestScore = 0;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        uint32_t score = 0;
        if (mode == kBindBySkeleton)
            score = skeleton != nullptr && skeleton->m_Node.size() != 0
                        ? ScoreBelow(*skeleton, 0, *candidates[i], kEmptyPathState)
                        : 0;
        else
            score = ScoreByNames(nameIDs, nameIDCount, *candidates[i]);
        if (score > bestScore)
        {
            bestScore = score;
            best = candidates[i];
        }
        if (bestScore >= candidates.size() - 1 - i)
            break;
    }
    return best;
}
} // namespace animation
} // namespace mecanim

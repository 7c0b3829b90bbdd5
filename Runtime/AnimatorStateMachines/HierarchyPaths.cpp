/*
 * Ties a transform hierarchy to an avatar's skeleton by comparing CRC hashes of transform names
 * and paths with the hashes stored in the avatar. A preorder walk turns each transform into an
 * entry with its path hash and matching node; the two create functions filter those entries into a
 * bindings object, and the two write functions copy poses through it. Each bound transform carries
 * a destroy callback that nulls its slots, so the writers test for null. Create the bindings,
 * write as often as needed, then destroy them with the same allocator.
 */
#include "Runtime/AnimatorStateMachines/HierarchyPaths.h"

#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"
#include "Runtime/AnimationData/Mecanim/MecanimMemory.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/SkinnedMeshRenderer.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Crc32.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace mecanim
{
namespace animation
{
namespace
{
// A transform without a game object counts as having an empty name, so callers can hash the result
// without a null check.
const char* TransformName(const Transform& transform)
{
    const GameObject* owner = transform.GetGameObjectPtr();
    return owner != nullptr ? owner->GetName() : "";
}

// Returns the first index holding the hash, or -1. The mode picks the array searched: the
// skeleton's own IDs, or the avatar's name ID array for any other mode.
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

// Preorder: the start transform comes first and each parent precedes its descendants.
// FindAvatarRoot relies on this order for its tie-breaking and its early exit.
void CollectPlain(Transform& transform, dynamic_array<Transform*>& out)
{
    out.push_back(&transform);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectPlain(transform.GetChild(i), out);
}

// Skeleton nodes matched below `node` by descending through `transform` together.
uint32_t ScoreBelow(const Skeleton& skeleton, int32_t node, Transform& transform, uint32_t state)
{
    // The recursion goes down only through a matched pair, so a node below an unmatched parent
    // adds nothing even if its own hash occurs elsewhere in the hierarchy.
    uint32_t score = 0;
    uint32_t matchedHere = 0;
    const size_t childCount = transform.GetChildrenCount();
    for (uint32_t n = 0; n < skeleton.m_Node.size(); ++n)
    {
        if (skeleton.m_Node[n].m_ParentId != node || childCount == 0)
            continue;
        // Siblings usually come in node order: start at the next unmatched child and wrap.
        const size_t first = matchedHere % childCount;
        // With children A, B, C and nodes in the same order, matching A makes the search for the
        // next node start at B. The wrap still reaches every child, so a different order costs
        // time but loses no match.
        for (size_t k = 0; k < childCount; ++k)
        {
            Transform& child = transform.GetChild((first + k) % childCount);
            // The state is the path from the candidate root down to this child, so a match needs
            // the whole path to agree, not just the last name.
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

// Looks at direct children only and hashes the bare name, without a path. A hash listed twice in
// nameIDs scores twice for one child.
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

// Extends a running CRC, not a finished hash: pass the state on and call PathHash only for
// comparing. The separator is skipped for the first name, so "Hips" then "Spine" hashes as
// "Hips/Spine" with no leading slash.
uint32_t PathHashAppend(uint32_t state, const char* name)
{
    if (state != kEmptyPathState)
        state = Crc32Update(state, "/", 1);
    return Crc32Update(state, name, std::strlen(name));
}

// The root is entered under the state passed in and its own name is not hashed, so starting from
// the empty state gives paths relative to the root. Parents come before their children in the
// result.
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

// Scores every transform from `start` down as a possible root and returns the best, or null when
// none matches anything.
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
        // Strictly greater, so on a tie the earlier transform in preorder wins, which is the
        // ancestor when one contains the other.
        if (score > bestScore)
        {
            bestScore = score;
            best = candidates[i];
        }
        // A later candidate has fewer descendants than there are candidates left, so with at most
        // one point per transform it cannot win. With 10 candidates at i = 3, six are left and a
        // score of 6 ends the search.
        if (bestScore >= candidates.size() - 1 - i)
            break;
    }
    return best;
}

namespace
{
// Clears the slots instead of removing them, so node indices and counts stay valid for the
// writers.
void OnExposedTransformEvent(void* userData, Object* object, int eventCode)
{
    if (eventCode != kWillDestroyEvent)
        return;
    auto* bindings = static_cast<AvatarTransformBindings*>(userData);
    for (uint32_t n = 0; n < bindings->m_NodeCount; ++n)
        if (bindings->m_NodeTransforms[n] == object)
            bindings->m_NodeTransforms[n] = nullptr;
    for (uint32_t i = 0; i < bindings->m_ExposedCount; ++i)
        if (bindings->m_Exposed[i].m_Transform == object)
            bindings->m_Exposed[i].m_Transform = nullptr;
}

template <class F> void ForEachBoundTransform(AvatarTransformBindings& bindings, F&& f)
{
    for (uint32_t n = 0; n < bindings.m_NodeCount; ++n)
        if (bindings.m_NodeTransforms[n] != nullptr)
            f(bindings.m_NodeTransforms[n]);
    for (uint32_t i = 0; i < bindings.m_ExposedCount; ++i)
        if (bindings.m_Exposed[i].m_Transform != nullptr)
            f(bindings.m_Exposed[i].m_Transform);
}

int32_t SkeletonNodeWithID(const AvatarConstant* avatar, uint32_t id)
{
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr)
        return -1;
    for (uint32_t n = 0; n < skeleton->m_ID.size(); ++n)
        if (skeleton->m_ID[n] == id)
            return int32_t(n);
    return -1;
}

// Call this after the arrays are filled, since it visits only the transforms already stored. The
// bindings pointer is the callback's user data, so one transform can serve several bindings
// objects, and the check prevents registering twice for the same one.
void RegisterDestroyedCallbacks(AvatarTransformBindings* bindings)
{
    ForEachBoundTransform(*bindings, [bindings](Transform* transform) {
        if (!Object::HasEventCallback(transform, &OnExposedTransformEvent, bindings))
            Object::AddEventCallback(transform, &OnExposedTransformEvent, bindings);
    });
}

// A zero-length quaternion gives identity instead of a division by zero. A NaN component also ends
// there, because the comparison is then false.
Quaternionf NormalizedRotation(const xform& x)
{
    const float length = std::sqrt(x.q.x * x.q.x + x.q.y * x.q.y + x.q.z * x.q.z + x.q.w * x.q.w);
    return length > 0.0f ? Quaternionf(x.q.x / length, x.q.y / length, x.q.z / length, x.q.w / length)
                         : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}
} // namespace

// Binds the human bones and the ancestors of the hips, one slot per skeleton node. Without a
// skeleton the result is an empty bindings object, not null, and it still has to be destroyed.
AvatarTransformBindings* CreateAvatarTransformBindings(Transform& avatarRoot, const AvatarConstant* avatar,
                                                       memory::Allocator& allocator)
{
    auto* bindings = allocator.Construct<AvatarTransformBindings>();
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr || skeleton->m_Node.size() == 0)
        return bindings;
    dynamic_array<HierarchyTransformEntry> walked(kMemDynamicArray);
    CollectHierarchyTransforms(avatarRoot, kEmptyPathState, walked, avatar, kBindBySkeleton);
    const uint32_t count = skeleton->m_Node.size();
    bindings->m_NodeCount = count;
    bindings->m_NodeTransforms = allocator.Construct<Transform*>(count);
    // Nodes left unmarked are not bound even if a transform matches. An avatar with an empty human
    // index array therefore ends up with no bound transforms.
    std::vector<bool> marked(count, false);
    const BlobArray<int32_t>& human = avatar->m_HumanSkeletonIndexArray;
    if (human.size() != 0)
    {
        // The hips and every node above them, then every human bone.
        for (int32_t node = human[0]; node >= 0 && uint32_t(node) < count && !marked[uint32_t(node)];
             node = skeleton->m_Node[uint32_t(node)].m_ParentId)
            marked[uint32_t(node)] = true;
        for (uint32_t i = 0; i < human.size(); ++i)
            if (human[i] >= 0 && uint32_t(human[i]) < count)
                marked[uint32_t(human[i])] = true;
    }
    for (const HierarchyTransformEntry& entry : walked)
    {
        if (entry.m_SkeletonNode < 0 || uint32_t(entry.m_SkeletonNode) >= count)
            continue;
        const uint32_t node = uint32_t(entry.m_SkeletonNode);
        // The first transform in walk order keeps the node, so a later sibling with the same name
        // and path is ignored.
        if (!marked[node] || bindings->m_NodeTransforms[node] != nullptr)
            continue;
        bindings->m_NodeTransforms[node] = entry.m_Transform;
        bindings->m_TransformChangeMask = 3;
    }
    RegisterDestroyedCallbacks(bindings);
    return bindings;
}

// Writes local position and rotation, leaving scale alone. The smaller of the two counts bounds
// the loop, so a pose shorter than the skeleton is accepted.
void WriteSkeletonPoseToTransforms(const AvatarTransformBindings& bindings, const SkeletonPose& localPose)
{
    const uint32_t count = std::min<uint32_t>(bindings.m_NodeCount, localPose.m_X.size());
    // Starts at 1 because node 0 stands for the avatar root, whose placement is not taken from the
    // pose here.
    for (uint32_t n = 1; n < count; ++n)
    {
        Transform* transform = bindings.m_NodeTransforms[n];
        if (transform == nullptr)
            continue;
        const xform& x = localPose.m_X[n];
        transform->SetLocalPositionDeferred(Vector3f(x.t.x, x.t.y, x.t.z));
        transform->SetLocalRotationDeferred(NormalizedRotation(x));
    }
}

AvatarTransformBindings* CreateExposedTransformBindings(Transform& avatarRoot, const AvatarConstant* avatar,
                                                        memory::Allocator& allocator)
{
    dynamic_array<HierarchyTransformEntry> walked(kMemDynamicArray);
    CollectHierarchyTransforms(avatarRoot, kEmptyPathState, walked, avatar, kBindByName);
    dynamic_array<ExposedTransform> exposed(kMemDynamicArray);
    for (const HierarchyTransformEntry& entry : walked)
    {
        // Keeps direct children of the avatar root only; the root itself and deeper transforms
        // drop out.
        if (entry.m_Transform->GetParent() != &avatarRoot)
            continue;
        // Both node fields start with the transform's own match, and only the pose node may be
        // redirected below.
        ExposedTransform candidate{entry.m_Transform, entry.m_SkeletonNode, entry.m_SkeletonNode};
        // A skinned mesh follows its mesh's root bone. A child matching no node itself (-1), whose
        // mesh root bone is node 7, gets pose node 7 and is kept; if the bone is not found, the
        // child's own match stands.
        if (GameObject* owner = entry.m_Transform->GetGameObjectPtr())
            if (auto* renderer = owner->QueryComponent<SkinnedMeshRenderer>())
                if (const Mesh* mesh = renderer->GetMesh(); mesh != nullptr && mesh->GetRootBoneNameHash() != 0)
                    if (const int32_t node = SkeletonNodeWithID(avatar, mesh->GetRootBoneNameHash()); node != -1)
                        candidate.m_PoseNode = node;
        if (candidate.m_PoseNode != -1)
            exposed.push_back(candidate);
    }
    auto* bindings = allocator.Construct<AvatarTransformBindings>();
    bindings->m_ExposedCount = uint32_t(exposed.size());
    if (!exposed.empty())
    {
        bindings->m_Exposed = allocator.Construct<ExposedTransform>(exposed.size());
        for (size_t i = 0; i < exposed.size(); ++i)
            bindings->m_Exposed[i] = exposed[i];
    }
    RegisterDestroyedCallbacks(bindings);
    return bindings;
}

void DestroyAvatarTransformBindings(AvatarTransformBindings* bindings, memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    // Callbacks go first: a transform outliving the bindings would otherwise call back with freed
    // memory. Slots nulled by earlier destruction are skipped.
    ForEachBoundTransform(*bindings, [bindings](Transform* transform) {
        Object::RemoveEventCallback(transform, &OnExposedTransformEvent, bindings);
    });
    if (bindings->m_NodeTransforms != nullptr)
        allocator.Deallocate(bindings->m_NodeTransforms);
    if (bindings->m_Exposed != nullptr)
        allocator.Deallocate(bindings->m_Exposed);
    allocator.Deallocate(bindings);
}

// Passes pose values on without applying the avatar root's transform, so the pose must already be
// in the space the setter expects. Entries whose node lies outside the pose are skipped.
void WriteExposedTransforms(const AvatarTransformBindings& bindings, const SkeletonPose& globalPose)
{
    for (uint32_t i = 0; i < bindings.m_ExposedCount; ++i)
    {
        const ExposedTransform& entry = bindings.m_Exposed[i];
        if (entry.m_Transform == nullptr || entry.m_PoseNode < 0 || uint32_t(entry.m_PoseNode) >= globalPose.m_X.size())
            continue;
        const xform& x = globalPose.m_X[uint32_t(entry.m_PoseNode)];
        entry.m_Transform->SetPositionAndRotation(Vector3f(x.t.x, x.t.y, x.t.z), NormalizedRotation(x));
    }
}
} // namespace animation
} // namespace mecanim

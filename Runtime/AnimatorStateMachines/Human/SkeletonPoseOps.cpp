/*
 * Moves node transforms between parent-relative and global space with a pair of inverse
 * operations, Mul and InvMul. The walks to global space finish a parent before its child, while
 * those to local space convert a child before its parent; this order, with results stored only
 * after the inputs are read, lets input and output be the same pose. The chain functions visit a
 * node and its ancestors, and their Q variants write rotations alone, leaving translation and
 * scale in the output as they were.
 */
#include "Runtime/AnimatorStateMachines/Human/SkeletonPoseOps.h"

#include "Runtime/AnimationData/Mecanim/SimdMath.h"

namespace mecanim
{
namespace
{
using namespace math;

// A parent with t = (1, 0, 0), scale 2 and no rotation takes a local t of (0, 3, 0) to (1, 6, 0).
// The stores come last because g may be the same object as p or l.
inline void Mul(const xform& p, const xform& l, xform& g)
{
    const __m128 pq = load(p.q);
    const __m128 ps = load(p.s);
    const __m128 t = _mm_add_ps(load(p.t), rotate(pq, _mm_mul_ps(ps, load(l.t))));
    const __m128 q = normalize(quatMul(pq, load(l.q)));
    const __m128 s = _mm_mul_ps(ps, load(l.s));
    store(g.t, t);
    store(g.q, q);
    store(g.s, s);
}

// Undoes Mul from the outside in: subtract the translation, rotate back, divide by the scale.
// Under the parent of Mul's example, (1, 6, 0) gives (0, 3, 0). The parent's q must have unit
// length for the conjugate to be its inverse, and its scale must not be 0.
inline void InvMul(const xform& p, const xform& g, xform& l)
{
    const __m128 cq = quatConj(load(p.q));
    const __m128 ps = load(p.s);
    const __m128 t = _mm_div_ps(rotate(cq, _mm_sub_ps(load(g.t), load(p.t))), ps);
    const __m128 q = normalize(quatMul(cq, load(g.q)));
    const __m128 s = _mm_div_ps(load(g.s), ps);
    store(l.t, t);
    store(l.q, q);
    store(l.s, s);
}

void GlobalChain(const Skeleton& skeleton, const xform* local, xform* global, int32_t index, int32_t stop)
{
    const int32_t parent = skeleton.m_Node[index].m_ParentId;
    if (parent == -1)
    {
        global[index] = local[index];
        return;
    }
    // Recursing before the product finishes the ancestors first, at a depth equal to the chain's
    // length. local[index] has not been overwritten at that point, even in place.
    if (index != stop)
        GlobalChain(skeleton, local, global, parent, stop);
    Mul(global[parent], local[index], global[index]);
}

void GlobalQChain(const Skeleton& skeleton, const xform* local, xform* global, int32_t index, int32_t stop)
{
    const int32_t parent = skeleton.m_Node[index].m_ParentId;
    if (parent == -1)
    {
        global[index].q = local[index].q;
        return;
    }
    if (index != stop)
        GlobalQChain(skeleton, local, global, parent, stop);
    store(global[index].q, normalize(quatMul(load(global[parent].q), load(local[index].q))));
}
} // namespace

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    // The pointer to the transforms is held in the pose, so it has to be used before the pose is
    // freed.
    if (pose->m_X.data() != nullptr)
        allocator.Deallocate(pose->m_X.data());
    allocator.Deallocate(pose);
}

void SkeletonPoseCopyIndexed(const SkeletonPose& source, SkeletonPose& destination, uint32_t count,
                             const int32_t* index)
{
    // Entries other than -1 must be valid nodes of destination. With index = {2, -1, 0}, source 0
    // goes to node 2 and source 2 to node 0; of two equal entries the later wins.
    for (uint32_t i = 0; i < count; ++i)
        if (index[i] != -1)
            destination.m_X[index[i]] = source.m_X[i];
}

xform xformMul(const xform& parent, const xform& local)
{
    xform out;
    Mul(parent, local, out);
    return out;
}

xform xformInvMul(const xform& parent, const xform& global)
{
    xform out;
    InvMul(parent, global, out);
    return out;
}

void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    const uint32_t count = skeleton.m_Node.size();
    if (count == 0)
        return;
    const Node* nodes = skeleton.m_Node.data();
    const xform* l = local.m_X.data();
    xform* g = global.m_X.data();
    g[0] = l[0];
    // One forward pass works only if parents have lower indices than their children; otherwise
    // g[parent] would be read before it is computed. Node 0 is taken as a root without a look at
    // its parent.
    for (uint32_t i = 1; i < count; ++i)
    {
        const int32_t parent = nodes[i].m_ParentId;
        // A further root (parent -1) keeps its local transform rather than reading before the pose.
        if (parent < 0)
            g[i] = l[i];
        else
            Mul(g[parent], l[i], g[i]);
    }
}

void SkeletonPoseComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                    int32_t index, int32_t stop)
{
    GlobalChain(skeleton, local.m_X.data(), global.m_X.data(), index, stop);
}

void SkeletonPoseComputeGlobalQChain(const Skeleton& skeleton, const SkeletonPose& local,
                                     SkeletonPose& global, int32_t index, int32_t stop)
{
    GlobalQChain(skeleton, local.m_X.data(), global.m_X.data(), index, stop);
}

void SkeletonPoseComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                   int32_t index, int32_t stop)
{
    const xform* g = global.m_X.data();
    xform* l = local.m_X.data();
    int32_t current = index;
    for (;;)
    {
        const int32_t parent = skeleton.m_Node[current].m_ParentId;
        if (parent == -1)
        {
            l[current] = g[current];
            return;
        }
        // Both inputs are still global here, even in place, since the parent is overwritten no
        // earlier than the next round. The stop node itself is converted before the loop ends.
        InvMul(g[parent], g[current], l[current]);
        if (current == stop)
            return;
        current = parent;
    }
}

void SkeletonPoseComputeLocalQChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                    int32_t index, int32_t stop)
{
    const xform* g = global.m_X.data();
    xform* l = local.m_X.data();
    int32_t current = index;
    for (;;)
    {
        const int32_t parent = skeleton.m_Node[current].m_ParentId;
        if (parent == -1)
        {
            l[current].q = g[current].q;
            return;
        }
        // For unit quaternions the conjugate of the parent's rotation cancels it, leaving the
        // child's own turn.
        store(l[current].q, normalize(quatMul(quatConj(load(g[parent].q)), load(g[current].q))));
        if (current == stop)
            return;
        current = parent;
    }
}
} // namespace mecanim

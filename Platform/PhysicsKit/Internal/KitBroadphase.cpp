/*
 * Finds which proxies' boxes overlap and tells Bullet's pair cache, and an optional listener, when
 * a pair starts or ends. Proxies sit as leaves in one of two trees whose volumes are slightly
 * fattened, while the exact box stays on the proxy. Each update gathers the overlaps afresh, sorts
 * them by a key made of the two proxy ids, and compares them with the sorted list of the update
 * before. That list is the state the pair methods share: it must stay sorted and must not name a
 * deleted proxy, so proxies are destroyed only after their pairs are dropped.
 */
#include "Platform/PhysicsKit/Internal/KitBroadphase.h"

#include <algorithm>
#include <cassert>

namespace
{
struct OverlapCollector : btDbvt::ICollide
{
    std::vector<std::pair<KitProxy*, KitProxy*>>* out;
    void Process(const btDbvtNode* a, const btDbvtNode* b) override
    {
        // The leaf's data is the proxy that createProxy passed to insert, so the cast back is
        // exact.
        auto* pa = static_cast<KitProxy*>(a->data);
        auto* pb = static_cast<KitProxy*>(b->data);
        // The trees hold fattened volumes; a pair starts when the tight bounds meet.
        if (pa != pb && TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax))
            out->emplace_back(pa, pb);
    }
};

// Reports leaves by their fattened volume, so the callback can get a proxy whose tight box the ray
// misses.
struct RayCollector : btDbvt::ICollide
{
    btBroadphaseRayCallback* callback;
    void Process(const btDbvtNode* leaf) override { callback->process(static_cast<KitProxy*>(leaf->data)); }
};

struct AabbCollector : btDbvt::ICollide
{
    btBroadphaseAabbCallback* callback;
    void Process(const btDbvtNode* leaf) override { callback->process(static_cast<KitProxy*>(leaf->data)); }
};

// How far a leaf's volume reaches past the tight box on each side: a box from 0 to 1 is stored as
// -0.05 to 1.05.
constexpr btScalar kFatMargin = btScalar(0.05);
} // namespace

KitBroadphase::KitBroadphase(btOverlappingPairCache* cache) : m_Cache(cache) {}

KitBroadphase::~KitBroadphase() = default;

// The lower id goes in the high half, so the argument order does not matter: ids 7 and 3 give 3 <<
// 32 | 7 either way, and sorting keys sorts by the lower id first.
uint64_t KitBroadphase::Key(const KitProxy* a, const KitProxy* b)
{
    uint32_t lo = uint32_t(a->m_uniqueId), hi = uint32_t(b->m_uniqueId);
    if (lo > hi)
        std::swap(lo, hi);
    return (uint64_t(lo) << 32) | hi;
}

btBroadphaseProxy* KitBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int, void* userPtr,
                                              int collisionFilterGroup, int collisionFilterMask, btDispatcher*)
{
    auto* proxy = new KitProxy();
    proxy->m_clientObject = userPtr;
    proxy->m_collisionFilterGroup = collisionFilterGroup;
    proxy->m_collisionFilterMask = collisionFilterMask;
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    // Ids rise with creation and are not reused, so the pair order depends on the order of
    // creation and not on addresses.
    proxy->m_uniqueId = m_NextUid++;
    proxy->tree = (collisionFilterGroup & kStaticGroup) != 0 ? 0 : 1;
    btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    volume.Expand(btVector3(kFatMargin, kFatMargin, kFatMargin));
    proxy->leaf = m_Trees[proxy->tree].insert(volume, proxy);
    return proxy;
}

void KitBroadphase::destroyProxy(btBroadphaseProxy* base, btDispatcher* dispatcher)
{
    auto* proxy = static_cast<KitProxy*>(base);
    // The pairs must end first: the cache, m_Overlaps and the listener still use the proxy, which
    // is deleted below.
    refreshProxy(proxy, dispatcher);
    m_Trees[proxy->tree].remove(proxy->leaf);
    delete proxy;
}

void KitBroadphase::refreshProxy(btBroadphaseProxy* base, btDispatcher* dispatcher)
{
    auto* proxy = static_cast<KitProxy*>(base);
    m_Cache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
    // The partition has to be stable: the pairs that stay keep their key order, which the merge in
    // calculateOverlappingPairs relies on.
    auto ended = std::stable_partition(m_Overlaps.begin(), m_Overlaps.end(),
                                       [proxy](const Overlap& o) { return o.a != proxy && o.b != proxy; });
    for (auto it = ended; it != m_Overlaps.end(); ++it)
        if (m_Listener != nullptr)
            m_Listener->pairEnded(it->a, it->b);
    m_Overlaps.erase(ended, m_Overlaps.end());
}

void KitBroadphase::setAabb(btBroadphaseProxy* base, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher*)
{
    auto* proxy = static_cast<KitProxy*>(base);
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    // Bullet leaves the tree alone while the new box still fits in the leaf's fat volume and
    // otherwise reinserts it with a fresh margin. With 0 to 1 stored as -0.05 to 1.05, a move to
    // 0.04 to 1.04 costs no tree work.
    m_Trees[proxy->tree].update(proxy->leaf, volume, kFatMargin);
}

void KitBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const
{
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void KitBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                            const btVector3&, const btVector3&)
{
    RayCollector collector;
    collector.callback = &rayCallback;
    for (btDbvt& tree : m_Trees)
        btDbvt::rayTest(tree.m_root, rayFrom, rayTo, collector);
}

void KitBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback)
{
    AabbCollector collector;
    collector.callback = &callback;
    const btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    for (btDbvt& tree : m_Trees)
        tree.collideTV(tree.m_root, volume, collector);
}

void KitBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher)
{
    std::vector<std::pair<KitProxy*, KitProxy*>> raw;
    OverlapCollector collector;
    collector.out = &raw;
    // Static against static never meets.
    m_Trees[1].collideTT(m_Trees[1].m_root, m_Trees[1].m_root, collector);
    // A static proxy is reported only against a dynamic one, so resting scenery adds no pairs of
    // its own.
    m_Trees[1].collideTT(m_Trees[1].m_root, m_Trees[0].m_root, collector);

    m_Found.clear();
    m_Found.reserve(raw.size());
    for (auto& [a, b] : raw)
    {
        // Puts the lower id in a, so that the cache and the listener see a pair the same way round
        // whichever tree walk found it.
        if (a->m_uniqueId > b->m_uniqueId)
            std::swap(a, b);
        m_Found.push_back(Overlap{Key(a, b), a, b});
    }
    std::sort(m_Found.begin(), m_Found.end());
    m_Found.erase(std::unique(m_Found.begin(), m_Found.end(),
                              [](const Overlap& x, const Overlap& y) { return x.key == y.key; }),
                  m_Found.end());

    // Ended pairs first, then the new ones, each in key order.
    size_t i = 0, j = 0;
    // Both lists are sorted by key, so one pass over each is enough. With old pairs {A, B} and new
    // {B, C}, this loop ends A, the next adds C, and B keeps its cache entry untouched.
    while (i < m_Overlaps.size())
    {
        while (j < m_Found.size() && m_Found[j].key < m_Overlaps[i].key)
            ++j;
        if (j == m_Found.size() || m_Found[j].key != m_Overlaps[i].key)
        {
            m_Cache->removeOverlappingPair(m_Overlaps[i].a, m_Overlaps[i].b, dispatcher);
            if (m_Listener != nullptr)
                m_Listener->pairEnded(m_Overlaps[i].a, m_Overlaps[i].b);
        }
        ++i;
    }
    i = 0;
    j = 0;
    for (const Overlap& found : m_Found)
    {
        while (i < m_Overlaps.size() && m_Overlaps[i].key < found.key)
            ++i;
        // The cache's filter may turn the pair down. It is remembered in m_Overlaps all the same,
        // so it is not offered again until it ends or refreshProxy drops it.
        if (i == m_Overlaps.size() || m_Overlaps[i].key != found.key)
            m_Cache->addOverlappingPair(found.a, found.b);
    }
    // The fresh list becomes the reference for the next update; the old one's storage is reused
    // for gathering.
    m_Overlaps.swap(m_Found);
}

void KitBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const
{
    btDbvtVolume bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
    // Keeps the placeholder box at the origin out of the result once a tree has a root. With both
    // trees empty, that zero-size box is what the caller gets.
    bool any = false;
    for (const btDbvt& tree : m_Trees)
    {
        if (tree.m_root == nullptr)
            continue;
        if (!any)
            bounds = tree.m_root->volume;
        else
            Merge(bounds, tree.m_root->volume, bounds);
        any = true;
    }
    aabbMin = bounds.Mins();
    aabbMax = bounds.Maxs();
}

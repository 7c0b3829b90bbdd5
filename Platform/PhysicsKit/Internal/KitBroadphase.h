#pragma once
// The scene's broadphase: a static and a dynamic bounding-volume tree that are never reordered
// (the stock incremental optimiser sorts nodes by address, which differs between runs). Pairs
// start and end in the order of their proxies' serials, so a run repeats itself exactly.

#include <btBulletCollisionCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <cstdint>
#include <vector>

struct KitProxy : public btBroadphaseProxy
{
    btDbvtNode* leaf = nullptr;
    int tree = 0;
};

// Told when a proxy pair stops overlapping (or is dropped), whether or not the pair was kept.
class KitPairListener
{
public:
    virtual ~KitPairListener() = default;
    virtual void pairEnded(KitProxy* a, KitProxy* b) = 0;
};

class KitBroadphase : public btBroadphaseInterface
{
public:
    // Proxies whose filter group has this bit go to the static tree.
    static constexpr int kStaticGroup = 1;

    explicit KitBroadphase(btOverlappingPairCache* cache);
    ~KitBroadphase() override;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin, const btVector3& aabbMax) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return m_Cache; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return m_Cache; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

    // Drops the proxy's pairs; those that still overlap start again (and are filtered again) at
    // the next pair update.
    void refreshProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher);
    void setPairEndedListener(KitPairListener* listener) { m_Listener = listener; }

private:
    static uint64_t Key(const KitProxy* a, const KitProxy* b);

    btDbvt m_Trees[2];
    btOverlappingPairCache* m_Cache;
    // Overlapping proxy pairs of the last update, by key; the proxies alongside.
    struct Overlap
    {
        uint64_t key;
        KitProxy* a;
        KitProxy* b;
        bool operator<(const Overlap& o) const { return key < o.key; }
    };
    std::vector<Overlap> m_Overlaps;
    std::vector<Overlap> m_Found;
    int m_NextUid = 1;
    KitPairListener* m_Listener = nullptr;
};

#pragma once
// The world's contact listener and contact filter. During a step the library calls them and they
// only record: the listener folds the library's per-fixture contacts into one record per touching
// pair of colliders, and ReportContacts sends the "OnCollision...2D" and "OnTrigger...2D" messages
// after the write-back. The filter applies body types, sensors, enabled colliders, the layer
// matrix and the ignored pairs.
//
// The pair map is open addressing with quadratic probing, hashed on the pair's instance IDs (never
// on addresses), so its bucket order, which orders the messages across pairs, is the same every
// run. Main thread only.

#include "Runtime/Physics2DGlue/ContactRecord2D.h"

#include <box2d/box2d.h>

#include <cstdint>
#include <unordered_set>
#include <vector>

class Collider2D;
class Rigidbody2D;

// The pair -> record map (memory the listener owns; grows at insert, shrinks after a report).
class ContactMap2D
{
public:
    struct Bucket
    {
        ColliderPair2D key;
        uint32_t hash = 0;
        ContactRecord2D record;
    };

    ContactMap2D();
    static constexpr size_t kNotFound = ~size_t(0);
    size_t FindIndex(const ColliderPair2D& key, uint32_t hash) const;
    ContactRecord2D* Find(const ColliderPair2D& key, uint32_t hash);
    // A zeroed record for a key not in the map.
    ContactRecord2D& Insert(const ColliderPair2D& key, uint32_t hash);
    void EraseAt(size_t bucket);
    void Clear();
    // Halves the table while it is under a fifth full (never while it is being walked).
    void ShrinkIfSparse();

    size_t GetBucketCount() const { return m_Buckets.size(); }
    size_t GetCount() const { return m_Count; }
    bool IsUsed(size_t bucket) const;
    Bucket& At(size_t bucket) { return m_Buckets[bucket]; }

    static uint32_t Hash(int32_t firstID, int32_t secondID);

private:
    void Rehash(size_t bucketCount);

    std::vector<Bucket> m_Buckets;
    size_t m_Count = 0;
    size_t m_Deleted = 0;
};

class CollisionListener2D : public b2ContactListener
{
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}

    // Sends the messages of every record due, then forgets the records that ended.
    void ReportContacts();
    void InvalidateColliderContacts(Collider2D* collider, int state);
    void RemoveColliderContacts(Collider2D* collider);
    void RemoveRigidbodyContacts(Rigidbody2D* body);

    // The one-way platforms' "disabled until the touch ends" mark, kept beside the library's
    // contact (its flags are not ours); only looked up, never walked.
    void MarkDisabledUntilEnd(b2Contact* contact) { m_DisabledUntilEnd.insert(contact); }
    bool IsDisabledUntilEnd(b2Contact* contact) const { return m_DisabledUntilEnd.count(contact) != 0; }

    // Everything recorded; the world is going (the library reuses contact memory).
    void Clear();

    ContactMap2D& GetMap() { return m_Map; }
    // The record of two colliders, or null.
    const ContactRecord2D* FindRecord(Collider2D* a, Collider2D* b);

private:
    void SendPending(size_t index);

    ContactMap2D m_Map;
    std::vector<ContactRecord2D> m_Pending;
    std::unordered_set<b2Contact*> m_DisabledUntilEnd;
};

class ContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

// The world record's listener (a single instance with static lifetime).
CollisionListener2D& GetCollisionListener2D();

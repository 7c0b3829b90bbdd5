/*
 * Turns Box2D's contact callbacks into enter, stay and exit messages, one record per pair of
 * colliders however many fixtures touch. BeginContact, PreSolve and EndContact only update records
 * in a hash map; ReportContacts later copies what must be told into m_Pending, moves the records
 * on, and then sends the messages. Handlers may invalidate or remove contacts while messages go
 * out, so those methods change both the map and the pending copies. The filter at the end decides
 * beforehand which fixture pairs may touch at all.
 */
#include "Runtime/Physics2DGlue/Internal/CollisionListener2D.h"

#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/Physics2DGlue/Collider2D.h"
#include "Runtime/Physics2DGlue/Effector2D.h"
#include "Runtime/Physics2DGlue/Internal/Box2DAdapter.h"
#include "Runtime/Physics2DGlue/Physics2DManager.h"
#include "Runtime/Physics2DGlue/Physics2DSettings.h"
#include "Runtime/Physics2DGlue/Physics2DWorld.h"
#include "Runtime/Physics2DGlue/Rigidbody2D.h"

#include <cassert>

namespace
{
constexpr size_t kMinBuckets = 32;
// Marks an erased bucket. It must differ from null, because null ends a probe while an erased
// bucket has to be stepped over.
Collider2D* const kDeletedKey = reinterpret_cast<Collider2D*>(~uintptr_t(0));

Collider2D* ColliderOf(const b2Fixture* fixture)
{
    return Box2DAdapter::GetUserPointer<Collider2D>(*fixture);
}

// Puts the lower instance ID first, so both orders of a pair reach the same record: IDs 7 and -3
// become (-3, 7) either way. Both colliders must be non-null.
ColliderPair2D MakePair(Collider2D* a, Collider2D* b, uint32_t& hash)
{
    int32_t idA = a->GetInstanceID();
    int32_t idB = b->GetInstanceID();
    if (idB < idA)
    {
        std::swap(a, b);
        std::swap(idA, idB);
    }
    hash = ContactMap2D::Hash(idA, idB);
    return ColliderPair2D{a, b};
}

// False for null, for a collider without an object, and for a disabled or inactive one. EndContact
// uses it to decide whether an exit may be told.
bool IsUsableCollider(const Collider2D* collider)
{
    const GameObject* gameObject = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && collider->GetEnabled();
}

// The body a record's side moves with: its rigidbody's, or the ground body.
const b2Body* SideBody(Collider2D* collider)
{
    Rigidbody2D* rigidbody = collider != nullptr ? collider->GetAttachedRigidbody() : nullptr;
    if (rigidbody != nullptr && rigidbody->GetBody() != nullptr)
        return rigidbody->GetBody();
    return GetGroundBody();
}

// Linear velocity plus the part due to spin about the centre of mass. With v = (1, 0), w = 2 and p
// 3 units above the centre the result is (1 - 2 * 3, 0) = (-5, 0).
b2Vec2 PointVelocity(const b2Body* body, const b2Vec2& p)
{
    if (body == nullptr)
        return b2Vec2(0.0f, 0.0f);
    const b2Vec2 v = body->GetLinearVelocity();
    const float w = body->GetAngularVelocity();
    const b2Vec2 c = body->GetWorldCenter();
    return b2Vec2(v.x - w * (p.y - c.y), v.y + w * (p.x - c.x));
}

// Sides A and B follow the contact's fixtures, not the sorted key. Both fixtures need a collider.
// enterReported is left untouched, so a caller that reuses a record must set or restore it.
void Initialize(ContactRecord2D& record, b2Contact& contact, int32_t state)
{
    b2Fixture* fixtureA = contact.GetFixtureA();
    b2Fixture* fixtureB = contact.GetFixtureB();
    record.colliderA = ColliderOf(fixtureA);
    record.colliderB = ColliderOf(fixtureB);
    record.rigidbodyA = record.colliderA->GetAttachedRigidbody();
    record.rigidbodyB = record.colliderB->GetAttachedRigidbody();
    record.fixtureContactCount = 1;
    record.pointCount = 0;
    record.flipped = 0;
    record.relativeVelocity = Vector2f(0.0f, 0.0f);
    record.isTrigger = fixtureA->IsSensor() || fixtureB->IsSensor() ? 1 : 0;
    record.enabled = contact.IsEnabled() ? 1 : 0;
    record.state = state;
}

// A hint that an object's first bytes (where its links to the object and the components sit)
// are wanted soon; nothing is read through the pointer, so a dangling one is harmless.
void PrefetchHead(const void* object)
{
    if (object != nullptr)
    {
        __builtin_prefetch(object);
        __builtin_prefetch(static_cast<const char*>(object) + 56);
    }
}

void SendTo(Component* target, const MessageIdentifier& message, MessageData& data)
{
    if (target != nullptr)
        target->SendMessage(message, data);
}
} // namespace

// ---- the map

ContactMap2D::ContactMap2D() : m_Buckets(kMinBuckets) {}

// The order of the IDs matters to the result, which is why MakePair sorts them before hashing.
uint32_t ContactMap2D::Hash(int32_t firstID, int32_t secondID)
{
    // A 64-bit mix of the two IDs, folded: the same pair hashes the same in every run.
    uint64_t h = (uint64_t(uint32_t(firstID)) << 32) | uint32_t(secondID);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return uint32_t(h);
}

bool ContactMap2D::IsUsed(size_t bucket) const
{
    const ColliderPair2D& key = m_Buckets[bucket].key;
    return key.first != nullptr && key.first != kDeletedKey;
}

// The growing step visits offsets 0, 1, 3, 6, 10 and so on, which reaches every bucket once when
// the bucket count is a power of two. Resizing therefore only doubles or halves.
size_t ContactMap2D::FindIndex(const ColliderPair2D& key, uint32_t hash) const
{
    const size_t mask = m_Buckets.size() - 1;
    size_t index = hash & mask;
    for (size_t step = 1; step <= m_Buckets.size(); ++step)
    {
        const Bucket& bucket = m_Buckets[index];
        if (bucket.key.first == nullptr)
            return kNotFound;
        if (bucket.hash == hash && bucket.key == key)
            return index;
        index = (index + step) & mask;
    }
    return kNotFound;
}

ContactRecord2D* ContactMap2D::Find(const ColliderPair2D& key, uint32_t hash)
{
    const size_t index = FindIndex(key, hash);
    return index == kNotFound ? nullptr : &m_Buckets[index].record;
}

// Does not look for an existing key, so callers must have had a failed Find first. The returned
// reference lasts only until the buckets are next reallocated.
ContactRecord2D& ContactMap2D::Insert(const ColliderPair2D& key, uint32_t hash)
{
    // Live and erased buckets together may fill at most half the table, which keeps probes short
    // and leaves nulls to end them. At 32 buckets with 16 live entries it grows to 64; with 5 live
    // and 11 erased it rebuilds at 32, just to drop the erased marks.
    if ((m_Count + m_Deleted + 1) * 2 > m_Buckets.size())
        Rehash(m_Count + 1 > m_Buckets.size() / 4 ? m_Buckets.size() * 2 : m_Buckets.size());
    const size_t mask = m_Buckets.size() - 1;
    size_t index = hash & mask;
    for (size_t step = 1;; ++step)
    {
        Bucket& bucket = m_Buckets[index];
        // The first erased bucket on the path can be reused, since the key is known to be absent
        // further on.
        if (!IsUsed(index))
        {
            if (bucket.key.first == kDeletedKey)
                --m_Deleted;
            bucket.key = key;
            bucket.hash = hash;
            bucket.record = ContactRecord2D();
            ++m_Count;
            return bucket.record;
        }
        index = (index + step) & mask;
    }
}

// Moves no other bucket, so loops over the bucket indices can erase as they go. The mark left
// behind keeps later entries of the same probe path reachable.
void ContactMap2D::EraseAt(size_t bucket)
{
    assert(IsUsed(bucket));
    m_Buckets[bucket].key = ColliderPair2D{kDeletedKey, kDeletedKey};
    m_Buckets[bucket].record = ContactRecord2D();
    --m_Count;
    ++m_Deleted;
}

void ContactMap2D::Clear()
{
    m_Buckets.assign(kMinBuckets, Bucket());
    m_Count = 0;
    m_Deleted = 0;
}

void ContactMap2D::ShrinkIfSparse()
{
    size_t size = m_Buckets.size();
    // With 20 entries in 256 buckets, 100 is below 256 and 128 but not below 64, so the table
    // shrinks to 64. A table shrunk this way is under 40 percent full and does not have to grow
    // again at once.
    while (size > kMinBuckets && m_Count * 5 < size)
        size /= 2;
    // A table of the right size is still rebuilt when over a quarter of it is erased marks, which
    // lengthen every failed lookup.
    if (size != m_Buckets.size() || m_Deleted > size / 4)
        Rehash(size);
}

// The new count must be a power of two with room for all live entries, or the probing below would
// not end. Every bucket may move, so indices and record pointers taken earlier are no longer
// valid.
void ContactMap2D::Rehash(size_t bucketCount)
{
    std::vector<Bucket> old(bucketCount);
    old.swap(m_Buckets);
    m_Count = 0;
    m_Deleted = 0;
    const size_t mask = m_Buckets.size() - 1;
    // In old bucket order, so the new order follows from the hashes and the old order alone.
    for (Bucket& bucket : old)
    {
        if (bucket.key.first == nullptr || bucket.key.first == kDeletedKey)
            continue;
        // The stored hash is reused, so the colliders are not touched here.
        size_t index = bucket.hash & mask;
        for (size_t step = 1; m_Buckets[index].key.first != nullptr; ++step)
            index = (index + step) & mask;
        m_Buckets[index] = bucket;
        ++m_Count;
    }
}

// ---- the listener

const ContactRecord2D* CollisionListener2D::FindRecord(Collider2D* a, Collider2D* b)
{
    uint32_t hash = 0;
    const ColliderPair2D key = MakePair(a, b, hash);
    return m_Map.Find(key, hash);
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    // The library reuses contact memory: a new contact carries no old mark.
    m_DisabledUntilEnd.erase(contact);
    // Told after the old mark is gone, so a mark set for this contact during the call is kept.
    NotifyEffectorsContactBegin(contact);
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    uint32_t hash = 0;
    const ColliderPair2D key = MakePair(a, b, hash);
    ContactRecord2D* record = m_Map.Find(key, hash);
    if (record == nullptr)
    {
        Initialize(m_Map.Insert(key, hash), *contact, kContactEntered);
        return;
    }
    record->enabled = contact->IsEnabled() ? 1 : 0;
    switch (record->state)
    {
    // Another fixture pair of the same two colliders began to touch. The count goes from 1 to 2
    // and no second enter follows.
    case kContactEntered:
    case kContactStaying:
        ++record->fixtureContactCount;
        return;
    // The collider's shapes were remade while the pair was touching. The pair carries on as
    // staying and keeps enterReported, so scripts see no exit and enter; the fixture count starts
    // again at 1.
    case kContactRebuilt:
    {
        const uint8_t reported = record->enterReported;
        Initialize(*record, *contact, kContactStaying);
        record->enterReported = reported;
        return;
    }
    // The pair had ended but its record was not yet collected. It starts over as entered, which
    // replaces an exit still waiting to be reported.
    default:
        Initialize(*record, *contact, kContactEntered);
        record->enterReported = 0;
        return;
    }
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    // Effector lists and marks are cleaned before the null check below, so this also happens for
    // fixtures without a collider.
    RemoveEffectorContacts(contact);
    m_DisabledUntilEnd.erase(contact);
    contact->SetEnabled(true);
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    uint32_t hash = 0;
    const ColliderPair2D key = MakePair(a, b, hash);
    const size_t index = m_Map.FindIndex(key, hash);
    if (index == ContactMap2D::kNotFound)
        return;
    ContactRecord2D* record = &m_Map.At(index).record;
    // The pair has parted only when its last fixture contact ends.
    if (--record->fixtureContactCount > 0)
        return;
    if (IsUsableCollider(a) && IsUsableCollider(b))
    {
        // A rebuilt record must survive the destruction of its old fixtures, so that BeginContact
        // can find it when the new ones touch. If none do, ReportContacts turns it into an exit.
        if (record->state == kContactNone || record->state == kContactRebuilt)
            return;
        if (record->enterReported == 0)
        {
            // Never reported: the touch produces no message at all.
            m_Map.EraseAt(index);
            return;
        }
        record->state = kContactExited;
        return;
    }
    // Where either collider is disabled or inactive the record is dropped at the next report
    // without an exit message.
    record->state = kContactNone;
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    uint32_t hash = 0;
    const ColliderPair2D key = MakePair(a, b, hash);
    ContactRecord2D* record = m_Map.Find(key, hash);
    // Box2D enables a contact again at every update, so a lasting disable has to be repeated here
    // in each step. Effectors are not asked about such a contact.
    if (IsDisabledUntilEnd(contact))
        contact->SetEnabled(false);
    else
        NotifyEffectorsPreSolve(contact);
    if (record == nullptr)
        return;
    // Read after the effectors had their say, so the record shows the outcome for this step.
    record->enabled = contact->IsEnabled() ? 1 : 0;
    if (record->state != kContactEntered && record->state != kContactStaying && record->state != kContactRebuilt)
        return;

    const b2Manifold* manifold = contact->GetManifold();
    const b2Fixture* fixtureA = contact->GetFixtureA();
    const b2Fixture* fixtureB = contact->GetFixtureB();
    b2WorldManifold world;
    world.Initialize(manifold, fixtureA->GetBody()->GetTransform(), fixtureA->GetShape()->m_radius,
                     fixtureB->GetBody()->GetTransform(), fixtureB->GetShape()->m_radius);
    // Each fixture contact of the pair overwrites these values, so the record describes the last
    // one solved. Only the first pointCount entries of the arrays below are meaningful.
    record->pointCount = manifold->pointCount;
    // Another fixture contact of the pair may have the colliders the other way round; the
    // record's normal stays from its collider A toward B.
    const float sign = record->colliderA == a ? 1.0f : -1.0f;
    record->normal = Vector2f(world.normal.x * sign, world.normal.y * sign);
    for (int i = 0; i < 2; ++i)
    {
        record->points[i] = Vector2f(world.points[i].x, world.points[i].y);
        record->separations[i] = world.separations[i];
    }
    // Velocity of side B relative to side A at the first point. PreSolve runs before the solver,
    // so this is the speed before the collision response. Sensors get no PreSolve, which leaves
    // trigger pairs with zero velocity and no points.
    const b2Vec2 p = world.points[0];
    const b2Vec2 va = PointVelocity(SideBody(record->colliderA), p);
    const b2Vec2 vb = PointVelocity(SideBody(record->colliderB), p);
    record->relativeVelocity = Vector2f(vb.x - va.x, vb.y - va.y);
}

void CollisionListener2D::ReportContacts()
{
    // One allocation for the report rather than a doubling series; freed again at the end.
    m_Pending.clear();
    // Enough room for every record, so the pushes below never reallocate.
    m_Pending.reserve(m_Map.GetCount());
    for (size_t i = 0; i < m_Map.GetBucketCount(); ++i)
    {
        if (!m_Map.IsUsed(i))
            continue;
        ContactRecord2D& record = m_Map.At(i).record;
        switch (record.state)
        {
        case kContactNone:
            m_Map.EraseAt(i);
            break;
        case kContactExited:
            m_Pending.push_back(record);
            m_Map.EraseAt(i);
            break;
        // No new fixture contact arrived since the rebuild, so the pair is in fact apart and is
        // told as an exit.
        case kContactRebuilt:
            record.state = kContactExited;
            m_Pending.push_back(record);
            m_Map.EraseAt(i);
            break;
        default:
        {
            // From here on EndContact owes the pair an exit; before this point a touch that ends
            // is dropped silently.
            record.enterReported = 1;
            // No Stay for a pair whose two bodies sleep.
            const bool asleep = record.state == kContactStaying && record.rigidbodyA != nullptr &&
                                record.rigidbodyB != nullptr && record.rigidbodyA->IsSleeping() &&
                                record.rigidbodyB->IsSleeping();
            // The copy is taken before the state moves on, so a new pair is told as entered while
            // its map record already says staying. A pair in which one side has no rigidbody keeps
            // getting stay messages even when the other side sleeps.
            if (!asleep)
                m_Pending.push_back(record);
            record.state = kContactStaying;
            break;
        }
        }
    }
    constexpr size_t kPrefetchAhead = 2;
    for (size_t i = 0; i < m_Pending.size(); ++i)
    {
        // The components of a record a little ahead are fetched while this one is told.
        if (i + kPrefetchAhead < m_Pending.size())
        {
            const ContactRecord2D& ahead = m_Pending[i + kPrefetchAhead];
            PrefetchHead(ahead.rigidbodyA);
            PrefetchHead(ahead.colliderA);
            PrefetchHead(ahead.rigidbodyB);
            PrefetchHead(ahead.colliderB);
        }
        SendPending(i);
    }
    // Empty between reports, so invalidations outside the sending phase find no copies to change.
    m_Pending.clear();
    m_Pending.shrink_to_fit();
    // Left to the end because a rebuild moves buckets and would upset the index loop above.
    m_Map.ShrinkIfSparse();
}

void CollisionListener2D::SendPending(size_t index)
{
    // Indexing, never a reference: the handlers' invalidations write into the list.
    const ContactRecord2D& copy = m_Pending[index];
    const int32_t state = copy.state;
    Collider2D* colliderA = copy.colliderA;
    Collider2D* colliderB = copy.colliderB;
    Rigidbody2D* rigidbodyA = copy.rigidbodyA;
    Rigidbody2D* rigidbodyB = copy.rigidbodyB;
    // A collider on its rigidbody's own object is told through the rigidbody only.
    Collider2D* ownA = rigidbodyA != nullptr && colliderA->GetGameObjectPtr() == rigidbodyA->GetGameObjectPtr()
                           ? nullptr
                           : colliderA;
    Collider2D* ownB = rigidbodyB != nullptr && colliderB->GetGameObjectPtr() == rigidbodyB->GetGameObjectPtr()
                           ? nullptr
                           : colliderB;
    // Both sides' objects are fetched together rather than one after the other's messages.
    PrefetchHead(rigidbodyA != nullptr ? rigidbodyA->GetGameObjectPtr() : colliderA->GetGameObjectPtr());
    PrefetchHead(rigidbodyB != nullptr ? rigidbodyB->GetGameObjectPtr() : colliderB->GetGameObjectPtr());

    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const bool stops = settings != nullptr && settings->GetChangeStopsCallbacks();
    // Reads the entry afresh after each message, because a handler that changes a collider writes
    // a new state into it. With the setting on, a state with no bit outside kContactRebuilt ends
    // the remaining messages of this pair.
    auto stopped = [&] { return stops && (m_Pending[index].state & ~int32_t(kContactRebuilt)) == 0; };

    if (copy.isTrigger != 0)
    {
        const MessageIdentifier& message = state == kContactEntered  ? kOnTriggerEnter2D
                                           : state == kContactExited ? kOnTriggerExit2D
                                                                     : kOnTriggerStay2D;
        // For triggers each side simply receives the other side's collider.
        MessageData toA;
        toA.type = Collider2D::kClassID;
        toA.data = reinterpret_cast<intptr_t>(colliderB);
        MessageData toB;
        toB.type = Collider2D::kClassID;
        toB.data = reinterpret_cast<intptr_t>(colliderA);
        SendTo(rigidbodyA, message, toA);
        if (stopped())
            return;
        SendTo(ownA, message, toA);
        if (stopped())
            return;
        SendTo(rigidbodyB, message, toB);
        if (stopped())
            return;
        SendTo(ownB, message, toB);
        return;
    }

    const MessageIdentifier& message = state == kContactEntered  ? kOnCollisionEnter2D
                                       : state == kContactExited ? kOnCollisionExit2D
                                                                 : kOnCollisionStay2D;
    MessageData data;
    data.type = kMessageParameterCollision2D;
    // Handlers get a pointer into the pending list, not a copy, so it holds only for the duration
    // of the message.
    data.data = reinterpret_cast<intptr_t>(&m_Pending[index]);
    // The four messages share one record; this flag tells its readers that side A is being told,
    // and it is cleared before side B's turn.
    m_Pending[index].flipped = 1;
    SendTo(rigidbodyA, message, data);
    if (stopped())
        return;
    SendTo(ownA, message, data);
    if (stopped())
        return;
    m_Pending[index].flipped = 0;
    SendTo(rigidbodyB, message, data);
    if (stopped())
        return;
    SendTo(ownB, message, data);
}

// Gives the collider's records the passed state, for example kContactRebuilt before its shapes are
// remade. Pairs already set to kContactNone are not revived.
void CollisionListener2D::InvalidateColliderContacts(Collider2D* collider, int state)
{
    for (size_t i = 0; i < m_Map.GetBucketCount(); ++i)
    {
        if (!m_Map.IsUsed(i))
            continue;
        ContactMap2D::Bucket& bucket = m_Map.At(i);
        if (bucket.key.Contains(collider) && bucket.record.state != kContactNone)
            bucket.record.state = state;
    }
    // Waiting copies become kContactNone whatever state was passed. They are marked, not erased,
    // because SendPending may be working on an index of this list.
    for (ContactRecord2D& copy : m_Pending)
        if (copy.colliderA == collider || copy.colliderB == collider)
            copy.state = kContactNone;
}

// Erases the pairs without any exit message. Keys and records hold plain pointers, so this has to
// run before the collider goes away.
void CollisionListener2D::RemoveColliderContacts(Collider2D* collider)
{
    for (size_t i = 0; i < m_Map.GetBucketCount(); ++i)
        if (m_Map.IsUsed(i) && m_Map.At(i).key.Contains(collider))
            m_Map.EraseAt(i);
    for (ContactRecord2D& copy : m_Pending)
        if (copy.colliderA == collider || copy.colliderB == collider)
            copy.state = kContactNone;
}

// The map is keyed by colliders, so a body's pairs can be found only by looking through every
// record.
void CollisionListener2D::RemoveRigidbodyContacts(Rigidbody2D* body)
{
    for (size_t i = 0; i < m_Map.GetBucketCount(); ++i)
    {
        if (!m_Map.IsUsed(i))
            continue;
        const ContactRecord2D& record = m_Map.At(i).record;
        if (record.rigidbodyA == body || record.rigidbodyB == body)
            m_Map.EraseAt(i);
    }
    for (ContactRecord2D& copy : m_Pending)
        if (copy.rigidbodyA == body || copy.rigidbodyB == body)
            copy.state = kContactNone;
}

// Forgets everything without sending exits. The marks go too, as they are keyed by contact
// addresses that the library may reuse.
void CollisionListener2D::Clear()
{
    m_Map.Clear();
    m_Pending.clear();
    m_DisabledUntilEnd.clear();
}

// ---- the filter

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    // Two bodies that are not dynamic cannot push each other, so such a pair passes only if a
    // sensor is involved.
    if (fixtureA->GetBody()->GetType() != b2_dynamicBody && fixtureB->GetBody()->GetType() != b2_dynamicBody &&
        !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    Collider2D* a = ColliderOf(fixtureA);
    Collider2D* b = ColliderOf(fixtureB);
    if (a == nullptr || b == nullptr || !a->GetEnabled() || !b->GetEnabled())
        return false;
    // An effector's collider mask replaces the layer matrix for its colliders' pairs.
    const GameObject* objectA = a->GetGameObjectPtr();
    const GameObject* objectB = b->GetGameObjectPtr();
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    // The mask is an alternative to the layer matrix, not an extra test: a pair it allows may sit
    // on layers that ignore each other. Without settings or an object the layer test is skipped
    // and the pair passes.
    if (UsesEffectorMask(*a, *b))
    {
        if (!EffectorAllowsContact(*a, *b))
            return false;
    }
    else if (settings != nullptr && objectA != nullptr && objectB != nullptr &&
        settings->GetIgnoreLayerCollision(int(objectA->GetLayer()), int(objectB->GetLayer())))
        return false;
    const Physics2DManager* manager = GetPhysics2DManager();
    // Checked last and for every pair left, so an explicitly ignored pair stays apart even where
    // an effector's mask allows it.
    return manager == nullptr || !manager->IsIgnoringCollision(a, b);
}

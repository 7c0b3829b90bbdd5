#pragma once
// The physics manager's report containers: what the kit reported during the last fetch (trigger
// pairs, contact pairs, broken joints), kept until the step's reports are sent, and the set of
// touching trigger pairs that lives from step to step. Main thread only.

#include "Runtime/Physics3DGlue/CollisionRecord.h"

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

class Collider;
class PxShape;

// The manager's record of one contact pair and of one of its points.
using ContactPairRecord = CollisionRecord;
using ContactPointRecord = CollisionContact;

struct TriggerPairRecord
{
    int32_t status = 0; // 4 touch found, 16 touch lost
    Collider* trigger = nullptr;
    Collider* other = nullptr;
};

// A touching trigger pair: the two kit shapes, with their serials taken when the pair entered.
// Ordered by the serials (trigger's, then other's), never by address: addresses differ from run to
// run, and the order of the stay messages, and what scripts then do, must not. The serials also
// let a stay entry tell its shapes from newer ones made at a freed shape's address.
struct TriggerStayKey
{
    PxShape* triggerShape = nullptr;
    PxShape* otherShape = nullptr;
    uint64_t triggerSerial = 0;
    uint64_t otherSerial = 0;
};

struct TriggerStayKeyLess
{
    bool operator()(const TriggerStayKey& a, const TriggerStayKey& b) const
    {
        if (a.triggerSerial != b.triggerSerial)
            return a.triggerSerial < b.triggerSerial;
        return a.otherSerial < b.otherSerial;
    }
};

// The colliders with their instance IDs: an entry can outlive its colliders when the kit never
// reports the pair lost (a pair the filter stopped accepting while it touched), so the stay walk
// looks the IDs up before it touches a collider.
struct TriggerStayValue
{
    Collider* trigger = nullptr;
    Collider* other = nullptr;
    int32_t triggerID = 0;
    int32_t otherID = 0;
};

using TriggerStayMap = std::map<TriggerStayKey, TriggerStayValue, TriggerStayKeyLess>;

struct PhysicsReports
{
    PhysicsReports() = default;
    PhysicsReports(const PhysicsReports&) = delete;
    PhysicsReports& operator=(const PhysicsReports&) = delete;
    ~PhysicsReports() { ClearContactPairs(); }

    // Frees every record's contact points and empties the array.
    void ClearContactPairs();
    // A new record at the end, its contact list empty; it stays in place until the array is cleared.
    ContactPairRecord& AppendContactPair();
    // Appends a point to the record's list (a heap node).
    static void AppendContactPoint(ContactPairRecord& record, const ContactPointRecord& point);

    std::vector<TriggerPairRecord> triggerPairs;
    // A deque: records hold their list's head, so they must not move while points are appended.
    std::deque<ContactPairRecord> contactPairs;
    std::vector<int32_t> brokenJoints;
    TriggerStayMap triggerStays;
    // The stay walk's copy of the map (reused): scripts told in the walk may change the map.
    std::vector<std::pair<TriggerStayKey, TriggerStayValue>> stayWalk;
};

// The most contact points kept of one pair.
constexpr uint32_t kMaxContactPointsPerPair = 16;

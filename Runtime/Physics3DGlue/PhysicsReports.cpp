// The physics manager's side of the kit's reports: recording them during the fetch of a step's
// results, and sending the trigger and collision messages after the write-back.

#include "Runtime/Physics3DGlue/PhysicsManager.h"

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxJoint.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/Physics3DGlue/Collider.h"
#include "Runtime/Physics3DGlue/Internal/PhysicsReports.h"
#include "Runtime/Physics3DGlue/Joint.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// ---- containers

void PhysicsReports::ClearContactPairs()
{
    // Contact points are heap nodes owned by their record's ring, so they are deleted here before
    // the records go; clearing the container alone would leak them.
    for (ContactPairRecord& record : contactPairs)
    {
        CollisionListNode* head = &record.contacts.head;
        for (CollisionListNode* node = head->next; node != head;)
        {
            // The link is read before the node holding it is freed.
            CollisionListNode* next = node->next;
            // Deleted as the type AppendContactPoint allocated.
            delete static_cast<ContactPointRecord*>(node);
            node = next;
        }
        // Back to the empty form, a head linked to itself.
        head->next = head->previous = head;
        record.contacts.count = 0;
    }
    contactPairs.clear();
}

ContactPairRecord& PhysicsReports::AppendContactPair()
{
    ContactPairRecord& record = contactPairs.emplace_back(); // value-initialised: every field zero
    // An empty ring is a head that points at itself, so appending needs no null checks. The links
    // hold the head's address, so a record must stay where it is once linked; copying or moving it
    // would leave nodes pointing at the old head.
    record.contacts.head.next = record.contacts.head.previous = &record.contacts.head;
    return record;
}

void PhysicsReports::AppendContactPoint(ContactPairRecord& record, const ContactPointRecord& point)
{
    // The copy belongs to the record until ClearContactPairs. It goes in just before the head,
    // which is the tail, so points keep the order in which they were added.
    auto* node = new ContactPointRecord(point);
    CollisionListNode& head = record.contacts.head;
    node->previous = head.previous;
    node->next = &head;
    // This uses the old tail and so must run before head.previous changes. On an empty ring the
    // old tail is the head itself, and the node becomes both first and last.
    head.previous->next = node;
    head.previous = node;
    ++record.contacts.count;
}

namespace
{
Collider* ColliderOf(const PxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

// A dynamic actor's user data is its Rigidbody; a static actor has none.
Rigidbody* RigidbodyOf(const PxRigidActor* actor)
{
    if (actor == nullptr || actor->getType() != PxActorType::eRIGID_DYNAMIC)
        return nullptr;
    return static_cast<Rigidbody*>(actor->userData);
}

Vector3f LinearVelocityOf(const PxRigidActor* actor)
{
    // A missing or static actor counts as standing still, so relative velocity can be computed
    // without special cases.
    if (actor == nullptr || actor->getType() != PxActorType::eRIGID_DYNAMIC)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const PxVec3 v = static_cast<const PxRigidDynamic*>(actor)->getLinearVelocity();
    return Vector3f(v.x, v.y, v.z);
}

TriggerStayKey StayKeyOf(PxShape& triggerShape, PxShape& otherShape)
{
    // Addresses alone do not identify a shape, because a new one may reuse a freed one's memory;
    // the serials tell them apart. Both shapes are read here, so they must be alive.
    return TriggerStayKey{&triggerShape, &otherShape, triggerShape.getSerial(), otherShape.getSerial()};
}

// The live collider of a stay entry, or null when it is gone (its ID resolves no more, or to
// another object).
Collider* LiveCollider(Collider* collider, int32_t instanceID)
{
    // The pointer is compared but not followed, so a stale one may be passed in.
    return FindObjectInMemory(instanceID) == collider ? collider : nullptr;
}

void Send(Component& receiver, const MessageIdentifier& message, Collider& argument)
{
    // A receiver without a game object is passed over silently.
    GameObject* gameObject = receiver.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    MessageData data;
    data.type = Collider::kClassID;
    data.data = reinterpret_cast<intptr_t>(&argument);
    gameObject->SendMessage(message, data);
}

void SendCollision(Object* target, const MessageIdentifier& message, ContactPairRecord& record)
{
    auto* component = static_cast<Component*>(target);
    GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
        return;
    MessageData data;
    data.type = message.parameterClassId;
    // The record travels by address and both sides receive the same one, so sideFlag must be set
    // before the call.
    data.data = reinterpret_cast<intptr_t>(&record);
    gameObject->SendMessage(message, data);
}
} // namespace

// ---- kit callbacks

void PhysicsManager::onConstraintBreak(PxConstraintInfo* constraints, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // The constraint's external reference is the kit joint, whose user data leads to the
        // engine's Joint.
        const auto* kitJoint = static_cast<const PxJoint*>(constraints[i].externalReference);
        const auto* joint = kitJoint != nullptr ? static_cast<const Joint*>(kitJoint->userData) : nullptr;
        const int32_t instanceID = joint != nullptr ? joint->GetInstanceID() : 0;
        // The ID is stored instead of the pointer because the joint may be destroyed before
        // ProcessJointBreaks runs; it is resolved again there.
        if (instanceID != 0 && PPtrDereference(instanceID) != nullptr)
            m_Reports->brokenJoints.push_back(instanceID);
    }
}

void PhysicsManager::onTrigger(PxTriggerPair* pairs, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const PxTriggerPair& pair = pairs[i];
        // A deleted shape just ends its stay entry; no exit message is queued for it.
        if (pair.flags & (PxTriggerPairFlag::eDELETED_SHAPE_TRIGGER | PxTriggerPairFlag::eDELETED_SHAPE_OTHER))
        {
            // The deleted shape is freed already: compared by address only, never read.
            TriggerStayMap& stays = m_Reports->triggerStays;
            // The map is searched entry by entry because building a key would read the serial of a
            // freed shape. Erasing invalidates the iterator, hence the break.
            for (auto it = stays.begin(); it != stays.end(); ++it)
                if (it->first.triggerShape == pair.triggerShape && it->first.otherShape == pair.otherShape)
                {
                    stays.erase(it);
                    break;
                }
            continue;
        }
        // Messages wait for ProcessTriggers; scripts are not run from inside the kit's callback.
        m_Reports->triggerPairs.push_back(
            TriggerPairRecord{int32_t(pair.status), ColliderOf(pair.triggerShape), ColliderOf(pair.otherShape)});
    }
}

void PhysicsManager::onContact(const PxContactPairHeader& header, const PxContactPair* pairs, uint32_t count)
{
    // With an actor deleted the header's actor pointers must not be read, so the whole report is
    // dropped.
    if ((header.flags & (PxContactPairHeaderFlag::eDELETED_ACTOR_0 | PxContactPairHeaderFlag::eDELETED_ACTOR_1)) ||
        count == 0)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const PxContactPair& pair = pairs[i];
        if (pair.flags & (PxContactPairFlag::eDELETED_SHAPE_0 | PxContactPairFlag::eDELETED_SHAPE_1))
            continue;
        ContactPairRecord& record = m_Reports->AppendContactPair();
        // Several event bits may be set at once; ProcessCollisions tests them one by one.
        record.eventFlags = int32_t(pair.events);
        record.sideFlag = 0;
        record.rigidbodyA = RigidbodyOf(header.actors[0]);
        record.rigidbodyB = RigidbodyOf(header.actors[1]);
        record.colliderA = ColliderOf(pair.shapes[0]);
        record.colliderB = ColliderOf(pair.shapes[1]);
        if (pair.contactCount > 0)
        {
            PxContactPairPoint points[kMaxContactPointsPerPair];
            // Points beyond kMaxContactPointsPerPair are left out, and the impulse below sums just
            // the extracted ones.
            const uint32_t extracted = pair.extractContacts(points, kMaxContactPointsPerPair);
            for (uint32_t p = 0; p < extracted; ++p)
            {
                ContactPointRecord point{};
                point.colliderA = record.colliderA;
                point.colliderB = record.colliderB;
                point.point = Vector3f(points[p].position.x, points[p].position.y, points[p].position.z);
                point.normal = Vector3f(points[p].normal.x, points[p].normal.y, points[p].normal.z);
                PhysicsReports::AppendContactPoint(record, point);
                // The sum starts from the zero of the value-initialised record: impulses (0,2,0)
                // and (0,3,0) give (0,5,0).
                record.impulse += Vector3f(points[p].impulse.x, points[p].impulse.y, points[p].impulse.z);
            }
        }
        record.reserved = Vector3f(0.0f, 0.0f, 0.0f);
        // The velocity of A as seen from B: a body moving at (3,0,0) against a static actor gives
        // (3,0,0), and with the actors swapped (-3,0,0).
        record.relativeVelocity = LinearVelocityOf(header.actors[0]) - LinearVelocityOf(header.actors[1]);
    }
}

// ---- messages

void SendTriggerMessage(Collider& trigger, Collider& other, const MessageIdentifier& message)
{
    // Both bodies are looked up before the first message, so a handler that changes attachments
    // does not alter who is told.
    Rigidbody* otherBody = other.GetActorData();
    Rigidbody* triggerBody = trigger.GetActorData();
    Send(trigger, message, other);
    Component& otherReceiver = otherBody != nullptr ? static_cast<Component&>(*otherBody) : other;
    Send(otherReceiver, message, trigger);
    // The body was told in place of its collider. A collider on another object hears of it too if
    // it is itself a trigger; comparing the objects avoids telling one twice.
    if (otherReceiver.GetGameObjectPtr() != other.GetGameObjectPtr() && other.GetIsTrigger())
        Send(other, message, trigger);
    if (triggerBody != nullptr && triggerBody->GetGameObjectPtr() != trigger.GetGameObjectPtr())
        Send(*triggerBody, message, other);
}

// Runs after the step's write-back. Enter and exit come before stays because they update the stay
// map: a pair found in this step gets its enter and then a stay in the same pass, while a lost one
// gets no further stay.
void PhysicsManager::ProcessReports()
{
    // Scripts told here may destroy objects, but only at the end of the frame.
    const bool wasDisallowed = IsDestroyImmediateDisallowed();
    SetDisallowDestroyImmediate(true);
    ProcessTriggers();
    ProcessTriggerStays();
    ProcessCollisions();
    ProcessJointBreaks();
    // The earlier value is put back instead of false, so a caller that had already disallowed it
    // keeps its setting.
    SetDisallowDestroyImmediate(wasDisallowed);
}

void PhysicsManager::ProcessTriggers()
{
    PhysicsReports& reports = *m_Reports;
    // By index and by value: a script may make the kit deliver more reports meanwhile.
    for (size_t i = 0; i < reports.triggerPairs.size(); ++i)
    {
        const TriggerPairRecord record = reports.triggerPairs[i];
        if (record.trigger == nullptr || record.other == nullptr)
            continue;
        PxShape* triggerShape = record.trigger->GetShape();
        PxShape* otherShape = record.other->GetShape();
        // A collider that lost its shape since the report gets no message; any stay entry left
        // behind is removed by ProcessTriggerStays.
        if (triggerShape == nullptr || otherShape == nullptr)
            continue;
        const TriggerStayKey key = StayKeyOf(*triggerShape, *otherShape);
        if (record.status == PxPairFlag::eNOTIFY_TOUCH_LOST)
        {
            // The map is updated before the script runs, so a handler finds the pair already gone.
            reports.triggerStays.erase(key);
            SendTriggerMessage(*record.trigger, *record.other, kOnTriggerExit);
        }
        else if (record.status == PxPairFlag::eNOTIFY_TOUCH_FOUND)
        {
            // A repeated report for the same pair overwrites its entry. The IDs are kept beside
            // the pointers so that LiveCollider can later tell whether the colliders still exist.
            reports.triggerStays[key] = TriggerStayValue{record.trigger, record.other, record.trigger->GetInstanceID(),
                                                         record.other->GetInstanceID()};
            SendTriggerMessage(*record.trigger, *record.other, kOnTriggerEnter);
        }
    }
    // The loop rereads the size on each pass, so reports added by handlers were handled as well.
    reports.triggerPairs.clear();
}

void PhysicsManager::ProcessTriggerStays()
{
    PhysicsReports& reports = *m_Reports;
    // The walk goes over a copy: a script told here may change the map.
    std::vector<std::pair<TriggerStayKey, TriggerStayValue>> walk;
    // Borrowing the member's storage avoids an allocation per step; a nested call would find the
    // member empty and walk a vector of its own.
    walk.swap(reports.stayWalk);
    walk.assign(reports.triggerStays.begin(), reports.triggerStays.end());
    for (const auto& [key, value] : walk)
    {
        auto found = reports.triggerStays.find(key);
        // A handler earlier in this walk may have removed the pair.
        if (found == reports.triggerStays.end())
            continue;
        Collider* trigger = LiveCollider(value.trigger, value.triggerID);
        Collider* other = LiveCollider(value.other, value.otherID);
        PxShape* triggerShape = trigger != nullptr ? trigger->GetShape() : nullptr;
        PxShape* otherShape = other != nullptr ? other->GetShape() : nullptr;
        // The colliders must still own the very shapes that met. If a shape was rebuilt at the
        // same address, the pointers match but the serials, say 41 and 57, do not, and the entry
        // is dropped without an exit message.
        const bool same = triggerShape != nullptr && otherShape != nullptr && triggerShape == key.triggerShape &&
                          otherShape == key.otherShape && triggerShape->getSerial() == key.triggerSerial &&
                          otherShape->getSerial() == key.otherSerial;
        if (!same)
        {
            reports.triggerStays.erase(found);
            continue;
        }
        SendTriggerMessage(*trigger, *other, kOnTriggerStay);
    }
    // The stale entries go, but the capacity returns to the member for the next step.
    walk.clear();
    reports.stayWalk.swap(walk);
}

void PhysicsManager::ProcessCollisions()
{
    PhysicsReports& reports = *m_Reports;
    // By index: the deque keeps records in place when a script makes the kit deliver more.
    for (size_t i = 0; i < reports.contactPairs.size(); ++i)
    {
        ContactPairRecord& record = reports.contactPairs[i];
        // A body is told in place of its collider; the collider is the target when there is no
        // body.
        Object* target0 = record.rigidbodyA != nullptr ? record.rigidbodyA : record.colliderA;
        Object* target1 = record.rigidbodyB != nullptr ? record.rigidbodyB : record.colliderB;
        const struct
        {
            int32_t event;
            const MessageIdentifier& message;
        } kinds[] = {{kCollisionEnter, kOnCollisionEnter}, {kCollisionExit, kOnCollisionExit},
                     {kCollisionStay, kOnCollisionStay}};
        for (const auto& kind : kinds)
        {
            if ((record.eventFlags & kind.event) == 0)
                continue;
            // Both targets share one record, and this flag tells a handler which side it is on: 0
            // for A, 1 for B.
            record.sideFlag = 0;
            SendCollision(target0, kind.message, record);
            record.sideFlag = 1;
            SendCollision(target1, kind.message, record);
        }
    }
    // The record addresses handed to handlers stop being valid here.
    reports.ClearContactPairs();
}

void PhysicsManager::ClearTriggerStays()
{
    // The pairs are forgotten silently: no exit messages are sent.
    m_Reports->triggerStays.clear();
}

void PhysicsManager::ProcessJointBreaks()
{
    // Taken out first: a handler that steps or breaks more joints must not grow the array under the walk.
    std::vector<int32_t> broken = std::move(m_Reports->brokenJoints);
    // A moved-from vector has an unspecified content, so it is emptied explicitly.
    m_Reports->brokenJoints.clear();
    for (int32_t instanceID : broken)
    {
        // The cast gives null both for an ID that no longer resolves and for one that now names
        // another kind of object.
        auto* joint = dynamic_cast<Joint*>(PPtrDereference(instanceID));
        GameObject* gameObject = joint != nullptr ? joint->GetGameObjectPtr() : nullptr;
        // An inactive object gets no message, but its joint is still destroyed below.
        if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        {
            Vector3f linear, angular;
            joint->GetConstraintForce(linear, angular);
            // The linear part alone makes up the reported force: (3,0,4) gives 5.
            const float magnitude = std::sqrt(linear.x * linear.x + linear.y * linear.y + linear.z * linear.z);
            // The float travels as its bit pattern in the low word.
            uint32_t bits = 0;
            std::memcpy(&bits, &magnitude, sizeof bits);
            MessageData data;
            data.type = kMessageParameterFloat;
            // Widening from an unsigned value leaves the upper bits zero: 5.0f has the bits
            // 0x40A00000 and travels as 1084227584.
            data.data = intptr_t(bits);
            gameObject->SendMessage(kOnJointBreak, data);
        }
        // Resolved again because the handler may have destroyed the joint, leaving the earlier
        // pointer dangling.
        joint = dynamic_cast<Joint*>(PPtrDereference(instanceID));
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr)
        {
            const bool wasDisallowed = IsDestroyImmediateDisallowed();
            // ProcessReports forbids immediate destruction while scripts run; it is allowed for
            // this one call, then the earlier setting returns before the next handler.
            SetDisallowDestroyImmediate(false);
            DestroyObjectChecked(joint, false);
            SetDisallowDestroyImmediate(wasDisallowed);
        }
    }
}

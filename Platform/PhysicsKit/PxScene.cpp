/*
 * Runs a rigid-body and cloth scene on a Bullet world and turns Bullet's contacts into touch
 * events per shape pair. PxScene is the guarded front: simulate settles the input on the calling
 * thread and submits a step task, checkResults waits for it, and fetchResults reopens the scene
 * and hands the reports to the callback. PxSceneBackend owns the Bullet world and the pairs map,
 * which the broadphase callbacks, Filter and the report code share. A pair is filtered when its
 * bounds meet, marked touching when a step finds contact points, and reported lost by a later step
 * or by ShapeReleased.
 */
#include "Platform/PhysicsKit/PxScene.h"

#include "Platform/PhysicsKit/Internal/KitBackend.h"
#include "Platform/PhysicsKit/Internal/KitJoints.h"
#include "Platform/PhysicsKit/Internal/KitMemory.h"
#include "Platform/PhysicsKit/PxCloth.h"
#include "Platform/PhysicsKit/PxPhysics.h"

#include <algorithm>
#include <chrono>

namespace
{
// Broadphase group of rigid bodies and of the separate objects of dynamic actors; static shapes
// use KitBroadphase::kStaticGroup. Objects are added with mask -1, so the groups alone reject no
// pair and the choice is left to Filter.
constexpr int kDynamicGroup = 2;

// Puts the lower serial first, so (a, b) and (b, a) find the same entry: serials 9 and 4 give (4,
// 9) either way. Report code relies on this order to tell which serial belongs to shapes[0].
std::pair<uint64_t, uint64_t> PairKey(const PxShape* a, const PxShape* b)
{
    return a->getSerial() < b->getSerial() ? std::make_pair(a->getSerial(), b->getSerial())
                                           : std::make_pair(b->getSerial(), a->getSerial());
}

// How a shape's actor moves, as the pair rules in Filter need it; kinematic is kept apart from
// dynamic although both are PxRigidDynamic.
enum class ActorKind
{
    eStatic,
    eDynamic,
    eKinematic,
};

// A shape without an actor counts as static, which also keeps the cast below from seeing a null
// pointer.
ActorKind KindOf(const PxShape* shape)
{
    const PxRigidActor* actor = shape->getActor();
    if (actor == nullptr || actor->getType() == PxActorType::eRIGID_STATIC)
        return ActorKind::eStatic;
    return static_cast<const PxRigidDynamic*>(actor)->IsKinematic() ? ActorKind::eKinematic : ActorKind::eDynamic;
}

bool IsTrigger(const PxShape* shape)
{
    return (shape->getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0;
}

bool IsSimulated(const PxShape* shape)
{
    return (shape->getFlags() & PxShapeFlag::eSIMULATION_SHAPE) != 0;
}

// Builds the attributes the filter shader sees. A kinematic actor carries the dynamic bit as well
// as the kinematic one, so a shader testing for dynamic alone matches both.
PxFilterObjectAttributes AttributesOf(const PxShape* shape)
{
    PxFilterObjectAttributes attributes = PxFilterObjectFlag::eRIGID_STATIC;
    switch (KindOf(shape))
    {
    case ActorKind::eDynamic:
        attributes = PxFilterObjectFlag::eRIGID_DYNAMIC;
        break;
    case ActorKind::eKinematic:
        attributes = PxFilterObjectFlag::eRIGID_DYNAMIC | PxFilterObjectFlag::eKINEMATIC;
        break;
    case ActorKind::eStatic:
        break;
    }
    if (IsTrigger(shape))
        attributes |= PxFilterObjectFlag::eTRIGGER;
    return attributes;
}

// The kit shapes one Bullet object stands for.
void ShapesOfObject(const btCollisionObject* object, std::vector<PxShape*>& out)
{
    // Emptied first, so the caller may reuse the vector; an object whose single shape has no user
    // pointer yields an empty list.
    out.clear();
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->isCompound())
    {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            out.push_back(static_cast<PxShape*>(compound->getChildShape(i)->getUserPointer()));
    }
    else if (shape->getUserPointer() != nullptr)
        out.push_back(static_cast<PxShape*>(shape->getUserPointer()));
}

class ShapeLists
{
public:
    std::vector<PxShape*> a, b;
};
} // namespace

// Maps a contact's child index back to the kit shape. An index outside the compound, such as -1,
// falls back to child 0; an empty compound gives null, which CollectReports skips.
PxShape* KitShapeOf(const btCollisionObject* object, int childIndex)
{
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->isCompound())
    {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (compound->getNumChildShapes() == 0)
            return nullptr;
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes())
            childIndex = 0;
        return static_cast<PxShape*>(compound->getChildShape(childIndex)->getUserPointer());
    }
    return static_cast<PxShape*>(shape->getUserPointer());
}

// ---- step task

void KitStepTask::run()
{
    m_Scene.Step();
}

// Ends the step on the thread that ran it: marks it done, wakes the waiter, then drops the
// reference simulate took on the completion task.
void KitStepTask::release()
{
    // Copied to a local before done is set, because m_Scene must not be touched once the waiter
    // can go on.
    PxBaseTask* completion = m_Scene.completion;
    {
        // Signalled under the lock: once it is released the waiting thread may free the scene.
        std::lock_guard<std::mutex> lock(m_Scene.doneMutex);
        m_Scene.done = true;
        m_Scene.doneSignal.notify_all();
    }
    if (completion != nullptr)
        completion->removeReference();
}

// ---- backend

PxSceneBackend::PxSceneBackend(PxScene& scene)
    : owner(scene), dispatcher(&configuration), broadphase(&pairCache),
      world(&dispatcher, &broadphase, &solver, &configuration), stepTask(*this)
{
    // Bullet now asks needBroadphaseCollision about new overlaps, in place of its own group and
    // mask test.
    pairCache.setOverlapFilterCallback(this);
    broadphase.setPairEndedListener(this);
    // Pairs and manifolds are solved in proxy order, not in the order of the pair array.
    world.getDispatchInfo().m_deterministicOverlappingPairs = true;
    // Bullet otherwise refreshes the bounds of active objects only, and an inactive object that
    // was moved would keep its old ones.
    world.setForceUpdateAllAabbs(true);
}

PxSceneBackend::~PxSceneBackend() = default;

// Called when two proxies stop overlapping. Drops the filter results of their shape pairs, so a
// later meeting is filtered afresh.
void PxSceneBackend::pairEnded(KitProxy* a, KitProxy* b)
{
    ShapeLists shapes;
    ShapesOfObject(static_cast<btCollisionObject*>(a->m_clientObject), shapes.a);
    ShapesOfObject(static_cast<btCollisionObject*>(b->m_clientObject), shapes.b);
    for (PxShape* sa : shapes.a)
        for (PxShape* sb : shapes.b)
        {
            // A missing entry is normal here: ShapeReleased erases a shape's pairs before its
            // objects leave the world.
            auto found = pairs.find(PairKey(sa, sb));
            if (found == pairs.end())
                continue;
            // A touching pair stays until the step reports it lost.
            if (found->second.touching)
                found->second.filtered = false;
            else
                pairs.erase(found);
        }
}

// Two objects may collide if at least one of their shape pairs is accepted; a compound brings all
// its children.
bool PxSceneBackend::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    ShapeLists shapes;
    ShapesOfObject(static_cast<btCollisionObject*>(proxy0->m_clientObject), shapes.a);
    ShapesOfObject(static_cast<btCollisionObject*>(proxy1->m_clientObject), shapes.b);
    bool any = false;
    // Filter stands left of the || so that it runs for all pairs. With the operands swapped, the
    // first accepted pair would short-circuit the rest and leave them without a state.
    for (PxShape* a : shapes.a)
        for (PxShape* b : shapes.b)
            any = Filter(a, b).accepted || any;
    return any;
}

// Decides once per shape pair and caches the answer, refusals included, until filtered is cleared
// or the entry is erased. The early returns below leave the pair refused. The touching flag is not
// reset, so filtering again does not by itself make a lasting contact look new.
KitPairState& PxSceneBackend::Filter(PxShape* a, PxShape* b) const
{
    // The shader gets the lower serial first, so its answer and the cached flags do not depend on
    // which object Bullet names first.
    if (b->getSerial() < a->getSerial())
        std::swap(a, b);
    KitPairState& state = pairs[PairKey(a, b)];
    if (state.filtered)
        return state;
    state.filtered = true;
    state.accepted = false;
    state.flags = 0;
    state.trigger = IsTrigger(a) || IsTrigger(b);

    const ActorKind ka = KindOf(a), kb = KindOf(b);
    if (a->getActor() == b->getActor())
        return state;
    // A shape that is neither simulated nor a trigger takes part in no pair.
    if ((!IsSimulated(a) && !IsTrigger(a)) || (!IsSimulated(b) && !IsTrigger(b)))
        return state;
    if (IsTrigger(a) && IsTrigger(b))
        return state;
    if (ka == ActorKind::eStatic && kb == ActorKind::eStatic)
        return state;
    // Kinematic against static or kinematic meets only through a trigger.
    if (ka != ActorKind::eDynamic && kb != ActorKind::eDynamic && !state.trigger)
        return state;

    const PxSceneDesc& desc = owner.getDescription();
    PxPairFlags flags = 0;
    const PxFilterFlags result = desc.filterShader(AttributesOf(a), a->getSimulationFilterData(), AttributesOf(b),
                                                   b->getSimulationFilterData(), flags, desc.filterShaderData,
                                                   desc.filterShaderDataSize);
    // Kill and suppress are treated alike: the refusal stays cached and the shader is not asked
    // again until the entry is reset.
    if (result & (PxFilterFlag::eKILL | PxFilterFlag::eSUPPRESS))
        return state;
    state.accepted = true;
    state.flags = flags;
    return state;
}

// Puts the actor's shapes into the Bullet world. A static actor gets one collision object per
// shape. A dynamic one gets a body whose compound holds the simulated non-trigger shapes, plus a
// separate follower object for each remaining shape.
void PxSceneBackend::AddActor(PxRigidActor& actor)
{
    PxActorBackend& backend = *actor.backend();
    if (actor.getType() == PxActorType::eRIGID_STATIC)
    {
        for (PxShape* shape : actor.shapes())
        {
            PxShapeBackend& sb = *shape->backend();
            sb.object = std::make_unique<btCollisionObject>();
            sb.object->setCollisionShape(sb.shape.get());
            sb.object->setWorldTransform(ToBt(actor.getGlobalPose()) * ToBt(shape->getLocalPose()));
            int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
            // Triggers and shapes that are not simulated may still be found by collision detection
            // but push nothing.
            if (IsTrigger(shape) || !IsSimulated(shape))
                flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            sb.object->setCollisionFlags(flags);
            sb.object->setUserPointer(&actor);
            sb.object->setContactProcessingThreshold(shape->getContactOffset());
            world.addCollisionObject(sb.object.get(), KitBroadphase::kStaticGroup, -1);
        }
        backend.inWorld = true;
        return;
    }

    auto& dynamic = static_cast<PxRigidDynamic&>(actor);
    const PxTransform pose = dynamic.getGlobalPose();
    // Bullet places a body's origin at its centre of mass, so the body stands at pose * massFrame
    // and the children are expressed relative to that frame. With the centre at local height 1, a
    // shape at local height 3 becomes a child at height 2, and the product gives back height 3.
    const btTransform massFrame = ToBt(dynamic.getCMassLocalPose());
    auto compound = std::make_unique<btCompoundShape>(false);
    int child = 0;
    for (PxShape* shape : actor.shapes())
    {
        PxShapeBackend& sb = *shape->backend();
        // Cleared first, as the shape may have changed role since the last time; -1 marks a shape
        // outside the compound, and the last loop looks for it.
        sb.childIndex = -1;
        sb.object.reset();
        if (IsSimulated(shape) && !IsTrigger(shape))
        {
            compound->addChildShape(massFrame.inverse() * ToBt(shape->getLocalPose()), sb.shape.get());
            // Counts up in step with addChildShape, so childIndex equals the position in the
            // compound.
            sb.childIndex = child++;
        }
    }
    if (!backend.body)
    {
        // Read the velocities the actor kept outside a scene before the body exists: once it
        // does, the actor answers the new body's (zero) velocities.
        const PxVec3 linearVelocity = dynamic.getLinearVelocity();
        const PxVec3 angularVelocity = dynamic.getAngularVelocity();
        btRigidBody::btRigidBodyConstructionInfo info(dynamic.getMass(), nullptr, compound.get(),
                                                      ToBt(dynamic.getMassSpaceInertiaTensor()));
        info.m_friction = 0.5f;
        backend.body = std::make_unique<btRigidBody>(info);
        backend.body->setUserPointer(&actor);
        const btTransform world0 = ToBt(pose) * massFrame;
        backend.body->setWorldTransform(world0);
        // Both transforms get the same pose. Bullet derives a kinematic body's velocity from the
        // difference between them, so setting just one would make the placement look like motion.
        backend.body->setInterpolationWorldTransform(world0);
        backend.body->setLinearVelocity(ToBt(linearVelocity));
        backend.body->setAngularVelocity(ToBt(angularVelocity));
    }
    else
    {
        // A body kept from an earlier stay in a world is reused; its pose is renewed here and its
        // shape below.
        const btTransform world0 = ToBt(pose) * massFrame;
        backend.body->setWorldTransform(world0);
        backend.body->setInterpolationWorldTransform(world0);
    }
    // The body points to the new compound before the next line replaces, and so lets go of, the
    // old one.
    backend.body->setCollisionShape(compound.get());
    backend.compound = std::move(compound);
    world.addRigidBody(backend.body.get(), kDynamicGroup, -1);
    // Comes after addRigidBody, which writes the world's gravity into the body, so that whatever
    // ApplyToBody sets is not overwritten by it.
    dynamic.ApplyToBody();
    // The body's proxy has compound bounds that only now exist.
    world.updateSingleAabb(backend.body.get());

    // Triggers and non-simulated shapes become kinematic objects without contact response. Bullet
    // does not carry them along with the body; SyncFollowers does.
    for (PxShape* shape : actor.shapes())
    {
        PxShapeBackend& sb = *shape->backend();
        if (sb.childIndex >= 0)
            continue;
        sb.object = std::make_unique<btCollisionObject>();
        sb.object->setCollisionShape(sb.shape.get());
        sb.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT |
                                     btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        sb.object->setUserPointer(&actor);
        // Bullet skips a pair when neither object is active, so a follower that fell asleep over a
        // static shape would stop being tested.
        sb.object->setActivationState(DISABLE_DEACTIVATION);
        sb.object->setWorldTransform(ToBt(pose) * ToBt(shape->getLocalPose()));
        world.addCollisionObject(sb.object.get(), kDynamicGroup, -1);
    }
    backend.inWorld = true;
}

// Takes the actor's objects out of the world and does nothing if it is not in one. Follower
// objects are destroyed, but the body and its compound are kept for a later AddActor.
void PxSceneBackend::RemoveActor(PxRigidActor& actor)
{
    PxActorBackend& backend = *actor.backend();
    if (!backend.inWorld)
        return;
    // Joints and the saved body state are dealt with first, while the body is still in the world.
    KitJointsActorLeaves(actor);
    if (actor.getType() == PxActorType::eRIGID_DYNAMIC)
        static_cast<PxRigidDynamic&>(actor).SaveFromBody();
    for (PxShape* shape : actor.shapes())
    {
        PxShapeBackend& sb = *shape->backend();
        if (sb.object)
        {
            world.removeCollisionObject(sb.object.get());
            sb.object.reset();
        }
        sb.childIndex = -1;
    }
    if (backend.body)
        world.removeRigidBody(backend.body.get());
    backend.inWorld = false;
}

// Needed when the set or the role of the shapes changes, since the compound and the followers are
// built in AddActor. The actor keeps its place in the actors list.
void PxSceneBackend::RebuildActor(PxRigidActor& actor)
{
    RemoveActor(actor);
    AddActor(actor);
}

// Renews the broadphase proxies and has the actor's pairs filtered again, without rebuilding
// anything. Objects that are null or have no proxy are passed over. The touching flags stay, so a
// contact that lasts and is accepted again goes on as persisting.
void PxSceneBackend::RefreshActor(PxRigidActor& actor)
{
    auto refresh = [this](btCollisionObject* object) {
        if (object != nullptr && object->getBroadphaseHandle() != nullptr)
            broadphase.refreshProxy(object->getBroadphaseHandle(), &dispatcher);
    };
    refresh(actor.backend()->body.get());
    for (PxShape* shape : actor.shapes())
        refresh(shape->backend()->object.get());
    // What the filter decided for the actor's shapes no longer holds.
    for (PxShape* shape : actor.shapes())
        for (auto& [key, state] : pairs)
            if (key.first == shape->getSerial() || key.second == shape->getSerial())
                state.filtered = false;
}

// Erases the shape's pairs and queues a lost report for those that were touching and accepted. It
// must run while the shape still has its actor and the other shape's actor is still listed,
// because the report reads both. The reports wait in the pending lists for the next Deliver.
void PxSceneBackend::ShapeReleased(PxShape& shape, bool actorReleased)
{
    const uint64_t serial = shape.getSerial();
    for (auto it = pairs.begin(); it != pairs.end();)
    {
        if (it->first.first != serial && it->first.second != serial)
        {
            ++it;
            continue;
        }
        // A copy, since the entry itself is erased at the end of this pass.
        const KitPairState state = it->second;
        if (state.touching && state.accepted)
        {
            // Find the other shape among the live actors' shapes.
            const uint64_t otherSerial = it->first.first == serial ? it->first.second : it->first.first;
            PxShape* other = nullptr;
            for (PxRigidActor* actor : actors)
                for (PxShape* candidate : actor->shapes())
                    if (candidate->getSerial() == otherSerial)
                        other = candidate;
            if (other != nullptr && state.trigger && (state.flags & PxPairFlag::eNOTIFY_TOUCH_LOST))
            {
                PxTriggerPair report;
                const bool selfIsTrigger = IsTrigger(&shape);
                report.triggerShape = selfIsTrigger ? &shape : other;
                report.otherShape = selfIsTrigger ? other : &shape;
                report.status = PxPairFlag::eNOTIFY_TOUCH_LOST;
                report.flags = selfIsTrigger ? PxTriggerPairFlag::eDELETED_SHAPE_TRIGGER : PxTriggerPairFlag::eDELETED_SHAPE_OTHER;
                pendingTriggerReports.push_back(report);
            }
            else if (other != nullptr && !state.trigger && (state.flags & PxPairFlag::eNOTIFY_TOUCH_LOST))
            {
                ContactReport report;
                // The key holds the lower serial first, so the order tells which slot was deleted.
                // Releasing shape 7 that touched shape 3 has key (3, 7): shape 3 goes to slot 0,
                // shape 7 to slot 1, and eDELETED_SHAPE_1 is set.
                const bool selfFirst = serial < otherSerial;
                report.pair.shapes[0] = selfFirst ? &shape : other;
                report.pair.shapes[1] = selfFirst ? other : &shape;
                report.pair.events = PxPairFlag::eNOTIFY_TOUCH_LOST;
                report.pair.flags = selfFirst ? PxContactPairFlag::eDELETED_SHAPE_0 : PxContactPairFlag::eDELETED_SHAPE_1;
                report.header.actors[0] = report.pair.shapes[0]->getActor();
                report.header.actors[1] = report.pair.shapes[1]->getActor();
                if (actorReleased)
                    report.header.flags = selfFirst ? PxContactPairHeaderFlag::eDELETED_ACTOR_0
                                                    : PxContactPairHeaderFlag::eDELETED_ACTOR_1;
                report.key = it->first;
                pendingContactReports.push_back(std::move(report));
            }
        }
        it = pairs.erase(it);
    }
}

// Moves the separate objects of a dynamic actor to the actor's present pose. It also marks the
// query bounds as stale, for static actors too, before the early return.
void PxSceneBackend::SyncFollowers(PxRigidActor& actor)
{
    queryBoundsDirty = true;
    if (actor.getType() != PxActorType::eRIGID_DYNAMIC)
        return;
    const btTransform pose = ToBt(actor.PoseUnchecked());
    for (PxShape* shape : actor.shapes())
    {
        btCollisionObject* object = shape->backend()->object.get();
        if (object == nullptr)
            continue;
        const btTransform t = pose * ToBt(shape->getLocalPose());
        // The old pose is kept as the interpolation transform, so that Bullet can see the move
        // between the two.
        object->setInterpolationWorldTransform(object->getWorldTransform());
        object->setWorldTransform(t);
    }
}

// The work of one step, run by the step task while simulating is set. Joints and followers are
// updated after Bullet has moved the bodies, then the reports are gathered; the callback is not
// called from here.
void PxSceneBackend::Step()
{
    // With 0 as the substep limit, Bullet advances by exactly stepDt in one step instead of
    // collecting time for fixed substeps.
    world.stepSimulation(stepDt, 0);
    KitJointsAfterStep(*this, stepDt);
    for (PxRigidActor* actor : actors)
        SyncFollowers(*actor);
    CollectReports();
    for (PxCloth* cloth : cloths)
        cloth->Step(stepDt, owner.getGravity(), owner.getWakeCounterResetValue());
}

// Groups Bullet's contact points by shape pair, compares the result with the touching flags of the
// last step, and fills the trigger and contact reports with found, persisting and lost events.
void PxSceneBackend::CollectReports()
{
    struct Touch
    {
        PxShape* shapes[2];
        std::vector<PxContactPairPoint> points;
    };
    // Several manifolds can add points to the same pair. The map keeps the pairs in serial order,
    // which the merge below needs.
    std::map<std::pair<uint64_t, uint64_t>, Touch> current;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i)
    {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        // One manifold point is enough to count as a touch, even if its distance is still
        // positive.
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            PxShape* s0 = KitShapeOf(o0, point.m_index0);
            PxShape* s1 = KitShapeOf(o1, point.m_index1);
            if (s0 == nullptr || s1 == nullptr || s0 == s1)
                continue;
            // Bullet's normal points from body 1 to body 0. When the shapes are swapped it is
            // negated, so it still points towards shapes[0]: serials 5 and 2 with normal (0, 1, 0)
            // become 2 and 5 with (0, -1, 0).
            btVector3 normal = point.m_normalWorldOnB;
            if (s1->getSerial() < s0->getSerial())
            {
                std::swap(s0, s1);
                normal = -normal;
            }
            Touch& touch = current[PairKey(s0, s1)];
            touch.shapes[0] = s0;
            touch.shapes[1] = s1;
            PxContactPairPoint out;
            out.position = ToPx(point.getPositionWorldOnB());
            out.separation = point.getDistance();
            out.normal = ToPx(normal);
            out.impulse = ToPx(normal * point.getAppliedImpulse());
            touch.points.push_back(out);
        }
    }

    triggerReports.clear();
    contactReports.clear();
    auto report = [this](const std::pair<uint64_t, uint64_t>& key, KitPairState& state, PxShape* s0, PxShape* s1,
                         PxPairFlags event, std::vector<PxContactPairPoint>* points) {
        // An event the filter shader did not ask for leaves no report, though the caller still
        // updates the touching flag.
        if (!(state.flags & event))
            return;
        if (state.trigger)
        {
            // Triggers report found and lost; a lasting overlap stays silent even when the flag
            // asks for it.
            if (event == PxPairFlag::eNOTIFY_TOUCH_PERSISTS)
                return;
            PxTriggerPair pair;
            const bool firstIsTrigger = IsTrigger(s0);
            pair.triggerShape = firstIsTrigger ? s0 : s1;
            pair.otherShape = firstIsTrigger ? s1 : s0;
            pair.status = PxPairFlag::Enum(event);
            triggerReports.push_back(pair);
            return;
        }
        ContactReport contact;
        contact.key = key;
        contact.pair.shapes[0] = s0;
        contact.pair.shapes[1] = s1;
        contact.pair.events = event;
        contact.header.actors[0] = s0->getActor();
        contact.header.actors[1] = s1->getActor();
        if (points != nullptr)
            contact.points = *points;
        contactReports.push_back(std::move(contact));
    };

    // Lost pairs and new or lasting ones, merged in serial order.
    std::vector<std::pair<uint64_t, uint64_t>> lost;
    // Keys are copied because flushLost erases entries from pairs. The merge needs them in
    // ascending order, as the walk over pairs supplies them.
    for (auto& [key, state] : pairs)
        if (state.touching && current.find(key) == current.end())
            lost.push_back(key);
    auto lostIt = lost.begin();
    // Reports the lost pairs whose key is below the given one, or all that are left for null. With
    // (1, 4) and (3, 5) lost and (2, 6) touching, the events come as (1, 4), (2, 6), (3, 5).
    auto flushLost = [&](const std::pair<uint64_t, uint64_t>* until) {
        while (lostIt != lost.end() && (until == nullptr || *lostIt < *until))
        {
            auto found = pairs.find(*lostIt);
            KitPairState& state = found->second;
            state.touching = false;
            PxShape* s0 = nullptr;
            PxShape* s1 = nullptr;
            for (PxRigidActor* actor : actors)
                for (PxShape* shape : actor->shapes())
                {
                    if (shape->getSerial() == lostIt->first)
                        s0 = shape;
                    if (shape->getSerial() == lostIt->second)
                        s1 = shape;
                }
            if (s0 != nullptr && s1 != nullptr && state.accepted)
                report(*lostIt, state, s0, s1, PxPairFlag::eNOTIFY_TOUCH_LOST, nullptr);
            // A cleared filtered flag means the bounds have parted or the filter data changed. The
            // entry was kept just for this report and can go; one still filtered stays for the
            // next touch.
            if (!state.filtered)
                pairs.erase(found);
            ++lostIt;
        }
    };
    for (auto& [key, touch] : current)
    {
        flushLost(&key);
        // Goes through Filter rather than a plain lookup, so a pair whose decision was reset is
        // decided again before it is reported.
        KitPairState& state = Filter(touch.shapes[0], touch.shapes[1]);
        if (!state.accepted)
            continue;
        const bool was = state.touching;
        state.touching = true;
        report(key, state, touch.shapes[0], touch.shapes[1],
               was ? PxPairFlag::eNOTIFY_TOUCH_PERSISTS : PxPairFlag::eNOTIFY_TOUCH_FOUND, &touch.points);
    }
    flushLost(nullptr);
}

// Hands out the reports on the thread that calls fetchResults: broken joints, then triggers, then
// contacts, with those queued by ShapeReleased ahead of the step's own.
void PxSceneBackend::Deliver()
{
    std::vector<PxTriggerPair> triggers = std::move(pendingTriggerReports);
    // A moved-from vector has no specified content, so it is emptied explicitly. The member lists
    // are all cleared before the first callback; a report queued by a callback then waits for the
    // next delivery.
    pendingTriggerReports.clear();
    triggers.insert(triggers.end(), triggerReports.begin(), triggerReports.end());
    std::vector<ContactReport> contacts = std::move(pendingContactReports);
    pendingContactReports.clear();
    for (ContactReport& c : contactReports)
        contacts.push_back(std::move(c));
    contactReports.clear();
    triggerReports.clear();
    std::vector<PxConstraintInfo> broken;
    for (PxJoint* joint : brokenJoints)
    {
        PxConstraintInfo info;
        info.constraint = joint->getConstraint();
        info.externalReference = joint;
        info.type = uint32_t(joint->getConcreteType());
        broken.push_back(info);
    }
    brokenJoints.clear();
    // Without a callback the reports are dropped, not saved for one set later.
    if (callback == nullptr)
        return;
    if (!broken.empty())
        callback->onConstraintBreak(broken.data(), uint32_t(broken.size()));
    if (!triggers.empty())
        callback->onTrigger(triggers.data(), uint32_t(triggers.size()));
    for (ContactReport& c : contacts)
    {
        // The pointer is set here, once the reports have reached their final vector. Lost pairs
        // carry no points and give null with a count of 0.
        c.pair.points = c.points.empty() ? nullptr : c.points.data();
        c.pair.contactCount = uint32_t(c.points.size());
        callback->onContact(c.header, &c.pair, 1);
    }
}

// Copies as many points as fit and returns that number: 4 contacts into a buffer of 3 give 3, and
// a size of 0 writes nothing.
uint32_t PxContactPair::extractContacts(PxContactPairPoint* buffer, uint32_t bufferSize) const
{
    const uint32_t n = contactCount < bufferSize ? contactCount : bufferSize;
    for (uint32_t i = 0; i < n; ++i)
        buffer[i] = points[i];
    return n;
}

// ---- scene

PxScene::PxScene(PxPhysics& physics, const PxSceneDesc& desc)
    : m_Physics(&physics), m_Desc(desc), m_Backend(KitNew<PxSceneBackend>("PxSceneBackend", *this))
{
    m_Backend->callback = desc.simulationEventCallback;
    m_Backend->world.setGravity(ToBt(desc.gravity));
    m_Backend->world.getSolverInfo().m_restitutionVelocityThreshold = desc.bounceThresholdVelocity;
}

PxScene::~PxScene()
{
    KitDelete(m_Backend);
}

// The guard that most scene methods start with, readers included. It stays closed after the step
// has finished, until fetchResults clears simulating.
bool PxScene::Writable(const char* operation) const
{
    if (!m_Backend->simulating)
        return true;
    PX_KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "%s: not allowed while the scene is simulating.", operation);
    return false;
}

bool PxScene::isSimulating() const
{
    return m_Backend->simulating;
}

void PxScene::release()
{
    if (!Writable("PxScene::release"))
        return;
    // Each release has to take its object off the list, or the loop would not end. Going from the
    // back avoids iterating over a list that shrinks.
    while (!m_Backend->actors.empty())
        m_Backend->actors.back()->release();
    while (!m_Backend->cloths.empty())
        m_Backend->cloths.back()->release();
    KitJointsSceneReleased(*m_Backend);
    m_Physics->detachScene(this);
    // Must be last, as the object is gone afterwards.
    KitDelete(this);
}

void PxScene::setGravity(const PxVec3& gravity)
{
    if (!Writable("PxScene::setGravity"))
        return;
    m_Desc.gravity = gravity;
    m_Backend->world.setGravity(ToBt(gravity));
    // The world's gravity is set first because Bullet writes it into the bodies; ApplyToBody then
    // has the last word.
    for (PxRigidActor* actor : m_Backend->actors)
        if (actor->getType() == PxActorType::eRIGID_DYNAMIC)
            static_cast<PxRigidDynamic*>(actor)->ApplyToBody();
}

void PxScene::setBounceThresholdVelocity(float velocity)
{
    if (!Writable("PxScene::setBounceThresholdVelocity"))
        return;
    // Written as a negated comparison so that NaN is refused too.
    if (!(velocity >= 0.0f))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxScene::setBounceThresholdVelocity: the velocity must not be negative");
        return;
    }
    m_Desc.bounceThresholdVelocity = velocity;
    m_Backend->world.getSolverInfo().m_restitutionVelocityThreshold = velocity;
}

// Client 0 is the one client known here; another number is ignored without an error.
void PxScene::setSimulationEventCallback(PxSimulationEventCallback* callback, uint32_t client)
{
    if (!Writable("PxScene::setSimulationEventCallback") || client != 0)
        return;
    m_Desc.simulationEventCallback = callback;
    m_Backend->callback = callback;
}

PxSimulationEventCallback* PxScene::getSimulationEventCallback(uint32_t client) const
{
    return client == 0 ? m_Backend->callback : nullptr;
}

void PxScene::addActor(PxRigidActor& actor)
{
    if (!Writable("PxScene::addActor"))
        return;
    if (actor.getScene() != nullptr)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "PxScene::addActor: the actor is in a scene already");
        return;
    }
    actor.setScene(this);
    m_Backend->actors.push_back(&actor);
    m_Backend->AddActor(actor);
}

// The flag parameter is unused. An actor that is not in this scene is left alone silently.
void PxScene::removeActor(PxRigidActor& actor, bool)
{
    if (!Writable("PxScene::removeActor") || actor.getScene() != this)
        return;
    // Comes before the actor leaves the world and the list: afterwards a later step could no
    // longer find its shapes to report the lost touches.
    for (PxShape* shape : actor.shapes())
        m_Backend->ShapeReleased(*shape);
    m_Backend->RemoveActor(actor);
    auto& actors = m_Backend->actors;
    actors.erase(std::remove(actors.begin(), actors.end(), &actor), actors.end());
    actor.setScene(nullptr);
}

uint32_t PxScene::getNbActors(uint32_t types) const
{
    if (!Writable("PxScene::getNbActors"))
        return 0;
    uint32_t count = 0;
    for (PxRigidActor* actor : m_Backend->actors)
    {
        const uint32_t bit = actor->getType() == PxActorType::eRIGID_STATIC ? PxActorTypeSelectionFlag::eRIGID_STATIC
                                                                            : PxActorTypeSelectionFlag::eRIGID_DYNAMIC;
        count += (types & bit) != 0 ? 1 : 0;
    }
    return count;
}

uint32_t PxScene::getActors(uint32_t types, PxRigidActor** buffer, uint32_t bufferSize, uint32_t startIndex) const
{
    if (!Writable("PxScene::getActors"))
        return 0;
    uint32_t index = 0, written = 0;
    for (PxRigidActor* actor : m_Backend->actors)
    {
        const uint32_t bit = actor->getType() == PxActorType::eRIGID_STATIC ? PxActorTypeSelectionFlag::eRIGID_STATIC
                                                                            : PxActorTypeSelectionFlag::eRIGID_DYNAMIC;
        if (!(types & bit))
            continue;
        // startIndex counts the actors that match types, not list positions. With a static actor
        // followed by dynamic ones A and B, asking for dynamic actors from index 1 writes B.
        if (index++ >= startIndex && written < bufferSize)
            buffer[written++] = actor;
    }
    return written;
}

// A cloth gets no Bullet object here; being listed is enough for Step to advance it.
void PxScene::addActor(PxCloth& cloth)
{
    if (!Writable("PxScene::addActor"))
        return;
    if (cloth.getScene() != nullptr)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "PxScene::addActor: the cloth is in a scene already");
        return;
    }
    cloth.setScene(this);
    m_Backend->cloths.push_back(&cloth);
}

void PxScene::removeActor(PxCloth& cloth)
{
    if (!Writable("PxScene::removeActor") || cloth.getScene() != this)
        return;
    auto& cloths = m_Backend->cloths;
    cloths.erase(std::remove(cloths.begin(), cloths.end(), &cloth), cloths.end());
    cloth.setScene(nullptr);
}

uint32_t PxScene::getNbCloths() const
{
    if (!Writable("PxScene::getNbCloths"))
        return 0;
    return uint32_t(m_Backend->cloths.size());
}

uint32_t PxScene::getCloths(PxCloth** buffer, uint32_t bufferSize, uint32_t startIndex) const
{
    if (!Writable("PxScene::getCloths"))
        return 0;
    uint32_t written = 0;
    for (size_t i = startIndex; i < m_Backend->cloths.size() && written < bufferSize; ++i)
        buffer[written++] = m_Backend->cloths[i];
    return written;
}

// Starts one step and returns; results arrive through fetchResults. A zero, negative or NaN dt is
// refused.
void PxScene::simulate(float dt, PxBaseTask* completion)
{
    if (!Writable("PxScene::simulate"))
        return;
    if (!(dt > 0.0f))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxScene::simulate: the step length must be positive");
        return;
    }
    PxSceneBackend& backend = *m_Backend;
    // What the step reads is settled here, on the calling thread; it stays unchanged until fetchResults.
    uint32_t iterations = 1;
    for (PxRigidActor* actor : backend.actors)
    {
        if (actor->getType() != PxActorType::eRIGID_DYNAMIC)
            continue;
        auto* dynamic = static_cast<PxRigidDynamic*>(actor);
        dynamic->PrepareStep(dt);
        backend.SyncFollowers(*actor);
        uint32_t position = 0, velocity = 0;
        dynamic->getSolverIterationCounts(position, velocity);
        // Bullet has one iteration count for the whole world, so the highest position count wins:
        // actors asking for 4 and 8 give 8, and without dynamic actors it is 1. The velocity count
        // is not used.
        iterations = std::max(iterations, position);
    }
    backend.world.getSolverInfo().m_numIterations = int(iterations);
    KitJointsBeforeStep(backend, dt);
    backend.stepDt = dt;
    backend.completion = completion;
    // Taken before the task is submitted, so the completion task cannot become due until
    // KitStepTask::release gives the reference back.
    if (completion != nullptr)
        completion->addReference();
    {
        std::lock_guard<std::mutex> lock(backend.doneMutex);
        backend.done = false;
    }
    // Both flags are set before submitting, since the dispatcher may finish the task at once;
    // resetting done later would wipe out its signal.
    backend.simulating = true;
    m_Desc.cpuDispatcher->submitTask(backend.stepTask);
}

// Tells whether the step has finished, and with block waits for it. It leaves simulating set, so
// the scene stays closed until fetchResults. With no step under way the answer is true.
bool PxScene::checkResults(bool block)
{
    PxSceneBackend& backend = *m_Backend;
    if (!backend.simulating)
        return true;
    std::unique_lock<std::mutex> lock(backend.doneMutex);
    while (!backend.done)
    {
        if (!block)
            return false;
        // The lock is given up while helping out, because the task run here may be this scene's
        // step, whose release takes the same mutex.
        lock.unlock();
        const bool ran = m_Desc.cpuDispatcher->runOnePendingTask();
        lock.lock();
        // done is checked again, as it may have been set while the lock was free. The wait is kept
        // to 1 ms because doneSignal does not announce newly queued tasks that this thread could
        // run.
        if (!ran && !backend.done)
            backend.doneSignal.wait_for(lock, std::chrono::milliseconds(1));
    }
    return true;
}

bool PxScene::fetchResults(bool block)
{
    PxSceneBackend& backend = *m_Backend;
    if (!backend.simulating)
    {
        // Reports of shapes released outside a step still reach the callback.
        backend.Deliver();
        return true;
    }
    if (!checkResults(block))
        return false;
    // Cleared before the delivery, so that callbacks find the scene open to changes and queries.
    backend.simulating = false;
    backend.Deliver();
    return true;
}

/*
 * Moves upright capsules through a scene by sweeping them against nearby shapes. A manager creates
 * each controller together with a kinematic actor; the controller's m_Position is the reference,
 * and the actor is set to it whenever it changes. A move runs up, sideways and down sweeps, all
 * through ControllerSweep::Cast, writes the final position, and only then reports what was
 * touched. The broadphase bounds must be current before the first sweep, because candidates come
 * from them. Managers also sit in a file-wide list, through which a released actor's controller is
 * found and told to drop its pointer.
 */
#include "Platform/PhysicsKit/PxController.h"

#include "Platform/PhysicsKit/Internal/KitBackend.h"
#include "Platform/PhysicsKit/Internal/KitMemory.h"
#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxScene.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Every live manager: an actor freed under a controller (its scene went) must be forgotten.
std::vector<PxControllerManager*> s_ControllerManagers;

// Sweeps stop this short of what they meet, and the ground probe reaches this much further.
constexpr float kSweepGap = 1e-3f;
// Upper limit on sideways sweeps in one attempt. Each surface met uses one up, and whatever motion
// is left after the last is dropped.
constexpr int kSlideIterations = 4;

// The capsule shape lies along the kit's X axis; controllers stand along Y.
const PxQuat kXToY(0.0f, 0.0f, 0.70710678f, 0.70710678f);

// Nearest blocking contact of one sweep. While hit is false the other fields mean nothing. The
// distance runs along the normalised motion, and other is set only when the shape belongs to
// another controller of the same manager.
struct ControllerSweepHit
{
    bool hit = false;
    float distance = 0.0f;
    btVector3 point, normal;
    PxShape* shape = nullptr;
    PxController* other = nullptr;
};

float ControllerLength(const btVector3& v)
{
    return v.length();
}

// Candidate objects of the swept box.
class ControllerCandidates : public btBroadphaseAabbCallback
{
public:
    bool process(const btBroadphaseProxy* proxy) override
    {
        // A Bullet collision world stores the collision object as the proxy's client object, which
        // is what makes the cast below valid.
        if (proxy->m_clientObject != nullptr)
            objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<const btCollisionObject*> objects;
};

// Appends the kit shapes behind a Bullet object: one for each compound child, or the object's
// single shape. The user pointer leads back to the PxShape; shapes without one are skipped, so
// they never block a controller.
void ControllerShapesOf(const btCollisionObject* object, std::vector<PxShape*>& out)
{
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->isCompound())
    {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            if (auto* kitShape = static_cast<PxShape*>(compound->getChildShape(i)->getUserPointer()))
                out.push_back(kitShape);
    }
    else if (auto* kitShape = static_cast<PxShape*>(shape->getUserPointer()))
        out.push_back(kitShape);
}
} // namespace

// ---- description

bool PxCapsuleControllerDesc::isValid() const
{
    // The height is only the cylinder between the two half spheres, so the whole capsule measures
    // height + 2 * radius: with height 1.0 and radius 0.3, a step offset up to 1.6 passes. The
    // slope limit is later compared with the y of a unit normal, so it acts as a cosine, not an
    // angle. A NaN in a compared field fails its comparison and is refused.
    return type <= PxControllerShapeType::eCAPSULE && type >= 0 && scaleCoeff >= 0.0f &&
           volumeGrowth >= 1.0f && density >= 0.0f && slopeLimit >= 0.0f && stepOffset >= 0.0f &&
           contactOffset > 0.0f && material != nullptr && radius > 0.0f && height > 0.0f &&
           stepOffset <= height + 2.0f * radius;
}

// ---- manager

PxControllerManager* PxCreateControllerManager(PxScene& scene)
{
    auto* manager = KitNew<PxControllerManager>("PxControllerManager", scene);
    if (manager != nullptr)
        s_ControllerManagers.push_back(manager);
    return manager;
}

void PxControllerManager::release()
{
    while (!m_Controllers.empty())
        m_Controllers.back()->release();
    // The manager must leave the list before its memory goes, since KitControllersActorReleased
    // calls into every entry.
    s_ControllerManagers.erase(std::remove(s_ControllerManagers.begin(), s_ControllerManagers.end(), this),
                               s_ControllerManagers.end());
    KitDelete(this);
}

PxController* PxControllerManager::createController(const PxCapsuleControllerDesc& desc)
{
    if (!desc.isValid())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER,
                     "PxControllerManager::createController: invalid description");
        return nullptr;
    }
    // Asked before anything is created, so a refusal leaves nothing to undo.
    if (!m_Scene->Writable("PxControllerManager::createController"))
        return nullptr;
    PxPhysics& physics = m_Scene->getPhysics();
    const PxTransform pose(PxVec3(float(desc.position.x), float(desc.position.y), float(desc.position.z)));
    PxRigidDynamic* actor = physics.createRigidDynamic(pose);
    if (actor == nullptr)
        return nullptr;
    // Kinematic, so that gravity and contacts do not move the body; its pose comes from SyncActor.
    actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    PxShape* shape = actor->createShape(PxGeometryHolder::Capsule(desc.radius, desc.height * 0.5f),
                                        *desc.material, PxTransform(PxVec3(), kXToY));
    if (shape == nullptr)
    {
        // The actor has not joined the scene yet, so releasing it is the whole cleanup.
        actor->release();
        return nullptr;
    }
    m_Scene->addActor(*actor);
    auto* controller = KitNew<PxController>("PxController", *this, desc, *actor);
    m_Controllers.push_back(controller);
    return controller;
}

// Linear search by actor; null means the actor belongs to none of this manager's controllers. Do
// not pass null: it would match a controller that has lost its actor, which is why Wanted turns
// away shapes without an actor first.
PxController* PxControllerManager::ControllerOfActor(const PxRigidActor* actor) const
{
    for (PxController* controller : m_Controllers)
        if (controller->getActor() == actor)
            return controller;
    return nullptr;
}

void PxControllerManager::detach(PxController* controller)
{
    m_Controllers.erase(std::remove(m_Controllers.begin(), m_Controllers.end(), controller),
                        m_Controllers.end());
}

void KitControllersActorReleased(PxRigidActor& actor)
{
    for (PxControllerManager* manager : s_ControllerManagers)
        if (PxController* controller = manager->ControllerOfActor(&actor))
            controller->ForgetActor();
}

// ---- controller

PxController::PxController(PxControllerManager& manager, const PxCapsuleControllerDesc& desc,
                           PxRigidDynamic& actor)
    : m_Manager(&manager), m_Desc(desc), m_Actor(&actor), m_Position(desc.position)
{
}

PxController::~PxController() = default;

// From here on move returns 0, SyncActor and UpdateShape do nothing, and release skips the actor.
// The controller itself stays in its manager until it is released.
void PxController::ForgetActor()
{
    m_Actor = nullptr;
}

// When the scene refuses writing, this returns early and the controller stays alive and listed, so
// the caller's pointer remains valid. Otherwise it is detached before it is freed, so the manager
// keeps no pointer to it.
void PxController::release()
{
    if (m_Actor != nullptr)
    {
        if (m_Actor->getScene() != nullptr && !m_Actor->getScene()->Writable("PxController::release"))
            return;
        m_Actor->release();
    }
    m_Manager->detach(this);
    KitDelete(this);
}

void PxController::SyncActor()
{
    if (m_Actor == nullptr)
        return;
    PxScene* scene = m_Actor->getScene();
    // Read before the pose changes. The dirty flag may be cleared below only if no other object
    // was waiting for new bounds; if one was, the flag stays set and the next move refreshes the
    // whole world.
    const bool boundsWereCurrent = scene != nullptr && !scene->backend().queryBoundsDirty;
    m_Actor->setGlobalPose(
        PxTransform(PxVec3(float(m_Position.x), float(m_Position.y), float(m_Position.z))));
    // Only this capsule moved: its own bounds are brought up to date, not the whole world's at the
    // next query.
    btRigidBody* body = m_Actor->backend()->body.get();
    if (boundsWereCurrent && body != nullptr && m_Actor->backend()->inWorld)
    {
        scene->backend().world.updateSingleAabb(body);
        scene->backend().queryBoundsDirty = false;
    }
}

// Rebuilds the actor's first shape, the one createController made, from the current description.
// Sweeps do not use this shape; they build their own capsule from the controller's radius and
// height.
void PxController::UpdateShape()
{
    if (m_Actor == nullptr || m_Actor->getNbShapes() == 0)
        return;
    PxShape* shape = nullptr;
    m_Actor->getShapes(&shape, 1);
    shape->setGeometry(PxGeometryHolder::Capsule(m_Desc.radius, m_Desc.height * 0.5f));
}

// A teleport: nothing is swept, no hit is reported, and overlaps at the new place are not looked
// for.
bool PxController::setPosition(const PxExtendedVec3& position)
{
    m_Position = position;
    SyncActor();
    return true;
}

bool PxController::setRadius(float radius)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(radius > 0.0f))
        return false;
    m_Desc.radius = radius;
    UpdateShape();
    return true;
}

// The position is the capsule's centre and is left alone, so the capsule grows both ways: going
// from height 1.0 to 2.0 lowers its bottom by 0.5. A caller who wants the feet to stay put must
// also raise the position.
bool PxController::setHeight(float height)
{
    if (!(height > 0.0f))
        return false;
    m_Desc.height = height;
    UpdateShape();
    return true;
}

namespace
{
// One sweep of the controller's capsule (grown by its contact offset) from `from` along `motion`.
class ControllerSweep
{
public:
    ControllerSweep(PxController& self, PxSceneBackend& scene, const PxControllerFilters& filters)
        : m_Self(self), m_Scene(scene), m_Filters(filters),
          m_Capsule(self.getRadius() + self.getContactOffset(), self.getHeight())
    {
    }

    // Returns the nearest wanted shape that faces the motion. A motion of zero or NaN length
    // returns no hit. The distance is Bullet's hit fraction times the length: fraction 0.25 of a
    // motion 2.0 long gives 0.5.
    ControllerSweepHit Cast(const btVector3& from, const btVector3& motion) const
    {
        ControllerSweepHit best;
        const float length = ControllerLength(motion);
        if (!(length > 0.0f))
            return best;
        const btVector3 dir = motion / length;
        const btTransform fromT(btQuaternion::getIdentity(), from);
        const btTransform toT(btQuaternion::getIdentity(), from + motion);
        btVector3 min0, max0, min1, max1;
        m_Capsule.getAabb(fromT, min0, max0);
        m_Capsule.getAabb(toT, min1, max1);
        const btVector3 pad(kSweepGap, kSweepGap, kSweepGap);
        ControllerCandidates candidates;
        // One box around both the start and the end capsule covers the whole straight sweep.
        min0.setMin(min1);
        max0.setMax(max1);
        m_Scene.broadphase.aabbTest(min0 - pad, max0 + pad, candidates);

        std::vector<PxShape*> shapes;
        for (const btCollisionObject* object : candidates.objects)
            ControllerShapesOf(object, shapes);
        // Serial order makes the outcome independent of the order in which the broadphase lists
        // objects: of two hits at equal distance, the one with the lower serial is kept. Sorting
        // also brings repeated entries together, as std::unique needs.
        std::sort(shapes.begin(), shapes.end(),
                  [](PxShape* a, PxShape* b) { return a->getSerial() < b->getSerial(); });
        shapes.erase(std::unique(shapes.begin(), shapes.end()), shapes.end());
        for (PxShape* shape : shapes)
        {
            PxController* other = nullptr;
            if (!Wanted(*shape, other))
                continue;
            // Each shape is tested alone under its own world pose, so a hit inside a compound
            // names the exact shape.
            const btTransform pose = ToBt(shape->getActor()->PoseUnchecked()) * ToBt(shape->getLocalPose());
            btCollisionObject stand;
            stand.setCollisionShape(shape->backend()->shape.get());
            stand.setWorldTransform(pose);
            btCollisionWorld::ClosestConvexResultCallback result(fromT.getOrigin(), toT.getOrigin());
            btCollisionWorld::objectQuerySingle(&m_Capsule, fromT, toT, &stand, shape->backend()->shape.get(),
                                                pose, result, 0.0f);
            if (!result.hasHit())
                continue;
            btVector3 normal = result.m_hitNormalWorld;
            // A zero normal stays zero; its dot product with the direction is then 0, and the test
            // below drops the hit.
            if (normal.length2() > 0.0f)
                normal.normalize();
            // Surfaces the capsule is leaving do not stop it.
            if (normal.dot(dir) > -1e-5f)
                continue;
            const float distance = result.m_closestHitFraction * length;
            // Strictly nearer hits replace the best one; a tie keeps the earlier shape.
            if (best.hit && distance >= best.distance)
                continue;
            best.hit = true;
            best.distance = distance;
            // The contact from the capsule's own shape: its spheres meet what rises or hangs, its
            // side what stands upright (Bullet's hit points of convex casts are not always on it).
            const btVector3 centre = from + dir * distance;
            const float halfCylinder = m_Capsule.getHalfHeight();
            const float radius = m_Capsule.getRadius();
            if (normal.y() > 1e-3f)
                best.point = centre - btVector3(0.0f, halfCylinder, 0.0f) - normal * radius;
            else if (normal.y() < -1e-3f)
                best.point = centre + btVector3(0.0f, halfCylinder, 0.0f) - normal * radius;
            else
            {
                best.point = centre - normal * radius;
                best.point.setY(std::clamp(result.m_hitPointWorld.y(), centre.y() - halfCylinder,
                                           centre.y() + halfCylinder));
            }
            best.normal = normal;
            best.shape = shape;
            best.other = other;
        }
        return best;
    }

private:
    // Decides whether a shape can block, and sets other when it is another controller's.
    // Controllers are judged by the controller callback alone, or always block without one; the
    // static and dynamic flags and the prefilter apply only to other actors. Any prefilter answer
    // except eNONE blocks.
    bool Wanted(PxShape& shape, PxController*& other) const
    {
        PxRigidActor* actor = shape.getActor();
        if (actor == nullptr || actor == m_Self.getActor())
            return false;
        // Triggers never stop a controller.
        if ((shape.getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0 ||
            (shape.getFlags() & PxShapeFlag::eSCENE_QUERY_SHAPE) == 0)
            return false;
        other = m_Self.getManager().ControllerOfActor(actor);
        if (other != nullptr)
            return m_Filters.mCCTFilterCallback == nullptr ||
                   m_Filters.mCCTFilterCallback->filter(m_Self, *other);
        const bool dynamic = actor->getType() == PxActorType::eRIGID_DYNAMIC;
        if ((m_Filters.mFilterFlags & (dynamic ? PxQueryFlag::eDYNAMIC : PxQueryFlag::eSTATIC)) == 0)
            return false;
        if ((m_Filters.mFilterFlags & PxQueryFlag::ePREFILTER) == 0 || m_Filters.mFilterCallback == nullptr)
            return true;
        PxHitFlags hitFlags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE;
        const PxFilterData data = m_Filters.mFilterData != nullptr ? *m_Filters.mFilterData : PxFilterData();
        return m_Filters.mFilterCallback->preFilter(data, &shape, actor, hitFlags) != PxQueryHitType::eNONE;
    }

    PxController& m_Self;
    PxSceneBackend& m_Scene;
    const PxControllerFilters& m_Filters;
    btCapsuleShape m_Capsule;
};

} // namespace

PxControllerCollisionFlags PxController::move(const PxVec3& disp, float minDist, float elapsedTime,
                                              const PxControllerFilters& filters, const PxObstacleContext*)
{
    m_LastElapsed = elapsedTime;
    if (m_Actor == nullptr || m_Actor->getScene() == nullptr ||
        !m_Actor->getScene()->Writable("PxController::move"))
        return 0;
    const btVector3 motion = ToBt(disp);
    const float motionLength = ControllerLength(motion);
    // The negated comparison also catches NaN. With minDist 0 a zero move still goes on, and its
    // downward probe can report ground under a standing controller.
    if (!(motionLength >= minDist) || !std::isfinite(motionLength))
        return 0;
    PxSceneBackend& scene = m_Actor->getScene()->backend();
    if (scene.queryBoundsDirty)
    {
        scene.world.updateAabbs();
        scene.queryBoundsDirty = false;
    }
    const ControllerSweep sweep(*this, scene, filters);
    const btVector3 moveDir = motionLength > 0.0f ? motion / motionLength : btVector3(0.0f, 0.0f, 0.0f);

    // Each shape or controller reported once, in the order the sweeps met them.
    std::vector<ControllerSweepHit> touched;
    // Keeps the first hit of a shape, so later slides along the same wall do not replace its point
    // and normal.
    auto touch = [&touched](const ControllerSweepHit& hit)
    {
        for (const ControllerSweepHit& seen : touched)
            if (seen.shape == hit.shape)
                return;
        touched.push_back(hit);
    };

    const btVector3 start(float(m_Position.x), float(m_Position.y), float(m_Position.z));
    PxControllerCollisionFlags flags = 0;
    btVector3 position = start;
    const btVector3 up(0.0f, 1.0f, 0.0f);
    const float rise = std::max(0.0f, motion.y());
    const float fall = std::max(0.0f, -motion.y());
    const btVector3 side(motion.x(), 0.0f, motion.z());
    // A purely vertical or zero move gets no step offset, so standing or jumping straight up does
    // not lift the capsule an extra step.
    const bool moveSideways = side.length2() > 1e-12f;
    // The capsule's lowest point before the move: nothing met higher than the step offset above it
    // is climbed.
    const float bottom = start.y() - getHeight() * 0.5f - getRadius();
    // With the centre at 1.0, height 1.0 and radius 0.3, the bottom is at 0.2, and a step offset
    // of 0.3 puts the limit at 0.501.
    const float climbLimit = bottom + getStepOffset() + kSweepGap;

    // A step that lands higher than the step offset was not one: the move is made again without it.
    auto attempt = [&](bool withStep) -> bool
    {
        // Everything an attempt writes is reset here, so a rejected first try leaves no flags or
        // touched shapes behind.
        flags = 0;
        position = start;
        touched.clear();
        // 1. Up: the rise of the move, and the step offset when it goes sideways.
        const float stepUp = withStep && moveSideways ? getStepOffset() : 0.0f;
        // The part of the upward travel owed to the step offset, which the down phase must give
        // back. With rise 0.1, step offset 0.3 and a ceiling that allows 0.25, stepped is 0.15.
        float stepped = 0.0f;
        if (rise + stepUp > 0.0f)
        {
            const float wanted = rise + stepUp;
            const ControllerSweepHit hit = sweep.Cast(position, up * wanted);
            const float travel = hit.hit ? std::max(0.0f, hit.distance - kSweepGap) : wanted;
            position += up * travel;
            // The rise comes first; what the step offset got is taken back on the way down.
            stepped = std::max(0.0f, travel - rise);
            // A ceiling met only because of the step offset is neither flagged nor reported, as
            // the caller did not ask to go up.
            if (hit.hit && rise > 0.0f)
            {
                flags |= PxControllerCollisionFlag::eCOLLISION_UP;
                touch(hit);
            }
        }

        // 2. Sideways: slide along what is met.
        btVector3 remaining = side;
        const float slopeLimit = getSlopeLimit();
        for (int i = 0; i < kSlideIterations && remaining.length2() > 1e-12f; ++i)
        {
            const float length = ControllerLength(remaining);
            const btVector3 dir = remaining / length;
            const ControllerSweepHit hit = sweep.Cast(position, remaining);
            const float travel = hit.hit ? std::max(0.0f, hit.distance - kSweepGap) : length;
            position += dir * travel;
            if (!hit.hit)
                break;
            touch(hit);
            btVector3 normal = hit.normal;
            // Walkable ground keeps its tilted normal, so the slide climbs it. Ground too steep,
            // or touched above the climb limit, is treated as a wall.
            const bool walkable =
                normal.y() >= slopeLimit && normal.y() > 0.0f && hit.point.y() <= climbLimit;
            if (!walkable)
            {
                // A wall: only its horizontal part holds the capsule back.
                flags |= PxControllerCollisionFlag::eCOLLISION_SIDES;
                normal.setY(0.0f);
                // No horizontal direction is left to slide along, so the sideways phase ends here.
                if (normal.length2() < 1e-12f)
                    break;
                normal.normalize();
            }
            const btVector3 left = dir * (length - travel);
            // Removes the part of the leftover that runs into the surface. A leftover of (1, 0, 0)
            // against a walkable normal (-0.6, 0.8, 0) becomes (0.64, 0.48, 0), which goes uphill.
            remaining = left - normal * left.dot(normal);
            // In a corner the slide can turn back against the requested direction; stopping here
            // prevents drifting backwards or bouncing between walls.
            if (remaining.dot(side) <= 0.0f)
                break;
        }

        // 3. Down: the fall of the move and the step taken back, probing a little further for ground.
        const float down = fall + stepped;
        {
            // The capsule rests about one gap above the ground, so the probe must reach past it to
            // find the ground even when down is 0. The extra reach only detects: the descent below
            // is capped at down.
            const float probe = down + 2.0f * kSweepGap;
            const ControllerSweepHit hit = sweep.Cast(position, -up * probe);
            if (hit.hit)
            {
                // Ground this high was reached only thanks to the lift, so the attempt is
                // rejected.
                if (stepped > 0.0f && hit.point.y() > climbLimit)
                    return false;
                position -= up * std::min(down, std::max(0.0f, hit.distance - kSweepGap));
                if (hit.normal.y() > 0.0f)
                    flags |= PxControllerCollisionFlag::eCOLLISION_DOWN;
                touch(hit);
            }
            else
                position -= up * down;
        }
        return true;
    };
    // Without the step offset stepped is 0, so the second attempt cannot be rejected and its
    // result needs no check.
    if (!attempt(true))
        attempt(false);

    m_Position = PxExtendedVec3(position.x(), position.y(), position.z());
    SyncActor();

    // Reports go out after the position and actor are final, so callbacks see where the move
    // ended. The direction and length are those of the whole requested move, not of the sweep that
    // met the shape.
    if (m_Desc.reportCallback != nullptr)
        for (const ControllerSweepHit& hit : touched)
        {
            if (hit.other != nullptr)
            {
                PxControllersHit report;
                report.controller = this;
                report.other = hit.other;
                report.worldPos = PxExtendedVec3(hit.point.x(), hit.point.y(), hit.point.z());
                report.worldNormal = ToPx(hit.normal);
                report.dir = ToPx(moveDir);
                report.length = motionLength;
                m_Desc.reportCallback->onControllerHit(report);
                continue;
            }
            PxControllerShapeHit report;
            report.controller = this;
            report.shape = hit.shape;
            report.actor = hit.shape->getActor();
            report.worldPos = PxExtendedVec3(hit.point.x(), hit.point.y(), hit.point.z());
            report.worldNormal = ToPx(hit.normal);
            report.dir = ToPx(moveDir);
            report.length = motionLength;
            m_Desc.reportCallback->onShapeHit(report);
        }
    return flags;
}

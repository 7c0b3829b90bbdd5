/*
 * Simulates raycast vehicles with no engine: suspension and tire forces are worked out per wheel
 * and applied to one rigid body. Each step, PxVehicleSuspensionRaycasts fills the vehicle's rays,
 * then PxVehicleUpdates turns them into a summed force and torque on the actor, so both must run
 * in that order and outside the simulate to fetchResults span, where the scene refuses calls.
 * setup comes before either, because it sizes the per-wheel arrays that both loops index. The
 * friction table links the material a ray hit to a tire friction value, and
 * PxVehicleComputeSprungMasses splits the body mass over the wheels beforehand.
 */
#include "Platform/PhysicsKit/PxVehicle.h"

#include "Platform/PhysicsKit/Internal/KitBackend.h"
#include "Platform/PhysicsKit/Internal/KitMemory.h"
#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxScene.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// The error text in PxVehicleNoDrive::allocate spells this number out, so change both together.
constexpr uint32_t kMaxWheels = 20;
std::atomic<uint32_t> s_VehicleUsers{0};

// World pose of the centre of mass. Wheel offsets are given relative to that point, so they go
// through this frame and not the actor's pose: with no rotation, an actor at y = 2 with its mass
// at local y = -0.5 puts an offset of y = -0.3 at world y = 1.2.
btTransform MassFrame(const PxRigidDynamic& actor)
{
    return ToBt(actor.getGlobalPose()) * ToBt(actor.getCMassLocalPose());
}

// Hands the batched query's pre-filter the wheel's and the candidate shape's filter data.
class KitPreFilter : public PxQueryFilterCallback
{
public:
    explicit KitPreFilter(PxBatchQueryPreFilterShader shader) : m_Shader(shader) {}
    PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape, const PxRigidActor*,
                                   PxHitFlags& flags) override
    {
        // The ray's filter data goes first, the shape's second. Any answer but eNONE becomes a
        // block, because PxBatchQuery::raycast reads just the blocking hit and a touch would be
        // lost.
        return m_Shader(filterData, shape->getQueryFilterData(), nullptr, 0, flags) == PxQueryHitType::eNONE
                   ? PxQueryHitType::eNONE
                   : PxQueryHitType::eBLOCK;
    }
    // The interface requires it, but raycast asks for ePREFILTER alone.
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit&) override { return PxQueryHitType::eBLOCK; }

private:
    PxBatchQueryPreFilterShader m_Shader;
};
} // namespace

// Resets the motion state only. The ray hits live in the vehicle, so cast again before the next
// update or it works from the old ones.
void PxVehicleWheelsDynData::setToRestState()
{
    for (Wheel& wheel : m_Wheels)
    {
        wheel.rotationSpeed = 0.0f;
        wheel.rotationAngle = 0.0f;
        wheel.jounce = 0.0f;
        wheel.hadJounce = false;
    }
}

PxVehicleNoDrive* PxVehicleNoDrive::allocate(uint32_t nbWheels)
{
    if (nbWheels == 0 || nbWheels > kMaxWheels)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxVehicleNoDrive::allocate: 1 to 20 wheels");
        return nullptr;
    }
    return KitNew<PxVehicleNoDrive>("PxVehicleNoDrive", nbWheels);
}

void PxVehicleNoDrive::free()
{
    KitDelete(this);
}

// The dynamic data is replaced by a fresh object, so a tire force shader set on it earlier is
// lost: set it after this call. A null actor is accepted; the raycast and update loops then pass
// over the vehicle.
void PxVehicleNoDrive::setup(PxPhysics*, PxRigidDynamic* actor, const PxVehicleWheelsSimData& wheelsData)
{
    m_Actor = actor;
    mWheelsSimData = wheelsData;
    mWheelsDynData = PxVehicleWheelsDynData(wheelsData.getNbWheels());
    // One ray per wheel. Both loops run to mWheelsSimData's wheel count and index this without a
    // check, so the two sizes must stay equal.
    rays.assign(wheelsData.getNbWheels(), WheelRay());
}

void PxBatchQuery::release()
{
    KitDelete(this);
}

// On a miss result.block keeps its former content, so read it only when hasBlock is true.
bool PxBatchQuery::raycast(const PxVec3& origin, const PxVec3& unitDir, float distance, const PxFilterData& filterData,
                           PxRaycastQueryResult& result) const
{
    KitPreFilter filter(m_Desc.preFilterShader);
    PxRaycastBuffer hits;
    // Dynamic actors are included, which makes the vehicle's own body a candidate; it is up to the
    // pre-filter shader to turn its shapes down.
    const PxQueryFilterData query(filterData, PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER);
    PxSceneQuery::raycast(*m_Scene, origin, unitDir, distance, hits,
                          PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE, query, &filter);
    result.hasBlock = hits.hasBlock;
    if (hits.hasBlock)
        result.block = hits.block;
    return result.hasBlock;
}

PxBatchQuery* PxCreateBatchQuery(PxScene& scene, const PxBatchQueryDesc& desc)
{
    // KitPreFilter calls the shader without a null check, so a query without one is refused here.
    if (desc.preFilterShader == nullptr)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCreateBatchQuery: a pre-filter shader is needed");
        return nullptr;
    }
    return KitNew<PxBatchQuery>("PxBatchQuery", scene, desc);
}

// Leaves the outcome in two places: in each vehicle's rays, which PxVehicleUpdates needs, and in
// results, which is an optional copy for the caller. A null results array therefore does not
// affect the driving.
void PxVehicleSuspensionRaycasts(PxBatchQuery* batchQuery, uint32_t nbVehicles, PxVehicleNoDrive** vehicles,
                                 uint32_t nbResults, PxRaycastQueryResult* results)
{
    uint32_t next = 0;
    for (uint32_t v = 0; v < nbVehicles; ++v)
    {
        PxVehicleNoDrive* vehicle = vehicles[v];
        PxRigidDynamic* actor = vehicle != nullptr ? vehicle->getRigidDynamicActor() : nullptr;
        if (actor == nullptr)
            continue;
        const btTransform frame = MassFrame(*actor);
        const PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
        for (uint32_t i = 0; i < sim.getNbWheels(); ++i)
        {
            PxVehicleNoDrive::WheelRay& ray = vehicle->rays[i];
            // Cleared before the disabled test, so a wheel switched off after a hit does not keep
            // it.
            ray = PxVehicleNoDrive::WheelRay();
            if (sim.getIsWheelDisabled(i))
                continue;
            const PxVehicleSuspensionData& suspension = sim.getSuspensionData(i);
            const float radius = sim.getWheelData(i).mRadius;
            btVector3 dir = frame.getBasis() * ToBt(sim.getSuspTravelDirection(i));
            if (dir.length2() > 0.0f)
                dir.normalize();
            // From the fully compressed wheel centre through the full droop and the radius.
            const btVector3 top = frame * ToBt(sim.getWheelCentreOffset(i)) - dir * suspension.mMaxCompression;
            const float length = suspension.mMaxCompression + suspension.mMaxDroop + radius;
            PxRaycastQueryResult found;
            // Without a query, or with no length to cast, the wheel counts as having no ground
            // under it.
            if (batchQuery != nullptr && length > 0.0f)
                batchQuery->raycast(ToPx(top), ToPx(dir), length, sim.getSceneQueryFilterData(i), found);
            if (found.hasBlock)
            {
                ray.hit = true;
                ray.distance = found.block.distance;
                ray.point = found.block.position;
                ray.normal = found.block.normal;
                // Kept as a plain pointer that PxVehicleUpdates reads the material through; the
                // shape must live until then.
                ray.shape = found.block.shape;
            }
            // Packed without gaps: disabled wheels and vehicles without an actor take no entry. If
            // the first vehicle has four wheels and one is disabled, the second vehicle's wheel 0
            // lands in results[3]. Once the array is full, further hits go to the rays alone.
            if (next < nbResults && results != nullptr)
                results[next++] = found;
        }
    }
}

namespace
{
std::atomic<int> s_LiveFrictionTables{0};
} // namespace

PxVehicleDrivableSurfaceToTireFrictionPairs*
PxVehicleDrivableSurfaceToTireFrictionPairs::allocate(uint32_t maxNbTireTypes, uint32_t maxNbSurfaceTypes)
{
    if (maxNbTireTypes == 0 || maxNbSurfaceTypes == 0)
        return nullptr;
    auto* table = new PxVehicleDrivableSurfaceToTireFrictionPairs();
    table->m_MaxTireTypes = maxNbTireTypes;
    table->m_MaxSurfaceTypes = maxNbSurfaceTypes;
    // Pairs not set later keep friction 1. The cast to size_t keeps the product from overflowing
    // 32 bits.
    table->m_Pairs.assign(size_t(maxNbTireTypes) * maxNbSurfaceTypes, 1.0f);
    ++s_LiveFrictionTables;
    return table;
}

// Counts above the allocated maxima are cut down to them. Friction values are left as they are, so
// setTypePairFriction may be called before or after. Materials are kept as pointers and compared
// by address.
void PxVehicleDrivableSurfaceToTireFrictionPairs::setup(
    uint32_t nbTireTypes, uint32_t nbSurfaceTypes, const PxMaterial** drivableSurfaceMaterials,
    const PxVehicleDrivableSurfaceType* drivableSurfaceTypes)
{
    m_NbTireTypes = std::min(nbTireTypes, m_MaxTireTypes);
    m_NbSurfaceTypes = std::min(nbSurfaceTypes, m_MaxSurfaceTypes);
    m_Materials.assign(m_NbSurfaceTypes, nullptr);
    m_Types.assign(m_NbSurfaceTypes, PxVehicleDrivableSurfaceType());
    for (uint32_t i = 0; i < m_NbSurfaceTypes; ++i)
    {
        if (drivableSurfaceMaterials != nullptr)
            m_Materials[i] = drivableSurfaceMaterials[i];
        if (drivableSurfaceTypes != nullptr)
            m_Types[i] = drivableSurfaceTypes[i];
    }
}

void PxVehicleDrivableSurfaceToTireFrictionPairs::release()
{
    --s_LiveFrictionTables;
    delete this;
}

void PxVehicleDrivableSurfaceToTireFrictionPairs::setTypePairFriction(uint32_t surfaceType, uint32_t tireType,
                                                                      float value)
{
    // Rows are m_MaxTireTypes wide, not m_NbTireTypes, so a later setup with other counts does not
    // shift entries: with 3 tire types at most, surface 2 and tire 1 is entry 2 * 3 + 1 = 7. A
    // pair out of range is ignored.
    if (surfaceType < m_MaxSurfaceTypes && tireType < m_MaxTireTypes)
        m_Pairs[size_t(surfaceType) * m_MaxTireTypes + tireType] = value;
}

float PxVehicleDrivableSurfaceToTireFrictionPairs::getTypePairFriction(uint32_t surfaceType,
                                                                       uint32_t tireType) const
{
    // Out of range means no grip at all, unlike an unset pair, which answers 1.
    if (surfaceType >= m_MaxSurfaceTypes || tireType >= m_MaxTireTypes)
        return 0.0f;
    return m_Pairs[size_t(surfaceType) * m_MaxTireTypes + tireType];
}

// The first match wins if a material is listed twice. A null or unlisted material answers 0, which
// is also a usable type, so such ground gets the friction set for surface type 0.
uint32_t PxVehicleDrivableSurfaceToTireFrictionPairs::getSurfaceType(const PxMaterial* material) const
{
    if (material != nullptr)
        for (uint32_t i = 0; i < m_NbSurfaceTypes; ++i)
            if (m_Materials[i] == material)
                return m_Types[i].mType;
    return 0;
}

int PxVehicleDrivableSurfaceToTireFrictionPairs::liveCount()
{
    return s_LiveFrictionTables.load();
}

// Ray distances date from the cast while mounts use the current pose, so do not move the actor
// between the two calls. When given, wheelQueryResults needs one entry per vehicle, including
// those that are skipped.
void PxVehicleUpdates(float timestep, const PxVec3& gravity,
                      const PxVehicleDrivableSurfaceToTireFrictionPairs& frictionPairs, uint32_t nbVehicles,
                      PxVehicleNoDrive** vehicles, PxVehicleWheelQueryResult* wheelQueryResults)
{
    // Only the strength of gravity is used; the springs push along the suspension travel. It
    // should match the scene's gravity, since the rest load below is meant to carry the body's
    // weight.
    const float g = ToBt(gravity).length();
    for (uint32_t v = 0; v < nbVehicles; ++v)
    {
        PxVehicleNoDrive* vehicle = vehicles[v];
        PxRigidDynamic* actor = vehicle != nullptr ? vehicle->getRigidDynamicActor() : nullptr;
        if (actor == nullptr)
            continue;
        const btTransform frame = MassFrame(*actor);
        const btTransform massLocal = ToBt(actor->getCMassLocalPose());
        const btVector3 centre = frame.getOrigin();
        const btVector3 linear = ToBt(actor->getLinearVelocity());
        const btVector3 angular = ToBt(actor->getAngularVelocity());
        const PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
        PxVehicleWheelsDynData& dyn = vehicle->mWheelsDynData;
        PxVehicleComputeTireForce tireForce = dyn.getTireForceShaderFunction();
        btVector3 totalForce(0, 0, 0), totalTorque(0, 0, 0);
        // Airborne wheels count too. The division by this number further down is reached by
        // enabled wheels alone, so it is at least 1 there.
        uint32_t enabled = 0;
        for (uint32_t i = 0; i < sim.getNbWheels(); ++i)
            enabled += sim.getIsWheelDisabled(i) ? 0 : 1;
        for (uint32_t i = 0; i < sim.getNbWheels(); ++i)
        {
            // Stays null where the caller gave no room. A disabled wheel's entry is not written
            // and keeps what it held.
            PxWheelQueryResult* result = wheelQueryResults != nullptr && i < wheelQueryResults[v].nbWheelQueryResults
                                             ? &wheelQueryResults[v].wheelQueryResults[i]
                                             : nullptr;
            if (sim.getIsWheelDisabled(i))
                continue;
            const PxVehicleSuspensionData& suspension = sim.getSuspensionData(i);
            const PxVehicleWheelData& wheel = sim.getWheelData(i);
            const btVector3 localDir = ToBt(sim.getSuspTravelDirection(i)).length2() > 0.0f
                                           ? ToBt(sim.getSuspTravelDirection(i)).normalized()
                                           : btVector3(0, -1, 0);
            const btVector3 dir = frame.getBasis() * localDir;
            const PxVehicleNoDrive::WheelRay& ray = vehicle->rays[i];
            const float radius = wheel.mRadius;
            // Without ground contact the wheel hangs at full droop.
            float jounce = -suspension.mMaxDroop;
            PxWheelQueryResult out;
            if (ray.hit)
            {
                // Positive is compressed, 0 is the rest position. With compression 0.1, droop 0.2
                // and radius 0.3, a hit at 0.4 gives 0.1 - (0.4 - 0.3) = 0, and one at 0.35 gives
                // 0.05. The clamp needs -mMaxDroop to be no greater than mMaxCompression.
                jounce = std::clamp(suspension.mMaxCompression - (ray.distance - radius), -suspension.mMaxDroop,
                                    suspension.mMaxCompression);
                // The compression speed: how fast the mount moves down the travel.
                const btVector3 mount = frame * ToBt(sim.getWheelCentreOffset(i));
                const float speed = (linear + angular.cross(mount - centre)).dot(dir);
                // Implicit in the step (the sprung mass as the spring's load): a stiff spring or
                // a strong damper stays stable at the host's fixed step.
                // The load is the smaller of the sprung mass and this wheel's share of the body's
                // effective mass at the mount, so that rocking modes stay stable too.
                const btVector3 arm = ToBt(sim.getWheelCentreOffset(i)).cross(localDir);
                // Inverse effective mass along the travel: 1/m plus arm² / inertia per axis. The
                // arm is in the mass frame, where the inertia is diagonal, so nothing has to be
                // rotated. An axis with zero inertia adds nothing. Example: 0.001 from a mass of
                // 1000 plus 0.001 from rotation gives 0.002, so with four wheels the share is 1 /
                // (0.002 * 4) = 125, which beats a sprung mass of 250.
                const PxVec3 inertia = actor->getMassSpaceInertiaTensor();
                float inverse = actor->getInvMass();
                inverse += inertia.x > 0.0f ? arm.x() * arm.x() / inertia.x : 0.0f;
                inverse += inertia.y > 0.0f ? arm.y() * arm.y() / inertia.y : 0.0f;
                inverse += inertia.z > 0.0f ? arm.z() * arm.z() / inertia.z : 0.0f;
                const float share = inverse > 0.0f ? 1.0f / (inverse * float(enabled)) : suspension.mSprungMass;
                const float m = std::min(suspension.mSprungMass, share);
                const float k = suspension.mSpringStrength, c = suspension.mSpringDamperRate;
                // Backward Euler solved for the force: F = k(x + dt v') + c v' with v' = v - dt F
                // / m. For k = 20000, c = 1000, a step of 0.02 and m = 125, the scale is 1 + (20 +
                // 8) / 125 = 1.224, so a jounce of 0.05 at rest gives 1000 / 1.224, about 817.
                const float explicitForce = k * jounce + (c + k * timestep) * speed;
                const float implicitScale = m > 0.0f ? 1.0f + (c * timestep + k * timestep * timestep) / m : 1.0f;
                // The rest load stays outside the scaling, so at jounce 0 and no speed the spring
                // carries exactly its sprung weight. The floor at 0 keeps the suspension from
                // pulling the body down to the ground.
                const float spring = std::max(0.0f, suspension.mSprungMass * g + explicitForce / implicitScale);
                const btVector3 suspensionForce = -dir * spring;
                const btVector3 suspensionPoint = frame * ToBt(sim.getSuspForceAppPointOffset(i));

                // Tire frame on the ground: forward is the body's z.
                btVector3 normal = ToBt(ray.normal);
                if (normal.length2() > 0.0f)
                    normal.normalize();
                else
                    normal = -dir;
                const btVector3 forward = frame.getBasis().getColumn(2);
                btVector3 longDir = forward - normal * forward.dot(normal);
                // The body's z is parallel to the normal here, so its x axis is perpendicular to
                // it and the cross product cannot vanish.
                if (longDir.length2() < 1e-12f)
                    longDir = frame.getBasis().getColumn(0).cross(normal);
                longDir.normalize();
                const btVector3 latDir = normal.cross(longDir);
                const btVector3 contact = ToBt(ray.point);
                const btVector3 velocity = linear + angular.cross(contact - centre);
                const float vLong = velocity.dot(longDir);
                const float vLat = velocity.dot(latDir);
                // Free rolling: no drive or brake torque turns the wheel against the ground.
                const float omega = radius > 0.0f ? vLong / radius : 0.0f;
                dyn.setWheelRotationSpeed(i, omega);
                dyn.setWheelRotationAngle(i, dyn.getWheelRotationAngle(i) + omega * timestep);
                // The lower bound keeps slip small near standstill: at vLong 0.5 and vLat 1, a
                // minimum of 4 gives a lateral slip of 0.25 instead of 2.
                const float denominator = std::max(std::fabs(vLong), sim.getMinLongSlipDenominator());
                const float longSlip = denominator > 0.0f ? (omega * radius - vLong) / denominator : 0.0f;
                const float latSlip = denominator > 0.0f ? vLat / denominator : 0.0f;
                const float restLoad = suspension.mSprungMass * g;
                const PxMaterial* ground = ray.shape != nullptr ? ray.shape->getMaterial() : nullptr;
                const uint32_t surfaceType = frictionPairs.getSurfaceType(ground);
                const float friction =
                    frictionPairs.getTypePairFriction(surfaceType, sim.getTireData(i).mType);
                float torque = 0.0f, longForce = 0.0f, latForce = 0.0f, align = 0.0f;
                // The guards cover the reciprocals of radius and g passed below. Of the four
                // outputs only the two forces reach the body, as the wheel speed follows the
                // ground and not a torque.
                if (tireForce != nullptr && radius > 0.0f && g > 0.0f)
                    tireForce(dyn.getTireForceShaderData(i), friction, longSlip, latSlip, 0.0f, omega, radius,
                              1.0f / radius, restLoad, restLoad > 0.0f ? spring / restLoad : 0.0f, spring, g,
                              1.0f / g, torque, longForce, latForce, align);
                btVector3 tire = longDir * longForce + latDir * latForce;
                // The shader is supplied by the host; one NaN or infinity would spread through the
                // sums to the whole body, so this wheel's tire force is dropped instead.
                if (!std::isfinite(tire.x()) || !std::isfinite(tire.y()) || !std::isfinite(tire.z()))
                    tire.setZero();
                const btVector3 tirePoint = frame * ToBt(sim.getTireForceAppPointOffset(i));

                totalForce += suspensionForce + tire;
                // Moments are taken about the centre of mass, matching the force applied there at
                // the end.
                totalTorque += (suspensionPoint - centre).cross(suspensionForce) + (tirePoint - centre).cross(tire);

                out.isInAir = false;
                out.tireContactShape = ray.shape;
                out.tireSurfaceMaterial = ground;
                out.tireSurfaceType = int32_t(surfaceType);
                out.tireContactPoint = ray.point;
                out.tireContactNormal = ToPx(normal);
                out.tireFriction = friction;
                out.suspSpringForce = spring;
                out.tireLongitudinalDir = ToPx(longDir);
                out.tireLateralDir = ToPx(latDir);
                out.longitudinalSlip = longSlip;
                out.lateralSlip = latSlip;
                dyn.jounce(i) = jounce;
                dyn.hadJounce(i) = true;
            }
            else
            {
                // Jounce, rotation speed and angle keep their last values in dyn while the wheel
                // is in the air, so read jounce together with hadJounce.
                dyn.hadJounce(i) = false;
            }
            out.suspJounce = jounce;
            // The wheel centre moves up the travel by the compression, in the actor's frame.
            const btVector3 wheelCentre = ToBt(sim.getWheelCentreOffset(i)) - localDir * jounce;
            // massLocal takes the centre from the mass frame to the actor's. The pose carries no
            // rolling; the angle is in the vehicle's dynamic data.
            out.localPose = ToPx(massLocal * btTransform(btQuaternion::getIdentity(), wheelCentre));
            if (result != nullptr)
                *result = out;
        }
        if (totalForce.length2() > 0.0f)
        {
            actor->addForce(ToPx(totalForce));
            actor->addTorque(ToPx(totalTorque));
        }
    }
}

// Picks masses that add up to totalMass and balance about centreOfMass across gravity. Coordinates
// and centre must share one frame. If the centre lies outside the wheels a share can be negative:
// wheels 1 and 2 ahead of it get 2M and -M.
void PxVehicleComputeSprungMasses(uint32_t n, const PxVec3* coordinates, const PxVec3& centreOfMass, float totalMass,
                                  uint32_t gravityDirection, float* sprungMasses)
{
    if (n == 0)
        return;
    if (n == 1)
    {
        sprungMasses[0] = totalMass;
        return;
    }
    // The two axes across gravity.
    const int a = gravityDirection == 0 ? 1 : 0;
    // Gravity along 0, 1 or 2 gives the axis pairs (1, 2), (0, 2) and (0, 1).
    const int b = gravityDirection == 2 ? 1 : 2;
    auto axis = [](const PxVec3& p, int k) { return k == 0 ? p.x : k == 1 ? p.y : p.z; };
    // Least-norm shares m = A^T (A A^T)^-1 (M, 0, 0) with rows 1, the a and the b coordinates.
    std::vector<double> rowA(n), rowB(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        // Measured from the centre of mass, which makes the two moment targets zero.
        rowA[i] = double(axis(coordinates[i], a)) - double(axis(centreOfMass, a));
        rowB[i] = double(axis(coordinates[i], b)) - double(axis(centreOfMass, b));
    }
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        sa += rowA[i];
        sb += rowB[i];
        saa += rowA[i] * rowA[i];
        sbb += rowB[i] * rowB[i];
        sab += rowA[i] * rowB[i];
    }
    const double N = double(n);
    const double M = double(totalMass);
    // Cofactors of the symmetric 3 x 3 [[N, sa, sb], [sa, saa, sab], [sb, sab, sbb]] for its first column.
    const double c0 = saa * sbb - sab * sab;
    const double c1 = -(sa * sbb - sab * sb);
    const double c2 = sa * sab - saa * sb;
    const double det = N * c0 + sa * c1 + sb * c2;
    const double scale = std::max({N * N, saa * saa, sbb * sbb, 1e-30});
    // The determinant vanishes when the wheels lie on one line, as two wheels do; the limit is
    // relative so that it follows the size of the coordinates.
    if (std::fabs(det) > 1e-9 * scale)
    {
        // Wheels at a = ±1 and b = 1 or -2 with M = 1440: c0 = 40, c1 = 0, c2 = 8, det = 144, so
        // l0 = 400 and l2 = 80. The pair at b = 1 gets 480 each, the pair at -2 gets 240 each.
        const double l0 = M * c0 / det, l1 = M * c1 / det, l2 = M * c2 / det;
        for (uint32_t i = 0; i < n; ++i)
            sprungMasses[i] = float(l0 + l1 * rowA[i] + l2 * rowB[i]);
        return;
    }
    // Points on a line: balance along the direction with the larger spread.
    const std::vector<double>& row = saa >= sbb ? rowA : rowB;
    const double s = saa >= sbb ? sa : sb;
    const double ss = saa >= sbb ? saa : sbb;
    // The same problem with one moment row. Wheels at 1 and -3 with M = 1200 give s = -2, ss = 10
    // and det2 = 16, so the shares are 900 and 300.
    const double det2 = N * ss - s * s;
    // If all wheels sit at one point det2 is 0 and the mass is split evenly.
    for (uint32_t i = 0; i < n; ++i)
        sprungMasses[i] = std::fabs(det2) > 1e-12 ? float(M * (ss - s * row[i]) / det2) : float(M / N);
}

bool PxInitVehicleSDK(PxPhysics&)
{
    s_VehicleUsers.fetch_add(1);
    return true;
}

void PxCloseVehicleSDK()
{
    uint32_t users = s_VehicleUsers.load();
    // A failed exchange reloads users, so the zero test is repeated on the current count. A
    // surplus close therefore stops at 0 instead of wrapping round.
    while (users > 0 && !s_VehicleUsers.compare_exchange_weak(users, users - 1))
    {
    }
}

uint32_t PxVehicleSDKUsers()
{
    return s_VehicleUsers.load();
}

// The physics manager's vehicle registry: the wheel colliders' kit vehicles, their wheel-query
// buffers, the indices whose filter data the next step rewrites, and the suspension batch.

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxVehicle.h"
#include "Runtime/Physics3DGlue/Collider.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"

#include <vector>

namespace
{
// Result slots created at the start, and the smallest size the batch is ever rebuilt with.
constexpr uint32_t kFirstBatchCapacity = 128;
constexpr uint32_t kBatchSlack = 32;

// The vectors vehicles and buffers run in parallel: one index names the same vehicle in both, and
// the kit's update receives them as matching arrays. That index is also stored in the body and,
// plus one, in the filter data, so moving an entry means updating all of these.
struct VehicleRegistry
{
    std::vector<PxVehicleNoDrive*> vehicles;
    std::vector<PxVehicleWheelQueryResult> buffers;
    std::vector<int> dirty;
    std::vector<uint32_t> dirtyBits;
    uint32_t totalWheels = 0;
    // The batch's result slots (16-byte aligned by the allocator for this type).
    std::vector<PxRaycastQueryResult> results;
    PxBatchQuery* batch = nullptr;
    // One tire type on one surface type (no material): every tire grips alike.
    PxVehicleDrivableSurfaceToTireFrictionPairs* frictionPairs = nullptr;
};

VehicleRegistry& Registry()
{
    static VehicleRegistry registry;
    return registry;
}

// Index 37 is bit 5 of word 1. An index beyond the stored words counts as clean, so the bit array
// may be shorter than the vehicle list.
bool DirtyBit(const VehicleRegistry& r, int index)
{
    const size_t word = size_t(index) / 32;
    return word < r.dirtyBits.size() && (r.dirtyBits[word] & (1u << (index % 32))) != 0;
}

// The bit keeps an index from being queued twice while it is pending; the list lets the step visit
// only changed vehicles.
void MarkDirty(VehicleRegistry& r, int index)
{
    if (DirtyBit(r, index))
        return;
    const size_t word = size_t(index) / 32;
    if (word >= r.dirtyBits.size())
        r.dirtyBits.resize(word + 1, 0u);
    r.dirtyBits[word] |= 1u << (index % 32);
    r.dirty.push_back(index);
}

void ClearDirty(VehicleRegistry& r, int index)
{
    const size_t word = size_t(index) / 32;
    if (word < r.dirtyBits.size())
        r.dirtyBits[word] &= ~(1u << (index % 32));
}

// Replaces the batch and its result slots together, so both always have the same capacity. Without
// a scene the batch stays null, and UpdateVehicles tries again on the next step.
void MakeBatch(VehicleRegistry& r, uint32_t capacity)
{
    if (r.batch != nullptr)
        r.batch->release();
    r.batch = nullptr;
    r.results.assign(capacity, PxRaycastQueryResult());
    if (PxScene* scene = GetPhysicsScene())
    {
        PxBatchQueryDesc desc;
        desc.maxRaycastsPerExecute = capacity;
        desc.preFilterShader = &SuspensionQueryFilter;
        r.batch = PxCreateBatchQuery(*scene, desc);
    }
}

// Puts index + 1 in the upper 16 bits and keeps the lower 16: index 4 with word2 0x0003 gives
// 0x00050003. The offset of one keeps zero free to mean "no vehicle".
uint32_t WithVehicle(uint32_t word2, int index)
{
    return (word2 & 0xFFFFu) | (uint32_t(index + 1) << 16);
}
} // namespace

void CreateVehicleRegistry()
{
    VehicleRegistry& r = Registry();
    r.vehicles.reserve(256);
    r.buffers.reserve(256);
    r.dirty.reserve(256);
    r.dirtyBits.assign(256 / 32, 0u);
    r.totalWheels = 0;
    MakeBatch(r, kFirstBatchCapacity);
    // Allocated only once, so a repeated call reuses the table and just sets it up again.
    if (r.frictionPairs == nullptr)
        r.frictionPairs = PxVehicleDrivableSurfaceToTireFrictionPairs::allocate(1, 1);
    if (r.frictionPairs != nullptr)
    {
        const PxMaterial* noMaterial[1] = {nullptr};
        const PxVehicleDrivableSurfaceType surface[1] = {PxVehicleDrivableSurfaceType{0}};
        r.frictionPairs->setup(1, 1, noMaterial, surface);
    }
}

// Everything is detached before it is freed: the batch and friction table go first, then each body
// drops its vehicle before that vehicle is released.
void ReleaseVehicleRegistry()
{
    VehicleRegistry& r = Registry();
    if (r.batch != nullptr)
        r.batch->release();
    r.batch = nullptr;
    r.results.clear();
    r.results.shrink_to_fit();
    if (r.frictionPairs != nullptr)
        r.frictionPairs->release();
    r.frictionPairs = nullptr;
    for (PxVehicleNoDrive* vehicle : r.vehicles)
    {
        // The bodies keep no pointer to a freed vehicle.
        if (PxRigidDynamic* actor = vehicle->getRigidDynamicActor())
            if (auto* body = static_cast<Rigidbody*>(actor->userData))
                if (body->GetVehicle() == vehicle)
                {
                    // The buffer has to be deleted before SetVehicle clears the body's pointer to
                    // it. The comparison above leaves a body alone if it already belongs to a
                    // different vehicle.
                    delete[] body->GetWheelQueryResults();
                    body->SetVehicle(nullptr, nullptr);
                    body->SetVehicleIndex(-1);
                }
        vehicle->free();
    }
    r.vehicles.clear();
    r.buffers.clear();
    r.dirty.clear();
    r.dirtyBits.clear();
    r.totalWheels = 0;
}

PxQueryHitType::Enum SuspensionQueryFilter(PxFilterData queryFilterData, PxFilterData objectFilterData, const void*,
                                           uint32_t, PxHitFlags&)
{
    // Wheels must not find the chassis they hang from. Zero is tested separately, or a query
    // without a vehicle would ignore every object without one.
    const uint32_t ownVehicle = queryFilterData.word2 >> 16;
    if (ownVehicle != 0 && ownVehicle == (objectFilterData.word2 >> 16))
        return PxQueryHitType::eNONE;
    // A wheel should rest on solid ground, so triggers are passed through; objects with no
    // collider in word1 go on to the later checks.
    if (auto* collider = reinterpret_cast<Collider*>(objectFilterData.word1))
        if (collider->SupportsIsTrigger() && collider->GetIsTrigger())
            return PxQueryHitType::eNONE;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        // The low byte of word0 on both sides selects the pair to look up in the manager's ignore
        // table.
        if (manager->GetIgnoreCollision(int(queryFilterData.word0 & 0xFF), int(objectFilterData.word0 & 0xFF)))
            return PxQueryHitType::eNONE;
        if (manager->AreCollidersIgnoring(queryFilterData, objectFilterData))
            return PxQueryHitType::eNONE;
    }
    // One OR tests both sides at once, so the flag on either the wheel or the object is enough to
    // reject the hit.
    if (((queryFilterData.word2 | objectFilterData.word2) & Collider::kWord2CollisionsDisabled) != 0)
        return PxQueryHitType::eNONE;
    return PxQueryHitType::eBLOCK;
}

int PhysicsManager::AddVehicle(PxVehicleNoDrive* vehicle, uint32_t resultCount, PxWheelQueryResult* results)
{
    VehicleRegistry& r = Registry();
    // Rounds each vehicle's wheels up to a multiple of four: from 4, adding 6 wheels gives (4 + 6
    // + 3) & ~3 = 12, so six wheels take eight slots.
    r.totalWheels = (r.totalWheels + vehicle->getNbWheels() + 3) & ~3u;
    const int index = int(r.vehicles.size());
    r.vehicles.push_back(vehicle);
    // Only the pointer is stored, so the results array must outlive the vehicle's stay in the
    // registry.
    r.buffers.push_back(PxVehicleWheelQueryResult{results, resultCount});
    MarkDirty(r, index);
    return index;
}

void PhysicsManager::RemoveVehicle(PxVehicleNoDrive* vehicle, int index)
{
    VehicleRegistry& r = Registry();
    // Rejects a stale index, so a vehicle that is already gone, or whose slot now holds another,
    // leaves the registry unchanged.
    if (index < 0 || size_t(index) >= r.vehicles.size() || r.vehicles[size_t(index)] != vehicle)
        return;
    const uint32_t wheels = vehicle->getNbWheels();
    // Exact reverse of the rounding in AddVehicle: 12 - 6 = 6, rounded down to 4, gives back the
    // eight slots. This holds as long as the wheel count is the same as when the vehicle was
    // added.
    r.totalWheels = r.totalWheels > wheels ? ((r.totalWheels - wheels) & ~3u) : 0u;
    const size_t last = r.vehicles.size() - 1;
    if (size_t(index) != last)
    {
        // The last vehicle fills the gap, so removal moves one entry and the arrays stay dense.
        // Its index has changed, so it is marked dirty to get new filter data, and its body is
        // told the new index.
        r.vehicles[size_t(index)] = r.vehicles[last];
        r.buffers[size_t(index)] = r.buffers[last];
        MarkDirty(r, index);
        if (PxRigidDynamic* actor = r.vehicles[size_t(index)]->getRigidDynamicActor())
            if (auto* body = static_cast<Rigidbody*>(actor->userData))
                body->SetVehicleIndex(index);
    }
    ClearDirty(r, int(last));
    // A moved-away index's entry in the dirty list is skipped by its cleared bit.
    r.vehicles.pop_back();
    r.buffers.pop_back();
}

void PhysicsManager::UpdateVehicles(float dt)
{
    VehicleRegistry& r = Registry();
    for (int index : r.dirty)
    {
        // The bit decides, not the list. An index removed and then added again can be listed
        // twice; the first visit clears the bit and the second is skipped.
        if (!DirtyBit(r, index) || size_t(index) >= r.vehicles.size())
            continue;
        ClearDirty(r, index);
        PxVehicleNoDrive* vehicle = r.vehicles[size_t(index)];
        if (PxRigidDynamic* actor = vehicle->getRigidDynamicActor())
            for (PxShape* shape : actor->shapes())
            {
                // Chassis shapes and wheel queries get the same vehicle number, which is what
                // SuspensionQueryFilter compares. This has to happen before the raycasts below, or
                // a wheel could hit its own body.
                PxFilterData data = shape->getQueryFilterData();
                data.word2 = WithVehicle(data.word2, index);
                shape->setQueryFilterData(data);
            }
        PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
        for (uint32_t wheel = 0; wheel < sim.getNbWheels(); ++wheel)
        {
            PxFilterData data = sim.getSceneQueryFilterData(wheel);
            data.word2 = WithVehicle(data.word2, index);
            sim.setSceneQueryFilterData(wheel, data);
        }
    }
    r.dirty.clear();
    std::fill(r.dirtyBits.begin(), r.dirtyBits.end(), 0u);

    // The slack avoids a rebuild for each added vehicle: 132 wheels give 164 slots, which last
    // until the total passes 164. The batch is never shrunk here.
    if (r.totalWheels > r.results.size() || r.batch == nullptr)
        MakeBatch(r, r.totalWheels > kFirstBatchCapacity ? r.totalWheels + kBatchSlack : kFirstBatchCapacity);
    if (r.vehicles.empty() || r.batch == nullptr || r.frictionPairs == nullptr)
        return;
    PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    // The raycasts must come before the update, which works from the ground hits they find and
    // fills each vehicle's wheel results.
    PxVehicleSuspensionRaycasts(r.batch, uint32_t(r.vehicles.size()), r.vehicles.data(), uint32_t(r.results.size()),
                                r.results.data());
    PxVehicleUpdates(dt, scene->getGravity(), *r.frictionPairs, uint32_t(r.vehicles.size()),
                     r.vehicles.data(), r.buffers.data());
}

uint32_t PhysicsManager::GetVehicleCount() const { return uint32_t(Registry().vehicles.size()); }

PxVehicleNoDrive* PhysicsManager::GetVehicleAt(int index) const
{
    // An index outside the list gives null, so callers can probe without checking the count first.
    const VehicleRegistry& r = Registry();
    return index >= 0 && size_t(index) < r.vehicles.size() ? r.vehicles[size_t(index)] : nullptr;
}

const PxVehicleDrivableSurfaceToTireFrictionPairs* PhysicsManager::GetTireFrictionPairs() const
{
    return Registry().frictionPairs;
}

// Counts result slots, not wheels in use; it is zero after the registry has been released.
uint32_t PhysicsManager::GetSuspensionBatchCapacity() const { return uint32_t(Registry().results.size()); }

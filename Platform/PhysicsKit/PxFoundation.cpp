#include "Platform/PhysicsKit/PxFoundation.h"

#include "Platform/PhysicsKit/Internal/KitBackend.h"
#include "Platform/PhysicsKit/Internal/KitMemory.h"
#include "Platform/PhysicsKit/PxPhysics.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace
{
PxFoundation* s_Foundation = nullptr;
std::atomic<bool> s_FailNext[PxTestDevice::eCOUNT];
std::atomic<uint32_t> s_MaterialLimit{PxPhysics::kMaxMaterials};

// Bullet's blocks remember which allocator made them: one made before the foundation (or after it)
// goes back to the C heap.
constexpr size_t kHeader = 16;

void* BulletAllocate(size_t size, int alignment)
{
    assert(alignment <= 16);
    (void)alignment;
    PxAllocatorCallback* allocator = s_Foundation != nullptr ? &s_Foundation->getAllocatorCallback() : nullptr;
    char* block = allocator != nullptr ? static_cast<char*>(allocator->allocate(size + kHeader, "Bullet", __FILE__, __LINE__))
                                       : static_cast<char*>(std::aligned_alloc(16, (size + kHeader + 15) & ~size_t(15)));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<PxAllocatorCallback**>(block) = allocator;
    return block + kHeader;
}

void BulletFree(void* memory)
{
    if (memory == nullptr)
        return;
    char* block = static_cast<char*>(memory) - kHeader;
    PxAllocatorCallback* allocator = *reinterpret_cast<PxAllocatorCallback**>(block);
    if (allocator != nullptr)
        allocator->deallocate(block);
    else
        std::free(block);
}

// Materials combine by the higher of the two modes.
float Combine(PxCombineMode::Enum mode, float a, float b)
{
    switch (mode)
    {
    case PxCombineMode::eMIN:
        return std::min(a, b);
    case PxCombineMode::eMULTIPLY:
        return a * b;
    case PxCombineMode::eMAX:
        return std::max(a, b);
    case PxCombineMode::eAVERAGE:
    default:
        return 0.5f * (a + b);
    }
}

// A triangle of a mesh is a shape Bullet makes on the fly: the kit shape is the nearest wrapper's
// that names one.
PxShape* WrapperShape(const btCollisionObjectWrapper* wrapper)
{
    for (; wrapper != nullptr; wrapper = wrapper->m_parent)
        if (void* shape = wrapper->getCollisionShape()->getUserPointer())
            return static_cast<PxShape*>(shape);
    return nullptr;
}

bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                      const btCollisionObjectWrapper* wrap1, int, int)
{
    PxShape* a = WrapperShape(wrap0);
    PxShape* b = WrapperShape(wrap1);
    if (a == nullptr || b == nullptr || a->getMaterial() == nullptr || b->getMaterial() == nullptr)
        return false;
    const PxMaterial& ma = *a->getMaterial();
    const PxMaterial& mb = *b->getMaterial();
    // Bullet has one friction: the dynamic one.
    const auto friction = std::max(ma.getFrictionCombineMode(), mb.getFrictionCombineMode());
    const auto bounce = std::max(ma.getRestitutionCombineMode(), mb.getRestitutionCombineMode());
    const bool frictionless = ((ma.getFlags() | mb.getFlags()) & PxMaterialFlag::eDISABLE_FRICTION) != 0;
    point.m_combinedFriction = frictionless ? 0.0f : Combine(friction, ma.getDynamicFriction(), mb.getDynamicFriction());
    point.m_combinedRestitution = Combine(bounce, ma.getRestitution(), mb.getRestitution());
    return false;
}

bool ChildPairAllowed(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    auto* a = static_cast<PxShape*>(shape0->getUserPointer());
    auto* b = static_cast<PxShape*>(shape1->getUserPointer());
    if (a == nullptr || b == nullptr || a->getActor() == nullptr || a->getActor()->getScene() == nullptr)
        return true;
    return a->getActor()->getScene()->backend().Filter(a, b).accepted;
}
} // namespace

void KitInstallBulletHooks()
{
    static std::once_flag once;
    std::call_once(once, [] {
        btAlignedAllocSetCustomAligned(&BulletAllocate, &BulletFree);
        gContactAddedCallback = &CombineMaterials;
        gCompoundChildShapePairCallback = &ChildPairAllowed;
        gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
        gDeactivationTime = btScalar(0.4);
    });
}

void* KitAllocate(size_t size, const char* typeName, const char* file, int line)
{
    assert(s_Foundation != nullptr);
    void* block = s_Foundation->getAllocatorCallback().allocate(size, typeName, file, line);
    assert(reinterpret_cast<uintptr_t>(block) % 16 == 0 && "the allocator callback must align to 16 bytes");
    return block;
}

void KitDeallocate(void* block)
{
    assert(s_Foundation != nullptr);
    s_Foundation->getAllocatorCallback().deallocate(block);
}

void KitReportError(PxErrorCode::Enum code, const char* file, int line, const char* format, ...)
{
    if (s_Foundation == nullptr || (s_Foundation->getErrorLevel() & int(code)) == 0)
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    s_Foundation->getErrorCallback().reportError(code, text, file, line);
}

bool KitTestDeviceFails(PxTestDevice::Creation what)
{
    return s_FailNext[what].exchange(false);
}

uint32_t KitMaterialLimit()
{
    return s_MaterialLimit.load();
}

void PxTestDevice::failNext(Creation what)
{
    s_FailNext[what].store(true);
}

void PxTestDevice::setMaterialLimit(uint32_t limit)
{
    s_MaterialLimit.store(limit == 0 ? PxPhysics::kMaxMaterials : std::min(limit, PxPhysics::kMaxMaterials));
}

void PxTestDevice::reset()
{
    for (auto& flag : s_FailNext)
        flag.store(false);
    s_MaterialLimit.store(PxPhysics::kMaxMaterials);
}

PxFoundation* PxCreateFoundation(uint32_t version, PxAllocatorCallback& allocator, PxErrorCallback& errorCallback)
{
    if (version != PX_PHYSICS_VERSION)
    {
        errorCallback.reportError(PxErrorCode::eINVALID_PARAMETER, "PxCreateFoundation: only version 0x03030100 is offered",
                                  __FILE__, __LINE__);
        return nullptr;
    }
    if (s_Foundation != nullptr)
    {
        errorCallback.reportError(PxErrorCode::eINVALID_OPERATION, "PxCreateFoundation: a foundation exists already",
                                  __FILE__, __LINE__);
        return nullptr;
    }
    if (KitTestDeviceFails(PxTestDevice::eFOUNDATION))
        return nullptr;
    KitInstallBulletHooks();
    void* block = allocator.allocate(sizeof(PxFoundation), "PxFoundation", __FILE__, __LINE__);
    if (block == nullptr)
        return nullptr;
    s_Foundation = new (block) PxFoundation(allocator, errorCallback);
    return s_Foundation;
}

PxFoundation* PxGetFoundation()
{
    return s_Foundation;
}

void PxFoundation::release()
{
    if (PxGetPhysics() != nullptr)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "PxFoundation::release: the physics object still exists");
        return;
    }
    PxAllocatorCallback& allocator = *m_Allocator;
    s_Foundation = nullptr;
    this->~PxFoundation();
    allocator.deallocate(this);
}

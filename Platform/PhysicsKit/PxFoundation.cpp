/*
 * Holds the one live foundation and routes memory, errors and Bullet's hooks through it.
 * PxCreateFoundation installs the hooks once per process and then sets s_Foundation; from there on
 * Bullet's blocks come from the host's allocator, and freed ones may wait in a pool behind a
 * mutex. KitAllocate, KitDeallocate and KitReportError reach the host's callbacks through the same
 * pointer, and the first two need a live foundation. Teardown has a fixed order: the physics
 * object goes first, then the pool, then the foundation.
 */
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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace
{
PxFoundation* s_Foundation = nullptr;
std::atomic<bool> s_FailNext[PxTestDevice::eCOUNT];
std::atomic<uint32_t> s_MaterialLimit{PxPhysics::kMaxMaterials};

// Bullet's blocks remember which allocator made them: one made before the foundation (or after it)
// goes back to the C heap. The header also holds the block's size class (0: not pooled).
constexpr size_t kHeader = 16;

struct BulletBlockHeader
{
    // Null marks a block from the C heap. BulletFree chooses the way back from this field, not
    // from the foundation that happens to be alive.
    PxAllocatorCallback* allocator;
    uint32_t sizeClass;
};
static_assert(sizeof(BulletBlockHeader) <= kHeader, "the header fits before the 16-byte aligned payload");

// Bullet makes and frees blocks every step (pairs, manifolds, islands, their arrays): the
// foundation's freed blocks of up to kPooledBytes wait in free lists by size class for the next
// request, so a steady step asks the allocator for nothing. The foundation's release hands them all
// back. Classes: 16-byte steps up to 512 bytes, then powers of two.
constexpr size_t kPoolGranule = 16;
constexpr size_t kFineBytes = 512;
constexpr size_t kFineClasses = kFineBytes / kPoolGranule;
constexpr size_t kPooledBytes = 64 * 1024;
// Classes 1 to 32 are the fine ones, 33 to 39 the powers of two.
constexpr size_t kPoolClasses = kFineClasses + 7; // 1 KiB to 64 KiB
// Blocks kept per class: many small ones, a few large ones.
constexpr uint32_t kFineDepth = 256;
// A full 64 KiB class therefore keeps at most 512 KiB idle, and a full 512-byte class 128 KiB,
// headers not counted.
constexpr uint32_t kCoarseDepth = 8;

// The class (1 to kPoolClasses) of a request of at most kPooledBytes, and the bytes it gets.
uint32_t SizeClassOf(size_t size)
{
    if (size <= kFineBytes)
        return uint32_t(size == 0 ? 1 : (size + kPoolGranule - 1) / kPoolGranule);
    // Doubles from 1 KiB until the request fits: 3000 bytes go past 1024 and 2048, stop at 4096
    // and give class 35. In the fine range above, 100 bytes give class 7, which is 112 bytes.
    uint32_t sizeClass = uint32_t(kFineClasses) + 1;
    for (size_t bytes = 2 * kFineBytes; bytes < size; bytes *= 2)
        ++sizeClass;
    return sizeClass;
}

// The inverse of SizeClassOf: class 35 gives 1024 shifted left by 2, or 4096. BulletAllocate asks
// the allocator for this full size, not the caller's, so that a freed block can serve any later
// request of its class.
size_t SizeClassBytes(uint32_t sizeClass)
{
    return sizeClass <= kFineClasses ? size_t(sizeClass) * kPoolGranule
                                     : (2 * kFineBytes) << (sizeClass - uint32_t(kFineClasses) - 1);
}

struct BulletBlockPool
{
    // Guards both arrays. Entry c belongs to size class c + 1, because class 0 means "not pooled"
    // and has no list.
    std::mutex mutex;
    char* heads[kPoolClasses] = {};
    uint32_t counts[kPoolClasses] = {};
};

BulletBlockPool& GetBulletBlockPool()
{
    // Local to the function so that the pool is constructed by its first use, whatever the order
    // of static initialisation.
    static BulletBlockPool s_Pool;
    return s_Pool;
}

// The link to the next free block lies in the payload, which nobody uses while the block waits.
// The smallest class has 16 bytes, so a pointer fits, and the header in front stays intact.
char*& NextFreeBlock(char* block)
{
    return *reinterpret_cast<char**>(block + kHeader);
}

void DrainBulletBlockPool(PxAllocatorCallback& allocator)
{
    BulletBlockPool& pool = GetBulletBlockPool();
    // The lock is held while the host's deallocate runs, so that callback must not allocate or
    // free through Bullet.
    std::lock_guard<std::mutex> lock(pool.mutex);
    for (size_t c = 0; c < kPoolClasses; ++c)
    {
        while (char* block = pool.heads[c])
        {
            // The link has to be read before deallocate, which ends the life of the memory that
            // holds it.
            pool.heads[c] = NextFreeBlock(block);
            allocator.deallocate(block);
        }
        pool.counts[c] = 0;
    }
}

void* BulletAllocate(size_t size, int alignment)
{
    // The payload starts 16 bytes into a block that is itself 16-byte aligned, so no stricter
    // alignment can be met.
    assert(alignment <= 16);
    (void)alignment;
    // Without a foundation the request falls back to the C heap, and the null allocator is what
    // the header then records.
    PxAllocatorCallback* allocator = s_Foundation != nullptr ? &s_Foundation->getAllocatorCallback() : nullptr;
    uint32_t sizeClass = 0;
    char* block = nullptr;
    if (allocator != nullptr && size <= kPooledBytes)
    {
        sizeClass = SizeClassOf(size);
        size = SizeClassBytes(sizeClass);
        BulletBlockPool& pool = GetBulletBlockPool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        if ((block = pool.heads[sizeClass - 1]) != nullptr)
        {
            pool.heads[sizeClass - 1] = NextFreeBlock(block);
            --pool.counts[sizeClass - 1];
        }
    }
    // The pool had nothing or does not apply. The lock is already released here, so the host's
    // allocator runs outside it. The heap path rounds the total up to a multiple of 16, as
    // aligned_alloc requires: 20 bytes plus the header become 48.
    if (block == nullptr)
        block = allocator != nullptr ? static_cast<char*>(allocator->allocate(size + kHeader, "Bullet", __FILE__, __LINE__))
                                     : static_cast<char*>(std::aligned_alloc(16, (size + kHeader + 15) & ~size_t(15)));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<BulletBlockHeader*>(block) = BulletBlockHeader{allocator, sizeClass};
    return block + kHeader;
}

void BulletFree(void* memory)
{
    if (memory == nullptr)
        return;
    char* block = static_cast<char*>(memory) - kHeader;
    const BulletBlockHeader header = *reinterpret_cast<const BulletBlockHeader*>(block);
    if (header.allocator == nullptr)
    {
        std::free(block);
        return;
    }
    // Only the living foundation's blocks wait in the pool: its release empties it.
    if (header.sizeClass != 0 && s_Foundation != nullptr && &s_Foundation->getAllocatorCallback() == header.allocator)
    {
        BulletBlockPool& pool = GetBulletBlockPool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        // A list at its full depth takes no more blocks; control then falls through to the host's
        // deallocate below.
        if (pool.counts[header.sizeClass - 1] < (header.sizeClass <= kFineClasses ? kFineDepth : kCoarseDepth))
        {
            NextFreeBlock(block) = pool.heads[header.sizeClass - 1];
            pool.heads[header.sizeClass - 1] = block;
            ++pool.counts[header.sizeClass - 1];
            return;
        }
    }
    // Reached by blocks above 64 KiB, by blocks whose class is full, and by blocks that outlived
    // their foundation. The last kind means that the allocator object must live until Bullet has
    // freed everything it got from it.
    header.allocator->deallocate(block);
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
    // Walks from the innermost wrapper outwards, so a child shape that has its own user pointer
    // wins over the compound around it.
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
    // Leaves the friction and restitution that Bullet has already put in the point.
    if (a == nullptr || b == nullptr || a->getMaterial() == nullptr || b->getMaterial() == nullptr)
        return false;
    const PxMaterial& ma = *a->getMaterial();
    const PxMaterial& mb = *b->getMaterial();
    // Bullet has one friction: the dynamic one.
    const auto friction = std::max(ma.getFrictionCombineMode(), mb.getFrictionCombineMode());
    const auto bounce = std::max(ma.getRestitutionCombineMode(), mb.getRestitutionCombineMode());
    // One material with the flag is enough to remove friction from the pair, whatever the combine
    // mode.
    const bool frictionless = ((ma.getFlags() | mb.getFlags()) & PxMaterialFlag::eDISABLE_FRICTION) != 0;
    point.m_combinedFriction = frictionless ? 0.0f : Combine(friction, ma.getDynamicFriction(), mb.getDynamicFriction());
    point.m_combinedRestitution = Combine(bounce, ma.getRestitution(), mb.getRestitution());
    return false;
}

bool ChildPairAllowed(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    auto* a = static_cast<PxShape*>(shape0->getUserPointer());
    auto* b = static_cast<PxShape*>(shape1->getUserPointer());
    // A pair that cannot be traced to a scene is let through, since only the scene's backend knows
    // the filter.
    if (a == nullptr || b == nullptr || a->getActor() == nullptr || a->getActor()->getScene() == nullptr)
        return true;
    return a->getActor()->getScene()->backend().Filter(a, b).accepted;
}
} // namespace

void KitInstallBulletHooks()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Must run before Bullet makes its first heap block: BulletFree expects its own header in
        // front of whatever it is given.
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
    // A null result passes this check and goes back to the caller.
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
    // The code is tested as a bit against the mask, so eNO_ERROR, being 0, is never reported,
    // while eMASK_ALL lets the other codes through.
    if (s_Foundation == nullptr || (s_Foundation->getErrorLevel() & int(code)) == 0)
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 511 characters. The text lives on this stack frame, so a callback
    // that wants to keep it must copy it.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    s_Foundation->getErrorCallback().reportError(code, text, file, line);
}

bool KitTestDeviceFails(PxTestDevice::Creation what)
{
    // Reading and clearing in one atomic step makes the failure happen once, even when two threads
    // create at the same time.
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
    // Zero restores the maximum and larger values are cut to it, so the stored limit is never 0.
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
        // Reports straight to the callback passed in, because KitReportError stays silent without
        // a foundation.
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
    // Goes directly to the allocator: KitAllocate needs s_Foundation, which is set only once the
    // object exists.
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
    // Copied out first, because the member is gone once the destructor has run and the block must
    // still be returned.
    PxAllocatorCallback& allocator = *m_Allocator;
    DrainBulletBlockPool(allocator);
    // Cleared after the drain so that later BulletFree calls go to the allocator instead of
    // refilling the pool.
    s_Foundation = nullptr;
    this->~PxFoundation();
    allocator.deallocate(this);
}

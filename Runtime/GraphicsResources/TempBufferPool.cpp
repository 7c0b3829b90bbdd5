/*
 * Lends out render textures for short use and keeps returned ones for requests with the same
 * description. A texture's ID is in the taken set while lent and moves to the free list, stamped
 * with the frame counter, on release. GetTempBuffer searches the free list before it creates a
 * texture, and GarbageCollect advances the counter and destroys entries that have waited too long.
 * Textures are tracked by instance ID, so one destroyed elsewhere shows up as null instead of a
 * dangling pointer. Flush the pool before deleting it, because the destructor frees only the
 * bookkeeping.
 */
#include "Runtime/GraphicsResources/TempBufferPool.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/RenderTargetHooks.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/MemoryPool.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"

#include <cstdio>
#include <list>
#include <memory>
#include <set>

namespace
{
// List entries and set nodes come from fixed-size pools, one per node size, instead of the heap.
template <class T> class NodePoolAllocator
{
public:
    using value_type = T;
    NodePoolAllocator() = default;
    // The containers convert the allocator to their own node type, so sizeof(T) in Pool is the
    // size of a whole node, not of the element.
    template <class U> NodePoolAllocator(const NodePoolAllocator<U>&) {}

    T* allocate(size_t count)
    {
        // Pool blocks hold exactly one T, so arrays go to the standard allocator. deallocate must
        // make the same split, or a block would return to the wrong place.
        if (count != 1)
            return std::allocator<T>().allocate(count);
        return static_cast<T*>(Pool().Allocate(sizeof(T)));
    }
    void deallocate(T* block, size_t count)
    {
        if (count != 1)
            std::allocator<T>().deallocate(block, count);
        else
            Pool().Deallocate(block);
    }
    // The pool is static per type, so any allocator can free what another one allocated.
    template <class U> bool operator==(const NodePoolAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const NodePoolAllocator<U>&) const { return false; }

private:
    static MemoryPool& Pool()
    {
        // One-time, thread-safe: the first use may come from any thread. Kept for the process: the
        // pool registry frees its pools at the player's clean-up, and a later player run in the
        // same process (tests) would then allocate from freed memory.
        static MemoryPool* pool =
            ORVEX_NEW(MemoryPool, kMemPoolAlloc, true, "mempoolalloc", int(sizeof(T)), 32768, kMemPoolAlloc, 16);
        return *pool;
    }
};

struct FreeEntry
{
    int frame;
    int32_t textureID;
};

RenderTexture* ResolveTexture(int32_t instanceID)
{
    Object* object = FindObjectInMemory(instanceID);
    // The class check guards the cast, since an ID alone does not say what kind of object it
    // names.
    return (object != nullptr && object->IsDerivedFromClassID(RenderTexture::kClassID))
               ? static_cast<RenderTexture*>(object)
               : nullptr;
}

void DestroyTexture(int32_t instanceID)
{
    // A texture destroyed elsewhere resolves to null, which destroys nothing.
    DestroyObjectLocked(ResolveTexture(instanceID));
}

bool IsLinearRendering()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->m_ActiveColorSpace == 1;
}

bool IsPowerOfTwoSide(int value)
{
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64.
    // Zero would pass that test, hence the first condition.
    return value > 0 && (value & (value - 1)) == 0;
}

TempBufferPool* s_Pool = nullptr;
} // namespace

struct TempBufferPool::Containers
{
    std::list<FreeEntry, NodePoolAllocator<FreeEntry>> free;
    std::set<int32_t, std::less<int32_t>, NodePoolAllocator<int32_t>> taken;
};

TempBufferPool::TempBufferPool() : m_Containers(new Containers()) {}

TempBufferPool::~TempBufferPool()
{
    delete m_Containers;
}

int TempBufferPool::GetFreeCount() const
{
    return int(m_Containers->free.size());
}

int TempBufferPool::GetTakenCount() const
{
    return int(m_Containers->taken.size());
}

RenderTexture* TempBufferPool::GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t flags,
                                             int readWrite, int antiAliasing)
{
    // The default formats are replaced by real ones before the search, because the pooled textures
    // are compared by real format.
    const int defaultHDR = GfxDeviceExists() ? int(GetGfxDevice().GetDefaultHDRRTFormat()) : int(kRTFormatDefaultHDR);
    if (colorFormat == kRTFormatDefaultHDR)
        colorFormat = defaultHDR;
    else if (colorFormat == kRTFormatDefault && GfxDeviceExists())
        colorFormat = GetGfxDevice().GetDefaultRTFormat();
    const bool cube = (flags & kTempBufferCubeMap) != 0;
    const int dimension = cube ? kTexDimCUBE : kTexDim2D;
    // The texture stores sRGB only in linear rendering (SetSRGBReadWrite), so the wanted flag
    // follows the same rule and gamma-space sRGB requests find their textures again.
    const bool wantSRGB = readWrite != kRTReadWriteLinear && IsLinearRendering() && colorFormat != defaultHDR;

    if (width <= 0 || height <= 0)
    {
        if (cube)
            return nullptr;
        const RenderTargetHooks& hooks = GetRenderTargetHooks();
        int32_t rect[4];
        if (hooks.currentCameraPixelRect == nullptr || !hooks.currentCameraPixelRect(rect))
            return nullptr;
        // 0 takes the full side of the camera's rectangle and a negative value divides it: -2 on a
        // 1920-wide camera gives 960.
        width = width < 0 ? rect[2] / -width : rect[2];
        height = height < 0 ? rect[3] / -height : rect[3];
    }
    if (cube && (width != height || !IsPowerOfTwoSide(width)))
        return nullptr;
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
        return nullptr;

    const bool depthHint = (flags & kTempBufferDepthCreateHint) != 0;
    const bool discardable = (flags & kTempBufferContentsDiscardable) != 0;
    for (auto it = m_Containers->free.begin(); it != m_Containers->free.end(); ++it)
    {
        // Entries whose texture is gone are only skipped here; GarbageCollect removes them when
        // they age out.
        RenderTexture* texture = ResolveTexture(it->textureID);
        if (texture == nullptr)
            continue;
        // Everything that shapes the device texture must match exactly; a larger texture is not
        // used in place of a smaller one.
        if (texture->GetDepthFormat() != depthFormat || texture->GetColorFormat() != colorFormat ||
            texture->GetDimension() != dimension || texture->GetSRGBReadWrite() != wantSRGB ||
            texture->GetAntiAliasing() != antiAliasing || texture->m_DepthCreateHint != depthHint ||
            texture->GetWidth() != width || texture->GetHeight() != height)
            continue;
        // The ID is copied to the taken set before the erase, which invalidates the iterator.
        // Returning from inside the loop means it is not advanced afterwards.
        m_Containers->taken.insert(it->textureID);
        m_Containers->free.erase(it);
        // The last user may have changed the sampling settings, so they are set afresh before
        // reuse.
        GLTextureSettings& settings = texture->GetSettingsForEdit();
        settings.Reset();
        settings.m_WrapMode = 1;
        settings.m_Aniso = 0;
        texture->ApplySettings();
        texture->m_ContentsDiscardable = discardable;
        // There is nothing to discard until the texture has device storage.
        if (discardable && texture->IsCreated())
            texture->DiscardContents(true, true);
        return texture;
    }

    ++m_CreatedCount;
    auto* texture = static_cast<RenderTexture*>(
        ProduceObject(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(61);
    char name[64];
    std::snprintf(name, sizeof(name), "TempBuffer %d %ix%i", m_CreatedCount, width, height);
    texture->SetName(name);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(wantSRGB);
    texture->SetAntiAliasing(antiAliasing);
    texture->m_DepthCreateHint = depthHint;
    // This follows the setters so that it sees the final description.
    texture->AfterLoad(4);
    // Without this entry ReleaseTempBuffer would refuse the texture.
    m_Containers->taken.insert(texture->GetInstanceID());
    return texture;
}

void TempBufferPool::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    // Being in the taken set is the test, so a second release of the same texture is reported and
    // does not put it in the free list twice.
    auto it = m_Containers->taken.find(texture->GetInstanceID());
    if (it == m_Containers->taken.end())
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer",
                          texture->GetInstanceID());
        return;
    }
    m_Containers->taken.erase(it);
    m_Containers->free.push_back(FreeEntry{m_FrameCounter, texture->GetInstanceID()});
}

void TempBufferPool::GarbageCollect(int maxAge)
{
    // The counter advances before ages are taken, so an entry is at least 1 old here. Released at
    // frame 10 with maxAge 2, a texture survives counts 11 and 12 and goes at 13. A negative age
    // counts as too old.
    ++m_FrameCounter;
    for (auto it = m_Containers->free.begin(); it != m_Containers->free.end();)
    {
        const int age = m_FrameCounter - it->frame;
        if (age > maxAge || age < 0)
        {
            DestroyTexture(it->textureID);
            it = m_Containers->free.erase(it);
        }
        else
            ++it;
    }
}

void TempBufferPool::DestroyAll()
{
    // Textures still lent out are destroyed as well, so no borrower may use its pointer after
    // this.
    for (int32_t id : m_Containers->taken)
        DestroyTexture(id);
    m_Containers->taken.clear();
    for (const FreeEntry& entry : m_Containers->free)
        DestroyTexture(entry.textureID);
    m_Containers->free.clear();
}

TempBufferPool& GetTempBufferPool()
{
    // The pool is created on first use without a lock, so the first call must not race with
    // another.
    if (s_Pool == nullptr)
        s_Pool = new TempBufferPool();
    return *s_Pool;
}

void CreateTempBufferPool()
{
    GetTempBufferPool();
}

void CollectTemporaryRenderTextures(int maxAge)
{
    GetTempBufferPool().GarbageCollect(maxAge);
}

void CollectAllTemporaryRenderTextures()
{
    // Entries are at least 1 old by the time they are checked, so a limit of 0 empties the whole
    // free list; lent textures stay.
    GetTempBufferPool().GarbageCollect(0);
}

void FlushTempBufferPool()
{
    // This reads s_Pool directly so that flushing does not create a pool just to empty it.
    if (s_Pool != nullptr)
        s_Pool->DestroyAll();
}

void DeleteTempBufferPool()
{
    delete s_Pool;
    // Cleared so that a later GetTempBufferPool builds a new pool instead of returning the deleted
    // one.
    s_Pool = nullptr;
}

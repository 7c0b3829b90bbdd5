/*
 * Routes labelled memory requests to the allocator that serves the label. The entry points at the
 * end find or build one manager in a static arena, try the inline per-thread cache of a default
 * heap, and hand whatever that declines to AllocateFull or FreeFull. Until ThreadInitialize runs
 * setup on the main thread, and again after ThreadCleanup there, the fixed labels are served by
 * the fallback heap. A free starts from the label and, for most labels, searches by address when
 * the label's allocator declines the block. Setup and clean-up must enclose other threads' use of
 * the allocators that setup builds.
 */
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/DynamicHeapAllocator.h"
#include "Runtime/ObjectModel/Memory/Internal/MemoryManagerTestAccess.h"
#include "Runtime/ObjectModel/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/ObjectModel/Memory/OrvexDefaultAllocator.h"
#include "Runtime/ObjectModel/Memory/StackAllocator.h"
#include "Runtime/ObjectModel/Memory/TLSAllocator.h"
#include "Runtime/ObjectModel/Memory/ThreadsafeLinearAllocator.h"

#include <atomic>
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define ORVEX_LEAK_CHECKER 1
#endif
#endif
#if !defined(ORVEX_LEAK_CHECKER) && (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_LEAK__))
// Catches compilers that announce a sanitizer by macro. The __has_feature test above is nested in
// its own #if because a compiler without that operator could not parse the call on the same line
// as the defined() check.
#define ORVEX_LEAK_CHECKER 1
#endif
#if defined(ORVEX_LEAK_CHECKER)
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
using DefaultAllocator = OrvexDefaultAllocator<LowLevelAllocator>;
using FallbackAllocator = DynamicHeapAllocator<LowLevelAllocator>;
using ThreadTempAllocator = TLSAllocator<StackAllocator>;

// Setup registers six allocators, which leaves ten entries spare. Custom allocators do not count
// here; they have their own slots.
constexpr int kMaxRegisteredAllocators = 16;
constexpr int kCustomSlotCount = 512;
// Inclusive: with 512 slots the custom labels run from kMemLabelCount to kMemLabelCount + 511.
constexpr int kLastCustomLabel = kMemLabelCount + kCustomSlotCount - 1;
constexpr int32_t kLabelOwnsBlocks = 2;

// Size of both the temporary and the spare report buffer; a longer report is cut to 30719
// characters and the terminator.
constexpr size_t kReportCapacity = 30720;
constexpr int kReportLogLine = 963;
constexpr int kReportLogMode = 0x8011;

constexpr size_t kMainThreadStackSize = 1048576;
constexpr size_t kWorkerThreadStackSize = 65536;
constexpr int kJobTempBlockSize = 262144;
constexpr int kJobTempMaxBlocks = 64;

// 1 to 16 become 16, 17 to 32 become 32, in the 32-bit arithmetic the callers' alignments live in.
inline int RoundAlignment(int alignment)
{
    // Powers of two from 16 up come out unchanged: 64 gives 63, whose low four bits are already
    // set, and 63 + 1 is 64 again. Rounding twice therefore changes nothing, which Reallocate
    // relies on when it passes its rounded value to Allocate.
    return int(((uint32_t(alignment) - 1) | 15u) + 1);
}
} // namespace

class MemoryManager
{
public:
    MemoryManager();

    // The common case inline: a fixed label served by one of the default heaps (its entry in
    // m_LabelHeaps, set only while the manager is active), and that heap's per-thread cache,
    // without a call. Everything else goes to the slow paths, which do the whole of it.
    void* Allocate(size_t size, int alignment, MemLabelIdentifier label, int options, const char* file, int line)
    {
        // The unsigned cast checks both ends of the range at once: a label of -1 becomes
        // 4294967295 and fails the comparison, as a custom label does. A null heap entry or an
        // empty-handed cache is no failure yet; both fall through to AllocateSlow, which alone
        // reports errors.
        if (uint32_t(label) < uint32_t(kMemLabelCount)) [[likely]]
            if (DefaultAllocator* heap = m_LabelHeaps[label].load(std::memory_order_acquire))
                if (void* block = heap->AllocateCached(size, alignment)) [[likely]]
                    return block;
        return AllocateSlow(size, alignment, label, options, file, line);
    }
    void Free(void* block, MemLabelIdentifier label)
    {
        // Same gate as in Allocate. When DeallocateCached declines the block, nothing has been
        // freed and FreeSlow does the whole job, including the search for another owner.
        if (uint32_t(label) < uint32_t(kMemLabelCount)) [[likely]]
            if (DefaultAllocator* heap = m_LabelHeaps[label].load(std::memory_order_acquire))
                if (heap->DeallocateCached(block)) [[likely]]
                    return;
        FreeSlow(block, label);
    }
    void* Reallocate(void* block, size_t size, int alignment, MemLabelIdentifier label, int options,
                     const char* file, int line);

    void AllocatorSetup();
    void ThreadInitialize(size_t stackSize);
    void ThreadCleanup();
    void FrameMaintenance(bool cleanup);

    BaseAllocator* AllocatorForLabel(MemLabelIdentifier label);
    MemLabelIdentifier RegisterCustomAllocator(BaseAllocator* allocator);
    void UnregisterCustomAllocator(MemLabelIdentifier label);

    // Appends the overview to text (capacity bytes, used so far); returns the new length.
    size_t WriteOverview(char* text, size_t capacity, size_t used) const;

private:
    friend BaseAllocator* MemoryManagerTestAccess::GetFallbackAllocator();
    friend bool MemoryManagerTestAccess::IsSetUp();
    friend bool MemoryManagerTestAccess::IsActive();
    friend int MemoryManagerTestAccess::GetEarlyTemporaryCount();
    friend int MemoryManagerTestAccess::GetRegisteredAllocatorCount();
    friend BaseAllocator* MemoryManagerTestAccess::GetRegisteredAllocator(int index);
    friend BaseAllocator* MemoryManagerTestAccess::GetThreadTempAllocator();
    friend BaseAllocator* MemoryManagerTestAccess::ExchangeLabelAllocator(MemLabelIdentifier, BaseAllocator*);

    // What serves a fixed label, and how. The flags outlive clean-up, which resets the allocator
    // pointer alone, so OwnsBlocks gives the same answer before and after it.
    struct LabelEntry
    {
        BaseAllocator* allocator;
        int32_t flags;
    };

    bool IsActive() const { return m_IsActive.load(std::memory_order_acquire); }
    // Indexes without a range check: callers must have sorted out custom and negative labels
    // first.
    bool OwnsBlocks(int label) const { return (m_Labels[label].flags & kLabelOwnsBlocks) != 0; }
    // Static, so that the inline paths reach them with a jump that passes their own arguments on.
    __attribute__((noinline)) static void* AllocateSlow(size_t size, int alignment, MemLabelIdentifier label,
                                                        int options, const char* file, int line);
    __attribute__((noinline)) static void FreeSlow(void* block, MemLabelIdentifier label);
    void* AllocateFull(size_t size, int alignment, MemLabelIdentifier label, int options, const char* file, int line);
    void FreeFull(void* block, MemLabelIdentifier label);
    // Points a label at an allocator, and at its inline paths when it is a default heap.
    void SetLabelAllocator(int label, BaseAllocator* allocator);
    // Marks a label as owning its blocks (freed by its allocator alone, never through the cache).
    void SetLabelOwnsBlocks(int label);
    void UpdateLabelHeap(int label);
    BaseAllocator* CustomAllocator(MemLabelIdentifier label);
    void* Fail(size_t size, int alignment, MemLabelIdentifier label, int options, const char* file, int line);
    BaseAllocator* FindOwningAllocator(const void* block);
    void FreeWithOwningAllocator(void* block);
    void RegisterAllocator(BaseAllocator* allocator);

    // Counts the used front part of m_Allocators, which is in registration order; address searches
    // and the overview follow that order. The thread-temp, fallback and custom allocators are not
    // in the array, so code that must reach them names them separately.
    int m_NumAllocators = 0;
    BaseAllocator* m_Allocators[kMaxRegisteredAllocators] = {};
    // Stays true after clean-up, unlike m_IsActive. Setup thus runs once per process, and the
    // arena, sized for one set of allocators, is not asked for a second.
    bool m_IsInitialized = false;
    // Read by every thread on every request; written only by the main thread at setup and clean-up.
    std::atomic<bool> m_IsActive{false};
    ThreadTempAllocator* m_ThreadTempAllocator = nullptr;
    FallbackAllocator m_FallbackAllocator;
    // Goes up for a request under an owning label while the manager is inactive and down for a
    // free under such a label while it is inactive.
    std::atomic<int> m_EarlyTempCount{0};
    // Guards the custom slots and their free chain. FindOwningAllocator calls Contains on custom
    // allocators while holding it; being recursive, it lets such a call come back to a custom
    // label on the same thread without a deadlock.
    std::recursive_mutex m_Mutex;
    // A value up to kCustomSlotCount chains a free slot to the next; anything larger is an allocator.
    uintptr_t m_CustomAllocators[kCustomSlotCount];
    // Head of the free chain. The value kCustomSlotCount marks its end, meaning that no slot is
    // free.
    int m_NextFreeCustomSlot = 0;
    LabelEntry m_Labels[kMemLabelCount];
    // Per label, its allocator again when that is one of the default heaps, the label does not own
    // its blocks and the manager is active; null otherwise. Only these labels take the inline
    // paths, which therefore need no look at m_IsActive: the entries are set after it turns on and
    // cleared before it turns off.
    std::atomic<DefaultAllocator*> m_LabelHeaps[kMemLabelCount] = {};
    // The allocators that have the inline cache paths: default, game object, graphics and
    // profiler, in that order. The entries are null before setup and after clean-up, and
    // UpdateLabelHeap skips null ones.
    DefaultAllocator* m_DefaultHeaps[4] = {};
};

// ---------------------------------------------------------------------------------------------
// The static arena: the manager and every allocator setup builds live here, never on the heap.

namespace
{
constexpr size_t kArenaAlignment = 64;
// Rounds up to the next multiple of 64: a size of 100 gives 163, and clearing the low six bits
// leaves 128. A size of 64 stays 64.
constexpr size_t ArenaSlot(size_t size)
{
    return (size + kArenaAlignment - 1) & ~(kArenaAlignment - 1);
}
// Must list exactly what CreateManager and AllocatorSetup build with ArenaNew. An allocator added
// to setup without a term here makes ArenaNew trap at start-up.
constexpr size_t kArenaSize = ArenaSlot(sizeof(MemoryManager)) + 4 * ArenaSlot(sizeof(DefaultAllocator)) +
                              ArenaSlot(sizeof(ThreadTempAllocator)) + ArenaSlot(sizeof(ThreadsafeLinearAllocator)) +
                              ArenaSlot(sizeof(IphoneNewLabelAllocator));

alignas(kArenaAlignment) unsigned char g_Arena[kArenaSize];
// Not atomic: the first use runs under the static guard in CreateManager, the later ones in setup
// on the main thread.
size_t g_ArenaUsed = 0;

// Builds an object in the next free stretch of the arena. Since the arena starts on a 64-byte
// boundary and each slot is a multiple of 64, each object is aligned to 64 bytes, which is what
// the assertion on alignof(T) depends on. Space is not handed back; objects destroyed at clean-up
// leave their slots used.
template <typename T, typename... Args>
T* ArenaNew(Args&&... args)
{
    static_assert(alignof(T) <= kArenaAlignment);
    const size_t slot = ArenaSlot(sizeof(T));
    // Sized for exactly the objects above: anything more is a programming error.
    if (g_ArenaUsed + slot > kArenaSize)
        __builtin_trap();
    void* memory = g_Arena + g_ArenaUsed;
    g_ArenaUsed += slot;
    return new (memory) T(static_cast<Args&&>(args)...);
}

// Constant-initialised, so a static constructor in another file that allocates before this file's
// own initialisers run reads a proper null and builds the manager.
std::atomic<MemoryManager*> g_Manager{nullptr};

MemoryManager& CreateManager()
{
    // The guard makes a race of first callers build it once; no heap is touched.
    static MemoryManager* manager = ArenaNew<MemoryManager>();
    // Stored after construction with release order, so a thread that loads the pointer with
    // acquire sees a finished manager. Threads that waited at the guard store the same pointer
    // again.
    g_Manager.store(manager, std::memory_order_release);
    return *manager;
}

inline MemoryManager& Manager()
{
    if (MemoryManager* manager = g_Manager.load(std::memory_order_acquire)) [[likely]]
        return *manager;
    return CreateManager();
}
} // namespace

MemoryManager& MemoryManagerInstance()
{
    return Manager();
}

// ---------------------------------------------------------------------------------------------

MemoryManager::MemoryManager() : m_FallbackAllocator(1048576, 0, true, "ALLOC_FALLBACK")
{
    // Chains the free slots: slot 0 holds 1, slot 1 holds 2, and slot 511 holds 512, which equals
    // kCustomSlotCount and so ends the chain.
    for (int i = 0; i < kCustomSlotCount; ++i)
        m_CustomAllocators[i] = uintptr_t(i + 1);
    // With the fallback heap behind every fixed label, AllocatorForLabel has a non-null answer for
    // them before setup too.
    for (LabelEntry& entry : m_Labels)
        entry = {&m_FallbackAllocator, 0};
}

// Recomputes the inline entry from the label's allocator, its flags and the active state, so it
// must run after a change to any of the three. The allocator is compared with the default heaps by
// address; no match, an owning label or an inactive manager gives null, which sends the label to
// the slow paths.
void MemoryManager::UpdateLabelHeap(int label)
{
    DefaultAllocator* labelHeap = nullptr;
    if (IsActive() && (m_Labels[label].flags & kLabelOwnsBlocks) == 0)
        for (DefaultAllocator* heap : m_DefaultHeaps)
            if (heap && static_cast<BaseAllocator*>(heap) == m_Labels[label].allocator)
                labelHeap = heap;
    m_LabelHeaps[label].store(labelHeap, std::memory_order_release);
}

void MemoryManager::SetLabelAllocator(int label, BaseAllocator* allocator)
{
    m_Labels[label].allocator = allocator;
    UpdateLabelHeap(label);
}

void MemoryManager::SetLabelOwnsBlocks(int label)
{
    m_Labels[label].flags |= kLabelOwnsBlocks;
    UpdateLabelHeap(label);
}

void MemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    assert(m_NumAllocators < kMaxRegisteredAllocators);
    // The assertion is gone in builds with NDEBUG, so the limit must hold by construction.
    m_Allocators[m_NumAllocators++] = allocator;
}

// Builds the allocators and assigns the labels, once, on the main thread. Everything goes first to
// the default heap and the exceptions are then overwritten, so a new label without a line of its
// own lands there. The calls to SetLabelAllocator leave the inline entries null at this stage,
// because the manager is not yet active.
void MemoryManager::AllocatorSetup()
{
    DefaultAllocator* defaultAllocator = ArenaNew<DefaultAllocator>("ALLOC_DEFAULT");
    RegisterAllocator(defaultAllocator);
    m_DefaultHeaps[0] = defaultAllocator;
    for (int label = 0; label < kMemLabelCount; ++label)
        SetLabelAllocator(label, defaultAllocator);

    // Not registered: it is kept in its own member, because look-up, clean-up and frame
    // maintenance treat it apart from the registered allocators.
    m_ThreadTempAllocator = ArenaNew<ThreadTempAllocator>("ALLOC_TEMP_THREAD");
    SetLabelOwnsBlocks(kMemTempAlloc);
    SetLabelAllocator(kMemTempAlloc, m_ThreadTempAllocator);

    ThreadsafeLinearAllocator* jobTemp =
        ArenaNew<ThreadsafeLinearAllocator>(kJobTempBlockSize, kJobTempMaxBlocks, "ALLOC_TEMP_JOB");
    RegisterAllocator(jobTemp);
    SetLabelOwnsBlocks(kMemTempJobAlloc);
    SetLabelAllocator(kMemTempJobAlloc, jobTemp);
    // This label keeps the default heap as its allocator. The flag takes it off the inline cache
    // paths and makes FreeFull give its blocks straight to that heap, without a search by address.
    SetLabelOwnsBlocks(kMemTempOverflow);

    IphoneNewLabelAllocator* newDelete = ArenaNew<IphoneNewLabelAllocator>("IOS new_delete");
    RegisterAllocator(newDelete);
    SetLabelAllocator(kMemNewDelete, newDelete);

    DefaultAllocator* gameObject = ArenaNew<DefaultAllocator>("ALLOC_GAMEOBJECT");
    DefaultAllocator* gfx = ArenaNew<DefaultAllocator>("ALLOC_GFX");
    DefaultAllocator* profiler = ArenaNew<DefaultAllocator>("ALLOC_PROFILER");
    RegisterAllocator(gameObject);
    RegisterAllocator(gfx);
    RegisterAllocator(profiler);
    m_DefaultHeaps[1] = gameObject;
    m_DefaultHeaps[2] = gfx;
    m_DefaultHeaps[3] = profiler;
    for (MemLabelIdentifier label : {kMemTexture, kMemBatchedGeometry, kMemVertexData, kMemGeometry,
                                     kMemImmediateGeometry, kMemDynamicGeometry})
        SetLabelAllocator(label, gfx);
    SetLabelAllocator(kMemBaseObject, gameObject);
    for (MemLabelIdentifier label : {kMemMemoryProfilerString, kMemMemoryProfiler, kMemProfiler})
        SetLabelAllocator(label, profiler);

    m_IsInitialized = true;
    // The release store publishes the label entries written above: a thread that reads true with
    // acquire also sees them. It must come before the loop below, because UpdateLabelHeap stores
    // null while the manager is inactive and the labels would never reach the inline paths.
    m_IsActive.store(true, std::memory_order_release);
    for (int label = 0; label < kMemLabelCount; ++label)
        UpdateLabelHeap(label);
}

// Null means out of range or a free slot. The lock covers the look-up alone and the caller uses
// the pointer after it is released, so an allocator must stay alive and registered while requests
// on its label run.
BaseAllocator* MemoryManager::CustomAllocator(MemLabelIdentifier label)
{
    if (label < kMemLabelCount || label > kLastCustomLabel)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const uintptr_t value = m_CustomAllocators[label - kMemLabelCount];
    return value > uintptr_t(kCustomSlotCount) ? reinterpret_cast<BaseAllocator*>(value) : nullptr;
}

// For a fixed label this is the assigned allocator, not necessarily the one a given block came
// from: a kMemTempAlloc block can live in the default heap. For a custom label without an
// allocator the result is null.
BaseAllocator* MemoryManager::AllocatorForLabel(MemLabelIdentifier label)
{
    if (label >= 0 && label < kMemLabelCount)
        return m_Labels[label].allocator;
    return CustomAllocator(label);
}

// Takes the head of the free chain. On a fresh manager the first allocator gets slot 0 and the
// label kMemLabelCount, and the head moves to 1, the value slot 0 held. A null allocator or a full
// table gives kMemInvalidAlloc, which callers must check for. The allocator still belongs to the
// caller.
MemLabelIdentifier MemoryManager::RegisterCustomAllocator(BaseAllocator* allocator)
{
    assert(allocator);
    if (!allocator)
        return kMemInvalidAlloc;
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (m_NextFreeCustomSlot >= kCustomSlotCount)
        return kMemInvalidAlloc;
    const int slot = m_NextFreeCustomSlot;
    m_NextFreeCustomSlot = int(m_CustomAllocators[slot]);
    m_CustomAllocators[slot] = reinterpret_cast<uintptr_t>(allocator);
    return MemLabelIdentifier(kMemLabelCount + slot);
}

void MemoryManager::UnregisterCustomAllocator(MemLabelIdentifier label)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // The range is tested before the slot is read. A value up to kCustomSlotCount is a chain link,
    // so a second unregistration of the same label is turned away instead of corrupting the chain.
    const bool registered = label >= kMemLabelCount && label <= kLastCustomLabel &&
                            m_CustomAllocators[label - kMemLabelCount] > uintptr_t(kCustomSlotCount);
    assert(registered && "unregistering a label that holds no allocator");
    if (!registered)
        return;
    const int slot = label - kMemLabelCount;
    // The freed slot becomes the head, so the next registration gets this same label again. A
    // label kept beyond this point may then reach a different allocator. The allocator itself is
    // not destroyed here.
    m_CustomAllocators[slot] = uintptr_t(m_NextFreeCustomSlot);
    m_NextFreeCustomSlot = slot;
}

// The common end of a failed request. The caller receives null in either case; the option decides
// merely whether a report is written first. Reporting asks for temporary memory itself, and does
// so with the option set, so it does not come back here to report again.
void* MemoryManager::Fail(size_t size, int alignment, MemLabelIdentifier label, int options, const char* file,
                          int line)
{
    if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        OutOfMemoryReport(size, alignment, label, line, file);
    return nullptr;
}

void* MemoryManager::AllocateSlow(size_t size, int alignment, MemLabelIdentifier label, int options,
                                  const char* file, int line)
{
    // Only the inline paths come here, on a manager that exists.
    return g_Manager.load(std::memory_order_relaxed)->AllocateFull(size, alignment, label, options, file, line);
}

// Does the whole request, not just the remainder: the inline path may have skipped the cache or
// found nothing in it.
void* MemoryManager::AllocateFull(size_t size, int alignment, MemLabelIdentifier label, int options,
                                  const char* file, int line)
{
    // The inline path passes the request on as it came.
    alignment = RoundAlignment(alignment);
    // A zero-byte request still gets a block of its own, so null from here means failure and
    // nothing else.
    if (size == 0)
        size = 1;
    // A registered custom allocator serves its label whether or not the fixed allocators exist.
    if (label >= kMemLabelCount || label < 0)
    {
        BaseAllocator* allocator = CustomAllocator(label);
        void* block = allocator ? allocator->Allocate(size, alignment) : nullptr;
        return block ? block : Fail(size, alignment, label, options, file, line);
    }

    // Runs at most twice. The second pass comes about when kMemTempAlloc finds no memory in the
    // thread's stack allocator and the label becomes kMemDefault, which is served or fails on that
    // pass.
    for (;;)
    {
        if (!IsActive())
        {
            if (OwnsBlocks(label))
                m_EarlyTempCount.fetch_add(1, std::memory_order_relaxed);
            void* block = m_FallbackAllocator.Allocate(size, alignment);
            return block ? block : Fail(size, alignment, label, options, file, line);
        }
        if (label == kMemTempAlloc)
        {
            // Null: the calling thread has no stack allocator, so the default heap serves it.
            if (void* block = m_ThreadTempAllocator->Allocate(size, alignment))
                return block;
            label = kMemDefault;
            continue;
        }
        // Other labels have no second choice: when their allocator returns null the request fails,
        // even if another heap has room.
        void* block = m_Labels[label].allocator->Allocate(size, alignment);
        return block ? block : Fail(size, alignment, label, options, file, line);
    }
}

// Finds a block's allocator by asking each in turn, so the cost grows with the number of
// allocators; callers come here after the label has failed to settle the matter. Null means that
// none of them knows the address.
BaseAllocator* MemoryManager::FindOwningAllocator(const void* block)
{
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator->IsAssigned() && allocator->Contains(block))
            return allocator;
    }
    if (m_FallbackAllocator.Contains(block))
        return &m_FallbackAllocator;
    {
        // Held across the whole scan, so no slot can be registered or released while its allocator
        // is being asked.
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        for (uintptr_t value : m_CustomAllocators)
        {
            if (value <= uintptr_t(kCustomSlotCount))
                continue;
            BaseAllocator* allocator = reinterpret_cast<BaseAllocator*>(value);
            if (allocator->Contains(block))
                return allocator;
        }
    }
    if (m_ThreadTempAllocator && m_ThreadTempAllocator->Contains(block))
        return m_ThreadTempAllocator;
    return nullptr;
}

// Frees by address when the label does not lead to the owner. A block allocated under kMemTexture
// before setup came from the fallback heap; freed after setup, the graphics heap declines it and
// the search finds the fallback heap.
void MemoryManager::FreeWithOwningAllocator(void* block)
{
    if (BaseAllocator* owner = FindOwningAllocator(block))
        owner->Deallocate(block);
    else if (IsActive())
        std::free(block); // from the system heap directly
    else
    {
        // Not active: a block of an allocator destroyed at clean-up; it is left alone. Storage kept
        // for reuse (a thread's spare lists, a static cache) is given back only as the process ends,
        // after the clean-up: the block was freed, so the leak checker is told it is no leak.
#if defined(ORVEX_LEAK_CHECKER)
        __lsan_ignore_object(block);
#endif
    }
}

void MemoryManager::FreeSlow(void* block, MemLabelIdentifier label)
{
    g_Manager.load(std::memory_order_relaxed)->FreeFull(block, label);
}

void MemoryManager::FreeFull(void* block, MemLabelIdentifier label)
{
    if (!block)
        return;
    if (label >= kMemLabelCount || label < 0)
    {
        BaseAllocator* allocator = CustomAllocator(label);
        // A label that was unregistered in the meantime, or a block from elsewhere, is no error:
        // the search by address takes over.
        if (!allocator || !allocator->TryDeallocate(block))
            FreeWithOwningAllocator(block);
        return;
    }
    for (;;)
    {
        if (!IsActive())
        {
            // Pairs with the increment in AllocateFull.
            if (OwnsBlocks(label))
                m_EarlyTempCount.fetch_sub(1, std::memory_order_relaxed);
            FreeWithOwningAllocator(block);
            return;
        }
        // No search follows for these labels, so a block must be freed under the label whose
        // allocator served it. kMemTempAlloc is the exception, since AllocateFull may have
        // answered it from the default heap.
        if (OwnsBlocks(label))
        {
            if (label == kMemTempAlloc)
            {
                // False: the block came from the default heap, on a thread without a stack allocator.
                if (m_ThreadTempAllocator->TryDeallocate(block))
                    return;
                // Mirrors the retry in AllocateFull. The second pass offers the block to the
                // default heap and, if that declines it, searches by address.
                label = kMemDefault;
                continue;
            }
            m_Labels[label].allocator->Deallocate(block);
            return;
        }
        if (!m_Labels[label].allocator->TryDeallocate(block))
            FreeWithOwningAllocator(block);
        return;
    }
}

// Follows the usual realloc conventions: a null block allocates, and size 0 frees and returns
// null, so null is a failure only for a size above zero. First an allocator is chosen for the
// label; then the block is resized there if it lives there, or moved there from its present owner.
void* MemoryManager::Reallocate(void* block, size_t size, int alignment, MemLabelIdentifier label, int options,
                                const char* file, int line)
{
    if (!block)
        return Allocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        Free(block, label);
        return nullptr;
    }
    alignment = RoundAlignment(alignment);

    BaseAllocator* target = nullptr;
    if (label >= kMemLabelCount || label < 0)
    {
        target = CustomAllocator(label);
        // A label without an allocator fails before the block is looked at, so the old block stays
        // as it was.
        if (!target)
            return Fail(size, alignment, label, options, file, line);
    }
    else
    {
        for (;;)
        {
            if (!IsActive())
            {
                target = &m_FallbackAllocator;
                break;
            }
            if (OwnsBlocks(label))
            {
                BaseAllocator* allocator = label == kMemTempAlloc ? m_ThreadTempAllocator : m_Labels[label].allocator;
                // Null here does not fail the call. The label becomes kMemDefault, the loop picks
                // the default heap, and the code below moves the block there. A kMemTempAlloc
                // block moved this way can still be freed under its old label, because FreeFull
                // tries the default heap once the stack allocator declines it.
                if (void* moved = allocator->Reallocate(block, size, alignment))
                    return moved;
                label = kMemDefault;
                continue;
            }
            target = m_Labels[label].allocator;
            break;
        }
    }

    // Asked first because an allocator can resize only its own blocks; a block from before setup,
    // for example, still lies in the fallback heap while its label now points elsewhere.
    if (target->Contains(block))
    {
        void* moved = target->Reallocate(block, size, alignment);
        return moved ? moved : Fail(size, alignment, label, options, file, line);
    }

    // The block belongs to another allocator: move it to the label's.
    BaseAllocator* owner = FindOwningAllocator(block);
    if (!owner)
    {
        // Active: a broken contract. Not active: a block of an allocator destroyed at clean-up,
        // whose size nobody knows any more; it is left alone.
        assert(!IsActive() && "reallocating a block no allocator owns");
        return nullptr;
    }
    void* moved = Allocate(size, alignment, label, options, file, line);
    // Allocate has already reported the failure if it had to. The old block has not been touched
    // and still belongs to the caller.
    if (!moved)
        return nullptr;
    const size_t oldSize = owner->GetPtrSize(block);
    // Copies the smaller of the two sizes: growing from 40 to 100 bytes copies 40, shrinking from
    // 100 to 40 also copies 40. The old block must be freed after the copy, and its size read
    // before it is freed.
    std::memcpy(moved, block, oldSize < size ? oldSize : size);
    owner->Deallocate(block);
    return moved;
}

// Gives the calling thread its stack allocator for temporary memory. The first call on the main
// thread also runs setup, so it must come before other threads call this: a thread that arrives
// earlier returns without a stack allocator. A stackSize of 0 selects the default size.
void MemoryManager::ThreadInitialize(size_t stackSize)
{
    const bool mainThread = CurrentThreadIsMainThread();
    size_t defaultSize = kWorkerThreadStackSize;
    if (mainThread && !m_IsInitialized)
    {
        AllocatorSetup();
        // The larger default applies to the call that performs setup. Any other call that reaches
        // the code below with size 0 gets the 65536-byte default.
        defaultSize = kMainThreadStackSize;
    }
    // Before setup or after the main thread's clean-up there is no thread-temp allocator to bind to;
    // a thread that already has its stack allocator keeps it.
    if (!m_ThreadTempAllocator || m_ThreadTempAllocator->IsAssigned())
        return;
    // Taken under kMemManager, since kMemTempAlloc would need the very stack allocator being
    // built. If it fails the thread goes on without one, and its temporary requests are served by
    // the default heap.
    void* memory = Allocate(sizeof(StackAllocator), 16, kMemManager, 0, __FILE__, __LINE__);
    if (!memory)
        return;
    StackAllocator* stack = new (memory) StackAllocator(stackSize ? stackSize : defaultSize, "ALLOC_TEMP_THREAD");
    m_ThreadTempAllocator->ThreadInitialize(stack);
}

// Each thread calls this before it ends; for other threads it stops after their per-thread state.
// On the main thread it goes on to dismantle the manager, so by then no other thread may still be
// using the allocators about to be destroyed.
void MemoryManager::ThreadCleanup()
{
    // Both clean-up steps run while the manager is still active, so whatever they free through it
    // still finds the live heaps.
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadCleanup();
    if (m_ThreadTempAllocator)
        m_ThreadTempAllocator->ThreadCleanup();
    if (!CurrentThreadIsMainThread() || !m_IsInitialized)
        return;

    m_ThreadTempAllocator = nullptr;
    for (std::atomic<DefaultAllocator*>& heap : m_LabelHeaps)
        heap.store(nullptr, std::memory_order_release);
    m_IsActive.store(false, std::memory_order_release);
    // The allocators live in the arena: destroyed in place, never freed.
    for (int i = m_NumAllocators - 1; i >= 0; --i)
        m_Allocators[i]->~BaseAllocator();
    m_NumAllocators = 0;
    // The manager and its fallback heap are not destroyed, so requests made after this, by static
    // destructors for instance, are still served.
    for (LabelEntry& entry : m_Labels)
        entry.allocator = &m_FallbackAllocator;
    for (DefaultAllocator*& heap : m_DefaultHeaps)
        heap = nullptr;
}

// Covers the thread-temp and the registered allocators; the fallback heap and custom allocators
// get no call from here.
void MemoryManager::FrameMaintenance(bool cleanup)
{
    if (m_ThreadTempAllocator)
        m_ThreadTempAllocator->FrameMaintenance(cleanup);
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

// ---------------------------------------------------------------------------------------------
// Out-of-memory report.

namespace
{
__attribute__((format(printf, 4, 5))) size_t AppendText(char* text, size_t capacity, size_t used,
                                                          const char* format, ...)
{
    // Keeps the rule that used stays below capacity, so the subtraction further down cannot wrap.
    // With no room for even one more character the text is left as it is.
    if (used + 1 >= capacity)
        return used;
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(text + used, capacity - used, format, args);
    va_end(args);
    if (written < 0)
        return used;
    // Cut at the capacity, like the fixed-size string the report lives in.
    const size_t end = used + size_t(written);
    // vsnprintf returns the length it wanted, not what it wrote. With capacity 10, used 7 and a
    // text of 5, it writes 2 characters and the terminator and returns 5; the end would be 12, so
    // the result is 9, the true length of the string.
    return end < capacity ? end : capacity - 1;
}

// The report must not depend on the allocator that just failed, nor recurse into it.
thread_local bool t_InReport = false;
// The spare text is shared by all threads, whereas the flag above is per thread, so two threads
// can be reporting at once and must take turns with it.
std::mutex g_SpareReportMutex;
char g_SpareReportText[kReportCapacity];
} // namespace

// Lists the registered allocators alone. Before setup and after clean-up there are none, and just
// the heading is written.
size_t MemoryManager::WriteOverview(char* text, size_t capacity, size_t used) const
{
    used = AppendText(text, capacity, used, "Memory overview\n\n");
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        const BaseAllocator* allocator = m_Allocators[i];
        used = AppendText(text, capacity, used, "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                          allocator->GetName(), allocator->GetAllocatedBytes(), allocator->GetPeakAllocatedBytes(),
                          allocator->GetTotalUsedBytes());
    }
    return used;
}

void OutOfMemoryReport(size_t size, int alignment, MemLabelIdentifier label, int line, const char* file)
{
    // A failure inside a report on the same thread, say in a hook that allocates, is dropped in
    // silence instead of starting another report.
    if (t_InReport)
        return;
    t_InReport = true;

    // Temporary memory without a report of its own; when even that fails, a static spare.
    char* text = static_cast<char*>(LabelAllocate(kReportCapacity, kDefaultMemoryAlignment, kMemTempAlloc,
                                                  kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    std::unique_lock<std::mutex> spareLock;
    if (!text)
    {
        // Held until the function returns, because the hooks below still read the text. Whether
        // the lock is owned also tells, at the end, that the text is the spare and must not be
        // freed.
        spareLock = std::unique_lock<std::mutex>(g_SpareReportMutex);
        text = g_SpareReportText;
    }
    text[0] = '\0';
    size_t used = AppendText(text, kReportCapacity, 0, "Could not allocate memory: System out of memory!\n");
    used = AppendText(text, kReportCapacity, used, "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size,
                      alignment, GetMemLabelName(label));
    used = AppendText(text, kReportCapacity, used, "Allocation happend at: Line:%d in %s\n", line, file ? file : "");
    // The new length is not needed, as nothing more is appended and the text is already
    // terminated.
    Manager().WriteOverview(text, kReportCapacity, used);

    MemoryPrint(text);
    MemoryLog(text, 0, "", kReportLogLine, kReportLogMode, 0);

    if (!spareLock.owns_lock())
        LabelFree(text, kMemTempAlloc);
    t_InReport = false;
}

// Writes to the stack first and touches the string last: growing the string may itself allocate,
// and by then the figures have been read.
void MemoryOverview(std::string& text)
{
    // One line per registered allocator, at most 16 of them.
    char buffer[4096];
    buffer[0] = '\0';
    const size_t used = Manager().WriteOverview(buffer, sizeof(buffer), 0);
    text.append(buffer, used);
}

// ---------------------------------------------------------------------------------------------
// Entry points.

namespace
{
// The first requests of the process build the manager; out of line, so that the entry points
// below stay free of calls on their common path.
__attribute__((noinline)) void* AllocateCreatingManager(size_t size, int alignment, MemLabelIdentifier label,
                                                        int options, const char* file, int line)
{
    return CreateManager().Allocate(size, alignment, label, options, file, line);
}
__attribute__((noinline)) void FreeCreatingManager(void* block, MemLabelIdentifier label)
{
    CreateManager().Free(block, label);
}

inline void* AllocateThroughManager(size_t size, int alignment, MemLabelIdentifier label, int options,
                                    const char* file, int line)
{
    if (MemoryManager* manager = g_Manager.load(std::memory_order_acquire)) [[likely]]
        return manager->Allocate(size, alignment, label, options, file, line);
    return AllocateCreatingManager(size, alignment, label, options, file, line);
}
inline void FreeThroughManager(void* block, MemLabelIdentifier label)
{
    // A free can be the first request the manager sees, so this side has to be able to build it as
    // well.
    if (MemoryManager* manager = g_Manager.load(std::memory_order_acquire)) [[likely]]
        return manager->Free(block, label);
    FreeCreatingManager(block, label);
}
} // namespace

void* LabelAllocate(size_t size, int alignment, MemLabelIdentifier label, int options, const char* file, int line)
{
    return AllocateThroughManager(size, alignment, label, options, file, line);
}

void LabelFree(void* block, MemLabelIdentifier label)
{
    FreeThroughManager(block, label);
}

void* LabelReallocate(void* block, size_t size, int alignment, MemLabelIdentifier label, int options,
                      const char* file, int line)
{
    return Manager().Reallocate(block, size, alignment, label, options, file, line);
}

// The unnamed root flag has no effect here.
void* NewWithLabel(size_t size, MemLabelIdentifier label, bool /*root*/, int alignment, const char* file, int line)
{
    return AllocateThroughManager(size, alignment, label, kAllocateOptionNone, file, line);
}

void DeleteWithLabel(void* block, MemLabelIdentifier label) noexcept
{
    FreeThroughManager(block, label);
}

void* MallocWithLabel(size_t size, int alignment, MemLabelIdentifier label, int options, const char* file, int line)
{
    return AllocateThroughManager(size, alignment, label, options, file, line);
}

void FreeWithLabel(void* block, MemLabelIdentifier label)
{
    FreeThroughManager(block, label);
}

void* ReallocWithLabel(void* block, size_t size, int alignment, MemLabelIdentifier label, int options,
                       const char* file, int line)
{
    return Manager().Reallocate(block, size, alignment, label, options, file, line);
}

void* GlobalOperatorNew(size_t size)
{
    // A zero size becomes 4 before it reaches the manager. The text stands where a file name
    // would, so an out-of-memory report reads "Line:0 in Overloaded New".
    return AllocateThroughManager(size ? size : 4, 16, kMemNewDelete, kAllocateOptionNone, "Overloaded New", 0);
}

void* GlobalOperatorNewArray(size_t size)
{
    return AllocateThroughManager(size ? size : 4, 16, kMemNewDelete, kAllocateOptionNone, "Overloaded New[]", 0);
}

void* GlobalOperatorNewNoThrow(size_t size)
{
    // Zero is passed on unchanged here, unlike in the two functions above.
    return AllocateThroughManager(size, 16, kMemNewDelete, kAllocateOptionNone, "Overloaded New", 0);
}

void GlobalOperatorDelete(void* block)
{
    // Must name the label the allocating operators use, so that the block is offered to the right
    // allocator first.
    FreeThroughManager(block, kMemNewDelete);
}

void GlobalOperatorDeleteArray(void* block)
{
    FreeThroughManager(block, kMemNewDelete);
}

void ThreadAllocatorInitialize(size_t stackSize)
{
    Manager().ThreadInitialize(stackSize);
}

void ThreadAllocatorCleanup()
{
    Manager().ThreadCleanup();
}

void InitializeMainThreadAllocators()
{
    // Setup happens only if the calling thread is the one recorded as main; on another thread this
    // is a plain thread initialisation.
    ThreadAllocatorInitialize(0);
}

void CleanupMainThreadAllocators()
{
    // Must run on the main thread too: elsewhere it cleans up the calling thread's state and
    // leaves the manager active.
    ThreadAllocatorCleanup();
}

void AllocatorsFrameMaintenance(bool cleanup)
{
    Manager().FrameMaintenance(cleanup);
}

void ThreadTempFrameMaintenance()
{
    if (BaseAllocator* threadTemp = MemoryManagerTestAccess::GetThreadTempAllocator())
        threadTemp->FrameMaintenance(false);
}

void SetThreadTempBlockSize(size_t size)
{
    auto* threadTemp = static_cast<ThreadTempAllocator*>(MemoryManagerTestAccess::GetThreadTempAllocator());
    // Before setup and after clean-up there is no thread-temp allocator, and the size is dropped,
    // not remembered for later.
    if (!threadTemp)
        return;
    if (StackAllocator* stack = threadTemp->GetCurrentAllocator())
        stack->SetBlockSize(size);
}

BaseAllocator* AllocatorForLabel(MemLabelIdentifier label)
{
    return Manager().AllocatorForLabel(label);
}

MemLabelIdentifier RegisterCustomAllocator(BaseAllocator* allocator)
{
    return Manager().RegisterCustomAllocator(allocator);
}

void UnregisterCustomAllocator(MemLabelIdentifier label)
{
    Manager().UnregisterCustomAllocator(label);
}

// ---------------------------------------------------------------------------------------------

BaseAllocator* MemoryManagerTestAccess::GetFallbackAllocator()
{
    return &Manager().m_FallbackAllocator;
}

bool MemoryManagerTestAccess::IsSetUp()
{
    return Manager().m_IsInitialized;
}

bool MemoryManagerTestAccess::IsActive()
{
    return Manager().IsActive();
}

int MemoryManagerTestAccess::GetEarlyTemporaryCount()
{
    return Manager().m_EarlyTempCount.load(std::memory_order_relaxed);
}

int MemoryManagerTestAccess::GetRegisteredAllocatorCount()
{
    return Manager().m_NumAllocators;
}

BaseAllocator* MemoryManagerTestAccess::GetRegisteredAllocator(int index)
{
    MemoryManager& manager = Manager();
    return index >= 0 && index < manager.m_NumAllocators ? manager.m_Allocators[index] : nullptr;
}

BaseAllocator* MemoryManagerTestAccess::GetThreadTempAllocator()
{
    return Manager().m_ThreadTempAllocator;
}

// Swaps a fixed label's allocator and returns the old one, so a caller can put it back. Going
// through SetLabelAllocator also refreshes the inline entry; otherwise requests would keep
// reaching the old heap's cache. The label's entry is written without a lock, so no other thread
// may be using the label meanwhile.
BaseAllocator* MemoryManagerTestAccess::ExchangeLabelAllocator(MemLabelIdentifier label, BaseAllocator* allocator)
{
    assert(label >= 0 && label < kMemLabelCount && allocator);
    MemoryManager& manager = Manager();
    BaseAllocator* previous = manager.m_Labels[label].allocator;
    manager.SetLabelAllocator(label, allocator);
    return previous;
}

#include "Runtime/ObjectModel/Memory/Internal/Tlsf.h"

#include "Runtime/ObjectModel/Memory/Internal/AlignmentMath.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
// Sizes are kept in 8-byte steps (the word size here); the free-list index covers blocks below 2^30.
constexpr int kSlIndexCountLog2 = 5;
constexpr int kAlignSizeLog2 = 3;
constexpr size_t kAlignSize = size_t(1) << kAlignSizeLog2;
constexpr int kFlIndexMax = 30;
constexpr int kSlIndexCount = 1 << kSlIndexCountLog2;
constexpr int kFlIndexShift = kSlIndexCountLog2 + kAlignSizeLog2;
constexpr int kFlIndexCount = kFlIndexMax - kFlIndexShift + 1;
// Below this, one first-level class split into kSlIndexCount lists of kAlignSize steps.
constexpr size_t kSmallBlockSize = size_t(1) << kFlIndexShift;

static_assert(kFlIndexCount == 23 && kSmallBlockSize == 256);

// A block's header. prevPhysBlock is stored in the last word of the previous block and is valid
// only while that block is free; nextFree/prevFree live in the payload of a free block. So a used
// block costs one word (size).
struct BlockHeader
{
    BlockHeader* prevPhysBlock;
    size_t size;
    BlockHeader* nextFree;
    BlockHeader* prevFree;
};

constexpr size_t kFreeBit = 1;
constexpr size_t kPrevFreeBit = 2;
constexpr size_t kFlagBits = kFreeBit | kPrevFreeBit;

constexpr size_t kBlockHeaderOverhead = sizeof(size_t);
constexpr size_t kBlockStartOffset = offsetof(BlockHeader, size) + sizeof(size_t);
// A free block must hold its two links and the next block's prevPhysBlock.
constexpr size_t kBlockSizeMin = sizeof(BlockHeader) - sizeof(BlockHeader*);
// Requests of this size and above fail.
constexpr size_t kBlockSizeMax = size_t(1) << kFlIndexMax;
// The largest block the index can hold: a free block of exactly 2^30 would map one class past the end.
constexpr size_t kLargestBlock = kBlockSizeMax - kAlignSize;

struct Control
{
    // Every empty free list points here, so list edits need no null checks.
    BlockHeader blockNull;
    uint32_t flBitmap;
    uint32_t slBitmap[kFlIndexCount];
    BlockHeader* blocks[kFlIndexCount][kSlIndexCount];
};

// The control structure, the first block's size word and the zero-sized sentinel's size word.
constexpr size_t kPoolOverhead = sizeof(Control) + 2 * kBlockHeaderOverhead;
constexpr size_t kMinPoolSize = kPoolOverhead + kBlockSizeMin;
constexpr size_t kMaxPoolSize = kPoolOverhead + kLargestBlock;

static_assert(sizeof(Control) % kAlignSize == 0);
static_assert(kMinPoolSize == 6056 && kMaxPoolSize == 1073747848);

int Ffs(uint32_t word)
{
    return word ? __builtin_ctz(word) : -1;
}
int FlsSize(size_t size)
{
    return size ? 63 - __builtin_clzll(size) : -1;
}

bool IsAligned(const void* p, size_t align)
{
    return (reinterpret_cast<uintptr_t>(p) & (align - 1)) == 0;
}
void* AlignPtr(const void* p, size_t align)
{
    return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(p) + (align - 1)) & ~(uintptr_t(align) - 1));
}

size_t BlockSize(const BlockHeader* block)
{
    return block->size & ~kFlagBits;
}
void SetBlockSize(BlockHeader* block, size_t size)
{
    block->size = size | (block->size & kFlagBits);
}
bool IsLast(const BlockHeader* block)
{
    return BlockSize(block) == 0;
}
bool IsFree(const BlockHeader* block)
{
    return (block->size & kFreeBit) != 0;
}
void SetFree(BlockHeader* block)
{
    block->size |= kFreeBit;
}
void SetUsed(BlockHeader* block)
{
    block->size &= ~kFreeBit;
}
bool IsPrevFree(const BlockHeader* block)
{
    return (block->size & kPrevFreeBit) != 0;
}
void SetPrevFree(BlockHeader* block)
{
    block->size |= kPrevFreeBit;
}
void SetPrevUsed(BlockHeader* block)
{
    block->size &= ~kPrevFreeBit;
}

BlockHeader* BlockFromPtr(const void* ptr)
{
    return reinterpret_cast<BlockHeader*>(const_cast<unsigned char*>(static_cast<const unsigned char*>(ptr)) -
                                          kBlockStartOffset);
}
void* BlockToPtr(const BlockHeader* block)
{
    return const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(block)) + kBlockStartOffset;
}
BlockHeader* OffsetToBlock(const void* ptr, ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(const_cast<unsigned char*>(static_cast<const unsigned char*>(ptr)) +
                                          offset);
}

BlockHeader* FirstBlock(Control* control)
{
    return OffsetToBlock(control, ptrdiff_t(sizeof(Control) - kBlockHeaderOverhead));
}

BlockHeader* BlockPrev(const BlockHeader* block)
{
    assert(IsPrevFree(block));
    return block->prevPhysBlock;
}

BlockHeader* BlockNext(const BlockHeader* block)
{
    assert(!IsLast(block));
    return OffsetToBlock(BlockToPtr(block), ptrdiff_t(BlockSize(block) - kBlockHeaderOverhead));
}

BlockHeader* LinkNext(BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    next->prevPhysBlock = block;
    return next;
}

void MarkAsFree(BlockHeader* block)
{
    BlockHeader* next = LinkNext(block);
    SetPrevFree(next);
    SetFree(block);
}

void MarkAsUsed(BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    SetPrevUsed(next);
    SetUsed(block);
}

// The block size serving a request: at least the minimum, in 8-byte steps; 0 when it cannot be had.
size_t AdjustRequestSize(size_t size, size_t align)
{
    if (size >= kBlockSizeMax)
        return 0;
    const size_t aligned = AlignUp(size, align);
    if (aligned >= kBlockSizeMax)
        return 0;
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

void MappingInsert(size_t size, int* fl, int* sl)
{
    if (size < kSmallBlockSize)
    {
        *fl = 0;
        *sl = int(size / kAlignSize);
    }
    else
    {
        const int f = FlsSize(size);
        *sl = int(size >> (f - kSlIndexCountLog2)) ^ (1 << kSlIndexCountLog2);
        *fl = f - (kFlIndexShift - 1);
    }
}

// Rounds the request up to the next list boundary, so that any block of the found list fits.
void MappingSearch(size_t size, int* fl, int* sl)
{
    if (size >= kSmallBlockSize)
        size += (size_t(1) << (FlsSize(size) - kSlIndexCountLog2)) - 1;
    MappingInsert(size, fl, sl);
}

BlockHeader* SearchSuitableBlock(Control* control, int* fl, int* sl)
{
    uint32_t slMap = control->slBitmap[*fl] & (~0u << *sl);
    if (!slMap)
    {
        const uint32_t flMap = *fl + 1 < 32 ? control->flBitmap & (~0u << (*fl + 1)) : 0;
        if (!flMap)
            return nullptr;
        *fl = Ffs(flMap);
        slMap = control->slBitmap[*fl];
    }
    assert(slMap);
    *sl = Ffs(slMap);
    return control->blocks[*fl][*sl];
}

void RemoveFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* prev = block->prevFree;
    BlockHeader* next = block->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    if (control->blocks[fl][sl] == block)
    {
        control->blocks[fl][sl] = next;
        if (next == &control->blockNull)
        {
            control->slBitmap[fl] &= ~(1u << sl);
            if (!control->slBitmap[fl])
                control->flBitmap &= ~(1u << fl);
        }
    }
}

void InsertFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* current = control->blocks[fl][sl];
    block->nextFree = current;
    block->prevFree = &control->blockNull;
    current->prevFree = block;
    control->blocks[fl][sl] = block;
    control->flBitmap |= 1u << fl;
    control->slBitmap[fl] |= 1u << sl;
}

void BlockRemove(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    RemoveFreeBlock(control, block, fl, sl);
}

void BlockInsert(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    InsertFreeBlock(control, block, fl, sl);
}

bool CanSplit(const BlockHeader* block, size_t size)
{
    return BlockSize(block) >= sizeof(BlockHeader) + size;
}

// Cuts the block to size and returns the free remainder (not yet in a list).
BlockHeader* Split(BlockHeader* block, size_t size)
{
    BlockHeader* remaining = OffsetToBlock(BlockToPtr(block), ptrdiff_t(size - kBlockHeaderOverhead));
    const size_t remainSize = BlockSize(block) - (size + kBlockHeaderOverhead);
    assert(remainSize >= kBlockSizeMin);
    remaining->size = remainSize;
    SetBlockSize(block, size);
    MarkAsFree(remaining);
    return remaining;
}

BlockHeader* Absorb(BlockHeader* prev, BlockHeader* block)
{
    assert(!IsLast(prev));
    prev->size += BlockSize(block) + kBlockHeaderOverhead;
    LinkNext(prev);
    return prev;
}

BlockHeader* MergePrev(Control* control, BlockHeader* block)
{
    if (IsPrevFree(block))
    {
        BlockHeader* prev = BlockPrev(block);
        assert(IsFree(prev));
        BlockRemove(control, prev);
        block = Absorb(prev, block);
    }
    return block;
}

BlockHeader* MergeNext(Control* control, BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    if (IsFree(next))
    {
        assert(!IsLast(block));
        BlockRemove(control, next);
        block = Absorb(block, next);
    }
    return block;
}

void TrimFree(Control* control, BlockHeader* block, size_t size)
{
    assert(IsFree(block));
    if (CanSplit(block, size))
    {
        BlockHeader* remaining = Split(block, size);
        LinkNext(block);
        SetPrevFree(remaining);
        BlockInsert(control, remaining);
    }
}

void TrimUsed(Control* control, BlockHeader* block, size_t size)
{
    assert(!IsFree(block));
    if (CanSplit(block, size))
    {
        BlockHeader* remaining = Split(block, size);
        SetPrevUsed(remaining);
        remaining = MergeNext(control, remaining);
        BlockInsert(control, remaining);
    }
}

// Gives the first `size` bytes (a free block of its own, put back in the lists) away and returns the rest.
BlockHeader* TrimFreeLeading(Control* control, BlockHeader* block, size_t size)
{
    BlockHeader* remaining = block;
    if (CanSplit(block, size))
    {
        remaining = Split(block, size - kBlockHeaderOverhead);
        SetPrevFree(remaining);
        LinkNext(block);
        BlockInsert(control, block);
    }
    return remaining;
}

BlockHeader* LocateFree(Control* control, size_t size)
{
    int fl = 0, sl = 0;
    MappingSearch(size, &fl, &sl);
    // Requests just below the largest block round up past the last class.
    if (fl >= kFlIndexCount)
        return nullptr;
    BlockHeader* block = SearchSuitableBlock(control, &fl, &sl);
    if (block)
    {
        assert(BlockSize(block) >= size);
        RemoveFreeBlock(control, block, fl, sl);
    }
    return block;
}

void* PrepareUsed(Control* control, BlockHeader* block, size_t size)
{
    if (!block)
        return nullptr;
    TrimFree(control, block, size);
    MarkAsUsed(block);
    return BlockToPtr(block);
}

// The region size that the first block gets out of `bytes`, or 0 when refused.
size_t PoolBytes(size_t bytes)
{
    if (bytes < kMinPoolSize || bytes > kMaxPoolSize)
        return 0;
    return AlignDown(bytes - kPoolOverhead, kAlignSize);
}
} // namespace

size_t TlsfMinPoolSize()
{
    return kMinPoolSize;
}
size_t TlsfMaxPoolSize()
{
    return kMaxPoolSize;
}
size_t TlsfPoolCapacity(size_t bytes)
{
    return PoolBytes(bytes);
}

TlsfControl TlsfCreate(void* memory, size_t bytes)
{
    assert(IsAligned(memory, kAlignSize));
    const size_t poolBytes = PoolBytes(bytes);
    if (!poolBytes)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "tlsf_create: Pool size must be between %u and %u bytes.\n",
                      unsigned(kMinPoolSize), unsigned(kMaxPoolSize));
        MemoryPrint(text);
        return nullptr;
    }

    Control* control = static_cast<Control*>(memory);
    control->blockNull.nextFree = &control->blockNull;
    control->blockNull.prevFree = &control->blockNull;
    control->blockNull.prevPhysBlock = nullptr;
    control->blockNull.size = 0;
    control->flBitmap = 0;
    for (int i = 0; i < kFlIndexCount; ++i)
    {
        control->slBitmap[i] = 0;
        for (int j = 0; j < kSlIndexCount; ++j)
            control->blocks[i][j] = &control->blockNull;
    }

    // The first block's prevPhysBlock overlaps the control's last word; it is never read, because
    // nothing lies before the first block.
    BlockHeader* block = FirstBlock(control);
    block->size = poolBytes;
    SetFree(block);
    SetPrevUsed(block);
    BlockInsert(control, block);

    BlockHeader* sentinel = LinkNext(block);
    sentinel->size = 0;
    SetUsed(sentinel);
    SetPrevFree(sentinel);
    return control;
}

void* TlsfMalloc(TlsfControl tlsf, size_t size)
{
    Control* control = static_cast<Control*>(tlsf);
    const size_t adjust = AdjustRequestSize(size, kAlignSize);
    if (!adjust)
        return nullptr;
    return PrepareUsed(control, LocateFree(control, adjust), adjust);
}

void* TlsfMemalign(TlsfControl tlsf, size_t alignment, size_t size)
{
    assert(alignment && (alignment & (alignment - 1)) == 0);
    if (alignment <= kAlignSize)
        return TlsfMalloc(tlsf, size);

    Control* control = static_cast<Control*>(tlsf);
    const size_t adjust = AdjustRequestSize(size, kAlignSize);
    if (!adjust || alignment >= kBlockSizeMax)
        return nullptr;
    // Room to move the start forward to the alignment while leaving a valid free block in front.
    const size_t gapMinimum = sizeof(BlockHeader);
    const size_t withGap = AdjustRequestSize(adjust + alignment + gapMinimum, alignment);
    if (!withGap)
        return nullptr;

    BlockHeader* block = LocateFree(control, withGap);
    if (!block)
        return nullptr;
    void* ptr = BlockToPtr(block);
    void* aligned = AlignPtr(ptr, alignment);
    size_t gap = size_t(static_cast<unsigned char*>(aligned) - static_cast<unsigned char*>(ptr));
    if (gap && gap < gapMinimum)
    {
        const size_t gapRemain = gapMinimum - gap;
        const size_t offset = gapRemain > alignment ? gapRemain : alignment;
        aligned = AlignPtr(static_cast<unsigned char*>(aligned) + offset, alignment);
        gap = size_t(static_cast<unsigned char*>(aligned) - static_cast<unsigned char*>(ptr));
    }
    if (gap)
    {
        assert(gap >= gapMinimum);
        block = TrimFreeLeading(control, block, gap);
    }
    assert(IsAligned(BlockToPtr(block), alignment));
    return PrepareUsed(control, block, adjust);
}

void TlsfFree(TlsfControl tlsf, void* ptr)
{
    if (!ptr)
        return;
    Control* control = static_cast<Control*>(tlsf);
    BlockHeader* block = BlockFromPtr(ptr);
    assert(!IsFree(block) && "block already freed");
    MarkAsFree(block);
    block = MergePrev(control, block);
    block = MergeNext(control, block);
    BlockInsert(control, block);
}

void* TlsfRealloc(TlsfControl tlsf, void* ptr, size_t size, size_t alignment)
{
    if (!ptr)
        return TlsfMemalign(tlsf, alignment, size);
    Control* control = static_cast<Control*>(tlsf);
    const size_t adjust = size ? AdjustRequestSize(size, kAlignSize) : 0;
    if (!adjust)
        return nullptr;

    BlockHeader* block = BlockFromPtr(ptr);
    assert(!IsFree(block) && "block already freed");
    BlockHeader* next = BlockNext(block);
    const size_t current = BlockSize(block);
    const size_t combined = current + BlockSize(next) + kBlockHeaderOverhead;

    // In place when the block may keep its address: it is aligned well enough and it, or it and a
    // free neighbour, hold the new size.
    const bool fitsInPlace = adjust <= current || (IsFree(next) && adjust <= combined);
    if (!fitsInPlace || !IsAligned(ptr, alignment > kAlignSize ? alignment : kAlignSize))
    {
        void* fresh = TlsfMemalign(tlsf, alignment, size);
        if (fresh)
        {
            std::memcpy(fresh, ptr, current < size ? current : size);
            TlsfFree(tlsf, ptr);
        }
        return fresh;
    }
    if (adjust > current)
    {
        MergeNext(control, block);
        MarkAsUsed(block);
    }
    TrimUsed(control, block, adjust);
    return ptr;
}

size_t TlsfBlockSize(const void* ptr)
{
    return ptr ? BlockSize(BlockFromPtr(ptr)) : 0;
}

namespace
{
// Whether `bytes` of a header may be read at `at`: aligned and, when the region is known, inside it.
bool Readable(const void* at, size_t bytes, uintptr_t low, uintptr_t high)
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(at);
    return IsAligned(at, kAlignSize) && p >= low && p <= high && high - p >= bytes;
}

// Minus the number of failed conditions of the free lists against the bitmaps and the blocks' flags.
// Blocks are read only inside [low, high) (the region, or everything when it is not known), so a
// damaged link or size is counted instead of followed.
int CheckFreeLists(Control* control, uintptr_t low, uintptr_t high)
{
    // blockNull's own links are scratch (list edits write through them), so only the lists are checked.
    int status = 0;
    for (int i = 0; i < kFlIndexCount; ++i)
    {
        const bool flListed = (control->flBitmap & (1u << i)) != 0;
        if (flListed && control->slBitmap[i] == 0)
            --status;
        for (int j = 0; j < kSlIndexCount; ++j)
        {
            const bool slListed = (control->slBitmap[i] & (1u << j)) != 0;
            BlockHeader* block = control->blocks[i][j];
            if (!slListed)
            {
                if (block != &control->blockNull)
                    --status;
                continue;
            }
            if (!flListed)
                --status;
            if (block == &control->blockNull)
                --status;
            BlockHeader* prev = &control->blockNull;
            while (block != &control->blockNull)
            {
                if (!Readable(block, sizeof(BlockHeader), low, high))
                {
                    --status;
                    break;
                }
                const size_t size = BlockSize(block);
                int fl, sl;
                MappingInsert(size, &fl, &sl);
                const bool sizeOk = size >= kBlockSizeMin && size < kBlockSizeMax && (size & (kAlignSize - 1)) == 0;
                const BlockHeader* next = sizeOk ? BlockNext(block) : nullptr;
                // the next block may be the sentinel, which has no links
                const bool nextOk = next && Readable(next, kBlockStartOffset, low, high);
                const int failed = int(!IsFree(block)) + int(IsPrevFree(block)) + int(!nextOk || IsFree(next)) +
                                   int(!nextOk || !IsPrevFree(next)) + int(!sizeOk) + int(fl != i || sl != j) +
                                   int(block->prevFree != prev);
                status -= failed;
                // The links of a block that fails are not to be trusted: the list's walk ends there.
                if (failed)
                    break;
                prev = block;
                block = block->nextFree;
            }
        }
    }
    return status;
}
} // namespace

bool TlsfCheck(TlsfControl tlsf)
{
    return CheckFreeLists(static_cast<Control*>(tlsf), 0, UINTPTR_MAX) == 0;
}

void TlsfIntegrityWalker(void* ptr, size_t size, bool, void* user)
{
    TlsfIntegrityState* state = static_cast<TlsfIntegrityState*>(user);
    const BlockHeader* block = BlockFromPtr(ptr);
    if (size != BlockSize(block))
        --state->status;
    if (state->prevStatus != int(IsPrevFree(block)))
        --state->status;
    state->prevStatus = int(IsFree(block));
}

void TlsfDefaultWalker(void* ptr, size_t size, bool used, void*)
{
    char text[96];
    std::snprintf(text, sizeof(text), "\t%p %s size: %zu\n", ptr, used ? "used" : "free", size);
    MemoryPrint(text);
}

int TlsfCheckStatus(TlsfControl tlsf, size_t bytes)
{
    TlsfIntegrityState state;
    // a chain that leaves the region or whose flags disagree stops the walk: one more failure
    if (!TlsfWalkPool(tlsf, bytes, TlsfIntegrityWalker, &state))
        --state.status;
    const uintptr_t low = reinterpret_cast<uintptr_t>(tlsf) + sizeof(Control) - kBlockHeaderOverhead;
    const uintptr_t high = reinterpret_cast<uintptr_t>(tlsf) + bytes;
    return state.status + CheckFreeLists(static_cast<Control*>(tlsf), low, high);
}

bool TlsfWalkPool(TlsfControl tlsf, size_t bytes, TlsfWalker walker, void* user)
{
    Control* control = static_cast<Control*>(tlsf);
    const size_t poolBytes = PoolBytes(bytes);
    if (!poolBytes)
        return false;
    const uintptr_t start = reinterpret_cast<uintptr_t>(control) + sizeof(Control) - kBlockHeaderOverhead;
    const uintptr_t sentinelAt = start + poolBytes + kBlockHeaderOverhead;

    BlockHeader* block = FirstBlock(control);
    bool prevFree = false;
    while (true)
    {
        const uintptr_t at = reinterpret_cast<uintptr_t>(block);
        if (at > sentinelAt || IsPrevFree(block) != prevFree)
            return false;
        if (IsLast(block))
            return at == sentinelAt && !IsFree(block);
        const size_t size = BlockSize(block);
        // Neighbouring free blocks are always merged.
        if (size < kBlockSizeMin || size > sentinelAt - at || (size & (kAlignSize - 1)) ||
            (prevFree && IsFree(block)))
            return false;
        (walker ? walker : TlsfDefaultWalker)(BlockToPtr(block), size, !IsFree(block), user);
        prevFree = IsFree(block);
        block = BlockNext(block);
    }
}

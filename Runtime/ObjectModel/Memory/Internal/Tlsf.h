#pragma once
// Two-level segregated fit heap over one region, with its control structure at the region's start:
// constant-time allocation and free with immediate coalescing. 64-bit layout: 8-byte granularity,
// pointer-sized free-list links, 32 second-level lists per first-level class, blocks below 2^30.

#include <cstddef>

// The control structure handle; it is the start of the region it manages.
using TlsfControl = void*;

// Smallest and largest region TlsfCreate accepts (control structure and block overhead included).
size_t TlsfMinPoolSize();
size_t TlsfMaxPoolSize();
// Usable bytes of the single free block a fresh region of that size holds (0 when refused).
size_t TlsfPoolCapacity(size_t bytes);

// Builds the heap in memory[0, bytes); memory must be 8-byte aligned. Out-of-range sizes are
// refused with a printed message and null.
TlsfControl TlsfCreate(void* memory, size_t bytes);

// Null when no free block fits. A zero size takes the smallest block.
void* TlsfMalloc(TlsfControl tlsf, size_t size);
// alignment is a power of two; up to 8 is plain TlsfMalloc.
void* TlsfMemalign(TlsfControl tlsf, size_t alignment, size_t size);
// Grows or shrinks in place when it can, else moves within the region keeping the alignment.
// Null (and the block untouched) when it cannot; size 0 is refused the same way.
void* TlsfRealloc(TlsfControl tlsf, void* block, size_t size, size_t alignment);
void TlsfFree(TlsfControl tlsf, void* block);

// Usable size of a block: its size word without the two flag bits.
size_t TlsfBlockSize(const void* block);

// Checks the free lists and bitmaps of the control structure.
bool TlsfCheck(TlsfControl tlsf);
// The same as a count: 0 when the region (bytes as given to TlsfCreate) and its free lists are
// consistent, else minus the number of failed conditions (the walk with TlsfIntegrityWalker, a
// walk that had to stop, then each free list against the bitmaps and its blocks' flags).
int TlsfCheckStatus(TlsfControl tlsf, size_t bytes);

using TlsfWalker = void (*)(void* block, size_t size, bool used, void* user);
// Visits every block of the region (bytes as given to TlsfCreate) in address order; false, and the
// walk stopped, when the block chain leaves the region or its flags disagree. A null walker is
// TlsfDefaultWalker.
bool TlsfWalkPool(TlsfControl tlsf, size_t bytes, TlsfWalker walker, void* user);

// Prints one line per block: its address, used or free, and its size.
void TlsfDefaultWalker(void* block, size_t size, bool used, void* user);
// The walker of TlsfCheckStatus: counts a size that differs from the block's size word and a
// previous-free flag that differs from the previous block's state.
struct TlsfIntegrityState
{
    int prevStatus = 0; // the previous block was free
    int status = 0;
};
void TlsfIntegrityWalker(void* block, size_t size, bool used, void* state);

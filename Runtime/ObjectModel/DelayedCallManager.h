#pragma once
// Calls on objects at a later time or a later point of the frame: coroutines resume, first Start
// calls, repeating invocations and delayed destruction all wait here. A call names its target by
// instance ID, so a call whose target was destroyed meanwhile is dropped (its clean-up still runs).
// The player loop runs Update several times per frame, each time with a mask of the call kinds
// that may run at that point. Main thread only.

#include "Runtime/ObjectModel/GameManager.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <set>

class DelayedCallManager;

using DelayedCallFunction = void (*)(Object* target, void* userData);
using DelayedCallCleanupFunction = void (*)(void* userData);
// Returns true when the record's user data matches the caller's.
using DelayedCallMatchFunction = bool (*)(void* recordUserData, void* matchUserData);

// Mode bits of a call.
enum DelayedCallMode : int
{
    kRunFixedFrameRate = 1,       // time base: fixed time; runs in passes with mask bit 1
    kRunDynamicFrameRate = 2,     // time base: frame time; runs in passes with mask bit 2
    kRunStartupFrame = 4,         // runs in passes with mask bit 4 (early in the frame)
    kWaitForNextFrame = 8,        // not before the next frame
    kAfterEverythingFrame = 32,   // runs in passes with mask bit 32 (end of frame)
    kRunOnClearAll = 64,          // runs, when the target exists, as the whole set is cleared
};

namespace DelayedCallInternal
{
// Records (with their ordering links) come from one pool whose block is the record's real size.
void* AllocateRecord(size_t size);
void DeallocateRecord(void* block);
// The pool's bubble count (0 before the first record); lets tests see that warm frames allocate nothing.
size_t GetRecordPoolBubbleCount();

template <class T> struct RecordAllocator
{
    using value_type = T;
    RecordAllocator() = default;
    template <class U> RecordAllocator(const RecordAllocator<U>&) {}
    T* allocate(size_t count)
    {
        (void)count;
        assert(count == 1);
        return static_cast<T*>(AllocateRecord(sizeof(T)));
    }
    void deallocate(T* block, size_t) { DeallocateRecord(block); }
    template <class U> bool operator==(const RecordAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const RecordAllocator<U>&) const { return false; }
};
} // namespace DelayedCallInternal

class DelayedCallManager : public GlobalGameManager
{
    ORVEX_OBJECT_CLASS(DelayedCallManager, GlobalGameManager, 98, false)
public:
    DelayedCallManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~DelayedCallManager() override;

    // Runs ClearAll, then leaves the manager table.
    void PrepareForDestroy() override;

    // Schedules callback(target, userData) after delay seconds on the time base the mode picks.
    // A non-zero repeatRate repeats it at that interval; cleanup (may be null) releases userData once
    // the call leaves the set for good.
    void CallDelayed(DelayedCallFunction callback, Object* target, float delay, void* userData, float repeatRate,
                     DelayedCallCleanupFunction cleanup, int mode);
    // Removes the target's calls of this callback (and, with a match function, only those it accepts),
    // running their clean-ups.
    void CancelCallDelayed(Object* target, DelayedCallFunction callback, DelayedCallMatchFunction match,
                           void* matchUserData);
    // Removes the target's calls of either callback, running their clean-ups.
    void CancelCallDelayed2(Object* target, DelayedCallFunction callbackA, DelayedCallFunction callbackB);
    // Runs the due calls the mask allows.
    virtual void Update(int mask);
    // Runs the mode-64 calls whose target exists and every clean-up, and empties the set.
    void ClearAll();

    // Pending calls (tests and diagnostics).
    size_t GetPendingCallCount() const { return m_CallObjectFunctions.size(); }
    int32_t GetUpdateCount() const { return m_UpdateCount; }

private:
    struct Callback
    {
        double time;              // due time, seconds (+infinity for a NaN delay: never due)
        int32_t frame;            // -1, or the first frame count it may run in
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCallFunction call;
        DelayedCallCleanupFunction cleanup;
        int32_t object;           // target instance ID
        int32_t mode;
        int32_t timeStamp;        // m_UpdateCount at scheduling

        bool operator<(const Callback& other) const { return time < other.time; }
    };
    using Container = std::multiset<Callback, std::less<Callback>, DelayedCallInternal::RecordAllocator<Callback>>;
    using Iterator = Container::iterator;

    // A position that removals must step past (the running Update's and any running cancel's).
    struct Cursor
    {
        Iterator position;
        Cursor* outer;
    };

    // Removes a record, first moving every cursor that points at it to its successor.
    void RemoveRecord(Iterator record);
    // Runs a cancel's removal over the records the predicate picks, in due-time order.
    template <class Predicate> void CancelWhere(int32_t instanceID, Predicate predicate);
    static Object* TargetInMemory(int32_t instanceID);

    Container m_CallObjectFunctions;
    Iterator m_NextIterator;
    int32_t m_UpdateCount = 0;
    Cursor* m_Cursors = nullptr;
};

// The global instance (manager table index 8); null when there is none.
DelayedCallManager* GetDelayedCallManagerPtr();
DelayedCallManager& GetDelayedCallManager();

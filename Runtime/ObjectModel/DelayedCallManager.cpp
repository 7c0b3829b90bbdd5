#include "Runtime/ObjectModel/DelayedCallManager.h"

#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/TimeSource.h"
#include "Runtime/PlatformServices/MemoryPool.h"

#include <cmath>
#include <iterator>
#include <limits>

ORVEX_IMPLEMENT_OBJECT_CLASS(DelayedCallManager)

namespace DelayedCallInternal
{
namespace
{
constexpr int kRecordBubbleSize = 32768;
MemoryPool* s_RecordPool = nullptr;
} // namespace

void* AllocateRecord(size_t size)
{
    // Made on first use and shared by every manager; it lives to the end of the process because
    // records may outlive any one manager's destruction order at shut-down.
    if (s_RecordPool == nullptr)
        s_RecordPool = ORVEX_NEW(MemoryPool, kMemPoolAlloc, false, "mempoolalloc", int(size), kRecordBubbleSize,
                                 kMemPoolAlloc);
    assert(size_t(s_RecordPool->GetBlockSize()) >= size);
    void* block = s_RecordPool->Allocate(size);
    assert(block != nullptr);
    return block;
}

void DeallocateRecord(void* block)
{
    assert(s_RecordPool != nullptr);
    s_RecordPool->Deallocate(block);
}

size_t GetRecordPoolBubbleCount()
{
    return s_RecordPool != nullptr ? s_RecordPool->GetBubbleCount() : 0;
}
} // namespace DelayedCallInternal

DelayedCallManager::DelayedCallManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_NextIterator(m_CallObjectFunctions.end())
{
}

DelayedCallManager::~DelayedCallManager()
{
    // Clean-ups must run exactly once even when nobody cleared the manager first.
    ClearAll();
}

void DelayedCallManager::PrepareForDestroy()
{
    ClearAll();
    GlobalGameManager::PrepareForDestroy();
}

Object* DelayedCallManager::TargetInMemory(int32_t instanceID)
{
    // In memory only: a call never makes its target load.
    return FindObjectInMemory(instanceID);
}

void DelayedCallManager::CallDelayed(DelayedCallFunction callback, Object* target, float delay, void* userData,
                                     float repeatRate, DelayedCallCleanupFunction cleanup, int mode)
{
    const TimeSource& time = GetTimeSource();
    double base = std::numeric_limits<double>::max();
    if ((mode & kRunFixedFrameRate) != 0)
        base = time.GetFixedTime();
    if ((mode & kRunDynamicFrameRate) != 0 && time.GetFrameTime() < base)
        base = time.GetFrameTime();
    if ((mode & (kRunFixedFrameRate | kRunDynamicFrameRate)) == 0)
        base = time.GetCurrentTime();

    Callback record;
    record.time = double(delay) + base;
    // A NaN due time would break the set's order and block every later call: it is never due instead.
    if (std::isnan(record.time))
        record.time = std::numeric_limits<double>::infinity();
    record.frame = (mode & kWaitForNextFrame) != 0 ? time.GetFrameCount() + 1 : -1;
    record.repeatRate = repeatRate;
    record.repeat = repeatRate != 0.0f;
    record.userData = userData;
    record.call = callback;
    record.cleanup = cleanup;
    record.object = target != nullptr ? target->GetInstanceID() : 0;
    record.mode = mode;
    record.timeStamp = m_UpdateCount;
    m_CallObjectFunctions.insert(record); // after equal due times
}

void DelayedCallManager::RemoveRecord(Iterator record)
{
    if (record == m_NextIterator)
        ++m_NextIterator;
    for (Cursor* cursor = m_Cursors; cursor != nullptr; cursor = cursor->outer)
    {
        if (cursor->position == record)
            ++cursor->position;
    }
    m_CallObjectFunctions.erase(record);
}

template <class Predicate> void DelayedCallManager::CancelWhere(int32_t instanceID, Predicate predicate)
{
    // Clean-ups may schedule or cancel calls themselves; the cursor keeps this walk valid.
    Cursor cursor{m_CallObjectFunctions.begin(), m_Cursors};
    m_Cursors = &cursor;
    while (cursor.position != m_CallObjectFunctions.end())
    {
        const Iterator record = cursor.position;
        ++cursor.position;
        if (record->object != instanceID || !predicate(*record))
            continue;
        const DelayedCallCleanupFunction cleanup = record->cleanup;
        void* const userData = record->userData;
        RemoveRecord(record);
        if (cleanup != nullptr)
            cleanup(userData);
    }
    m_Cursors = cursor.outer;
}

void DelayedCallManager::CancelCallDelayed(Object* target, DelayedCallFunction callback,
                                           DelayedCallMatchFunction match, void* matchUserData)
{
    const int32_t instanceID = target != nullptr ? target->GetInstanceID() : 0;
    CancelWhere(instanceID, [&](const Callback& record) {
        return record.call == callback && (match == nullptr || match(record.userData, matchUserData));
    });
}

void DelayedCallManager::CancelCallDelayed2(Object* target, DelayedCallFunction callbackA,
                                            DelayedCallFunction callbackB)
{
    const int32_t instanceID = target != nullptr ? target->GetInstanceID() : 0;
    CancelWhere(instanceID,
                [&](const Callback& record) { return record.call == callbackA || record.call == callbackB; });
}

void DelayedCallManager::Update(int mask)
{
    const TimeSource& time = GetTimeSource();
    const double now = time.GetCurrentTime();
    const int32_t frame = time.GetFrameCount();
    ++m_UpdateCount;

    Iterator record = m_CallObjectFunctions.begin();
    while (record != m_CallObjectFunctions.end() && record->time <= now)
    {
        m_NextIterator = std::next(record);
        if ((record->mode & mask) == 0 || record->timeStamp == m_UpdateCount || record->frame > frame)
        {
            record = m_NextIterator;
            continue;
        }

        Object* target = TargetInMemory(record->object);
        const DelayedCallFunction call = record->call;
        const DelayedCallCleanupFunction cleanup = record->cleanup;
        void* const userData = record->userData;
        if (target != nullptr && record->repeat)
        {
            // The next interval is a new record (after its equals); it keeps its scheduling count,
            // so a call that is still due runs again in this Update and catches up.
            Callback next = *record;
            next.time += double(next.repeatRate);
            if (std::isnan(next.time))
                next.time = std::numeric_limits<double>::infinity();
            if ((next.mode & kWaitForNextFrame) != 0)
                next.frame = frame + 1;
            m_CallObjectFunctions.insert(next);
            // A later interval sits after the record, so the walk reaches it while still due.
            m_NextIterator = std::next(record);
            RemoveRecord(record);
            call(target, userData);
        }
        else if (target != nullptr)
        {
            RemoveRecord(record);
            call(target, userData);
            if (cleanup != nullptr)
                cleanup(userData);
        }
        else
        {
            RemoveRecord(record);
            if (cleanup != nullptr)
                cleanup(userData);
        }
        record = m_NextIterator;
    }
    m_NextIterator = m_CallObjectFunctions.end();
}

void DelayedCallManager::ClearAll()
{
    // A delayed destruction run here may cancel other calls (and their clean-ups run there), so
    // each record leaves the set before its callback runs and the walk restarts at the earliest
    // record left: every clean-up runs exactly once.
    while (!m_CallObjectFunctions.empty())
    {
        const Iterator record = m_CallObjectFunctions.begin();
        const Callback copy = *record;
        RemoveRecord(record);
        if ((copy.mode & kRunOnClearAll) != 0)
        {
            if (Object* target = TargetInMemory(copy.object))
                copy.call(target, copy.userData);
        }
        if (copy.cleanup != nullptr)
            copy.cleanup(copy.userData);
    }
    m_NextIterator = m_CallObjectFunctions.end();
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return static_cast<DelayedCallManager*>(ManagerPtrByIndex(kManagerIndexDelayedCallManager));
}

DelayedCallManager& GetDelayedCallManager()
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    assert(manager != nullptr);
    return *manager;
}

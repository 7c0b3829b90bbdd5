// The batch-delete worker and the main-thread side of its batches.
//
// Stream layout, one batch: an int32 slot count n (1..256) in its own 4-byte block, then a block of
// n object pointers at 8-byte alignment (null slots allowed). A count of 0 tells the worker to stop.
// Slots are pointer-sized here, so the 524,288-byte ring holds about 250 full batches in flight.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/PersistentManagerInterface.h"
#include "Runtime/PlatformServices/Jobs/ThreadedStreamBuffer.h"
#include "Runtime/PlatformServices/Thread.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace
{
constexpr uint32_t kStreamSize = 524288;
constexpr uint32_t kSlotAlignment = alignof(Object*);

struct BatchDeleteWorker
{
    Thread thread;
    ThreadedStreamBuffer stream;
};

BatchDeleteWorker* s_Worker = nullptr;
BatchDeleteSubmitObserver s_Observer = nullptr;

void* BatchDeleteThreadMain(void* userData)
{
    ThreadedStreamBuffer& stream = static_cast<BatchDeleteWorker*>(userData)->stream;
    for (;;)
    {
        const int32_t count = stream.ReadValueType<int32_t>();
        if (count == 0)
        {
            stream.SubmitReads();
            break;
        }
        const void* slots = stream.GetReadPointer(uint32_t(count) * uint32_t(sizeof(Object*)), kSlotAlignment);
        for (int32_t i = 0; i < count; ++i)
        {
            Object* object;
            std::memcpy(&object, static_cast<const char*>(slots) + size_t(i) * sizeof(Object*), sizeof(Object*));
            if (object != nullptr)
                DeleteUnregisteredObject(object);
        }
        stream.SubmitReads();
    }
    return nullptr;
}

} // namespace

void BatchDeleteBegin(DeleteBatch& batch, int expectedCount)
{
    batch.capacity = std::clamp(expectedCount, 0, DeleteBatch::kMaxObjects);
    batch.count = 0;
}

void BatchDeleteAdd(DeleteBatch& batch, Object* object)
{
    if (object != nullptr && object->IsPersistent())
    {
        if (PersistentManagerInterface* pm = GetPersistentManagerPtr())
            pm->MakeObjectUnpersistent(object->GetInstanceID(), 1);
    }
    if (batch.count >= batch.capacity)
    {
        BatchDeleteSubmit(batch);
        BatchDeleteBegin(batch, DeleteBatch::kMaxObjects);
    }
    batch.objects[batch.count++] = object;
}

void BatchDeleteSubmit(DeleteBatch& batch)
{
    const int slotCount = batch.capacity;
    // A batch of no slots writes nothing: a count of 0 would stop the worker.
    if (slotCount == 0)
        return;
    std::fill(batch.objects + batch.count, batch.objects + slotCount, nullptr);

    int objectCount = 0;
    LockObjectMap();
    for (int i = 0; i < slotCount; ++i)
    {
        if (Object* object = batch.objects[i])
        {
            Object::UnregisterInstanceID(object);
            ++objectCount;
        }
    }
    UnlockObjectMap();

    if (s_Observer != nullptr)
        s_Observer(slotCount, objectCount);

    if (s_Worker == nullptr)
    {
        for (int i = 0; i < slotCount; ++i)
            DeleteUnregisteredObject(batch.objects[i]);
    }
    else
    {
        ThreadedStreamBuffer& stream = s_Worker->stream;
        stream.WriteValueType<int32_t>(slotCount);
        void* slots = stream.GetWritePointer(uint32_t(slotCount) * uint32_t(sizeof(Object*)), kSlotAlignment);
        std::memcpy(slots, batch.objects, size_t(slotCount) * sizeof(Object*));
        stream.SubmitWrites();
    }
    batch.capacity = 0;
    batch.count = 0;
}

void BatchDeleteByInstanceIDs(const int32_t* instanceIDs, int count)
{
    if (instanceIDs == nullptr || count <= 0)
        return;
    DeleteBatch batch;
    for (int first = 0; first < count; first += DeleteBatch::kMaxObjects)
    {
        const int chunk = std::min(DeleteBatch::kMaxObjects, count - first);
        BatchDeleteBegin(batch, chunk);
        for (int i = 0; i < chunk; ++i)
            BatchDeleteAdd(batch, FindObjectInMemory(instanceIDs[first + i]));
        BatchDeleteSubmit(batch);
    }
}

bool CreateBatchDeleteThread()
{
    if (s_Worker != nullptr)
        return false;
    BatchDeleteWorker* worker = ORVEX_NEW(BatchDeleteWorker, kMemManager);
    if (worker == nullptr)
        return false;
    if (!worker->stream.Create(ThreadedStreamBuffer::kModeThreaded, kStreamSize, kMemManager))
    {
        ORVEX_DELETE(worker, kMemManager);
        return false;
    }
    worker->thread.SetName("BatchDeleteObjects");
    worker->thread.SetPriority(kBelowNormalPriority);
    if (!worker->thread.Run(&BatchDeleteThreadMain, worker))
    {
        worker->stream.Destroy();
        ORVEX_DELETE(worker, kMemManager);
        return false;
    }
    s_Worker = worker;
    return true;
}

void StopBatchDeleteThread()
{
    BatchDeleteWorker* worker = s_Worker;
    if (worker == nullptr)
        return;
    worker->stream.WriteValueType<int32_t>(0);
    worker->stream.SubmitWrites();
    worker->thread.WaitForExit(false);
    worker->stream.Destroy();
    ORVEX_DELETE(worker, kMemManager);
    s_Worker = nullptr;
}

bool IsBatchDeleteThreadRunning()
{
    return s_Worker != nullptr;
}

void SetBatchDeleteSubmitObserver(BatchDeleteSubmitObserver observer)
{
    s_Observer = observer;
}

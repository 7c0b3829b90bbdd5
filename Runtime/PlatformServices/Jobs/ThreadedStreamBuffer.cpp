#include "Runtime/PlatformServices/Jobs/ThreadedStreamBuffer.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Semaphore.h"
#include "Runtime/PlatformServices/TimeUnits.h"

#include <algorithm>
#include <cassert>

// The shared fields, the two published positions and the two sides' private states: one cache line
// each, so the threads do not share lines while they work.
static_assert(sizeof(ThreadedStreamBuffer) == 5 * 64);

namespace
{
constexpr int kBufferAlignment = 64;
// Reallocation keeps only what the growable buffer's users need.
constexpr int kGrowAlignment = 16;

// How far a side may go, given the distance from its base to the other side's position (seen one
// buffer ahead for the writer). Positions wrap at 32 bits, so the distance is read as signed: a
// reader that wrapped before the writer published past the end sees a negative distance.
uint32_t ClampLimit(uint32_t distance, uint32_t size)
{
    const int32_t signedDistance = int32_t(distance);
    if (signedDistance <= 0)
        return 0;
    return std::min(uint32_t(signedDistance), size);
}

void SleepOn(Semaphore& semaphore, double& stallTime, ThreadedStreamBuffer::WaitCallback callback)
{
    if (callback)
        callback(1);
    const uint64_t start = GetAbsoluteTimeTicks();
    semaphore.WaitForSignal();
    const uint64_t end = GetAbsoluteTimeTicks();
    stallTime += double(float(double(TicksToTimeUnits(end - start)) * 1e-9));
    if (callback)
        callback(0);
}

// A side that publishes wakes the other one: only the waker that clears the flag signals, so a
// sleep gets exactly one signal.
void Wake(std::atomic<int32_t>& waiting, Semaphore* semaphore)
{
    int32_t expected = 1;
    if (waiting.compare_exchange_strong(expected, 0, std::memory_order_seq_cst))
        semaphore->Signal();
}

Semaphore* NewSemaphore(MemLabelIdentifier label)
{
    Semaphore* semaphore = ORVEX_NEW(Semaphore, label);
    semaphore->Create();
    return semaphore;
}

void DeleteSemaphore(Semaphore*& semaphore, MemLabelIdentifier label)
{
    if (!semaphore)
        return;
    semaphore->Destroy();
    ORVEX_DELETE(semaphore, label);
    semaphore = nullptr;
}
} // namespace

ThreadedStreamBuffer::ThreadedStreamBuffer() = default;

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    Destroy();
}

void ThreadedStreamBuffer::SetDefaults()
{
    m_Mode = kModeFixed;
    m_Size = 0;
    m_GrowthStep = kDefaultGrowthStep;
    m_SpinCount = kDefaultSpinCount;
    m_Buffer = nullptr;
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
    m_Label = kMemDefault;
    m_WriterWaiting.store(0, std::memory_order_relaxed);
    m_ReaderWaiting.store(0, std::memory_order_relaxed);
    m_ReadPositionPublished.store(0, std::memory_order_relaxed);
    m_WritePositionPublished.store(0, std::memory_order_relaxed);
    m_Reader = Side();
    m_Writer = Side();
}

bool ThreadedStreamBuffer::Create(Mode mode, uint32_t size, MemLabelIdentifier label)
{
    assert(mode != kModeFixed && "a fixed stream reads a buffer it does not own: InitFixed");
    assert(!m_Buffer && !m_WriterSemaphore && !m_ReaderSemaphore &&
           "Destroy the stream before creating it again");
    m_Mode = mode;
    m_Label = label;
    bool allocated = true;
    if (size > 0)
    {
        m_Buffer = static_cast<char*>(
            MallocWithLabel(size, kBufferAlignment, label, kAllocateOptionNone, __FILE__, __LINE__));
        allocated = m_Buffer != nullptr;
    }
    m_Size = allocated ? size : 0;
    ResetPositions();
    if (mode == kModeThreaded)
    {
        m_WriterSemaphore = NewSemaphore(label);
        m_ReaderSemaphore = NewSemaphore(label);
    }
    return allocated;
}

void ThreadedStreamBuffer::InitFixed(void* buffer, uint32_t size)
{
    assert((m_Mode == kModeFixed || !m_Buffer) && !m_WriterSemaphore && "Destroy an owned stream first");
    m_Mode = kModeFixed;
    m_Buffer = static_cast<char*>(buffer);
    m_Size = size;
    ResetPositions();
    m_Writer.limit = 0;
    m_Reader.limit = size;
    m_WritePositionPublished.store(size, std::memory_order_seq_cst);
}

void ThreadedStreamBuffer::Destroy()
{
    // A threaded stream of size 0 holds semaphores without a buffer: those are released too.
    if (!m_Buffer && !m_WriterSemaphore && !m_ReaderSemaphore)
        return;
    if (m_Buffer && m_Mode != kModeFixed)
        FreeWithLabel(m_Buffer, m_Label);
    DeleteSemaphore(m_WriterSemaphore, m_Label);
    DeleteSemaphore(m_ReaderSemaphore, m_Label);
    SetDefaults();
}

void ThreadedStreamBuffer::ResetPositions()
{
    m_Reader.offset = m_Reader.limit = m_Reader.base = 0;
    m_Writer.offset = m_Writer.base = 0;
    m_Writer.limit = m_Size;
    m_ReadPositionPublished.store(0, std::memory_order_seq_cst);
    m_WritePositionPublished.store(0, std::memory_order_seq_cst);
}

void ThreadedStreamBuffer::WakeReader()
{
    Wake(m_ReaderWaiting, m_ReaderSemaphore);
}

void ThreadedStreamBuffer::WakeWriter()
{
    Wake(m_WriterWaiting, m_WriterSemaphore);
}

void ThreadedStreamBuffer::GetWriteSpace(uint32_t& start, uint32_t& end)
{
    if (m_Mode == kModeGrowable)
    {
        // One thread: grow instead of waiting, and never wrap. The new size covers the end even
        // when an alignment pushed the start past the old size.
        const uint32_t grown = m_Size + std::max(end - start, m_GrowthStep);
        const uint32_t newSize = std::max(grown, end);
        char* buffer = static_cast<char*>(ReallocWithLabel(m_Buffer, newSize, kGrowAlignment, m_Label,
                                                           kAllocateOptionNone, __FILE__, __LINE__));
        assert(buffer && "growable stream out of memory");
        m_Buffer = buffer;
        m_Size = newSize;
        m_Writer.limit = newSize;
        return;
    }

    assert(end - start <= m_Size && "a block larger than the buffer never fits");
    if (end > m_Size)
    {
        end -= start;
        start = 0;
        m_Writer.offset = 0;
        m_Writer.base += m_Size;
    }

    uint32_t checks = 0;
    for (;;)
    {
        const uint32_t readPosition = m_ReadPositionPublished.load(std::memory_order_seq_cst);
        m_Writer.limit = ClampLimit(readPosition + m_Size - m_Writer.base, m_Size);
        if (m_Writer.limit >= end)
            return;
        // The count is not reset after a sleep: a shortfall after waking blocks at once.
        if (checks < m_SpinCount)
        {
            ++checks;
            continue;
        }
        assert(m_WriterSemaphore && "only a threaded stream waits for its reader");
        m_WriterWaiting.fetch_add(1, std::memory_order_seq_cst);
        // The reader may have published between the check and the flag: then nobody would wake us.
        if (m_ReadPositionPublished.load(std::memory_order_seq_cst) != readPosition)
            WakeWriter();
        WakeReader();
        SleepOn(*m_WriterSemaphore, m_Writer.stallTime, m_Writer.waitCallback);
    }
}

void ThreadedStreamBuffer::GetReadData(uint32_t& start, uint32_t& end)
{
    assert(end - start <= m_Size && "a block larger than the buffer never fits");
    if (end > m_Size)
    {
        end -= start;
        start = 0;
        m_Reader.offset = 0;
        m_Reader.base += m_Size;
    }

    uint32_t checks = 0;
    for (;;)
    {
        const uint32_t writePosition = m_WritePositionPublished.load(std::memory_order_seq_cst);
        m_Reader.limit = ClampLimit(writePosition - m_Reader.base, m_Size);
        if (m_Reader.limit >= end)
            return;
        if (checks < m_SpinCount)
        {
            ++checks;
            continue;
        }
        assert(m_ReaderSemaphore && "only a threaded stream waits for its writer");
        m_ReaderWaiting.fetch_add(1, std::memory_order_seq_cst);
        if (m_WritePositionPublished.load(std::memory_order_seq_cst) != writePosition)
            WakeReader();
        WakeWriter();
        SleepOn(*m_ReaderSemaphore, m_Reader.stallTime, m_Reader.waitCallback);
    }
}

void ThreadedStreamBuffer::WriteData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    assert(chunkSize > 0 && alignment > 0 && (alignment & (alignment - 1)) == 0);
    WriteValueType<uint32_t>(size);
    const uint32_t step = std::max(alignment, 4u);
    const char* source = static_cast<const char*>(data);
    for (uint64_t done = 0; done < size; done += chunkSize)
    {
        const uint32_t bytes = uint32_t(std::min<uint64_t>(chunkSize, size - done));
        const uint32_t reserved = AlignUp(bytes, step);
        char* block = ReserveWrite(reserved, alignment);
        std::memcpy(block, source + done, bytes);
        // Keeps the stream's bytes deterministic.
        std::memset(block + bytes, 0, reserved - bytes);
        WriteValueType<uint32_t>(kChunkMarker);
        // Each chunk goes at once, so data larger than the ring can pass through it.
        SubmitWrites();
    }
    SubmitWrites();
}

void ThreadedStreamBuffer::ReadData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    assert(chunkSize > 0 && alignment > 0 && (alignment & (alignment - 1)) == 0);
    ReserveRead(4, 4); // the size word
    const uint32_t step = std::max(alignment, 4u);
    char* target = static_cast<char*>(destination);
    for (uint64_t done = 0; done < size; done += chunkSize)
    {
        const uint32_t bytes = uint32_t(std::min<uint64_t>(chunkSize, size - done));
        const char* block = ReserveRead(AlignUp(bytes, step), alignment);
        if (target)
            std::memcpy(target + done, block, bytes);
        ReserveRead(4, 4); // the marker
        SubmitReads();
    }
}

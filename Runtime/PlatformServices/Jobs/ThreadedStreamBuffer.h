#pragma once
// A byte stream between exactly one writer and one reader.
//
// Mode 0 is a ring between two threads (the render worker's command stream, the batch-delete
// stream): each side keeps private positions and publishes an absolute byte count; a side that
// finds too little spins a fixed number of checks, then sleeps on its semaphore until the other
// side publishes. Mode 1 reads a finished buffer someone else owns (display-list playback). Mode 2
// is a one-thread buffer that grows instead of waiting (display-list recording).
//
// A block (one reservation) never straddles the buffer's end: when it does not fit it starts at
// offset 0 and the tail is skipped. Writer and reader decide this each on their own, so the reader
// asks for exactly the block sizes and alignments the writer reserved, in the same order. Keep a
// block at or below GetMaxBlockSize(); larger payloads go through WriteData/ReadData, which publish
// chunk by chunk and so pass data larger than the whole ring. Nothing here reports errors: a side
// that cannot go on waits.
//
// Positions are 32-bit and wrap; only differences of positions are ever compared.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

class Semaphore;

class ThreadedStreamBuffer
{
public:
    enum Mode : int32_t
    {
        kModeThreaded = 0,
        kModeFixed = 1,
        kModeGrowable = 2,
    };

    // Called with 1 before a side blocks and with 0 after it wakes (profiler markers).
    using WaitCallback = void (*)(int blocking);

    static constexpr uint32_t kDefaultGrowthStep = 8192;
    static constexpr uint32_t kDefaultSpinCount = 10000;
    static constexpr uint32_t kDefaultChunkSize = 4096;
    // Follows every chunk of WriteData; the reader skips it unchecked.
    static constexpr uint32_t kChunkMarker = 1234;

    ThreadedStreamBuffer();
    ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    // Mode 0 or 2. A size above 0 allocates the buffer (64-byte aligned) under the label; mode 0
    // also creates the two semaphores. False when the buffer could not be allocated (reported by
    // the memory layer). Destroy a created stream before creating it again.
    bool Create(Mode mode, uint32_t size, MemLabelIdentifier label = kMemDefault);
    // Mode 1 over a buffer the caller owns and keeps alive, readable in full without waiting.
    void InitFixed(void* buffer, uint32_t size);
    // Frees what the stream owns and returns to the constructor's defaults (spin count and
    // callbacks included). Both threads must be done with the stream.
    void Destroy();
    // Both sides back to offset 0 with the buffer kept (starts a growable buffer over).
    void ResetPositions();
    void Reset() { ResetPositions(); }

    Mode GetMode() const { return m_Mode; }
    void* GetBuffer() const { return m_Buffer; }
    // Mode 2: the bytes written so far; otherwise the buffer size.
    uint32_t GetCurrentSize() const { return m_Mode == kModeGrowable ? m_Writer.offset : m_Size; }
    // The largest payload users write as one block.
    uint32_t GetMaxBlockSize() const { return m_Size / 2; }
    uint32_t GetMaxInlineSize() const { return GetMaxBlockSize(); }

    // Checks a side makes before it sleeps. Set after Create (Destroy restores the default).
    void SetSpinCount(uint32_t count) { m_SpinCount = count; }
    uint32_t GetSpinCount() const { return m_SpinCount; }
    // Minimum growth of a growable buffer.
    void SetGrowthStep(uint32_t bytes) { m_GrowthStep = bytes; }
    uint32_t GetGrowthStep() const { return m_GrowthStep; }
    // Install before the threads start.
    void SetReaderWaitCallback(WaitCallback callback) { m_Reader.waitCallback = callback; }
    void SetWriterWaitCallback(WaitCallback callback) { m_Writer.waitCallback = callback; }
    // Seconds each side spent asleep; read by that side's own thread or after both are done.
    double GetReaderStallTime() const { return m_Reader.stallTime; }
    double GetWriterStallTime() const { return m_Writer.stallTime; }

    // Writer side ------------------------------------------------------------------------------

    // Reserves a block of `size` bytes rounded up to a multiple of 4, starting at an offset that is
    // a multiple of `alignment` (a power of two) when that is above 4. Valid until SubmitWrites
    // hands it over.
    void* GetWritePointer(uint32_t size, uint32_t alignment = 4)
    {
        return ReserveWrite(RoundUp4(size), alignment);
    }
    // Copies a value into its own block (blocks are only 4-byte aligned, hence the copy).
    template <typename T> void WriteValueType(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(GetWritePointer(uint32_t(sizeof(T))), &value, sizeof(T));
    }
    // Makes everything written so far visible to the reader and wakes it if it sleeps.
    void SubmitWrites()
    {
        m_WritePositionPublished.store(m_Writer.offset + m_Writer.base, std::memory_order_seq_cst);
        if (m_ReaderWaiting.load(std::memory_order_seq_cst) != 0)
            WakeReader();
    }
    // Writes the size word, then the data in chunks (each followed by the marker and published at
    // once), then publishes. `chunkSize` > 0; `alignment` a power of two.
    void WriteData(const void* data, uint32_t size, uint32_t alignment = 4,
                   uint32_t chunkSize = kDefaultChunkSize);
    // Slow path of a reservation [start, end) that passes the write limit: grows (mode 2) or wraps
    // to offset 0 and waits for the reader; start and end may move.
    void GetWriteSpace(uint32_t& start, uint32_t& end);

    // Reader side ------------------------------------------------------------------------------

    // The reader's mirror of GetWritePointer: waits until the writer has published the block.
    // Valid until SubmitReads hands it back.
    const void* GetReadPointer(uint32_t size, uint32_t alignment = 4)
    {
        return ReserveRead(RoundUp4(size), alignment);
    }
    template <typename T> T ReadValueType()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value;
        std::memcpy(&value, GetReadPointer(uint32_t(sizeof(T))), sizeof(T));
        return value;
    }
    // Gives the bytes read so far back to the writer and wakes it if it sleeps.
    void SubmitReads()
    {
        m_ReadPositionPublished.store(m_Reader.offset + m_Reader.base, std::memory_order_seq_cst);
        if (m_WriterWaiting.load(std::memory_order_seq_cst) != 0)
            WakeWriter();
    }
    // The mirror of WriteData with the same alignment and chunk size; a null destination skips the
    // data. The size word and the markers are not checked.
    void ReadData(void* destination, uint32_t size, uint32_t alignment = 4,
                  uint32_t chunkSize = kDefaultChunkSize);
    // Slow path of a read [start, end) that passes the read limit: wraps to offset 0 and waits for
    // the writer; start and end may move.
    void GetReadData(uint32_t& start, uint32_t& end);
    void GetReadSpace(uint32_t& start, uint32_t& end) { GetReadData(start, end); }

private:
    friend struct ThreadedStreamBufferTestAccess;

    // One side's private state, on its own cache line.
    struct alignas(64) Side
    {
        uint32_t offset = 0; // next byte within the buffer
        uint32_t limit = 0;  // offset up to which this side may go without looking at the other
        uint32_t base = 0;   // absolute position of the buffer's start for this side
        double stallTime = 0.0;
        WaitCallback waitCallback = nullptr;
    };

    static uint32_t RoundUp4(uint32_t size) { return (size + 3u) & ~3u; }
    static uint32_t AlignUp(uint32_t offset, uint32_t alignment)
    {
        return (offset + alignment - 1u) & ~(alignment - 1u);
    }

    // `bytes` is already a multiple of 4.
    char* ReserveWrite(uint32_t bytes, uint32_t alignment)
    {
        if (alignment > 4)
            m_Writer.offset = AlignUp(m_Writer.offset, alignment);
        uint32_t start = m_Writer.offset;
        uint32_t end = start + bytes;
        if (end > m_Writer.limit)
            GetWriteSpace(start, end);
        m_Writer.offset = end;
        return m_Buffer + start;
    }
    const char* ReserveRead(uint32_t bytes, uint32_t alignment)
    {
        if (alignment > 4)
            m_Reader.offset = AlignUp(m_Reader.offset, alignment);
        uint32_t start = m_Reader.offset;
        uint32_t end = start + bytes;
        if (end > m_Reader.limit)
            GetReadData(start, end);
        m_Reader.offset = end;
        return m_Buffer + start;
    }

    void SetDefaults();
    void WakeReader();
    void WakeWriter();

    // Shared, written only by Create/InitFixed/Destroy and by the writer of a growable buffer.
    Mode m_Mode = kModeFixed;
    uint32_t m_Size = 0;
    uint32_t m_GrowthStep = kDefaultGrowthStep;
    uint32_t m_SpinCount = kDefaultSpinCount;
    char* m_Buffer = nullptr;
    Semaphore* m_WriterSemaphore = nullptr;
    Semaphore* m_ReaderSemaphore = nullptr;
    MemLabelIdentifier m_Label = kMemDefault;
    // 1 while that side is about to sleep or asleep; cleared by whoever wakes it.
    std::atomic<int32_t> m_WriterWaiting{0};
    std::atomic<int32_t> m_ReaderWaiting{0};

    // Absolute byte counts, each on its own line; the sequentially consistent stores and loads are
    // the full barriers the hand-over needs (the bytes of a block are visible before the position
    // that covers them; a waiting flag raised before the last check cannot miss a publication).
    alignas(64) std::atomic<uint32_t> m_ReadPositionPublished{0};
    alignas(64) std::atomic<uint32_t> m_WritePositionPublished{0};

    Side m_Reader;
    Side m_Writer;
};

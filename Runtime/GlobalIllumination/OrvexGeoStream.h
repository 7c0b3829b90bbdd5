#pragma once
// The kit's stream over an open FileAccessor: small reads are served from one aligned 4096-byte
// window (the GI readers read a few bytes at a time); a read that would cross its page goes
// straight to the destination. A failed read or write leaves the stream failed for good.

#include "Platform/GIKit/GIKit.h"

#include <cstdint>
#include <cstring>

class FileAccessor;

class OrvexGeoStream final : public Geo::IGeoStream
{
public:
    static constexpr uint64_t kWindowSize = 4096;

    // The accessor stays the caller's and must outlive the stream.
    explicit OrvexGeoStream(FileAccessor* accessor);
    // Bytes written into the window and not yet out are written now.
    ~OrvexGeoStream() override;

    size_t Write(const void* source, size_t elementSize, size_t count) override;
    // Reads inside the window are served here without a call; the rest go to ReadOutsideWindow.
    size_t Read(void* destination, size_t elementSize, size_t count) override
    {
        const uint64_t n = uint64_t(elementSize) * count;
        // Before the window the offset wraps to a huge value and fails the test.
        const uint64_t offset = m_Position - m_WindowStart;
        if (n != 0 && offset < m_WindowLength && n <= m_WindowLength - offset)
        {
            std::memcpy(destination, m_Window + offset, size_t(n));
            m_Position += n;
            return count;
        }
        return ReadOutsideWindow(destination, elementSize, count);
    }
    uint64_t Tell() override { return m_Position; }
    // No check and no file access.
    bool Seek(uint64_t position) override
    {
        m_Position = position;
        return true;
    }
    bool IsAtEnd() const override { return m_AtEnd; }
    bool IsOk() const override { return m_Ok; }

    // The file's bytes after the current position (0 at or past the end).
    uint64_t BytesLeft();

    uint64_t GetWindowStart() const { return m_WindowStart; }
    uint64_t GetWindowLength() const { return m_WindowLength; }

private:
    size_t ReadOutsideWindow(void* destination, size_t elementSize, size_t count);
    bool Flush();

    FileAccessor* m_Accessor;
    bool m_Ok = true;
    bool m_AtEnd = false;
    uint64_t m_Position = 0;
    uint64_t m_WindowStart = 0;
    uint64_t m_WindowLength = 0;
    bool m_Dirty = false; // the window holds written bytes not yet in the file
    alignas(16) uint8_t m_Window[kWindowSize];
};

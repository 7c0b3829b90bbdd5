/*
 * Puts a single 4096-byte window between the kit's small reads and writes and the file, with
 * m_Position as the one cursor for both. Reads fill the window with an aligned page, while writes
 * may start it at any position and collect bytes until Flush puts them in the file. Requests that
 * do not fit the window go directly to the accessor.
 */
#include "Runtime/GlobalIllumination/OrvexGeoStream.h"

#include "Runtime/PlatformServices/Files/FileEntry.h"

#include <cstring>

OrvexGeoStream::OrvexGeoStream(FileAccessor* accessor) : m_Accessor(accessor) {}

OrvexGeoStream::~OrvexGeoStream()
{
    Flush();
}

size_t OrvexGeoStream::ReadOutsideWindow(void* destination, size_t elementSize, size_t count)
{
    const uint64_t n = uint64_t(elementSize) * count;
    if (n == 0)
        return 0;
    const auto insideWindow = [&] {
        return m_Position >= m_WindowStart && m_Position + n <= m_WindowStart + m_WindowLength;
    };
    const auto copyFromWindow = [&] {
        std::memcpy(destination, m_Window + (m_Position - m_WindowStart), size_t(n));
        m_Position += n;
        return count;
    };
    if (insideWindow())
        return copyFromWindow();

    // Rounds down to a page: position 5000 gives 4096, so 8 bytes there fit the page that ends at
    // 8192.
    const uint64_t pageStart = m_Position & ~(kWindowSize - 1);
    if (m_Position + n <= pageStart + kWindowSize)
    {
        // The window may hold bytes written and not yet flushed.
        if (!Flush())
        {
            m_Ok = false;
            return 0;
        }
        uint64_t bytesRead = 0;
        if (!m_Accessor->ReadAt(pageStart, kWindowSize, m_Window, bytesRead))
        {
            m_WindowLength = 0;
            m_Ok = false;
            return 0;
        }
        m_WindowStart = pageStart;
        m_WindowLength = bytesRead;
        // Near the end of the file the page can come back short. With 100 bytes in the window,
        // reading two 4-byte elements at 96 fails this test and goes on to the direct read.
        if (insideWindow())
            return copyFromWindow();
    }

    uint64_t bytesRead = 0;
    const bool read = m_Accessor->ReadAt(m_Position, n, destination, bytesRead);
    if (!read || bytesRead < n)
    {
        // The position stays put although some bytes may have arrived; only whole elements are
        // counted, so 4 of 8 bytes read as 4-byte elements answer 1.
        m_Ok = false;
        return size_t(bytesRead / elementSize);
    }
    m_Position += n;
    return count;
}

size_t OrvexGeoStream::Write(const void* source, size_t elementSize, size_t count)
{
    const uint64_t n = uint64_t(elementSize) * count;
    // A write must touch or overlap the bytes already held: a gap would put undefined bytes into
    // the file at the next flush.
    if (m_Position < m_WindowStart || m_Position + n > m_WindowStart + kWindowSize ||
        m_Position > m_WindowStart + m_WindowLength)
    {
        if (!Flush())
        {
            m_Ok = false;
            return 0;
        }
        m_WindowStart = m_Position;
    }
    if (m_Position + n <= m_WindowStart + kWindowSize)
    {
        std::memcpy(m_Window + (m_Position - m_WindowStart), source, size_t(n));
        const uint64_t end = m_Position + n - m_WindowStart;
        if (end > m_WindowLength)
            m_WindowLength = end;
        m_Position += n;
        m_Dirty = true;
        return count;
    }
    // Reached only when n is above 4096; the window was emptied above, so no older bytes can later
    // overwrite these.
    uint64_t written = 0;
    if (!m_Accessor->WriteAt(m_Position, n, source, written) || written < n)
    {
        m_Ok = false;
        return 0;
    }
    m_Position += n;
    return count;
}

bool OrvexGeoStream::Flush()
{
    if (m_WindowLength == 0)
        return true;
    // A window filled by reads is already in the file: it is dropped, not written back.
    if (!m_Dirty)
    {
        m_WindowLength = 0;
        return true;
    }
    uint64_t written = 0;
    if (!m_Accessor->WriteAt(m_WindowStart, m_WindowLength, m_Window, written) || written < m_WindowLength)
        return false;
    m_Dirty = false;
    m_WindowLength = 0;
    return true;
}

uint64_t OrvexGeoStream::BytesLeft()
{
    const uint64_t size = m_Accessor->Size();
    return size > m_Position ? size - m_Position : 0;
}

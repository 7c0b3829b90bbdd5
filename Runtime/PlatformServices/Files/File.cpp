/*
 * Opens, reads, writes and closes one file through a heap-allocated entry and accessor. OpenEntry
 * creates the two together and FreeAccess frees them together, so a closed file holds neither.
 * Both Open overloads end in OpenEntry, which closes the previous file first. Transfers go to the
 * accessor, and m_Position then follows the byte count it reports, not the count asked for.
 */
#include "Runtime/PlatformServices/Files/File.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Thread.h"

#include <cassert>

namespace
{
constexpr int kRetryAttempts = 5;
constexpr double kRetryDelaySeconds = 0.2;
} // namespace

File::File() = default;

File::~File()
{
    Close();
}

bool File::Open(std::string_view path, FilePermission permission, uint32_t flags)
{
    // This entry may die on return, because OpenEntry makes its own copy on the heap.
    const FileEntryData entry(path);
    return OpenEntry(entry, permission, flags);
}

bool File::Open(const FileEntryData& entry, FilePermission permission, uint32_t flags)
{
    return OpenEntry(entry, permission, flags);
}

bool File::OpenEntry(const FileEntryData& entry, FilePermission permission, uint32_t flags)
{
    Close();
    m_Position = 0;
    m_Entry = ORVEX_NEW(FileEntryData, kMemFile, entry);
    m_Accessor = ORVEX_NEW(FileAccessor, kMemFile);
    // One allocation may succeed without the other; FreeAccess releases whichever exists, so
    // IsOpen stays false.
    if (!m_Entry || !m_Accessor)
    {
        FreeAccess();
        return false;
    }

    // A file another thread is writing may be locked or missing for a moment.
    const int attempts = (flags & kFileFlagRetryOpen) ? kRetryAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        // The wait comes before each attempt but the first: five attempts block the calling thread
        // for about 0.8 s in waits, and a single attempt does not wait.
        if (attempt > 0)
            Thread::Sleep(kRetryDelaySeconds);
        if (m_Accessor->Open(*m_Entry, permission, 0))
            return true;
    }
    // Nothing was opened, so there is nothing to report closing; the accessor's own destruction
    // still closes once, which is harmless.
    FreeAccess();
    return false;
}

bool File::Close()
{
    bool closed = true;
    if (m_Accessor && !m_Accessor->Close())
    {
        // Built before FreeAccess, which frees the entry that holds the path.
        const std::string message = std::string("Closing file ") + (m_Entry ? m_Entry->m_Path : "");
        ErrorString(message.c_str());
        closed = false;
    }
    FreeAccess();
    return closed;
}

void File::FreeAccess()
{
    ORVEX_DELETE(m_Accessor, kMemFile);
    m_Accessor = nullptr;
    ORVEX_DELETE(m_Entry, kMemFile);
    m_Entry = nullptr;
}

const char* File::GetPath() const
{
    return m_Entry ? m_Entry->m_Path : "";
}

int File::Read(void* buffer, int count)
{
    assert(count >= 0);
    if (!m_Accessor || count <= 0)
        return 0;
    uint64_t bytesRead = 0;
    // The handler's own result is dropped here, so a caller sees an error or the end of the file
    // only as a count smaller than asked. No position is passed either: m_Position records
    // progress but does not steer this read.
    m_Accessor->Read(static_cast<uint64_t>(static_cast<int64_t>(count)), buffer, bytesRead);
    m_Position += static_cast<int>(bytesRead);
    return static_cast<int>(bytesRead);
}

int File::ReadAt(int position, void* buffer, int count)
{
    assert(count >= 0 && position >= 0);
    if (!m_Accessor || count <= 0 || position < 0)
        return 0;
    uint64_t bytesRead = 0;
    m_Accessor->ReadAt(static_cast<uint64_t>(static_cast<int64_t>(position)),
                       static_cast<uint64_t>(static_cast<int64_t>(count)), buffer, bytesRead);
    // Counted from the given position, not the old one: asking for 50 bytes at 100 and getting 30
    // leaves 130.
    m_Position = position + static_cast<int>(bytesRead);
    return static_cast<int>(bytesRead);
}

bool File::Write(const void* buffer, int count)
{
    assert(count >= 0);
    // A count of zero still reaches the handler here, while the read methods return early on it.
    if (!m_Accessor || count < 0)
        return false;
    uint64_t bytesWritten = 0;
    const bool written =
        m_Accessor->Write(static_cast<uint64_t>(static_cast<int64_t>(count)), buffer, bytesWritten);
    m_Position += static_cast<int>(bytesWritten);
    return written && bytesWritten == static_cast<uint64_t>(count);
}

bool File::WriteAt(int position, const void* buffer, int count)
{
    assert(count >= 0 && position >= 0);
    if (!m_Accessor || count < 0 || position < 0)
        return false;
    uint64_t bytesWritten = 0;
    const bool written =
        m_Accessor->WriteAt(static_cast<uint64_t>(static_cast<int64_t>(position)),
                            static_cast<uint64_t>(static_cast<int64_t>(count)), buffer, bytesWritten);
    m_Position = position + static_cast<int>(bytesWritten);
    return written && bytesWritten == static_cast<uint64_t>(count);
}

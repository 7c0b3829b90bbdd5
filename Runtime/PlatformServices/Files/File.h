#pragma once
// The engine's owning file object: an entry, its accessor and a running position. Positions and
// counts are 32-bit signed (sizes are sign-extended to 64 bits on the way to the file system).

#include "Runtime/PlatformServices/Files/FileSystemHandler.h"

#include <string>
#include <string_view>

class FileAccessor;

// File::Open behaviour flag: retry a briefly locked or missing file (5 attempts, 0.2 s apart).
constexpr uint32_t kFileFlagRetryOpen = 2;

class File
{
public:
    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Closes what the file held, then opens the path with position 0. False (and closed) on failure.
    bool Open(std::string_view path, FilePermission permission, uint32_t flags = 0);
    bool Open(const FileEntryData& entry, FilePermission permission, uint32_t flags = 0);
    // A failed close is logged ("Closing file " + path) and answers false; the entry and the
    // accessor are freed in every case.
    bool Close();

    // Bytes read; the position advances by that many.
    int Read(void* buffer, int count);
    // Bytes read; the position becomes position + bytes read.
    int ReadAt(int position, void* buffer, int count);
    // True only when the handler reported success and exactly count bytes went out; the position
    // advances by the bytes written either way.
    bool Write(const void* buffer, int count);
    bool WriteAt(int position, const void* buffer, int count);

    bool IsOpen() const { return m_Entry != nullptr && m_Accessor != nullptr; }
    int GetPosition() const { return m_Position; }
    // The open entry's path; empty when closed.
    const char* GetPath() const;

private:
    bool OpenEntry(const FileEntryData& entry, FilePermission permission, uint32_t flags);
    void FreeAccess();

    FileEntryData* m_Entry = nullptr;
    FileAccessor* m_Accessor = nullptr;
    int m_Position = 0;
    std::string m_PathText;
};

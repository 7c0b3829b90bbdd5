#pragma once
// An open handle on an in-memory file: a position and a permission over shared MemoryFileData.
// One thread uses a handle at a time; the data itself may be shared by several handles.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

#include <cstdint>

class MemoryFileData;

// The operations of an open file handle, independent of where its bytes live.
class IFile
{
public:
    virtual ~IFile();
    virtual bool IsOpen() = 0;
    virtual bool Close() = 0;
    virtual bool ReadAt(uint64_t position, uint64_t size, void* destination, uint64_t* outCount) = 0;
    virtual bool Read(uint64_t size, void* destination, uint64_t* outCount) = 0;
    virtual bool WriteAt(uint64_t position, uint64_t size, const void* source, uint64_t* outCount) = 0;
    virtual bool Write(uint64_t size, const void* source, uint64_t* outCount) = 0;
    // Origin 1 from the beginning, 2 from the current position, 3 from the end (end + offset);
    // any other origin counts from the beginning.
    virtual bool Seek(int64_t offset, int origin) = 0;
    virtual uint64_t Position() = 0;
    virtual bool SetLength(uint64_t length) = 0;
    virtual uint64_t Size() = 0;
    virtual bool IsMemoryBacked() = 0;
};

class MemoryFile : public IFile
{
public:
    // Takes one reference of the data; without data the file makes its own growable blocks.
    // Permission as FileSystemHandler::Open: 0 read, 1 write, 2 read-write, 3 append.
    MemoryFile(MemoryFileData* data, int permission, MemLabelIdentifier label);
    ~MemoryFile() override;
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Whether the file still holds its data (Close lets it go).
    bool IsOpen() override;
    bool Close() override;
    // Needs permission 0 or 2.
    bool ReadAt(uint64_t position, uint64_t size, void* destination, uint64_t* outCount) override;
    bool Read(uint64_t size, void* destination, uint64_t* outCount) override;
    // Needs any permission but 0.
    bool WriteAt(uint64_t position, uint64_t size, const void* source, uint64_t* outCount) override;
    bool Write(uint64_t size, const void* source, uint64_t* outCount) override;
    // A target below 0 or above the size fails and leaves the position.
    bool Seek(int64_t offset, int origin) override;
    uint64_t Position() override;
    bool SetLength(uint64_t length) override;
    uint64_t Size() override;
    bool IsMemoryBacked() override { return true; }

    MemoryFileData* GetData() const { return m_Data; }
    int GetPermission() const { return m_Permission; }

private:
    MemoryFileData* m_Data;
    int m_Permission;
    [[maybe_unused]] MemLabelIdentifier m_Label;
    uint64_t m_Position = 0;
};

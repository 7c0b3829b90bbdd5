#include "Runtime/PlatformServices/Files/MemoryFile.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Files/MemoryFileData.h"

IFile::~IFile() = default;

MemoryFile::MemoryFile(MemoryFileData* data, int permission, MemLabelIdentifier label)
    : m_Data(data), m_Permission(permission), m_Label(label)
{
    if (m_Data)
        m_Data->AddRef();
    else
        m_Data = ORVEX_NEW(MultiBlocksMemoryFileData, label, label);
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::IsOpen()
{
    return m_Data != nullptr;
}

bool MemoryFile::Close()
{
    if (m_Data)
    {
        m_Data->Release();
        m_Data = nullptr;
    }
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* destination, uint64_t* outCount)
{
    if (!m_Data || m_Permission == 1 || m_Permission == 3)
        return false;
    const uint64_t count = m_Data->Read(position, size, destination);
    if (outCount)
        *outCount = count;
    m_Position = position + count;
    return true;
}

bool MemoryFile::Read(uint64_t size, void* destination, uint64_t* outCount)
{
    return ReadAt(m_Position, size, destination, outCount);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* source, uint64_t* outCount)
{
    if (!m_Data || m_Permission == 0)
        return false;
    const uint64_t count = m_Data->Write(position, size, source);
    if (outCount)
        *outCount = count;
    m_Position = position + count;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* source, uint64_t* outCount)
{
    return WriteAt(m_Position, size, source, outCount);
}

bool MemoryFile::Seek(int64_t offset, int origin)
{
    if (!m_Data)
        return false;
    const uint64_t size = m_Data->Size();
    uint64_t base = 0;
    if (origin == 2)
        base = m_Position;
    else if (origin == 3)
        base = size;
    // Targets outside [0, size] fail and leave the position; computed without overflow.
    uint64_t target;
    if (offset >= 0)
    {
        target = base + uint64_t(offset);
        if (target < base)
            return false;
    }
    else
    {
        const uint64_t back = uint64_t(-(offset + 1)) + 1;
        if (back > base)
            return false;
        target = base - back;
    }
    if (target > size)
        return false;
    m_Position = target;
    return true;
}

uint64_t MemoryFile::Position()
{
    return m_Position;
}

bool MemoryFile::SetLength(uint64_t length)
{
    if (!m_Data || m_Permission == 0)
        return false;
    m_Data->SetLength(length);
    return true;
}

uint64_t MemoryFile::Size()
{
    return m_Data ? m_Data->Size() : 0;
}

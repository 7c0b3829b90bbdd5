/*
 * Loads a file into one owned, aligned buffer. The data pointer and size are set together, after
 * the read has succeeded, so every early return leaves an image with its path but no bytes.
 */
#include "Runtime/PlayerAndLoading/Serialize/ResourceImage.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"

ResourceImage::ResourceImage(std::string_view path, bool streamed) : m_Path(path)
{
    if (streamed)
        return;
    const uint32_t size = FileSystemFileSize(path);
    if (size == 0)
        return;
    void* data = ORVEX_MALLOC_ALIGNED(kMemResource, size, 16);
    if (data == nullptr)
        return;
    if (!ReadFromFile(path, data, 0, size))
    {
        ORVEX_FREE(kMemResource, data);
        return;
    }
    m_Data = static_cast<uint8_t*>(data);
    m_Size = size;
}

ResourceImage::~ResourceImage()
{
    if (m_Data != nullptr)
        ORVEX_FREE(kMemResource, m_Data);
}

#include "Runtime/PlayerAndLoading/Serialize/CacheReaderBase.h"

#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cassert>
#include <cstring>

CacheReaderBase::~CacheReaderBase() = default;

void* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

void CacheReaderBase::ReadRanged(void* destination, size_t position, size_t size)
{
    if (size == 0)
        return;
    assert(position + size <= FileLength());
    const size_t blockSize = BlockSize();
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t end = position + size;
    for (size_t block = position / blockSize; block <= (end - 1) / blockSize; ++block)
    {
        uint8_t* begin = nullptr;
        uint8_t* blockEnd = nullptr;
        AcquireBlock(block, &begin, &blockEnd);
        const size_t blockStart = block * blockSize;
        const size_t from = std::max(position, blockStart);
        const size_t to = std::min(end, blockStart + static_cast<size_t>(blockEnd - begin));
        if (to > from)
            std::memcpy(out + (from - position), begin + (from - blockStart), to - from);
        ReleaseBlock(block);
    }
}

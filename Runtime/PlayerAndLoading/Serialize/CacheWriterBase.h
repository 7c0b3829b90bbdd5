#pragma once
// A sink of fixed-size blocks that a CachedWriter fills.

#include <cstddef>
#include <cstdint>

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase();

    // Prepares for about size bytes; true when the writer is ready. The base does nothing.
    virtual bool InitWriting(size_t size);
    // Called once with the number of bytes written.
    virtual bool CompleteWriting(size_t size) = 0;
    // Kept in the slot order of the interface; answers 0 and no writer uses it.
    virtual int Reserved();
    // Makes block n writable and gives its bytes [begin, end).
    virtual void AcquireBlock(size_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void ReleaseBlock(size_t block) = 0;
    virtual size_t BlockSize() const = 0;
    virtual const char* PathName() const = 0;
    virtual size_t FileLength() const = 0;
    // The whole data in one piece; the base logs that it does not support it and answers null.
    virtual void* GetAddressOfMemory();
};

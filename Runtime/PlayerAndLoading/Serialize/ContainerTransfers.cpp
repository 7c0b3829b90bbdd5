#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"

bool ReadTextFromActiveResourceImage(CachedReader& reader, SInt32 size, SInt32 offset, const char*& outBytes)
{
    outBytes = nullptr;
    if (reader.GetActiveResourceImage() == nullptr)
        return false;
    if (size <= 0)
        return true;
    // A negative offset is as corrupt as one past the image: the reader reports both.
    const size_t at = offset < 0 ? ~size_t(0) : size_t(offset);
    outBytes = static_cast<const char*>(reader.ResourceImageAt(at, size_t(size)));
    return true;
}

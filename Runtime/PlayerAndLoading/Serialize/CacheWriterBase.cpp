#include "Runtime/PlayerAndLoading/Serialize/CacheWriterBase.h"

#include "Runtime/PlatformServices/Log.h"

CacheWriterBase::~CacheWriterBase() = default;

bool CacheWriterBase::InitWriting(size_t)
{
    return true;
}

int CacheWriterBase::Reserved()
{
    return 0;
}

void* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

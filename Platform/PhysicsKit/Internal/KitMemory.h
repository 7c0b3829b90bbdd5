#pragma once
// Kit objects live in blocks of the host's allocator callback; Bullet's own allocations go there
// too through its process-wide hooks, set once before its first object.

#include "Platform/PhysicsKit/PxFoundation.h"

#include <cstdarg>
#include <new>
#include <utility>

void* KitAllocate(size_t size, const char* typeName, const char* file, int line);
void KitDeallocate(void* block);
// Bullet's allocator, contact-added and compound-child hooks, its deactivation time.
void KitInstallBulletHooks();

template <class T, class... Args> T* KitNew(const char* typeName, Args&&... args)
{
    void* block = KitAllocate(sizeof(T), typeName, __FILE__, __LINE__);
    return block != nullptr ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

template <class T> void KitDelete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    KitDeallocate(object);
}

// Reports through the foundation's error callback when the code is within its level mask.
void KitReportError(PxErrorCode::Enum code, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
#define PX_KIT_ERROR(code, ...) KitReportError(code, __FILE__, __LINE__, __VA_ARGS__)

// The test device's one-shot failure for a kind of creation; consumes it.
bool KitTestDeviceFails(PxTestDevice::Creation what);
uint32_t KitMaterialLimit();

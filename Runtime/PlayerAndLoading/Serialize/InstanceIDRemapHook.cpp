/*
 * Keeps one process-wide hook pointer and routes both directions of the reference mapping through
 * it, falling back to zero values when none is installed.
 */
#include "Runtime/PlayerAndLoading/Serialize/InstanceIDRemapHook.h"

#include <atomic>

namespace
{
// Atomic because loading threads read it while a test or start-up may install it.
std::atomic<InstanceIDRemapHook*> gHook{nullptr};
}

void SetInstanceIDRemapHook(InstanceIDRemapHook* hook)
{
    // Release pairs with the acquire load, so a thread that sees the pointer also sees the hook's
    // construction.
    gHook.store(hook, std::memory_order_release);
}

InstanceIDRemapHook* GetInstanceIDRemapHook()
{
    return gHook.load(std::memory_order_acquire);
}

void SerializedIdentifierToInstanceID(const SerializedIdentifier& identifier, SInt32& outInstanceID)
{
    // Loaded once, so the null test and the call use the same pointer.
    InstanceIDRemapHook* hook = GetInstanceIDRemapHook();
    outInstanceID = hook != nullptr ? hook->SerializedIdentifierToInstanceID(identifier) : 0;
}

void InstanceIDToSerializedIdentifier(SInt32 instanceID, SerializedIdentifier& outIdentifier)
{
    InstanceIDRemapHook* hook = GetInstanceIDRemapHook();
    outIdentifier = hook != nullptr ? hook->InstanceIDToSerializedIdentifier(instanceID) : SerializedIdentifier{};
}

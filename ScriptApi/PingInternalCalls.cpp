// OrvexEngine.Ping: the wrapper's record comes from legacy networking, which runs the ping.

#include "ScriptApi/PingInternalCalls.h"

#include "Runtime/LegacyNetworking/Ping.h"
#include "Runtime/LegacyNetworking/PingQueue.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "ScriptApi/Ping.h"

#include <atomic>
#include <string>

namespace
{
// The finalizer thread may release while nothing else touches the object; an exchange keeps a
// second release (DestroyPing, then the finalizer) from dropping the reference twice.
std::atomic_ref<void*> PingField(ScriptingObjectPtr self)
{
    return std::atomic_ref<void*>(static_cast<OrvexEngine::Ping*>(self)->pingWrapper);
}
} // namespace

void Ping_CUSTOM_Ping(ScriptingObjectPtr self, ScriptingStringPtr address)
{
    if (self == nullptr)
        return;
    const std::string text = ScriptingStringToCpp(address);
    ::Ping* record = ::Ping::Construct(text.c_str());
    // A second construction must not leak the first record.
    if (void* previous = PingField(self).exchange(record, std::memory_order_acq_rel))
        ::Ping::Release(static_cast<::Ping*>(previous));
    QueuePing(record);
}

void Ping_DestroyPing(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    if (void* record = PingField(self).exchange(nullptr, std::memory_order_acq_rel))
        ::Ping::Release(static_cast<::Ping*>(record));
}

bool Ping_get_isDone(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return false;
    void* record = PingField(self).load(std::memory_order_acquire);
    return record != nullptr && static_cast<::Ping*>(record)->IsDone();
}

void RegisterPingInternalCalls()
{
    AddInternalCall("OrvexEngine.Ping::.ctor", &Ping_CUSTOM_Ping);
    AddInternalCall("OrvexEngine.Ping::DestroyPing", &Ping_DestroyPing);
    AddInternalCall("OrvexEngine.Ping::get_isDone", &Ping_get_isDone);
}

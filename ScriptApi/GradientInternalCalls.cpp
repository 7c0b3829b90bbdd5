// The natives of OrvexEngine.Gradient: the native gradient lives in the word after the header.

#include "ScriptApi/Gradient.h"

#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Math/Gradient.h"

namespace
{
::Gradient*& GradientSlot(ScriptingObjectPtr self)
{
    return *reinterpret_cast<::Gradient**>(reinterpret_cast<char*>(self) + Managed::kObjectHeaderSize);
}

void Gradient_Init(ScriptingObjectPtr self)
{
    if (self == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    // A second Init replaces the record rather than leak it.
    ::Gradient*& slot = GradientSlot(self);
    ORVEX_DELETE(slot, kMemScriptManager);
    slot = ORVEX_NEW(::Gradient, kMemScriptManager);
}

// Runs on the finalizer thread: the record is plain data that nothing else shares.
void Gradient_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr || GradientSlot(self) == nullptr)
        return;
    ORVEX_DELETE(GradientSlot(self), kMemScriptManager);
    GradientSlot(self) = nullptr;
}
} // namespace

void RegisterGradientInternalCalls()
{
    AddInternalCall("OrvexEngine.Gradient::Init", &Gradient_Init);
    AddInternalCall("OrvexEngine.Gradient::Cleanup", &Gradient_Cleanup);
}

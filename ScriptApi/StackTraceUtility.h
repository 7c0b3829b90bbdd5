#pragma once
// OrvexEngine.StackTraceUtility: the texts the engine's log puts beside a message. Scripts are
// C++, so the trace is the invoker's per-thread stack of entered methods, without file or line.

#include "Platform/ManagedRuntime/ManagedObject.h"

namespace OrvexEngine
{
struct StackTraceUtility : Managed::ObjectHeader
{
    static void RegisterManagedClass();

    // The methods entered on this thread, from the caller of this method outwards, one per line.
    static Managed::StringObject* ExtractStackTrace();
    // "<full type name>: <message>" (the type name alone without a message) and the exception's
    // own trace.
    static void ExtractStringFromExceptionInternal(Managed::ObjectHeader* exception,
                                                   Managed::StringObject** message,
                                                   Managed::StringObject** stackTrace);
    // Traces are passed through: there is nothing engine-internal to strip.
    static Managed::StringObject* PostprocessStacktrace(Managed::StringObject* trace,
                                                        bool stripEngineInternalInformation);
    // Keeps the project folder (null clears it).
    static void SetProjectFolder(Managed::StringObject* folder);

    // The folder SetProjectFolder kept, null when none.
    static Managed::StringObject* ProjectFolder();
};
} // namespace OrvexEngine

#pragma once
// OrvexEngine.Ping: pings an address in the background of the network layer; scripts poll isDone.
// The wrapper owns one reference of the native ping record until DestroyPing or its finalizer.

#include "Platform/ManagedRuntime/ManagedObject.h"

namespace OrvexEngine
{
struct Ping : Managed::ObjectHeader
{
    void* pingWrapper; // the native record (first field after the header), null once released

    Ping(const Ping&) = delete;
    // The finalizer: DestroyPing.
    ~Ping();

    // The managed constructor (an internal call): makes the record and starts it.
    void Construct(Managed::StringObject* address);
    static Ping* New(Managed::StringObject* address);
    bool get_isDone();
    void DestroyPing();

    static void RegisterManagedClass();
};
} // namespace OrvexEngine

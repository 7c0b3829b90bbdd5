#pragma once
// OrvexEngine.OrvexString: the composite formatter the value types' ToString use.

#include "Platform/ManagedRuntime/ManagedObject.h"

namespace OrvexEngine
{
struct OrvexString : Managed::ObjectHeader
{
    // "{index[,alignment][:format]}" items, "{{" and "}}"; invariant culture. A bad format or an
    // index past the arguments raises System.FormatException.
    static Managed::StringObject* Format(Managed::StringObject* fmt, Managed::Array<Managed::ObjectHeader*>* args);

    static void RegisterManagedClass();
};
} // namespace OrvexEngine

#pragma once
// The handle types through which engine code holds managed things. All are plain pointers into
// the managed runtime (or a 32-bit index for GC handles); null means none.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace Managed
{
struct DomainRecord;
}

using ScriptingObjectPtr = Managed::ObjectHeader*;
using ScriptingStringPtr = Managed::StringObject*;
using ScriptingArrayPtr = Managed::ArrayObject*;
using ScriptingExceptionPtr = Managed::ExceptionObject*;
using ScriptingClassPtr = Managed::ClassRecord*;
using ScriptingMethodPtr = Managed::MethodRecord*;
using ScriptingFieldPtr = Managed::FieldRecord*;
using ScriptingTypePtr = Managed::TypeRecord*;
using ScriptingImagePtr = Managed::ImageRecord*;
using ScriptingThreadPtr = Managed::ThreadRecord*;
using ScriptingGCHandle = uint32_t;
using ScriptingDomainPtr = Managed::DomainRecord*;

// Where the engine keeps a method: the method and a flag byte that travels with it. The searches
// write the method only; the invoke path never reads the flag.
struct ScriptingMethodEntry
{
    ScriptingMethodPtr method = nullptr;
    uint8_t flags = 0;

    explicit operator bool() const { return method != nullptr; }
};

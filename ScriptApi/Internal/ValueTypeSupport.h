#pragma once
// What the value types' own members share: the boxed-type test of Equals, float hashes, the
// index error and the boxes that ToString hands to the composite formatter.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/CompositeFormat.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"

#include <cstdint>
#include <string>

namespace OrvexEngine::ValueTypes
{
// `other` unboxed as T when it is a boxed T, else null.
template <typename T> const T* UnboxIf(Managed::ObjectHeader* other)
{
    if (other == nullptr || other->m_Class != Managed::ClassOf<T>())
        return nullptr;
    return static_cast<const T*>(Managed::Unbox(other));
}

inline int32_t Hash(float value)
{
    return Managed::SingleHash(value);
}

// Shifts of hashes are arithmetic to the right; to the left they wrap.
inline int32_t ShiftLeft(int32_t h, int bits)
{
    return static_cast<int32_t>(static_cast<uint32_t>(h) << bits);
}

// The four-float hash the vectors, quaternion and colour share.
inline int32_t Hash4(float x, float y, float z, float w)
{
    return Hash(x) ^ ShiftLeft(Hash(y), 2) ^ (Hash(z) >> 2) ^ (Hash(w) >> 1);
}

[[noreturn]] inline void RaiseIndex(const char* message)
{
    Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_IndexOutOfRangeException, message));
}

inline Managed::ObjectHeader* BoxFloat(float value)
{
    return Managed::Box(Managed::Corlib().m_Single, &value);
}

inline Managed::ObjectHeader* BoxInt(int32_t value)
{
    return Managed::Box(Managed::Corlib().m_Int32, &value);
}

// A float converted with a numeric format (the member's own format argument), as a string box.
inline Managed::ObjectHeader* FormattedFloat(float value, Managed::StringObject* format)
{
    const std::string text = Managed::FormatSingle(value, Managed::StringToUTF8(format).c_str());
    return Managed::StringNew(text.c_str());
}
} // namespace OrvexEngine::ValueTypes

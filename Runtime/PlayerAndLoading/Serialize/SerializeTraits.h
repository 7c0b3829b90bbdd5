#pragma once
// How a value type meets the transfer backends: its type name, its transfer, and what the
// backends may assume of it. A class with fields declares
//     static const char* GetTypeString();                      // e.g. "Vector3f"
//     template <class TransferFunction> void Transfer(TransferFunction& transfer);
// and is then transferred by every backend with transfer.Transfer(value, "m_Field", metaFlags).
// Value types that cannot carry these members (math records) specialise SerializeTraits instead,
// deriving from SerializeTraitsBase.
//
// Transfers are templates over the backend: define them in the class's .cpp and instantiate them
// there for each backend (see TransferBackends.h), never in widely included headers.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlayerAndLoading/Serialize/CommonStrings.h"
#include "Runtime/PlayerAndLoading/Serialize/SerializeTypes.h"

#include <cstddef>
#include <vector>

template <class T> struct SerializeTraitsBase
{
    using value_type = T;
    // Fewest stream bytes one element can take; bounds stored counts against the bytes left.
    static constexpr size_t kMinStreamSize = 1;
    // Basic values are leaves: the stream backends copy arrays of them as one block.
    static constexpr bool kIsBasicType = false;
    // False lets the reference-visiting backend skip arrays of the type.
    static constexpr bool MightContainPPtr() { return true; }
};

// Classes with their own GetTypeString and Transfer.
template <class T> struct SerializeTraits : SerializeTraitsBase<T>
{
    static const char* GetTypeString(const T* = nullptr) { return T::GetTypeString(); }
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template <class T> struct BasicSerializeTraits : SerializeTraitsBase<T>
{
    static constexpr size_t kMinStreamSize = sizeof(T);
    static constexpr bool kIsBasicType = true;
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
};

#define ORVEX_BASIC_SERIALIZE_TRAITS(TYPE, NAME)                                                   \
    template <> struct SerializeTraits<TYPE> : BasicSerializeTraits<TYPE>                          \
    {                                                                                              \
        static const char* GetTypeString(const TYPE* = nullptr) { return NAME; }                   \
    };

ORVEX_BASIC_SERIALIZE_TRAITS(bool, CommonString::gLiteral_bool)
ORVEX_BASIC_SERIALIZE_TRAITS(char, CommonString::gLiteral_char)
ORVEX_BASIC_SERIALIZE_TRAITS(SInt8, CommonString::gLiteral_SInt8)
ORVEX_BASIC_SERIALIZE_TRAITS(UInt8, CommonString::gLiteral_UInt8)
ORVEX_BASIC_SERIALIZE_TRAITS(SInt16, CommonString::gLiteral_SInt16)
ORVEX_BASIC_SERIALIZE_TRAITS(UInt16, CommonString::gLiteral_UInt16)
ORVEX_BASIC_SERIALIZE_TRAITS(SInt32, CommonString::gLiteral_int)
ORVEX_BASIC_SERIALIZE_TRAITS(UInt32, CommonString::gLiteral_unsigned_int)
ORVEX_BASIC_SERIALIZE_TRAITS(SInt64, CommonString::gLiteral_SInt64)
ORVEX_BASIC_SERIALIZE_TRAITS(UInt64, CommonString::gLiteral_UInt64)
ORVEX_BASIC_SERIALIZE_TRAITS(float, CommonString::gLiteral_float)
ORVEX_BASIC_SERIALIZE_TRAITS(double, CommonString::gLiteral_double)
#undef ORVEX_BASIC_SERIALIZE_TRAITS

// Sequences: "vector" with one "Array" child holding "size" and the element "data".
template <class Sequence> struct SerializeTraitsForSequence : SerializeTraitsBase<Sequence>
{
    static constexpr size_t kMinStreamSize = 4; // the count
    static const char* GetTypeString(const Sequence* = nullptr) { return CommonString::gLiteral_vector; }
    static constexpr bool MightContainPPtr()
    {
        return SerializeTraits<typename Sequence::value_type>::MightContainPPtr();
    }
    template <class TransferFunction> static void Transfer(Sequence& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
};

template <class T, size_t Align> struct SerializeTraits<dynamic_array<T, Align>>
    : SerializeTraitsForSequence<dynamic_array<T, Align>>
{
};
template <class T, class Allocator> struct SerializeTraits<std::vector<T, Allocator>>
    : SerializeTraitsForSequence<std::vector<T, Allocator>>
{
};

// Resizes a sequence for reading: false when the storage could not be had.
template <class Sequence> inline bool SerializeResizeSequence(Sequence& data, size_t count)
{
    if constexpr (requires { data.resize_initialized(count, typename Sequence::value_type()); })
        return data.resize_initialized(count, typename Sequence::value_type());
    else
    {
        data.resize(count);
        return true;
    }
}

// Value records stored as exactly their bytes in memory (float members only, no padding): the
// native-order stream read copies arrays of them in one piece.
template <class T> inline constexpr bool kIsPlainFloatRecord = false;

// Whether the stream backends may copy the elements of a sequence as one block.
template <class Sequence> constexpr bool IsBlockCopyableSequence()
{
    using E = typename Sequence::value_type;
    return SerializeTraits<E>::kIsBasicType && !std::is_same_v<E, bool> &&
           requires(Sequence& s) { s.data(); };
}

#include "Runtime/PlayerAndLoading/Serialize/TypeConverters.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/StaticInitializers.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <type_traits>
#include <utility>

namespace
{
struct TypeNamePairLess
{
    bool operator()(const std::pair<const char*, const char*>& a,
                    const std::pair<const char*, const char*>& b) const
    {
        int c = std::strcmp(a.first, b.first);
        return c != 0 ? c < 0 : std::strcmp(a.second, b.second) < 0;
    }
};
using TypeConverterMap =
    std::map<std::pair<const char*, const char*>, TypeConverterFunction, TypeNamePairLess>;

TypeConverterMap* s_TypeConverterMap = nullptr;

void CreateTypeConverterMap()
{
    if (!s_TypeConverterMap)
        s_TypeConverterMap = ORVEX_NEW(TypeConverterMap, kMemSerialization);
}

void DestroyTypeConverterMap()
{
    if (s_TypeConverterMap)
        ORVEX_DELETE(s_TypeConverterMap, kMemSerialization);
    s_TypeConverterMap = nullptr;
}

struct TypeConverterMapStartup
{
    TypeConverterMapStartup()
    {
        RegisterStaticInitCleanup(&CreateTypeConverterMap, &DestroyTypeConverterMap, 0);
    }
};
TypeConverterMapStartup s_TypeConverterMapStartup;

// Integers pass through 64 bits: signed stored types sign-extend, unsigned ones (and bool)
// zero-extend, and the wanted width keeps the low bits. That one rule gives every cell of the
// table: copy, extend and "low n" alike.
template <typename Stored, typename Wanted> int ConvertInteger(void* destination, SafeReadTransfer& transfer)
{
    Stored stored{};
    transfer.ReadCurrentValue(&stored, sizeof(Stored));
    Wanted wanted;
    if constexpr (std::is_same_v<Wanted, bool>)
        wanted = stored != 0;
    else if constexpr (std::is_signed_v<Stored>)
        wanted = static_cast<Wanted>(static_cast<int64_t>(stored));
    else
        wanted = static_cast<Wanted>(static_cast<uint64_t>(stored));
    std::memcpy(destination, &wanted, sizeof(Wanted));
    return 1;
}

template <typename Stored, typename Wanted>
int ConvertFloatingPoint(void* destination, SafeReadTransfer& transfer)
{
    Stored stored{};
    transfer.ReadCurrentValue(&stored, sizeof(Stored));
    // IEEE conversion: a double beyond float's range rounds to infinity, as the hardware does.
    Wanted wanted = static_cast<Wanted>(stored);
    std::memcpy(destination, &wanted, sizeof(Wanted));
    return 1;
}

template <typename Stored> void RegisterIntegerRow(const char* storedName)
{
    RegisterTypeConverter(storedName, "UInt64", &ConvertInteger<Stored, uint64_t>);
    RegisterTypeConverter(storedName, "SInt64", &ConvertInteger<Stored, int64_t>);
    RegisterTypeConverter(storedName, "int", &ConvertInteger<Stored, int32_t>);
    RegisterTypeConverter(storedName, "unsigned int", &ConvertInteger<Stored, uint32_t>);
    RegisterTypeConverter(storedName, "UInt16", &ConvertInteger<Stored, uint16_t>);
    RegisterTypeConverter(storedName, "SInt16", &ConvertInteger<Stored, int16_t>);
    RegisterTypeConverter(storedName, "UInt8", &ConvertInteger<Stored, uint8_t>);
    RegisterTypeConverter(storedName, "SInt8", &ConvertInteger<Stored, int8_t>);
    RegisterTypeConverter(storedName, "bool", &ConvertInteger<Stored, bool>);
}
} // namespace

void RegisterTypeConverter(const char* storedTypeName, const char* wantedTypeName,
                           TypeConverterFunction function)
{
    CreateTypeConverterMap();
    (*s_TypeConverterMap)[std::make_pair(storedTypeName, wantedTypeName)] = function;
}

void RegisterTypeConverters()
{
    // No row starts from "SInt64": a stored 64-bit signed value is never narrowed implicitly.
    RegisterIntegerRow<uint64_t>("UInt64");
    RegisterIntegerRow<int32_t>("int");
    RegisterIntegerRow<uint32_t>("unsigned int");
    RegisterIntegerRow<uint16_t>("UInt16");
    RegisterIntegerRow<int16_t>("SInt16");
    RegisterIntegerRow<uint8_t>("UInt8");
    RegisterIntegerRow<int8_t>("SInt8");
    RegisterIntegerRow<uint8_t>("bool"); // a stored bool is a byte: any non-zero byte is true
    RegisterTypeConverter("float", "double", &ConvertFloatingPoint<float, double>);
    RegisterTypeConverter("double", "float", &ConvertFloatingPoint<double, float>);
    RegisterTypeConverter("int", "float", &ConvertFloatingPoint<int32_t, float>);
}

void ClearTypeConverters()
{
    if (s_TypeConverterMap)
        s_TypeConverterMap->clear();
}

TypeConverterFunction FindTypeConverter(const char* storedTypeName, const char* wantedTypeName)
{
    if (!s_TypeConverterMap || !storedTypeName || !wantedTypeName)
        return nullptr;
    auto found = s_TypeConverterMap->find(std::make_pair(storedTypeName, wantedTypeName));
    return found == s_TypeConverterMap->end() ? nullptr : found->second;
}

int GetTypeConverterCount()
{
    return s_TypeConverterMap ? static_cast<int>(s_TypeConverterMap->size()) : 0;
}

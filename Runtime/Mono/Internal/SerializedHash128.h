#pragma once
// The stored form of a Hash128: a "Hash128" of sixteen UInt8 fields "bytes[0]" .. "bytes[15]".
// Only .cpp files that instantiate a transfer include this.

#include "Runtime/PlatformServices/Hash128.h"

#include <cstdint>
#include <cstring>

struct SerializedHash128
{
    uint8_t bytes[16] = {};

    static const char* GetTypeString() { return "Hash128"; }

    void From(const Hash128& hash) { std::memcpy(bytes, hash.hashData.bytes, sizeof(bytes)); }
    Hash128 ToHash() const
    {
        Hash128 hash;
        std::memcpy(hash.hashData.bytes, bytes, sizeof(bytes));
        return hash;
    }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]",
                                               "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                               "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kNames[i]);
    }
};

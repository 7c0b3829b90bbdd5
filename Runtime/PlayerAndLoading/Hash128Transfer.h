#pragma once
// The stored form of a Hash128: type "Hash128", sixteen "UInt8" fields "bytes[0]" .. "bytes[15]".
// In the streamed forms that is the sixteen bytes in index order, never byte-swapped. Include only
// in .cpp files that instantiate a transfer.

#include "Runtime/PlatformServices/Hash128.h"
#include "Runtime/PlayerAndLoading/Serialize/SerializeTraits.h"

template <> struct SerializeTraits<Hash128> : SerializeTraitsBase<Hash128>
{
    static constexpr size_t kMinStreamSize = 16;
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const Hash128* = nullptr) { return "Hash128"; }
    template <class TransferFunction> static void Transfer(Hash128& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]",
                                               "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                               "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(data.hashData.bytes[i], kNames[i]);
    }
};

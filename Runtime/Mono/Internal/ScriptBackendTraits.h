#pragma once
// What the field commands ask of the backend they are instantiated for, and the backend a running
// command was handed.

#include "Runtime/Mono/Internal/ScriptTransferCommands.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <type_traits>

namespace ScriptSerializerInternal
{
template <class B> constexpr bool kIsRemap = std::is_same_v<B, RemapPPtrTransfer>;
template <class B> constexpr bool kIsSafeRead = std::is_same_v<B, SafeReadTransfer>;
template <class B> constexpr bool kIsTypeTree = std::is_same_v<B, TypeTreeTransfer>;
template <class B> constexpr bool kIsSwapped = std::is_same_v<B, StreamReadSwappedTransfer>;
template <class B> constexpr bool kIsStreamRead = std::is_same_v<B, StreamReadTransfer> || kIsSwapped<B>;
template <class B> constexpr bool kIsStreamWrite = std::is_same_v<B, StreamWriteTransfer>;

// The backend kind of the script serializer's tables that a backend type is.
template <class B> constexpr uint8_t TransferKindOf()
{
    if constexpr (std::is_same_v<B, StreamReadTransfer>)
        return kScriptTransferStreamRead;
    else if constexpr (kIsSwapped<B>)
        return kScriptTransferStreamReadSwapped;
    else if constexpr (kIsStreamWrite<B>)
        return kScriptTransferStreamWrite;
    else if constexpr (kIsSafeRead<B>)
        return kScriptTransferSafeRead;
    else if constexpr (kIsTypeTree<B>)
        return kScriptTransferTypeTree;
    else
        return kScriptTransferRemap;
}

template <class B> B& TransferOf(CommandContext& context)
{
    return *static_cast<B*>(context.transfer);
}
} // namespace ScriptSerializerInternal

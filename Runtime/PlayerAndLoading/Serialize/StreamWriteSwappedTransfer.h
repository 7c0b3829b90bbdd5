#pragma once
// Ours: the streamed write of data in the other byte order, the exact mirror of
// StreamReadSwappedTransfer (every multi-byte value and count byte-reversed, byte arrays as they
// are). Tests and the player-data builder use it to make big-endian data.

#include "Runtime/PlayerAndLoading/Serialize/Internal/StreamWriteTransferBase.h"

class StreamWriteSwappedTransfer : public StreamWriteTransferBase<StreamWriteSwappedTransfer, true>
{
public:
    explicit StreamWriteSwappedTransfer(UInt32 flags = kSwapEndianess, SInt32 targetPlatform = -2)
        : StreamWriteTransferBase(flags, targetPlatform)
    {
    }
};

#pragma once
// The streamed read of data in the other byte order: as StreamReadTransfer, with every multi-byte
// value (counts included) byte-reversed by its width; byte arrays are read as they are.

#include "Runtime/PlayerAndLoading/Serialize/Internal/StreamReadTransferBase.h"

class StreamReadSwappedTransfer : public StreamReadTransferBase<StreamReadSwappedTransfer, true>
{
public:
    explicit StreamReadSwappedTransfer(UInt32 flags = kSwapEndianess, MemLabelIdentifier label = kMemDefault)
        : StreamReadTransferBase(flags, label)
    {
    }
    // A 32-bit value of the stream, byte-reversed.
    SInt32 ReadInt32()
    {
        SInt32 v = 0;
        TransferBasicData(v);
        return v;
    }
};

#pragma once
// The streamed read in the device's byte order: each class reads its values in transfer order
// through the block cache. Counts that the range cannot hold are reported and read as empty.

#include "Runtime/PlayerAndLoading/Serialize/Internal/StreamReadTransferBase.h"

class StreamReadTransfer : public StreamReadTransferBase<StreamReadTransfer, false>
{
public:
    explicit StreamReadTransfer(UInt32 flags = 0, MemLabelIdentifier label = kMemDefault)
        : StreamReadTransferBase(flags, label)
    {
    }
};

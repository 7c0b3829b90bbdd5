#pragma once
// The streamed write in the device's byte order: each class writes its values in transfer order
// through the block cache, padding with zero bytes where it aligns.

#include "Runtime/PlayerAndLoading/Serialize/Internal/StreamWriteTransferBase.h"

class StreamWriteTransfer : public StreamWriteTransferBase<StreamWriteTransfer, false>
{
public:
    // targetPlatform -2 is the in-memory object copy.
    explicit StreamWriteTransfer(UInt32 flags = 0, SInt32 targetPlatform = -2)
        : StreamWriteTransferBase(flags, targetPlatform)
    {
    }
};

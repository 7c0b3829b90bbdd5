#pragma once
// What the reference-visiting backend calls for every object reference it meets.

#include "Runtime/PlayerAndLoading/Serialize/SerializeTypes.h"

class GenerateIDFunctor
{
public:
    // The instance ID to store in place of `oldInstanceID` (used when write-back is on).
    virtual SInt32 RemapInstanceID(SInt32 oldInstanceID, TransferMetaFlags metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};

#pragma once
// A test stand-in for the persistent manager's reference mapping: instance ID n is stored as
// {fileID 0, pathID n * 10}; unknown identifiers give 0. Installed for its lifetime.

#include "Runtime/PlayerAndLoading/Serialize/InstanceIDRemapHook.h"

class FakeInstanceIDRemapHook : public InstanceIDRemapHook
{
public:
    FakeInstanceIDRemapHook() { SetInstanceIDRemapHook(this); }
    ~FakeInstanceIDRemapHook() override { SetInstanceIDRemapHook(nullptr); }

    SInt32 SerializedIdentifierToInstanceID(const SerializedIdentifier& id) override
    {
        return id.fileID == 0 && id.pathID % 10 == 0 ? SInt32(id.pathID / 10) : 0;
    }
    SerializedIdentifier InstanceIDToSerializedIdentifier(SInt32 instanceID) override
    {
        SerializedIdentifier id;
        id.pathID = SInt64(instanceID) * 10;
        return id;
    }
};

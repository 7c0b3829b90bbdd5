#pragma once
// Object references are held as instance IDs in memory and stored as {file ID, path ID}. The
// mapping between the two belongs to the persistent manager, which sits above this target: it
// installs this hook at start-up (tests install a fake). Without a hook, reads give instance ID 0
// and writes give {0, 0}.

#include "Runtime/PlayerAndLoading/Serialize/SerializeTypes.h"

// A reference as a file stores it: fileID 0 names this file, n its external reference n - 1.
struct SerializedIdentifier
{
    SInt32 fileID = 0;
    SInt64 pathID = 0;
};

class InstanceIDRemapHook
{
public:
    virtual ~InstanceIDRemapHook() = default;
    // The instance ID of the object a file-local identifier names; 0 when it names none.
    virtual SInt32 SerializedIdentifierToInstanceID(const SerializedIdentifier& identifier) = 0;
    // The identifier under which an instance ID is stored; {0, 0} when the ID is unknown.
    virtual SerializedIdentifier InstanceIDToSerializedIdentifier(SInt32 instanceID) = 0;
};

// Installs the hook (null removes it); the caller keeps it alive while installed.
void SetInstanceIDRemapHook(InstanceIDRemapHook* hook);
InstanceIDRemapHook* GetInstanceIDRemapHook();

// The reference transfers' entry points: forward to the hook.
void SerializedIdentifierToInstanceID(const SerializedIdentifier& identifier, SInt32& outInstanceID);
void InstanceIDToSerializedIdentifier(SInt32 instanceID, SerializedIdentifier& outIdentifier);

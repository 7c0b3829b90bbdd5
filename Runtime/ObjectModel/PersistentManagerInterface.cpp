/*
 * Holds the one installed manager and a static forwarder that answers the serialization core's ID
 * mapping through it; SetPersistentManager switches the two together.
 */
#include "Runtime/ObjectModel/PersistentManagerInterface.h"

#include "Runtime/PlayerAndLoading/Serialize/InstanceIDRemapHook.h"

namespace
{
PersistentManagerInterface* gPersistentManager = nullptr;

// The reference transfers map IDs through the serialization core's hook; the mapping is the
// persistent manager's, so installing a manager installs this forwarder.
class PersistentManagerRemapHook : public InstanceIDRemapHook
{
public:
    SInt32 SerializedIdentifierToInstanceID(const SerializedIdentifier& identifier) override
    {
        int32_t id = 0;
        // The pointer is read on each call, so the forwarder follows a replaced manager; with none
        // installed the ID stays 0.
        if (gPersistentManager != nullptr)
            gPersistentManager->SerializedIdentifierToInstanceID(identifier, id);
        return id;
    }
    SerializedIdentifier InstanceIDToSerializedIdentifier(SInt32 instanceID) override
    {
        SerializedIdentifier identifier;
        if (gPersistentManager != nullptr)
            gPersistentManager->InstanceIDToSerializedIdentifier(instanceID, identifier);
        return identifier;
    }
} gRemapHook;
} // namespace

PersistentManagerInterface* GetPersistentManagerPtr()
{
    return gPersistentManager;
}

void SetPersistentManager(PersistentManagerInterface* manager)
{
    gPersistentManager = manager;
    // Clearing takes the hook out only while it is still this forwarder, so a hook that someone
    // else installed in the meantime stays in place.
    if (manager != nullptr)
        SetInstanceIDRemapHook(&gRemapHook);
    else if (GetInstanceIDRemapHook() == &gRemapHook)
        SetInstanceIDRemapHook(nullptr);
}

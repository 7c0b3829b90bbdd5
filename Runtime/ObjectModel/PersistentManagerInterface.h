#pragma once
// What the object model asks of the persistent manager (the owner of the serialized files, of the
// positive instance IDs and of their {file, local identifier} mapping). The loading layer above
// implements it and installs it at start-up; tests install a fake. Without one installed, loads
// give null, lookups 0 and the answers false.

#include <cstdint>
#include <string>
#include <vector>

class Object;
class AfterLoadQueue;
struct SerializedIdentifier;

class PersistentManagerInterface
{
public:
    virtual ~PersistentManagerInterface() = default;

    // The one recursive lock guarding the path table.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;

    // The local identifiers of the objects stored at path, with each one's class ID at the same position.
    virtual void GetAllFileIDsAndClassIDs(const std::string& path, std::vector<int64_t>& outPathIDs,
                                          std::vector<int32_t>& outClassIDs) = 0;
    // The instance ID of {path, local identifier}, handed out when new; the file is not opened.
    virtual int32_t GetInstanceIDFromPathAndFileID(const std::string& path, int64_t pathID) = 0;
    // The object of a positive instance ID, loaded on the main thread when not in memory; null when it cannot be.
    virtual Object* LoadObjectForPPtr(int32_t instanceID) = 0;
    // The object of an instance ID, read from its file under the manager's lock when not in memory.
    virtual Object* ReadObjectByInstanceID(int32_t instanceID) = 0;
    // The object a background load produced for the ID and completed but not yet integrated, else null.
    virtual Object* FindCompletedPendingObject(int32_t instanceID) = 0;
    // During a read: the object of an ID, read completely now when it was not read yet (a
    // behaviour's script stored after the behaviour in the same file); without a read of its own,
    // as ReadObjectByInstanceID.
    virtual Object* ReadObjectNowByInstanceID(int32_t instanceID) { return ReadObjectByInstanceID(instanceID); }
    // During a read: the object being read is read once more after the objects its read produced
    // are read (a script field that names a script behaviour not read yet gets its instance then).
    virtual void ReadCurrentObjectAgainLater() {}
    // During a read: whether the object being read asked to be read once more (what its read would
    // run at its end, the second read runs).
    virtual bool IsCurrentObjectReadAgainLater() { return false; }
    // True when the ID maps to a stored object whose class is registered and not abstract.
    virtual bool IsLoadableFromDisk(int32_t instanceID) = 0;
    // Forgets the ID's file identity (mode 1: also records the change for the object's file) and
    // clears the live object's persistent bit.
    virtual void MakeObjectUnpersistent(int32_t instanceID, int mode) = 0;
    // Finishes the batch of objects a scene load produced (before the managers are collected).
    virtual void CompleteAwakeFromLoadBatch(AfterLoadQueue* batch) = 0;
    // Raises the positive-ID counter to at least 10000 and limits the runtime counter to -10000.
    virtual void ReserveInitialInstanceIDs() = 0;

    // The identifier mapping (the reference hook of the serialization core forwards here).
    virtual void InstanceIDToSerializedIdentifier(int32_t instanceID, SerializedIdentifier& outIdentifier) = 0;
    virtual void SerializedIdentifierToInstanceID(const SerializedIdentifier& identifier, int32_t& outInstanceID) = 0;
};

// The installed manager, or null. The caller keeps it alive while installed. Installing one also
// installs the serialization core's instance-ID hook, forwarding to it.
PersistentManagerInterface* GetPersistentManagerPtr();
void SetPersistentManager(PersistentManagerInterface* manager);

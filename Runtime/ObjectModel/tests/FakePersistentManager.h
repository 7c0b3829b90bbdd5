/*
 * Takes the place of the process's persistent manager, so that code reaching it through the global
 * pointer ends up here. A test fills the public maps, runs the code under test, then compares the
 * counters or TotalCalls. Lookups answer from those maps and fall back to null, zero, false or a
 * default value, except that an unknown path and path ID pair is given a new instance ID. Nested
 * instances must be destroyed in reverse order, because each one puts back the pointer it found.
 */
#pragma once
// A persistent manager for tests: counts every call, answers from small tables the test fills, and
// installs itself for its lifetime.

#include "Runtime/ObjectModel/PersistentManagerInterface.h"
#include "Runtime/PlayerAndLoading/Serialize/InstanceIDRemapHook.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class FakePersistentManager : public PersistentManagerInterface
{
public:
    // The initializer reads the current manager before the body replaces it. The other way round,
    // the fake would save itself as the previous one.
    FakePersistentManager() : m_Previous(GetPersistentManagerPtr()) { SetPersistentManager(this); }
    ~FakePersistentManager() override { SetPersistentManager(m_Previous); }

    void Lock() override { ++lockCalls; }
    void Unlock() override { ++unlockCalls; }
    void GetAllFileIDsAndClassIDs(const std::string& path, std::vector<int64_t>& outPathIDs,
                                  std::vector<int32_t>& outClassIDs) override
    {
        ++getAllFileIDsCalls;
        auto it = files.find(path);
        // An unknown path leaves both vectors as they were. A known one appends to them without
        // clearing, always in pairs, so equal positions belong together.
        if (it == files.end())
            return;
        for (const auto& [pathID, classID] : it->second)
        {
            outPathIDs.push_back(pathID);
            outClassIDs.push_back(classID);
        }
    }
    int32_t GetInstanceIDFromPathAndFileID(const std::string& path, int64_t pathID) override
    {
        ++getInstanceIDCalls;
        auto key = std::make_pair(path, pathID);
        auto it = instanceIDs.find(key);
        if (it != instanceIDs.end())
            return it->second;
        // Unknown pairs get 2, 4, 6 and so on, and each is remembered, so asking again for the
        // same pair returns the same ID.
        nextInstanceID += 2;
        instanceIDs[key] = nextInstanceID;
        return nextInstanceID;
    }
    Object* LoadObjectForPPtr(int32_t instanceID) override
    {
        ++loadCalls;
        auto it = loadable.find(instanceID);
        // Uses find, because operator[] would insert a null entry and make IsLoadableFromDisk
        // answer true for that ID afterwards.
        return it != loadable.end() ? it->second : nullptr;
    }
    Object* ReadObjectByInstanceID(int32_t instanceID) override
    {
        ++readCalls;
        auto it = loadable.find(instanceID);
        // Same table as LoadObjectForPPtr. Only the counters tell which of the two routes the code
        // took.
        return it != loadable.end() ? it->second : nullptr;
    }
    Object* FindCompletedPendingObject(int32_t instanceID) override
    {
        ++findPendingCalls;
        auto it = pending.find(instanceID);
        return it != pending.end() ? it->second : nullptr;
    }
    bool IsLoadableFromDisk(int32_t instanceID) override
    {
        ++isLoadableCalls;
        return loadable.count(instanceID) != 0;
    }
    void MakeObjectUnpersistent(int32_t instanceID, int mode) override
    {
        // There is no separate counter here: the list keeps IDs and modes in call order, and its
        // size is the number of calls.
        unpersistCalls.emplace_back(instanceID, mode);
    }
    void CompleteAwakeFromLoadBatch(AfterLoadQueue*) override { ++completeBatchCalls; }
    void ReserveInitialInstanceIDs() override { ++reserveCalls; }
    void InstanceIDToSerializedIdentifier(int32_t instanceID, SerializedIdentifier& out) override
    {
        ++toIdentifierCalls;
        auto it = identifiers.find(instanceID);
        // An unknown ID overwrites the output with a default identifier, so no old value survives
        // in the caller's variable.
        out = it != identifiers.end() ? it->second : SerializedIdentifier();
    }
    void SerializedIdentifierToInstanceID(const SerializedIdentifier& identifier, int32_t& out) override
    {
        ++fromIdentifierCalls;
        out = 0;
        // The scan does not stop at a match. If two IDs carry the same identifier, the higher one
        // wins, since the map runs in ascending order; with no match the result stays 0.
        for (const auto& [id, ident] : identifiers)
            if (ident.fileID == identifier.fileID && ident.pathID == identifier.pathID)
                out = id;
    }

    // What the fake answers.
    std::map<int32_t, Object*> loadable;
    std::map<int32_t, Object*> pending;
    std::map<int32_t, SerializedIdentifier> identifiers;
    std::map<std::string, std::vector<std::pair<int64_t, int32_t>>> files;
    std::map<std::pair<std::string, int64_t>, int32_t> instanceIDs;
    int32_t nextInstanceID = 0;

    // What it was asked.
    int lockCalls = 0, unlockCalls = 0, getAllFileIDsCalls = 0, getInstanceIDCalls = 0, loadCalls = 0,
        readCalls = 0, findPendingCalls = 0, isLoadableCalls = 0, completeBatchCalls = 0, reserveCalls = 0,
        toIdentifierCalls = 0, fromIdentifierCalls = 0;
    std::vector<std::pair<int32_t, int>> unpersistCalls;

    // A counter added to this class has to be added to this sum too, or a test expecting no calls
    // would miss it.
    int TotalCalls() const
    {
        return lockCalls + unlockCalls + getAllFileIDsCalls + getInstanceIDCalls + loadCalls + readCalls +
               findPendingCalls + isLoadableCalls + completeBatchCalls + reserveCalls + toIdentifierCalls +
               fromIdentifierCalls + int(unpersistCalls.size());
    }

private:
    PersistentManagerInterface* m_Previous;
};

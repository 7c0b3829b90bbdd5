#pragma once
// A level of the repository's test data, built from its JSON source as the data builder makes it
// and woken as the player loads one: what the GL tests that draw a built scene start from.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/PersistentManagerInterface.h"
#include "Runtime/PlayerAndLoading/BuiltinResourceManager.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The built file of the JSON source `json`, whose asset files lie below `root`; null, with the
// reason in `error`, when the builder refuses it or the file does not read back.
inline std::unique_ptr<LoadedFile> BuildLevelFromJson(const std::filesystem::path& root,
                                                      const std::filesystem::path& json, std::string& error)
{
    std::ifstream in(json, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DataBuildOptions options;
    options.sourceFolder = root.string();
    std::vector<UInt8> bytes;
    if (!BuildSerializedFileFromJson(text, json.filename().string(), options, bytes, error))
        return nullptr;
    auto level = std::make_unique<LoadedFile>(bytes);
    if (!level->Ok())
    {
        error = json.filename().string() + ": the built file does not read back";
        return nullptr;
    }
    return level;
}

// Wakes a level's objects as the player wakes a shared-assets file before the level that uses it:
// the shaders first (a material woken before its shader has parsed builds its sheet from the error
// shader's form), then `afterShaders`, then the rest.
inline void AwakeLevelShadersFirst(LoadedFile& level, const std::function<void()>& afterShaders = {})
{
    for (const bool shaders : {true, false})
    {
        AfterLoadQueue queue(kMemBaseObject);
        for (const auto& [pathID, object] : level.Objects())
            if (object != nullptr && (dynamic_cast<Shader*>(object) != nullptr) == shaders)
                queue.Add(*object);
        queue.AfterLoadAllSorted();
        if (shaders && afterShaders)
            afterShaders();
    }
}

// The persistent manager as far as the built-in resource table needs it: a path ID of the level
// answers with the instance ID of its loaded object.
class LevelPathIDFile : public PersistentManagerInterface
{
public:
    explicit LevelPathIDFile(LoadedFile& level)
    {
        for (const auto& [pathID, object] : level.Objects())
            m_IDs[pathID] = level.IDOf(pathID);
    }

    void Lock() override {}
    void Unlock() override {}
    void GetAllFileIDsAndClassIDs(const std::string&, std::vector<int64_t>&, std::vector<int32_t>&) override
    {
    }
    int32_t GetInstanceIDFromPathAndFileID(const std::string&, int64_t pathID) override
    {
        const auto found = m_IDs.find(pathID);
        return found != m_IDs.end() ? found->second : 0;
    }
    Object* LoadObjectForPPtr(int32_t) override { return nullptr; }
    Object* ReadObjectByInstanceID(int32_t) override { return nullptr; }
    Object* FindCompletedPendingObject(int32_t) override { return nullptr; }
    bool IsLoadableFromDisk(int32_t) override { return false; }
    void MakeObjectUnpersistent(int32_t, int) override {}
    void CompleteAwakeFromLoadBatch(AfterLoadQueue*) override {}
    void ReserveInitialInstanceIDs() override {}
    void InstanceIDToSerializedIdentifier(int32_t, SerializedIdentifier&) override {}
    void SerializedIdentifierToInstanceID(const SerializedIdentifier&, int32_t& out) override { out = 0; }

private:
    std::map<int64_t, int32_t> m_IDs;
};

// The built-in resource table filled from the level (its resources under their path IDs), as the
// player fills it from its resources file.
inline void RegisterBuiltinResourcesFromLevel(LoadedFile& level)
{
    LevelPathIDFile file(level);
    PersistentManagerInterface* previous = GetPersistentManagerPtr();
    SetPersistentManager(&file);
    GetBuiltinResourceManager().RegisterResources();
    SetPersistentManager(previous);
}

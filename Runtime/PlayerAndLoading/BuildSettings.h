#pragma once
// BuildSettings: the global manager that describes how the player data was built: the scenes of
// the build in order (and the data file of each), the build's feature switches, the engine version
// that wrote the data, and the version hashes of the engine and script classes it was built with.
// Read-only once AfterLoad has run. Main thread only.

#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/PlatformServices/Hash128.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class BuildSettings : public GlobalGameManager
{
    ORVEX_OBJECT_CLASS(BuildSettings, GlobalGameManager, 141, false)
public:
    using RuntimeClassHashes = std::vector<std::pair<int32_t, Hash128>>;
    using ScriptHashes = std::vector<std::pair<Hash128, Hash128>>;

    BuildSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~BuildSettings() override;

    // Builds the level file names ("mainData", "level0", ...) and the packed version. Data without
    // levels gets one empty level whose file is "mainData".
    void AfterLoad(int mode) override;
    ORVEX_DECLARE_TRANSFER

    // The first level whose scene name (last path component without its extension) equals the name,
    // ASCII case ignored; -1 when none does.
    int GetLevelIndexByName(const std::string& name) const;
    // "" when the index is out of range.
    std::string GetLevelFileName(int index) const;
    // The scene name of a level; "" when the index is out of range.
    std::string GetLevelName(int index) const;
    // All sixteen bytes zero when the key is absent.
    Hash128 GetRuntimeClassHash(int32_t classID) const;
    Hash128 GetScriptHash(const Hash128& scriptKey) const;

    int GetLevelCount() const { return int(levels.size()); }
    const std::vector<std::string>& GetLevelFileNames() const { return m_LevelFileNames; }
    uint32_t GetPackedVersion() const { return m_PackedVersion; }

    // The serialized fields (read as plain fields by their consumers).
    std::vector<std::string> levels;
    std::vector<std::string> preloadedPlugins;
    bool hasRenderTexture = true;
    bool m_Unnamed4to9[6] = {};
    bool hasShadows = true;
    bool hasSoftShadows = true;
    bool hasLocalLightShadows = true;
    bool m_Unnamed13 = false;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    bool m_Unnamed17 = false;
    bool hasClusterRendering = false;
    std::string m_Version = "1.6.0";
    std::string m_AuthToken;
    // Both sorted by key after every read, whatever order the data stored them in.
    RuntimeClassHashes runtimeClassHashes;
    ScriptHashes scriptHashes;

private:
    void SortHashTables();

    std::vector<std::string> m_LevelFileNames;
    uint32_t m_PackedVersion = 0;
};

// The manager (global manager 10); asserts that it exists.
BuildSettings& GetBuildSettings();
// The same, or null before the global managers are loaded.
BuildSettings* GetBuildSettingsPtr();

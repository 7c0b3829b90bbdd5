#include "Runtime/PlayerAndLoading/BuildSettings.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlatformServices/VersionNumber.h"
#include "Runtime/PlayerAndLoading/Hash128Transfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"

#include <algorithm>
#include <cassert>

ORVEX_IMPLEMENT_OBJECT_CLASS(BuildSettings)

namespace
{
constexpr int kBuildSettingsVersion = 2;

// The hash tables are pair arrays in memory but "map" in the data: the same bytes, another name.
template <class Pair> struct StoredPairMap
{
    std::vector<Pair>& pairs;
};

// The scene name of a level path: after the last '/', cut at a '.' that follows it.
std::string SceneNameOfPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(start);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}
} // namespace

template <class Pair> struct SerializeTraits<StoredPairMap<Pair>> : SerializeTraitsBase<StoredPairMap<Pair>>
{
    static constexpr size_t kMinStreamSize = 4;
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const StoredPairMap<Pair>* = nullptr) { return CommonString::gLiteral_map; }
    template <class TransferFunction> static void Transfer(StoredPairMap<Pair>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data.pairs);
    }
};

BuildSettings::BuildSettings(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_PackedVersion = ParseVersionNumber(m_Version);
}

BuildSettings::~BuildSettings() = default;

template <class TransferFunction> void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kBuildSettingsVersion);
    // No references: the remap backend only visits the base.
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return;
    else
    {
        transfer.Transfer(levels, "levels");
        transfer.Transfer(preloadedPlugins, "preloadedPlugins");
        transfer.Transfer(hasRenderTexture, "hasRenderTexture");
        static const char* const kUnnamed[6] = {"m_BuildFlag4", "m_BuildFlag5", "m_BuildFlag6",
                                                "m_BuildFlag7", "m_BuildFlag8", "m_BuildFlag9"};
        for (int i = 0; i < 6; ++i)
            transfer.Transfer(m_Unnamed4to9[i], kUnnamed[i]);
        transfer.Transfer(hasShadows, "hasShadows");
        transfer.Transfer(hasSoftShadows, "hasSoftShadows");
        transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
        transfer.Transfer(m_Unnamed13, "m_BuildFlag13");
        transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
        transfer.Transfer(isDebugBuild, "isDebugBuild");
        transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
        transfer.Transfer(m_Unnamed17, "m_BuildFlag17");
        transfer.Transfer(hasClusterRendering, "hasClusterRendering");
        transfer.Align();
        transfer.Transfer(m_Version, "m_Version");
        transfer.Transfer(m_AuthToken, "m_AuthToken");
        StoredPairMap<std::pair<int32_t, Hash128>> classes{runtimeClassHashes};
        transfer.Transfer(classes, "runtimeClassHashes");
        StoredPairMap<std::pair<Hash128, Hash128>> scripts{scriptHashes};
        transfer.Transfer(scripts, "scriptHashes");
        // Lookups are binary searches: data that stored the pairs out of order must still answer.
        if (transfer.IsReading())
            SortHashTables();
    }
}
ORVEX_IMPLEMENT_TRANSFER(BuildSettings)

void BuildSettings::SortHashTables()
{
    // Stable, so that of two pairs with one key the first stored stays first (and is the one found).
    std::stable_sort(runtimeClassHashes.begin(), runtimeClassHashes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::stable_sort(scriptHashes.begin(), scriptHashes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

void BuildSettings::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    m_LevelFileNames = levels;
    if (levels.empty())
    {
        // A build always has a level: its scene lives in "mainData".
        m_LevelFileNames.push_back("mainData");
        levels.push_back(std::string());
    }
    else
    {
        m_LevelFileNames[0] = "mainData";
        for (size_t i = 1; i < m_LevelFileNames.size(); ++i)
            m_LevelFileNames[i] = FormatString("level%d", int(i - 1));
    }
    m_PackedVersion = ParseVersionNumber(m_Version);
}

int BuildSettings::GetLevelIndexByName(const std::string& name) const
{
    for (size_t i = 0; i < levels.size(); ++i)
        if (StrICmp(SceneNameOfPath(levels[i]).c_str(), name.c_str()) == 0)
            return int(i);
    return -1;
}

std::string BuildSettings::GetLevelFileName(int index) const
{
    if (index < 0 || size_t(index) >= m_LevelFileNames.size())
        return std::string();
    return m_LevelFileNames[size_t(index)];
}

std::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || size_t(index) >= levels.size())
        return std::string();
    return SceneNameOfPath(levels[size_t(index)]);
}

Hash128 BuildSettings::GetRuntimeClassHash(int32_t classID) const
{
    auto it = std::lower_bound(runtimeClassHashes.begin(), runtimeClassHashes.end(), classID,
                               [](const auto& pair, int32_t key) { return pair.first < key; });
    if (it != runtimeClassHashes.end() && !(classID < it->first))
        return it->second;
    return Hash128();
}

Hash128 BuildSettings::GetScriptHash(const Hash128& scriptKey) const
{
    auto it = std::lower_bound(scriptHashes.begin(), scriptHashes.end(), scriptKey,
                               [](const auto& pair, const Hash128& key) { return pair.first < key; });
    if (it != scriptHashes.end() && !(scriptKey < it->first))
        return it->second;
    return Hash128();
}

BuildSettings* GetBuildSettingsPtr()
{
    // In programs without this class's line, slot 10 may hold a placeholder of class ID 141.
    return dynamic_cast<BuildSettings*>(ManagerPtrByIndex(kManagerIndexBuildSettings));
}

BuildSettings& GetBuildSettings()
{
    BuildSettings* manager = GetBuildSettingsPtr();
    assert(manager != nullptr);
    return *manager;
}

namespace
{
// The object model cannot see this class: this module provides the class table's line 141.
const bool s_BuildSettingsProvided = []
{
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(BuildSettings));
    return true;
}();
} // namespace

#include "Runtime/PlayerAndLoading/ResourceManager.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kTexture = 28;
constexpr int32_t kScript = 115;

std::map<int32_t, int32_t>& StoredClasses()
{
    static std::map<int32_t, int32_t> classes;
    return classes;
}
std::vector<int32_t>& Loads()
{
    static std::vector<int32_t> loads;
    return loads;
}
int32_t StoredClassOf(int32_t id)
{
    auto it = StoredClasses().find(id);
    return it != StoredClasses().end() ? it->second : -1;
}
Object* RecordLoad(int32_t id)
{
    Loads().push_back(id);
    return nullptr; // as for a dependency that cannot be loaded: the pass goes on
}

struct StoredEntry
{
    const char* path;
    int32_t id;
};
struct StoredDependency
{
    int32_t id;
    std::vector<int32_t> dependencies;
};

// Stored form: m_Container (count, then path and reference per entry), m_DependentAssets (count,
// then the object's reference and its list of references). References carry the instance ID as
// their file ID, as data not read from a serialized file does.
std::vector<uint8_t> StoredResources(bool bigEndian, const std::vector<StoredEntry>& entries,
                                     const std::vector<StoredDependency>& dependencies)
{
    StoredBytes bytes(bigEndian);
    bytes.U32(uint32_t(entries.size()));
    for (const StoredEntry& entry : entries)
        bytes.Text(entry.path).Reference(entry.id, 0);
    bytes.U32(uint32_t(dependencies.size()));
    for (const StoredDependency& dependency : dependencies)
    {
        bytes.Reference(dependency.id, 0).U32(uint32_t(dependency.dependencies.size()));
        for (int32_t id : dependency.dependencies)
            bytes.Reference(id, 0);
    }
    return bytes.Get();
}

std::vector<int32_t> IDsOf(ResourceManager::Range range)
{
    std::vector<int32_t> ids;
    for (auto it = range.first; it != range.second; ++it)
        ids.push_back(it->second.GetInstanceID());
    return ids;
}

class ResourceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StoredClasses().clear();
        Loads().clear();
        const ResourceLoadFunctions functions = {&StoredClassOf, &RecordLoad};
        ResourceManager::SetLoadFunctions(&functions);
        m_Manager = std::make_unique<ResourceManager>(kMemBaseObject, kCreateObjectDefault);
    }
    void TearDown() override { ResourceManager::SetLoadFunctions(nullptr); }

    void Load(const std::vector<StoredEntry>& entries, const std::vector<StoredDependency>& dependencies,
              bool bigEndian = false)
    {
        ReadStoredBytes(*m_Manager, StoredResources(bigEndian, entries, dependencies), bigEndian);
    }

    std::unique_ptr<ResourceManager> m_Manager;
};
} // namespace

TEST_F(ResourceManagerTest, PathsAreFoundLowerCasedAndWhole)
{
    for (bool bigEndian : {false, true})
    {
        // The builder stores lower-case keys; two assets may share one path.
        Load({{"textures/hero", 10}, {"textures/hero", 12}, {"sounds/hero", 14}}, {}, bigEndian);
        struct Case
        {
            const char* path;
            std::vector<int32_t> ids;
        };
        const Case cases[] = {
            {"Textures/Hero", {10, 12}}, {"textures/hero", {10, 12}}, {"TEXTURES/HERO", {10, 12}},
            {"textures/hero/", {}},      {"hero", {}},                {"textures/her", {}},
            {"Sounds/Hero", {14}},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.ids, IDsOf(m_Manager->GetPathRange(c.path))) << c.path;
        EXPECT_EQ((std::vector<int32_t>{14, 10, 12}), IDsOf(m_Manager->GetAllResources()));
    }
}

TEST_F(ResourceManagerTest, ScriptsArePreloadedBeforeEverythingElse)
{
    StoredClasses() = {{21, kTexture}, {22, kTexture}, {23, kScript}, {24, kTexture}};
    // Stored out of order: the read sorts the entries so that every lookup finds them.
    Load({{"prefabs/hero", 20}}, {{24, {23}}, {20, {21, 22, 23}}, {22, {24}}});
    m_Manager->PreloadDependencies(20);
    // Pass 1 dereferences only the script (reached twice, through 22 -> 24 and directly); pass 2
    // everything depth-first in stored order.
    EXPECT_EQ((std::vector<int32_t>{23, 23, 21, 22, 24, 23, 23}), Loads());
}

TEST_F(ResourceManagerTest, DependencyCyclesEnd)
{
    StoredClasses() = {{30, kTexture}, {31, kTexture}};
    Load({{"a", 30}, {"b", 31}}, {{31, {30}}, {30, {31}}});
    std::vector<int32_t> collected;
    m_Manager->CollectDependencies(30, collected);
    EXPECT_EQ((std::vector<int32_t>{30, 31}), collected);
    m_Manager->PreloadDependencies(30);
    EXPECT_EQ((std::vector<int32_t>{31, 30}), Loads());
}

TEST_F(ResourceManagerTest, CollectListsTheClosureInPreOrderEachOnce)
{
    Load({{"a", 40}}, {{40, {41, 42}}, {41, {43, 42}}, {42, {43, 44}}});
    std::vector<int32_t> collected = {99};
    m_Manager->CollectDependencies(40, collected);
    EXPECT_EQ((std::vector<int32_t>{99, 40, 41, 43, 42, 44}), collected);
    // An asset without an entry has no dependencies.
    collected.clear();
    m_Manager->CollectDependencies(77, collected);
    EXPECT_EQ((std::vector<int32_t>{77}), collected);
    m_Manager->PreloadDependencies(77);
    EXPECT_TRUE(Loads().empty());
}

TEST_F(ResourceManagerTest, StoredFormWritesBackAndSkipsTheUnusedAssetScan)
{
    const std::vector<uint8_t> stored = StoredResources(false, {{"a", 1}, {"b", 2}}, {{1, {2}}, {2, {}}});
    ReadStoredBytes(*m_Manager, stored, false);
    EXPECT_EQ(stored, WriteStoredBytes(*m_Manager));
    EXPECT_TRUE(m_Manager->SkipInUnusedAssetScan());
    // A second read replaces the container rather than adding to it.
    ReadStoredBytes(*m_Manager, stored, false);
    EXPECT_EQ(2u, m_Manager->GetContainer().size());
}

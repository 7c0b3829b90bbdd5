// The builder writes the build settings and the resource manager: levels, hash tables given as
// hexadecimal text, and the resource container with its dependencies read back as given. Both keep
// their tables in key order, so sources give them in that order; others are refused.

#include "PlayerData/Builder/DataBuilder.h"

#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/Internal/MemoryBlockSource.h"
#include "Runtime/PlayerAndLoading/ResourceManager.h"
#include "Runtime/PlayerAndLoading/SerializedAssetFile.h"
#include "Runtime/PlayerAndLoading/Serialize/InstanceIDRemapHook.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
class LocalReferences : public InstanceIDRemapHook
{
public:
    std::map<SInt64, SInt32> toInstance;
    SInt32 SerializedIdentifierToInstanceID(const SerializedIdentifier& id) override
    {
        auto found = id.fileID == 0 ? toInstance.find(id.pathID) : toInstance.end();
        return found != toInstance.end() ? found->second : 0;
    }
    SerializedIdentifier InstanceIDToSerializedIdentifier(SInt32 instanceID) override
    {
        for (const auto& [path, id] : toInstance)
            if (id == instanceID)
                return SerializedIdentifier{0, path};
        return {};
    }
};

// Every object of a built file, produced and read with local references resolved.
class BuiltObjects
{
public:
    explicit BuiltObjects(const std::vector<UInt8>& bytes)
    {
        m_File = new SerializedAssetFile;
        m_Ok = m_File->InitializeReadFromSource(std::make_unique<MemoryBlockSource>(bytes, 256), nullptr, 0);
        if (!m_Ok)
            return;
        for (const SerializedObjectEntry& entry : m_File->GetObjectTable())
        {
            Object* object = Object::Produce(entry.classID, 0, kMemBaseObject, kCreateObjectDefault);
            m_Objects[entry.pathID] = object;
            m_References.toInstance[entry.pathID] = object != nullptr ? object->GetInstanceID() : 0;
        }
        InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
        SetInstanceIDRemapHook(&m_References);
        for (const SerializedObjectEntry& entry : m_File->GetObjectTable())
            if (Object* object = m_Objects[entry.pathID])
                m_File->ReadObject(entry.pathID, 1, false, nullptr, nullptr, *object);
        SetInstanceIDRemapHook(previous);
    }
    ~BuiltObjects()
    {
        for (auto& [path, object] : m_Objects)
            if (object != nullptr)
                DestroySingleObject(object);
        m_File->Release();
    }
    BuiltObjects(const BuiltObjects&) = delete;
    BuiltObjects& operator=(const BuiltObjects&) = delete;

    bool Ok() const { return m_Ok; }
    Object* At(SInt64 pathID) { return m_Objects[pathID]; }
    SInt32 IDOf(SInt64 pathID) { return m_References.toInstance[pathID]; }

private:
    SerializedAssetFile* m_File = nullptr;
    bool m_Ok = false;
    std::map<SInt64, Object*> m_Objects;
    LocalReferences m_References;
};

std::string Source(const std::string& classHashes)
{
    return R"({ "file": "managers", "objects": [
        { "class": "BuildSettings", "pathID": 1, "fields": {
            "levels": ["Assets/Scenes/Main.scene", "Assets/Scenes/Shop.scene"],
            "m_Version": "5.0.2f1",
            "runtimeClassHashes": )" +
           classHashes + R"(,
            "scriptHashes": [ { "first": "0100000000000000ff00000000000000",
                                "second": "00112233445566778899aabbccddeeff" } ] } },
        { "class": "ResourceManager", "pathID": 2, "fields": {
            "m_Container": [ { "first": "prefabs/shop", "second": "Shop" },
                             { "first": "textures/hero", "second": "Hero" },
                             { "first": "textures/hero", "second": "Hero Sprite" } ],
            "m_DependentAssets": [ { "m_Object": "Shop", "m_Dependencies": ["Hero", "Hero Sprite"] } ] } },
        { "name": "Hero", "class": "Texture2D", "pathID": 3 },
        { "name": "Hero Sprite", "class": "Texture2D", "pathID": 4 },
        { "name": "Shop", "class": "Texture2D", "pathID": 5 } ] })";
}

Hash128 FromHex(const char* text)
{
    Hash128 hash;
    EXPECT_TRUE(HexToBytes(text, 16, hash.hashData.bytes));
    return hash;
}
} // namespace

TEST(DataBuilderManagersTest, BuildSettingsAndResourcesReadBackAsGiven)
{
    EnsureDataBuilderClassesRegistered();
    const std::string classHashes = R"([ { "first": 1, "second": "0f0e0d0c0b0a09080706050403020100" },
                                         { "first": 114, "second": "000102030405060708090a0b0c0d0e0f" } ])";
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(Source(classHashes), "managers.json", {}, bytes, error)) << error;
    BuiltObjects built(bytes);
    ASSERT_TRUE(built.Ok());

    auto* settings = dynamic_cast<BuildSettings*>(built.At(1));
    ASSERT_NE(nullptr, settings);
    settings->AfterLoad(0);
    EXPECT_EQ((std::vector<std::string>{"mainData", "level0"}), settings->GetLevelFileNames());
    EXPECT_EQ(1, settings->GetLevelIndexByName("shop"));
    EXPECT_EQ(FromHex("000102030405060708090a0b0c0d0e0f"), settings->GetRuntimeClassHash(114));
    EXPECT_EQ(FromHex("00112233445566778899aabbccddeeff"),
              settings->GetScriptHash(FromHex("0100000000000000ff00000000000000")));

    auto* resources = dynamic_cast<ResourceManager*>(built.At(2));
    ASSERT_NE(nullptr, resources);
    const ResourceManager::Range hero = resources->GetPathRange("Textures/Hero");
    ASSERT_EQ(2, std::distance(hero.first, hero.second));
    EXPECT_EQ(built.IDOf(3), hero.first->second.GetInstanceID());
    EXPECT_EQ(built.IDOf(4), std::next(hero.first)->second.GetInstanceID());
    std::vector<int32_t> closure;
    resources->CollectDependencies(built.IDOf(5), closure);
    EXPECT_EQ((std::vector<int32_t>{built.IDOf(5), built.IDOf(3), built.IDOf(4)}), closure);
}

TEST(DataBuilderManagersTest, BadHashTextsAndUnsortedTablesAreRefused)
{
    EnsureDataBuilderClassesRegistered();
    const std::string cases[] = {
        R"([ { "first": 1, "second": "0f0e" } ])",
        R"([ { "first": 1, "second": "zz0e0d0c0b0a09080706050403020100" } ])",
        // The manager keeps its tables sorted: stored out of order, they would not read back as given.
        R"([ { "first": 114, "second": "000102030405060708090a0b0c0d0e0f" },
             { "first": 1, "second": "0f0e0d0c0b0a09080706050403020100" } ])",
    };
    for (const std::string& classHashes : cases)
    {
        std::vector<UInt8> bytes;
        std::string error;
        EXPECT_FALSE(BuildSerializedFileFromJson(Source(classHashes), "managers.json", {}, bytes, error))
            << classHashes;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(bytes.empty());
    }
}

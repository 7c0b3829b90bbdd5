// The builder writes network views and the manager's prefab table, and they read back through the
// classes' own transfers.
#include "Runtime/LegacyNetworking/tests/NetworkTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"

namespace
{
// Two round trips from JSON to serialized bytes and back: one over this small hierarchy of Ship
// and Turret with three views, one over the sample mainData source. In both tests
// BuildSerializedFileFromJson fills a byte vector, LoadedFile reads it, and the checks fetch
// objects with At by their pathID. Object names double as references inside the JSON, so renaming
// one means changing its mentions too, and changing a pathID means changing the At calls.
const char* const kFixture = R"({
  "file": "networkFixture",
  "objects": [
    {"class": "NetworkManager", "pathID": 1, "fields": {"m_DebugLevel": 2, "m_Sendrate": 20,
      "m_AssetToPrefab": [{"first": {"data[0]": 1, "data[1]": 2, "data[2]": 3, "data[3]": 4}, "second": "Ship"}]}},
    {"name": "Ship", "class": "GameObject", "pathID": 10, "fields": {"m_Component": [
      {"first": 4, "second": "Ship Transform"}, {"first": 148, "second": "Ship View A"},
      {"first": 148, "second": "Ship View B"}], "m_Layer": 0, "m_Name": "Ship", "m_Tag": 0, "m_IsActive": true}},
    {"name": "Ship Transform", "class": "Transform", "pathID": 11, "fields": {"m_GameObject": "Ship",
      "m_LocalRotation": {"x": 0, "y": 0, "z": 0, "w": 1}, "m_LocalPosition": {"x": 0, "y": 0, "z": 0},
      "m_LocalScale": {"x": 1, "y": 1, "z": 1}, "m_Children": ["Turret Transform"], "m_Father": null}},
    {"name": "Ship View A", "class": "NetworkView", "pathID": 12, "fields": {"m_GameObject": "Ship",
      "m_Enabled": 1, "m_StateSynchronization": 1, "m_Observed": "Ship Transform",
      "m_ViewID": {"m_ID": 5, "m_Type": 1}}},
    {"name": "Ship View B", "class": "NetworkView", "pathID": 13, "fields": {"m_GameObject": "Ship",
      "m_Enabled": 1, "m_StateSynchronization": 2, "m_Observed": "Ship Transform",
      "m_ViewID": {"m_ID": 6, "m_Type": 1}}},
    {"name": "Turret", "class": "GameObject", "pathID": 20, "fields": {"m_Component": [
      {"first": 4, "second": "Turret Transform"}, {"first": 148, "second": "Turret View"}],
      "m_Layer": 0, "m_Name": "Turret", "m_Tag": 0, "m_IsActive": true}},
    {"name": "Turret Transform", "class": "Transform", "pathID": 21, "fields": {"m_GameObject": "Turret",
      "m_LocalRotation": {"x": 0, "y": 0, "z": 0, "w": 1}, "m_LocalPosition": {"x": 0, "y": 1, "z": 0},
      "m_LocalScale": {"x": 1, "y": 1, "z": 1}, "m_Children": [], "m_Father": "Ship Transform"}},
    {"name": "Turret View", "class": "NetworkView", "pathID": 22, "fields": {"m_GameObject": "Turret",
      "m_Enabled": 1, "m_StateSynchronization": 0, "m_Observed": "Turret Transform",
      "m_ViewID": {"m_ID": 0, "m_Type": 0}}}
  ]
})";
} // namespace

using NetworkDataTest = NetworkFixture;

TEST_F(NetworkDataTest, ViewsAndThePrefabTableReadBackFromBuiltData)
{
    // Comes before the build, since the JSON names its classes as plain strings. Both tests make
    // this call, so either can run on its own.
    EnsureDataBuilderClassesRegistered();
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(kFixture, "networkFixture.json", DataBuildOptions{}, bytes, error)) << error;
    LoadedFile file(bytes);
    ASSERT_TRUE(file.Ok());
    // The cast gives null if pathID 1 holds another class, so the assert below must come before
    // the getters.
    auto* manager = dynamic_cast<NetworkManager*>(file.At(1));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetDebugLevel(), 2);
    EXPECT_EQ(manager->GetSendRate(), 20.0f);
    ASSERT_EQ(manager->GetAssetToPrefab().size(), 1u);
    EXPECT_EQ(manager->GetAssetToPrefab().begin()->first, GUID(1, 2, 3, 4));
    // The table stores a reference, not a pathID, so both sides are compared by instance ID: the
    // JSON name "Ship" has to end up at the object with pathID 10.
    EXPECT_EQ(manager->GetAssetToPrefab().begin()->second.GetInstanceID(), file.At(10)->GetInstanceID());

    auto* a = dynamic_cast<NetworkView*>(file.At(12));
    auto* b = dynamic_cast<NetworkView*>(file.At(13));
    auto* turret = dynamic_cast<NetworkView*>(file.At(22));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(turret, nullptr);
    // An m_ID of 5 with m_Type 1 reads back as scene ID 5. The turret's pair of 0 and 0 must read
    // back as unassigned, which is checked further down.
    EXPECT_EQ(a->GetViewID(), NetworkViewID::Scene(5, 0));
    // Ship carries two views, so this also shows that they keep separate data: A is written with
    // 1, B with 2.
    EXPECT_EQ(b->GetStateSynchronization(), kNetworkSyncUnreliable);
    EXPECT_EQ(a->GetObserved(), file.At(11));
    EXPECT_TRUE(turret->GetViewID().IsUnassigned());
    EXPECT_EQ(turret->GetObserved(), file.At(21));
}

TEST_F(NetworkDataTest, TheSampleMainDataHoldsTheManagersDefaults)
{
    EnsureDataBuilderClassesRegistered();
    // Four steps up from this source file: tests, LegacyNetworking, Runtime, then the root that
    // also holds PlayerData. Moving the file to another depth breaks the path, and a relative
    // __FILE__ makes it depend on the working directory.
    const std::filesystem::path sources =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "PlayerData" /
        "Sources";
    std::ifstream in(sources / "mainData.json");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<UInt8> bytes;
    std::string error;
    DataBuildOptions options;
    options.sourceFolder = sources.string();
    // If the source could not be opened, text is empty here and the builder is handed an empty
    // string.
    ASSERT_TRUE(BuildSerializedFileFromJson(text.str(), "mainData.json", options, bytes, error)) << error;
    LoadedFile mainData(bytes);
    ASSERT_TRUE(mainData.Ok());
    auto* manager = dynamic_cast<NetworkManager*>(mainData.At(13));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetDebugLevel(), 0);
    EXPECT_EQ(manager->GetSendRate(), 15.0f);
    EXPECT_TRUE(manager->GetAssetToPrefab().empty());
    // Idle: no peer started, the tick does nothing and logs nothing.
    TakeLog();
    // The log was emptied just before, so lines from building and loading cannot be mistaken for
    // output of this tick.
    manager->NetworkUpdate();
    EXPECT_TRUE(TakeLog().empty());
}

// The sample data's script manager: "mainData" holds global manager 5 naming one script asset per
// registered script class in "sharedassets0.assets", the engine assembly first, and loading it
// finds every entry of the common table.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/SerializedAssetFile.h"
#include "ScriptApi/EngineObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

// Climbs three levels from this source file, tests to Builder to PlayerData, then enters
// "Sources". A file that cannot be opened gives an empty text rather than an error, so a missing
// source shows up as a failed build in LoadMainData.
std::string SourceText(const char* name)
{
    std::ifstream in(fs::path(__FILE__).parent_path().parent_path().parent_path() / "Sources" / name,
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Script classes of a game assembly, registered for this program only.
struct BuilderTestMover : OrvexEngine::MonoBehaviour
{
    static void RegisterManagedClass()
    {
        // These strings are what the first test compares with the script asset's assembly,
        // namespace and class name, so change both together.
        Managed::ClassBuilder<BuilderTestMover>("Assembly-CSharp.dll", "Game", "BuilderTestMover",
                                                Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Done();
    }
};
struct BuilderTestSettings : OrvexEngine::ScriptableObject
{
    static void RegisterManagedClass()
    {
        // The namespace is empty here, which covers script classes outside any namespace next to
        // the one in "Game".
        Managed::ClassBuilder<BuilderTestSettings>("Assembly-CSharp.dll", "", "BuilderTestSettings",
                                                   Managed::ClassOf<OrvexEngine::ScriptableObject>())
            .Done();
    }
};
// Not a script: no asset.
struct BuilderTestHelper : Managed::ObjectHeader
{
    static void RegisterManagedClass()
    {
        // No base class is passed, unlike the two script classes above; the first test checks that
        // no script asset carries this name.
        Managed::ClassBuilder<BuilderTestHelper>("Assembly-CSharp.dll", "", "BuilderTestHelper").Done();
    }
};

// The log callback is a plain function and can capture nothing, so it hands its messages over
// through this list. The list outlives each test, hence the clear before recording.
std::vector<std::string>& Logged()
{
    static std::vector<std::string> messages;
    return messages;
}
void Record(const std::string& message, const std::string&, int)
{
    Logged().push_back(message);
}
} // namespace

class DataBuilderScriptManagerTest : public ::testing::Test
{
protected:
    // Runs once, before the suite's first test, so the classes are in place before any build
    // collects the script classes.
    static void SetUpTestSuite()
    {
        InitializeMainThreadAllocators();
        EnsureDataBuilderClassesRegistered();
        Managed::ClassOf<BuilderTestMover>();
        Managed::ClassOf<BuilderTestSettings>();
        Managed::ClassOf<BuilderTestHelper>();
    }

    void TearDown() override
    {
        // The main file goes first because it was constructed with a raw pointer to the shared
        // one.
        m_Loaded.reset();
        m_Shared.reset();
    }

    // Builds "sharedassets0.assets" (the script assets) and "mainData" (the script manager naming
    // them) and produces and reads every object of both, references resolved between them.
    void LoadMainData(DataBuildOptions options = {})
    {
        // The shared assets' shaders read their texts from the sources' folder.
        options.sourceFolder = (fs::path(__FILE__).parent_path().parent_path().parent_path() / "Sources").string();
        std::vector<UInt8> shared, bytes;
        std::string error;
        // Both files are built with the same options, so asking for type trees applies to the
        // shared assets too. The ASSERT macros return without a value, which is why this helper
        // returns void.
        ASSERT_TRUE(BuildSerializedFileFromJson(SourceText("sharedassets0.assets.json"), "sharedassets0.assets.json",
                                                options, shared, error))
            << error;
        ASSERT_TRUE(BuildSerializedFileFromJson(SourceText("mainData.json"), "mainData.json", options, bytes, error))
            << error;
        // The shared file has to be loaded first: the main file receives its pointer as the first
        // external and resolves its references against it.
        m_Shared = std::make_unique<LoadedFile>(shared);
        ASSERT_TRUE(m_Shared->Ok());
        m_Loaded = std::make_unique<LoadedFile>(bytes, std::vector<LoadedFile*>{m_Shared.get()});
        ASSERT_TRUE(m_Loaded->Ok());
        for (const LoadedFile* file : {m_Shared.get(), m_Loaded.get()})
            for (const auto& [path, object] : file->Objects())
                ASSERT_NE(nullptr, object) << "path ID " << path;
    }

    std::vector<MonoScript*> Scripts()
    {
        // Looks at the shared file only, so LoadMainData must have run. The class ID is compared
        // before the static_cast, which does no check of its own.
        std::vector<MonoScript*> scripts;
        for (const auto& [path, object] : m_Shared->Objects())
            if (object->GetClassID() == MonoScript::kClassID)
                scripts.push_back(static_cast<MonoScript*>(object));
        return scripts;
    }

    // Declared before m_Loaded so that implicit destruction, which runs in reverse order, also
    // drops the dependent file first.
    std::unique_ptr<LoadedFile> m_Shared;
    std::unique_ptr<LoadedFile> m_Loaded;
};

TEST_F(DataBuilderScriptManagerTest, MainDataHoldsTheManagerAndOneScriptAssetPerScriptClass)
{
    DataBuildOptions options;
    // Needed for GetStoredTypeTree further down, which reads the trees stored in the shared file.
    options.typeTrees = true;
    LoadMainData(options);
    MonoManager* manager = GetMonoManagerPtr();
    ASSERT_NE(nullptr, manager);
    // Fatal, because front() on an empty list is undefined.
    ASSERT_FALSE(manager->GetAssemblyNames().empty());
    EXPECT_EQ("OrvexEngine.dll", manager->GetAssemblyNames().front());
    // Two script classes come from this assembly, yet its name must be listed once, not once per
    // class.
    EXPECT_EQ(1, std::count(manager->GetAssemblyNames().begin(), manager->GetAssemblyNames().end(),
                            std::string("Assembly-CSharp.dll")));

    struct Expected
    {
        const char* nameSpace;
        const char* name;
    };
    const Expected expected[] = {{"", "BuilderTestSettings"}, {"Game", "BuilderTestMover"}};
    std::vector<MonoScript*> scripts = Scripts();
    for (const Expected& row : expected)
    {
        // Counting instead of stopping at the first match makes a duplicate asset fail as well:
        // two assets for one class would give 2.
        int found = 0;
        for (MonoScript* script : scripts)
            if (script->GetScriptClassName() == row.name)
            {
                ++found;
                EXPECT_EQ(row.nameSpace, script->GetNameSpace());
                EXPECT_EQ("Assembly-CSharp.dll", script->GetAssemblyName());
                // Compares characters; EXPECT_EQ on two C strings would compare their addresses.
                EXPECT_STREQ(row.name, script->GetName());
                // The manager was read from "mainData" and the script from the shared file, so a
                // match on the instance ID shows that the reference between the files resolved to
                // this asset.
                EXPECT_EQ(1u, manager->GetScripts().count(PPtr<MonoScript>(script->GetInstanceID())));
            }
        EXPECT_EQ(1, found) << row.name;
    }
    for (const auto& [path, object] : m_Shared->Objects())
        if (object->GetClassID() == MonoScript::kClassID)
        {
            EXPECT_NE("BuilderTestHelper", static_cast<MonoScript*>(object)->GetScriptClassName());
            // The stored tree is looked up by path ID, which Scripts() does not return, so this
            // loop walks the objects again.
            const TypeTree* tree = m_Shared->File().GetStoredTypeTree(path);
            ASSERT_NE(nullptr, tree);
            EXPECT_EQ(4, tree->Root().Node().m_Version) << "script assets are stored at class version 4";
        }
    // Every script of the build, and nothing else, is in the manager's set.
    EXPECT_EQ(scripts.size(), manager->GetScripts().size());
}

TEST_F(DataBuilderScriptManagerTest, LoadingTheSampleScriptManagerLogsNoLookUpError)
{
    LoadMainData();
    MonoManager* manager = GetMonoManagerPtr();
    ASSERT_NE(nullptr, manager);
    Logged().clear();
    // Recording covers AfterLoad alone: messages from building and reading the files are left out,
    // and the callback is removed before the checks run.
    SetLogCallback(&Record, true);
    manager->AfterLoad(0);
    SetLogCallback(nullptr, true);
    for (const std::string& message : Logged())
    {
        // Just these three phrases fail the test; other messages are tolerated.
        EXPECT_EQ(std::string::npos, message.find("Unable to find type")) << message;
        EXPECT_EQ(std::string::npos, message.find("Unable to find method")) << message;
        EXPECT_EQ(std::string::npos, message.find("couldn't be found!")) << message;
    }
    // Index 0 is the first assembly name, which the test above expects to be "OrvexEngine.dll".
    EXPECT_NE(nullptr, manager->GetAssemblyImage(0));
    EXPECT_NE(nullptr, manager->GetCommonClasses().monoBehaviour);
    EXPECT_NE(nullptr, manager->ClassIDToScriptingClass(MonoManager::kClassID));
    // Every script of the build is known to the script registry by its class.
    const std::vector<int32_t> registered = GetMonoScriptRegistry().GetScriptIDs();
    for (MonoScript* script : Scripts())
        EXPECT_EQ(1, std::count(registered.begin(), registered.end(), script->GetInstanceID()))
            << script->GetScriptClassName();
    // The look-up takes the bare class name, although the class is registered in the namespace
    // "Game".
    EXPECT_NE(nullptr, ScriptRegistryFindByClassName("BuilderTestMover"));
}

// A level names its scripts through stand-ins for the shared assets' script assets: no script
// manager of its own, its behaviour's script the shared file's asset; a stand-in list that names
// no external file is refused.
TEST_F(DataBuilderScriptManagerTest, ALevelNamesItsScriptsThroughStandInsForTheSharedAssets)
{
    LoadMainData();
    const auto level = [](const std::string& standIns) {
        return std::string("{\"file\": \"level9\", \"externals\": [\"sharedassets0.assets\"], \"scriptStandIns\": ") +
               standIns +
               ", \"objects\": ["
               "{\"name\": \"Mover\", \"class\": \"GameObject\", \"pathID\": 10, \"fields\": {\"m_Component\": ["
               "{\"first\": 4, \"second\": \"Mover Transform\"}, {\"first\": 114, \"second\": \"Mover Script\"}], "
               "\"m_Name\": \"Mover\"}},"
               "{\"name\": \"Mover Transform\", \"class\": \"Transform\", \"pathID\": 11, \"fields\": {\"m_GameObject\": \"Mover\"}},"
               "{\"name\": \"Mover Script\", \"class\": \"MonoBehaviour\", \"pathID\": 12, \"fields\": {\"m_GameObject\": "
               "\"Mover\", \"m_Script\": \"script:Game.BuilderTestMover\"}}]}";
    };
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(level("{\"file\": 1, \"pathID\": 2000}"), "level9.json", {}, bytes, error)) << error;
    // The shared file stands as external 1, matching the level's "externals" list.
    LoadedFile built(bytes, {m_Shared.get()});
    ASSERT_TRUE(built.Ok());
    EXPECT_EQ(built.Objects().size(), 3u) << "the stand-ins are not written";
    // Path ID 12 is "Mover Script" in the level text above.
    auto* behaviour = dynamic_cast<MonoBehaviour*>(built.At(12));
    ASSERT_NE(behaviour, nullptr);
    auto* script = dynamic_cast<MonoScript*>(PPtrDereference(behaviour->GetScriptInstanceID()));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetScriptClassName(), "BuilderTestMover");
    const std::vector<MonoScript*> shared = Scripts();
    // Finding the same pointer among the shared scripts proves that the behaviour refers to the
    // shared asset itself and not to a copy with an equal class name.
    EXPECT_NE(std::find(shared.begin(), shared.end(), script), shared.end());

    // In order: an index past the single external, a missing path ID, a value that is not an
    // object, and a path ID of zero.
    for (const char* bad : {"{\"file\": 2, \"pathID\": 2}", "{\"file\": 1}", "true", "{\"file\": 1, \"pathID\": 0}"})
    {
        // Emptied so that the text of an earlier case cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(BuildSerializedFileFromJson(level(bad), "level9.json", {}, bytes, error)) << bad;
        EXPECT_NE(error.find("\"scriptStandIns\" is {\"file\": n, \"pathID\": p}"), std::string::npos) << error;
    }
}

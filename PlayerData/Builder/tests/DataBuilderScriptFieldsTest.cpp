// A script component's own fields given by name in a source: the builder writes them through the
// script's command lists, and a behaviour loaded from the built file holds them and writes them
// back identically.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "ScriptApi/EngineObjects.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
// Finds the engine class used as a field's type in the registrations below. Callers take m_Type
// from the result at once, so the name must belong to a class already present in the OrvexEngine
// image when registration runs.
Managed::ClassRecord* EngineClass(const char* name)
{
    return Managed::ClassFromName(Managed::ImageFind("OrvexEngine.dll"), "OrvexEngine", name);
}

// Its assembly sorts before every other script assembly, so its script asset comes first.
struct BuilderFieldsScript : OrvexEngine::MonoBehaviour
{
    // kSource gives each of these fields a value other than zero or null, so a field that the read
    // skipped cannot pass the checks by chance.
    int32_t m_Health = 0;
    float m_Speed = 0;
    bool m_Alive = false;
    Managed::StringObject* m_Title = nullptr;
    Managed::Array<int32_t>* m_Scores = nullptr;
    Vector3f m_Position{0, 0, 0};
    // Declared without an element type: only the registration below says these are Vector2
    // elements, so a reader must supply the element size itself.
    Managed::ArrayObject* m_Path = nullptr;
    // Tells the managed runtime about this struct: assembly, class name, base class, and each
    // field's name, type and offset. The strings given here are the names a source must use, so
    // renaming one means changing the JSON too.
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<BuilderFieldsScript> builder("Aaa-FieldsTest.dll", "", "BuilderFieldsScript",
                                                           Managed::ClassOf<OrvexEngine::MonoBehaviour>());
        builder.Field("m_Health", &BuilderFieldsScript::m_Health)
            .Field("m_Speed", &BuilderFieldsScript::m_Speed)
            .Field("m_Alive", &BuilderFieldsScript::m_Alive)
            .Field("m_Title", &BuilderFieldsScript::m_Title)
            .Field("m_Scores", &BuilderFieldsScript::m_Scores);
        // The engine's value types are added by hand, with the managed type taken from the engine
        // class and the offset from the member pointer. Both must describe the same member, or a
        // read would write to the wrong place in the instance.
        Managed::Detail::AddField(builder.Record(), "m_Position", &EngineClass("Vector3")->m_Type,
                                  Managed::Detail::MemberOffset<BuilderFieldsScript, Vector3f>(
                                      &BuilderFieldsScript::m_Position),
                                  Managed::kFieldPublic, nullptr, {}, {});
        // An array field needs the type of the array class, which is derived from its element
        // class; passing Vector2's own m_Type would declare one vector instead of a list.
        Managed::Detail::AddField(builder.Record(), "m_Path", &Managed::ArrayClassOf(EngineClass("Vector2"))->m_Type,
                                  Managed::Detail::MemberOffset<BuilderFieldsScript, Managed::ArrayObject*>(
                                      &BuilderFieldsScript::m_Path),
                                  Managed::kFieldPublic, nullptr, {}, {});
        builder.Done();
    }
};

// Only the behaviour is listed. The script asset at path 2, which m_Script names, is added by the
// builder, and that number holds only while this script's asset sorts first.
constexpr const char* kSource = R"({
  "scriptManager": true,
  "objects": [
    { "class": "MonoBehaviour", "pathID": 1,
      "fields": { "m_Script": 2, "m_Name": "Fields",
                  "m_Health": 7, "m_Speed": 2.5, "m_Alive": 1, "m_Title": "hero", "m_Scores": [1, 2, 3],
                  "m_Position": { "x": 1, "y": 2, "z": 3 },
                  "m_Path": [ { "x": 4, "y": 5 }, { "x": 6, "y": 7 } ] } }
  ]
})";

TEST(DataBuilderScriptFieldsTest, AScriptComponentsFieldsAreWrittenAndLoadBack)
{
    EnsureDataBuilderClassesRegistered();
    // The result is dropped; the call is here so the class is known before the builder looks up
    // its field names.
    Managed::ClassOf<BuilderFieldsScript>();
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(kSource, "fields.json", DataBuildOptions{}, bytes, error)) << error;

    LoadedFile file(bytes);
    ASSERT_TRUE(file.Ok());
    auto* behaviour = dynamic_cast<MonoBehaviour*>(file.At(1));
    ASSERT_NE(behaviour, nullptr);
    // The file holds the behaviour before its script and the script manager: as a load does, the
    // manager fills its table, the script finds its class and the behaviour is read again with it.
    for (const auto& [pathID, object] : file.Objects())
        if (dynamic_cast<MonoManager*>(object) != nullptr)
            object->AfterLoad(0);
    auto* scriptAsset = dynamic_cast<MonoScript*>(file.At(2));
    ASSERT_NE(scriptAsset, nullptr);
    scriptAsset->Rebuild();
    // Clears the script, so that the one the behaviour ends up with comes from the m_Script read
    // below.
    behaviour->SetScript(0);
    // The hook is global state, so the previous one is kept. While this file's table is installed,
    // a stored reference such as path 2 resolves to the objects loaded here.
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&file.References());
    file.File().ReadObject(1, 1, false, nullptr, nullptr, *behaviour);
    // Restored before the next assertion: a failed ASSERT returns from the test, and the hook
    // would then still point into a file that no longer exists.
    SetInstanceIDRemapHook(previous);
    // The cast is unchecked. It holds because the script names this class and the fields were
    // registered at this struct's own offsets.
    auto* script = reinterpret_cast<BuilderFieldsScript*>(behaviour->GetInstance());
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->m_Health, 7);
    // 2.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(script->m_Speed, 2.5f);
    EXPECT_TRUE(script->m_Alive);
    EXPECT_EQ(ScriptingStringToCpp(script->m_Title), "hero");
    ASSERT_NE(script->m_Scores, nullptr);
    // Fatal rather than EXPECT, because the next line indexes element 2.
    ASSERT_EQ(script->m_Scores->m_Length, 3);
    EXPECT_EQ((*script->m_Scores)[2], 3);
    EXPECT_EQ(script->m_Position.z, 3.0f);
    ASSERT_NE(script->m_Path, nullptr);
    ASSERT_EQ(script->m_Path->m_Length, 2);
    // Element 1 is the second pair, { 6, 7 }, one Vector2f past the start. Checking the last
    // component of the last element shows that the whole array was read with the right stride.
    EXPECT_EQ(static_cast<Vector2f*>(script->m_Path->ElementAddress(1, sizeof(Vector2f)))->y, 7.0f);
}

// Scripts whose data ends in a single byte: one holding only a bool, one a bool and then an int.
struct BuilderFlagScript : OrvexEngine::MonoBehaviour
{
    bool m_Flag = false;
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<BuilderFlagScript> builder("Aaa-FieldsTest.dll", "", "BuilderFlagScript",
                                                         Managed::ClassOf<OrvexEngine::MonoBehaviour>());
        builder.Field("m_Flag", &BuilderFlagScript::m_Flag);
        builder.Done();
    }
};

struct BuilderFlagCountScript : OrvexEngine::MonoBehaviour
{
    bool m_Flag = false;
    // Follows the bool, so it shows whether reading carries on correctly after a single-byte
    // field.
    int32_t m_Count = 0;
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<BuilderFlagCountScript> builder("Aaa-FieldsTest.dll", "", "BuilderFlagCountScript",
                                                              Managed::ClassOf<OrvexEngine::MonoBehaviour>());
        builder.Field("m_Flag", &BuilderFlagCountScript::m_Flag).Field("m_Count", &BuilderFlagCountScript::m_Count);
        builder.Done();
    }
};

// Three scripts of different layouts in one file: with stored layouts, each behaviour must be
// read with its own script's layout. Read with the first behaviour's, the bool-only data ran out
// of bytes ("Position out of bounds") and the bool-then-int one lost its int.
constexpr const char* kMixedSource = R"({
  "scriptManager": 1000,
  "objects": [
    { "class": "MonoBehaviour", "pathID": 100,
      "fields": { "m_Script": "script:BuilderFieldsScript", "m_Name": "Fields",
                  "m_Health": 7, "m_Speed": 2.5, "m_Alive": 1, "m_Title": "hero", "m_Scores": [1, 2, 3],
                  "m_Position": { "x": 1, "y": 2, "z": 3 }, "m_Path": [] } },
    { "class": "MonoBehaviour", "pathID": 101,
      "fields": { "m_Script": "script:BuilderFlagScript", "m_Name": "Flag", "m_Flag": true } },
    { "class": "MonoBehaviour", "pathID": 102,
      "fields": { "m_Script": "script:BuilderFlagCountScript", "m_Name": "FlagCount", "m_Flag": true, "m_Count": 42 } },
    { "class": "MonoBehaviour", "pathID": 103,
      "fields": { "m_Script": "script:BuilderFlagScript", "m_Name": "Flag2", "m_Flag": true } }
  ]
})";

// The parameter says whether the built file stores type trees; the fixture itself holds no state.
class DataBuilderMixedScriptsTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(DataBuilderMixedScriptsTest, EachBehaviourReadsBackWithItsOwnScriptsFields)
{
    EnsureDataBuilderClassesRegistered();
    Managed::ClassOf<BuilderFieldsScript>();
    Managed::ClassOf<BuilderFlagScript>();
    Managed::ClassOf<BuilderFlagCountScript>();
    DataBuildOptions options;
    // The same source is built both ways, so a difference in outcome can come only from the stored
    // layouts.
    options.typeTrees = GetParam();
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(kMixedSource, "mixed.json", options, bytes, error)) << error;

    LoadedFile file(bytes);
    ASSERT_TRUE(file.Ok());
    // Confirms that the option reached the file; otherwise both runs could exercise the same
    // reading path unnoticed.
    ASSERT_EQ(file.File().HasTypeTrees(), GetParam());
    for (const auto& [pathID, object] : file.Objects())
        if (dynamic_cast<MonoManager*>(object) != nullptr)
            object->AfterLoad(0);
    // A separate pass, because every manager must have filled its table before a script looks for
    // its class, whatever order the objects come in.
    for (const auto& [pathID, object] : file.Objects())
        if (auto* script = dynamic_cast<MonoScript*>(object))
            script->Rebuild();
    // The behaviours again, now that their scripts name classes, in the file's order.
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&file.References());
    // Instances are collected first and checked after all four reads, so a later read that
    // disturbed an earlier instance would show.
    std::map<SInt64, void*> instances;
    // The order matters: 101 has less data than 100 before it, and 103 returns to the layout of
    // 101 after 102 has used a different one.
    for (SInt64 pathID : {SInt64(100), SInt64(101), SInt64(102), SInt64(103)})
    {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(file.At(pathID));
        ASSERT_NE(behaviour, nullptr) << pathID;
        behaviour->SetScript(0);
        file.File().ReadObject(pathID, 1, false, nullptr, nullptr, *behaviour);
        ASSERT_NE(behaviour->GetInstance(), nullptr) << pathID;
        instances[pathID] = behaviour->GetInstance();
    }
    SetInstanceIDRemapHook(previous);
    EXPECT_TRUE(reinterpret_cast<BuilderFlagScript*>(instances[101])->m_Flag);
    EXPECT_TRUE(reinterpret_cast<BuilderFlagScript*>(instances[103])->m_Flag);
    auto* flagCount = reinterpret_cast<BuilderFlagCountScript*>(instances[102]);
    EXPECT_TRUE(flagCount->m_Flag);
    EXPECT_EQ(flagCount->m_Count, 42);
    auto* fields = reinterpret_cast<BuilderFieldsScript*>(instances[100]);
    EXPECT_EQ(fields->m_Health, 7);
    EXPECT_EQ(fields->m_Speed, 2.5f);
    EXPECT_EQ(ScriptingStringToCpp(fields->m_Title), "hero");
    if (GetParam())
    {
        // One stored layout per script, shared by the behaviours of one script.
        const TypeTree* flag = file.File().GetStoredTypeTree(101);
        ASSERT_NE(flag, nullptr);
        // These compare addresses, not contents: 101 and 103 must share one tree object, while 100
        // and 102 each have a different one.
        EXPECT_EQ(flag, file.File().GetStoredTypeTree(103));
        EXPECT_NE(flag, file.File().GetStoredTypeTree(100));
        EXPECT_NE(flag, file.File().GetStoredTypeTree(102));
        EXPECT_FALSE(FindTypeTreeNodeByPath(flag->Root(), "m_Flag").IsNull());
        // m_Flag alone would not identify the tree, since the bool-then-int script has it too; the
        // absence of m_Count settles whose layout this is.
        EXPECT_TRUE(FindTypeTreeNodeByPath(flag->Root(), "m_Count").IsNull());
    }
}

INSTANTIATE_TEST_SUITE_P(StoredLayouts, DataBuilderMixedScriptsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Replaces the default numeric suffix with a readable one. Test names
                             // must be unique and free of spaces.
                             return info.param ? std::string("WithTypeTrees") : std::string("WithoutTypeTrees");
                         });

TEST(DataBuilderScriptFieldsTest, AFieldTheScriptLacksIsRefused)
{
    EnsureDataBuilderClassesRegistered();
    Managed::ClassOf<BuilderFieldsScript>();
    std::string source = kSource;
    // Ten characters are the eight of m_Health plus its two quotes, so only the key changes and
    // the JSON stays valid. If kSource lost that key, find would return npos and replace would
    // throw.
    source.replace(source.find("\"m_Health\""), 10, "\"m_Wealth\"");
    std::vector<UInt8> bytes;
    std::string error;
    EXPECT_FALSE(BuildSerializedFileFromJson(source, "fields.json", DataBuildOptions{}, bytes, error));
    // Requires the message to name the unknown field, so a build that failed for some unrelated
    // reason does not pass.
    EXPECT_NE(error.find("m_Wealth"), std::string::npos) << error;
}
} // namespace

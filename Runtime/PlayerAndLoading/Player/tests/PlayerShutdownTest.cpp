// Shutdown destroys every object of the process: each case runs in a child process, which reports
// through its exit code.
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/PlayerAndLoading/Player/PlayerShutdown.h"
#include "Runtime/PlayerAndLoading/Player/PlayerStartup.h"
#include "Runtime/PlatformServices/StaticInitializers.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Runs the player's shutdown against recording steps and against real objects, and checks the
// shader functions in the start-up and shutdown tables. Each recorder appends one letter to the
// string behind Order(), so a whole run is judged by one text comparison. Cases that take down
// state of the process do so inside EXPECT_EXIT, where the parent sees only the child's exit code
// and stderr.
std::string& Order()
{
    static std::string order;
    return order;
}

// LETTER is a string literal, and += adds it at the end, so a step that runs twice leaves its
// letter twice and the final comparison fails.
#define ORVEX_RECORDING_STEP(NAME, LETTER)                                                          \
    void NAME()                                                                                    \
    {                                                                                              \
        Order() += LETTER;                                                                         \
    }
// The letters follow the expected running order: b and c belong to the cleanup hooks, which must
// fall between finishing the rendering (a) and the message table (d).
ORVEX_RECORDING_STEP(RecordFinishRendering, "a")
ORVEX_RECORDING_STEP(RecordCleanupStart, "b")
ORVEX_RECORDING_STEP(RecordCleanupEnd, "c")
ORVEX_RECORDING_STEP(RecordMessageTable, "d")
ORVEX_RECORDING_STEP(RecordClasses, "e")
ORVEX_RECORDING_STEP(RecordModules, "f")
ORVEX_RECORDING_STEP(RecordLighting, "g")
ORVEX_RECORDING_STEP(RecordShaders, "h")
ORVEX_RECORDING_STEP(RecordResourceMap, "i")
ORVEX_RECORDING_STEP(RecordGUI, "j")
ORVEX_RECORDING_STEP(RecordDeleteThread, "k")
ORVEX_RECORDING_STEP(RecordJobs, "l")
ORVEX_RECORDING_STEP(RecordRegistry, "m")
ORVEX_RECORDING_STEP(RecordResourcesGlobal, "n")
ORVEX_RECORDING_STEP(RecordLogging, "o")
#undef ORVEX_RECORDING_STEP

class PlayerShutdownTest : public SceneTest::SceneFixture
{
};

[[noreturn]] void ShutDownRecordingTheOrder()
{
    // The initializer is positional. The recorders share one signature, so two swapped entries
    // would still compile and show only as swapped letters.
    GetPlayerShutdownSteps() = PlayerShutdownSteps{
        &RecordFinishRendering, &RecordMessageTable, &RecordClasses,      &RecordModules,         &RecordLighting,
        &RecordShaders,         &RecordResourceMap,  &RecordGUI,          &RecordDeleteThread,    &RecordJobs,
        &RecordRegistry,        &RecordResourcesGlobal, &RecordLogging};
    GetPlayerCleanupHooks().stopGIRuntimeManagers = &RecordCleanupStart;
    GetPlayerCleanupHooks().joinScreenshotWriter = &RecordCleanupEnd;
    PlayerShutdownEngine();
    // _Exit ends the child without static destructors or exit handlers, which would otherwise run
    // after the engine is gone. A skipped, repeated or misplaced step gives 1.
    std::_Exit(Order() == "abcdefghijklmno" ? 0 : 1);
}

TEST(PlayerShaderStaticsTest, StartUpMakesTheShaderStateAndTheShutdownStepFreesItsRegistries)
{
    // The player's start-up table builds the names, the built-in keywords and the global state.
    EXPECT_TRUE(IsStaticInitializerRegistered(&InitializeShaderPropertyState, &CleanupShaderPropertyState));
    ResetPlayerShutdownSteps();
    EXPECT_EQ(GetPlayerShutdownSteps().freeShaderStaticData, &Shader::Shutdown);
}

// In a child process: the pre-initialisation takes the process's allocators and file system with it.
TEST(PlayerShaderStaticsTest, TheShaderStateExistsFromThePreInitialisationUntilTheCleanup)
{
    // The threadsafe style starts the test program afresh for the child, so earlier tests cannot
    // have made the state already. The child prints one word per phase, and the pattern accepts
    // only the good three.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool absentBefore = GetGlobalShaderStatePtr() == nullptr;
            PlayerPreInitialize();
            const bool ready = GetGlobalShaderStatePtr() != nullptr &&
                               ShaderKeyword::GetRegisteredCount() == kBuiltinShaderKeywordCount;
            PlayerCleanup();
            const bool freed = GetGlobalShaderStatePtr() == nullptr;
            std::fprintf(stderr, "%s %s %s\n", absentBefore ? "absent" : "present", ready ? "ready" : "missing",
                         freed ? "freed" : "left");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "absent ready freed");
}

TEST_F(PlayerShutdownTest, StepsRunInTheirOrderAroundTheObjectDestruction)
{
    EXPECT_EXIT(ShutDownRecordingTheOrder(), ::testing::ExitedWithCode(0), "");
}

// Exits with 2 when an object could not be made and with 0 when nothing is left, else with 10 plus
// the failures: live objects remaining and two filled manager slots give 13.
[[noreturn]] void CleanUpAndCount(int32_t childTransformID)
{
    Object* asset = ProduceObject(28, 0, kMemBaseObject, kCreateObjectDefault);
    Object* manager = ProduceObject(127, 0, kMemBaseObject, kCreateObjectDefault);
    Object* first = ProduceObject(127, 0, kMemBaseObject, kCreateObjectDefault);
    if (asset == nullptr || manager == nullptr || first == nullptr)
        std::_Exit(2);
    // A persistent object takes part because the count below must reach zero for such objects too,
    // not only for the scene's.
    Object::SetPersistentFlag(asset, true);
    SetManagerPtrByIndex(kManagerIndexHaloManager, manager);
    SetManagerPtrByIndex(kManagerIndexPlayerSettings, first);
    PlayerCleanupManagers();
    int failures = 0;
    failures += GetLiveObjectCount() != 0 ? 1 : 0;
    failures += FindObjectInMemory(childTransformID) != nullptr ? 1 : 0;
    for (int index = 0; index < kManagerCount; ++index)
        failures += ManagerPtrByIndex(index) != nullptr ? 1 : 0;
    std::_Exit(failures == 0 ? 0 : 10 + failures);
}

TEST_F(PlayerShutdownTest, CleanupLeavesNoObjectAndNoManagerBehind)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child");
    Attach(child, root);
    GameObject& survivor = MakeGameObject("Survivor");
    survivor.SetHideFlags(4);
    EXPECT_EXIT(CleanUpAndCount(child.GetTransform().GetInstanceID()), ::testing::ExitedWithCode(0), "");
}
} // namespace

// CoreEvents as the engine wakes it: the first one starts the native core once with the settings'
// secret and debug switch and is kept through scene loads; every later one, in the same scene or
// a later one, destroys its own game object.

#include "Game/VirtualGoods/tests/StoreKitScriptTestSupport.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/Kestro.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ObjectModel/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace KestroKit
{
namespace
{
class CoreEventsTest : public StoreKitScriptTest
{
protected:
    void SetUp() override
    {
        StoreKitScriptTest::SetUp();
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        m_PreviousDelayed = ManagerPtrByIndex(kManagerIndexDelayedCallManager);
        m_Delayed = Produce<DelayedCallManager>();
        SetManagerPtrByIndex(kManagerIndexDelayedCallManager, m_Delayed);
        m_PreviousMono = ManagerPtrByIndex(kManagerIndexMonoManager);
        auto* manager = Produce<MonoManager>();
        manager->SetAssemblyNames({std::string(kEngineAssemblyFileName), std::string(kGameAssemblyFileName)});
        manager->AfterLoad(0);
        SetManagerPtrByIndex(kManagerIndexMonoManager, manager);
        // The script manager installs the script traces' hook: ours again, to hear the lines.
        SetLogMessageHook(&StoreKitScriptTests::RecordLine);
        ResetLoadedLevelInfo(0);
    }
    void TearDown() override
    {
        m_Delayed->ClearAll();
        SetManagerPtrByIndex(kManagerIndexDelayedCallManager, m_PreviousDelayed);
        SetManagerPtrByIndex(kManagerIndexMonoManager, m_PreviousMono);
        ResetLoadedLevelInfo(0);
        StoreKitScriptTest::TearDown();
    }

    // A game object with a CoreEvents, woken as a scene load wakes it.
    GameObject& WithCoreEvents(const char* name) { return WithScriptBehaviour<CoreEvents>(name); }

    static bool Kept(const GameObject& gameObject)
    {
        const std::vector<int32_t>& kept = GetLoadedLevelInfo().dontDestroyOnLoad;
        return std::find(kept.begin(), kept.end(), gameObject.GetInstanceID()) != kept.end();
    }

    DelayedCallManager* m_Delayed = nullptr;
    ::Object* m_PreviousDelayed = nullptr;
    ::Object* m_PreviousMono = nullptr;
};

TEST_F(CoreEventsTest, TheFirstStartsTheNativeCoreOnceAndTheOthersDestroyTheirObjects)
{
    UseSettings({{"KestroSecret", "the game's own text"}, {"DebugMessages", "False"}, {"DebugOrvexMessages", "True"}});
    ::KestroUtils::setLoggingEnabled(true);

    GameObject& first = WithCoreEvents("CoreEvents");
    const int32_t firstID = first.GetInstanceID();
    ASSERT_NE(CoreEvents::instance, nullptr);
    EXPECT_EQ(::Kestro::secret(), std::optional<std::string>("the game's own text"));
    // The native debug switch follows DebugMessages.
    EXPECT_FALSE(::KestroUtils::loggingEnabled());
    EXPECT_TRUE(Kept(first));
    EXPECT_EQ(LineCount("KESTRO CoreEvents Initializing CoreEvents and Kestro Core ..."), 1);
    // The secret itself is never logged.
    for (const std::string& line : LineTexts())
        EXPECT_EQ(line.find("the game's own text"), std::string::npos) << line;
    CoreEvents* kept = CoreEvents::instance;

    // A second one in the same scene.
    ::Kestro::initializeWithSecret(std::string("changed"));
    GameObject& second = WithCoreEvents("CoreEvents 2");
    const int32_t secondID = second.GetInstanceID();
    EXPECT_FALSE(Kept(second));
    // One in a later scene, after the first survived the load.
    ResetLoadedLevelInfo(1);
    GameObject& third = WithCoreEvents("CoreEvents 3");
    const int32_t thirdID = third.GetInstanceID();

    EXPECT_EQ(CoreEvents::instance, kept);
    EXPECT_EQ(LineCount("KESTRO CoreEvents Initializing CoreEvents and Kestro Core ..."), 1);
    EXPECT_EQ(::Kestro::secret(), std::optional<std::string>("changed"));
    m_Delayed->ClearAll();
    EXPECT_NE(FindObjectInMemory(firstID), nullptr);
    EXPECT_EQ(FindObjectInMemory(secondID), nullptr);
    EXPECT_EQ(FindObjectInMemory(thirdID), nullptr);
}

TEST_F(CoreEventsTest, WithoutSettingsThePlaceholderSecretAndNativeDebugOffGoAcross)
{
    ::KestroUtils::setLoggingEnabled(true);
    KestroEditorScript::instance = nullptr;
    WithCoreEvents("CoreEvents");
    if (KestroEditorScript::instance != nullptr)
        m_Objects.push_back(KestroEditorScript::instance->GetInstanceID());
    EXPECT_EQ(::Kestro::secret(), std::optional<std::string>("SET ONLY ONCE"));
    EXPECT_FALSE(::KestroUtils::loggingEnabled());
}
} // namespace
} // namespace KestroKit

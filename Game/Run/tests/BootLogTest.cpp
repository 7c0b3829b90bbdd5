// The boot probe: each lifecycle message is logged once under its label, the first Updates are
// numbered, and the class is registered in the game's image with its serialized fields.

#include "Game/GameClasses.h"
#include "Game/Run/BootLog.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/AudioClasses.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ResourcesInternalCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class GameTestEnvironment : public ::testing::Environment
{
public:
    // The runtime itself is started (and ended) by the bridge's environment, set up before this one:
    // the UI tests share the UI library's scripting world, which includes it.
    void SetUp() override
    {
        RegisterGameClasses();
        // The probe's text form comes from the engine's ToString.
        RegisterObjectInternalCalls();
        // Its lines go through Debug.Log, its handler through Application.
        RegisterDebugInternalCalls();
        RegisterApplicationInternalCalls();
        // Start reads a resource by path (none here: no resource manager).
        RegisterResourcesInternalCalls();
    }
};
::testing::Environment* const g_GameTestEnvironment = ::testing::AddGlobalTestEnvironment(new GameTestEnvironment);

std::vector<std::string>& Logged()
{
    static std::vector<std::string> lines;
    return lines;
}
// The message hook sees every line, whatever log callback the probe's handler installs.
void Record(const std::string& message, std::string&, std::string&, int, std::string&, int*, int, int)
{
    Logged().push_back(message);
}

class BootLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Logged().clear();
        SetLogMessageHook(&Record);
        m_Script = static_cast<cBootLog*>(Managed::ObjectNewConstructed(Managed::ClassOf<cBootLog>()));
        m_Handle = Managed::GCHandleNew(m_Script);
    }
    void TearDown() override
    {
        SetLogMessageHook(nullptr);
        OrvexEngine::Application::ClearHandlersForTesting();
        Application_SetLogCallbackDefined(false, false);
        Managed::GCHandleFree(m_Handle);
    }

    cBootLog* m_Script = nullptr;
    Managed::GCHandle m_Handle = Managed::kNoGCHandle;
};

TEST_F(BootLogTest, EachLifecycleMessageIsLoggedOnceUnderTheLabel)
{
    m_Script->m_Label = Managed::StringNew("Boot");
    m_Script->m_UpdatesToLog = 2;
    // The engine's order, with a second activation and more frames than the probe logs.
    m_Script->Awake();
    m_Script->OnEnable();
    m_Script->Start();
    for (int frame = 0; frame < 4; ++frame)
        m_Script->Update();
    m_Script->OnDisable();
    m_Script->OnEnable();
    m_Script->OnApplicationQuit();
    m_Script->OnApplicationQuit();
    m_Script->OnDisable();
    m_Script->OnDestroy();
    // A probe the test made itself has no engine object: its text form is "null".
    const std::vector<std::string> expected = {"Boot: Awake",    "Boot: OnEnable", "Boot: Start",
                                               "Boot: null",     "Boot: Update 1", "Boot: Update 2",
                                               "Boot: OnDisable", "Boot: OnApplicationQuit", "Boot: OnDestroy"};
    EXPECT_EQ(Logged(), expected);
}

TEST_F(BootLogTest, SayLogsItsTextUnderTheLabel)
{
    m_Script->m_Label = Managed::StringNew("Boot");
    m_Script->Say(Managed::StringNew("typed event raised"));
    EXPECT_EQ(Logged(), (std::vector<std::string>{"Boot: typed event raised"}));
}

TEST_F(BootLogTest, AnAnimationEventIsLoggedOnce)
{
    m_Script->m_Label = Managed::StringNew("Gem");
    m_Script->LogEvent(Managed::StringNew("Spin half"));
    m_Script->LogEvent(Managed::StringNew("Spin half"));
    EXPECT_EQ(Logged(), (std::vector<std::string>{"Gem: Spin half"}));
}

TEST_F(BootLogTest, FocusAndPauseAreLoggedEachTime)
{
    m_Script->m_Label = Managed::StringNew("Boot");
    m_Script->OnApplicationFocus(true);
    m_Script->OnApplicationPause(true);
    m_Script->OnApplicationPause(false);
    m_Script->OnApplicationFocus(false);
    m_Script->OnApplicationFocus(true);
    EXPECT_EQ(Logged(), (std::vector<std::string>{"Boot: OnApplicationFocus True", "Boot: OnApplicationPause True",
                                                   "Boot: OnApplicationPause False", "Boot: OnApplicationFocus False",
                                                   "Boot: OnApplicationFocus True"}));
}

// Without engine objects behind them the arguments name no game object: "null". Each message is
// logged the first time only.
TEST_F(BootLogTest, TriggerAndCollisionMessagesAreLoggedOnce)
{
    m_Script->m_Label = Managed::StringNew("Zone");
    for (int i = 0; i < 2; ++i)
    {
        m_Script->OnTriggerEnter(nullptr);
        m_Script->OnTriggerExit(nullptr);
        m_Script->OnCollisionEnter(nullptr);
    }
    EXPECT_EQ(Logged(), (std::vector<std::string>{"Zone: OnTriggerEnter null", "Zone: OnTriggerExit null",
                                                   "Zone: OnCollisionEnter null"}));
}

TEST_F(BootLogTest, WithoutALabelTheClassNameSpeaks)
{
    m_Script->Awake();
    m_Script->Update();
    m_Script->Update();
    EXPECT_EQ(Logged(), (std::vector<std::string>{"cBootLog: Awake", "cBootLog: Update 1"}));
}

TEST_F(BootLogTest, TheHandlerHearsStartAndTheNextUpdateSaysSo)
{
    m_Script->m_Label = Managed::StringNew("Boot");
    m_Script->Awake();
    ASSERT_NE(OrvexEngine::Application::MainThreadHandlers(), nullptr) << "Awake adds the handler";
    // A "Start" line whose trace names another method is not the one the probe listens for.
    m_Script->OnLogMessage(Managed::StringNew("Boot: Start"), Managed::StringNew("Other:Start()\n"),
                           OrvexEngine::LogType::Log);
    m_Script->Update();
    m_Script->OnLogMessage(Managed::StringNew("Boot: Start"), Managed::StringNew("cBootLog:Start()\n"),
                           OrvexEngine::LogType::Log);
    m_Script->Update();
    m_Script->Update();
    EXPECT_EQ(Logged(), (std::vector<std::string>{"Boot: Awake", "Boot: Update 1", "Boot: log handler heard Start"}));
    m_Script->OnDestroy();
    EXPECT_EQ(OrvexEngine::Application::MainThreadHandlers(), nullptr) << "a destroyed probe hears nothing more";
}

bool g_MusicPlays = false;
bool MusicIsPlayingStandIn(ScriptingObjectPtr)
{
    return g_MusicPlays;
}

// The music line waits for the source to play and comes once; a probe without a source says nothing.
TEST_F(BootLogTest, TheMusicLineComesOnceTheSourcePlays)
{
    InternalCallSlotBase* slot = InternalCallSlotBase::First();
    while (slot != nullptr && std::strcmp(slot->GetText(), "OrvexEngine.AudioSource::get_isPlaying()") != 0)
        slot = slot->Next();
    ASSERT_NE(slot, nullptr);
    const InternalCallFunction real = slot->Exchange(reinterpret_cast<InternalCallFunction>(&MusicIsPlayingStandIn));
    m_Script->m_Label = Managed::StringNew("Boot");
    m_Script->m_UpdatesToLog = 0;
    m_Script->Start();
    m_Script->Update();
    auto* music = static_cast<OrvexEngine::AudioSource*>(Managed::ObjectNew(Managed::ClassOf<OrvexEngine::AudioSource>()));
    static int s_FakeNative = 0;
    music->m_CachedPtr = &s_FakeNative; // alive as far as the probe can tell
    m_Script->m_MusicSource = music;
    g_MusicPlays = false;
    m_Script->Update();
    g_MusicPlays = true;
    m_Script->Update();
    m_Script->Update();
    slot->Exchange(real);
    EXPECT_EQ(std::count(Logged().begin(), Logged().end(), std::string("Boot: music playing")), 1);
    EXPECT_EQ(Logged().back(), "Boot: music playing");
}

TEST(BootLogClassTest, IsAScriptOfTheGameImageWithItsFieldsAndMessages)
{
    Managed::ClassRecord* klass = Managed::ClassFromName(Managed::ImageFind(kGameAssemblyFileName), "", "cBootLog");
    ASSERT_NE(klass, nullptr);
    EXPECT_EQ(klass, Managed::ClassOf<cBootLog>());
    for (const char* field : {"m_Label", "m_UpdatesToLog", "m_KeepRunning", "m_OnStarted", "m_MusicSource"})
    {
        const Managed::FieldRecord* record = Managed::ClassGetFieldByName(klass, field);
        ASSERT_NE(record, nullptr) << field;
        EXPECT_EQ(record->m_Flags & Managed::kFieldPrivate, 0) << field;
    }
    std::vector<std::string> methods;
    for (const Managed::MethodRecord* method : klass->m_Methods)
        methods.push_back(method->m_Name);
    for (const char* method : {"Awake", "OnEnable", "Start", "Update", "OnApplicationQuit", "OnApplicationFocus",
                               "OnApplicationPause", "OnDisable", "OnDestroy", "OnTriggerEnter", "OnTriggerExit",
                               "OnCollisionEnter", "LogEvent"})
        EXPECT_EQ(std::count(methods.begin(), methods.end(), std::string(method)), 1) << method;
}
} // namespace

/*
 * Gathers what script callbacks, patched bridge methods and the log hook report into two shared
 * lists that tests compare as plain text. A request's results wait in the bridge's queue until a
 * frame is stepped, so tests run frames between starting a load and reading the texts. The fixture
 * points the process-wide hooks, shell entries and bridge at its own service and puts them back
 * afterwards. The lists and the saved method bodies are statics because the functions that fill
 * them are plain function pointers without access to the fixture.
 */
#pragma once
// The social platform against the game-services fake: a settings file the fake reads, the natives
// registered, callbacks that record what reached them (and on which thread), the platform's
// bridge-called methods recorded in call order, and frames stepped the way the player loop steps
// them (the bridge's queue, then the finalizers' main-thread releases).

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/Foundation/SystemLog.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/IosPlayerGlue/GameCenterBridge.h"
#include "Runtime/IosPlayerGlue/ShellEntries.h"
#include "Runtime/IosPlayerGlue/ShellServices.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/GameCenterInternalCalls.h"
#include "ScriptApi/SocialPlatforms/GameCenterPlatform.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace SocialPlatformTest
{
using namespace OrvexEngine::SocialPlatforms;
using OrvexEngine::GcAchievementData;
using OrvexEngine::GcAchievementDescriptionData;
using OrvexEngine::GcScoreData;
using OrvexEngine::GcUserProfileData;

// What reached a callback or a bridge-called method, and whether on the main thread.
struct Delivery
{
    std::string text;
    bool onMainThread;
};

// A static inside an inline function is one object for the whole program, however many sources
// include this header, and it is built on first use.
inline std::mutex& DeliveryMutex()
{
    static std::mutex mutex;
    return mutex;
}
// Hands out the list without locking. Record and TakeTexts hold DeliveryMutex while they use it,
// and new code must do the same.
inline std::vector<Delivery>& Deliveries()
{
    static std::vector<Delivery> deliveries;
    return deliveries;
}
inline void Record(std::string text)
{
    std::lock_guard<std::mutex> lock(DeliveryMutex());
    // The thread is asked for here, on the caller's own thread. Asking later, when the texts are
    // read, would describe the test's thread instead.
    Deliveries().push_back({std::move(text), CurrentThreadIsMainThread()});
}
// Copies and clears under one lock, so a delivery that arrives meanwhile is neither lost nor seen
// twice. Since the list is emptied, a test sees what came after the previous call. The thread flag
// is dropped.
inline std::vector<std::string> TakeTexts()
{
    std::lock_guard<std::mutex> lock(DeliveryMutex());
    std::vector<std::string> texts;
    for (const Delivery& d : Deliveries())
        texts.push_back(d.text);
    Deliveries().clear();
    return texts;
}

// The last array a callback received (a global: the collector scans it).
inline Managed::ArrayObject* g_LastArray = nullptr;

// Static script methods the tests make callbacks of.
struct CallbackSink : Managed::ObjectHeader
{
    static void OnBool(bool value) { Record(std::string("bool:") + (value ? "True" : "False")); }
    // Differs from OnBool just in its prefix, which lets a test with two callbacks tell which one
    // ran.
    static void OnSecondBool(bool value) { Record(std::string("second:") + (value ? "True" : "False")); }
    static void OnArray(Managed::ArrayObject* array)
    {
        // Keeps the array itself so that a test can look into its elements, since the text holds
        // no more than its class and length, as in "array:Score[]/1". A null array gives
        // "array:null".
        g_LastArray = array;
        Record("array:" + (array != nullptr ? std::string(array->m_Class->m_Name) + "/" + std::to_string(array->m_Length)
                                            : std::string("null")));
    }
    static void RegisterManagedClass()
    {
        // Callback finds methods by the names given here, so a new sink method must be added to
        // this chain before a test can make a delegate of it.
        Managed::ClassBuilder<CallbackSink>("SocialPlatformTests.dll", "", "CallbackSink")
            .Method<&CallbackSink::OnBool>("OnBool")
            .Method<&CallbackSink::OnSecondBool>("OnSecondBool")
            .Method<&CallbackSink::OnArray>("OnArray")
            .Done();
    }
};

// The sink's methods are static, so the delegate has no target object. The -1 leaves the parameter
// count open, and the name alone selects the method.
inline Managed::DelegateObject* Callback(const char* method)
{
    ScriptingMethodPtr m = ScriptingClassFindMethod(Managed::ClassOf<CallbackSink>(), method, -1);
    return Managed::DelegateNew(nullptr, nullptr, m);
}

inline std::vector<std::pair<std::string, std::string>>& LoggedLines()
{
    static std::vector<std::pair<std::string, std::string>> lines;
    return lines;
}
// Unlike TakeTexts, this leaves the lines in place, so counts grow over a test until it clears
// LoggedLines itself.
inline std::vector<std::string> LoggedMessages()
{
    std::vector<std::string> messages;
    for (const auto& line : LoggedLines())
        messages.push_back(line.first);
    return messages;
}
// Has the parameter list the log hook calls for, but keeps the message alone. It shares the mutex
// with the delivery list.
inline void RecordLog(const std::string& message, std::string&, std::string&, int, std::string&, int*, int, int)
{
    std::lock_guard<std::mutex> lock(DeliveryMutex());
    LoggedLines().push_back({message, ""});
}
// Installed as a shell entry, so code that asks the shell for the system version gets the same
// answer on whatever host runs the tests.
inline const char* SystemVersion()
{
    return "10.3";
}

// The settings the fake reads: a player, three friends with photos, two descriptions, one
// achievement, a leaderboard of two.
inline const char* kSettings = R"(player.id = me
player.alias = Runner
player.underage = true
friends = f1, f2, f3
player.f1.alias = Ann
player.f2.alias = Bo
player.f3.alias = Cy
descriptions = first, second
description.first.title = First run
description.first.points = 10
description.second.title = Second run
description.second.hidden = true
achievements = first
achievement.first.percent = 50
achievement.first.date = 1700000000
scores = f1, me
score.f1.value = 5000000000
score.f1.date = 1700000000
score.me.value = 42
leaderboard.title = Distance
)";

class Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::EnsureLoadedManager();
        Managed::ClassOf<CallbackSink>();
        RegisterTextureInternalCalls();
        RegisterDebugInternalCalls();
        RegisterGameCenterInternalCalls();
        ShellEntries entries;
        entries.systemVersion = &SystemVersion;
        SetShellEntries(entries);
        // Must follow the change of entries, so that values cached from the earlier ones are not
        // used again. TearDown repeats the pair for the same reason.
        ResetShellServiceCaches();
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
        SetPrintConsoleHook(&QuietConsole);
        SetLogMessageHook(&RecordLog);
        GameCenterPlatform::ResetForTesting();
        // The lists are emptied after the platform reset, so whatever the earlier steps logged or
        // delivered does not show up in the test.
        LoggedLines().clear();
        TakeTexts();
        g_LastArray = nullptr;
        // The process id keeps test processes that run side by side from overwriting each other's
        // settings.
        m_Path = ::testing::TempDir() + "social_gamekit_" + std::to_string(getpid()) + ".settings";
        UseSettings(kSettings);
        SetGameCenterScripts(nullptr);
    }
    void TearDown() override
    {
        // Work still under way is finished first, while the hooks, the patched methods and the
        // service all exist. Otherwise its results could arrive in a later test.
        m_Service.WaitUntilIdle();
        RunFrames();
        RestoreBodies();
        GameCenterPlatform::ResetForTesting();
        Managed::DrainMainThreadReleases();
        // Takes the service away from the bridge before the fixture, which owns it as a member, is
        // destroyed.
        GameCenterBridge::ResetForTests(nullptr);
        SetLogMessageHook(nullptr);
        SetPrintConsoleHook(nullptr);
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kSyslog);
        SetShellEntries(ShellEntries());
        ResetShellServiceCaches();
        std::remove(m_Path.c_str());
    }

    // The fake reads these settings from its file, as the player's does.
    void UseSettings(const std::string& text)
    {
        {
            // The inner scope closes the stream, and so flushes the text to disk, before the
            // service loads the file.
            std::ofstream file(m_Path);
            file << text;
        }
        std::string error;
        ASSERT_TRUE(m_Service.Load(m_Path.c_str(), &error)) << error;
        GameCenterBridge::ResetForTests(&m_Service);
    }

    // One frame of the player loop's share: finished requests, the bridge's queue, releases.
    void Frame()
    {
        // Waiting first makes the frame repeatable: requests that have finished have put their
        // results in the queue before it is processed.
        m_Service.WaitUntilIdle();
        GameCenterProcessQueue();
        Managed::DrainMainThreadReleases();
    }
    // Frames until nothing waits; how many it took.
    int RunFrames()
    {
        int frames = 0;
        m_Service.WaitUntilIdle();
        // Processing the queue can start work that queues more, hence the loop. The limit of 100
        // ends a test whose queue would not run dry.
        while (GameCenterQueuedCount() > 0 && frames < 100)
        {
            Frame();
            ++frames;
        }
        // One more frame runs even when the queue was empty, so that the releases are drained. It
        // is not counted, so the result is 0 when nothing was waiting.
        Frame();
        return frames;
    }

    // Signs in through a platform object of its own, which is enough because the signed-in state
    // is shared between instances. The texts, log lines and requests this causes are thrown away,
    // so the test's later checks see its own calls alone.
    void Authenticate()
    {
        GameCenterPlatform platform;
        platform.Authenticate(nullptr, Callback("OnBool"));
        RunFrames();
        TakeTexts();
        LoggedLines().clear();
        m_Service.TakeRequestLog();
    }

    // The platform's bridge-called methods record their name (and whether on the main thread)
    // before their own body runs.
    void RecordBridgeCalls(std::initializer_list<const char*> names)
    {
        // Swaps the invoker in the shared method record, so calls made through that invoker are
        // recorded, while direct C++ calls are not. Name a method once per test: a second time
        // would save RecordingBody as the body to restore.
        ScriptingClassPtr klass = Managed::ClassOf<GameCenterPlatform>();
        for (const char* name : names)
        {
            ScriptingMethodPtr method = ScriptingClassFindMethod(klass, name, -1);
            ASSERT_NE(nullptr, method) << name;
            s_Bodies().emplace_back(method, method->m_Invoker);
            method->m_Invoker = &RecordingBody;
        }
    }

    std::string m_Path;
    GameKit::GameKitService m_Service;

private:
    static std::vector<std::pair<ScriptingMethodPtr, Managed::InvokerFunction>>& s_Bodies()
    {
        static std::vector<std::pair<ScriptingMethodPtr, Managed::InvokerFunction>> bodies;
        return bodies;
    }
    // Writes the name plus the number that matters: methods starting with "Clear" give their first
    // argument, as in "ClearFriends(3)", and other methods with two parameters give the second,
    // their index, as in "SetFriends(0)". The remaining ones give the name alone. An argument slot
    // points at its value, hence the dereference.
    static Managed::ObjectHeader* RecordingBody(const Managed::MethodRecord& method, Managed::ObjectHeader* self,
                                                void** args)
    {
        std::string text = method.m_Name;
        if (method.ParamCount() >= 1 && std::string(method.m_Name).rfind("Clear", 0) == 0)
            text += "(" + std::to_string(*static_cast<int32_t*>(args[0])) + ")";
        else if (method.ParamCount() == 2)
            text += "(" + std::to_string(*static_cast<int32_t*>(args[1])) + ")";
        // Recorded before the body runs, so a callback that the body invokes appears after the
        // method's own name.
        Record(text);
        for (const auto& [m, body] : s_Bodies())
            if (m == &method)
                return body(method, self, args);
        return nullptr;
    }
    // The method records outlive the fixture, so a patched invoker left behind would affect later
    // tests.
    static void RestoreBodies()
    {
        for (auto& [method, body] : s_Bodies())
            method->m_Invoker = body;
        s_Bodies().clear();
    }
};

// Two classes share this name: the parameter is the script-side wrapper, and the result is the
// native texture behind it, whose size the tests read.
inline Texture2D* NativeTexture(OrvexEngine::Texture2D* wrapper)
{
    return static_cast<Texture2D*>(GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(wrapper)));
}
} // namespace SocialPlatformTest

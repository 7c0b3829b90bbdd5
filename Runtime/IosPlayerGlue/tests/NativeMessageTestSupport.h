#pragma once
// For the message-queue tests: a recording world with the script manager loaded, a receiver
// script class whose "OnMessage(string)" and "Ping()" record their calls ("A.OnMessage(\"x\")"),
// the console captured, and the process's queue drained before and after each test.

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace NativeMessageTest
{
inline Managed::ClassRecord* ReceiverClass()
{
    using namespace RecordingScripts;
    return MakeRecordingClass("NativeMessageReceiver",
                              {{"OnMessage", {TypeOfClass(Managed::Corlib().m_String)}}, {"Ping"}});
}

inline std::string& Console()
{
    static std::string text;
    return text;
}

inline int CaptureConsole(int, const char* format, va_list args)
{
    char buffer[1024];
    vsnprintf(buffer, sizeof(buffer), format, args);
    Console() += buffer;
    return 0;
}
} // namespace NativeMessageTest

class NativeMessageQueueTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        NativeMessageTest::ReceiverClass();
        ScriptComponentTest::EnsureLoadedManager();
    }

    void SetUp() override
    {
        ScriptComponentTest::EnsureLoadedManager();
        SetPrintConsoleHook(&NativeMessageTest::CaptureConsole);
        GetNativeMessageQueue().Deliver(); // nothing left over from another test
        NativeMessageTest::Console().clear();
        m_World.emplace();
    }

    void TearDown() override
    {
        GetNativeMessageQueue().Deliver();
        m_World.reset();
        SetPrintConsoleHook(nullptr);
    }

    RecordingScripts::RecordingWorld& World() { return *m_World; }

    // An active root game object with one receiver tagged `tag`.
    GameObject& MakeReceiver(const char* name, const char* tag, bool active = true)
    {
        GameObject& gameObject = World().MakeGameObject(name, active);
        World().AddBehaviour(gameObject, NativeMessageTest::ReceiverClass(), tag);
        RecordingScripts::CallLog().clear();
        return gameObject;
    }

    static std::vector<std::string>& Calls() { return RecordingScripts::CallLog(); }

    std::optional<RecordingScripts::RecordingWorld> m_World;
};

/*
 * Sends a named message to a game object carrying several recording scripts and checks the return
 * value, the exact calls and whether the object survived. Each row of one table lists the
 * receivers in the order they are added, and their tags prefix the logged calls. For example,
 * receivers A, B and C, where B lacks the method, give A.Ping and C.Ping.
 */
#include "Runtime/Mono/ScriptableObjectServices.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace RecordingScripts;

Managed::ClassRecord* ReceiverClass()
{
    return MakeRecordingClass("MessageReceiver",
                              {{"Ping"}, {"Take", {TypeOfClass(Managed::Corlib().m_Object)}}});
}
// Has the methods through its base class only.
Managed::ClassRecord* DerivedReceiverClass()
{
    return MakeRecordingClass("MessageDerivedReceiver", {}, RecordingBase::kMonoBehaviour, ReceiverClass());
}
Managed::ClassRecord* StrangerClass()
{
    return MakeRecordingClass("MessageStranger", {{"Pong"}});
}

struct Receiver
{
    // A function and not a record, so the table can be initialised before main while the classes
    // are built only when the test calls it.
    Managed::ClassRecord* (*klass)();
    const char* tag;
};

struct SendCase
{
    const char* label;
    std::vector<Receiver> receivers;
    bool active;
    const char* method;
    const char* argument; // null: no argument
    bool expected;
    // Compared in order and in full, so an extra or repeated call fails the row.
    std::vector<std::string> calls;
    bool destroyed;
};

const SendCase kSendCases[] = {
    {"every script that has the method, in component order",
     {{&ReceiverClass, "A"}, {&StrangerClass, "B"}, {&DerivedReceiverClass, "C"}},
     true,
     "Ping",
     nullptr,
     true,
     {"A.Ping", "C.Ping"},
     false},
    {"the argument reaches the method",
     {{&ReceiverClass, "A"}},
     true,
     "Take",
     "hello",
     true,
     {"A.Take(\"hello\")"},
     false},
    {"no script has the method", {{&StrangerClass, "A"}}, true, "Ping", nullptr, false, {}, false},
    {"an inactive game object receives nothing",
     {{&ReceiverClass, "A"}},
     false,
     "Ping",
     nullptr,
     false,
     {},
     false},
    {"a destroy ends the round",
     {{&ReceiverClass, "D"}, {&ReceiverClass, "E"}},
     true,
     "Ping",
     nullptr,
     true,
     {"D.Ping"},
     true},
};

class SendMessageToScriptsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Builds ReceiverClass too, since that is passed as its base.
        DerivedReceiverClass();
        StrangerClass();
        ScriptComponentTest::EnsureLoadedManager();
    }
};
} // namespace

TEST_F(SendMessageToScriptsTest, ReachesTheScriptsOfAGameObject)
{
    for (const SendCase& c : kSendCases)
    {
        SCOPED_TRACE(c.label);
        RecordingWorld world;
        GameObject& gameObject = world.MakeGameObject("Receivers", c.active);
        // Read before the send: in the destroy row the reference no longer names a live object
        // afterwards, while the ID can still be looked up.
        const int32_t gameObjectID = gameObject.GetInstanceID();
        for (const Receiver& receiver : c.receivers)
            world.AddBehaviour(gameObject, receiver.klass(), receiver.tag);
        // Installed for every row, but the key holds the tag D, so just the destroy row triggers
        // it. E has the method too and must stay silent once D has removed their game object.
        SetAction("D.Ping",
                  [](RecordingCall& call) -> Managed::ObjectHeader*
                  {
                      DestroyObjectChecked(call.Behaviour()->GetGameObjectPtr(), false);
                      return nullptr;
                  });
        // Drops whatever adding the behaviours recorded, leaving only the calls made by the send.
        CallLog().clear();

        ScriptingObjectPtr argument =
            c.argument ? ScriptingObjectPtr(ScriptingStringNew(c.argument)) : nullptr;
        EXPECT_EQ(c.expected, SendMessageToScripts(gameObject, std::string(c.method), argument));
        EXPECT_EQ(c.calls, CallLog());
        EXPECT_EQ(c.destroyed, FindObjectInMemory(gameObjectID) == nullptr);
    }
}

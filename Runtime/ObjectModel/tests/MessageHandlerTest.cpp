#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/MessageHandler.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct LoggedLine
{
    std::string message;
    int line;
};

std::vector<LoggedLine> g_LoggedLines;

void CaptureLogLine(const std::string& message, std::string&, std::string&, int, std::string&, int* line, int, int)
{
    g_LoggedLines.push_back({message, *line});
}

// Captures what the registry logs, with the line it reports.
class MessageRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_LoggedLines.clear();
        SetLogMessageHook(CaptureLogLine);
    }
    void TearDown() override { SetLogMessageHook(nullptr); }
};

struct ExpectedMessage
{
    const MessageIdentifier* record;
    const char* name;
    int options;
    int parameterType;
    const char* scriptType;
    int index;
};

// Construction order and the indices the sorted registry assigns.
const ExpectedMessage kExpected[] = {
    {&kOnTriggerEnter, "OnTriggerEnter", 1, 56, nullptr, 58},
    {&kOnTriggerExit, "OnTriggerExit", 1, 56, nullptr, 60},
    {&kOnTriggerStay, "OnTriggerStay", 1, 56, nullptr, 62},
    {&kOnCollisionEnter, "OnCollisionEnter", 1, 100004, nullptr, 17},
    {&kOnCollisionExit, "OnCollisionExit", 1, 100004, nullptr, 19},
    {&kOnCollisionStay, "OnCollisionStay", 1, 100004, nullptr, 21},
    {&kOnCollisionEnter2D, "OnCollisionEnter2D", 1, 100007, nullptr, 18},
    {&kOnCollisionExit2D, "OnCollisionExit2D", 1, 100007, nullptr, 20},
    {&kOnCollisionStay2D, "OnCollisionStay2D", 1, 100007, nullptr, 22},
    {&kOnTriggerEnter2D, "OnTriggerEnter2D", 1, 53, nullptr, 59},
    {&kOnTriggerExit2D, "OnTriggerExit2D", 1, 53, nullptr, 61},
    {&kOnTriggerStay2D, "OnTriggerStay2D", 1, 53, nullptr, 63},
    {&kOnJointBreak, "OnJointBreak", 1, 100002, nullptr, 40},
    {&kTransformChanged, "OnTransformChanged", 0, 100000, nullptr, 55},
    {&kBeforeTransformParentChanged, "OnBeforeTransformParentChanged", 1, 0, nullptr, 9},
    {&kTransformParentChanged, "OnTransformParentChanged", 1, 0, nullptr, 57},
    {&kTransformChildrenChanged, "OnTransformChildrenChanged", 1, 0, nullptr, 56},
    {&kOnParticleCollision, "OnParticleCollision", 1, 1, nullptr, 45},
    {&kDidModifyMeshValidity, "OnDidModifyMeshValidity", 0, 0, nullptr, 32},
    {&kDidDeleteMesh, "OnDidModifyMeshDelete", 0, 43, nullptr, 31},
    {&kDidModifyMeshBounds, "OnDidModifyMeshBounds", 0, 0, nullptr, 30},
    {&kDidModifyMesh, "OnDidModifyMesh", 0, 0, nullptr, 29},
    {&kLayersChanged, "OnLayersChanged", 0, 0, nullptr, 41},
    {&kDestroyedComponent, "OnDestroyedComponent", 2, 0, nullptr, -1},
    {&kDidAddComponent, "OnDidAddComponent", 0, 2, nullptr, 25},
    {&kDidRemoveComponent, "OnDidRemoveComponent", 0, 2, nullptr, 34},
    {&kBecameVisible, "OnBecameVisible", 1, 0, nullptr, 8},
    {&kBecameInvisible, "OnBecameInvisible", 1, 0, nullptr, 7},
    {&kOnWillRenderObject, "OnWillRenderObject", 5, 0, nullptr, 64},
    {&kPreCull, "OnPreCull", 5, 0, nullptr, 49},
    {&kPostRender, "OnPostRender", 5, 0, nullptr, 48},
    {&kPreRender, "OnPreRender", 5, 0, nullptr, 50},
    {&kControllerColliderHit, "OnControllerColliderHit", 1, 100003, nullptr, 24},
    {&kAnimatorMove, "OnAnimatorMove", 5, 0, nullptr, 2},
    {&kAnimatorMoveBuiltin, "OnAnimatorMoveBuiltin", 0, 100006, nullptr, 3},
    {&kAnimatorIK, "OnAnimatorIK", 5, 100000, nullptr, 1},
    {&kForceRecreateCollider, "ForceRecreateCollider", 0, 0, nullptr, 0},
    {&kServerInitialized, "OnServerInitialized", 1, 100000, "NetworkPlayer", 53},
    {&kPlayerConnected, "OnPlayerConnected", 1, 100000, "NetworkPlayer", 46},
    {&kConnectedToServer, "OnConnectedToServer", 1, 0, nullptr, 23},
    {&kPlayerDisconnected, "OnPlayerDisconnected", 1, 100000, "NetworkPlayer", 47},
    {&kDisconnectedFromServer, "OnDisconnectedFromServer", 1, 100000, "NetworkDisconnection", 37},
    {&kFailedToConnect, "OnFailedToConnect", 1, 100000, "NetworkConnectionError", 38},
    {&kFailedToConnectToMasterServer, "OnFailedToConnectToMasterServer", 1, 100000, "NetworkConnectionError", 39},
    {&kDisconnectedFromMasterServer, "OnDisconnectedFromMasterServer", 1, 100000, "NetworkDisconnection", 36},
    {&kMasterServerEvent, "OnMasterServerEvent", 1, 100000, "MasterServerEvent", 43},
    {&kLevelWasLoaded, "OnLevelWasLoaded", 1, 100000, nullptr, 42},
    {&kApplicationPause, "OnApplicationPause", 1, 100001, nullptr, 5},
    {&kApplicationFocus, "OnApplicationFocus", 1, 100001, nullptr, 4},
    {&kApplicationQuit, "OnApplicationQuit", 1, 0, nullptr, 6},
    {&kTerrainChanged, "OnTerrainChanged", 1, 100000, "TerrainChangedFlags", 54},
    {&kDidModifyAnimatorController, "OnDidModifyAnimatorController", 0, 0, nullptr, 26},
    {&kDidModifyMotion, "OnDidModifyMotion", 0, 0, nullptr, 33},
    {&kDidVelocityChange, "OnDidVelocityChange", 4, 100005, nullptr, 35},
    {&kDidModifyAvatar, "OnDidModifyAvatar", 0, 0, nullptr, 28},
    {&kOnRectTransformRemoved, "OnRectTransformRemoved", 1, 0, nullptr, 52},
    {&kDidModifyAudioMixer, "OnDidModifyAudioMixer", 0, 0, nullptr, 27},
    {&kOnChangeAudioMixerFloat, "OnChangeAudioMixerFloat", 0, 100008, nullptr, 14},
    {&kOnChangeAudioMixerMute, "OnChangeAudioMixerMute", 0, 100009, nullptr, 15},
    {&kOnChangeAudioMixerSolo, "OnChangeAudioMixerSolo", 0, 100009, nullptr, 16},
    {&kOnChangeAudioMixerBypassGroupEffects, "OnChangeAudioMixerBypassGroupEffects", 0, 100009, nullptr, 12},
    {&kOnChangeAudioMixerBypassSingleEffect, "OnChangeAudioMixerBypassSingleEffect", 0, 100009, nullptr, 13},
    {&kOnRectTransformDimensionsChange, "OnRectTransformDimensionsChange", 1, 0, nullptr, 51},
    {&kOnMovieEvent, "OnMovieEvent", 1, 100000, nullptr, 44},
    {&kOnCanvasGroupChanged, "OnCanvasGroupChanged", 1, 0, nullptr, 10},
    {&kOnCanvasHierarchyChanged, "OnCanvasHierarchyChanged", 0, 0, nullptr, 11},
};
static_assert(sizeof(kExpected) / sizeof(kExpected[0]) == kEngineMessageCount);

std::string ToText(const char* text)
{
    return text ? text : "<null>";
}

TEST_F(MessageRegistryTest, EngineMessagesGetTheirIndicesInNameOrder)
{
    MessageHandler registry;
    registry.Initialize();
    EXPECT_TRUE(g_LoggedLines.empty());
    ASSERT_EQ(registry.GetMessageCount(), 65);

    for (int i = 0; i < kEngineMessageCount; ++i)
    {
        const ExpectedMessage& expected = kExpected[i];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(GetEngineMessages()[i], expected.record);
        EXPECT_STREQ(expected.record->messageName, expected.name);
        EXPECT_EQ(expected.record->options, expected.options);
        EXPECT_EQ(expected.record->parameterClassId, expected.parameterType);
        EXPECT_EQ(ToText(expected.record->scriptParameterName), ToText(expected.scriptType));
        EXPECT_EQ(expected.record->messageID, expected.index);
        EXPECT_EQ(registry.MessageIndexOfName(expected.name), expected.index);
        if (expected.index < 0)
            continue;
        EXPECT_STREQ(registry.MessageName(expected.index), expected.name);
        EXPECT_EQ(registry.MessageParameterType(expected.index), expected.parameterType);
        const MessageIdentifier copy = registry.MessageIdentifierOfIndex(expected.index);
        EXPECT_EQ(copy.messageID, expected.index);
        EXPECT_EQ(copy.options, expected.options);
    }
}

TEST_F(MessageRegistryTest, ListKeepsConstructionOrder)
{
    const MessageList* list = GetMessageList();
    ASSERT_NE(list, nullptr);
    // Other translation units may add records of their own; the engine's keep their relative order.
    int next = 0;
    size_t count = 0;
    for (const MessageListNode* node = list->First(); node != list->End(); node = node->next, ++count)
    {
        if (next < kEngineMessageCount && node->record == GetEngineMessages()[next])
            ++next;
    }
    EXPECT_EQ(next, kEngineMessageCount);
    EXPECT_EQ(count, list->size);
}

struct ConflictCase
{
    const char* label;
    int options;
    int parameterType;
    const char* scriptType;
    std::vector<int> lines;
};

TEST_F(MessageRegistryTest, ConflictingDefinitionsAreLoggedAndTheFirstStays)
{
    const std::string definitions = "There are conflicting definitions of the message: OnTriggerEnter. The parameter "
                                    "of one message has to be the same across all definitions of that message.";
    const std::string options = "There are conflicting options of the message: OnTriggerEnter";
    const ConflictCase cases[] = {
        {"parameter type", 1, 53, nullptr, {56}},
        {"script type", 1, 56, "NetworkPlayer", {64}},
        {"options", 5, 56, nullptr, {71}},
        {"all three", 0, 53, "X", {56, 64, 71}},
        {"identical", 1, 56, nullptr, {}},
    };
    for (const ConflictCase& test : cases)
    {
        SCOPED_TRACE(test.label);
        g_LoggedLines.clear();
        MessageIdentifier second("OnTriggerEnter", test.options, test.parameterType, test.scriptType);
        MessageHandler registry;
        registry.Initialize();
        RemoveFromMessageList(&second);

        ASSERT_EQ(g_LoggedLines.size(), test.lines.size());
        for (size_t i = 0; i < test.lines.size(); ++i)
        {
            EXPECT_EQ(g_LoggedLines[i].line, test.lines[i]);
            EXPECT_EQ(g_LoggedLines[i].message, test.lines[i] == 71 ? options : definitions);
        }
        EXPECT_EQ(kOnTriggerEnter.messageID, 58);
        EXPECT_EQ(registry.MessageParameterType(58), 56);
        EXPECT_EQ(registry.MessageIdentifierOfIndex(58).options, 1);
        EXPECT_EQ(registry.GetMessageCount(), 65);
        // The later record is named in the index, so it shares the index.
        EXPECT_EQ(second.messageID, 58);
    }
    g_LoggedLines.clear();
    MessageHandler again;
    again.Initialize();
    EXPECT_TRUE(g_LoggedLines.empty());
}

TEST_F(MessageRegistryTest, ExcludedRecordsAreNotComparedAndKeepMinusOne)
{
    MessageIdentifier excluded("OnTriggerEnter", 2, 53);
    MessageIdentifier newName("AAAExcludedOnly", 2, 0);
    MessageHandler registry;
    registry.Initialize();
    RemoveFromMessageList(&excluded);
    RemoveFromMessageList(&newName);
    EXPECT_TRUE(g_LoggedLines.empty());
    EXPECT_EQ(registry.GetMessageCount(), 65);
    EXPECT_EQ(newName.messageID, -1);
    EXPECT_EQ(registry.MessageIndexOfName("AAAExcludedOnly"), -1);
    // A record of an indexed name gets the index even when it is itself excluded.
    EXPECT_EQ(excluded.messageID, 58);

    MessageNameMap excludedOnly;
    BuildMessageRegistry(excludedOnly, 1);
    ASSERT_EQ(excludedOnly.size(), 1u);
    EXPECT_STREQ(excludedOnly.begin()->first, "OnDestroyedComponent");
}

// Handlers that record what reached them.
struct Calls
{
    int handler = 0;
    int catchAll = 0;
    int query = 0;
    int lastIndex = -2;
    MessageData lastData;
    bool queryAnswer = true;
};
Calls g_Calls;

void CountingHandler(Object*, int index, MessageData& data)
{
    ++g_Calls.handler;
    g_Calls.lastIndex = index;
    g_Calls.lastData = data;
}
void OtherHandler(Object*, int, MessageData&)
{
}
void CountingCatchAll(Object*, int index, MessageData& data)
{
    ++g_Calls.catchAll;
    g_Calls.lastIndex = index;
    g_Calls.lastData = data;
}
bool CountingQuery(Object*, int index, MessageData& data)
{
    ++g_Calls.query;
    g_Calls.lastIndex = index;
    g_Calls.lastData = data;
    return g_Calls.queryAnswer;
}

class MessageHandlerClassTest : public MessageRegistryTest
{
protected:
    void SetUp() override
    {
        MessageRegistryTest::SetUp();
        g_Calls = Calls();
        m_Registry.Initialize();
    }
    MessageHandler m_Registry;
};

TEST_F(MessageHandlerClassTest, CatchAllAppliesOnlyToMessagesSentToScripts)
{
    std::vector<MessageHandlerClassRecord> classes(4);
    MessageHandler::RegisterAllMessagesCallback(classes[3], CountingCatchAll, CountingQuery);
    EXPECT_TRUE(MessageHandler::HasMessageCallback(classes[3], kOnTriggerEnter));
    EXPECT_FALSE(MessageHandler::HasMessageCallback(classes[3], kTransformChanged));
    EXPECT_FALSE(MessageHandler::HasMessageCallback(classes[2], kOnTriggerEnter));

    m_Registry.InitializeClasses(classes);
    EXPECT_TRUE(g_LoggedLines.empty());
    ASSERT_EQ(m_Registry.GetClassCount(), 4);
    for (int i = 0; i < m_Registry.GetMessageCount(); ++i)
    {
        const bool toScripts = (m_Registry.MessageIdentifierOfIndex(i).options & kSendToScripts) != 0;
        EXPECT_EQ(m_Registry.HasMessageBit(3, i), toScripts) << m_Registry.MessageName(i);
        for (int c = 0; c < 3; ++c)
            EXPECT_FALSE(m_Registry.HasMessageBit(c, i));
    }
    EXPECT_TRUE(m_Registry.HasMessageBit(3, kOnTriggerEnter.messageID));
    EXPECT_FALSE(m_Registry.HasMessageBit(3, kTransformChanged.messageID));
}

TEST_F(MessageHandlerClassTest, DeclaredParameterTypeMustMatchTheMessage)
{
    std::vector<MessageHandlerClassRecord> classes(5);
    MessageHandler::RegisterMessageCallback(classes[4], kDidAddComponent.messageID, CountingHandler, 1);
    MessageHandler::RegisterMessageCallback(classes[2], kDidAddComponent.messageID, CountingHandler, 2);
    MessageHandler::RegisterMessageCallback(classes[3], kDidAddComponent.messageID, CountingHandler, 0);
    m_Registry.InitializeClasses(classes);

    ASSERT_EQ(g_LoggedLines.size(), 1u);
    EXPECT_EQ(g_LoggedLines[0].message, "The message: OnDidAddComponent in the class with classID: 4 uses a parameter "
                                   "type that is different from the message's parameter type: 1 != 2.");
    EXPECT_EQ(g_LoggedLines[0].line, 150);
    EXPECT_FALSE(m_Registry.HasMessageBit(4, kDidAddComponent.messageID));
    EXPECT_TRUE(m_Registry.HasMessageBit(2, kDidAddComponent.messageID));
    EXPECT_TRUE(m_Registry.HasMessageBit(3, kDidAddComponent.messageID));
    // The handler itself stays registered.
    EXPECT_TRUE(MessageHandler::HasMessageCallback(m_Registry.GetClassRecord(4), kDidAddComponent));
}

TEST_F(MessageHandlerClassTest, RegisteringGrowsBothArraysWithEmptyEntries)
{
    MessageHandlerClassRecord record;
    MessageHandler::RegisterMessageCallback(record, 5, CountingHandler, 7);
    ASSERT_EQ(record.handlers.size(), 6u);
    ASSERT_EQ(record.parameterTypes.size(), 6u);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(record.handlers[size_t(i)], nullptr);
        EXPECT_EQ(record.parameterTypes[size_t(i)], 0);
    }
    EXPECT_EQ(record.parameterTypes[5], 7);
    MessageHandler::RegisterMessageCallback(record, 2, OtherHandler, 3);
    EXPECT_EQ(record.handlers.size(), 6u);
    EXPECT_EQ(record.handlers[2], &OtherHandler);
    EXPECT_EQ(record.parameterTypes[2], 3);
}

TEST_F(MessageHandlerClassTest, MergeTakesEmptySlotsAndCatchAllButNotTheQuery)
{
    MessageHandlerClassRecord parent;
    MessageHandler::RegisterMessageCallback(parent, 3, OtherHandler, 11);
    MessageHandler::RegisterMessageCallback(parent, 7, OtherHandler, 12);
    MessageHandler::RegisterAllMessagesCallback(parent, CountingCatchAll, CountingQuery);

    MessageHandlerClassRecord child;
    MessageHandler::RegisterMessageCallback(child, 3, CountingHandler, 21);
    MessageHandler::MergeParentCallbacks(child, parent);

    ASSERT_EQ(child.handlers.size(), 8u);
    EXPECT_EQ(child.handlers[3], &CountingHandler);
    EXPECT_EQ(child.parameterTypes[3], 21);
    EXPECT_EQ(child.handlers[7], &OtherHandler);
    EXPECT_EQ(child.parameterTypes[7], 12);
    EXPECT_EQ(child.handlers[5], nullptr);
    EXPECT_EQ(child.allMessagesHandler, &CountingCatchAll);
    EXPECT_EQ(child.canHandleMessage, nullptr);

    // A class's own catch-all wins; a shorter parent leaves the longer arrays alone.
    MessageHandlerClassRecord own;
    MessageHandler::RegisterMessageCallback(own, 9, CountingHandler, 0);
    MessageHandler::RegisterAllMessagesCallback(own, CountingHandler, nullptr);
    MessageHandler::MergeParentCallbacks(own, parent);
    EXPECT_EQ(own.handlers.size(), 10u);
    EXPECT_EQ(own.allMessagesHandler, &CountingHandler);
}

TEST_F(MessageHandlerClassTest, WillHandleMessageAsksTheQueryWithEmptyData)
{
    MessageHandlerClassRecord explicitHandler;
    MessageHandler::RegisterMessageCallback(explicitHandler, kTransformChanged.messageID, CountingHandler, 0);
    MessageHandlerClassRecord catchAllOnly;
    MessageHandler::RegisterAllMessagesCallback(catchAllOnly, CountingCatchAll, nullptr);
    MessageHandlerClassRecord withQuery;
    MessageHandler::RegisterAllMessagesCallback(withQuery, CountingCatchAll, CountingQuery);

    EXPECT_TRUE(MessageHandler::WillHandleMessage(explicitHandler, nullptr, kTransformChanged));
    EXPECT_FALSE(MessageHandler::WillHandleMessage(explicitHandler, nullptr, kOnTriggerEnter));
    EXPECT_FALSE(MessageHandler::WillHandleMessage(catchAllOnly, nullptr, kOnTriggerEnter));
    EXPECT_FALSE(MessageHandler::WillHandleMessage(withQuery, nullptr, kTransformChanged));
    EXPECT_EQ(g_Calls.query, 0);

    g_Calls.queryAnswer = true;
    EXPECT_TRUE(MessageHandler::WillHandleMessage(withQuery, nullptr, kOnTriggerEnter));
    EXPECT_EQ(g_Calls.lastIndex, kOnTriggerEnter.messageID);
    EXPECT_EQ(g_Calls.lastData.type, 0);
    EXPECT_EQ(g_Calls.lastData.data, 0);
    EXPECT_EQ(g_Calls.lastData.extra, 0);
    g_Calls.queryAnswer = false;
    EXPECT_FALSE(MessageHandler::WillHandleMessage(withQuery, nullptr, kOnTriggerEnter));
    EXPECT_EQ(g_Calls.query, 2);

    std::vector<MessageHandlerClassRecord> classes = {explicitHandler, withQuery};
    m_Registry.InitializeClasses(classes);
    EXPECT_TRUE(m_Registry.WillHandleMessageForClass(nullptr, 0, kTransformChanged.messageID));
    EXPECT_FALSE(m_Registry.WillHandleMessageForClass(nullptr, 1, kOnTriggerEnter.messageID));
}

TEST_F(MessageHandlerClassTest, HandleMessageFallsBackToTheCatchAll)
{
    MessageHandlerClassRecord record;
    MessageHandler::RegisterMessageCallback(record, 4, CountingHandler, 0);
    MessageHandler::RegisterMessageCallback(record, 1, nullptr, 0);
    MessageHandler::RegisterAllMessagesCallback(record, CountingCatchAll, nullptr);

    MessageData data{100001, 1, 0};
    MessageHandler::HandleMessage(record, nullptr, 4, data);
    EXPECT_EQ(g_Calls.handler, 1);
    EXPECT_EQ(g_Calls.lastData.type, 100001);
    EXPECT_EQ(g_Calls.lastData.data, 1);
    MessageHandler::HandleMessage(record, nullptr, 1, data);  // null entry
    MessageHandler::HandleMessage(record, nullptr, 40, data); // beyond the handlers
    EXPECT_EQ(g_Calls.catchAll, 2);
    EXPECT_EQ(g_Calls.lastIndex, 40);
    EXPECT_EQ(g_Calls.handler, 1);
}

TEST_F(MessageHandlerClassTest, BitsCanBeSwitchedPerClassAndMessage)
{
    std::vector<MessageHandlerClassRecord> classes(33);
    MessageHandler::RegisterMessageCallback(classes[32], kTransformChanged.messageID, CountingHandler, 100000);
    m_Registry.InitializeClasses(classes);
    const int index = kTransformChanged.messageID;
    EXPECT_TRUE(m_Registry.HasMessageBit(32, index));
    m_Registry.SetMessageBit(32, index, false);
    EXPECT_FALSE(m_Registry.HasMessageBit(32, index));
    EXPECT_FALSE(m_Registry.HasMessageBit(31, index));
    m_Registry.SetMessageBit(31, index, true);
    EXPECT_TRUE(m_Registry.HasMessageBit(31, index));
    EXPECT_FALSE(m_Registry.HasMessageBit(0, index + 1));

    // Rebuilding with fewer classes starts from the records again.
    classes.resize(2);
    m_Registry.InitializeClasses(classes);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < m_Registry.GetMessageCount(); ++i)
            EXPECT_FALSE(m_Registry.HasMessageBit(c, i));
}

TEST_F(MessageRegistryTest, ProcessWideRegistryLivesBetweenInitializeAndCleanup)
{
    EXPECT_EQ(GetMessageHandlerPtr(), nullptr);
    InitializeMessageHandlers();
    ASSERT_NE(GetMessageHandlerPtr(), nullptr);
    EXPECT_STREQ(MessageIdentifierOfIndex(64).messageName, "OnWillRenderObject");
    CleanupMessageHandlers();
    EXPECT_EQ(GetMessageHandlerPtr(), nullptr);
}
} // namespace

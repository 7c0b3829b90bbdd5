/*
 * Runs several network managers in one process by letting them take turns in the single global
 * manager slot. A global test environment registers the engine classes once; each test's SetUp
 * then installs the log callback, and the callback and the message recorder append to two
 * file-level vectors that tests drain with TakeLog and TakeMessages. Tests create managers,
 * servers and views, then drive them by hand with PumpAll or PumpUntil. Code that finds the
 * manager by index sees the one UseManager installed last, so a manager goes into the slot before
 * it is ticked, disconnected or given a view.
 */
#include "Runtime/LegacyNetworking/tests/NetworkTestSupport.h"

#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "PlayerData/Builder/DataBuilder.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/CommandLine.h"
#include "Runtime/PlatformServices/Log.h"

#include "Runtime/LegacyNetworking/NetworkDefaultHosts.h"

#include "Platform/NetworkingKit/NetKitSockets.h"
#include "Platform/NetworkingKit/Peer.h"

#include <chrono>

namespace
{
std::vector<std::string> s_Log;
std::vector<RecordedNetworkMessage> s_Messages;

void CaptureLog(const std::string& message, const std::string&, int)
{
    s_Log.push_back(message);
}

// Both the registration loop and RecordMessage walk this table, so a message added here is
// registered and recorded without further changes.
const MessageIdentifier* const kRecorded[] = {&kPlayerConnected,
                                              &kConnectedToServer,
                                              &kPlayerDisconnected,
                                              &kDisconnectedFromServer,
                                              &kFailedToConnect,
                                              &kServerInitialized,
                                              &kMasterServerEvent,
                                              &kFailedToConnectToMasterServer,
                                              &kDisconnectedFromMasterServer};

// The handler receives only an index, so the name is found by matching IDs in kRecorded. The casts
// to Component hold because the recorder is registered for Transform alone; a Transform without a
// game object is recorded with ID 0.
void RecordMessage(Object* receiver, int messageIndex, MessageData& data)
{
    for (const MessageIdentifier* message : kRecorded)
        if (message->messageID == messageIndex)
            s_Messages.push_back(RecordedNetworkMessage{
                message->messageName,
                static_cast<Component*>(receiver)->GetGameObjectPtr() != nullptr
                    ? static_cast<Component*>(receiver)->GetGameObjectPtr()->GetInstanceID()
                    : 0,
                data.data});
}

class NetworkEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { EnsureNetworkTestClasses(); }
    void TearDown() override { CleanupScriptingRuntime(); }
};

// Initialising this pointer registers the environment before the tests run; GoogleTest then owns
// the object and deletes it.
[[maybe_unused]] ::testing::Environment* const s_NetworkEnvironment =
    ::testing::AddGlobalTestEnvironment(new NetworkEnvironment);
} // namespace

void EnsureNetworkTestClasses()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    // Set before the work starts, so a call arriving from inside the registration returns at once.
    s_Done = true;
    static const char* const kArguments[] = {"orvex_legacy_networking_tests"};
    ParseCommandLine(1, kArguments);
    CreateScriptingRootDomain();
    // The builder's registration first (the fixtures build data), then the message table once
    // more with the recorder on every Transform.
    EnsureDataBuilderClassesRegistered();
    CreateMessageHandlerTable();
    CallInitializeClassCallbacks();
    for (const MessageIdentifier* message : kRecorded)
        RegisterMessageHandler(Transform::kClassID, *message, &RecordMessage, message->parameterClassId);
    CallPostInitializeClassCallbacks();
    BuildMessageHandlerTable();
}

// Returns a reference so that a test can move time by assignment, for example += 500;
// ReadTestClock reports the new value at its next read.
uint64_t& NetworkTestClockMs()
{
    static uint64_t s_Clock = 0;
    return s_Clock;
}

namespace
{
uint64_t ReadTestClock()
{
    return NetworkTestClockMs();
}
} // namespace

void UseNetworkTestClock(uint64_t startMs)
{
    // The start value is stored before the source is installed, so the first read already gives
    // startMs.
    NetworkTestClockMs() = startMs;
    NetKit::SetTimeSourceForTests(&ReadTestClock);
}

void NetworkFixture::SetUp()
{
    // The vectors outlive each fixture; lines or messages left by an earlier test would otherwise
    // be counted in this one.
    s_Log.clear();
    s_Messages.clear();
    SetLogCallback(&CaptureLog, false);
}

void NetworkFixture::TearDown()
{
    // Objects go while the managers still exist. IDs are kept instead of pointers, so an object
    // the test already destroyed is simply not found.
    for (int32_t id : m_Objects)
        if (Object* object = FindObjectInMemory(id))
            DestroyObjectChecked(object, false);
    m_Objects.clear();
    for (auto& manager : m_Managers)
    {
        // Disconnecting may reach the manager through the slot, so the one being closed has to be
        // there.
        UseManager(*manager);
        manager->Disconnect(0, true);
        manager->PrepareForDestroy();
    }
    m_Managers.clear();
    // The slot still names a manager that was just destroyed and must be emptied.
    SetManagerPtrByIndex(kManagerIndexNetworkManager, nullptr);
    if (m_MasterServer != nullptr)
        m_MasterServer->PrepareForDestroy();
    m_MasterServer.reset();
    SetManagerPtrByIndex(kManagerIndexMasterServerInterface, nullptr);
    m_Servers.clear();
    // These hooks and the log callback are process-wide, so they are cleared for the next test.
    // The time source goes last, which keeps the teardown above on the test's clock.
    NetKit::SetInterfaceListerForTests(nullptr);
    NetKit::SetEchoSocketFactoryForTests(nullptr);
    SetNetworkDefaultHostsForTests(nullptr);
    SetLogCallback(nullptr, false);
    NetKit::SetTimeSourceForTests(nullptr);
}

NetworkManager& NetworkFixture::MakeManager(bool loopback)
{
    auto manager = std::make_unique<NetworkManager>(kMemBaseObject, kCreateObjectDefault);
    if (loopback)
        manager->SetPeer(m_Network.CreatePeer());
    // The vector moves only the owning pointers when it grows, so references returned for earlier
    // managers stay valid.
    m_Managers.push_back(std::move(manager));
    UseManager(*m_Managers.back());
    return *m_Managers.back();
}

void NetworkFixture::UseManager(NetworkManager& manager)
{
    SetManagerPtrByIndex(kManagerIndexNetworkManager, &manager);
}

void NetworkFixture::PumpAll()
{
    for (auto& server : m_Servers)
        server->Pump();
    // Remembered because the loop overwrites the slot; restored at the end, so pumping does not
    // change which manager the test is using.
    NetworkManager* current = GetNetworkManagerPtr();
    for (auto& manager : m_Managers)
    {
        // Manager 14 reaches manager 13 through its slot.
        UseManager(*manager);
        manager->NetworkUpdate();
        // Ticks the master-server interface once per pump, while the manager that was current on
        // entry is in the slot. If the slot was empty on entry, it is not ticked.
        if (m_MasterServer != nullptr && manager.get() == current)
            m_MasterServer->NetworkUpdate();
    }
    if (current != nullptr)
        UseManager(*current);
}

MasterServerInterface& NetworkFixture::MakeMasterServerInterface()
{
    m_MasterServer = std::make_unique<MasterServerInterface>(kMemBaseObject, kCreateObjectDefault);
    m_MasterServer->SetQueryPeer(m_Network.CreatePeer());
    SetManagerPtrByIndex(kManagerIndexMasterServerInterface, m_MasterServer.get());
    return *m_MasterServer;
}

// The condition is tested before the first tick, so one that already holds returns without
// pumping. The fuse reads steady_clock, which keeps running even when the test clock stands still.
bool NetworkFixture::PumpUntil(const std::function<bool()>& done)
{
    const auto fuse = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > fuse)
            return false;
        PumpAll();
        NetKit::SleepMs(1);
    }
    return true;
}

// The new client is left in the slot; call UseManager to act as the server again. The loopback
// flag has to match the server's, or the two sit on different networks. A failed handshake is
// reported, but the unconnected client is still returned.
NetworkManager& NetworkFixture::ConnectClient(NetworkManager& server, bool loopback)
{
    NetworkManager& client = MakeManager(loopback);
    EXPECT_EQ(client.Connect("127.0.0.1", server.GetOwnPort(), ""), 0);
    EXPECT_TRUE(PumpUntil([&] { return client.IsClient(); }));
    return client;
}

NetworkView& NetworkFixture::MakeView(NetworkManager& manager, const char* name, int32_t mode)
{
    // The slot is set before the object is created so that the view registers with this manager,
    // and it stays set afterwards.
    UseManager(manager);
    GameObject* gameObject = CreateGameObject(name, 1, 0, "Transform", "NetworkView", nullptr);
    m_Objects.push_back(gameObject->GetInstanceID());
    auto* view = gameObject->QueryComponent<NetworkView>();
    view->SetObserved(&gameObject->GetTransform());
    view->SetStateSynchronization(mode);
    return *view;
}

std::vector<std::string> NetworkFixture::TakeLog()
{
    std::vector<std::string> log;
    log.swap(s_Log);
    return log;
}

size_t NetworkFixture::CountLines(const std::vector<std::string>& log, const std::string& text)
{
    size_t count = 0;
    // Adds 0 or 1 per line, so a line that contains the text twice counts once.
    for (const std::string& line : log)
        count += line.find(text) != std::string::npos;
    return count;
}

std::vector<RecordedNetworkMessage> NetworkFixture::TakeMessages()
{
    std::vector<RecordedNetworkMessage> messages;
    messages.swap(s_Messages);
    return messages;
}

// The game object ID is not compared, so one message delivered to two Transforms counts as two.
size_t NetworkFixture::CountEvents(const std::vector<RecordedNetworkMessage>& messages, const std::string& name,
                                   intptr_t parameter)
{
    size_t count = 0;
    for (const RecordedNetworkMessage& message : messages)
        count += message.name == name && message.parameter == parameter;
    return count;
}

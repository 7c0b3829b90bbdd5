#pragma once
// Network managers in one process: the engine's classes registered once (with a recorder of the
// connection messages on every Transform), managers over UDP or one loopback network, the log's
// lines, and pumping until a condition holds.

#include "Runtime/LegacyNetworking/MasterServerInterface.h"
#include "Runtime/LegacyNetworking/NetworkManager.h"
#include "Runtime/LegacyNetworking/NetworkView.h"
#include "Runtime/LegacyNetworking/tests/NetworkTestServers.h"

#include "Platform/NetworkingKit/LoopbackNetwork.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GameObject;
class Transform;

struct RecordedNetworkMessage
{
    std::string name;
    int32_t gameObjectID = 0;
    intptr_t parameter = 0;
};

// Registers the engine's classes and the message recorder, once per program (the tests' environment
// and the benchmark call it).
void EnsureNetworkTestClasses();

// The kit's clock in tests: milliseconds the test sets (UseNetworkTestClock installs it).
uint64_t& NetworkTestClockMs();
void UseNetworkTestClock(uint64_t startMs);

class NetworkFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A manager over UDP (loopback false) or over the fixture's loopback network; the slot of
    // manager 13 points at the newest one unless UseManager says otherwise.
    NetworkManager& MakeManager(bool loopback);
    static void UseManager(NetworkManager& manager);
    // Ticks every manager until `done` holds; false when the fuse blows (a hang, never the normal end).
    bool PumpUntil(const std::function<bool()>& done);
    void PumpAll();
    // A client of `server` that finished its handshake.
    NetworkManager& ConnectClient(NetworkManager& server, bool loopback);
    // The master-server interface in slot 14, its query peer on the loopback network; ticked after
    // the managers.
    MasterServerInterface& MakeMasterServerInterface();
    // A test server started on the loopback network and pumped with the managers.
    template <class Server> Server& MakeServer()
    {
        auto server = std::make_unique<Server>();
        EXPECT_TRUE(server->Start(m_Network.CreatePeer()));
        Server& made = *server;
        m_Servers.push_back(std::move(server));
        return made;
    }

    // An active game object with a Transform and a view observing it, registered with `manager`.
    NetworkView& MakeView(NetworkManager& manager, const char* name, int32_t mode);

    static std::vector<std::string> TakeLog();
    static size_t CountLines(const std::vector<std::string>& log, const std::string& text);
    static std::vector<RecordedNetworkMessage> TakeMessages();
    // Messages of that name and parameter.
    static size_t CountEvents(const std::vector<RecordedNetworkMessage>& messages, const std::string& name,
                              intptr_t parameter);

    NetKit::LoopbackNetwork m_Network;
    std::vector<std::unique_ptr<NetworkManager>> m_Managers;
    std::unique_ptr<MasterServerInterface> m_MasterServer;
    std::vector<std::unique_ptr<TestServer>> m_Servers;
    // Instance IDs of the game objects the test made; those still alive go at the end.
    std::vector<int32_t> m_Objects;
};

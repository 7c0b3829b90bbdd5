// NAT punch-through through our test facilitator, the connection tester's statuses, and a server
// behind our test proxy serving a relayed client, on the loopback network.
#include "Runtime/LegacyNetworking/tests/NetworkTestSupport.h"

#include "Runtime/LegacyNetworking/ConnectionTester.h"

#include "Platform/NetworkingKit/NatPunchthrough.h"
#include "Platform/NetworkingKit/Peer.h"

namespace
{
// File-level counters, because the hook is a plain function and cannot carry state of its own.
size_t s_ServerCalls = 0;
size_t s_ClientCalls = 0;
NetworkManager* s_CountedServer = nullptr;

// One hook serves all managers in the process, so the side is told from the manager the view is
// linked to. A call on any manager other than the counted server adds to the client's total.
void CountInvocation(GameObject&, const char*, NetKit::BitStream&, const NetKit::SystemAddress&, const NetworkViewID&,
                     uint64_t, NetworkView& view)
{
    if (view.GetLinkedManager() == s_CountedServer)
        ++s_ServerCalls;
    else
        ++s_ClientCalls;
}

// Builds a packet with a sender of the test's choosing, to be passed to ProcessPacket without a
// network. This is how a test can speak as the proxy or as a stranger.
NetKit::Packet PacketFrom(const NetKit::SystemAddress& sender, std::vector<uint8_t> bytes)
{
    NetKit::Packet packet;
    packet.systemAddress = sender;
    packet.data = std::move(bytes);
    return packet;
}

NetKit::SystemAddress Loopback(uint16_t port)
{
    NetKit::SystemAddress address;
    address.SetBinaryAddress("127.0.0.1");
    address.port = port;
    return address;
}
} // namespace

class NatProxyTest : public NetworkFixture
{
protected:
    void SetUp() override
    {
        NetworkFixture::SetUp();
        UseNetworkTestClock(50000);
        // The counters outlive a test, so each one starts them from zero.
        s_ServerCalls = s_ClientCalls = 0;
    }
    // Makes a new manager on each call. The debug level is raised because the tests follow much of
    // the progress through log lines.
    NetworkManager& Manager()
    {
        NetworkManager& manager = MakeManager(true);
        manager.SetDebugLevel(2);
        return manager;
    }
};

// Server and client know only the facilitator and a guid, not each other's address. The second
// half asks for a guid that nobody has.
TEST_F(NatProxyTest, AClientWithNatReachesTheServerThroughTheFacilitator)
{
    TestFacilitator& facilitator = MakeServer<TestFacilitator>();
    NetworkManager& server = Manager();
    // Set before the start, since starting with NAT enabled is what connects the server to the
    // facilitator.
    server.SetFacilitatorAddress(facilitator.GetAddress());
    ASSERT_TRUE(server.StartServer(0, 4, true));
    EXPECT_TRUE(server.GetNatEnabled());
    ASSERT_TRUE(PumpUntil([&] { return server.GetPeer().IsConnected(facilitator.GetAddress()); }));
    ASSERT_TRUE(PumpUntil([&] { return CountLines(TakeLog(), "Connected to facilitator at") == 1; }));

    NetworkManager& client = Manager();
    client.SetFacilitatorAddress(facilitator.GetAddress());
    // Returns 0 once the attempt is under way; whether it succeeds shows only when pumped.
    ASSERT_EQ(client.ConnectByGuid(server.GetPeer().GetGuid(), ""), 0);
    ASSERT_TRUE(PumpUntil([&] { return client.IsClient() && server.GetPlayerCount() == 1; }));
    const auto log = TakeLog();
    EXPECT_EQ(CountLines(log, "Doing NAT punch through to " + server.GetPeer().GetGuid().ToString()), 1u);
    EXPECT_EQ(CountLines(log, "Successfully performed NAT punchthrough to 127.0.0.1:" +
                                  std::to_string(server.GetOwnPort())),
              1u);
    EXPECT_EQ(CountLines(log, "Successfully accepted NAT punchthrough connection from"), 1u);
    // One request was enough, so the connection did not come from a repeated attempt.
    EXPECT_EQ(facilitator.GetPacketCount(NetKit::kIdNatOpenRequest), 1u);

    // An unknown GUID: the facilitator answers 69.
    NetworkManager& lost = Manager();
    MakeView(lost, "Listener", 0);
    lost.SetFacilitatorAddress(facilitator.GetAddress());
    TakeMessages();
    ASSERT_EQ(lost.ConnectByGuid(NetKit::PeerGuid{12345}, ""), 0);
    // The facilitator's answer 69 is passed on as the error code of the failure event.
    ASSERT_TRUE(PumpUntil([&] { return CountEvents(TakeMessages(), "OnFailedToConnect", 69) == 1; }));
    EXPECT_EQ(CountLines(TakeLog(), "NAT target 12345 not connected to NAT facilitator"), 1u);
}

// Part one feeds result packets by hand; part two runs the timeout of the internal connect and
// then a pong that completes it.
TEST_F(NatProxyTest, PunchThroughResultsAndTheInternalConnect)
{
    NetworkManager& manager = Manager();
    MakeView(manager, "Listener", 0);
    TakeMessages();
    const NetKit::SystemAddress sender = Loopback(4000);
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* text;
        int event; // 0: none
    };
    // For 73 the second byte picks the side: 1 is the initiating peer, which gets the failure
    // event, while 0 or no byte at all is the target, which only logs. For 71 the guid takes eight
    // bytes, and a cut one is malformed and sends no event.
    const Case cases[] = {
        {{73, 0}, "Receiving NAT punchthrough attempt from target", 0},
        {{73}, "Receiving NAT punchthrough attempt from target", 0},
        {{73, 1}, "Initiating NAT punchthrough attempt to target", 73},
        {{71, 7, 0, 0, 0, 0, 0, 0, 0}, "Connection to target 7 lost", 71},
        {{71, 7}, "Malformed message 71 from 127.0.0.1:4000", 0},
        {{74, 0}, "Successfully accepted NAT punchthrough connection from 127.0.0.1:4000", 0},
    };
    for (const Case& c : cases)
    {
        NetKit::Packet packet = PacketFrom(sender, c.bytes);
        manager.ProcessPacket(packet);
        EXPECT_EQ(CountLines(TakeLog(), c.text), 1u) << c.text;
        const auto messages = TakeMessages();
        // Event 0 demands no messages at all, not merely the absence of a failure.
        if (c.event != 0)
            EXPECT_EQ(CountEvents(messages, "OnFailedToConnect", c.event), 1u) << c.text;
        else
            EXPECT_TRUE(messages.empty()) << c.text;
    }

    // The internal connect: 6 seconds without a pong fail with -5.
    manager.SetInternalConnectPending();
    NetworkTestClockMs() += 5000;
    PumpAll();
    EXPECT_TRUE(manager.IsInternalConnectPending());
    // 5 seconds still leave it pending, and the sixth ends it, so the limit is reached at 6000 ms.
    NetworkTestClockMs() += 1000;
    PumpAll();
    EXPECT_FALSE(manager.IsInternalConnectPending());
    EXPECT_EQ(CountEvents(TakeMessages(), "OnFailedToConnect", -5), 1u);
    EXPECT_EQ(CountLines(TakeLog(), "Unable to connect internally to NAT target(s), no response."), 1u);

    // A pong while pending connects to its sender.
    NetworkManager& target = Manager();
    ASSERT_TRUE(target.StartServer(0, 2));
    // Making the target put another manager in use; the rest of the test is about the first one
    // again.
    UseManager(manager);
    manager.SetInternalConnectPending();
    // The pong's sender address is the only hint of where to connect, so it has to be the target's
    // real port.
    NetKit::Packet pong = PacketFrom(Loopback(target.GetOwnPort()), {28});
    manager.ProcessPacket(pong);
    EXPECT_FALSE(manager.IsInternalConnectPending());
    ASSERT_TRUE(PumpUntil([&] { return manager.IsClient(); }));
}

// Runs the tester once for each NAT type it can report, then the two outcomes of the port test,
// then the timeout.
TEST_F(NatProxyTest, TheTesterReportsEachStatus)
{
    TestConnectionTester& tester = MakeServer<TestConnectionTester>();
    struct Case
    {
        uint8_t type;
        int32_t status;
    };
    // Pairs of the type the tester answers and the status expected from it. Type 9 is not a known
    // one and gives -2, with a log line that the other types must not cause.
    const Case cases[] = {{0, 2}, {1, 7}, {2, 8}, {3, 5}, {4, 6}, {9, -2}};
    NetworkManager& manager = Manager();
    // The port test below asks about the manager's own port, so the server has to be running.
    ASSERT_TRUE(manager.StartServer(0, 2));
    manager.SetConnectionTesterAddress(tester.GetAddress());
    for (const Case& c : cases)
    {
        tester.natType = c.type;
        // Each test gets a fresh peer, because the previous one is shut down when its result is
        // in.
        manager.StartConnectionTest(1, m_Network.CreatePeer());
        // -1 means that the test is still running, which is why the waits below look for any other
        // value.
        EXPECT_EQ(manager.GetConnectionTesterStatus(), -1);
        ASSERT_TRUE(PumpUntil([&] { return manager.GetConnectionTesterStatus() != -1; })) << int(c.type);
        EXPECT_EQ(manager.GetConnectionTesterStatus(), c.status) << int(c.type);
        EXPECT_FALSE(manager.GetConnectionTester()->GetPeer().IsActive());
        EXPECT_EQ(CountLines(TakeLog(), "Connection Tester returned invalid NAT type."), c.status == -2 ? 1u : 0u);
    }

    // The external port test: 254 back, or the tester connecting in.
    manager.StartConnectionTest(2, m_Network.CreatePeer());
    ASSERT_TRUE(PumpUntil([&] { return manager.GetConnectionTesterStatus() != -1; }));
    // Status 3 is the result when the tester could not connect in; once connectIn is set, the same
    // test ends with 2.
    EXPECT_EQ(manager.GetConnectionTesterStatus(), 3);
    EXPECT_EQ(CountLines(TakeLog(), "Connection Tester requesting test on external IP and port " +
                                        std::to_string(manager.GetOwnPort())),
              1u);
    tester.connectIn = true;
    manager.StartConnectionTest(2, m_Network.CreatePeer());
    ASSERT_TRUE(PumpUntil([&] { return manager.GetConnectionTesterStatus() != -1; }));
    EXPECT_EQ(manager.GetConnectionTesterStatus(), 2);

    // No answer: after 61 seconds the test fails.
    tester.silent = true;
    manager.StartConnectionTest(1, m_Network.CreatePeer());
    // Pumping without moving the clock shows that it is elapsed time, not the number of updates,
    // that ends a test.
    for (int i = 0; i < 5; ++i)
        PumpAll();
    EXPECT_EQ(manager.GetConnectionTesterStatus(), -1);
    // At exactly 60 seconds the test is still waiting. One more second fails it with -2, the same
    // status as an invalid type but with a different log line.
    NetworkTestClockMs() += 60000;
    PumpAll();
    EXPECT_EQ(manager.GetConnectionTesterStatus(), -1);
    NetworkTestClockMs() += 1000;
    PumpAll();
    EXPECT_EQ(manager.GetConnectionTesterStatus(), -2);
    EXPECT_EQ(CountLines(TakeLog(), "Timeout during connection test"), 1u);
}

// Follows a relayed client through its whole stay: joining, a call in each direction, state
// updates and leaving, each checked against the proxy's packet counts.
TEST_F(NatProxyTest, AServerBehindTheProxyServesARelayedClient)
{
    s_CountedServer = nullptr;
    // The hook is static and shared by all managers, so it is removed again at the end of the
    // test.
    NetworkManager::SetRpcInvokedHook(&CountInvocation);
    TestProxy& proxy = MakeServer<TestProxy>();
    NetworkManager& server = Manager();
    s_CountedServer = &server;
    MakeView(server, "Listener", 0);
    TakeMessages();
    // The proxy has to be set before the start, because starting the server is what asks it for a
    // relay port.
    server.SetUseProxy(true);
    server.SetProxyAddress(proxy.GetAddress());
    ASSERT_TRUE(server.StartServer(0, 4));
    ASSERT_TRUE(PumpUntil([&] { return server.GetRelayPort() != 0; }));
    EXPECT_EQ(server.GetRelayPort(), 7000);
    // With a relay port granted the event carries -2; without one it carries -1.
    EXPECT_EQ(CountEvents(TakeMessages(), "OnServerInitialized", -2), 1u);
    EXPECT_EQ(CountLines(TakeLog(), "Successfully initialized relay service from proxy server. Using port 7000."), 1u);

    server.RegisterRpcName("Hit");
    MakeView(server, "Target", kNetworkSyncUnreliable).SetViewID(NetworkViewID::Scene(1, 0));

    NetworkManager& client = Manager();
    client.SetUseProxy(true);
    client.SetProxyAddress(proxy.GetAddress());
    client.RegisterRpcName("Hit");
    MakeView(client, "Target", kNetworkSyncUnreliable).SetViewID(NetworkViewID::Scene(1, 0));
    ASSERT_EQ(client.Connect("127.0.0.1", server.GetOwnPort(), ""), 0);
    ASSERT_TRUE(PumpUntil([&] { return client.IsClient(); }));
    ASSERT_EQ(server.GetPlayerCount(), 1);
    // The two sides see different things: the server lists the client under the client's own
    // address and marks it relayed, while the client takes the proxy for its server.
    EXPECT_TRUE(server.GetPlayers()[0].relayed);
    EXPECT_EQ(server.GetPlayers()[0].playerAddress, client.GetOwnAddress());
    EXPECT_EQ(client.GetServerAddress(), proxy.GetAddress());
    EXPECT_EQ(proxy.GetPacketCount(132), 1u);

    // The client's call reaches the server inside 135; the server's relay goes out as 134.
    NetKit::BitStream call;
    NetworkViewID::Scene(1, 0).WriteCompact(call);
    call.WriteBits(2, 3); // to all but the sender... mode 2: others
    call.Write<int32_t>(77);
    const uint64_t stamp = 1000;
    // Sent to the address the client has as its server, which is the proxy, so the call can arrive
    // only by being relayed.
    ASSERT_TRUE(client.GetPeer().Rpc("Hit", &call, NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                                     client.GetServerAddress(), false, &stamp));
    ASSERT_TRUE(PumpUntil([&] { return s_ServerCalls == 1; }));

    // Earlier traffic to the client may have used 134 too, so the check compares with the count
    // before the call.
    const size_t relayedBefore = proxy.GetPacketCount(134);
    NetKit::BitStream toClient;
    NetworkViewID::Scene(1, 0).WriteCompact(toClient);
    toClient.WriteBits(0, 3);
    toClient.Write<int32_t>(5);
    server.RelayRpcToPlayer("Hit", toClient, client.GetPlayerID());
    ASSERT_TRUE(PumpUntil([&] { return s_ClientCalls == 1; }));
    EXPECT_EQ(proxy.GetPacketCount(134), relayedBefore + 1);

    // States to the relayed client go through the proxy too.
    const size_t beforeStates = proxy.GetPacketCount(134);
    // A second of clock time makes the next state update due.
    NetworkTestClockMs() += 1000;
    PumpAll();
    ASSERT_TRUE(PumpUntil([&] { return proxy.GetPacketCount(134) > beforeStates; }));
    PumpAll();
    // States arrive from the proxy's address, and the client has to accept that as coming from its
    // server.
    EXPECT_EQ(CountLines(TakeLog(), "State update was received from someone else"), 0u);

    // The client leaving reaches the server through the proxy.
    client.Disconnect(0, true);
    ASSERT_TRUE(PumpUntil([&] { return server.GetPlayerCount() == 0; }));
    EXPECT_GE(CountLines(TakeLog(), "A proxied client has disconnected from this server. Player ID 1"), 1u);
    NetworkManager::SetRpcInvokedHook(nullptr);
}

// Covers a proxy that grants no port, then checks the sender: the same bytes are refused from a
// stranger and accepted from the proxy.
TEST_F(NatProxyTest, ARelayPortOfZeroKeepsTheServerConnectedAndStrangersCannotSpeakAsTheProxy)
{
    TestProxy& proxy = MakeServer<TestProxy>();
    proxy.relayPort = 0;
    NetworkManager& server = Manager();
    MakeView(server, "Listener", 0);
    TakeMessages();
    server.SetUseProxy(true);
    server.SetProxyAddress(proxy.GetAddress());
    ASSERT_TRUE(server.StartServer(0, 4));
    ASSERT_TRUE(PumpUntil([&] { return CountEvents(TakeMessages(), "OnServerInitialized", -1) == 1; }));
    EXPECT_EQ(server.GetRelayPort(), 0);
    // Without a port the server has nothing to offer through the relay, yet the connection to the
    // proxy is kept.
    EXPECT_TRUE(server.GetPeer().IsConnected(proxy.GetAddress()));
    TakeLog();

    // A 131 inside a 135 from someone who is not the proxy makes no player.
    NetKit::BitStream inbound;
    inbound.Write<uint8_t>(135);
    NetKit::Peer::WriteAddress(inbound, Loopback(5555));
    // From here on the bytes are the inner packet, a client's request to join.
    inbound.Write<uint8_t>(131);
    inbound.Write<int32_t>(1);
    inbound.Write<int32_t>(1);
    std::vector<uint8_t> bytes(inbound.GetData(), inbound.GetData() + inbound.GetNumberOfBytesUsed());
    NetKit::Packet stranger = PacketFrom(Loopback(6000), bytes);
    server.ProcessPacket(stranger);
    EXPECT_EQ(server.GetPlayerCount(), 0);
    EXPECT_EQ(CountLines(TakeLog(), "Unhandled message 135 from 127.0.0.1:6000"), 1u);
    // A well-formed 136 offering port 7000. Accepting it would let any sender set the relay port,
    // so the port has to stay 0.
    NetKit::Packet strangerInit = PacketFrom(Loopback(6000), {136, 1, 0, 0, 0, 0x58, 0x1B});
    server.ProcessPacket(strangerInit);
    EXPECT_EQ(server.GetRelayPort(), 0);
    EXPECT_EQ(CountLines(TakeLog(), "Unhandled message 136 from 127.0.0.1:6000"), 1u);

    // The same from the proxy makes a relayed entry; an unknown inner message is reported.
    NetKit::Packet fromProxy = PacketFrom(proxy.GetAddress(), bytes);
    server.ProcessPacket(fromProxy);
    ASSERT_EQ(server.GetPlayerCount(), 1);
    EXPECT_TRUE(server.GetPlayers()[0].relayed);
    // One byte for type 135 and six for the address put the type of the inner packet at index 7.
    bytes[7] = 99;
    NetKit::Packet unknown = PacketFrom(proxy.GetAddress(), bytes);
    server.ProcessPacket(unknown);
    // The log names the relayed sender, port 5555, and not the proxy that delivered the packet.
    EXPECT_EQ(CountLines(TakeLog(), "Unhandled relayed message 99 from 127.0.0.1:5555"), 1u);

    // Without use proxy the proxy is not heard either.
    server.SetUseProxy(false);
    // The sender is still the configured proxy, so it is the switch alone that makes the server
    // refuse the packet.
    server.ProcessPacket(fromProxy);
    EXPECT_EQ(CountLines(TakeLog(), "Unhandled message 135 from"), 1u);
}

// The attempt to reach the proxy starts normally although nothing listens on port 1.
TEST_F(NatProxyTest, AClientConnectingThroughAnUnreachableProxyFails)
{
    NetworkManager& client = Manager();
    client.SetUseProxy(true);
    NetKit::SystemAddress nowhere;
    nowhere.SetBinaryAddress("127.0.0.1");
    nowhere.port = 1;
    client.SetProxyAddress(nowhere);
    // The loopback network refuses nothing at once: the attempt fails later, as over UDP.
    EXPECT_EQ(client.Connect("127.0.0.1", 7777, "secret"), 0);
    EXPECT_EQ(CountLines(TakeLog(), "Sent connect request to proxy at 127.0.0.1:1"), 1u);
    // Until the proxy answers, the server address is still the one passed to Connect. It becomes
    // the proxy's only once the relayed connection stands.
    EXPECT_EQ(client.GetServerAddress().port, 7777);
}

// Here the proxy's address is known but its use is not enabled.
TEST_F(NatProxyTest, AServerWithoutUseProxyRefusesToInitialiseWithTheProxy)
{
    TestProxy& proxy = MakeServer<TestProxy>();
    NetworkManager& server = Manager();
    server.SetProxyAddress(proxy.GetAddress());
    ASSERT_TRUE(server.StartServer(0, 4));
    // Connects through the peer directly, because the manager would not contact the proxy by
    // itself in this state.
    ASSERT_TRUE(server.GetPeer().Connect("127.0.0.1", proxy.GetPort(), nullptr, 0));
    ASSERT_TRUE(PumpUntil([&] { return CountLines(TakeLog(), "Connected to proxy server but proxy support not enabled.") == 1; }));
    // One more round, so that a late request to the proxy would still be counted below.
    PumpAll();
    EXPECT_EQ(proxy.GetPacketCount(136), 0u);
}

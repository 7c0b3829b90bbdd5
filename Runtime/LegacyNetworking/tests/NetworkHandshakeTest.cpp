// Sessions over UDP on 127.0.0.1: the client-init handshake, the player table and the messages
// scripts receive.
#include "Runtime/LegacyNetworking/tests/NetworkTestSupport.h"

#include "Platform/NetworkingKit/Peer.h"

using NetworkHandshakeTest = NetworkFixture;

namespace
{
// Exercises the session protocol at two levels. The handshake tests run real managers against each
// other and pump until a state is reached, then check players, view ID batches, script messages
// and log lines. The dispatch tests skip the connection and hand built packets straight to
// ProcessPacket, so their results are there as soon as the call returns. TakeLog and TakeMessages
// drain what was recorded, so where they are called decides which events a later count covers.
// CountMessages needs both name and parameter to match, which keeps apart, for example,
// OnPlayerConnected for players 1 and 2.
size_t CountMessages(const std::vector<RecordedNetworkMessage>& messages, const std::string& name,
                     intptr_t parameter)
{
    size_t count = 0;
    for (const RecordedNetworkMessage& message : messages)
        count += message.name == name && message.parameter == parameter;
    return count;
}
} // namespace

TEST_F(NetworkHandshakeTest, ClientsGetPlayerIDsAndInitIndicesAndAFreedIndexIsReused)
{
    NetworkManager& server = MakeManager(false);
    // Port 0 leaves the choice of port to the system, so parallel runs do not collide. The clients
    // need the real number from GetOwnPort.
    ASSERT_TRUE(server.StartServer(0, 8));
    ASSERT_NE(server.GetOwnPort(), 0);
    NetworkView& sceneView = MakeView(server, "Scene view", 1);
    sceneView.SetViewIDRaw(NetworkViewID::Scene(1, 0));
    // A listener game object, so the messages have a receiver.
    MakeView(server, "Listener", 0);
    TakeMessages();

    // These references are used long after further managers are made, so the fixture has to keep
    // existing managers at the same address.
    NetworkManager& first = ConnectClient(server, false);
    // Waiting before the second client connects fixes the order of arrival, on which the IDs,
    // indices and batches below depend.
    ASSERT_TRUE(PumpUntil([&] { return server.GetPlayerCount() == 1; }));
    NetworkManager& second = ConnectClient(server, false);
    ASSERT_TRUE(PumpUntil([&] { return server.GetPlayerCount() == 2; }));

    EXPECT_EQ(first.GetPlayerID(), 1);
    EXPECT_EQ(second.GetPlayerID(), 2);
    ASSERT_EQ(server.GetPlayers().size(), 2u);
    EXPECT_EQ(server.GetPlayers()[0].initIndex, 0);
    EXPECT_EQ(server.GetPlayers()[1].initIndex, 1);
    // (100 - 1) / 50 + 1 batches each.
    EXPECT_EQ(first.GetViewIDAllocator().GetOwnBatches(), (std::vector<uint32_t>{0, 1}));
    // Batches are handed out in sequence across clients: with integer division 99 / 50 + 1 is 2,
    // so the first client holds 0 and 1 and the second starts at 2.
    EXPECT_EQ(second.GetViewIDAllocator().GetOwnBatches(), (std::vector<uint32_t>{2, 3}));
    // A client lists just the server, as player 0.
    ASSERT_EQ(first.GetPlayers().size(), 1u);
    EXPECT_EQ(first.GetPlayers()[0].playerIndex, 0);
    EXPECT_EQ(first.GetPlayers()[0].playerAddress.port, server.GetOwnPort());

    auto messages = TakeMessages();
    // The message counts are lower bounds, because more than one game object may receive the same
    // message.
    EXPECT_GE(CountMessages(messages, "OnPlayerConnected", 1), 1u);
    EXPECT_GE(CountMessages(messages, "OnPlayerConnected", 2), 1u);
    EXPECT_GE(CountMessages(messages, "OnConnectedToServer", 0), 2u);

    first.Disconnect(200, true);
    // The server must have dropped the first player before the third connects, or init index 0
    // would still be taken.
    ASSERT_TRUE(PumpUntil([&] { return server.GetPlayerCount() == 1; }));
    messages = TakeMessages();
    EXPECT_GE(CountMessages(messages, "OnPlayerDisconnected", 1), 1u);
    EXPECT_GE(CountMessages(messages, "OnDisconnectedFromServer", 19), 1u);

    NetworkManager& third = ConnectClient(server, false);
    ASSERT_TRUE(PumpUntil([&] { return server.GetPlayerCount() == 2; }));
    // Player IDs keep counting up while init indices are recycled: the third client gets ID 3 but
    // index 0. It stands behind the second client in the list, so list position and init index
    // differ.
    EXPECT_EQ(third.GetPlayerID(), 3);
    EXPECT_EQ(server.GetPlayers()[1].initIndex, 0);

    // The server going away reaches its clients.
    TakeMessages();
    // The messages were drained first, so the 19 sent when the first client left does not count
    // towards the two expected here.
    server.Disconnect(200, true);
    ASSERT_TRUE(PumpUntil([&] { return !second.IsClient() && !third.IsClient(); }));
    EXPECT_GE(CountMessages(TakeMessages(), "OnDisconnectedFromServer", 19), 2u);
    EXPECT_GE(CountLines(TakeLog(), "The server has disconnected from the client. Most likely the server has shut down."),
              2u);
}

TEST_F(NetworkHandshakeTest, AWrongPasswordFailsToConnect)
{
    NetworkManager& server = MakeManager(false);
    ASSERT_TRUE(server.StartServer(0, 2));
    server.SetIncomingPassword("letmein");
    MakeView(server, "Listener", 0);
    NetworkManager& client = MakeManager(false);
    // A result of 0 means only that the attempt has begun. The password is judged by the server,
    // and the refusal arrives later, while pumping.
    ASSERT_EQ(client.Connect("127.0.0.1", server.GetOwnPort(), "guess"), 0);
    TakeMessages();
    ASSERT_TRUE(PumpUntil([&] {
        // Lines without the text are dropped on each poll, which is harmless as the search ends at
        // the first match.
        for (const auto& line : TakeLog())
            if (line.find("has refused our connection because we did not set the correct password") !=
                std::string::npos)
                return true;
        return false;
    }));
    EXPECT_FALSE(client.IsClient());
    EXPECT_EQ(server.GetPlayerCount(), 0);
    EXPECT_GE(CountMessages(TakeMessages(), "OnFailedToConnect", 23), 1u);
}

TEST_F(NetworkHandshakeTest, ARefusedConnectReportsAndAnswersMinus3)
{
    NetworkManager& client = MakeManager(false);
    // Unlike a wrong password, this fails inside the call itself, so no pumping is needed before
    // reading the log.
    EXPECT_EQ(client.Connect("not a host", 1, ""), -3);
    EXPECT_EQ(CountLines(TakeLog(), "Failed to connect. This is caused by an incorrect parameters, internal error or "
                                    "too many existing connections."),
              1u);
}

using NetworkDispatchTest = NetworkFixture;

TEST_F(NetworkDispatchTest, AClientClosesAnIncomingConnectionAndShortStampedPacketsAreUnhandled)
{
    NetworkManager& client = MakeManager(true);
    NetKit::Packet incoming;
    incoming.systemAddress.SetBinaryAddress("127.0.0.1");
    incoming.systemAddress.port = 999;
    incoming.data = {NetKit::kIdNewIncomingConnection};
    client.ProcessPacket(incoming);
    EXPECT_EQ(CountLines(TakeLog(), "New incoming connection but not a server."), 1u);

    NetKit::Packet stamped = incoming;
    // One identifier byte and eight stamp bytes leave no room for an inner identifier, so the
    // packet is reported under 27, its outer one. The tenth byte added below becomes the inner
    // identifier, and the report changes to 250.
    stamped.data = {NetKit::kIdTimestamp, 1, 2, 3, 4, 5, 6, 7, 8};
    client.ProcessPacket(stamped);
    EXPECT_EQ(CountLines(TakeLog(), "Unhandled message 27 from 127.0.0.1:999"), 1u);
    stamped.data.push_back(250);
    client.ProcessPacket(stamped);
    EXPECT_EQ(CountLines(TakeLog(), "Unhandled message 250 from 127.0.0.1:999"), 1u);
}

TEST_F(NetworkDispatchTest, ServerIgnoresARepeatedInitRequestAndUnknownDisconnects)
{
    NetworkManager& server = MakeManager(true);
    ASSERT_TRUE(server.StartServer(0, 4));
    NetKit::Packet request;
    request.systemAddress.SetBinaryAddress("127.0.0.1");
    request.systemAddress.port = 1234;
    request.data = {kMsgClientInitRequest, 1, 0, 0, 0};
    server.ProcessPacket(request);
    // The same address asks twice. The second request must not add a player, so the count stays at
    // 1.
    server.ProcessPacket(request);
    EXPECT_EQ(server.GetPlayerCount(), 1);
    EXPECT_EQ(CountLines(TakeLog(), "Ignored a repeated client init request from 127.0.0.1:1234"), 1u);

    NetKit::Packet shortRequest = request;
    // A new port makes this a different sender. With 1234 the request could be taken for a repeat
    // instead of being judged by its length: 3 bytes where the full request has 5.
    shortRequest.systemAddress.port = 1235;
    shortRequest.data = {kMsgClientInitRequest, 1, 0};
    server.ProcessPacket(shortRequest);
    EXPECT_EQ(server.GetPlayerCount(), 1);
    EXPECT_EQ(CountLines(TakeLog(), "Malformed message 131 from 127.0.0.1:1235"), 1u);

    NetKit::Packet gone = shortRequest;
    gone.data = {NetKit::kIdDisconnectionNotification};
    server.ProcessPacket(gone);
    EXPECT_EQ(CountLines(TakeLog(), "A client which was not in the connected player list disconnected. ???"), 1u);
    // Players are found by address and port together: port 1235 was unknown, while 1234 matches
    // the accepted request and empties the list.
    gone.systemAddress.port = 1234;
    server.ProcessPacket(gone);
    EXPECT_EQ(server.GetPlayerCount(), 0);
}

TEST_F(NetworkDispatchTest, AClientInitCutAfterItsBatchCountIsRefused)
{
    NetworkManager& client = MakeManager(true);
    NetKit::BitStream init;
    init.Write<uint8_t>(kMsgClientInit);
    init.Write<int32_t>(1);
    init.Write<int32_t>(0);
    init.Write<int32_t>(5);
    init.Write<uint32_t>(50);
    // Announces two batches, but the packet is taken before any follow, so it ends at byte 20.
    init.Write<uint32_t>(2);
    NetKit::Packet packet;
    packet.systemAddress.SetBinaryAddress("127.0.0.1");
    packet.systemAddress.port = 77;
    packet.data.assign(init.GetData(), init.GetData() + init.GetNumberOfBytesUsed());
    client.ProcessPacket(packet);
    EXPECT_EQ(CountLines(TakeLog(), "Malformed message 129 from 127.0.0.1:77"), 1u);
    EXPECT_FALSE(client.IsClient());
    // The ID 5 had already been readable, yet nothing of a refused packet may be kept.
    EXPECT_EQ(client.GetPlayerID(), -1);
    // A huge count allocates nothing.
    packet.data[17] = 0xFF;
    packet.data[18] = 0xFF;
    packet.data[19] = 0xFF;
    packet.data[20] = 0x7F;
    client.ProcessPacket(packet);
    EXPECT_EQ(CountLines(TakeLog(), "Malformed message 129"), 1u);
    // Whole, it is applied.
    init.Write<uint32_t>(6);
    init.Write<uint32_t>(7);
    packet.data.assign(init.GetData(), init.GetData() + init.GetNumberOfBytesUsed());
    client.ProcessPacket(packet);
    EXPECT_TRUE(client.IsClient());
    EXPECT_EQ(client.GetPlayerID(), 5);
    EXPECT_EQ(client.GetViewIDAllocator().GetOwnBatches(), (std::vector<uint32_t>{6, 7}));
}

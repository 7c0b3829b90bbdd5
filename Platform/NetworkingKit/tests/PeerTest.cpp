// Peers over UDP on 127.0.0.1 and over the loopback network: connection events, passwords, sends
// and RPCs. UDP tests wait for packets, with a generous fuse against a hang.
#include "Platform/NetworkingKit/LoopbackNetwork.h"
#include "Platform/NetworkingKit/Peer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace NetKit;

namespace
{
// A copy of what a test needs from a packet, valid after the packet is given back to its peer.
struct Received
{
    SystemAddress from;
    std::vector<uint8_t> data;
};

// Pumps both peers until `done` holds; false only when the fuse blows.
bool PumpUntil(std::vector<Peer*> peers, std::vector<Received>& into, Peer& watched,
               const std::function<bool()>& done)
{
    // The steady clock does not jump when the system time is changed, so the fuse lasts a real 60
    // seconds.
    const auto fuse = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > fuse)
            return false;
        // Every listed peer is received from, as both ends must make progress; packets of the
        // peers not watched are freed without a record.
        for (Peer* peer : peers)
            while (Packet* packet = peer->Receive())
            {
                if (peer == &watched)
                    into.push_back(Received{packet->systemAddress, packet->data});
                peer->DeallocatePacket(packet);
            }
        // UDP packets need real time to arrive, so each round yields for a moment instead of
        // spinning.
        SleepMs(1);
    }
    return true;
}

// Searches the whole list, so an old event still matches unless the caller clears the list first.
// Empty packets are skipped because they have no first byte to read.
bool HasIdentifier(const std::vector<Received>& packets, uint8_t identifier)
{
    for (const Received& packet : packets)
        if (!packet.data.empty() && packet.data[0] == identifier)
            return true;
    return false;
}

// One recorded call; `bits` holds whole bytes, of which only the first `bitCount` bits are
// payload.
struct RpcLog
{
    std::string name;
    std::vector<uint8_t> bits;
    uint32_t bitCount = 0;
    uint64_t stamp = 0;
};

// `context` is the pointer given to RegisterRpc, so this handler must be registered with a
// std::vector<RpcLog>.
void RecordRpc(RpcParameters* parameters)
{
    auto* log = static_cast<std::vector<RpcLog>*>(parameters->context);
    RpcLog entry;
    entry.name = parameters->functionName;
    // Rounds the bit count up to whole bytes: 34 bits give (34 + 7) / 8 = 5 bytes. Copying them
    // keeps the log independent of the input buffer.
    entry.bits.assign(parameters->input, parameters->input + (parameters->numberOfBitsOfData + 7) / 8);
    entry.bitCount = parameters->numberOfBitsOfData;
    entry.stamp = parameters->remoteTimestamp;
    log->push_back(entry);
}
} // namespace

// Runs the same tests over both transports: true takes peers from the loopback network, false real
// UDP ones.
class PeerBackendTest : public ::testing::TestWithParam<bool>
{
protected:
    std::unique_ptr<Peer> Make() { return GetParam() ? m_Network.CreatePeer() : CreateUdpPeer(); }
    // As a fixture member it outlives the peers, which are locals of the test body.
    LoopbackNetwork m_Network;
};

TEST_P(PeerBackendTest, ConnectSendRpcAndDisconnect)
{
    auto server = Make();
    auto client = Make();
    ASSERT_TRUE(server->Startup(4, 0, 0));
    ASSERT_TRUE(client->Startup(1, 0, 0));
    // The port is read back after Startup, since the client must be given the one really in use.
    const uint16_t port = server->GetInternalID().port;
    ASSERT_NE(port, 0);
    server->SetIncomingPassword("pw", 2);
    std::vector<RpcLog> rpcs;
    server->RegisterRpc("Hello", &RecordRpc, &rpcs);

    ASSERT_TRUE(client->Connect("127.0.0.1", port, "pw", 2));
    std::vector<Received> atServer, atClient;
    ASSERT_TRUE(PumpUntil({server.get(), client.get()}, atClient, *client,
                          [&] { return HasIdentifier(atClient, kIdConnectionRequestAccepted); }));
    EXPECT_EQ(client->NumberOfConnections(), 1);
    // The address the client's packets carry is the target for the sends, the call and the closing
    // below.
    const SystemAddress serverAddress = atClient.back().from;
    EXPECT_EQ(serverAddress.port, port);

    BitStream parameters;
    parameters.Write<int32_t>(42);
    // Two bits after the 32 make 34, a count that is no multiple of eight, so a payload rounded to
    // bytes on the way would be noticed.
    parameters.WriteBits(3, 2);
    const uint64_t stamp = 123456789012ull;
    ASSERT_TRUE(client->Rpc("Hello", &parameters, kHighPriority, kReliableOrdered, 0, serverAddress, false, &stamp));
    BitStream plain;
    plain.Write<uint8_t>(200);
    ASSERT_TRUE(client->Send(plain, kHighPriority, kReliableOrdered, 0, serverAddress, false));

    atServer.clear();
    ASSERT_TRUE(PumpUntil({client.get(), server.get()}, atServer, *server, [&] { return atServer.size() >= 2; }));
    // Finds the call among the two packets by its identifier; 1 - rpcIndex is then the other one.
    // If neither is a call, the next assertion stops the test.
    size_t rpcIndex = atServer[0].data[0] == kIdRpc ? 0 : 1;
    ASSERT_EQ(atServer[rpcIndex].data[0], kIdRpc);
    EXPECT_EQ(atServer[1 - rpcIndex].data, std::vector<uint8_t>{200});
    // Receiving does not run the handler: the packet comes out like any other, and this call
    // passes it to RecordRpc. A null result means success.
    EXPECT_EQ(server->HandleRpcPacket(atServer[rpcIndex].data.data(), uint32_t(atServer[rpcIndex].data.size()),
                                      atServer[rpcIndex].from),
              nullptr);
    ASSERT_EQ(rpcs.size(), 1u);
    EXPECT_EQ(rpcs[0].name, "Hello");
    EXPECT_EQ(rpcs[0].bitCount, 34u);
    EXPECT_EQ(rpcs[0].stamp, stamp);
    // The integer travels low byte first, so 42 is in the first byte.
    EXPECT_EQ(rpcs[0].bits[0], 42);

    // Copied before the list that holds it is cleared.
    const SystemAddress clientAddress = atServer[rpcIndex].from;
    client->CloseConnection(serverAddress, true);
    atServer.clear();
    ASSERT_TRUE(PumpUntil({client.get(), server.get()}, atServer, *server,
                          [&] { return HasIdentifier(atServer, kIdDisconnectionNotification); }));
    EXPECT_EQ(atServer.back().from, clientAddress);
    EXPECT_EQ(server->NumberOfConnections(), 0);
}

TEST_P(PeerBackendTest, AWrongPasswordIsRefusedWith23)
{
    auto server = Make();
    auto client = Make();
    ASSERT_TRUE(server->Startup(4, 0, 0));
    ASSERT_TRUE(client->Startup(1, 0, 0));
    server->SetIncomingPassword("secret", 6);
    // Connect succeeds even with a wrong password, as it only starts the attempt; the refusal
    // arrives later as a packet.
    ASSERT_TRUE(client->Connect("127.0.0.1", server->GetInternalID().port, "nope", 4));
    std::vector<Received> atClient;
    ASSERT_TRUE(PumpUntil({server.get(), client.get()}, atClient, *client,
                          [&] { return HasIdentifier(atClient, kIdInvalidPassword); }));
    EXPECT_FALSE(HasIdentifier(atClient, kIdConnectionRequestAccepted));
    EXPECT_EQ(server->NumberOfConnections(), 0);
    int32_t length = 0;
    // With a null buffer only the length is asked for: 6, for "secret".
    server->GetIncomingPassword(nullptr, &length);
    EXPECT_EQ(length, 6);
}

TEST_P(PeerBackendTest, AFullPeerRefusesWith18)
{
    auto server = Make();
    auto first = Make();
    auto second = Make();
    // One connection is all this server takes, so the first client uses it up.
    ASSERT_TRUE(server->Startup(1, 0, 0));
    ASSERT_TRUE(first->Startup(1, 0, 0));
    ASSERT_TRUE(second->Startup(1, 0, 0));
    const uint16_t port = server->GetInternalID().port;
    ASSERT_TRUE(first->Connect("127.0.0.1", port, nullptr, 0));
    std::vector<Received> atFirst, atSecond;
    // The first client must be accepted before the second one tries, or either could win the
    // single place.
    ASSERT_TRUE(PumpUntil({server.get(), first.get()}, atFirst, *first,
                          [&] { return HasIdentifier(atFirst, kIdConnectionRequestAccepted); }));
    ASSERT_TRUE(second->Connect("127.0.0.1", port, nullptr, 0));
    // The first client stays in the pump so that it keeps its connection going while the second is
    // turned away.
    ASSERT_TRUE(PumpUntil({server.get(), first.get(), second.get()}, atSecond, *second,
                          [&] { return HasIdentifier(atSecond, kIdNoFreeIncomingConnections); }));
}

// Every TEST_P above runs once per value, and the lambda gives the suffix, as in
// ConnectSendRpcAndDisconnect/Udp.
INSTANTIATE_TEST_SUITE_P(Backends, PeerBackendTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Loopback" : "Udp"; });

TEST(PeerTest, RpcPacketsThatLieAboutTheirSizeAreRefused)
{
    LoopbackNetwork network;
    auto peer = network.CreatePeer();
    std::vector<RpcLog> rpcs;
    peer->RegisterRpc("A", &RecordRpc, &rpcs);
    // Built by hand to have known offsets: the identifier at 0, a byte at 1, eight bytes at 2, the
    // name's length at 10, the name at 11, the bit count at 12 and the payload at 16, 18 bytes in
    // all.
    BitStream good;
    good.Write<uint8_t>(kIdRpc);
    good.Write<uint8_t>(0);
    good.Write<uint64_t>(0);
    good.Write<uint8_t>(1);
    good.Write<uint8_t>('A');
    good.Write<uint32_t>(16);
    good.Write<uint16_t>(7);
    const std::vector<uint8_t> bytes(good.GetData(), good.GetData() + good.GetNumberOfBytesUsed());
    // Tries every length from 0 to 17. At 16 and 17 the fields are whole, but the 16 bits promised
    // are not all there.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_NE(peer->HandleRpcPacket(bytes.data(), uint32_t(cut), SystemAddress{}), nullptr) << cut;
    // A refusal must come before the handler is called, not after.
    EXPECT_TRUE(rpcs.empty());
    EXPECT_EQ(peer->HandleRpcPacket(bytes.data(), uint32_t(bytes.size()), SystemAddress{}), nullptr);
    EXPECT_EQ(rpcs.size(), 1u);
    std::vector<uint8_t> unknown = bytes;
    // Offset 11 is the one letter of the name, and no handler is registered as "B".
    unknown[11] = 'B';
    EXPECT_NE(peer->HandleRpcPacket(unknown.data(), uint32_t(unknown.size()), SystemAddress{}), nullptr);
}

TEST(PeerTest, AddressesTravelAsTheComplementAndThePort)
{
    SystemAddress address;
    ASSERT_TRUE(address.SetBinaryAddress("127.0.0.1"));
    address.port = 5000;
    BitStream stream;
    Peer::WriteAddress(stream, address);
    // 32 bits of address and 16 of port.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 48u);
    // 127 is 0x7F, whose complement is 0x80. The cast is needed because ~ works on int and would
    // give -128.
    EXPECT_EQ(stream.GetData()[0], uint8_t(~0x7F));
    SystemAddress back;
    ASSERT_TRUE(Peer::ReadAddress(stream, back));
    EXPECT_EQ(back, address);
    EXPECT_EQ(address.ToString(), "127.0.0.1:5000");
    EXPECT_FALSE(back.SetBinaryAddress("not an address"));
}

TEST(PeerTest, ABurstOfLargeLoopbackFramesLeavesAtMostTheCapHeld)
{
    LoopbackNetwork network;
    auto server = network.CreatePeer();
    auto client = network.CreatePeer();
    ASSERT_TRUE(server->Startup(1, 0, 0));
    ASSERT_TRUE(client->Startup(1, 0, 0));
    ASSERT_TRUE(client->Connect("127.0.0.1", server->GetInternalID().port, nullptr, 0));
    std::vector<Received> atServer, atClient;
    ASSERT_TRUE(PumpUntil({server.get(), client.get()}, atClient, *client,
                          [&] { return HasIdentifier(atClient, kIdConnectionRequestAccepted); }));
    const SystemAddress serverAddress = atClient.back().from;

    // 400 frames of 60 KB (about 24 MB) sent before the server pumps any of them.
    constexpr size_t kFrames = 400;
    // One identifier byte and 61440 more, so each frame carries 61441 bytes.
    BitStream large;
    large.Write<uint8_t>(200);
    for (size_t i = 0; i < 60 * 1024; ++i)
        large.Write<uint8_t>(uint8_t(i));
    // Nothing is received in between, so all the frames are in flight at once and come free only
    // when the server drains them.
    for (size_t i = 0; i < kFrames; ++i)
        ASSERT_TRUE(client->Send(large, kHighPriority, kReliableOrdered, 0, serverAddress, false));
    ASSERT_TRUE(PumpUntil({client.get(), server.get()}, atServer, *server, [&] { return atServer.size() >= kFrames; }));
    EXPECT_EQ(atServer.back().data.size(), large.GetNumberOfBytesUsed());
    // Something must have been kept for reuse; a network that keeps nothing would meet the cap
    // without testing it.
    EXPECT_GT(network.GetSpareFrameBytes(), 0u);
    EXPECT_LE(network.GetSpareFrameBytes(), LoopbackNetwork::kMaxSpareFrameBytes);

    // Small frames after the burst reuse what was kept: the figure never rises past the cap.
    BitStream small;
    small.Write<uint8_t>(201);
    // Without this the 400 frames already listed would satisfy the wait for 100 at once.
    atServer.clear();
    for (size_t i = 0; i < 100; ++i)
        ASSERT_TRUE(client->Send(small, kHighPriority, kReliableOrdered, 0, serverAddress, false));
    ASSERT_TRUE(PumpUntil({client.get(), server.get()}, atServer, *server, [&] { return atServer.size() >= 100; }));
    EXPECT_LE(network.GetSpareFrameBytes(), LoopbackNetwork::kMaxSpareFrameBytes);
}

// Cut and mutated packets of every kind the dispatcher reads, fed to a server and to a client on
// the loopback network: nothing reads past a packet (the sanitizers watch) and nothing crashes.
#include "Runtime/LegacyNetworking/tests/NetworkTestSupport.h"

#include "Platform/NetworkingKit/Peer.h"

#include <cstring>
#include <random>

namespace
{
// Feeds damaged packets to a connected server and client. Seeds builds well-formed packets,
// RpcPacket wraps parameters for the RPC ones, and this helper copies a stream's bytes, with a
// partly filled last byte counted as a whole one. Each round copies a seed, damages it in one of
// three ways and passes it to one of the two managers. Both live through the entire loop, so a
// round meets whatever state earlier rounds left behind.
std::vector<uint8_t> Bytes(const NetKit::BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// The name goes out with a one-byte length and no terminator, so it may be at most 255 characters.
// The parameter length is in bits while the data is padded to whole bytes. A call of "Hit" without
// parameters takes 18 bytes: 1 + 1 + 8 + 1 + 3 + 4.
std::vector<uint8_t> RpcPacket(const char* name, const NetKit::BitStream& parameters)
{
    NetKit::BitStream packet;
    packet.Write<uint8_t>(NetKit::kIdRpc);
    packet.Write<uint8_t>(1);
    packet.Write<uint64_t>(1000);
    packet.Write<uint8_t>(uint8_t(std::strlen(name)));
    packet.WriteBytes(name, std::strlen(name));
    packet.Write<uint32_t>(uint32_t(parameters.GetNumberOfBitsUsed()));
    packet.WriteBytes(parameters.GetData(), parameters.GetNumberOfBytesUsed());
    return Bytes(packet);
}

// Seeds start out valid because random bytes would mostly fail at the identifier; small damage
// gets further into the parsers. One stream is reused, which works because Bytes has copied its
// content before Reset.
std::vector<std::vector<uint8_t>> Seeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    NetKit::BitStream s;
    s.Write<uint8_t>(kMsgClientInitRequest);
    s.Write<int32_t>(1);
    seeds.push_back(Bytes(s));
    s.Reset();
    s.Write<uint8_t>(kMsgClientInit);
    for (int32_t value : {1, 0, 3})
        s.Write<int32_t>(value);
    s.Write<uint32_t>(50);
    // The count has to agree with the two batch numbers written after it for the undamaged packet
    // to be complete.
    s.Write<uint32_t>(2);
    s.Write<uint32_t>(4);
    s.Write<uint32_t>(5);
    seeds.push_back(Bytes(s));
    s.Reset();
    s.Write<uint8_t>(kMsgRemoveRpcs);
    s.Write<int32_t>(-1);
    NetworkViewID::Scene(1, 0).WriteCompact(s);
    s.Write<uint32_t>(~0u);
    seeds.push_back(Bytes(s));
    for (uint8_t identifier : {kMsgStateUpdate, kMsgInitialState})
    {
        s.Reset();
        s.Write<uint8_t>(NetKit::kIdTimestamp);
        s.Write<uint64_t>(5);
        s.Write<uint8_t>(identifier);
        NetworkViewID::Scene(1, 0).WriteCompact(s);
        for (int i = 0; i < 10; ++i)
        {
            // A single bit before each float shifts the following data off byte boundaries, so
            // unaligned reads are covered too.
            s.WriteBit(true);
            s.Write<float>(float(i));
        }
        seeds.push_back(Bytes(s));
    }
    NetKit::BitStream call;
    NetworkViewID::Scene(1, 0).WriteCompact(call);
    call.WriteBits(6, 3);
    call.Write<int32_t>(3);
    seeds.push_back(RpcPacket("Hit", call));
    call.Reset();
    NetworkViewID::Scene(1, 0).WriteCompact(call);
    call.WriteBits(3, 3);
    // This extra bit is what sets the second "Hit" call apart, and it moves the integer one bit
    // further.
    call.WriteBit(true);
    call.Write<int32_t>(1);
    seeds.push_back(RpcPacket("Hit", call));
    call.Reset();
    // Same field order as a real instantiate call. The test registers no prefab, so an undamaged
    // one stops at the asset lookup.
    call.Write<int32_t>(0);
    for (uint32_t word : {1u, 2u, 3u, 4u})
        call.Write<uint32_t>(word);
    call.Write<int8_t>(-1);
    for (int i = 0; i < 7; ++i)
        call.Write<float>(0.5f);
    call.Write<int32_t>(3);
    for (uint32_t id : {1u, 2u, 3u})
        NetworkViewID::Allocated(id).WriteCompact(call);
    seeds.push_back(RpcPacket("__RPCNetworkInstantiate", call));
    call.Reset();
    NetworkViewID::Allocated(2).WriteCompact(call);
    seeds.push_back(RpcPacket("__RPCNetworkDestroy", call));
    call.Reset();
    call.Write<uint32_t>(9);
    seeds.push_back(RpcPacket("__RPCReceiveViewIDBatch", call));
    // A call without parameters, so its bit count is 0 and nothing follows.
    seeds.push_back(RpcPacket("__RPCRequestViewIDBatch", NetKit::BitStream()));
    return seeds;
}
} // namespace

using NetworkPacketFuzzTest = NetworkFixture;

TEST_F(NetworkPacketFuzzTest, CutAndMutatedPacketsAreRefusedOrHandledWithoutReadingPastTheirEnd)
{
    NetworkManager& server = MakeManager(true);
    ASSERT_TRUE(server.StartServer(0, 8));
    server.RegisterRpcName("Hit");
    NetworkView& serverView = MakeView(server, "Target", kNetworkSyncReliableDeltaCompressed);
    // Scene ID 1 is the one the seeds address. Both managers need a view with it and the name
    // "Hit", or those packets would end at the lookup.
    serverView.SetViewID(NetworkViewID::Scene(1, 0));
    NetworkManager& client = ConnectClient(server, true);
    client.RegisterRpcName("Hit");
    NetworkView& clientView = MakeView(client, "Target", kNetworkSyncReliableDeltaCompressed);
    clientView.SetViewID(NetworkViewID::Scene(1, 0));
    // Read before the loop, because a damaged packet can empty the player list. at() throws if the
    // client is not listed yet.
    const NetKit::SystemAddress clientAddress = server.GetPlayers().at(0).playerAddress;
    const NetKit::SystemAddress serverAddress = client.GetServerAddress();

    // A fixed start value and plain remainders, without library distributions, give the same
    // packets on every run, so a failure can be repeated.
    std::mt19937 random(163);
    const auto seeds = Seeds();
    for (int round = 0; round < 3000; ++round)
    {
        std::vector<uint8_t> bytes = seeds[size_t(random()) % seeds.size()];
        switch (random() % 3)
        {
        case 0:
            // The + 1 allows the full length as well as none: a 5-byte seed is cut to 0 to 5
            // bytes.
            bytes.resize(size_t(random()) % (bytes.size() + 1));
            break;
        case 1:
            // One to four single-bit flips. The same bit can be hit twice, which undoes the
            // change.
            for (int flips = 1 + int(random() % 4); flips > 0 && !bytes.empty(); --flips)
                bytes[size_t(random()) % bytes.size()] ^= uint8_t(1u << (random() % 8));
            break;
        default:
            if (!bytes.empty())
                bytes[size_t(random()) % bytes.size()] = uint8_t(random());
            break;
        }
        NetKit::Packet packet;
        packet.data = bytes;
        // The client's only peer is the server; the server hears from its client.
        packet.systemAddress = round % 2 == 0 ? clientAddress : serverAddress;
        // A mutated disconnect may end the session: the handlers of a disconnected peer read too.
        (round % 2 == 0 ? server : client).ProcessPacket(packet);
    }
    TakeLog();
    // There are no result checks: the test passes by getting through all 3000 rounds.
    SUCCEED();
}

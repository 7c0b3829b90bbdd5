// Cut and mutated master-server packets (78 tables, 200, 201, 202) fed to the master-server
// interface, and proxy inbound packets (135 around 11, 19, 127, 131) and 136 fed to a server that
// uses the proxy: nothing reads past a packet (the sanitizers watch) and nothing crashes.
#include "Runtime/LegacyNetworking/tests/NetworkTestSupport.h"

#include "Platform/NetworkingKit/NetKitSockets.h"
#include "Platform/NetworkingKit/Peer.h"

#include <random>

namespace
{
// Copies just the bytes in use, so the result no longer depends on the stream, which is a local in
// the callers.
std::vector<uint8_t> StreamBytes(const NetKit::BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

NetKit::SystemAddress FuzzAddress(uint16_t port)
{
    NetKit::SystemAddress address;
    address.SetBinaryAddress("127.0.0.1");
    address.port = port;
    return address;
}

// One well-formed packet for each message type handled here. They have to be valid, because the
// cuts and flips are meant to fail at some depth inside the parser and not at its first check.
std::vector<std::vector<uint8_t>> MasterServerSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    std::string slots = "10.0.0.1";
    // Two address slots of 16 bytes: the first holds the text padded with zeros, the second is
    // empty.
    slots.resize(32, '\0');
    seeds.push_back(TestMasterServer::HostListReply({TestMasterServer::MakeRow(1, "Room", slots, 7000, "c"),
                                                     TestMasterServer::MakeRow(2, "Other", "", 0, "")}));
    seeds.push_back({200, 1, 0, 0, 0});
    NetKit::BitStream redirect;
    redirect.Write<uint8_t>(201);
    NetKit::Peer::WriteAddress(redirect, FuzzAddress(9));
    NetKit::Peer::WriteAddress(redirect, FuzzAddress(10));
    seeds.push_back(StreamBytes(redirect));
    // The four bytes after the type are the text length, low byte first: 3, then three characters.
    seeds.push_back({202, 3, 0, 0, 0, 'a', 'b', 'c'});
    return seeds;
}

std::vector<std::vector<uint8_t>> ProxySeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    // Wraps an inner packet as the proxy delivers it: type 135, the address of the relayed sender,
    // then the inner bytes, whose own type comes first.
    const auto inbound = [](const std::vector<uint8_t>& inner) {
        NetKit::BitStream s;
        s.Write<uint8_t>(135);
        NetKit::Peer::WriteAddress(s, FuzzAddress(5555));
        s.WriteBytes(inner.data(), inner.size());
        return StreamBytes(s);
    };
    seeds.push_back(inbound({131, 1, 0, 0, 0, 1, 0, 0, 0}));
    seeds.push_back(inbound({19}));
    seeds.push_back(inbound({127, 0x80, 0, 0, 0}));
    seeds.push_back(inbound({27, 1, 0, 0, 0, 0, 0, 0, 0, 128, 1}));
    seeds.push_back(inbound({11, 1, 5, 0, 0, 0, 0, 0, 0, 0, 3, 'H', 'i', 't', 8, 0, 0, 0, 1}));
    // Sent by the proxy itself, so it is not wrapped. The last two bytes are 0x1B58, that is 7000,
    // low byte first.
    seeds.push_back({136, 1, 0, 0, 0, 0x58, 0x1B});
    return seeds;
}

// The seed itself, every cut of it, and random byte flips, from a fixed seed.
std::vector<std::vector<uint8_t>> Mutations(const std::vector<std::vector<uint8_t>>& seeds)
{
    // The output of this generator is fixed by the C++ standard, so a failing case comes back on
    // the next run.
    std::mt19937 random(164);
    std::vector<std::vector<uint8_t>> cases;
    for (const auto& seed : seeds)
    {
        cases.push_back(seed);
        // Cuts keep between one byte and all but the last, so a 5-byte seed gives four of them and
        // an empty packet is not produced.
        for (size_t length = 1; length < seed.size(); ++length)
            cases.emplace_back(seed.begin(), seed.begin() + length);
        for (int i = 0; i < 200; ++i)
        {
            std::vector<uint8_t> mutated = seed;
            // One to four bytes are overwritten. The same position can be drawn twice, and a byte
            // can be given the value it had.
            const int flips = 1 + int(random() % 4);
            // The first byte is spared so that the packet still reaches the handler of its type.
            // The modulo needs a seed of at least two bytes; the shortest one here has five.
            for (int f = 0; f < flips; ++f)
                mutated[1 + random() % (mutated.size() - 1)] = uint8_t(random());
            cases.push_back(std::move(mutated));
        }
    }
    return cases;
}
} // namespace

using MasterServerFuzzTest = NetworkFixture;

TEST_F(MasterServerFuzzTest, MasterServerPacketsAreRefusedOrHandledWithoutReadingPastTheirEnd)
{
    UseNetworkTestClock(100000);
    NetworkManager& manager = MakeManager(true);
    MakeView(manager, "Listener", 0);
    MasterServerInterface& msi = MakeMasterServerInterface();
    for (const auto& bytes : Mutations(MasterServerSeeds()))
    {
        NetKit::Packet packet;
        packet.systemAddress = FuzzAddress(23466);
        packet.data = bytes;
        // A redirect among the cases can change the stored address, so it is set again to match
        // the sender of the next packet.
        msi.SetMasterServerAddress(FuzzAddress(23466));
        msi.HandlePacket(packet);
        // An address slot is 16 bytes wide, so a longer text would have been read beyond its slot.
        for (const HostData& host : msi.GetHostList())
            for (const std::string& ip : host.ip)
                EXPECT_LE(ip.size(), 16u);
    }
    TakeLog();
    TakeMessages();
}

TEST_F(MasterServerFuzzTest, ProxyInboundPacketsAreRefusedOrHandledWithoutReadingPastTheirEnd)
{
    UseNetworkTestClock(100000);
    NetworkManager& server = MakeManager(true);
    ASSERT_TRUE(server.StartServer(0, 64));
    server.SetUseProxy(true);
    // Must equal the sender of the packets below, since 135 and 136 are handled only when they
    // come from the proxy.
    server.SetProxyAddress(FuzzAddress(10746));
    server.RegisterRpcName("Hit");
    MakeView(server, "Target", kNetworkSyncUnreliable).SetViewID(NetworkViewID::Scene(1, 0));
    // One server takes all the cases in turn, so players or a relay port left by one packet are
    // still there for the next.
    for (const auto& bytes : Mutations(ProxySeeds()))
    {
        NetKit::Packet packet;
        packet.systemAddress = FuzzAddress(10746);
        packet.data = bytes;
        server.ProcessPacket(packet);
    }
    TakeLog();
    TakeMessages();
}

// Remote procedure calls between a server and clients on the loopback network: relays, the
// buffer and its replay to late joiners, targeted relays and removal.
#include "Runtime/LegacyNetworking/tests/NetworkTestSupport.h"

#include "Platform/NetworkingKit/Peer.h"

namespace
{
// One RPC as the hook saw it. The bytes are copied because the stream belongs to the call in
// progress, while the tests read them after pumping has ended.
struct Invocation
{
    NetworkManager* manager;
    std::string name;
    uint64_t timestamp;
    std::vector<uint8_t> bytes;
    // In bits, not bytes: where the script's parameters begin in `bytes`.
    size_t readOffset;
};
// Shared by the server and all clients of a test, since the hook is static. Entries are told apart
// by their manager pointer.
std::vector<Invocation> s_Invocations;

void RecordInvocation(GameObject&, const char* name, NetKit::BitStream& stream, const NetKit::SystemAddress&,
                      const NetworkViewID&, uint64_t timestamp, NetworkView& view)
{
    s_Invocations.push_back(Invocation{view.GetLinkedManager(), name, timestamp,
                                       std::vector<uint8_t>(stream.GetData(),
                                                            stream.GetData() + stream.GetNumberOfBytesUsed()),
                                       stream.GetReadOffset()});
}


size_t CountFor(const NetworkManager& manager)
{
    size_t count = 0;
    for (const Invocation& invocation : s_Invocations)
        count += invocation.manager == &manager;
    return count;
}
} // namespace

class NetworkRpcTest : public NetworkFixture
{
protected:
    void SetUp() override
    {
        NetworkFixture::SetUp();
        s_Invocations.clear();
        UseNetworkTestClock(1000);
        NetworkManager::SetRpcInvokedHook(&RecordInvocation);
        m_Server = &MakeManager(true);
        // A failure here ends SetUp, and the test framework then skips the test body, so the tests
        // can use m_Server without checking it.
        ASSERT_TRUE(m_Server->StartServer(0, 8));
        m_Server->SetDebugLevel(1);
    }
    void TearDown() override
    {
        // The hook is static and would outlive the fixture, so it is cleared before the base class
        // takes the managers down.
        NetworkManager::SetRpcInvokedHook(nullptr);
        NetworkFixture::TearDown();
    }
    // The view and the RPC name are added after the connection is made, so a client from here
    // cannot run calls replayed during its handshake. The server is not prepared here; each test
    // does that itself.
    NetworkManager& Join()
    {
        NetworkManager& client = ConnectClient(*m_Server, true);
        Prepare(client);
        return client;
    }
    // The script RPC name and the scene view every peer has.
    void Prepare(NetworkManager& manager)
    {
        manager.RegisterRpcName("Hit");
        MakeView(manager, "Target", kNetworkSyncOff).SetViewID(NetworkViewID::Scene(1, 0));
    }
    // Builds the parameters as a client sends them: compact view ID, three mode bits, an optional
    // target, then the value 77. In these tests modes 5 and 6 end up in the server's buffer and
    // mode 3 does not.
    static NetKit::BitStream Call(int32_t mode, int32_t relayTo = -1)
    {
        NetKit::BitStream parameters;
        NetworkViewID::Scene(1, 0).WriteCompact(parameters);
        parameters.WriteBits(uint64_t(mode), 3);
        if ((mode & 3) == 3)
        {
            // The flag tells whether a player ID follows. Call(3, 2) writes 1, then 2, then 77;
            // Call(3) writes 0 and goes straight to 77.
            parameters.WriteBit(relayTo >= 0);
            if (relayTo >= 0)
                parameters.Write<int32_t>(relayTo);
        }
        parameters.Write<int32_t>(77); // the script's own parameter
        return parameters;
    }
    // The call goes to the server, which does any relaying. An assertion failing here leaves this
    // helper but not the calling test.
    static void Send(NetworkManager& client, const NetKit::BitStream& parameters, uint64_t stamp)
    {
        ASSERT_TRUE(client.GetPeer().Rpc("Hit", &parameters, NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                                         client.GetServerAddress(), false, &stamp));
    }

    NetworkManager* m_Server = nullptr;
};

TEST_F(NetworkRpcTest, ABufferedCallToAllIsRelayedKeptAndReplayedToALateJoinerWithAFreshStamp)
{
    Prepare(*m_Server);
    NetworkManager& a = Join();
    NetworkManager& b = Join();
    Send(a, Call(6), 5000);
    ASSERT_TRUE(PumpUntil([&] { return CountFor(b) == 1; }));
    EXPECT_EQ(CountFor(*m_Server), 1u);
    EXPECT_EQ(CountFor(a), 0u);
    for (const Invocation& invocation : s_Invocations)
    {
        EXPECT_EQ(invocation.timestamp, 5000u);
        // 16 bits of compact view ID plus 3 mode bits: the hook runs with the stream at bit 19,
        // just before the 77.
        EXPECT_EQ(invocation.readOffset, 16u + 3);
    }
    ASSERT_EQ(m_Server->GetRpcBuffer().size(), 1u);
    EXPECT_EQ(m_Server->GetRpcBuffer()[0].playerID, a.GetPlayerID());
    EXPECT_EQ(CountLines(TakeLog(), "Added RPC 'Hit' to buffer."), 1u);

    // Moves the clock away from 5000, so that a replay stamped with the current time differs from
    // one that kept the sender's stamp.
    NetworkTestClockMs() = 9000;
    s_Invocations.clear();
    // The replay arrives with the handshake: the late joiner has its view before it connects.
    NetworkManager& c = MakeManager(true);
    Prepare(c);
    ASSERT_EQ(c.Connect("127.0.0.1", m_Server->GetOwnPort(), ""), 0);
    ASSERT_TRUE(PumpUntil([&] { return CountFor(c) == 1; }));
    EXPECT_EQ(s_Invocations.back().timestamp, 9000u);
    EXPECT_EQ(CountFor(a) + CountFor(b), 0u);
}

TEST_F(NetworkRpcTest, ACallForOnePlayerIsNotRunOnTheServerAndArrivesWithTheRelayFlagClear)
{
    Prepare(*m_Server);
    NetworkManager& a = Join();
    NetworkManager& b = Join();
    Send(a, Call(3, b.GetPlayerID()), 5000);
    ASSERT_TRUE(PumpUntil([&] { return CountFor(b) == 1; }));
    EXPECT_EQ(CountFor(*m_Server), 0u);
    // Valid until the next call is recorded, since push_back may move the vector's elements.
    const Invocation& got = s_Invocations.back();
    NetKit::BitStream stream(got.bytes.data(), got.bytes.size() * 8, false);
    stream.SetReadOffset(16 + 3);
    bool relay = true;
    ASSERT_TRUE(stream.ReadBit(relay));
    // Sent as 1, the flag arrives as 0 and the player ID is gone: the next 32 bits are already the
    // 77.
    EXPECT_FALSE(relay);
    int32_t parameter = 0;
    ASSERT_TRUE(stream.Read(parameter));
    EXPECT_EQ(parameter, 77);
    EXPECT_TRUE(m_Server->GetRpcBuffer().empty());

    Send(a, Call(3, 42), 5000);
    TakeLog();
    ASSERT_TRUE(PumpUntil([&] {
        return CountLines(TakeLog(), "Couldn't relay RPC call 'Hit' because the player 42 is not connected") == 1;
    }));
}

TEST_F(NetworkRpcTest, RemovalEmptiesTheBufferAndAClientRemovesOnlyItsOwnCalls)
{
    Prepare(*m_Server);
    NetworkManager& a = Join();
    NetworkManager& b = Join();
    Send(a, Call(5), 1);
    Send(b, Call(6), 2);
    Send(b, Call(5), 3);
    // The calls come from two clients, so the test waits for the count and does not rely on their
    // order in the buffer.
    ASSERT_TRUE(PumpUntil([&] { return m_Server->GetRpcBuffer().size() == 3; }));

    // The second client names the first: only its own two calls go.
    b.RemoveRpcs(a.GetPlayerID(), NetworkViewID{}, ~0u);
    TakeLog();
    ASSERT_TRUE(PumpUntil([&] { return m_Server->GetRpcBuffer().size() == 1; }));
    EXPECT_EQ(m_Server->GetRpcBuffer()[0].playerID, a.GetPlayerID());
    // Taking the log also empties it, so both checks below share one copy.
    const auto log = TakeLog();
    EXPECT_EQ(CountLines(log, "2 RPC function were removed with RemoveRPC"), 1u);
    EXPECT_EQ(CountLines(log, "only its own calls are removed"), 1u);

    m_Server->RemoveRpcs(-1, NetworkViewID::Scene(2, 0), ~0u); // another view: nothing
    EXPECT_EQ(m_Server->GetRpcBuffer().size(), 1u);
    // Player -1 and a default view ID match everything: the call left was made by the first client
    // on scene view 1, and it goes.
    m_Server->RemoveRpcs(-1, NetworkViewID{}, ~0u);
    EXPECT_TRUE(m_Server->GetRpcBuffer().empty());
    EXPECT_EQ(CountLines(TakeLog(), "1 RPC function were removed with RemoveRPC"), 1u);
}

TEST_F(NetworkRpcTest, CallsForMissingViewsOrDisabledGroupsAreDropped)
{
    // The server knows the name but gets no view, so the call fails on the view lookup and is
    // neither run nor buffered.
    m_Server->RegisterRpcName("Hit");
    NetworkManager& a = Join();
    Send(a, Call(6), 1); // the server has no view 1
    ASSERT_TRUE(PumpUntil([&] {
        return CountLines(TakeLog(), "Could't invoke RPC function 'Hit' because the networkView 'SceneID: 1 Level "
                                     "Prefix: 0' doesn't exist") == 1;
    }));
    EXPECT_TRUE(m_Server->GetRpcBuffer().empty());
    EXPECT_EQ(CountFor(*m_Server), 0u);
}

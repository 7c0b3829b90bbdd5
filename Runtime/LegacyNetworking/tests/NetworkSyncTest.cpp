// State synchronisation between a server and clients on the loopback network, with the kit's
// clock driven by the test.
#include "Runtime/LegacyNetworking/tests/NetworkTestSupport.h"
#include "Runtime/Mono/NetworkStatePacker.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include "Platform/NetworkingKit/Peer.h"

#include <cstring>
#include <map>

namespace
{

// Counts the state messages a peer receives, by identifier, without consuming them.
class StateCounter : public NetKit::PluginInterface
{
public:
    bool OnReceive(NetKit::Peer&, NetKit::Packet& packet) override
    {
        // Byte 0 marks a timestamped message, bytes 1 to 8 hold the time and byte 9 the real
        // identifier, so fewer than 10 bytes cannot be a state message.
        if (packet.data.size() >= 10 && packet.data[0] == NetKit::kIdTimestamp)
            ++counts[packet.data[9]];
        return false;
    }
    // Reading an identifier that was not received yields 0, which the checks for absent messages
    // use. 128 is an initial state and 127 an update.
    std::map<int, int> counts;
};
} // namespace

class NetworkSyncTest : public NetworkFixture
{
protected:
    void SetUp() override
    {
        NetworkFixture::SetUp();
        UseNetworkTestClock(1000);
    }
    // One pass on every peer, then every peer takes its packets. Passes run every 2 s of the test's
    // clock, so connecting (which does not move the clock) never runs one.
    void Pass()
    {
        // Set again on each pass so that managers created since the last one get the rate too. 0.5
        // sends per second is one every 2000 ms, and the 3000 ms step below exceeds that.
        for (auto& manager : m_Managers)
            manager->SetSendRate(0.5f);
        NetworkTestClockMs() += 3000;
        // The second pump takes what was sent to a peer after its turn in the first. The clock
        // stands still between them, so no second pass falls due.
        PumpAll();
        PumpAll();
    }
};

// Follows one view through four stages: first state, no movement, a late peer, then a movement
// that reaches both peers.
TEST_F(NetworkSyncTest, AnUnmovedTransformSendsNoUpdateWhileANewPeerGetsItsInitialState)
{
    NetworkManager& server = MakeManager(true);
    ASSERT_TRUE(server.StartServer(0, 8));
    NetworkManager& first = ConnectClient(server, true);
    NetworkView& view = MakeView(server, "Mover", kNetworkSyncReliableDeltaCompressed);
    view.SetViewID(NetworkViewID::Scene(1, 0));
    EXPECT_EQ(view.GetOwnerAddress(), server.GetOwnAddress());
    StateCounter firstCounter;
    first.GetPeer().AttachPlugin(&firstCounter);
    NetworkView& firstMirror = MakeView(first, "Mover", kNetworkSyncReliableDeltaCompressed);
    firstMirror.SetViewID(NetworkViewID::Scene(1, 0));
    // On a client, a scene view's owner stays at the zero address, although the server's own copy
    // names the server.
    EXPECT_EQ(firstMirror.GetOwnerAddress().binaryAddress, 0u);

    view.GetGameObject().GetTransform().SetLocalPosition(Vector3f(1, 2, 3));
    Pass();
    EXPECT_EQ(firstCounter.counts[128], 1);
    EXPECT_TRUE(firstMirror.HasReceivedInitialState());
    EXPECT_EQ(firstMirror.GetGameObject().GetTransform().GetLocalPosition().y, 2.0f);

    // Nothing has moved since the last state, so this pass must send the first client nothing.
    Pass();
    EXPECT_EQ(firstCounter.counts[127], 0);

    // The second client has no state yet and needs a full one, while the first must not be sent
    // anything on its account.
    NetworkManager& second = ConnectClient(server, true);
    StateCounter secondCounter;
    second.GetPeer().AttachPlugin(&secondCounter);
    NetworkView& secondMirror = MakeView(second, "Mover", kNetworkSyncReliableDeltaCompressed);
    secondMirror.SetViewID(NetworkViewID::Scene(1, 0));
    Pass();
    EXPECT_EQ(firstCounter.counts[127], 0);
    EXPECT_EQ(secondCounter.counts[128], 1);
    EXPECT_EQ(secondMirror.GetGameObject().GetTransform().GetLocalPosition().z, 3.0f);

    // Both clients now hold an initial state, so the same change reaches each as an update (127)
    // and not as a full state (128).
    view.GetGameObject().GetTransform().SetLocalPosition(Vector3f(1, 5, 3));
    Pass();
    EXPECT_EQ(firstCounter.counts[127], 1);
    EXPECT_EQ(secondCounter.counts[127], 1);
    EXPECT_EQ(firstMirror.GetGameObject().GetTransform().GetLocalPosition().y, 5.0f);
    EXPECT_EQ(secondMirror.GetGameObject().GetTransform().GetLocalPosition().y, 5.0f);
    // The peers live until the fixture's teardown but the counters are locals of this test, so
    // they must be detached before it returns.
    first.GetPeer().DetachPlugin(&firstCounter);
    second.GetPeer().DetachPlugin(&secondCounter);
}

TEST_F(NetworkSyncTest, UnreliableViewsSendEveryPassWithReliabilityOne)
{
    NetworkManager& server = MakeManager(true);
    ASSERT_TRUE(server.StartServer(0, 8));
    NetworkManager& client = ConnectClient(server, true);
    NetworkView& view = MakeView(server, "Drifter", kNetworkSyncUnreliable);
    view.SetViewID(NetworkViewID::Scene(1, 0));
    StateCounter counter;
    client.GetPeer().AttachPlugin(&counter);
    MakeView(client, "Drifter", kNetworkSyncUnreliable).SetViewID(NetworkViewID::Scene(1, 0));
    Pass();
    EXPECT_EQ(counter.counts[128], 1);
    // Read after the pass that carried the initial state, so that the difference below covers just
    // the two update passes.
    const size_t before = m_Network.GetFramesSent(NetKit::kUnreliableSequenced);
    Pass();
    Pass();
    // The transform did not move, yet each pass sent an update: unlike the delta-compressed mode,
    // this one does not hold back unchanged state. With one client that is one frame per pass.
    EXPECT_EQ(counter.counts[127], 2);
    EXPECT_EQ(m_Network.GetFramesSent(NetKit::kUnreliableSequenced) - before, 2u);
    client.GetPeer().DetachPlugin(&counter);
}

TEST_F(NetworkSyncTest, WithoutPlayersNoPassRunsAndTheSendTimeStays)
{
    NetworkManager& server = MakeManager(true);
    ASSERT_TRUE(server.StartServer(0, 8));
    NetworkView& view = MakeView(server, "Alone", kNetworkSyncReliableDeltaCompressed);
    view.SetViewID(NetworkViewID::Scene(1, 0));
    Pass();
    // Still empty, so the state was not even packed: with no player connected the pass stops
    // before reaching the views.
    EXPECT_TRUE(view.GetLastSentState().empty());
    EXPECT_EQ(m_Network.PendingFrames(), 0u);
}

TEST_F(NetworkSyncTest, AnUpdateBeforeAnyInitialStateIsIgnoredAndAMalformedStateAppliesNothing)
{
    NetworkManager& server = MakeManager(true);
    ASSERT_TRUE(server.StartServer(0, 8));
    NetworkManager& client = ConnectClient(server, true);
    NetworkView& mirror = MakeView(client, "Mirror", kNetworkSyncReliableDeltaCompressed);
    mirror.SetViewID(NetworkViewID::Scene(4, 0));
    const NetKit::SystemAddress clientAddress = server.GetPlayers().at(0).playerAddress;

    // Written by hand, because a server's own pass would send an initial state first. The layout
    // is the timestamp marker, the time, the message identifier, the view ID and then the state.
    NetKit::BitStream update;
    update.Write<uint8_t>(NetKit::kIdTimestamp);
    update.Write<uint64_t>(1234);
    update.Write<uint8_t>(kMsgStateUpdate);
    NetworkViewID::Scene(4, 0).WriteCompact(update);
    // A single clear flag, meaning an unchanged value, serves as the state. The message is refused
    // for want of a base before that matters.
    update.WriteBit(false);
    ASSERT_TRUE(server.GetPeer().Send(update, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, clientAddress, false));
    TakeLog();
    PumpAll();
    EXPECT_EQ(CountLines(TakeLog(), "Received state update for view ID SceneID: 4 Level Prefix: 0 but no initial state "
                                    "has ever been sent. Ignoring message.\n"),
              1u);

    // An initial state cut after its first values moves nothing.
    NetKit::BitStream initial;
    initial.Write<uint8_t>(NetKit::kIdTimestamp);
    initial.Write<uint64_t>(1234);
    initial.Write<uint8_t>(kMsgInitialState);
    NetworkViewID::Scene(4, 0).WriteCompact(initial);
    // A set flag announces a whole value and 9.0 follows, but the stream then ends with the rest
    // of the transform missing.
    initial.WriteBit(true);
    initial.Write<float>(9.0f);
    ASSERT_TRUE(server.GetPeer().Send(initial, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, clientAddress, false));
    PumpAll();
    EXPECT_EQ(CountLines(TakeLog(), "Malformed message 128 from"), 1u);
    // Still 0 and not 9: the value that could be read is not applied when a later one fails, so a
    // view is not left half updated.
    EXPECT_EQ(mirror.GetGameObject().GetTransform().GetLocalPosition().x, 0.0f);
}

TEST_F(NetworkSyncTest, AServerTakesAViewsStateOnlyFromItsOwner)
{
    NetworkManager& server = MakeManager(true);
    ASSERT_TRUE(server.StartServer(0, 8));
    NetworkManager& owner = ConnectClient(server, true);
    NetworkManager& other = ConnectClient(server, true);
    // The ownership checks below depend on this client having joined first and become player 1.
    ASSERT_EQ(owner.GetPlayerID(), 1);
    // Allocated ID 10 lies in batch 0, which the first client owns.
    const NetworkViewID id = NetworkViewID::Allocated(10);
    NetworkView& onServer = MakeView(server, "Owned", kNetworkSyncReliableDeltaCompressed);
    onServer.SetViewID(id);
    EXPECT_EQ(onServer.GetOwnerAddress(), owner.GetOwnAddress());
    NetworkView& onOwner = MakeView(owner, "Owned", kNetworkSyncReliableDeltaCompressed);
    onOwner.SetViewID(id);
    EXPECT_EQ(onOwner.GetOwnerAddress(), owner.GetOwnAddress());
    NetworkView& onOther = MakeView(other, "Owned", kNetworkSyncReliableDeltaCompressed);
    onOther.SetViewID(id);

    // A forged state from the other client is refused.
    onOther.GetGameObject().GetTransform().SetLocalPosition(Vector3f(7, 7, 7));
    NetKit::BitStream forged;
    std::vector<uint8_t> state;
    // Packed against an empty base, this is a well-formed full state, so the server can refuse it
    // only because of its sender. It goes out through the peer directly and not through a pass.
    ASSERT_TRUE(onOther.PackState(forged, &state, {}, kMsgInitialState));
    ASSERT_TRUE(other.GetPeer().Send(forged, NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                                     other.GetServerAddress(), false));
    TakeLog();
    PumpAll();
    EXPECT_EQ(CountLines(TakeLog(), "State update was received from someone else than the owner. Packet was ignored."),
              1u);
    EXPECT_EQ(onServer.GetGameObject().GetTransform().GetLocalPosition().x, 0.0f);

    // The owner's own pass moves the server's copy, and the server passes it on to the other client.
    onOwner.GetGameObject().GetTransform().SetLocalPosition(Vector3f(2, 0, 0));
    // The state makes two hops, owner to server and server to other client. The server may have
    // sent before the owner's state came in, so the second hop can need a second pass.
    Pass();
    Pass();
    EXPECT_EQ(onServer.GetGameObject().GetTransform().GetLocalPosition().x, 2.0f);
    // This copy was set to 7 above, so 2 shows that the relayed state replaced the local value.
    EXPECT_EQ(onOther.GetGameObject().GetTransform().GetLocalPosition().x, 2.0f);
}

// Writes three floats against a base that holds two, reads them back with the same base, then
// tries an empty base and no base at all.
TEST(NetworkStatePackerTest, DeltasAgainstABaseCostAFlagBitAndKeepTheBase)
{
    NetKit::BitStream stream;
    std::vector<uint8_t> base(8, 0);
    const float one = 1.0f, zero = 0.0f;
    std::memcpy(base.data(), &one, 4);
    std::memcpy(base.data() + 4, &zero, 4);
    std::vector<uint8_t> written;
    NetworkStatePacker writer;
    NetworkViewMessageInit(writer, stream, &written, base.data(), int32_t(base.size()), false);
    // Exactly 0.25 away from the base value 1.0. A difference equal to the threshold does not
    // count as a change.
    float movedByDelta = 1.25f;
    float zeroValue = 0.0f;
    float beyondBase = 3.0f;
    NetworkSerializeFloat(writer, movedByDelta, 0.25f);
    NetworkSerializeFloat(writer, zeroValue, 0.25f);
    NetworkSerializeFloat(writer, beyondBase, 0.25f);
    EXPECT_TRUE(writer.HasChanged());
    // One clear flag each for the first two values, then a set flag and 32 bits for the third: 35
    // bits.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u + 1 + 1 + 32);
    ASSERT_EQ(written.size(), 12u);
    float kept = 0;
    // The writer records what the reader will hold, not the value it was given. Small steps
    // therefore add up: a later 1.5 would be compared with 1.0, not with 1.25, and would be sent.
    std::memcpy(&kept, written.data(), 4);
    EXPECT_EQ(kept, 1.0f); // within the delta: the base value stays

    std::vector<uint8_t> read;
    NetworkStatePacker reader;
    NetworkViewMessageInit(reader, stream, &read, base.data(), int32_t(base.size()), true);
    // None of these starting values occurs in the base or the message, so each result must come
    // from the reader.
    float a = -1, b = -1, c = -1;
    NetworkSerializeFloat(reader, a, 0.25f);
    NetworkSerializeFloat(reader, b, 0.25f);
    NetworkSerializeFloat(reader, c, 0.25f);
    EXPECT_TRUE(reader.Succeeded());
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(c, 3.0f);
    // Both ends must finish with identical state, as it is the base for the next delta.
    EXPECT_EQ(read, written);
    // The stream held three values; a fourth read runs past its end and must mark the reader as
    // failed.
    float d = 0;
    NetworkSerializeFloat(reader, d, 0.25f);
    EXPECT_FALSE(reader.Succeeded());

    // An initial state (empty base) of a zero value costs one bit; no base at all writes it whole.
    NetKit::BitStream initial;
    std::vector<uint8_t> fresh;
    NetworkStatePacker first;
    // Values without a base are compared with zero, which is why the zero costs a flag alone here
    // while the 3.0 above needed 33 bits.
    NetworkViewMessageInit(first, initial, &fresh, nullptr, 0, false);
    NetworkSerializeFloat(first, zeroValue, 0.0001f);
    EXPECT_EQ(initial.GetNumberOfBitsUsed(), 1u);
    NetKit::BitStream plain;
    NetworkStatePacker whole;
    // In this mode values are written without flags, so even a zero takes its full 32 bits.
    NetworkStatePackerInitRead(whole, plain, false);
    NetworkSerializeFloat(whole, zeroValue, 0.0001f);
    int32_t number = 5;
    NetworkSerializeInt(whole, number);
    NetworkViewID id = NetworkViewID::Allocated(536870912);
    NetworkSerializeViewID(whole, id);
    // 32 bits for the float and 32 for the integer. The view ID could not be written and added
    // nothing.
    EXPECT_EQ(plain.GetNumberOfBitsUsed(), 64u);
    EXPECT_TRUE(whole.HasChanged());
    EXPECT_FALSE(whole.Succeeded()); // no compact form
}

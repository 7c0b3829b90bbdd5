// A script's own state synchronised between two peers on the loopback network: a network view
// observing the script calls its OnSerializeNetworkView with a BitStream that writes on the owner
// and reads on the other peer.

#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/NetworkingKit/LoopbackNetwork.h"
#include "Platform/NetworkingKit/NetKitTypes.h"
#include "Runtime/LegacyNetworking/NetworkManager.h"
#include "Runtime/LegacyNetworking/NetworkView.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "ScriptApi/BitStreamInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/NetworkClasses.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Sends a script's state between two peers in one process and checks what arrives. SyncedRunner
// packs and unpacks its fields in a single callback, and a network view on each side ties the
// script to its counterpart. The fixture owns the managers, the simulated network and a clock that
// moves only when told to; Pass advances it and pumps every peer. The peers share one global
// manager slot, so Use has to select a peer before anything is done on its behalf.
struct SyncedRunner : OrvexEngine::MonoBehaviour
{
    int32_t m_Score = 0;
    int16_t m_Lane = 0;
    float m_Speed = 0.0f;
    bool m_Alive = false;
    char16_t m_Grade = u'-';
    OrvexEngine::Vector3 m_Position{0, 0, 0};
    OrvexEngine::Quaternion m_Facing{0, 0, 0, 1};
    // What the last call saw.
    int32_t m_Reads = 0;
    int32_t m_Writes = 0;
    double m_LastTimestamp = 0;
    int32_t m_LastViewNumber = 0;
    // Holds on to the stream after the callback has returned, so a test can show that using it
    // then raises.
    OrvexEngine::BitStream* m_Kept = nullptr;
    // A list of any length after the fixed fields: the state shrinks and grows with it.
    std::vector<int32_t> m_Extras;
    // A view whose state the writing call sends (a send started inside this one's).
    NetworkView* m_SendInside = nullptr;

    // One body serves both directions: Serialize takes each value by reference and either writes
    // it out or overwrites it. The calls must therefore come in the same order on both peers,
    // since nothing in this code labels the values.
    void OnSerializeNetworkView(OrvexEngine::BitStream* stream, OrvexEngine::NetworkMessageInfo info)
    {
        (stream->get_isReading() ? m_Reads : m_Writes) += 1;
        EXPECT_NE(stream->get_isReading(), stream->get_isWriting());
        m_LastTimestamp = info.get_timestamp();
        m_LastViewNumber = info.get_viewID().m_ID;
        m_Kept = stream;
        stream->Serialize(m_Score);
        stream->Serialize(m_Lane);
        // The second argument is the change that is too small to send: from 12.5 to 12.75 is 0.25,
        // below 0.5, and is left out.
        stream->Serialize(m_Speed, 0.5f);
        stream->Serialize(m_Alive);
        stream->Serialize(m_Grade);
        stream->Serialize(m_Position);
        stream->Serialize(m_Facing);
        // The length travels ahead of the elements so that the reader can size its list first. On
        // the writer it is the real size; on the reader it is replaced by the received one.
        int32_t count = int32_t(m_Extras.size());
        stream->Serialize(count);
        // The received count is held between 0 and 64 before it sizes the vector: -1 gives an
        // empty list and 100 gives 64 elements. The zeros are placeholders that the loop below
        // overwrites.
        if (stream->get_isReading())
            m_Extras.assign(size_t(std::clamp(count, 0, 64)), 0);
        for (int32_t& extra : m_Extras)
            stream->Serialize(extra);
        // Comes after this state's last value but before the callback returns, so the outer send
        // is still under way when the inner one starts.
        if (stream->get_isWriting() && m_SendInside != nullptr)
            m_SendInside->SendStateToAll();
    }

    static void RegisterManagedClass()
    {
        using S = SyncedRunner;
        Managed::ClassBuilder<S>(RecordingScripts::kRecordingImage, "", "SyncedRunner",
                                 Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_Score", &S::m_Score)
            .Field("m_Kept", &S::m_Kept, Managed::kFieldPrivate)
            .Method<&S::OnSerializeNetworkView>("OnSerializeNetworkView", Managed::kMethodPrivate)
            .Done();
    }
};

uint64_t s_ClockMs = 1000;
// Handed to the network kit as its time source, so send passes depend on s_ClockMs and not on how
// fast the test runs.
uint64_t ReadClock()
{
    return s_ClockMs;
}

class BitStreamApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Managed::ClassOf<SyncedRunner>();
        ScriptComponentTest::EnsureLoadedManager();
        RegisterBitStreamInternalCalls();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
        // Set back before the clock is installed, so each test starts from the same time.
        s_ClockMs = 1000;
        NetKit::SetTimeSourceForTests(&ReadClock);
    }
    void TearDown() override
    {
        // Objects are looked up by ID, so one that has already gone is skipped rather than deleted
        // again.
        for (int32_t id : m_Objects)
            if (Object* object = FindObjectInMemory(id))
                DestroyObjectChecked(object, false);
        for (auto& manager : m_Managers)
        {
            // Disconnecting works on a peer, so that peer has to be the current manager first.
            Use(*manager);
            manager->Disconnect(0, true);
            manager->PrepareForDestroy();
        }
        m_Managers.clear();
        // The managers have just been freed; the global slot must not keep pointing at the last of
        // them.
        SetManagerPtrByIndex(kManagerIndexNetworkManager, nullptr);
        NetKit::SetTimeSourceForTests(nullptr);
        m_World.reset();
    }

    // Both peers live in one process but there is a single manager slot. Whichever was selected
    // last stays current until the next call.
    static void Use(NetworkManager& manager) { SetManagerPtrByIndex(kManagerIndexNetworkManager, &manager); }
    NetworkManager& MakeManager()
    {
        m_Managers.push_back(std::make_unique<NetworkManager>(kMemBaseObject, kCreateObjectDefault));
        m_Managers.back()->SetPeer(m_Network.CreatePeer());
        Use(*m_Managers.back());
        return *m_Managers.back();
    }
    // Leaves the manager that was created last selected, so a test that goes on with another peer
    // has to select it again.
    void PumpAll()
    {
        for (auto& manager : m_Managers)
        {
            Use(*manager);
            manager->NetworkUpdate();
        }
    }
    bool PumpUntil(const std::function<bool()>& done)
    {
        // The limit uses the real clock, because the kit's own clock stands still while this loop
        // runs and would never reach it.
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
    // `client` connected to `server` started on the loopback network.
    ::testing::AssertionResult Connect(NetworkManager& server, NetworkManager& client)
    {
        Use(server);
        // Port 0 leaves the choice of port to the network; the client asks the server below which
        // one it got.
        if (!server.StartServer(0, 8))
            return ::testing::AssertionFailure() << "the server did not start";
        Use(client);
        if (client.Connect("127.0.0.1", server.GetOwnPort(), "") != 0)
            return ::testing::AssertionFailure() << "the client could not connect";
        // The connection is not ready when Connect returns; it takes some rounds of pumping on
        // both peers.
        if (!PumpUntil([&] { return client.IsClient(); }))
            return ::testing::AssertionFailure() << "the client never became one";
        return ::testing::AssertionSuccess();
    }
    // One send pass on every peer (passes run every 2 s of the kit's clock), then every peer takes
    // its packets.
    void Pass()
    {
        for (auto& manager : m_Managers)
            manager->SetSendRate(0.5f);
        // At a rate of 0.5 per second a pass is due every 2000 ms, so a step of 3000 ms makes one
        // due.
        s_ClockMs += 3000;
        // A peer pumped before the sender has missed its packets in this round and picks them up
        // in the second. The clock does not move in between, so no further send falls due.
        PumpAll();
        PumpAll();
    }
    // A runner with a view observing its script, on `manager`'s side.
    SyncedRunner& MakeRunner(NetworkManager& manager, int32_t mode, uint32_t sceneID = 4)
    {
        // The game object and its view are created while the chosen peer is the current manager.
        Use(manager);
        GameObject* gameObject = CreateGameObject("Runner", 1, 0, "Transform", "NetworkView", nullptr);
        m_Objects.push_back(gameObject->GetInstanceID());
        ::MonoBehaviour& behaviour = m_World->AddBehaviour(*gameObject, Managed::ClassOf<SyncedRunner>());
        auto* view = gameObject->QueryComponent<NetworkView>();
        view->SetObserved(&behaviour);
        view->SetStateSynchronization(mode);
        // The two sides find each other by this ID, so a runner and its mirror must be given the
        // same one, here 4 by default.
        view->SetViewID(NetworkViewID::Scene(sceneID, 0));
        return *static_cast<SyncedRunner*>(ScriptingWrapperFor(&behaviour));
    }

    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    NetKit::LoopbackNetwork m_Network;
    std::vector<std::unique_ptr<NetworkManager>> m_Managers;
    // IDs and not pointers, as a test may have destroyed an object before TearDown gets to it.
    std::vector<int32_t> m_Objects;
};

TEST_F(BitStreamApiTest, AScriptsFieldsReachTheOtherPeerAndOnlyChangesFollow)
{
    NetworkManager& server = MakeManager();
    NetworkManager& client = MakeManager();
    ASSERT_TRUE(Connect(server, client));

    SyncedRunner& owner = MakeRunner(server, kNetworkSyncReliableDeltaCompressed);
    SyncedRunner& mirror = MakeRunner(client, kNetworkSyncReliableDeltaCompressed);
    // Each value differs from the member's default, so one that failed to arrive would show on the
    // mirror.
    owner.m_Score = 1250;
    owner.m_Lane = -1;
    owner.m_Speed = 12.5f;
    owner.m_Alive = true;
    owner.m_Grade = u'A';
    owner.m_Position = {1, 2, 3};
    owner.m_Facing = {0, 0.6f, 0, 0.8f};

    Pass();
    EXPECT_EQ(owner.m_Writes, 1);
    ASSERT_EQ(mirror.m_Reads, 1) << "the initial state arrives";
    EXPECT_EQ(mirror.m_Score, 1250);
    EXPECT_EQ(mirror.m_Lane, -1);
    EXPECT_EQ(mirror.m_Speed, 12.5f);
    EXPECT_TRUE(mirror.m_Alive);
    EXPECT_EQ(mirror.m_Grade, u'A');
    EXPECT_EQ(mirror.m_Position.y, 2.0f);
    EXPECT_EQ(mirror.m_Facing.y, 0.6f);
    EXPECT_EQ(mirror.m_LastViewNumber, 4);
    EXPECT_GT(mirror.m_LastTimestamp, 0.0) << "the sender's clock, in seconds";
    EXPECT_EQ(mirror.m_Writes, 0) << "the client does not own the view";

    // Unchanged (the speed moved within its delta): packed, but nothing is sent.
    owner.m_Speed = 12.75f;
    // The owner packs its state again, which makes two writes, but finds nothing to send, so the
    // mirror stays at one read.
    Pass();
    EXPECT_EQ(owner.m_Writes, 2);
    EXPECT_EQ(mirror.m_Reads, 1);

    owner.m_Score = 1300;
    owner.m_Alive = false;
    Pass();
    ASSERT_EQ(mirror.m_Reads, 2);
    EXPECT_EQ(mirror.m_Score, 1300);
    EXPECT_FALSE(mirror.m_Alive);
    // The speed is 12.75 on the owner by now, but that change was never sent, so the mirror keeps
    // the value last agreed on.
    EXPECT_EQ(mirror.m_Speed, 12.5f) << "a value within its delta keeps the base on both sides";
    EXPECT_EQ(mirror.m_Position.z, 3.0f);
}

TEST_F(BitStreamApiTest, AStreamKeptPastTheCallRaises)
{
    NetworkManager& server = MakeManager();
    NetworkManager& client = MakeManager();
    ASSERT_TRUE(Connect(server, client));
    SyncedRunner& owner = MakeRunner(server, kNetworkSyncUnreliable);
    MakeRunner(client, kNetworkSyncUnreliable);
    Pass();
    ASSERT_NE(owner.m_Kept, nullptr);
    OrvexEngine::BitStream* kept = owner.m_Kept;
    // The script still holds the wrapper, but the stream behind it is over once the callback
    // returns.
    const Raised raised = CatchRaise([kept] { kept->get_isWriting(); });
    EXPECT_TRUE(raised.raised);
    EXPECT_EQ(raised.className, "NullReferenceException");
    int32_t value = 5;
    EXPECT_TRUE(CatchRaise([kept, &value] { kept->Serialize(value); }).raised);
    // The failed call must leave the variable as it was, neither cleared nor partly written.
    EXPECT_EQ(value, 5);
}
// The sender packs each new state over the buffer of the one before and trims it: a state that
// shrinks and then grows must reach the other peer whole each time, values past the shorter
// state's end included.
TEST_F(BitStreamApiTest, ADeltaStateThatShrinksAndGrowsArrivesWholeEachPass)
{
    NetworkManager& server = MakeManager();
    NetworkManager& client = MakeManager();
    ASSERT_TRUE(Connect(server, client));
    SyncedRunner& owner = MakeRunner(server, kNetworkSyncReliableDeltaCompressed);
    SyncedRunner& mirror = MakeRunner(client, kNetworkSyncReliableDeltaCompressed);
    owner.m_Score = 7;

    // Neighbouring entries shrink, grow, empty and refill the list. Zeros such as those in {10, 0,
    // 7} and {0, 6} matter too, because a zero must arrive as a value and not pass for missing
    // data.
    const std::vector<std::vector<int32_t>> passes = {
        {10, 20, 30}, {10}, {10, 20, 30}, {10, 0, 7}, {}, {5}, {5, 6, 7, 8, 9, 10, 11, 12}, {0, 6},
    };
    int32_t reads = 0;
    for (size_t i = 0; i < passes.size(); ++i)
    {
        owner.m_Extras = passes[i];
        owner.m_Lane = int16_t(i); // each pass changes, even when the list's start does not
        Pass();
        // Exactly one more read per pass: a lost state or one delivered twice stops the test at
        // that pass.
        ASSERT_EQ(mirror.m_Reads, ++reads) << "pass " << i;
        EXPECT_EQ(mirror.m_Extras, passes[i]) << "pass " << i;
        EXPECT_EQ(mirror.m_Lane, int16_t(i)) << "pass " << i;
        EXPECT_EQ(mirror.m_Score, 7) << "pass " << i;
    }
    // Back to a list seen before, unchanged: nothing more is sent.
    Pass();
    // Nine passes have run by now but only eight states were sent.
    EXPECT_EQ(mirror.m_Reads, reads);
}

// A script's serializer that sends another view's state while its own is packed: both reach the
// other peer whole, each pass.
TEST_F(BitStreamApiTest, AStateSentFromInsideAnotherViewsSendArrivesWithBoth)
{
    NetworkManager& server = MakeManager();
    NetworkManager& client = MakeManager();
    ASSERT_TRUE(Connect(server, client));
    SyncedRunner& owner = MakeRunner(server, kNetworkSyncReliableDeltaCompressed);
    SyncedRunner& mirror = MakeRunner(client, kNetworkSyncReliableDeltaCompressed);
    // The inner view takes no part in the pass (synchronisation off): only the inner send sends it.
    SyncedRunner& inner = MakeRunner(server, kNetworkSyncOff, 5);
    // The last ID recorded is that of the inner runner just made, so this line has to stay ahead
    // of the next MakeRunner call.
    auto* innerObject = dynamic_cast<GameObject*>(FindObjectInMemory(m_Objects.back()));
    ASSERT_NE(innerObject, nullptr);
    owner.m_SendInside = innerObject->QueryComponent<NetworkView>();
    ASSERT_NE(owner.m_SendInside, nullptr);
    SyncedRunner& innerMirror = MakeRunner(client, kNetworkSyncOff, 5);

    for (int32_t i = 1; i <= 3; ++i)
    {
        owner.m_Score = 100 * i;
        // The outer list grows while the inner one shrinks: pass 1 has {1} and {41, 41, 41}, pass
        // 3 has {3, 3, 3} and {43}. With different lengths and values, data mixed between the two
        // states would show.
        owner.m_Extras.assign(size_t(i), i);
        owner.m_Position = {float(i), 2, 3};
        inner.m_Score = -i;
        inner.m_Extras.assign(size_t(4 - i), 40 + i);
        Pass();
        ASSERT_EQ(mirror.m_Reads, i) << "pass " << i;
        EXPECT_EQ(mirror.m_Score, 100 * i) << "pass " << i;
        EXPECT_EQ(mirror.m_Extras, owner.m_Extras) << "pass " << i;
        EXPECT_EQ(mirror.m_Position.x, float(i)) << "pass " << i;
        // One read per pass, although synchronisation is off for this view: the state comes from
        // the send inside the owner's callback.
        ASSERT_EQ(innerMirror.m_Reads, i) << "pass " << i;
        EXPECT_EQ(innerMirror.m_Score, -i) << "pass " << i;
        EXPECT_EQ(innerMirror.m_Extras, inner.m_Extras) << "pass " << i;
    }
    EXPECT_EQ(owner.m_Writes, 3);
    // As many inner writes as outer ones, so the pass itself did not pack the inner view a second
    // time.
    EXPECT_EQ(inner.m_Writes, 3);
}
} // namespace

// One synchronisation pass over 1,000 moving Transform views (packed against their last state and
// sent to one client on the loopback network), against packing the same floats directly.

#include "Runtime/LegacyNetworking/NetworkManager.h"
#include "Runtime/LegacyNetworking/NetworkView.h"
#include "Runtime/LegacyNetworking/tests/NetworkTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include "Platform/NetworkingKit/LoopbackNetwork.h"
#include "Platform/NetworkingKit/Peer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// Both benchmarks report this many items per iteration, so their items per second are views per
// second and can be compared directly.
constexpr int kViews = 1000;

// Installed as the log callback for the life of a session, so that printing does not end up in the
// measured time.
void Quiet(const std::string&, const std::string&, int) {}

struct Session
{
    // Declared first and so destroyed last: the managers below hold peers that this network
    // created.
    NetKit::LoopbackNetwork network;
    std::unique_ptr<NetworkManager> server;
    std::unique_ptr<NetworkManager> client;
    std::vector<GameObject*> objects;

    // Sets up the log callback and test clock before any manager exists, connects one client, then
    // creates the views with the server already in the manager slot.
    Session()
    {
        EnsureNetworkTestClasses();
        SetLogCallback(&Quiet, false);
        UseNetworkTestClock(1000);
        server = std::make_unique<NetworkManager>(kMemBaseObject, kCreateObjectDefault);
        server->SetPeer(network.CreatePeer());
        server->StartServer(0, 4);
        client = std::make_unique<NetworkManager>(kMemBaseObject, kCreateObjectDefault);
        client->SetPeer(network.CreatePeer());
        client->Connect("127.0.0.1", server->GetOwnPort(), "");
        // The handshake needs both ends to be updated in turn. The loop waits for both views of
        // it, because one side can know of the connection before the other.
        while (!client->IsClient() || server->GetPlayerCount() == 0)
        {
            server->NetworkUpdate();
            client->NetworkUpdate();
        }
        SetManagerPtrByIndex(kManagerIndexNetworkManager, server.get());
        for (int i = 0; i < kViews; ++i)
        {
            GameObject* gameObject = CreateGameObject("View", 1, 0, "Transform", "NetworkView", nullptr);
            auto* view = gameObject->QueryComponent<NetworkView>();
            view->SetObserved(&gameObject->GetTransform());
            // Identifiers run from 1 to 1000, one for each view, so no two views share one.
            view->SetViewID(NetworkViewID::Scene(uint32_t(i + 1), 0));
            objects.push_back(gameObject);
        }
    }
    // Undoes the constructor: objects go while the server is still in the manager slot, then both
    // managers disconnect and prepare for destruction before the slot, the log callback and the
    // clock are cleared.
    ~Session()
    {
        for (GameObject* gameObject : objects)
            DestroyObjectChecked(gameObject, false);
        client->Disconnect(0, true);
        server->Disconnect(0, true);
        client->PrepareForDestroy();
        server->PrepareForDestroy();
        SetManagerPtrByIndex(kManagerIndexNetworkManager, nullptr);
        SetLogCallback(nullptr, false);
        NetKit::SetTimeSourceForTests(nullptr);
    }
    void Move(float step)
    {
        for (GameObject* gameObject : objects)
        {
            Transform& transform = gameObject->GetTransform();
            Vector3f position = transform.GetLocalPosition();
            position.x += step;
            transform.SetLocalPosition(position);
        }
    }
    // Takes the packets straight from the client's peer and hands each one back to it, so the
    // client manager does not apply the states and the queue does not grow between iterations.
    void Drain()
    {
        while (NetKit::Packet* packet = client->GetPeer().Receive())
            client->GetPeer().DeallocatePacket(packet);
    }
};

void BM_SyncPassOverTransformViews(benchmark::State& state)
{
    Session session;
    float step = 1.0f;
    for (auto _ : state)
    {
        // Moving the objects, stepping the clock and draining the client stay outside the timing;
        // only the server's update is measured.
        state.PauseTiming();
        session.Move(step);
        // The sign flips on each pass, so x goes out by 1 and back by 1 and stays bounded, yet
        // differs from the previous state each time.
        step = -step;
        NetworkTestClockMs() += 1000;
        state.ResumeTiming();
        session.server->NetworkUpdate();
        state.PauseTiming();
        session.Drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kViews);
}
BENCHMARK(BM_SyncPassOverTransformViews)->Unit(benchmark::kMicrosecond);

void BM_PackSameFloatsDirectly(benchmark::State& state)
{
    // Ten floats per view laid end to end, so view 3 reads elements 30 to 39.
    std::vector<float> values(size_t(kViews) * 10, 0.5f);
    NetKit::BitStream stream;
    for (auto _ : state)
    {
        for (int view = 0; view < kViews; ++view)
        {
            // Starting over for each view keeps the stream at the size of one view instead of
            // letting it grow through the pass.
            stream.Reset();
            stream.Write<uint8_t>(27);
            stream.Write<uint64_t>(1000);
            stream.Write<uint8_t>(127);
            stream.Write<uint16_t>(uint16_t(view));
            for (int i = 0; i < 10; ++i)
            {
                // One flag bit precedes each float, so the floats do not start on byte boundaries:
                // the fields above take 96 bits and the first float starts at bit 97.
                stream.WriteBit(true);
                stream.Write<float>(values[size_t(view) * 10 + size_t(i)]);
            }
            // Makes the packed bytes count as used, so the compiler cannot drop the loop.
            benchmark::DoNotOptimize(stream.GetData());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kViews);
}
BENCHMARK(BM_PackSameFloatsDirectly)->Unit(benchmark::kMicrosecond);
} // namespace

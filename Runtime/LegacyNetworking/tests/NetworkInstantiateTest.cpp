// Network instantiation from the call's parameters, and instantiate and destroy through a server.
#include "Runtime/LegacyNetworking/tests/NetworkTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Transform.h"

#include "Platform/NetworkingKit/Peer.h"

namespace
{
// Covers Network.Instantiate at two levels. Most tests write the call's parameters into a stream
// and pass it directly to InstantiateFromStream on a lone server, checking the copy, its view IDs
// and the log. The last test sends the same bytes as an RPC from one client and waits until the
// server and a second client hold the object, then destroys it by view ID. This asset ID ties the
// parts together: MakePrefab registers the prefab under it and the calls name it.
const GUID kPrefabAsset(1, 2, 3, 4);

// Writes the fields in the order the receiver reads them: group, four asset words, component
// index, position 1, 2, 3, rotation 0, 0, 0, 1, then the number of IDs and the IDs. The count
// comes from ids, so a mismatch with the prefab is made by passing a list of another length.
NetKit::BitStream InstantiateCall(const GUID& asset, int8_t componentIndex, const std::vector<NetworkViewID>& ids,
                                  int32_t group = 0)
{
    NetKit::BitStream call;
    call.Write<int32_t>(group);
    for (uint32_t word : asset.data)
        call.Write<uint32_t>(word);
    call.Write<int8_t>(componentIndex);
    for (float value : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f})
        call.Write<float>(value);
    call.Write<int32_t>(int32_t(ids.size()));
    for (const NetworkViewID& id : ids)
        id.WriteCompact(call);
    return call;
}

// Collects view IDs in the order in which instantiation is expected to hand them out. For the test
// prefab that is the two views on Ship, then the one on Turret. Unassigned IDs are included, so a
// skipped view shows up in the comparison.
std::vector<NetworkViewID> ViewIDsInWalkOrder(GameObject& root)
{
    std::vector<NetworkViewID> ids;
    // Depth first, components before children.
    std::function<void(Transform&)> walk = [&](Transform& node) {
        GameObject& gameObject = node.GetGameObject();
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            if (auto* view = dynamic_cast<NetworkView*>(gameObject.GetComponentPtrAtIndex(i)))
                ids.push_back(view->GetViewID());
        for (size_t i = 0; i < node.GetChildrenCount(); ++i)
            walk(node.GetChild(i));
    };
    walk(root.GetTransform());
    return ids;
}
} // namespace

class NetworkInstantiateTest : public NetworkFixture
{
protected:
    // A prefab with two views on its root and one on its child, known to `manager` by kPrefabAsset.
    GameObject& MakePrefab(NetworkManager& manager)
    {
        // CreateGameObject is given no manager, so the right one has to be current before the
        // views are made.
        UseManager(manager);
        // The component names are a variable argument list that ends at nullptr. Their order
        // matters: Transform is index 0, and three components make 3 the first index out of range.
        GameObject* root = CreateGameObject("Ship", 1, 0, "Transform", "NetworkView", "NetworkView", nullptr);
        GameObject* child = CreateGameObject("Turret", 1, 0, "Transform", "NetworkView", nullptr);
        child->GetTransform().SetParent(&root->GetTransform());
        // Only the root is recorded, since the child hangs below it.
        m_Objects.push_back(root->GetInstanceID());
        manager.SetAssetToPrefab(kPrefabAsset, PPtr<GameObject>(root->GetInstanceID()));
        return *root;
    }
    // Runs a call as if it had arrived and records the copy in m_Objects. A refused call gives
    // null and records nothing.
    GameObject* Instantiate(NetworkManager& manager, const NetKit::BitStream& call)
    {
        // A fresh stream reads from the start and leaves the caller's stream unchanged. The length
        // is given in bits, so padding in the last byte is not readable as data.
        NetKit::BitStream stream(call.GetData(), call.GetNumberOfBitsUsed(), false);
        GameObject* copy = manager.InstantiateFromStream(stream, NetKit::SystemAddress{}, 0);
        if (copy != nullptr)
            m_Objects.push_back(copy->GetInstanceID());
        return copy;
    }
};

TEST_F(NetworkInstantiateTest, ViewsTakeTheIDsInWalkOrderAndACountMismatchIsReported)
{
    NetworkManager& server = MakeManager(true);
    ASSERT_TRUE(server.StartServer(0, 4));
    GameObject& prefab = MakePrefab(server);
    const std::vector<NetworkViewID> three{NetworkViewID::Allocated(1), NetworkViewID::Allocated(2),
                                           NetworkViewID::Allocated(3)};
    TakeLog();
    // Index -1 names the prefab's game object itself.
    GameObject* copy = Instantiate(server, InstantiateCall(kPrefabAsset, -1, three));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &prefab);
    EXPECT_EQ(ViewIDsInWalkOrder(*copy), three);
    EXPECT_EQ(copy->GetTransform().GetLocalPosition().z, 3.0f);
    EXPECT_EQ(CountLines(TakeLog(), "non-matching number"), 0u);

    std::vector<NetworkViewID> four = three;
    four.push_back(NetworkViewID::Allocated(4));
    GameObject* second = Instantiate(server, InstantiateCall(kPrefabAsset, -1, four));
    ASSERT_NE(second, nullptr);
    // With four IDs for three views the copy is still made: the first three are used in order, 4
    // is left over, and the mismatch is logged once.
    EXPECT_EQ(ViewIDsInWalkOrder(*second), three);
    EXPECT_EQ(CountLines(TakeLog(), "Network.Instantiate received non-matching number of view id's as contained in "
                                    "prefab"),
              1u);

    // Index 0 names the root's Transform. The result is still the copied game object with its
    // whole hierarchy.
    GameObject* fromTransform = Instantiate(server, InstantiateCall(kPrefabAsset, 0, three));
    ASSERT_NE(fromTransform, nullptr);
    EXPECT_NE(fromTransform, &prefab);
    EXPECT_EQ(ViewIDsInWalkOrder(*fromTransform), three);
}

TEST_F(NetworkInstantiateTest, AMissingScriptIsReportedUnderTheObjectThatHoldsIt)
{
    NetworkManager& server = MakeManager(true);
    ASSERT_TRUE(server.StartServer(0, 4));
    // A script component without its script, on the child only.
    GameObject* root = CreateGameObject("Ship", 1, 0, "Transform", "NetworkView", nullptr);
    GameObject* child = CreateGameObject("Turret", 1, 0, "Transform", "MonoBehaviour", nullptr);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(child, nullptr);
    child->GetTransform().SetParent(&root->GetTransform());
    m_Objects.push_back(root->GetInstanceID());
    server.SetAssetToPrefab(kPrefabAsset, PPtr<GameObject>(root->GetInstanceID()));
    TakeLog();
    // The prefab has a single view, so one ID matches and the count gives no report of its own.
    ASSERT_NE(Instantiate(server, InstantiateCall(kPrefabAsset, -1, {NetworkViewID::Allocated(1)})), nullptr);
    // Kept in a variable because TakeLog empties the log and two counts are made from it.
    const std::vector<std::string> log = TakeLog();
    EXPECT_EQ(CountLines(log, "Network instantiated object, Turret, has a missing script component attached"), 1u);
    EXPECT_EQ(CountLines(log, "Network instantiated object, Ship"), 0u);
}

TEST_F(NetworkInstantiateTest, BadComponentIndicesAndUnknownAssetsAreRefused)
{
    NetworkManager& server = MakeManager(true);
    ASSERT_TRUE(server.StartServer(0, 4));
    MakePrefab(server);
    TakeLog();
    // Both sides of the range: two negative values below -1, then 3, which is just past the root's
    // three components, and the largest int8_t.
    for (int8_t index : {int8_t(-5), int8_t(-128), int8_t(3), int8_t(127)})
    {
        EXPECT_EQ(Instantiate(server, InstantiateCall(kPrefabAsset, index, {})), nullptr) << int(index);
        EXPECT_EQ(CountLines(TakeLog(), "Network.Instantiate component index is out of bounds."), 1u) << int(index);
    }
    // The index is valid here, so the asset lookup alone causes the refusal.
    EXPECT_EQ(Instantiate(server, InstantiateCall(GUID(9, 9, 9, 9), -1, {})), nullptr);
    EXPECT_EQ(CountLines(TakeLog(), "Network.Instantiate on the receiving client failed because the asset couldn't "
                                    "be found in the project"),
              1u);
}

TEST_F(NetworkInstantiateTest, InstantiateAndDestroyReachEveryPeerThroughTheServer)
{
    NetworkManager& server = MakeManager(true);
    ASSERT_TRUE(server.StartServer(0, 4));
    MakePrefab(server);
    NetworkManager& a = MakeManager(true);
    // Every peer needs its own prefab under the same asset ID, because the call carries the ID and
    // not the object.
    MakePrefab(a);
    ASSERT_EQ(a.Connect("127.0.0.1", server.GetOwnPort(), ""), 0);
    // The first client must be in before b connects, or batch 0 and the IDs 1 to 3 would not be
    // its own.
    ASSERT_TRUE(PumpUntil([&] { return a.IsClient(); }));
    NetworkManager& b = MakeManager(true);
    MakePrefab(b);
    ASSERT_EQ(b.Connect("127.0.0.1", server.GetOwnPort(), ""), 0);
    ASSERT_TRUE(PumpUntil([&] { return b.IsClient(); }));

    // The first client's IDs come from its batch 0.
    const std::vector<NetworkViewID> ids{NetworkViewID::Allocated(1), NetworkViewID::Allocated(2),
                                         NetworkViewID::Allocated(3)};
    const NetKit::BitStream call = InstantiateCall(kPrefabAsset, -1, ids);
    const uint64_t stamp = 1;
    // Sent through the peer directly and only to the server. That b gets the object shows that the
    // server passes the call on.
    ASSERT_TRUE(a.GetPeer().Rpc("__RPCNetworkInstantiate", &call, NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                                a.GetServerAddress(), false, &stamp));
    TakeLog();
    NetworkView* onServer = nullptr;
    NetworkView* onB = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        UseManager(b);
        // The third ID belongs to the Turret view, the last in walk order, so finding it means the
        // IDs reached the end of the hierarchy.
        for (NetworkView* view : b.GetSynchronisedViews())
            if (view->GetViewID() == ids[2])
                onB = view;
        for (NetworkView* view : server.GetSynchronisedViews())
            if (view->GetViewID() == ids[2])
                onServer = view;
        return onB != nullptr && onServer != nullptr;
    }));
    // The view found sits on the child, so the root has to be looked up before recording.
    m_Objects.push_back(onServer->GetGameObject().GetTransform().GetRoot()->GetGameObject().GetInstanceID());
    m_Objects.push_back(onB->GetGameObject().GetTransform().GetRoot()->GetGameObject().GetInstanceID());
    // The server keeps the call in its buffer. It belongs to no view, hence the unassigned ID, and
    // is filed under the player who sent it.
    ASSERT_EQ(server.GetRpcBuffer().size(), 1u);
    EXPECT_EQ(server.GetRpcBuffer()[0].name, "__RPCNetworkInstantiate");
    EXPECT_TRUE(server.GetRpcBuffer()[0].viewID.IsUnassigned());
    EXPECT_EQ(server.GetRpcBuffer()[0].playerID, a.GetPlayerID());

    NetKit::BitStream destroy;
    // One view's ID is enough to name the object to destroy.
    ids[0].WriteCompact(destroy);
    ASSERT_TRUE(a.GetPeer().Rpc("__RPCNetworkDestroy", &destroy, NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                                a.GetServerAddress(), false, nullptr));
    auto findsFirst = [&](NetworkManager& manager) {
        for (NetworkView* view : manager.GetSynchronisedViews())
            if (view->GetViewID() == ids[0])
                return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil([&] { return !findsFirst(server) && !findsFirst(b); }));

    // A destroy of a view nobody has is reported and still passed on.
    NetKit::BitStream unknown;
    NetworkViewID::Allocated(40).WriteCompact(unknown);
    ASSERT_TRUE(a.GetPeer().Rpc("__RPCNetworkDestroy", &unknown, NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                                a.GetServerAddress(), false, nullptr));
    TakeLog();
    size_t reports = 0;
    ASSERT_TRUE(PumpUntil([&] {
        // Added up over polls, since the two reports may come in different ones and TakeLog hands
        // out a line just once.
        reports += CountLines(TakeLog(), "Couldn't perform remote Network.Destroy because the network view "
                                         "'AllocatedID: 40' could not be located.");
        return reports == 2; // the server's and the second client's
    }));
}

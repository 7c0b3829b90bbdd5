// Network instantiation and destruction: "__RPCNetworkInstantiate" builds a prefab copy with the
// sender's view IDs and is relayed and buffered by a server; "__RPCNetworkDestroy" removes a view's
// game object everywhere.
#include "Runtime/LegacyNetworking/NetworkManager.h"
#include "Runtime/LegacyNetworking/NetworkView.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/NetworkStatePacker.h"
#include "Runtime/ObjectModel/CloneObject.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include "Platform/NetworkingKit/Peer.h"

#include <functional>

namespace
{
// One decoded instantiate call, its fields in wire order. The scalars go through the state packer,
// while the view IDs after them are read from the stream directly, so the two kinds of read must
// keep this sequence.
struct InstantiateParameters
{
    // Decoded to keep the read position right; the group check and the relay use the value
    // OnInstantiateRpc reads for itself.
    int32_t group = 0;
    GUID asset;
    // -1 copies the prefab's game object; 0 and up picks the component of the prefab that is
    // handed to the clone call.
    int8_t componentIndex = -1;
    Vector3f position{0, 0, 0};
    Quaternionf rotation{0, 0, 0, 1};
    std::vector<NetworkViewID> viewIDs;
};

// Every field, bounded by the bits left: false for a call shorter than its fields.
bool ReadInstantiateParameters(NetKit::BitStream& stream, InstantiateParameters& out)
{
    NetworkStatePacker packer;
    NetworkStatePackerInitRead(packer, stream, true);
    NetworkSerializeInt(packer, out.group);
    for (uint32_t& word : out.asset.data)
    {
        // The packer works on signed integers, so each GUID word passes through an int32_t and is
        // cast back with its bits unchanged.
        int32_t value = 0;
        NetworkSerializeInt(packer, value);
        word = uint32_t(value);
    }
    uint8_t index = 0;
    NetworkSerializeChar(packer, index);
    // The index travels as an unsigned byte: 0xFF turns into -1, the whole-object value, while
    // 0x80 to 0xFE turn into -128 to -2, which InstantiateFromStream refuses.
    out.componentIndex = int8_t(index);
    NetworkSerializeVector3(packer, out.position, 0.0f);
    NetworkSerializeQuaternion(packer, out.rotation, 0.0f);
    int32_t count = 0;
    NetworkSerializeInt(packer, count);
    // A compact ID takes at least 16 bits: a larger count cannot be in the call.
    if (!packer.Succeeded() || count < 0 || size_t(count) > stream.GetNumberOfUnreadBits() / 16)
        return false;
    // The check above keeps this allocation in proportion to the call: with 40 bits unread, 40 /
    // 16 allows 2 IDs and a count of 3 is refused. It is an upper bound, so a single ReadCompact
    // can still run out and fail the call.
    out.viewIDs.resize(size_t(count));
    for (NetworkViewID& id : out.viewIDs)
        if (!id.ReadCompact(stream))
            return false;
    return true;
}

// Depth first: a node's components in order, then its children in order.
void WalkHierarchy(Transform& node, const std::function<void(Component&)>& visit)
{
    GameObject& gameObject = node.GetGameObject();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Component* component = gameObject.GetComponentPtrAtIndex(i))
            visit(*component);
    for (size_t i = 0; i < node.GetChildrenCount(); ++i)
        WalkHierarchy(node.GetChild(i), visit);
}
} // namespace

int32_t NetworkManager::InvokeOnNetworkInstantiate(Object&, double, int32_t)
{
    // The script dispatch of "OnNetworkInstantiate" is the scripting layer's.
    return 0;
}

// Keeps both directions in step: the GUID finds the prefab when a call arrives, and the instance
// ID finds the GUID. The second map is rebuilt from the first in AfterLoad.
void NetworkManager::SetAssetToPrefab(const GUID& asset, PPtr<GameObject> prefab)
{
    m_AssetToPrefab[asset] = prefab;
    m_PrefabToAsset[prefab.GetInstanceID()] = asset;
}

void NetworkManager::OnInstantiateRpc(NetKit::RpcParameters& parameters)
{
    const NetKit::SystemAddress& sender = parameters.sender;
    // The bit count is rounded up to whole bytes, so 13 bits of data give a 16-bit stream.
    NetKit::BitStream stream(parameters.input, size_t((parameters.numberOfBitsOfData + 7) / 8) * 8, false);
    int32_t group = 0;
    if (!stream.Read(group))
    {
        Malformed(NetKit::kIdRpc, sender);
        return;
    }
    // Only the low byte of the group counts, here and in the relay: 0x105 is treated as group 5.
    // Groups above 31 have no bit in the mask, and a sender without a player entry has no mask at
    // all, so both are refused.
    if (!MayReceiveGroup(sender, group & 0xFF))
    {
        NetworkLog(nullptr, "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    // A call cut short is refused whole: neither built here nor relayed and buffered.
    stream.ResetReadPointer();
    InstantiateParameters check;
    if (!ReadInstantiateParameters(stream, check))
    {
        Malformed(NetKit::kIdRpc, sender);
        return;
    }
    stream.ResetReadPointer();
    // The result is not looked at: a server that cannot build the object, for example because it
    // lacks the prefab, still relays the call to the others.
    InstantiateFromStream(stream, sender, parameters.remoteTimestamp);
    stream.ResetReadPointer();
    RelayRpc("__RPCNetworkInstantiate", 6, NetworkViewID{}, group & 0xFF, parameters.remoteTimestamp, sender,
             stream);
}

// Clones the prefab without waking it, assigns the view IDs in hierarchy order, wakes the clones
// and then notifies the scripts. Returns null when nothing could be built; a wrong number of view
// IDs is reported, but the object stays.
GameObject* NetworkManager::InstantiateFromStream(NetKit::BitStream& stream, const NetKit::SystemAddress& sender,
                                                  uint64_t timestamp)
{
    InstantiateParameters call;
    if (!ReadInstantiateParameters(stream, call))
    {
        Malformed(NetKit::kIdRpc, sender);
        return nullptr;
    }
    auto asset = m_AssetToPrefab.find(call.asset);
    if (asset == m_AssetToPrefab.end())
    {
        NetworkError(nullptr, "Network.Instantiate on the receiving client failed because the asset couldn't be "
                              "found in the project");
        return nullptr;
    }
    // The ID may resolve to nothing or to an object of another class, so the class is checked
    // before the cast.
    Object* resolved = PPtrDereferenceOrLoad(asset->second.GetInstanceID());
    GameObject* prefab = resolved != nullptr && resolved->IsDerivedFromClassID(GameObject::kClassID)
                             ? static_cast<GameObject*>(resolved)
                             : nullptr;
    if (prefab == nullptr)
    {
        NetworkError(nullptr, "Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* toCopy = prefab;
    if (call.componentIndex != -1)
    {
        // Below -1 is out of bounds as much as past the end.
        if (call.componentIndex < -1 || call.componentIndex >= prefab->GetComponentCount())
        {
            NetworkError(nullptr, "Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        toCopy = prefab->GetComponentPtrAtIndex(call.componentIndex);
    }
    // Filled by the clone call and handed to AwakeClones, so it has to live until the copies are
    // awake.
    TempRemapTable pairs(kMemTempAlloc);
    Object* copy = InstantiateObjectWithoutAwake(toCopy, call.position, call.rotation, pairs);
    if (copy == nullptr)
        return nullptr;
    // Cloning a component gives back a component; the walks below start from the game object that
    // holds it.
    GameObject* root = copy->IsDerivedFromClassID(GameObject::kClassID) ? static_cast<GameObject*>(copy)
                                                                         : static_cast<Component*>(copy)->GetGameObjectPtr();
    if (root == nullptr)
        return nullptr;
    // Counts IDs still to hand out, and sticks at -1 once a view finds none. Two IDs for three
    // views go 2, 1, 0, -1; three IDs for two views end at 1. Only an exact match ends at 0.
    int32_t remaining = int32_t(call.viewIDs.size());
    size_t next = 0;
    WalkHierarchy(root->GetTransform(), [&](Component& component) {
        if (!component.IsDerivedFromClassID(NetworkView::kClassID))
            return;
        auto& view = static_cast<NetworkView&>(component);
        view.SetLinkedManager(this);
        if (remaining > 0)
        {
            view.SetViewID(call.viewIDs[next++]);
            --remaining;
        }
        else
            remaining = -1;
    });
    if (remaining != 0)
        NetworkError(nullptr, "Network.Instantiate received non-matching number of view id's as contained in prefab");
    // Waking comes after the IDs are set, so code that runs on awake already sees the final view
    // IDs.
    AwakeClones(pairs);
    const double seconds = double(timestamp) / 1000.0;
    // -1 when the sender is not in the player table.
    const int32_t senderID = GetPlayerIDForAddress(sender);
    WalkHierarchy(root->GetTransform(), [&](Component& component) {
        if (!component.IsDerivedFromClassID(MonoBehaviour::kClassID))
            return;
        auto& script = static_cast<MonoBehaviour&>(component);
        if (script.GetInstance() == nullptr)
        {
            // Named after the object that holds the broken script, which need not be the root.
            const GameObject* holder = script.GetGameObjectPtr();
            NetworkError(nullptr, "Network instantiated object, %s, has a missing script component attached",
                         holder != nullptr ? holder->GetName() : root->GetName());
            return;
        }
        if (script.GetScriptCache() != nullptr && script.GetMethod(kNetworkInstantiate) != nullptr)
            InvokeOnNetworkInstantiate(script, seconds, senderID);
    });
    return root;
}

void NetworkManager::OnDestroyRpc(NetKit::RpcParameters& parameters)
{
    const NetKit::SystemAddress& sender = parameters.sender;
    NetKit::BitStream stream(parameters.input, size_t((parameters.numberOfBitsOfData + 7) / 8) * 8, false);
    NetworkViewID viewID;
    if (!viewID.ReadCompact(stream))
    {
        Malformed(NetKit::kIdRpc, sender);
        return;
    }
    NetworkLogVerbose(nullptr, "Network destroying view ID '%s'", viewID.ToString().c_str());
    // Group 0 is also what the relay uses when the view is not found here: a server without the
    // view still passes the destruction on.
    int32_t group = 0;
    if (NetworkView* view = FindView(viewID))
    {
        // Read before the destruction, as the view belongs to the object about to go.
        group = view->GetGroup();
        if (GameObject* gameObject = view->GetGameObjectPtr())
            DestroyObjectChecked(gameObject, false);
    }
    else
        NetworkError(nullptr, "Couldn't perform remote Network.Destroy because the network view '%s' could not be "
                              "located.",
                     viewID.ToString().c_str());
    stream.ResetReadPointer();
    if (IsServer())
        SendRpcToPlayers("__RPCNetworkDestroy", stream, NetKit::kHighPriority, sender, nullptr, group);
}

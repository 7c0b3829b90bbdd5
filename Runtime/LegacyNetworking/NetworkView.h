#pragma once
// NetworkView (class 148): marks a game object as known to every peer by its view ID and keeps
// its observed component (a Rigidbody, Transform, Animation or script) in sync: a full initial
// state for each peer that has not had one, then updates, delta-compressed against the last state
// sent in the reliable mode. The network manager decides when and to whom. Main thread only.

#include "Runtime/Mono/NetworkViewID.h"
#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include "Platform/NetworkingKit/BitStream.h"
#include "Platform/NetworkingKit/NetKitTypes.h"

#include <cstdint>
#include <vector>

class NetworkManager;

struct NetworkMessageInfo
{
    double timestamp = -1.0;
    int32_t sender = -1;
    NetworkViewID viewID;
};

enum NetworkStateSynchronization : int32_t
{
    kNetworkSyncOff = 0,
    kNetworkSyncReliableDeltaCompressed = 1,
    kNetworkSyncUnreliable = 2,
};

class NetworkView : public Behaviour
{
    ORVEX_OBJECT_CLASS(NetworkView, Behaviour, 148, false)
    ORVEX_DECLARE_TRANSFER
public:
    NetworkView(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NetworkView() override;

    // Installs the scripting layer's RPC-name hook; the clean-up removes it.
    static void InitializeClass();
    static void CleanupClass();

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    // Stores the ID and works out the owner address and the scope bits.
    void SetViewID(const NetworkViewID& id);
    // Stores the ID alone (the scene-ID check).
    void SetViewIDRaw(const NetworkViewID& id) { m_ViewID = id; }
    const NetKit::SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }
    void SetOwnerAddress(const NetKit::SystemAddress& address) { m_OwnerAddress = address; }
    int32_t GetGroup() const { return m_Group; }
    void SetGroup(int32_t group) { m_Group = group; }
    int32_t GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int32_t mode);
    Object* GetObserved() const;
    void SetObserved(Object* observed);

    bool IsInScope(int32_t initIndex);
    void SetScope(int32_t initIndex, bool inScope);
    void SetInitialStateSent(int32_t initIndex, bool sent);
    bool GetInitialStateSent(int32_t initIndex) const;
    void ClearInitialState();
    // Keeps the scope array as long as the manager's init indices, new ones in scope.
    void GrowScope(int32_t count);

    void SendState(const NetKit::SystemAddress& target, bool broadcast);
    void SendStateToAll() { SendState(m_OwnerAddress, true); }
    bool PackState(NetKit::BitStream& stream, std::vector<uint8_t>* newState, const std::vector<uint8_t>& base,
                   uint8_t identifier);
    // False when the state ends before its values do: nothing is applied.
    bool ReceiveState(NetKit::BitStream& stream, const NetworkMessageInfo& info, uint8_t identifier);

    NetworkManager* GetLinkedManager() const { return m_Manager; }
    // The manager is going away: the view stops referring to it.
    void ForgetManager();
    // The manager a view made by network instantiation belongs to (before it is awakened).
    void SetLinkedManager(NetworkManager* manager) { m_Manager = manager; }
    const std::vector<uint8_t>& GetLastSentState() const { return m_LastSentState; }
    bool HasReceivedInitialState() const { return m_ReceivedInitialState; }

private:
    // Runs the observed component's serializer; false (reported) for an unsupported kind.
    bool SerializeObserved(struct NetworkStatePacker& packer, const NetworkMessageInfo& info, bool reading);

    int32_t m_StateSynchronization = kNetworkSyncReliableDeltaCompressed;
    PPtr<Component> m_Observed;
    NetworkViewID m_ViewID;
    NetKit::SystemAddress m_OwnerAddress{0, 0};
    int32_t m_Group = 0;
    std::vector<uint8_t> m_LastSentState;
    std::vector<uint8_t> m_SpareState; // an earlier state's buffer, reused by the next update
    std::vector<uint8_t> m_LastReceivedState;
    bool m_ReceivedInitialState = false;
    std::vector<bool> m_InitialStateSent;
    std::vector<bool> m_Scope;
    NetworkManager* m_Manager = nullptr;
};

#pragma once
// NetworkManager (class 149, manager 13): owns the legacy networking peer, the table of connected
// players, the view lists and the RPC buffer. Each frame it dispatches every packet that arrived,
// runs the state-synchronisation pass over the views and tells scripts about connection events.
// Starting a server belongs to the script API, which this system lacks: StartServer is the C++
// form tests use, as are ConnectByGuid, the proxy and facilitator setters and StartConnectionTest.
// It also runs NAT punch-through, the proxy's relaying and the connection tester, routes the
// master server's packets to its interface, and owns the ping thread and its queue. Main thread
// only (the ping worker aside).

#include "Runtime/LegacyNetworking/ViewIDAllocator.h"
#include "Runtime/Mono/NetworkViewID.h"
#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/PlatformServices/GUID.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/PlatformServices/Thread.h"

#include "Platform/NetworkingKit/BitStream.h"
#include "Platform/NetworkingKit/NetKitTypes.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace NetKit
{
class NatPunchthroughClient;
class Peer;
struct RpcParameters;
} // namespace NetKit
class ConnectionTester;
class GameObject;
class NetworkView;
class Ping;

struct PlayerTableEntry
{
    int32_t playerIndex = -1;
    int32_t initIndex = 0;
    NetKit::SystemAddress playerAddress;
    uint32_t maySendGroups = ~0u;
    uint32_t mayReceiveGroups = ~0u;
    bool isDisconnected = false;
    bool relayed = false;
    std::string guid;
};

struct BufferedRpc
{
    std::string name;
    NetworkViewID viewID;
    int32_t playerID = -1;
    int32_t group = 0;
    std::vector<uint8_t> bytes;
    size_t bitCount = 0;
};

enum NetworkMessageID : uint8_t
{
    kMsgStateUpdate = 127,
    kMsgInitialState = 128,
    kMsgClientInit = 129,
    kMsgRemoveRpcs = 130,
    kMsgClientInitRequest = 131,
    kMsgProxyClientInit = 132,
    kMsgProxiedToServer = 133,
    kMsgProxyRelay = 134,
    kMsgProxyInbound = 135,
    kMsgProxyServerInit = 136,
};

enum NetworkPeerType : int32_t
{
    kDisconnected = 0,
    kServer = 1,
    kClient = 2,
};

class NetworkManager : public GlobalGameManager
{
    ORVEX_OBJECT_CLASS(NetworkManager, GlobalGameManager, 149, false)
    ORVEX_DECLARE_TRANSFER
public:
    NetworkManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NetworkManager() override;

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void NetworkUpdate() override;
    void NetworkOnApplicationQuit() override;

    // Tests: a peer of their own (the loopback backend); the constructor makes a UDP one.
    void SetPeer(std::unique_ptr<NetKit::Peer> peer);
    NetKit::Peer& GetPeer() const { return *m_Peer; }

    // Starts listening on 127.0.0.1 (port 0: any) as the server, player ID 0. False when the peer
    // does not start. With NAT the punch-through plugin is attached and the facilitator connected;
    // with use proxy the proxy is connected, which then gives the relay port.
    bool StartServer(uint16_t port, int32_t connectionLimit, bool useNat = false);
    // 0, -2 when the proxy cannot be contacted (use proxy), or -3 when the kit refuses to start
    // the connection.
    int32_t Connect(const char* host, uint16_t port, const char* password);
    // A NAT connect: the punch-through plugin is attached and the facilitator connected; once it
    // accepts, NAT is opened to the server's GUID. 0, or -3 when the facilitator cannot be connected.
    int32_t ConnectByGuid(const NetKit::PeerGuid& serverGuid, const char* password);
    // A direct connect to a NAT target's internal address is being tried: a pong from it connects,
    // and 6 seconds without one fail with -5.
    void SetInternalConnectPending();
    bool IsInternalConnectPending() const { return m_InternalConnectPending; }
    void Disconnect(uint32_t timeoutMs, bool resetSecurity);
    void SetIncomingPassword(const std::string& password);

    // One packet of the dispatcher (the tick's loop; tests and fuzzers call it directly).
    void ProcessPacket(NetKit::Packet& packet);

    bool IsServer() const { return m_PeerType == kServer; }
    bool IsClient() const { return m_PeerType == kClient; }
    int32_t GetPeerType() const { return m_PeerType; }
    int32_t GetPlayerID() const { return m_PlayerID; }
    int32_t GetPlayerCount() const { return int32_t(m_Players.size()); }
    const std::vector<PlayerTableEntry>& GetPlayers() const { return m_Players; }
    int32_t GetPlayerIDForAddress(const NetKit::SystemAddress& address) const;
    PlayerTableEntry* FindPlayerEntry(const NetKit::SystemAddress& address);
    PlayerTableEntry* FindPlayerEntry(int32_t playerID);
    NetKit::SystemAddress GetPlayerAddress(int32_t playerID) const;
    bool MayReceiveGroup(const NetKit::SystemAddress& address, int32_t group) const;
    bool MaySendToGroup(const NetKit::SystemAddress& address, int32_t group) const;
    uint16_t GetOwnPort() const;
    NetKit::SystemAddress GetOwnAddress() const;
    const NetKit::SystemAddress& GetServerAddress() const { return m_ServerAddress; }
    bool HasIncomingPassword() const;
    int32_t GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int32_t level) { m_DebugLevel = level; }
    float GetSendRate() const { return m_Sendrate; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
    int32_t GetLevelPrefix() const { return m_LevelPrefix; }
    void SetLevelPrefix(int32_t prefix) { m_LevelPrefix = prefix; }
    int32_t GetConnectionLimit() const { return m_ConnectionLimit; }
    uint32_t GetSendingEnabledGroups() const { return m_SendingEnabled; }
    void SetMinimumAllocatableViewIDs(int32_t count) { m_MinimumAllocatableViewIDs = count; }

    // NAT punch-through and the facilitator.
    bool GetNatEnabled() const { return m_NatEnabled; }
    const NetKit::SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    // Closes the link to the current facilitator, remembers it as the previous one and, when the
    // peer was linked to it, connects to the new one.
    void SetFacilitatorAddress(const NetKit::SystemAddress& address);
    void SetPreviousMasterServerAddress(const NetKit::SystemAddress& address)
    {
        m_PreviousMasterServerAddress = address;
    }
    const NetKit::SystemAddress& GetPreviousFacilitatorAddress() const { return m_PreviousFacilitatorAddress; }
    const NetKit::SystemAddress& GetPreviousMasterServerAddress() const { return m_PreviousMasterServerAddress; }

    // The proxy.
    void SetProxyAddress(const NetKit::SystemAddress& address) { m_ProxyAddress = address; }
    const NetKit::SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }
    void SetUseProxy(bool use) { m_UseProxy = use; }
    bool GetUseProxy() const { return m_UseProxy; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    uint16_t GetRelayPort() const { return m_RelayPort; }

    // The connection tester: mode 1 detects the NAT type, any other positive mode tests the
    // external port. The tester's own peer is `peer` (null: a UDP one). Its status is read back
    // every tick.
    void StartConnectionTest(int32_t mode, std::unique_ptr<NetKit::Peer> peer = nullptr);
    void SetConnectionTesterAddress(const NetKit::SystemAddress& address) { m_ConnTesterAddress = address; }
    const NetKit::SystemAddress& GetConnectionTesterAddress() const { return m_ConnTesterAddress; }
    int32_t GetConnectionTesterStatus() const { return m_ConnTesterStatus; }
    ConnectionTester* GetConnectionTester() const { return m_ConnTester.get(); }

    // Pings: the record's reference passes to the queue; the thread runs one record at a time.
    void QueuePing(Ping* record);
    bool IsPingThreadRunning() const { return m_PingThread.IsRunning(); }
    size_t GetQueuedPingCount() const { return m_PingQueue.size(); }

    // The lowest free init index; every view gets its initial-state bit cleared and its scope bit
    // set for it.
    int32_t GetValidInitIndex();
    int32_t GetInitIndexCount() const { return int32_t(m_UsedInitIndices.size()); }

    // View IDs.
    ViewIDAllocator& GetViewIDAllocator() { return m_Allocator; }
    bool IsMyViewID(const NetworkViewID& id) const;
    // Synchronised views, then unsynchronised ones; reports a miss.
    NetworkView* FindView(const NetworkViewID& id);
    NetworkViewID GetUnusedSceneViewID() const;
    // The scene-ID check a loaded view runs.
    void CheckSceneViewID(NetworkView& view);

    // The view lists.
    void AddToAllViews(NetworkView& view);
    void RemoveFromAllViews(NetworkView& view);
    void AddActiveView(NetworkView& view, bool synchronised);
    void RemoveActiveView(NetworkView& view);
    const std::vector<NetworkView*>& GetAllViews() const { return m_AllViews; }
    const std::vector<NetworkView*>& GetSynchronisedViews() const { return m_Synchronised; }

    // RPCs.
    void ReceiveRpc(NetKit::RpcParameters& parameters);
    void RelayRpc(const char* name, int32_t mode, const NetworkViewID& viewID, int32_t group, uint64_t timestamp,
                  const NetKit::SystemAddress& sender, NetKit::BitStream& stream);
    void SendRpcToPlayers(const char* name, const NetKit::BitStream& stream, int32_t priority,
                          const NetKit::SystemAddress& excluded, const uint64_t* timestamp, int32_t group);
    void RelayRpcToPlayer(const char* name, const NetKit::BitStream& stream, int32_t playerID);
    void AddRpcToBuffer(const char* name, int32_t playerID, const NetworkViewID& viewID, int32_t group,
                        const NetKit::BitStream& stream);
    void SendBufferedRpcs(const PlayerTableEntry& player);
    void RemoveRpcs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask);
    const std::vector<BufferedRpc>& GetRpcBuffer() const { return m_RpcBuffer; }
    // Registers a script RPC name with the peer (the scripting layer's hook ends here).
    void RegisterRpcName(const char* name);

    // Instantiation (the "__RPCNetworkInstantiate" parameters in `stream`).
    GameObject* InstantiateFromStream(NetKit::BitStream& stream, const NetKit::SystemAddress& sender,
                                      uint64_t timestamp);
    void SetAssetToPrefab(const GUID& asset, PPtr<GameObject> prefab);
    const std::map<GUID, PPtr<GameObject>>& GetAssetToPrefab() const { return m_AssetToPrefab; }

    // Batch RPC handlers and the instantiate and destroy handlers, registered with the peer.
    void OnRequestViewIDBatch(NetKit::RpcParameters& parameters);
    void OnReceiveViewIDBatch(NetKit::RpcParameters& parameters);
    void OnInstantiateRpc(NetKit::RpcParameters& parameters);
    void OnDestroyRpc(NetKit::RpcParameters& parameters);

    // Logging by level: errors at 0 and above, logs at 1, verbose logs at 2.
    void NetworkError(const Object* object, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    void NetworkLog(const Object* object, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    void NetworkLogVerbose(const Object* object, const char* format, ...) const
        __attribute__((format(printf, 3, 4)));

    // The scripting hooks: no script dispatch in this system, so both answer 0.
    static int32_t InvokeRpc(GameObject& gameObject, const char* name, NetKit::BitStream& stream,
                             const NetKit::SystemAddress& sender, const NetworkViewID& viewID, uint64_t timestamp,
                             NetworkView& view);
    static int32_t InvokeOnNetworkInstantiate(Object& script, double timestamp, int32_t sender);
    // Where the scripting layer's method dispatch attaches: called by InvokeRpc with what it got.
    using RpcInvokedHook = void (*)(GameObject& gameObject, const char* name, NetKit::BitStream& stream,
                                    const NetKit::SystemAddress& sender, const NetworkViewID& viewID,
                                    uint64_t timestamp, NetworkView& view);
    static void SetRpcInvokedHook(RpcInvokedHook hook);

private:
    void RegisterInternalRpcs();
    void SetAddressDefaults();
    void ClientInitRequest(NetKit::Packet& packet);
    void ReceiveClientInit(NetKit::Packet& packet);
    void SendClientInitRequest(NetKit::Packet& packet);
    void ConnectionEnded(NetKit::Packet& packet, uint8_t identifier);
    void RemovePlayer(const NetKit::SystemAddress& address);
    void ReceiveStateMessage(NetKit::Packet& packet);
    void ReceiveRemoveRpcs(NetKit::Packet& packet);
    void SynchronisationPass();
    void Malformed(uint8_t identifier, const NetKit::SystemAddress& sender) const;
    void SendToAll(const struct MessageIdentifier& message, int32_t parameter, bool withParameter);
    bool SendStream(const NetKit::BitStream& stream, int32_t priority, int32_t reliability,
                    const NetKit::SystemAddress& target, bool broadcast);
    void ReleaseInitIndex(int32_t index);
    void ConnectionAccepted(NetKit::Packet& packet);
    void NatResult(NetKit::Packet& packet, uint8_t identifier);
    void ProxyInbound(NetKit::Packet& packet);
    void ProxyServerInit(NetKit::Packet& packet);
    // True when a 135 or 136 may be taken from the sender: use proxy set and the proxy's address.
    bool AcceptFromProxy(const NetKit::SystemAddress& sender) const;
    void ClientInitRequestFrom(NetKit::BitStream& request, const NetKit::Packet& packet,
                               const NetKit::SystemAddress* relayedClient);
    void AttachNatPlugin();
    void DetachNatPlugin();
    bool ConnectToFacilitator();
    void StartPingThread(Ping* record);
    void StopPingThread();
    // The ping runner goes with the last manager that installed it (once per manager).
    void ReleasePingRunner();

    // Serialized.
    int32_t m_DebugLevel = 0;
    float m_Sendrate = 15.0f;
    std::map<GUID, PPtr<GameObject>> m_AssetToPrefab;
    std::map<int32_t, GUID> m_PrefabToAsset;

    bool m_MessageQueueRunning = true;
    double m_LastSendTime = -1.0;
    int32_t m_PeerType = kDisconnected;
    int32_t m_PlayerID = -1;
    int32_t m_HighestPlayerID = 0;
    int32_t m_MinimumAllocatableViewIDs = 100;
    std::unique_ptr<NetKit::Peer> m_Peer;
    NetKit::Packet* m_Packet = nullptr;
    int32_t m_LevelPrefix = 0;
    NetKit::BitStream m_Stream;
    NetKit::SystemAddress m_ServerAddress;
    std::string m_ServerPassword;
    std::vector<BufferedRpc> m_RpcBuffer;
    std::vector<NetworkView*> m_Synchronised;
    std::vector<NetworkView*> m_SyncPassViews;
    std::vector<NetworkView*> m_Unsynchronised;
    std::vector<NetworkView*> m_AllViews;
    std::vector<PlayerTableEntry> m_Players;
    ViewIDAllocator m_Allocator;
    uint32_t m_SendingEnabled = 0;
    std::vector<bool> m_UsedInitIndices;
    int32_t m_ConnectionLimit = 0;
    std::vector<std::string> m_RegisteredRpcNames;
    // NAT punch-through, the tester and the proxy.
    NetKit::SystemAddress m_FacilitatorAddress;
    NetKit::SystemAddress m_PreviousFacilitatorAddress;
    NetKit::SystemAddress m_PreviousMasterServerAddress;
    bool m_NatEnabled = false;
    std::unique_ptr<NetKit::NatPunchthroughClient> m_NatClient;
    NetKit::PeerGuid m_ServerGuid;
    bool m_InternalConnectPending = false;
    double m_InternalConnectStart = 0.0;
    std::unique_ptr<ConnectionTester> m_ConnTester;
    int32_t m_ConnTesterStatus = -1;
    NetKit::SystemAddress m_ConnTesterAddress;
    NetKit::SystemAddress m_ProxyAddress;
    bool m_UseProxy = false;
    std::string m_ProxyPassword;
    uint16_t m_RelayPort = 0;
    // The ping thread and the records waiting for it (main thread only).
    Thread m_PingThread;
    std::deque<Ping*> m_PingQueue;
    bool m_HoldsPingRunner = false;
};

NetworkManager* GetNetworkManagerPtr();
NetworkManager& GetNetworkManager();

// Wall-clock seconds of the networking timers: the engine's real time, or the kit's clock when
// no time manager runs.
double NetworkRealTime();

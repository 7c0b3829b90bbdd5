#include "Runtime/LegacyNetworking/NetworkManager.h"

#include "Runtime/LegacyNetworking/Internal/NetworkTransfers.h"
#include "Runtime/LegacyNetworking/NetworkView.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObjectQueries.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include "Platform/NetworkingKit/Peer.h"

#include <algorithm>
#include <cassert>
#include <cstdarg>

ORVEX_IMPLEMENT_OBJECT_CLASS(NetworkManager)

namespace
{
constexpr int32_t kNetworkProtocolVersion = 1;
constexpr uint16_t kFacilitatorPort = 50005;
constexpr uint16_t kConnTesterPort = 10737;
constexpr uint16_t kProxyPort = 10746;

const bool s_NetworkManagerProvided = []
{
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(NetworkManager));
    return true;
}();

NetworkManager& ContextOf(NetKit::RpcParameters* parameters)
{
    return *static_cast<NetworkManager*>(parameters->context);
}

void ReceiveScriptRpc(NetKit::RpcParameters* parameters)
{
    ContextOf(parameters).ReceiveRpc(*parameters);
}
void RequestViewIDBatchRpc(NetKit::RpcParameters* parameters)
{
    ContextOf(parameters).OnRequestViewIDBatch(*parameters);
}
void ReceiveViewIDBatchRpc(NetKit::RpcParameters* parameters)
{
    ContextOf(parameters).OnReceiveViewIDBatch(*parameters);
}
void InstantiateRpc(NetKit::RpcParameters* parameters)
{
    ContextOf(parameters).OnInstantiateRpc(*parameters);
}
void DestroyRpc(NetKit::RpcParameters* parameters)
{
    ContextOf(parameters).OnDestroyRpc(*parameters);
}

uint32_t GroupBit(int32_t group)
{
    return group >= 0 && group < 32 ? 1u << uint32_t(group) : 0u;
}

std::string FormatArguments(const char* format, va_list args)
{
    return FormatStringV(format, args);
}

NetKit::SystemAddress AddressWithPort(uint16_t port)
{
    NetKit::SystemAddress address;
    address.binaryAddress = 0xFFFFFFFFu;
    address.port = port;
    return address;
}
} // namespace

NetworkManager::NetworkManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_Peer = NetKit::CreateUdpPeer();
    RegisterInternalRpcs();
    m_Peer->SetOccasionalPing(true);
    m_MinimumAllocatableViewIDs = 100;
    Disconnect(0, true);
    SetAddressDefaults();
}

NetworkManager::~NetworkManager() = default;

template <class TransferFunction> void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab");
}
ORVEX_IMPLEMENT_TRANSFER(NetworkManager)

void NetworkManager::PrepareForDestroy()
{
    m_Peer.reset();
    for (NetworkView* view : std::vector<NetworkView*>(m_AllViews))
        view->ForgetManager();
    for (NetworkView* view : std::vector<NetworkView*>(m_Synchronised))
        view->ForgetManager();
    for (NetworkView* view : std::vector<NetworkView*>(m_Unsynchronised))
        view->ForgetManager();
    m_AllViews.clear();
    m_Synchronised.clear();
    m_Unsynchronised.clear();
    Super::PrepareForDestroy();
}

void NetworkManager::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    m_PrefabToAsset.clear();
    for (const auto& entry : m_AssetToPrefab)
        m_PrefabToAsset[entry.second.GetInstanceID()] = entry.first;
}

void NetworkManager::SetPeer(std::unique_ptr<NetKit::Peer> peer)
{
    assert(peer != nullptr);
    m_Peer = std::move(peer);
    RegisterInternalRpcs();
    m_Peer->SetOccasionalPing(true);
}

void NetworkManager::RegisterInternalRpcs()
{
    m_Peer->RegisterRpc("__RPCNetworkInstantiate", &InstantiateRpc, this);
    m_Peer->RegisterRpc("__RPCReceiveViewIDBatch", &ReceiveViewIDBatchRpc, this);
    m_Peer->RegisterRpc("__RPCRequestViewIDBatch", &RequestViewIDBatchRpc, this);
    m_Peer->RegisterRpc("__RPCNetworkDestroy", &DestroyRpc, this);
    for (const std::string& name : m_RegisteredRpcNames)
        m_Peer->RegisterRpc(name.c_str(), &ReceiveScriptRpc, this);
}

void NetworkManager::RegisterRpcName(const char* name)
{
    if (name == nullptr || *name == '\0')
        return;
    if (std::find(m_RegisteredRpcNames.begin(), m_RegisteredRpcNames.end(), name) == m_RegisteredRpcNames.end())
        m_RegisteredRpcNames.emplace_back(name);
    m_Peer->RegisterRpc(name, &ReceiveScriptRpc, this);
}

void NetworkManager::SetAddressDefaults()
{
    m_FacilitatorAddress = AddressWithPort(kFacilitatorPort);
    m_ConnTesterAddress = AddressWithPort(kConnTesterPort);
    m_ConnectionLimit = 0;
    m_ProxyAddress = AddressWithPort(kProxyPort);
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

// ---- logging

namespace
{
// The three log levels' common body: the message is formatted and logged only when the manager's
// debug level reaches the level it needs.
void LogAtDebugLevel(int debugLevel, int needed, LogMessageFlags mode, const Object* object, const char* format, va_list args)
{
    if (debugLevel < needed)
        return;
    const std::string text = FormatArguments(format, args);
    LogMessage(text.c_str(), 0, __FILE__, __LINE__, mode, object != nullptr ? object->GetInstanceID() : 0);
}
} // namespace

void NetworkManager::NetworkError(const Object* object, const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    LogAtDebugLevel(m_DebugLevel, 0, kLogError, object, format, args);
    va_end(args);
}

void NetworkManager::NetworkLog(const Object* object, const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    LogAtDebugLevel(m_DebugLevel, 1, kLogPlain, object, format, args);
    va_end(args);
}

void NetworkManager::NetworkLogVerbose(const Object* object, const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    LogAtDebugLevel(m_DebugLevel, 2, kLogPlain, object, format, args);
    va_end(args);
}

void NetworkManager::Malformed(uint8_t identifier, const NetKit::SystemAddress& sender) const
{
    NetworkError(nullptr, "Malformed message %d from %s", int(identifier), sender.ToString().c_str());
}

void NetworkManager::SendToAll(const MessageIdentifier& message, int32_t parameter, bool withParameter)
{
    MessageData data;
    data.type = withParameter ? kMessageParameterInt : kMessageParameterNone;
    data.data = withParameter ? parameter : 0;
    SendMessageToAllGameObjects(message, data);
}

bool NetworkManager::SendStream(const NetKit::BitStream& stream, int32_t priority, int32_t reliability,
                                const NetKit::SystemAddress& target, bool broadcast)
{
    return m_Peer->Send(stream, NetKit::Priority(priority), NetKit::Reliability(reliability), 0, target, broadcast);
}

// ---- connection

bool NetworkManager::StartServer(uint16_t port, int32_t connectionLimit)
{
    if (m_Peer->IsActive() || connectionLimit < 0)
        return false;
    if (!m_Peer->Startup(uint16_t(std::min(connectionLimit, 65535)), 0, port))
        return false;
    m_PeerType = kServer;
    m_PlayerID = 0;
    m_HighestPlayerID = 0;
    m_ConnectionLimit = connectionLimit;
    m_SendingEnabled = ~0u;
    m_Allocator.Reset(m_Allocator.GetBatchSize(), uint32_t(m_MinimumAllocatableViewIDs), 0, 0);
    NetworkLog(nullptr, "Running as server. Player ID is 0.");
    return true;
}

int32_t NetworkManager::Connect(const char* host, uint16_t port, const char* password)
{
    if (!m_Peer->IsActive() && !m_Peer->Startup(1, 0, 0))
    {
        ErrorString("Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                    "existing connections.");
        return -3;
    }
    m_ServerPassword = password != nullptr ? password : "";
    if (!m_Peer->Connect(host, port, m_ServerPassword.c_str(), int32_t(m_ServerPassword.size())))
    {
        ErrorString("Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                    "existing connections.");
        return -3;
    }
    NetworkLog(nullptr, "Running as client. No player ID set yet.");
    return 0;
}

void NetworkManager::SetIncomingPassword(const std::string& password)
{
    m_Peer->SetIncomingPassword(password.c_str(), int32_t(password.size()));
}

bool NetworkManager::HasIncomingPassword() const
{
    int32_t length = 0;
    m_Peer->GetIncomingPassword(nullptr, &length);
    return length != 0;
}

void NetworkManager::Disconnect(uint32_t timeoutMs, bool resetSecurity)
{
    // The master-server interface's unregistering comes with its own manager.
    m_Peer->Shutdown(timeoutMs);
    if (m_PeerType == kServer || m_PeerType == kClient)
        SendToAll(kDisconnectedFromServer, NetKit::kIdDisconnectionNotification, true);
    if (resetSecurity)
    {
        m_Peer->DisableSecurity();
        m_Peer->SetIncomingPassword(nullptr, 0);
    }
    m_Players.clear();
    m_PeerType = kDisconnected;
    m_MessageQueueRunning = true;
    m_SendingEnabled = 0;
    m_LevelPrefix = 0;
    m_RpcBuffer.clear();
    m_ServerAddress = NetKit::kUnassignedSystemAddress;
    m_ServerPassword.clear();
    m_PlayerID = -1;
    m_HighestPlayerID = 0;
    m_LastSendTime = -1.0;
    m_UsedInitIndices.clear();
    for (NetworkView* view : m_AllViews)
        view->ClearInitialState();
}

void NetworkManager::NetworkOnApplicationQuit()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr || !input->GetQuitRequested())
        return;
    Disconnect(100, true);
    m_MinimumAllocatableViewIDs = 100;
    SetAddressDefaults();
}

// ---- the tick

void NetworkManager::NetworkUpdate()
{
    m_Packet = nullptr;
    NetKit::Packet* packet = m_MessageQueueRunning ? m_Peer->Receive() : nullptr;
    while (packet != nullptr)
    {
        m_Packet = packet;
        ProcessPacket(*packet);
        m_Packet = nullptr;
        if (m_Peer == nullptr)
            return;
        m_Peer->DeallocatePacket(packet);
        if (!m_MessageQueueRunning)
            break;
        packet = m_Peer->Receive();
    }
    m_Packet = nullptr;
    if (!m_Peer->IsActive())
        return;
    SynchronisationPass();
    NetKit::SleepMs(0);
}

void NetworkManager::SynchronisationPass()
{
    const TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetRealtimeSinceStartup() : double(NetKit::GetTimeMs()) / 1000.0;
    if (!(now > m_LastSendTime + 1.0 / double(m_Sendrate)) || m_Players.empty())
        return;
    const NetKit::SystemAddress own = GetOwnAddress();
    for (NetworkView* view : std::vector<NetworkView*>(m_Synchronised))
    {
        if ((GroupBit(view->GetGroup()) & m_SendingEnabled) == 0)
            continue;
        if (IsClient())
        {
            if (view->GetOwnerAddress() == own)
                view->SendState(m_ServerAddress, false);
        }
        else if (IsServer())
            view->SendState(view->GetOwnerAddress(), true);
    }
    m_LastSendTime = now;
}

void NetworkManager::ProcessPacket(NetKit::Packet& packet)
{
    if (packet.data.empty())
        return;
    uint8_t identifier = packet.data[0];
    if (identifier == NetKit::kIdTimestamp && packet.data.size() >= 10)
        identifier = packet.data[9];
    const NetKit::SystemAddress& sender = packet.systemAddress;
    const std::string from = sender.ToString();
    switch (identifier)
    {
    case NetKit::kIdInternalPing:
        break;
    case NetKit::kIdRpc:
        if (const char* error = m_Peer->HandleRpcPacket(packet.data.data(), packet.Length(), sender))
            NetworkError(nullptr, "%s", error);
        break;
    case NetKit::kIdConnectionRequestAccepted:
        SendClientInitRequest(packet);
        break;
    case NetKit::kIdConnectionAttemptFailed:
        NetworkError(nullptr, "The connection request to %s failed. Are you sure the server can be connected to?",
                     from.c_str());
        SendToAll(kFailedToConnect, identifier, true);
        break;
    case NetKit::kIdAlreadyConnected:
        NetworkError(nullptr,
                     "Failed to connect to %s because this system is already connected. This can occur when the "
                     "network connection is disconnected too quickly for the remote system to receive the "
                     "disconnect notification, for example when using Network.Disconnect(0).",
                     from.c_str());
        SendToAll(kFailedToConnect, identifier, true);
        break;
    case NetKit::kIdNewIncomingConnection:
        if (IsServer())
            NetworkLog(nullptr, "New connection established (%s)", from.c_str());
        else
        {
            m_Peer->CloseConnection(sender, true);
            NetworkError(nullptr, "New incoming connection but not a server.");
        }
        break;
    case NetKit::kIdNoFreeIncomingConnections:
        NetworkError(nullptr, "The system we attempted to connect to is not accepting new connections.");
        SendToAll(kFailedToConnect, identifier, true);
        break;
    case NetKit::kIdDisconnectionNotification:
    case NetKit::kIdConnectionLost:
        ConnectionEnded(packet, identifier);
        break;
    case NetKit::kIdRsaPublicKeyMismatch:
        NetworkError(nullptr,
                     "We preset an RSA public key which does not match what the system we connected to is using.");
        SendToAll(kFailedToConnect, identifier, true);
        break;
    case NetKit::kIdConnectionBanned:
        NetworkError(nullptr, "We are banned from the system we attempted to connect to.");
        SendToAll(kFailedToConnect, identifier, true);
        break;
    case NetKit::kIdInvalidPassword:
        NetworkError(nullptr, "The remote system is using a password and has refused our connection because we did "
                              "not set the correct password.");
        SendToAll(kFailedToConnect, identifier, true);
        break;
    case NetKit::kIdModifiedPacket:
        NetworkError(nullptr, "A packet has been tampered with in transit.");
        break;
    case NetKit::kIdPong:
        LogString(FormatString("Received pong from %s", from.c_str()).c_str());
        break;
    case kMsgStateUpdate:
    case kMsgInitialState:
        ReceiveStateMessage(packet);
        break;
    case kMsgClientInit:
        if (IsServer())
            NetworkError(nullptr, "Unhandled message %d from %s", int(identifier), from.c_str());
        else
            ReceiveClientInit(packet);
        break;
    case kMsgRemoveRpcs:
        if (IsServer())
            ReceiveRemoveRpcs(packet);
        else
            NetworkError(nullptr, "Unhandled message %d from %s", int(identifier), from.c_str());
        break;
    case kMsgClientInitRequest:
        if (IsServer())
            ClientInitRequest(packet);
        else
            NetworkError(nullptr, "Unhandled message %d from %s", int(identifier), from.c_str());
        break;
    default:
        NetworkError(nullptr, "Unhandled message %d from %s", int(identifier), from.c_str());
        break;
    }
}

void NetworkManager::SendClientInitRequest(NetKit::Packet& packet)
{
    m_Stream.Reset();
    m_Stream.Write<uint8_t>(kMsgClientInitRequest);
    m_Stream.Write<int32_t>(kNetworkProtocolVersion);
    m_ServerAddress = packet.systemAddress;
    if (!SendStream(m_Stream, NetKit::kHighPriority, NetKit::kReliableOrdered, packet.systemAddress, false))
        ErrorString("Failed to send client init to server.");
    NetworkLog(nullptr, "Connected to %s\n", packet.systemAddress.ToString().c_str());
}

void NetworkManager::ClientInitRequest(NetKit::Packet& packet)
{
    const NetKit::SystemAddress& sender = packet.systemAddress;
    NetKit::BitStream request(packet.data.data(), packet.data.size());
    uint8_t identifier = 0;
    int32_t version = 0;
    if (!request.Read(identifier) || !request.Read(version))
    {
        Malformed(kMsgClientInitRequest, sender);
        return;
    }
    // A second request from a connected player would leave a stale entry behind at its disconnect.
    if (FindPlayerEntry(sender) != nullptr)
    {
        NetworkError(nullptr, "Ignored a repeated client init request from %s", sender.ToString().c_str());
        return;
    }
    const int32_t playerID = ++m_HighestPlayerID;
    NetworkLogVerbose(nullptr, "Network protocol version %d connected", version);
    PlayerTableEntry entry;
    entry.playerIndex = playerID;
    entry.initIndex = GetValidInitIndex();
    entry.playerAddress = sender;
    entry.guid = packet.guid.ToString();
    m_Players.push_back(entry);

    m_Stream.Reset();
    m_Stream.Write<uint8_t>(kMsgClientInit);
    m_Stream.Write<int32_t>(kNetworkProtocolVersion);
    m_Stream.Write<int32_t>(m_PlayerID);
    m_Stream.Write<int32_t>(playerID);
    const uint32_t batchSize = m_Allocator.GetBatchSize();
    const uint32_t batches = (uint32_t(std::max(m_MinimumAllocatableViewIDs, 1)) - 1) / batchSize + 1;
    m_Stream.Write<uint32_t>(batchSize);
    m_Stream.Write<uint32_t>(batches);
    for (uint32_t i = 0; i < batches; ++i)
        m_Stream.Write<uint32_t>(m_Allocator.AllocateBatch(playerID));
    NetworkLogVerbose(nullptr, "Allocated %d batches of size %d for player %d", int(batches), int(batchSize),
                      playerID);
    if (SendStream(m_Stream, NetKit::kHighPriority, NetKit::kReliableOrdered, sender, false))
        NetworkLog(nullptr, "Sent initalization to player %d", playerID);
    else
        ErrorString("Failed to send initialization message to new client");
    SendBufferedRpcs(entry);
    SendToAll(kPlayerConnected, playerID, true);
}

void NetworkManager::ReceiveClientInit(NetKit::Packet& packet)
{
    m_Stream = NetKit::BitStream(packet.data.data(), packet.data.size());
    uint8_t identifier = 0;
    int32_t ignored = 0, serverID = 0, ownID = 0;
    uint32_t batchSize = 0, count = 0;
    if (!m_Stream.Read(identifier) || !m_Stream.Read(ignored) || !m_Stream.Read(serverID) || !m_Stream.Read(ownID) ||
        !m_Stream.Read(batchSize) || !m_Stream.Read(count) || size_t(count) > m_Stream.GetNumberOfUnreadBits() / 32)
    {
        Malformed(kMsgClientInit, packet.systemAddress);
        return;
    }
    std::vector<uint32_t> batches(count);
    for (uint32_t& batch : batches)
        m_Stream.Read(batch);
    m_PlayerID = ownID;
    m_Allocator.Reset(batchSize, uint32_t(m_MinimumAllocatableViewIDs), serverID, ownID);
    for (uint32_t batch : batches)
        m_Allocator.FeedAvailableBatch(batch);
    PlayerTableEntry server;
    server.playerIndex = serverID;
    server.initIndex = 0;
    server.playerAddress = packet.systemAddress;
    m_Players.push_back(server);
    m_PeerType = kClient;
    m_SendingEnabled = ~0u;
    SendToAll(kConnectedToServer, 0, false);
    NetworkLog(nullptr, "Set player ID to %d\n", m_PlayerID);
}

void NetworkManager::ConnectionEnded(NetKit::Packet& packet, uint8_t identifier)
{
    const NetKit::SystemAddress& sender = packet.systemAddress;
    if (IsServer())
    {
        NetworkLog(nullptr, "A client has disconnected from this server. Player ID %d, IP %s",
                   GetPlayerIDForAddress(sender), sender.ToString().c_str());
        RemovePlayer(sender);
    }
    else if (IsClient())
    {
        LogString("The server has disconnected from the client. Most likely the server has shut down.");
        SendToAll(kDisconnectedFromServer, identifier, true);
        m_PeerType = kDisconnected;
        m_Players.clear();
    }
}

void NetworkManager::RemovePlayer(const NetKit::SystemAddress& address)
{
    const int32_t playerID = GetPlayerIDForAddress(address);
    if (playerID == -1)
    {
        NetworkError(nullptr, "A client which was not in the connected player list disconnected. ???");
        return;
    }
    if (PlayerTableEntry* entry = FindPlayerEntry(playerID))
        entry->isDisconnected = true;
    SendToAll(kPlayerDisconnected, playerID, true);
    auto it = std::find_if(m_Players.begin(), m_Players.end(),
                           [playerID](const PlayerTableEntry& entry) { return entry.playerIndex == playerID; });
    if (it == m_Players.end())
        return;
    ReleaseInitIndex(it->initIndex);
    m_Players.erase(it);
}

// ---- queries

int32_t NetworkManager::GetPlayerIDForAddress(const NetKit::SystemAddress& address) const
{
    for (const PlayerTableEntry& entry : m_Players)
        if (entry.playerAddress == address)
            return entry.playerIndex;
    return -1;
}

PlayerTableEntry* NetworkManager::FindPlayerEntry(const NetKit::SystemAddress& address)
{
    for (PlayerTableEntry& entry : m_Players)
        if (entry.playerAddress == address)
            return &entry;
    return nullptr;
}

PlayerTableEntry* NetworkManager::FindPlayerEntry(int32_t playerID)
{
    for (PlayerTableEntry& entry : m_Players)
        if (entry.playerIndex == playerID)
            return &entry;
    return nullptr;
}

NetKit::SystemAddress NetworkManager::GetPlayerAddress(int32_t playerID) const
{
    for (const PlayerTableEntry& entry : m_Players)
        if (entry.playerIndex == playerID)
            return entry.playerAddress;
    return NetKit::kUnassignedSystemAddress;
}

bool NetworkManager::MayReceiveGroup(const NetKit::SystemAddress& address, int32_t group) const
{
    for (const PlayerTableEntry& entry : m_Players)
        if (entry.playerAddress == address)
            return (entry.mayReceiveGroups & GroupBit(group)) != 0;
    return false;
}

bool NetworkManager::MaySendToGroup(const NetKit::SystemAddress& address, int32_t group) const
{
    for (const PlayerTableEntry& entry : m_Players)
        if (entry.playerAddress == address)
            return (entry.maySendGroups & GroupBit(group)) != 0;
    NetworkError(nullptr, "NetworkPlayer instance not found for address %s, probably not connected",
                 address.ToString().c_str());
    return false;
}

uint16_t NetworkManager::GetOwnPort() const
{
    return m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
}

NetKit::SystemAddress NetworkManager::GetOwnAddress() const
{
    return m_Peer->GetInternalID();
}

int32_t NetworkManager::GetValidInitIndex()
{
    for (size_t i = 0; i < m_UsedInitIndices.size(); ++i)
    {
        if (m_UsedInitIndices[i])
            continue;
        m_UsedInitIndices[i] = true;
        for (NetworkView* view : m_AllViews)
        {
            view->SetInitialStateSent(int32_t(i), false);
            view->SetScope(int32_t(i), true);
        }
        return int32_t(i);
    }
    const int32_t index = int32_t(m_UsedInitIndices.size());
    m_UsedInitIndices.push_back(true);
    for (NetworkView* view : m_AllViews)
        view->SetScope(index, true);
    return index;
}

void NetworkManager::ReleaseInitIndex(int32_t index)
{
    if (index >= 0 && size_t(index) < m_UsedInitIndices.size())
        m_UsedInitIndices[size_t(index)] = false;
}

// ---- views and view IDs

bool NetworkManager::IsMyViewID(const NetworkViewID& id) const
{
    return m_Allocator.FindOwner(id) == m_PlayerID;
}

NetworkView* NetworkManager::FindView(const NetworkViewID& id)
{
    for (NetworkView* view : m_Synchronised)
        if (view->GetViewID() == id)
            return view;
    for (NetworkView* view : m_Unsynchronised)
        if (view->GetViewID() == id)
            return view;
    NetworkError(nullptr, "View ID %s not found during lookup. Strange behaviour may occur", id.ToString().c_str());
    return nullptr;
}

NetworkViewID NetworkManager::GetUnusedSceneViewID() const
{
    uint32_t highest = 0;
    for (const NetworkView* view : m_AllViews)
        if (view->GetViewID().IsSceneID())
            highest = std::max(highest, view->GetViewID().id);
    return NetworkViewID::Scene(highest + 1, 0);
}

void NetworkManager::CheckSceneViewID(NetworkView& view)
{
    const NetworkViewID id = view.GetViewID();
    if (id.IsUnassigned())
    {
        view.SetViewIDRaw(GetUnusedSceneViewID());
        NetworkLog(&view, "Allocating scene view ID to new object");
        return;
    }
    bool keep = id.IsSceneID() && id.id != 0;
    for (const std::vector<NetworkView*>* list : {&m_Synchronised, &m_Unsynchronised})
        for (const NetworkView* other : *list)
            if (keep && other != &view && other->GetViewID() == id)
                keep = false;
    if (keep)
        return;
    LogMessage(FormatString("Fixing invalid scene view ID %s", id.ToString().c_str()).c_str(), 0, __FILE__, __LINE__,
               kLogPlain, view.GetInstanceID());
    view.SetViewIDRaw(GetUnusedSceneViewID());
}

void NetworkManager::AddToAllViews(NetworkView& view)
{
    if (std::find(m_AllViews.begin(), m_AllViews.end(), &view) == m_AllViews.end())
        m_AllViews.push_back(&view);
}

void NetworkManager::RemoveFromAllViews(NetworkView& view)
{
    m_AllViews.erase(std::remove(m_AllViews.begin(), m_AllViews.end(), &view), m_AllViews.end());
}

void NetworkManager::AddActiveView(NetworkView& view, bool synchronised)
{
    RemoveActiveView(view);
    (synchronised ? m_Synchronised : m_Unsynchronised).push_back(&view);
}

void NetworkManager::RemoveActiveView(NetworkView& view)
{
    m_Synchronised.erase(std::remove(m_Synchronised.begin(), m_Synchronised.end(), &view), m_Synchronised.end());
    m_Unsynchronised.erase(std::remove(m_Unsynchronised.begin(), m_Unsynchronised.end(), &view),
                           m_Unsynchronised.end());
}

// ---- state messages

void NetworkManager::ReceiveStateMessage(NetKit::Packet& packet)
{
    const NetKit::SystemAddress& sender = packet.systemAddress;
    m_Stream = NetKit::BitStream(packet.data.data(), packet.data.size());
    NetworkMessageInfo info;
    uint8_t identifier = 0;
    if (!m_Stream.Read(identifier))
        return;
    if (identifier == NetKit::kIdTimestamp)
    {
        uint64_t stamp = 0;
        if (!m_Stream.Read(stamp) || !m_Stream.Read(identifier))
        {
            Malformed(NetKit::kIdTimestamp, sender);
            return;
        }
        info.timestamp = double(stamp) / 1000.0;
    }
    NetworkViewID viewID;
    if (!viewID.ReadCompact(m_Stream))
    {
        Malformed(identifier, sender);
        return;
    }
    info.viewID = viewID;
    info.sender = GetPlayerIDForAddress(sender);
    NetworkView* view = FindView(viewID);
    if (view == nullptr)
    {
        NetworkError(nullptr, "Received state update for view id' %s' but the NetworkView doesn't exist",
                     viewID.ToString().c_str());
        return;
    }
    const PlayerTableEntry* entry = FindPlayerEntry(sender);
    if (entry == nullptr || (entry->mayReceiveGroups & GroupBit(view->GetGroup())) == 0)
    {
        NetworkLog(view, "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                   viewID.ToString().c_str(), view->GetGroup());
        return;
    }
    if (IsClient())
    {
        if (view->GetOwnerAddress().binaryAddress != 0)
        {
            NetworkError(view, "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        if (sender != m_ServerAddress)
        {
            NetworkError(view, "State update was received from someone else than the server. Packet was ignored. "
                               "Sender was %s",
                         sender.ToString().c_str());
            return;
        }
    }
    else if (IsServer() && view->GetOwnerAddress() != sender)
    {
        // Only a view's owner may move it: another client's state would overwrite the owner's.
        NetworkError(view, "State update was received from someone else than the owner. Packet was ignored. "
                           "Sender was %s",
                     sender.ToString().c_str());
        return;
    }
    if (!view->ReceiveState(m_Stream, info, identifier))
        Malformed(identifier, sender);
}

// ---- the manager's slot

NetworkManager* GetNetworkManagerPtr()
{
    return dynamic_cast<NetworkManager*>(ManagerPtrByIndex(kManagerIndexNetworkManager));
}

NetworkManager& GetNetworkManager()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    assert(manager != nullptr);
    return *manager;
}

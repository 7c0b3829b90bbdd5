/*
 * Runs one network peer and turns its packets into session state, engine messages and log lines.
 * NetworkUpdate is the hub: it drains the peer, passes packets to the master server interface or
 * to ProcessPacket, and then sends view state at the send rate. Connecting spans several packets:
 * Connect or ConnectByGuid starts it, ConnectionAccepted leads to an init request, the server adds
 * a player entry and answers, and ReceiveClientInit turns the peer into a client. Handlers share
 * the player table, the view lists and the scratch stream m_Stream, which the next message
 * overwrites.
 */
#include "Runtime/LegacyNetworking/NetworkManager.h"

#include "Runtime/LegacyNetworking/ConnectionTester.h"
#include "Runtime/LegacyNetworking/Internal/NetworkTransfers.h"
#include "Runtime/LegacyNetworking/MasterServerInterface.h"
#include "Runtime/LegacyNetworking/NetworkDefaultHosts.h"
#include "Runtime/LegacyNetworking/NetworkView.h"
#include "Runtime/LegacyNetworking/Ping.h"
#include "Runtime/LegacyNetworking/PingQueue.h"
#include "Runtime/LegacyNetworking/PingWorker.h"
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

#include "Platform/NetworkingKit/NatPunchthrough.h"
#include "Platform/NetworkingKit/Peer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdarg>
#include <mutex>

ORVEX_IMPLEMENT_OBJECT_CLASS(NetworkManager)

namespace
{
constexpr int32_t kNetworkProtocolVersion = 1;
constexpr uint16_t kFacilitatorPort = 50005;
constexpr uint16_t kConnTesterPort = 10737;
constexpr uint16_t kProxyPort = 10746;
// Compared with times rounded down to whole seconds, see SetInternalConnectPending.
constexpr double kInternalConnectTimeoutSeconds = 6.0;
constexpr const char* kConnectRefused =
    "Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.";

// The value itself is of no interest: its initialiser registers the class during static
// initialisation, without an explicit call from elsewhere.
const bool s_NetworkManagerProvided = []
{
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(NetworkManager));
    return true;
}();

// The context is the `this` given to RegisterRpc, so a peer must not deliver calls after its
// manager is gone. The plain functions below exist because the peer takes function pointers, and
// each forwards to one method.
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

// Group 5 gives 0x20. A group outside 0 to 31 gives 0 and so fails every mask test, which also
// avoids a shift by 32 or more, undefined in C++.
uint32_t GroupBit(int32_t group)
{
    return group >= 0 && group < 32 ? 1u << uint32_t(group) : 0u;
}

std::string FormatArguments(const char* format, va_list args)
{
    return FormatStringV(format, args);
}

// IPv4 0: the default host is resolved when the address is used.
NetKit::SystemAddress AddressWithPort(uint16_t port)
{
    NetKit::SystemAddress address;
    address.binaryAddress = 0;
    address.port = port;
    return address;
}

// The ping runner: pings go to the network manager's thread; without a manager nothing runs them.
void RunPingOnNetworkManager(Ping* record)
{
    // The record either goes to the manager or is released here; nobody else would free it.
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->QueuePing(record);
    else
        Ping::Release(record);
}

// Managers alive that installed the runner (tests hold a server and its clients at once); the
// count and the install or removal change together.
std::mutex s_PingRunnerHoldersMutex;
int s_PingRunnerHolders = 0;
} // namespace

// Seconds on both paths: without a time manager, 2500 ms from the NetKit clock becomes 2.5.
double NetworkRealTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetRealtimeSinceStartup() : double(NetKit::GetTimeMs()) / 1000.0;
}

// The peer has to exist first, because registering the RPCs and Disconnect both use it. Disconnect
// serves here as the initialiser of the session fields, and SetAddressDefaults does the same for
// the endpoints and the proxy settings.
NetworkManager::NetworkManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_Peer = NetKit::CreateUdpPeer();
    RegisterInternalRpcs();
    m_Peer->SetOccasionalPing(true);
    m_MinimumAllocatableViewIDs = 100;
    Disconnect(0, true);
    SetAddressDefaults();
    m_PingThread.SetName("Ping");
    {
        std::lock_guard<std::mutex> lock(s_PingRunnerHoldersMutex);
        ++s_PingRunnerHolders;
        m_HoldsPingRunner = true;
        SetPingRunner(&RunPingOnNetworkManager);
    }
}

// These steps may already have run in PrepareForDestroy, and they tolerate it: the runner flag is
// then clear, and DetachNatPlugin tests for the missing peer.
NetworkManager::~NetworkManager()
{
    ReleasePingRunner();
    StopPingThread();
    // The peer outlives the plugin member otherwise and would tell a freed plugin it is detached.
    DetachNatPlugin();
    m_ConnTester.reset();
}

// Session state is not serialised, and m_PrefabToAsset is left out because AfterLoad derives it
// from m_AssetToPrefab.
template <class TransferFunction> void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab");
}
ORVEX_IMPLEMENT_TRANSFER(NetworkManager)

void NetworkManager::ReleasePingRunner()
{
    std::lock_guard<std::mutex> lock(s_PingRunnerHoldersMutex);
    if (!m_HoldsPingRunner)
        return;
    // Clearing the flag makes a second call harmless to the count: PrepareForDestroy and the
    // destructor both come here, but one manager lowers it once.
    m_HoldsPingRunner = false;
    // Pings queued later wait for the next runner instead of being dropped by a stale one.
    if (--s_PingRunnerHolders == 0)
        RemovePingRunner(&RunPingOnNetworkManager);
}

// The order matters: the ping thread ends before its queue is emptied, and the plugin is detached
// while the peer it hangs on still exists. The views are told last, so that none keeps a pointer
// to this manager.
void NetworkManager::PrepareForDestroy()
{
    ReleasePingRunner();
    StopPingThread();
    for (Ping* record : m_PingQueue)
        Ping::Release(record);
    m_PingQueue.clear();
    m_ConnTester.reset();
    DetachNatPlugin();
    // From here on m_Peer is null, which NetworkUpdate tests for after handling a packet.
    m_Peer.reset();
    // The loops walk copies, so a ForgetManager that takes its view out of these lists cannot
    // disturb the iteration. A view that is in m_AllViews and in an active list is told twice.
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
    // Cleared first, so that prefabs of an earlier load leave no entries behind. If two assets
    // name the same prefab, the one visited last wins.
    m_PrefabToAsset.clear();
    for (const auto& entry : m_AssetToPrefab)
        m_PrefabToAsset[entry.second.GetInstanceID()] = entry.first;
}

// Takes ownership of the new peer; the old one is destroyed by the assignment, so the plugin is
// detached from it beforehand. RPCs are registered afresh, but a password or a running session is
// not carried over, and the NAT plugin stays off until AttachNatPlugin.
void NetworkManager::SetPeer(std::unique_ptr<NetKit::Peer> peer)
{
    assert(peer != nullptr);
    DetachNatPlugin();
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
    // Script RPC names are remembered for this loop: a replaced peer starts without them and could
    // not dispatch the calls.
    for (const std::string& name : m_RegisteredRpcNames)
        m_Peer->RegisterRpc(name.c_str(), &ReceiveScriptRpc, this);
}

void NetworkManager::RegisterRpcName(const char* name)
{
    if (name == nullptr || *name == '\0')
        return;
    // The name is stored once, yet it is registered on the current peer at every call. Null and
    // empty names are ignored.
    if (std::find(m_RegisteredRpcNames.begin(), m_RegisteredRpcNames.end(), name) == m_RegisteredRpcNames.end())
        m_RegisteredRpcNames.emplace_back(name);
    m_Peer->RegisterRpc(name, &ReceiveScriptRpc, this);
}

// Sets only the ports and leaves each IPv4 at 0, so no lookup happens until a connection or a test
// needs the address. It also drops a running connection test, the connection limit and the proxy
// settings, and sets the test status back to -1.
void NetworkManager::SetAddressDefaults()
{
    m_FacilitatorAddress = AddressWithPort(kFacilitatorPort);
    m_ConnTesterAddress = AddressWithPort(kConnTesterPort);
    m_ConnTester.reset();
    m_ConnTesterStatus = -1;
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

// Errors need level 0, NetworkLog needs 1 and NetworkLogVerbose needs 2. At debug level 1, a
// verbose message is dropped before it is formatted.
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

bool NetworkManager::StartServer(uint16_t port, int32_t connectionLimit, bool useNat)
{
    // Refuses to start over an active peer; the session has to be ended with Disconnect first.
    if (m_Peer->IsActive() || connectionLimit < 0)
        return false;
    // The facilitator and the proxy take a link each beside the players.
    const int32_t extraLinks = (useNat ? 1 : 0) + (m_UseProxy ? 1 : 0);
    // A limit of 32 with NAT and proxy asks for 34 links. The cap is needed because the count is
    // passed as 16 bits: 65537 would wrap to 1.
    if (!m_Peer->Startup(uint16_t(std::min(connectionLimit + extraLinks, 65535)), 0, port))
        return false;
    m_PeerType = kServer;
    m_PlayerID = 0;
    m_HighestPlayerID = 0;
    m_ConnectionLimit = connectionLimit;
    m_SendingEnabled = ~0u;
    // The server is player 0 and also the authority for view IDs, so both IDs are 0 here; a client
    // passes the server's ID and its own.
    m_Allocator.Reset(m_Allocator.GetBatchSize(), uint32_t(m_MinimumAllocatableViewIDs), 0, 0);
    NetworkLog(nullptr, "Running as server. Player ID is 0.");
    if (useNat)
    {
        AttachNatPlugin();
        // A facilitator or proxy that cannot be reached is logged and no more: the server is
        // already running and the method still returns true.
        if (!ConnectToFacilitator())
            NetworkError(nullptr, "Failed to connect to NAT facilitator at %s", m_FacilitatorAddress.ToString().c_str());
    }
    if (m_UseProxy &&
        ResolveDefaultEndpoint(m_ProxyAddress, GetNetworkDefaultHosts().proxy,
                               "Cannot resolve proxy address, make sure you are connected to the internet before "
                               "connecting to a server."))
    {
        const std::string host = m_ProxyAddress.ToString(false);
        if (!m_Peer->Connect(host.c_str(), m_ProxyAddress.port, m_ProxyPassword.c_str(),
                             int32_t(m_ProxyPassword.size())))
            NetworkError(nullptr, "Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str());
    }
    return true;
}

// The client object is created once and then reused, while the attachment is made to whichever
// peer is current. m_NatEnabled also decides how ConnectionAccepted treats the facilitator and is
// sent along in the proxy's init request.
void NetworkManager::AttachNatPlugin()
{
    if (m_NatClient == nullptr)
        m_NatClient = std::make_unique<NetKit::NatPunchthroughClient>();
    m_Peer->AttachPlugin(m_NatClient.get());
    m_NatEnabled = true;
}

// The plugin object is kept for a later AttachNatPlugin. The flag is cleared even when there was
// nothing to detach.
void NetworkManager::DetachNatPlugin()
{
    if (m_NatClient != nullptr && m_Peer != nullptr)
        m_Peer->DetachPlugin(m_NatClient.get());
    m_NatEnabled = false;
}

// True means that the request went out. The outcome arrives later as a packet, in
// ConnectionAccepted or as a failure in ProcessPacket.
bool NetworkManager::ConnectToFacilitator()
{
    if (!ResolveDefaultEndpoint(m_FacilitatorAddress, GetNetworkDefaultHosts().facilitator,
                                "Cannot resolve facilitator address, make sure you are connected to the internet "
                                "before connecting to a server."))
        return false;
    const std::string host = m_FacilitatorAddress.ToString(false);
    return m_Peer->Connect(host.c_str(), m_FacilitatorAddress.port, nullptr, 0);
}

// Starts a connection through NAT punch-through; 0 means started, not connected. The chain goes on
// in packets: the facilitator accepts, ConnectionAccepted calls OpenNat with the stored GUID, and
// NatResult connects to the address that was opened. The peer starts with two links, as it talks
// to the facilitator and then to the server.
int32_t NetworkManager::ConnectByGuid(const NetKit::PeerGuid& serverGuid, const char* password)
{
    if (!m_Peer->IsActive() && !m_Peer->Startup(2, 0, 0))
    {
        ErrorString(kConnectRefused);
        return -3;
    }
    m_ServerGuid = serverGuid;
    // Kept because the connection that needs it is made later, in NatResult. Null is stored as an
    // empty string.
    m_ServerPassword = password != nullptr ? password : "";
    AttachNatPlugin();
    if (!ConnectToFacilitator())
    {
        ErrorString(kConnectRefused);
        return -3;
    }
    NetworkLog(nullptr, "Running as client. No player ID set yet.");
    return 0;
}

// Begins a wait that ends in one of two places: the first pong handled by ProcessPacket connects
// to its sender, or NetworkUpdate gives up after the timeout.
void NetworkManager::SetInternalConnectPending()
{
    m_InternalConnectPending = true;
    // Both ends of the wait are rounded down, so it lasts between 5 and 6 seconds. A start at 10.9
    // counts as 10 and expires when the clock reaches 16.0, after 5.1 seconds.
    m_InternalConnectStart = std::floor(NetworkRealTime());
}

void NetworkManager::SetFacilitatorAddress(const NetKit::SystemAddress& address)
{
    const bool wasConnected = m_Peer->IsConnected(m_FacilitatorAddress);
    m_Peer->CloseConnection(m_FacilitatorAddress, true);
    // Remembered so that ConnectionEnded on a server does not take the closing of the old link for
    // a player leaving.
    m_PreviousFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    // A link is made to the new address only if the old one was up; otherwise the address waits
    // for the next ConnectToFacilitator.
    if (!wasConnected)
        return;
    const std::string host = m_FacilitatorAddress.ToString(false);
    if (!m_Peer->Connect(host.c_str(), m_FacilitatorAddress.port, nullptr, 0))
        ErrorString("Internal problem connecting to new facilitator address");
}

// Uses the given peer for the test, or a new UDP peer when it is null, and leaves the main peer to
// the game. An address that cannot be resolved sets status -2 and keeps an earlier tester as it
// was.
void NetworkManager::StartConnectionTest(int32_t mode, std::unique_ptr<NetKit::Peer> peer)
{
    if (!ResolveDefaultEndpoint(m_ConnTesterAddress, GetNetworkDefaultHosts().connectionTester,
                                "Cannot resolve connection tester address, you must be connected to the internet "
                                "before performing this or set the address to something accessible to you."))
    {
        m_ConnTesterStatus = -2;
        return;
    }
    // The old tester goes before the new one is built; the assignment alone would have both alive
    // for a moment.
    m_ConnTester.reset();
    m_ConnTester = std::make_unique<ConnectionTester>(*this, peer != nullptr ? std::move(peer) : NetKit::CreateUdpPeer(),
                                                      m_ConnTesterAddress);
    m_ConnTester->Begin(mode, GetOwnPort());
    m_ConnTesterStatus = m_ConnTester->GetStatus();
}

// Returns 0 once the request is sent, -2 when the proxy cannot be resolved or contacted and -3
// when the peer cannot start or connect. The NAT plugin is detached because this path dials an
// address directly. Whether the server accepts is known only from later packets.
int32_t NetworkManager::Connect(const char* host, uint16_t port, const char* password)
{
    DetachNatPlugin();
    if (!m_Peer->IsActive() && !m_Peer->Startup(1, 0, 0))
    {
        ErrorString(kConnectRefused);
        return -3;
    }
    if (m_UseProxy)
    {
        if (!ResolveDefaultEndpoint(m_ProxyAddress, GetNetworkDefaultHosts().proxy,
                                    "Cannot resolve proxy address, make sure you are connected to the internet before "
                                    "connecting to a server."))
            return -2;
        const std::string proxyHost = m_ProxyAddress.ToString(false);
        if (!m_Peer->Connect(proxyHost.c_str(), m_ProxyAddress.port, m_ProxyPassword.c_str(),
                             int32_t(m_ProxyPassword.size())))
        {
            ErrorString(FormatString("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()).c_str());
            return -2;
        }
        NetworkLog(nullptr, "Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str());
        // With a proxy the game server itself is never dialled from here. Its address is kept for
        // SendClientInitRequest, which writes it into the message so that the proxy knows the
        // destination.
        NetKit::SystemAddress server;
        server.SetBinaryAddress(host);
        server.port = port;
        m_ServerAddress = server;
        if (password != nullptr && *password != '\0')
            m_ServerPassword = password;
        return 0;
    }
    m_ServerPassword = password != nullptr ? password : "";
    if (!m_Peer->Connect(host, port, m_ServerPassword.c_str(), int32_t(m_ServerPassword.size())))
    {
        ErrorString(kConnectRefused);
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
    // With a null buffer the call serves to fetch the length alone.
    m_Peer->GetIncomingPassword(nullptr, &length);
    return length != 0;
}

// Ends the session and returns its fields to the idle state; the constructor uses it for that as
// well. The host is unregistered before the shutdown, while the peer can still send.
void NetworkManager::Disconnect(uint32_t timeoutMs, bool resetSecurity)
{
    if (MasterServerInterface* masterServer = GetMasterServerInterfacePtr())
    {
        masterServer->UnregisterHost();
        masterServer->CloseQueryConnection();
    }
    m_Peer->Shutdown(timeoutMs);
    // Sent while the peer type and the player table still describe the old session, so a handler
    // can look players up. A manager that was never connected sends nothing.
    if (m_PeerType == kServer || m_PeerType == kClient)
        SendToAll(kDisconnectedFromServer, NetKit::kIdDisconnectionNotification, true);
    // Without this flag the incoming password and the security settings survive for the next
    // session.
    if (resetSecurity)
    {
        m_Peer->DisableSecurity();
        m_Peer->SetIncomingPassword(nullptr, 0);
    }
    m_Players.clear();
    m_PeerType = kDisconnected;
    // A queue left paused would keep NetworkUpdate from receiving anything in the next session.
    m_MessageQueueRunning = true;
    m_SendingEnabled = 0;
    m_LevelPrefix = 0;
    m_RpcBuffer.clear();
    m_ServerAddress = NetKit::kUnassignedSystemAddress;
    m_ServerPassword.clear();
    m_PlayerID = -1;
    m_HighestPlayerID = 0;
    // Makes the first pass of the next session due at once: at 15 sends a second the due time is
    // about -0.93, which the clock has long passed.
    m_LastSendTime = -1.0;
    m_InternalConnectPending = false;
    m_RelayPort = 0;
    // The next session hands out init indices from 0 again, so the views must also drop what they
    // recorded under the old ones.
    m_UsedInitIndices.clear();
    for (NetworkView* view : m_AllViews)
        view->ClearInitialState();
}

// Does nothing unless the input manager reports a requested quit. The peer gets a timeout of 100
// ms here, where the constructor passes 0.
void NetworkManager::NetworkOnApplicationQuit()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr || !input->GetQuitRequested())
        return;
    Disconnect(100, true);
    m_MinimumAllocatableViewIDs = 100;
    DetachNatPlugin();
    StopPingThread();
    SetAddressDefaults();
}

// ---- pings

void NetworkManager::QueuePing(Ping* record)
{
    if (record == nullptr)
        return;
    // One ping runs at a time. A record also queues when the thread is idle but others are
    // waiting, so that it does not overtake them; NetworkUpdate starts the next one.
    if (m_PingThread.IsRunning() || !m_PingQueue.empty())
        m_PingQueue.push_back(record);
    else
        StartPingThread(record);
}

void NetworkManager::StartPingThread(Ping* record)
{
    // A finished run leaves its handle to join before the next.
    m_PingThread.WaitForExit(false);
    // A started thread takes the record over. If the start fails nothing else will see it, so it
    // is released here.
    if (!m_PingThread.Run(&PingWorker::ThreadEntry, record, 0, -1))
        Ping::Release(record);
}

void NetworkManager::StopPingThread()
{
    m_PingThread.WaitForExit(true);
}

// ---- the tick

void NetworkManager::NetworkUpdate()
{
    m_Packet = nullptr;
    // A paused queue stops only the receiving: the timeout, the connection test, the pings and the
    // state pass below still run in this tick.
    NetKit::Packet* packet = m_MessageQueueRunning ? m_Peer->Receive() : nullptr;
    if (m_InternalConnectPending &&
        std::floor(NetworkRealTime()) - m_InternalConnectStart >= kInternalConnectTimeoutSeconds)
    {
        // Cleared before the message goes out, so the failure is reported once and a handler may
        // start a new attempt.
        m_InternalConnectPending = false;
        ErrorString("Unable to connect internally to NAT target(s), no response.");
        SendToAll(kFailedToConnect, -5, true);
    }
    if (m_ConnTester != nullptr)
        m_ConnTesterStatus = m_ConnTester->Update();
    // At most one ping is started per tick, and only after the previous thread has finished.
    if (!m_PingQueue.empty() && !m_PingThread.IsRunning())
    {
        Ping* next = m_PingQueue.front();
        m_PingQueue.pop_front();
        StartPingThread(next);
    }
    while (packet != nullptr)
    {
        m_Packet = packet;
        MasterServerInterface* masterServer = GetMasterServerInterfacePtr();
        // Packets from the master server's address never reach ProcessPacket, so its connection
        // events are not mistaken for those of a player.
        if (masterServer != nullptr && packet->systemAddress == masterServer->GetMasterServerAddress())
            masterServer->HandlePacket(*packet);
        else
            ProcessPacket(*packet);
        m_Packet = nullptr;
        // A handler can lead to PrepareForDestroy, which drops the peer; the loop must not touch
        // it afterwards.
        if (m_Peer == nullptr)
            return;
        m_Peer->DeallocatePacket(packet);
        // A handler may have paused the queue. The remaining packets stay in the peer until it
        // runs again.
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
    const double now = NetworkRealTime();
    // At 20 sends a second and a last pass at 10.0, the next one runs once the clock is past
    // 10.05. The time stored is that of the pass and not the due time, so a slow frame is not
    // followed by a burst of catching up. Without players nothing is sent and the time stays as it
    // was.
    if (!(now > m_LastSendTime + 1.0 / double(m_Sendrate)) || m_Players.empty())
        return;
    const NetKit::SystemAddress own = GetOwnAddress();
    // A copy, as a send may change the list; its buffer is kept from pass to pass (a pass inside
    // a send finds none and makes its own).
    std::vector<NetworkView*> views = std::move(m_SyncPassViews);
    views.assign(m_Synchronised.begin(), m_Synchronised.end());
    for (NetworkView* view : views)
    {
        // A group outside 0 to 31 has no bit, so its views are never sent.
        if ((GroupBit(view->GetGroup()) & m_SendingEnabled) == 0)
            continue;
        if (IsClient())
        {
            // A client sends just the views it owns, as the server refuses state from anyone but
            // the owner. The server sends every view that passed the group test.
            if (view->GetOwnerAddress() == own)
                view->SendState(m_ServerAddress, false);
        }
        else if (IsServer())
            view->SendState(view->GetOwnerAddress(), true);
    }
    // Handing the vector back keeps its capacity, so later passes need no new allocation unless
    // the list grows.
    m_SyncPassViews = std::move(views);
    m_LastSendTime = now;
}

void NetworkManager::ProcessPacket(NetKit::Packet& packet)
{
    if (packet.data.empty())
        return;
    uint8_t identifier = packet.data[0];
    // A timestamped packet holds the marker in byte 0, eight bytes of time in 1 to 8 and the real
    // identifier in byte 9, hence the minimum of 10. A shorter one keeps the marker as its
    // identifier and is reported as unhandled.
    if (identifier == NetKit::kIdTimestamp && packet.data.size() >= 10)
        identifier = packet.data[9];
    const NetKit::SystemAddress& sender = packet.systemAddress;
    const std::string from = sender.ToString();
    switch (identifier)
    {
    case NetKit::kIdInternalPing:
        break;
    case NetKit::kIdRpc:
        // The returned text is null on success; otherwise it is passed as an argument to "%s" and
        // not as the format, so percent signs in it do no harm.
        if (const char* error = m_Peer->HandleRpcPacket(packet.data.data(), packet.Length(), sender))
            NetworkError(nullptr, "%s", error);
        break;
    case NetKit::kIdConnectionRequestAccepted:
        ConnectionAccepted(packet);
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
        // A link coming in from the connection tester belongs to the test and not to a player: it
        // finishes a running test and is ignored otherwise.
        if (sender == m_ConnTesterAddress)
        {
            if (m_ConnTester != nullptr)
            {
                m_ConnTester->Finish(2);
                m_ConnTesterStatus = 2;
            }
        }
        else if (IsServer())
            NetworkLog(nullptr, "New connection established (%s)", from.c_str());
        else
        {
            // A peer that is not a server drops whoever connects to it.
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
        // Only the wording depends on who refused; both cases send the same message to the game
        // objects.
        if (sender == m_ProxyAddress)
            NetworkError(nullptr, "The proxy server is using a password and has refused our connection because we "
                                  "did not set it correctly.");
        else
            NetworkError(nullptr, "The remote system is using a password and has refused our connection because we "
                                  "did not set the correct password.");
        SendToAll(kFailedToConnect, identifier, true);
        break;
    case NetKit::kIdModifiedPacket:
        NetworkError(nullptr, "A packet has been tampered with in transit.");
        break;
    case NetKit::kIdPong:
        LogString(FormatString("Received pong from %s", from.c_str()).c_str());
        // Several targets may answer a pending internal connect. The first pong wins, and clearing
        // the flag leaves later ones with just their log line.
        if (m_InternalConnectPending)
        {
            m_InternalConnectPending = false;
            const std::string host = sender.ToString(false);
            // Copied because Connect assigns m_ServerPassword from its argument, which must not
            // point into that same string.
            const std::string password = m_ServerPassword;
            Connect(host.c_str(), sender.port, password.c_str());
        }
        break;
    case NetKit::kIdNatTargetNotConnected:
    case NetKit::kIdNatTargetUnresponsive:
    case NetKit::kIdNatPunchthroughFailed:
    case NetKit::kIdNatPunchthroughSucceeded:
        NatResult(packet, identifier);
        break;
    case kMsgProxyInbound:
        // Relayed traffic counts only when it comes from the proxy in use. From another sender it
        // is reported like an unknown message, and its content is not read.
        if (IsServer() && AcceptFromProxy(sender))
            ProxyInbound(packet);
        else
            NetworkError(nullptr, "Unhandled message %d from %s", int(identifier), from.c_str());
        break;
    case kMsgProxyServerInit:
        if (IsServer() && AcceptFromProxy(sender))
            ProxyServerInit(packet);
        else
            NetworkError(nullptr, "Unhandled message %d from %s", int(identifier), from.c_str());
        break;
    case kMsgStateUpdate:
    case kMsgInitialState:
        ReceiveStateMessage(packet);
        break;
    case kMsgClientInit:
        // A server must not act on this message: it would replace the server's own player ID,
        // allocator and peer type.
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

// Sorts the acceptance by who sent it. The facilitator leads to the punch-through, the proxy lets
// a server ask for a relay port, and whatever remains leads to the client's init request.
void NetworkManager::ConnectionAccepted(NetKit::Packet& packet)
{
    const NetKit::SystemAddress& sender = packet.systemAddress;
    if (sender == m_FacilitatorAddress && (IsServer() || m_NatEnabled))
    {
        NetworkLog(nullptr, "Connected to facilitator at %s\n", sender.ToString().c_str());
        // A server needs nothing more from the facilitator at this point; a client now asks it to
        // open the way to the GUID stored by ConnectByGuid.
        if (!IsServer())
        {
            NetworkLog(nullptr, "Doing NAT punch through to %s using %s\n", m_ServerGuid.ToString().c_str(),
                       m_FacilitatorAddress.ToString().c_str());
            if (m_NatClient != nullptr)
                m_NatClient->OpenNat(m_ServerGuid, m_FacilitatorAddress);
        }
        return;
    }
    // A client that was accepted by the proxy does not stop here: it goes on to
    // SendClientInitRequest, which picks the proxy form of the request.
    if (sender == m_ProxyAddress && IsServer())
    {
        if (!m_UseProxy)
        {
            ErrorString("Connected to proxy server but proxy support not enabled.");
            return;
        }
        m_Stream.Reset();
        m_Stream.Write<uint8_t>(kMsgProxyServerInit);
        m_Stream.Write<int32_t>(1);
        if (!SendStream(m_Stream, NetKit::kHighPriority, NetKit::kReliableOrdered, m_ProxyAddress, false))
            ErrorString("Failed to send server init to proxy server.");
        else
            NetworkLog(nullptr, "Sending init req. to proxy server at %s", m_ProxyAddress.ToString().c_str());
        return;
    }
    SendClientInitRequest(packet);
}

// Asks the server for a player ID, either directly or wrapped for the proxy. The order of the
// writes is the wire format, so it has to change together with the reading side. A failed send is
// reported, but nothing is retried.
void NetworkManager::SendClientInitRequest(NetKit::Packet& packet)
{
    m_Stream.Reset();
    if (m_UseProxy)
    {
        m_Stream.Write<uint8_t>(kMsgProxyClientInit);
        m_Stream.Write<int32_t>(1);
        NetKit::Peer::WriteAddress(m_Stream, m_ServerAddress);
        // One bit tells the reader whether a length and the password bytes follow, so an empty
        // password costs a single bit.
        m_Stream.WriteBit(!m_ServerPassword.empty());
        if (!m_ServerPassword.empty())
        {
            m_Stream.Write<uint32_t>(uint32_t(m_ServerPassword.size()));
            m_Stream.WriteBytes(m_ServerPassword.data(), m_ServerPassword.size());
        }
        m_Stream.WriteBit(m_NatEnabled);
        m_Stream.Write<int32_t>(kNetworkProtocolVersion);
        NetworkLog(nullptr, "Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str());
        if (!SendStream(m_Stream, NetKit::kHighPriority, NetKit::kReliableOrdered, m_ProxyAddress, false))
            ErrorString("Failed to send client init to server.");
        NetworkLog(nullptr, "Connected to %s\n", m_ProxyAddress.ToString().c_str());
        return;
    }
    m_Stream.Write<uint8_t>(kMsgClientInitRequest);
    m_Stream.Write<int32_t>(kNetworkProtocolVersion);
    // ReceiveStateMessage compares senders with this address. It is taken from the packet because
    // the host given to Connect may have been a name.
    m_ServerAddress = packet.systemAddress;
    if (!SendStream(m_Stream, NetKit::kHighPriority, NetKit::kReliableOrdered, packet.systemAddress, false))
        ErrorString("Failed to send client init to server.");
    NetworkLog(nullptr, "Connected to %s\n", packet.systemAddress.ToString().c_str());
}

void NetworkManager::ClientInitRequest(NetKit::Packet& packet)
{
    NetKit::BitStream request(packet.data.data(), packet.data.size());
    uint8_t identifier = 0;
    if (!request.Read(identifier))
        return;
    // Steps past the identifier byte, so that direct and relayed requests both enter
    // ClientInitRequestFrom with the client's version as the next field.
    ClientInitRequestFrom(request, packet, nullptr);
}

// Registers a player and sends back its ID, the server's ID and its first view ID batches. For a
// relayed client the table holds the client's own address, while the answer goes to the packet's
// sender, the proxy, behind a header that names the client.
void NetworkManager::ClientInitRequestFrom(NetKit::BitStream& request, const NetKit::Packet& packet,
                                           const NetKit::SystemAddress* relayedClient)
{
    // The player's address: the relayed client's own, or the sender's.
    const NetKit::SystemAddress sender = relayedClient != nullptr ? *relayedClient : packet.systemAddress;
    int32_t version = 0;
    if (!request.Read(version))
    {
        Malformed(kMsgClientInitRequest, packet.systemAddress);
        return;
    }
    // A second request from a connected player would leave a stale entry behind at its disconnect.
    if (FindPlayerEntry(sender) != nullptr)
    {
        NetworkError(nullptr, "Ignored a repeated client init request from %s", sender.ToString().c_str());
        return;
    }
    // The server is 0, so the first client gets 1. IDs are not reused within a session: after
    // player 2 leaves, the next one is still 3.
    const int32_t playerID = ++m_HighestPlayerID;
    NetworkLogVerbose(nullptr, "Network protocol version %d connected", version);
    PlayerTableEntry entry;
    entry.playerIndex = playerID;
    // Unlike the player ID, this index is reused; the views keep their per-player state under it,
    // which keeps that state compact.
    entry.initIndex = GetValidInitIndex();
    entry.playerAddress = sender;
    entry.guid = packet.guid.ToString();
    m_Stream.Reset();
    if (relayedClient != nullptr)
    {
        entry.relayed = true;
        NetworkLog(nullptr, "Registering new proxied client %s", sender.ToString().c_str());
        m_Stream.Write<uint8_t>(kMsgProxyRelay);
        NetKit::Peer::WriteAddress(m_Stream, sender);
    }
    // Added before the sends and the connect message below, so that lookups by address or ID made
    // along the way already find the player.
    m_Players.push_back(entry);

    m_Stream.Write<uint8_t>(kMsgClientInit);
    m_Stream.Write<int32_t>(kNetworkProtocolVersion);
    m_Stream.Write<int32_t>(m_PlayerID);
    m_Stream.Write<int32_t>(playerID);
    const uint32_t batchSize = m_Allocator.GetBatchSize();
    // Division rounded up: for 100 IDs in batches of 50 it gives 99 / 50 + 1 = 2, and 101 IDs need
    // 3. The minimum of 1 keeps the unsigned subtraction from wrapping at 0.
    const uint32_t batches = (uint32_t(std::max(m_MinimumAllocatableViewIDs, 1)) - 1) / batchSize + 1;
    m_Stream.Write<uint32_t>(batchSize);
    m_Stream.Write<uint32_t>(batches);
    for (uint32_t i = 0; i < batches; ++i)
        m_Stream.Write<uint32_t>(m_Allocator.AllocateBatch(playerID));
    NetworkLogVerbose(nullptr, "Allocated %d batches of size %d for player %d", int(batches), int(batchSize),
                      playerID);
    if (SendStream(m_Stream, NetKit::kHighPriority, NetKit::kReliableOrdered, packet.systemAddress, false))
        NetworkLog(nullptr, "Sent initalization to player %d", playerID);
    else
        ErrorString("Failed to send initialization message to new client");
    // Comes after the init message, which gives the client its ID and its entry for the server.
    // Game objects on the server hear of the player last.
    SendBufferedRpcs(entry);
    SendToAll(kPlayerConnected, playerID, true);
}

// Turns this peer into a client from the server's answer. The whole message is checked before any
// session field changes, so a malformed one leaves the session as it was.
void NetworkManager::ReceiveClientInit(NetKit::Packet& packet)
{
    m_Stream = NetKit::BitStream(packet.data.data(), packet.data.size());
    uint8_t identifier = 0;
    int32_t ignored = 0, serverID = 0, ownID = 0;
    uint32_t batchSize = 0, count = 0;
    // The count must fit the unread bits at 32 per batch: 64 bits left allow 2. That bounds the
    // allocation below and means the batch reads cannot run short, which is why their results are
    // not tested.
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
    // The allocator learns the batch size and both player IDs before the first batch is fed to it.
    m_Allocator.Reset(batchSize, uint32_t(m_MinimumAllocatableViewIDs), serverID, ownID);
    for (uint32_t batch : batches)
        m_Allocator.FeedAvailableBatch(batch);
    // A client's table holds the server. Without this entry SynchronisationPass would see no
    // players and send nothing, and state from the server would be refused for lack of a group
    // mask.
    PlayerTableEntry server;
    server.playerIndex = serverID;
    server.initIndex = 0;
    server.playerAddress = packet.systemAddress;
    m_Players.push_back(server);
    m_PeerType = kClient;
    m_SendingEnabled = ~0u;
    // Through a proxy the server's packets carry the proxy's address, so that address now has to
    // pass the sender check in ReceiveStateMessage. The real one was needed only for the init
    // request.
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    // Sent last, so handlers find the player ID, the allocator and the peer type in place.
    SendToAll(kConnectedToServer, 0, false);
    NetworkLog(nullptr, "Set player ID to %d\n", m_PlayerID);
}

// Decides what a closed link means from its sender: a service that was left on purpose, the
// facilitator, the proxy, a player on a server, or the server on a client. The service addresses
// are tested first, since they have no player entry and RemovePlayer would report them as errors.
void NetworkManager::ConnectionEnded(NetKit::Packet& packet, uint8_t identifier)
{
    const NetKit::SystemAddress& sender = packet.systemAddress;
    if ((IsServer() && (sender == m_PreviousMasterServerAddress || sender == m_PreviousFacilitatorAddress)) ||
        sender == m_ConnTesterAddress)
        return;
    // The server wants to stay reachable through the facilitator, so it dials again at once and
    // keeps its players meanwhile.
    if (IsServer() && sender == m_FacilitatorAddress)
    {
        const std::string host = m_FacilitatorAddress.ToString(false);
        if (m_Peer->Connect(host.c_str(), m_FacilitatorAddress.port, nullptr, 0))
            NetworkLog(nullptr, "Connection lost to NAT facilitator, reconnecting.\n");
        else
            NetworkError(nullptr, "Failed to reconnect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str());
        return;
    }
    if (sender == m_ProxyAddress)
    {
        NetworkLogVerbose(nullptr, "Lost connection to proxy server at %s", sender.ToString().c_str());
        if (IsClient())
            SendToAll(kDisconnectedFromServer, identifier, true);
        return;
    }
    if (IsServer())
    {
        NetworkLog(nullptr, "A client has disconnected from this server. Player ID %d, IP %s",
                   GetPlayerIDForAddress(sender), sender.ToString().c_str());
        RemovePlayer(sender);
    }
    else if (IsClient())
    {
        LogString("The server has disconnected from the client. Most likely the server has shut down.");
        // Sent before the type and the table are cleared, so handlers can still ask about the
        // session that ended.
        SendToAll(kDisconnectedFromServer, identifier, true);
        m_PeerType = kDisconnected;
        m_Players.clear();
    }
}

// Marks the player as disconnected, tells the game objects and only then erases the entry, so
// handlers can still find it and see the mark.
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
    // Searched again by ID, since a handler of the message may have changed m_Players, and a
    // pointer or iterator from before would then be stale. If the entry is already gone, there is
    // nothing left to release.
    auto it = std::find_if(m_Players.begin(), m_Players.end(),
                           [playerID](const PlayerTableEntry& entry) { return entry.playerIndex == playerID; });
    if (it == m_Players.end())
        return;
    ReleaseInitIndex(it->initIndex);
    m_Players.erase(it);
}

// ---- NAT punch-through and the proxy

void NetworkManager::NatResult(NetKit::Packet& packet, uint8_t identifier)
{
    const NetKit::SystemAddress& sender = packet.systemAddress;
    NetKit::BitStream in(packet.data.data(), packet.data.size());
    in.IgnoreBits(8);
    switch (identifier)
    {
    case NetKit::kIdNatTargetNotConnected:
    case NetKit::kIdNatTargetUnresponsive:
    {
        NetKit::PeerGuid guid;
        // The GUID of the unreachable target follows the identifier byte that was skipped above.
        if (!in.Read(guid.g))
        {
            Malformed(identifier, sender);
            return;
        }
        if (identifier == NetKit::kIdNatTargetNotConnected)
            NetworkError(nullptr, "NAT target %s not connected to NAT facilitator %s\n", guid.ToString().c_str(),
                         sender.ToString().c_str());
        else
            NetworkError(nullptr, "Connection to target %s lost\n", guid.ToString().c_str());
        SendToAll(kFailedToConnect, identifier, true);
        return;
    }
    case NetKit::kIdNatPunchthroughFailed:
    {
        bool initiator = false;
        // Only the side that started the attempt was trying to connect, so only there do the game
        // objects hear of a failure. A flag that cannot be read counts as the receiving side.
        if (in.ReadBit(initiator) && initiator)
        {
            NetworkError(nullptr, "Initiating NAT punchthrough attempt to target %s failed\n",
                         packet.guid.ToString().c_str());
            SendToAll(kFailedToConnect, identifier, true);
        }
        else
            NetworkError(nullptr, "Receiving NAT punchthrough attempt from target %s failed\n",
                         packet.guid.ToString().c_str());
        return;
    }
    default:
        break;
    }
    // 74: byte 1 tells which side started it.
    if (packet.data.size() >= 2 && packet.data[1] != 0)
    {
        NetworkLog(nullptr, "Successfully performed NAT punchthrough to %s\n", sender.ToString().c_str());
        // The starting side now makes the real connection, with the password saved by
        // ConnectByGuid. The other side just logs and waits for that connection to come in.
        m_ServerAddress = sender;
        const std::string host = sender.ToString(false);
        if (!m_Peer->Connect(host.c_str(), sender.port, m_ServerPassword.c_str(), int32_t(m_ServerPassword.size())))
            ErrorString(kConnectRefused);
    }
    else
        NetworkLog(nullptr, "Successfully accepted NAT punchthrough connection from %s\n", sender.ToString().c_str());
}

bool NetworkManager::AcceptFromProxy(const NetKit::SystemAddress& sender) const
{
    // Only the proxy this server connected to may speak for its clients.
    return m_UseProxy && sender == m_ProxyAddress;
}

// Unwraps a client's message from the proxy and handles it as if the client had sent it directly.
// The client's address, not the proxy's, is used for the player lookup, the RPC sender and the
// ownership checks.
void NetworkManager::ProxyInbound(NetKit::Packet& packet)
{
    const NetKit::SystemAddress& sender = packet.systemAddress;
    m_ProxyAddress = sender;
    NetKit::BitStream in(packet.data.data(), packet.data.size());
    uint8_t identifier = 0;
    NetKit::SystemAddress client;
    // One identifier byte and six bytes of address, IPv4 and port, come before the inner message.
    // A packet of 7 bytes or fewer therefore has no inner message and is refused.
    constexpr size_t kInnerOffset = 7;
    if (!in.Read(identifier) || !NetKit::Peer::ReadAddress(in, client) || packet.data.size() <= kInnerOffset)
    {
        Malformed(kMsgProxyInbound, sender);
        return;
    }
    uint8_t inner = packet.data[kInnerOffset];
    if (inner == NetKit::kIdTimestamp)
    {
        // A timestamped inner message has its real identifier nine bytes further on, at byte 16,
        // so the packet needs at least 17 bytes.
        if (packet.data.size() <= kInnerOffset + 9)
        {
            Malformed(kMsgProxyInbound, sender);
            return;
        }
        inner = packet.data[kInnerOffset + 9];
    }
    const uint8_t* innerBytes = packet.data.data() + kInnerOffset;
    const size_t innerLength = packet.data.size() - kInnerOffset;
    switch (inner)
    {
    case NetKit::kIdRpc:
        if (const char* error = m_Peer->HandleRpcPacket(innerBytes, uint32_t(innerLength), client))
            NetworkError(nullptr, "Error receiving proxy RPC: %s", error);
        break;
    case NetKit::kIdDisconnectionNotification:
        NetworkLog(nullptr, "A proxied client has disconnected from this server. Player ID %d, IP %s",
                   GetPlayerIDForAddress(client), client.ToString().c_str());
        RemovePlayer(client);
        break;
    case kMsgStateUpdate:
    case kMsgInitialState:
    {
        NetworkLogVerbose(nullptr, "State update from client %s, through proxy", client.ToString().c_str());
        // Rebuilt as a packet from the client, with an inner timestamp still in front, so
        // ReceiveStateMessage applies its group and owner checks to the client.
        NetKit::Packet relayed;
        relayed.systemAddress = client;
        relayed.guid = packet.guid;
        relayed.data.assign(innerBytes, innerBytes + innerLength);
        ReceiveStateMessage(relayed);
        break;
    }
    case kMsgClientInitRequest:
    {
        NetKit::BitStream request(innerBytes, innerLength);
        int32_t proxyVersion = 0;
        // A relayed request carries the proxy's version ahead of the client's. Both the identifier
        // and that version are consumed here, which leaves the stream where ClientInitRequestFrom
        // expects it.
        if (!request.IgnoreBits(8) || !request.Read(proxyVersion))
        {
            Malformed(kMsgProxyInbound, sender);
            return;
        }
        NetworkLogVerbose(nullptr, "Proxy version %d", proxyVersion);
        // The outer packet goes along because its sender is where the answer must be sent.
        ClientInitRequestFrom(request, packet, &client);
        break;
    }
    default:
        NetworkError(nullptr, "Unhandled relayed message %d from %s", int(inner), client.ToString().c_str());
        break;
    }
}

void NetworkManager::ProxyServerInit(NetKit::Packet& packet)
{
    NetKit::BitStream in(packet.data.data(), packet.data.size());
    uint8_t identifier = 0;
    int32_t version = 0;
    uint16_t port = 0;
    if (!in.Read(identifier) || !in.Read(version) || !in.Read(port))
    {
        Malformed(kMsgProxyServerInit, packet.systemAddress);
        return;
    }
    NetworkLogVerbose(nullptr, "Proxy version %d", version);
    // Port 0 means the proxy had none to give. Game objects get the same message in both cases and
    // tell them apart by the parameter: -2 for a working relay, -1 for none.
    if (port != 0)
    {
        m_RelayPort = port;
        NetworkLogVerbose(nullptr, "Successfully initialized relay service from proxy server. Using port %u.",
                          unsigned(port));
        SendToAll(kServerInitialized, -2, true);
    }
    else
    {
        NetworkLogVerbose(nullptr, "Failed to initialize relay service from proxy server. No available ports reported.");
        SendToAll(kServerInitialized, -1, true);
    }
}

// ---- queries

int32_t NetworkManager::GetPlayerIDForAddress(const NetKit::SystemAddress& address) const
{
    for (const PlayerTableEntry& entry : m_Players)
        if (entry.playerAddress == address)
            return entry.playerIndex;
    // -1 stands for an unknown address; real IDs start at 0, the server.
    return -1;
}

// The result points into m_Players, so it is good only until an entry is added or removed. The
// same holds for the overload that takes an ID.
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
    // An unknown address may receive nothing, and this is not reported; MaySendToGroup gives the
    // same answer but logs an error.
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
    // 0 while the peer is not running, as it then has no bound port.
    return m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
}

NetKit::SystemAddress NetworkManager::GetOwnAddress() const
{
    return m_Peer->GetInternalID();
}

// Hands out the lowest free index: with slots used, free, used it returns 1. Views keep a sent
// flag and a scope flag per index, so both are set up here for the player who will hold it.
int32_t NetworkManager::GetValidInitIndex()
{
    for (size_t i = 0; i < m_UsedInitIndices.size(); ++i)
    {
        if (m_UsedInitIndices[i])
            continue;
        m_UsedInitIndices[i] = true;
        for (NetworkView* view : m_AllViews)
        {
            // The slot had an earlier holder: without this reset the new player would count as
            // having received initial states that went to the old one.
            view->SetInitialStateSent(int32_t(i), false);
            view->SetScope(int32_t(i), true);
        }
        return int32_t(i);
    }
    // A brand-new slot has no earlier holder, so only the scope needs to be set.
    const int32_t index = int32_t(m_UsedInitIndices.size());
    m_UsedInitIndices.push_back(true);
    for (NetworkView* view : m_AllViews)
        view->SetScope(index, true);
    return index;
}

void NetworkManager::ReleaseInitIndex(int32_t index)
{
    // Frees the slot without touching the views; their flags are renewed when the index is handed
    // out again. An index out of range is ignored.
    if (index >= 0 && size_t(index) < m_UsedInitIndices.size())
        m_UsedInitIndices[size_t(index)] = false;
}

// ---- views and view IDs

bool NetworkManager::IsMyViewID(const NetworkViewID& id) const
{
    return m_Allocator.FindOwner(id) == m_PlayerID;
}

// Searches the two active lists, so a view that is only in m_AllViews is not found. A miss is
// already logged here, before the caller adds its own message.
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
    // Starts from 0, so the first ID in a scene without scene views is 1; CheckSceneViewID treats
    // 0 as invalid. Inactive views count too, as the search covers m_AllViews.
    uint32_t highest = 0;
    for (const NetworkView* view : m_AllViews)
        if (view->GetViewID().IsSceneID())
            highest = std::max(highest, view->GetViewID().id);
    return NetworkViewID::Scene(highest + 1, 0);
}

// Makes sure a view has a usable scene ID: an unassigned one gets a new ID, a valid and unique one
// stays, and the rest are replaced and logged.
void NetworkManager::CheckSceneViewID(NetworkView& view)
{
    const NetworkViewID id = view.GetViewID();
    if (id.IsUnassigned())
    {
        view.SetViewIDRaw(GetUnusedSceneViewID());
        NetworkLog(&view, "Allocating scene view ID to new object");
        return;
    }
    // Valid means a scene ID with a non-zero number. The loops below then look for another active
    // view with the same ID; on a clash the view passed in is renumbered and the other keeps its
    // ID.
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
    // Adding a view twice has no effect; a double entry would have it handled twice in each loop
    // over the list.
    if (std::find(m_AllViews.begin(), m_AllViews.end(), &view) == m_AllViews.end())
        m_AllViews.push_back(&view);
}

void NetworkManager::RemoveFromAllViews(NetworkView& view)
{
    m_AllViews.erase(std::remove(m_AllViews.begin(), m_AllViews.end(), &view), m_AllViews.end());
}

void NetworkManager::AddActiveView(NetworkView& view, bool synchronised)
{
    // Removing first keeps a view in one list at most, so the same call also moves it when its
    // synchronisation is switched on or off.
    RemoveActiveView(view);
    (synchronised ? m_Synchronised : m_Unsynchronised).push_back(&view);
}

void NetworkManager::RemoveActiveView(NetworkView& view)
{
    // Tries both lists, so the caller need not know which one holds the view. A view in neither is
    // no error.
    m_Synchronised.erase(std::remove(m_Synchronised.begin(), m_Synchronised.end(), &view), m_Synchronised.end());
    m_Unsynchronised.erase(std::remove(m_Unsynchronised.begin(), m_Unsynchronised.end(), &view),
                           m_Unsynchronised.end());
}

// ---- state messages

void NetworkManager::ReceiveStateMessage(NetKit::Packet& packet)
{
    // Checks a state message step by step before the view sees it: the view must exist, the
    // sender's group must be enabled, and the sender must be the server or, on the server, the
    // view's owner. A message that fails one of these is logged and dropped without changing the
    // view.
    const NetKit::SystemAddress& sender = packet.systemAddress;
    m_Stream = NetKit::BitStream(packet.data.data(), packet.data.size());
    NetworkMessageInfo info;
    uint8_t identifier = 0;
    if (!m_Stream.Read(identifier))
        return;
    // The timestamp is optional. When present, it is in milliseconds, so 2500 becomes 2.5 seconds,
    // and the real identifier follows it.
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
    // A sender missing from the player table is dropped here as well. On a client the table holds
    // the server alone, so strangers already fail at this point.
    if (entry == nullptr || (entry->mayReceiveGroups & GroupBit(view->GetGroup())) == 0)
    {
        NetworkLog(view, "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                   viewID.ToString().c_str(), view->GetGroup());
        return;
    }
    if (IsClient())
    {
        // On a client a set owner address marks one of its own views. Its state originates here,
        // so taking an echo from outside would move the object back.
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
    // The view continues from the current read position, just after its ID; false means that the
    // contents could not be read.
    if (!view->ReceiveState(m_Stream, info, identifier))
        Malformed(identifier, sender);
}

// ---- the manager's slot

NetworkManager* GetNetworkManagerPtr()
{
    // Gives null for an empty slot and for a manager of another type alike, as dynamic_cast on a
    // null pointer yields null.
    return dynamic_cast<NetworkManager*>(ManagerPtrByIndex(kManagerIndexNetworkManager));
}

NetworkManager& GetNetworkManager()
{
    // For callers that know the manager exists; others should take the pointer version and test
    // it.
    NetworkManager* manager = GetNetworkManagerPtr();
    assert(manager != nullptr);
    return *manager;
}

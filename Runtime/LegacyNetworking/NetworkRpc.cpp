// The network manager's remote procedure calls: receiving, relaying, the RPC buffer and its
// removal, and the view-ID batch calls.
#include "Runtime/LegacyNetworking/NetworkManager.h"
#include "Runtime/LegacyNetworking/NetworkView.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include "Platform/NetworkingKit/Peer.h"

#include <algorithm>

namespace
{
// While this is null InvokeRpc does nothing; relaying and buffering go on without it.
NetworkManager::RpcInvokedHook s_RpcInvokedHook = nullptr;
}

void NetworkManager::SetRpcInvokedHook(RpcInvokedHook hook)
{
    s_RpcInvokedHook = hook;
}

int32_t NetworkManager::InvokeRpc(GameObject& gameObject, const char* name, NetKit::BitStream& stream,
                                  const NetKit::SystemAddress& sender, const NetworkViewID& viewID,
                                  uint64_t timestamp, NetworkView& view)
{
    // The script dispatch (finding the method, unpacking its parameters) is the scripting layer's.
    if (s_RpcInvokedHook != nullptr)
        s_RpcInvokedHook(gameObject, name, stream, sender, viewID, timestamp, view);
    return 0;
}

// The data starts with the compact view ID and three mode bits. The low two bits choose who gets
// the call and the bit worth 4 asks for buffering: mode 6 is 4 + 2, so the server both sends it on
// and keeps it.
void NetworkManager::ReceiveRpc(NetKit::RpcParameters& parameters)
{
    const char* name = parameters.functionName;
    const NetKit::SystemAddress& sender = parameters.sender;
    // The length is rounded up to whole bytes: 13 bits become (13 + 7) / 8 = 2 bytes, so the
    // stream spans 16 bits.
    NetKit::BitStream stream(parameters.input, size_t((parameters.numberOfBitsOfData + 7) / 8) * 8, false);
    NetworkViewID viewID;
    uint64_t mode = 0;
    if (!viewID.ReadCompact(stream) || !stream.ReadBits(mode, 3))
    {
        // Mode 0 asks for neither relay nor buffering, so after an unreadable header only the view
        // lookup below decides whether anything happens.
        viewID = NetworkViewID{};
        mode = 0;
    }
    NetworkLogVerbose(nullptr, "Received RPC '%s'- mode %d - sender %s", name, int(mode & 3),
                      sender.ToString().c_str());
    // Mode 3 addresses a single player. One more bit says whether the call still has to be passed
    // on; with it clear, the call is meant for this machine and goes on to the view lookup.
    if ((mode & 3) == 3)
    {
        bool relay = false;
        if (!stream.ReadBit(relay))
        {
            Malformed(NetKit::kIdRpc, sender);
            return;
        }
        if (relay)
        {
            int32_t target = 0;
            if (!stream.Read(target))
            {
                Malformed(NetKit::kIdRpc, sender);
                return;
            }
            // The relay bit is cleared in the rebuilt header, so the target invokes the call
            // rather than relaying it again. The player ID is left out; the unread bits are the
            // parameters.
            NetKit::BitStream relayed;
            viewID.WriteCompact(relayed);
            relayed.WriteBits(mode, 3);
            relayed.WriteBit(false);
            relayed.WriteUnreadBitsOf(stream);
            RelayRpcToPlayer(name, relayed, target);
            return;
        }
    }
    NetworkView* view = FindView(viewID);
    if (view == nullptr)
    {
        NetworkError(nullptr, "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name,
                     viewID.ToString().c_str());
        return;
    }
    // This stands before RelayRpc so that a call from a refused group reaches neither the other
    // players nor the buffer.
    if (!MayReceiveGroup(sender, view->GetGroup()))
    {
        NetworkLog(view, "RPC %s is ignored since the group of the network view is disabled.", name);
        return;
    }
    // Relaying and buffering take the message from its start, because the receivers parse the
    // header again. The saved offset then brings reading back to the first parameter for
    // InvokeRpc.
    const size_t afterHeader = stream.GetReadOffset();
    stream.ResetReadPointer();
    RelayRpc(name, int32_t(mode), viewID, view->GetGroup(), parameters.remoteTimestamp, sender, stream);
    stream.SetReadOffset(afterHeader);
    if (view->GetGameObjectPtr() != nullptr)
        InvokeRpc(*view->GetGameObjectPtr(), name, stream, sender, viewID, parameters.remoteTimestamp, *view);
}

// Only the server gets past the first check. Sending and storing are independent: mode 5 does
// both, mode 4 only stores. The sender is left out of the live send, but its player ID goes into
// the buffer entry so that RemoveRpcs can find its calls.
void NetworkManager::RelayRpc(const char* name, int32_t mode, const NetworkViewID& viewID, int32_t group,
                              uint64_t timestamp, const NetKit::SystemAddress& sender, NetKit::BitStream& stream)
{
    NetworkLogVerbose(nullptr, "Relay RPC - name: %s - mode %d - sender %s", name, mode & 3,
                      sender.ToString().c_str());
    if (!IsServer())
        return;
    if ((mode & 3) == 1 || (mode & 3) == 2)
        SendRpcToPlayers(name, stream, NetKit::kHighPriority, sender, &timestamp, group);
    if ((mode & 4) != 0)
        AddRpcToBuffer(name, GetPlayerIDForAddress(sender), viewID, group, stream);
}

void NetworkManager::SendRpcToPlayers(const char* name, const NetKit::BitStream& stream, int32_t priority,
                                      const NetKit::SystemAddress& excluded, const uint64_t* timestamp,
                                      int32_t group)
{
    // The loop runs over a copy, so the entries stay valid even if the player table changes during
    // the sends. A failed send is reported and the remaining players are still served.
    for (const PlayerTableEntry& entry : std::vector<PlayerTableEntry>(m_Players))
    {
        if (entry.playerAddress == excluded || entry.isDisconnected || !MaySendToGroup(entry.playerAddress, group))
            continue;
        if (entry.relayed)
        {
            if (!m_Peer->RpcRelayed(name, &stream, NetKit::Priority(priority), NetKit::kReliableOrdered, 0,
                                    m_ProxyAddress, entry.playerAddress, timestamp))
                ErrorString(FormatString("Couldn't send RPC function '%s' through proxy\n", name).c_str());
        }
        else if (!m_Peer->Rpc(name, &stream, NetKit::Priority(priority), NetKit::kReliableOrdered, 0,
                              entry.playerAddress, false, timestamp))
            ErrorString(FormatString("Couldn't send RPC function '%s'\n", name).c_str());
    }
}

void NetworkManager::RelayRpcToPlayer(const char* name, const NetKit::BitStream& stream, int32_t playerID)
{
    const PlayerTableEntry* entry = FindPlayerEntry(playerID);
    if (entry == nullptr)
    {
        NetworkError(nullptr, "Couldn't relay RPC call '%s' because the player %d is not connected", name, playerID);
        return;
    }
    // The target gets the time of this relay, whereas RelayRpc forwards the timestamp that came
    // with the call.
    const uint64_t now = NetKit::GetTimeMs();
    bool sent = false;
    if (entry->relayed)
    {
        NetworkLogVerbose(nullptr, "Server sending proxied relay specific target RPC '%s' to %s", name,
                          entry->playerAddress.ToString().c_str());
        sent = m_Peer->RpcRelayed(name, &stream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, m_ProxyAddress,
                                  entry->playerAddress, &now);
    }
    else
        sent = m_Peer->Rpc(name, &stream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, entry->playerAddress,
                           false, &now);
    if (!sent)
        NetworkError(nullptr, "Couldn't relay RPC call '%s'", name);
}

void NetworkManager::AddRpcToBuffer(const char* name, int32_t playerID, const NetworkViewID& viewID, int32_t group,
                                    const NetKit::BitStream& stream)
{
    BufferedRpc entry;
    entry.name = name;
    entry.viewID = viewID;
    entry.playerID = playerID;
    entry.group = group;
    // The entry outlives the incoming stream, so it owns a copy of the bytes. The bit count is
    // needed as well: 13 bits fill 2 bytes, and only the count tells the replay where the data
    // ends.
    entry.bytes.assign(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    entry.bitCount = stream.GetNumberOfBitsUsed();
    m_RpcBuffer.push_back(std::move(entry));
    NetworkLog(nullptr, "Added RPC '%s' to buffer.", name);
}

// Replays the buffer to one player, oldest call first, with reliable ordered delivery so that the
// calls arrive in that order. The entries stay in the buffer for later players.
void NetworkManager::SendBufferedRpcs(const PlayerTableEntry& player)
{
    const uint64_t now = NetKit::GetTimeMs();
    for (const BufferedRpc& entry : m_RpcBuffer)
    {
        const NetKit::BitStream stream(entry.bytes.data(), entry.bitCount, false);
        if (player.relayed)
        {
            if (!m_Peer->RpcRelayed(entry.name.c_str(), &stream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                                    m_ProxyAddress, player.playerAddress, &now))
                NetworkError(nullptr, "Couldn't send buffered RPCs to proxied client");
        }
        else if (!m_Peer->Rpc(entry.name.c_str(), &stream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                              player.playerAddress, false, &now))
            NetworkError(nullptr, "Couldn't send buffered RPCs to client");
    }
}

// A client only sends a request; otherwise the local buffer is filtered. An entry goes if group,
// view and player all match: an unassigned view ID stands for any view, player -1 for any player,
// and the mask has one bit per group, so mask 5 (1 + 4) covers groups 0 and 2.
void NetworkManager::RemoveRpcs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (IsClient())
    {
        m_Stream.Reset();
        // ReceiveRemoveRpcs reads the fields in this order, so the two must change together.
        m_Stream.Write<uint8_t>(kMsgRemoveRpcs);
        m_Stream.Write<int32_t>(playerID);
        if (!viewID.WriteCompact(m_Stream))
        {
            NetworkError(nullptr, "View ID %s cannot be sent: remove RPCs command not sent", viewID.ToString().c_str());
            return;
        }
        m_Stream.Write<uint32_t>(groupMask);
        if (SendStream(m_Stream, NetKit::kHighPriority, NetKit::kReliableOrdered, m_ServerAddress, false))
            NetworkLog(nullptr, "Sent remove RPCs player command to server");
        else
            NetworkLog(nullptr, "Failed to send remove RPCs command to network");
        return;
    }
    const bool anyView = viewID.IsUnassigned();
    int32_t removed = 0;
    for (auto it = m_RpcBuffer.begin(); it != m_RpcBuffer.end();)
    {
        // A group outside 0 to 31 yields 0, which avoids an undefined shift and leaves such an
        // entry unmatched by any mask.
        const bool groupMatches = (groupMask & (it->group >= 0 && it->group < 32 ? 1u << it->group : 0u)) != 0;
        if (groupMatches && (anyView || it->viewID == viewID) && (playerID == -1 || it->playerID == playerID))
        {
            NetworkLog(nullptr, "RPC %s with %s, player ID %d and group %d, removed from RPC buffer.",
                       it->name.c_str(), it->viewID.ToString().c_str(), it->playerID, it->group);
            it = m_RpcBuffer.erase(it);
            ++removed;
        }
        else
            ++it;
    }
    NetworkLog(nullptr, "%d RPC function were removed with RemoveRPC", removed);
}

void NetworkManager::ReceiveRemoveRpcs(NetKit::Packet& packet)
{
    const NetKit::SystemAddress& sender = packet.systemAddress;
    m_Stream = NetKit::BitStream(packet.data.data(), packet.data.size());
    uint8_t identifier = 0;
    int32_t playerID = 0;
    NetworkViewID viewID;
    uint32_t mask = 0;
    if (!m_Stream.Read(identifier) || !m_Stream.Read(playerID) || !viewID.ReadCompact(m_Stream) ||
        !m_Stream.Read(mask))
    {
        Malformed(kMsgRemoveRpcs, sender);
        return;
    }
    // A client removes only its own calls, whatever player the request names.
    const int32_t own = GetPlayerIDForAddress(sender);
    // An ID of -1 has to be turned away here, because RemoveRpcs takes it to mean any player.
    if (own == -1)
    {
        NetworkError(nullptr, "Remove RPCs request from %s, which is not a connected player, was ignored",
                     sender.ToString().c_str());
        return;
    }
    // This also narrows the wildcard: player 3 asking for -1 gets only the calls of player 3
    // removed.
    if (playerID != own)
    {
        NetworkError(nullptr, "Remove RPCs request of player %d named player %d: only its own calls are removed", own,
                     playerID);
        playerID = own;
    }
    RemoveRpcs(playerID, viewID, mask);
}

void NetworkManager::OnRequestViewIDBatch(NetKit::RpcParameters& parameters)
{
    const int32_t playerID = GetPlayerIDForAddress(parameters.sender);
    // The check comes before the allocation, so a sender outside the player table uses up no
    // batch.
    if (playerID == -1)
    {
        NetworkError(nullptr, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    const uint32_t batch = m_Allocator.AllocateBatch(playerID);
    NetKit::BitStream answer;
    answer.Write<uint32_t>(batch);
    if (m_Peer->Rpc("__RPCReceiveViewIDBatch", &answer, NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                    parameters.sender, false, nullptr))
        NetworkLogVerbose(nullptr, "Sent batch %d of size %d to %d\n", int(batch), int(m_Allocator.GetBatchSize()),
                          playerID);
    else
        NetworkError(nullptr, "Failed to send RPC batch to client!");
}

void NetworkManager::OnReceiveViewIDBatch(NetKit::RpcParameters& parameters)
{
    NetKit::BitStream stream(parameters.input, parameters.numberOfBitsOfData, false);
    uint32_t batch = 0;
    // On a short message or one from another sender than the server, neither the available batches
    // nor the pending count change.
    if (!stream.Read(batch) || parameters.sender != m_ServerAddress)
    {
        NetworkError(nullptr, "Failed receiving RPC batch index");
        return;
    }
    m_Allocator.FeedAvailableBatch(batch);
    m_Allocator.SetPendingRequests(m_Allocator.GetPendingRequests() - 1);
}

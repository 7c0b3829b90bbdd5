// The UDP transport over ENet, bound to 127.0.0.1. Channel 0 carries the reliable frames, channel 1
// the unreliable sequenced ones, channel 2 the plain unreliable ones.
#include "Platform/NetworkingKit/Internal/Transport.h"
#include "Platform/NetworkingKit/Peer.h"

#include <enet/enet.h>

#include <chrono>
#include <mutex>
#include <vector>

namespace NetKit
{
namespace
{
// Guards the count and the ENet start and stop it decides: ENet is set up once per process, by the
// first transport, and shut down by the last.
std::mutex s_EnetMutex;
int s_EnetUsers = 0;

SystemAddress ToSystemAddress(const ENetAddress& address)
{
    // ENet keeps the host in network byte order and the port in the machine's own. Both are
    // carried over as they are, so Connect and Find can use them without converting.
    return SystemAddress{address.host, address.port};
}

class UdpTransport final : public Transport
{
public:
    UdpTransport()
    {
        std::lock_guard<std::mutex> lock(s_EnetMutex);
        if (s_EnetUsers++ == 0)
            enet_initialize();
    }
    ~UdpTransport() override
    {
        // The host has to be destroyed while ENet is still initialized, so this comes before the
        // count drops.
        Stop(0);
        std::lock_guard<std::mutex> lock(s_EnetMutex);
        if (--s_EnetUsers == 0)
            enet_deinitialize();
    }

    bool Start(uint16_t port, uint16_t maxLinks) override
    {
        if (m_Host != nullptr)
            return false;
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        // Spare slots let a full peer still answer a refusal.
        m_Host = enet_host_create(&address, size_t(maxLinks) + 4, 3, 0, 0);
        if (m_Host == nullptr)
            return false;
        m_Local = ToSystemAddress(m_Host->address);
        // Port 0 lets the system pick a free port, so the real number is asked of the socket.
        if (m_Local.port == 0)
        {
            ENetAddress bound{};
            if (enet_socket_get_address(m_Host->socket, &bound) == 0)
                m_Local.port = bound.port;
        }
        return true;
    }

    void Stop(uint32_t blockMs) override
    {
        if (m_Host == nullptr)
            return;
        for (size_t i = 0; i < m_Host->peerCount; ++i)
        {
            // The 1 travels with the disconnect and shows up as event.data in the other side's
            // Pump, which tells a deliberate close from a lost link.
            ENetPeer& peer = m_Host->peers[i];
            if (peer.state == ENET_PEER_STATE_CONNECTED || peer.state == ENET_PEER_STATE_CONNECTING ||
                peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED)
                enet_peer_disconnect(&peer, 1);
        }
        // Sends the disconnects now; with blockMs 0 the loop below does not run at all.
        enet_host_flush(m_Host);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(blockMs);
        ENetEvent event;
        // Serves the host in steps of 1 ms until the slots are free or time is up. Late frames are
        // dropped, but their packets still have to be freed.
        while (blockMs > 0 && std::chrono::steady_clock::now() < end && ConnectedCount() > 0)
            if (enet_host_service(m_Host, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        enet_host_destroy(m_Host);
        m_Host = nullptr;
        m_Local = kUnassignedSystemAddress;
    }

    SystemAddress LocalAddress() const override { return m_Local; }

    bool Connect(const SystemAddress& target, int32_t attempts, int32_t intervalMs) override
    {
        if (m_Host == nullptr)
            return false;
        ENetAddress address{target.binaryAddress, target.port};
        ENetPeer* peer = enet_host_connect(m_Host, &address, 3, 0);
        if (peer == nullptr)
            return false;
        // 10 attempts at 500 ms give 5000 ms. The floor of 1 matters because ENet takes 0 as "use
        // the default". Minimum and maximum are equal, and the timeout stays in force once the
        // link is up.
        const uint32_t limit = uint32_t(std::max(1, attempts) * std::max(1, intervalMs));
        enet_peer_timeout(peer, 0, limit, limit);
        enet_host_flush(m_Host);
        return true;
    }

    bool SendFrame(const SystemAddress& target, const uint8_t* bytes, size_t length,
                   Reliability reliability) override
    {
        ENetPeer* peer = Find(target);
        if (peer == nullptr)
            return false;
        // Without flags ENet sends unreliably but drops packets that arrive late, which is what
        // kUnreliableSequenced uses. Its own channel keeps it from waiting for reliable frames.
        enet_uint32 flags = 0;
        enet_uint8 channel = 0;
        if (reliability == kReliable || reliability == kReliableOrdered)
            flags = ENET_PACKET_FLAG_RELIABLE;
        else if (reliability == kUnreliableSequenced)
            channel = 1;
        else
        {
            channel = 2;
            flags = ENET_PACKET_FLAG_UNSEQUENCED;
        }
        // ENet copies the bytes, so the caller may reuse its buffer at once.
        ENetPacket* packet = enet_packet_create(bytes, length, flags);
        if (packet == nullptr)
            return false;
        // ENet owns the packet only after a successful send; on failure it is still ours to free.
        if (enet_peer_send(peer, channel, packet) != 0)
        {
            enet_packet_destroy(packet);
            return false;
        }
        enet_host_flush(m_Host);
        return true;
    }

    void Close(const SystemAddress& target, bool notify) override
    {
        ENetPeer* peer = Find(target);
        if (peer == nullptr)
            return;
        // The notified close lets queued packets go out first. The reset frees the slot at once
        // and tells nobody, so the other side has to time out.
        if (notify)
            enet_peer_disconnect_later(peer, 1);
        else
            enet_peer_reset(peer);
        enet_host_flush(m_Host);
    }

    void Pump(Peer& owner) override
    {
        if (m_Host == nullptr)
            return;
        ENetEvent event;
        // The host is tested again each round because a callback may stop the transport and
        // destroy it. `from` is copied out before the callbacks for the same reason.
        while (m_Host != nullptr && enet_host_service(m_Host, &event, 0) > 0)
        {
            const SystemAddress from = ToSystemAddress(event.peer->address);
            switch (event.type)
            {
            case ENET_EVENT_TYPE_CONNECT:
                owner.OnTransportConnected(from);
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                // The bytes live only until the packet is destroyed below, so the peer must finish
                // with them during the call.
                owner.OnTransportFrame(from, event.packet->data, event.packet->dataLength);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                owner.OnTransportDisconnected(from, event.data == 1);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
            }
        }
    }

private:
    ENetPeer* Find(const SystemAddress& target) const
    {
        if (m_Host == nullptr)
            return nullptr;
        for (size_t i = 0; i < m_Host->peerCount; ++i)
        {
            ENetPeer& peer = m_Host->peers[i];
            // A free slot can still hold the address of its last link, so the state is tested too.
            if (peer.state != ENET_PEER_STATE_DISCONNECTED && peer.address.host == target.binaryAddress &&
                peer.address.port == target.port)
                return &peer;
        }
        return nullptr;
    }

    // Counts links that are still closing as well, which is what Stop waits for. Needs a live
    // host.
    size_t ConnectedCount() const
    {
        size_t count = 0;
        for (size_t i = 0; i < m_Host->peerCount; ++i)
            count += m_Host->peers[i].state != ENET_PEER_STATE_DISCONNECTED;
        return count;
    }

    ENetHost* m_Host = nullptr;
    SystemAddress m_Local;
};
} // namespace

std::unique_ptr<Peer> CreateUdpPeer()
{
    // No socket is opened here; that waits for Start.
    return std::make_unique<Peer>(std::make_unique<UdpTransport>());
}
} // namespace NetKit

#pragma once
// A peer of the networking kit: one endpoint that connects to others, sends bit streams with a
// reliability, receives packets, calls named remote procedures and hands incoming ones to their
// registered handlers. It runs over a transport: UDP (CreateUdpPeer) or an in-process loopback
// network stepped by its owner (LoopbackNetwork.h). Main thread only: nothing happens between calls.
//
// Our framing: every datagram starts with a frame byte. A connecting peer sends its GUID and the
// password; the listener answers with its GUID (the connection is accepted, 14 and 17), or refuses
// with 23 (wrong password) or 18 (full). Data frames carry one packet as the engine wrote it.
// An RPC packet is [11][flag bit: stamped][64-bit ms stamp][name length 8 bits][name][32-bit bit
// count][parameter bits].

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
class Peer;
class Transport;

struct RpcParameters
{
    const uint8_t* input = nullptr;
    uint32_t numberOfBitsOfData = 0;
    SystemAddress sender;
    uint64_t remoteTimestamp = 0;
    const char* functionName = "";
    Peer* recipient = nullptr;
    void* context = nullptr;
};
using RpcHandler = void (*)(RpcParameters* parameters);

// Sees every packet before the engine does; a plugin that answers true consumes it.
class PluginInterface
{
public:
    virtual ~PluginInterface() = default;
    virtual void OnAttach(Peer& peer) { (void)peer; }
    virtual void OnDetach(Peer& peer) { (void)peer; }
    virtual bool OnReceive(Peer& peer, Packet& packet) = 0;
};

class Peer
{
public:
    explicit Peer(std::unique_ptr<Transport> transport);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Binds `port` on 127.0.0.1 (0: any free port) and accepts up to `maxConnections` links.
    bool Startup(uint16_t maxConnections, int32_t sleepMs, uint16_t port);
    // Starts connecting; false when not started (not active, bad host, already linked). The outcome
    // arrives as a packet (14, 15, 16, 18, 23). Attempts and their spacing bound the wait.
    bool Connect(const char* host, uint16_t port, const char* password, int32_t passwordLength,
                 int32_t attempts = 12, int32_t attemptIntervalMs = 500);
    void CloseConnection(const SystemAddress& target, bool notify);
    // Closes every link (notifying), waits up to `blockMs` for the notices to leave, unbinds.
    void Shutdown(uint32_t blockMs);
    bool IsActive() const;
    int32_t NumberOfConnections() const;
    uint16_t GetMaximumNumberOfPeers() const { return m_MaxConnections; }
    bool IsConnected(const SystemAddress& address) const;

    void SetIncomingPassword(const char* password, int32_t length);
    // Copies up to *length bytes; *length becomes the password's length (0 = none).
    void GetIncomingPassword(char* password, int32_t* length) const;
    void DisableSecurity() {}
    void SetOccasionalPing(bool on) { m_OccasionalPing = on; }

    SystemAddress GetInternalID() const;
    PeerGuid GetGuid() const { return m_Guid; }

    // Queues the stream's bytes to `target`, or with broadcast to every link except `target`.
    bool Send(const BitStream& stream, Priority priority, Reliability reliability, int8_t channel,
              const SystemAddress& target, bool broadcast);
    bool Send(const uint8_t* bytes, size_t length, Priority priority, Reliability reliability, int8_t channel,
              const SystemAddress& target, bool broadcast);
    // The next packet (RPC packets, identifier 11, included), or null. Pumps the transport.
    Packet* Receive();
    void DeallocatePacket(Packet* packet);
    // Tests and the loopback fuzzers: queues a packet as if it had arrived.
    void PushIncoming(const Packet& packet);

    void RegisterRpc(const char* name, RpcHandler handler, void* context);
    void UnregisterRpc(const char* name);
    // Sends an RPC packet; a stamp of null sends none (the receiver sees 0).
    bool Rpc(const char* name, const BitStream* parameters, Priority priority, Reliability reliability,
             int8_t channel, const SystemAddress& target, bool broadcast, const uint64_t* timestamp);
    // The relay variant: [134][relayTo] before the RPC packet, sent to `proxy`.
    bool RpcRelayed(const char* name, const BitStream* parameters, Priority priority, Reliability reliability,
                    int8_t channel, const SystemAddress& proxy, const SystemAddress& relayTo,
                    const uint64_t* timestamp);
    // Decodes an RPC packet and calls its handler: null, or the text of what went wrong.
    const char* HandleRpcPacket(const uint8_t* data, uint32_t length, const SystemAddress& sender);

    void AttachPlugin(PluginInterface* plugin);
    void DetachPlugin(PluginInterface* plugin);

    // Writes an address as the engine does: the complement of the IPv4 word, then the port.
    static void WriteAddress(BitStream& stream, const SystemAddress& address);
    static bool ReadAddress(BitStream& stream, SystemAddress& address);

    // The transport's side (called from Pump).
    void OnTransportConnected(const SystemAddress& address);
    void OnTransportDisconnected(const SystemAddress& address, bool notified);
    void OnTransportFrame(const SystemAddress& address, const uint8_t* bytes, size_t length);

private:
    struct Link
    {
        SystemAddress address;
        PeerGuid guid;
        bool outgoing = false;
        bool established = false;
    };

    void Pump();
    void Queue(const SystemAddress& from, const PeerGuid& guid, std::vector<uint8_t> bytes);
    void QueueEvent(const SystemAddress& from, const PeerGuid& guid, uint8_t identifier);
    Link* FindLink(const SystemAddress& address);
    const Link* FindLink(const SystemAddress& address) const;
    bool SendFrame(const SystemAddress& target, uint8_t frame, const uint8_t* bytes, size_t length,
                   Reliability reliability);
    static bool WriteRpcPacket(BitStream& out, const char* name, const BitStream* parameters,
                               const uint64_t* timestamp);

    std::unique_ptr<Transport> m_Transport;
    PeerGuid m_Guid;
    uint16_t m_MaxConnections = 0;
    bool m_Active = false;
    bool m_OccasionalPing = false;
    std::string m_IncomingPassword;
    std::vector<Link> m_Links;
    std::vector<uint8_t> m_FrameBuffer; // the frame being sent
    // Outgoing connects waiting for the transport: address to the password to present.
    std::vector<std::pair<SystemAddress, std::string>> m_PendingPasswords;
    std::deque<Packet*> m_Incoming;
    struct RpcEntry
    {
        RpcHandler handler;
        void* context;
    };
    std::map<std::string, RpcEntry> m_Rpcs;
    std::vector<PluginInterface*> m_Plugins;
};

// A peer over UDP on the loopback interface.
std::unique_ptr<Peer> CreateUdpPeer();
} // namespace NetKit

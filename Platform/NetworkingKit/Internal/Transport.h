#pragma once
// What a peer needs of a transport: bind, connect, framed datagrams with a reliability, and the
// link events, delivered to the peer while it pumps.

#include "Platform/NetworkingKit/NetKitTypes.h"

#include <cstddef>
#include <cstdint>

namespace NetKit
{
class Peer;

class Transport
{
public:
    virtual ~Transport() = default;
    virtual bool Start(uint16_t port, uint16_t maxLinks) = 0;
    virtual void Stop(uint32_t blockMs) = 0;
    virtual SystemAddress LocalAddress() const = 0;
    // The link comes up later (Peer::OnTransportConnected) or fails (OnTransportDisconnected).
    virtual bool Connect(const SystemAddress& target, int32_t attempts, int32_t intervalMs) = 0;
    virtual bool SendFrame(const SystemAddress& target, const uint8_t* bytes, size_t length,
                           Reliability reliability) = 0;
    // Notify: the other side sees a disconnection (19); else it finds the link lost (20) later.
    virtual void Close(const SystemAddress& target, bool notify) = 0;
    // Delivers every pending event to the peer.
    virtual void Pump(Peer& peer) = 0;
};
} // namespace NetKit

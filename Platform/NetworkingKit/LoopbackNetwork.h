#pragma once
// An in-process network for dispatch tests and fuzzers: peers made here reach each other by
// address 127.0.0.1 and a port the network hands out, and every frame waits in its receiver's
// queue until that peer pumps (Receive). Deterministic; the network outlives its peers.

#include "Platform/NetworkingKit/Peer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace NetKit
{
class LoopbackTransport;

class LoopbackNetwork
{
public:
    LoopbackNetwork() = default;
    ~LoopbackNetwork();
    LoopbackNetwork(const LoopbackNetwork&) = delete;
    LoopbackNetwork& operator=(const LoopbackNetwork&) = delete;

    std::unique_ptr<Peer> CreatePeer();
    // Frames sent and not yet pumped by their receivers.
    size_t PendingFrames() const;
    // The reliability of the last frame any peer sent, and how many frames were sent with each.
    Reliability GetLastReliability() const { return m_LastReliability; }
    size_t GetFramesSent(Reliability reliability) const { return m_FramesSent[size_t(reliability) & 3]; }
    // Bytes held in spare frame buffers (their capacities), never above kMaxSpareFrameBytes.
    static constexpr size_t kMaxSpareFrameBytes = 4 * 1024 * 1024;
    size_t GetSpareFrameBytes() const { return m_SpareFrameBytes; }

private:
    friend class LoopbackTransport;
    uint16_t Bind(LoopbackTransport& transport, uint16_t port);
    void Unbind(uint16_t port);
    LoopbackTransport* Find(uint16_t port) const;

    // Frame buffers pumped and given back, lent to the next frames sent: a steady stream of
    // frames allocates none.
    std::vector<uint8_t> TakeFrameBuffer();
    void GiveBackFrameBuffer(std::vector<uint8_t>&& buffer);

    std::map<uint16_t, LoopbackTransport*> m_Bound;
    std::vector<std::vector<uint8_t>> m_SpareFrameBuffers;
    size_t m_SpareFrameBytes = 0;
    uint16_t m_NextPort = 41000;
    Reliability m_LastReliability = kUnreliable;
    size_t m_FramesSent[4] = {};
};
} // namespace NetKit

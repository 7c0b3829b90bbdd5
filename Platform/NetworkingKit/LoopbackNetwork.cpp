/*
 * Carries frames between peers inside one process by pushing events onto the receiver's queue,
 * with no sockets. CreatePeer gives a Peer its own transport; Start enters that transport in the
 * network's port map, Connect links two bound ports on both sides, and SendFrame and Close reach
 * the other side through that link. The receiver learns of an event when Pump turns it into a call
 * on its Peer. Frame buffers pass from the network's spare list to a queue and back after
 * delivery. Nothing here locks, so peers of one network must not run on several threads at once.
 */
#include "Platform/NetworkingKit/LoopbackNetwork.h"

#include "Platform/NetworkingKit/Internal/Transport.h"

#include <algorithm>
#include <deque>
#include <set>
#include <vector>

namespace NetKit
{
namespace
{

SystemAddress LoopbackAddress(uint16_t port)
{
    // Parsed once: every frame sent names its sender by this address.
    static const SystemAddress s_Loopback = []
    {
        SystemAddress address;
        address.SetBinaryAddress("127.0.0.1");
        return address;
    }();
    SystemAddress address = s_Loopback;
    address.port = port;
    return address;
}
} // namespace

class LoopbackTransport final : public Transport
{
public:
    explicit LoopbackTransport(LoopbackNetwork& network) : m_Network(network) {}
    ~LoopbackTransport() override { Stop(0); }

    // Port 0 marks a stopped transport. Bind also returns 0 for a taken port, so a failed Start
    // leaves the transport stopped and it can be tried again.
    bool Start(uint16_t port, uint16_t) override
    {
        if (m_Port != 0)
            return false;
        m_Port = m_Network.Bind(*this, port);
        return m_Port != 0;
    }

    void Stop(uint32_t) override
    {
        if (m_Port == 0)
            return;
        // Loops over a copy because Close erases from m_Links. It runs before the port is cleared,
        // since Close names this side by m_Port.
        for (uint16_t linked : std::set<uint16_t>(m_Links))
            Close(LoopbackAddress(linked), true);
        m_Network.Unbind(m_Port);
        m_Port = 0;
        m_Events.clear();
    }

    SystemAddress LocalAddress() const override { return LoopbackAddress(m_Port); }

    bool Connect(const SystemAddress& target, int32_t, int32_t) override
    {
        if (m_Port == 0)
            return false;
        LoopbackTransport* other = target.binaryAddress == LoopbackAddress(0).binaryAddress
                                       ? m_Network.Find(target.port)
                                       : nullptr;
        if (other == nullptr || other == this)
        {
            // No such peer still returns true: the failure comes at the next Pump as a disconnect
            // without notice, not from this call.
            m_Events.push_back(Event{Event::kDisconnect, target, {}, false});
            return true;
        }
        // Both sides are linked at once, so frames may be sent before either side pumps; they
        // queue behind the connect event.
        m_Links.insert(target.port);
        other->m_Links.insert(m_Port);
        other->m_Events.push_back(Event{Event::kConnect, LocalAddress(), {}, false});
        m_Events.push_back(Event{Event::kConnect, target, {}, false});
        return true;
    }

    bool SendFrame(const SystemAddress& target, const uint8_t* bytes, size_t length, Reliability reliability) override
    {
        LoopbackTransport* other = Linked(target);
        if (other == nullptr)
            return false;
        m_Network.m_LastReliability = reliability;
        ++m_Network.m_FramesSent[size_t(reliability) & 3];
        std::vector<uint8_t> frame = m_Network.TakeFrameBuffer();
        frame.assign(bytes, bytes + length);
        other->m_Events.push_back(Event{Event::kFrame, LocalAddress(), std::move(frame), false});
        return true;
    }

    // Only the other side gets an event; the caller's own Peer is not told. The link is dropped
    // here even when the other transport is already unbound.
    void Close(const SystemAddress& target, bool notify) override
    {
        LoopbackTransport* other = Linked(target);
        m_Links.erase(target.port);
        if (other == nullptr)
            return;
        other->m_Links.erase(m_Port);
        other->m_Events.push_back(Event{Event::kDisconnect, LocalAddress(), {}, notify});
    }

    void Pump(Peer& owner) override
    {
        while (!m_Events.empty())
        {
            // Taken off the queue before the call, because the Peer may send, close or stop from
            // inside it and so change m_Events. Events queued meanwhile are handled in this same
            // loop.
            Event event = std::move(m_Events.front());
            m_Events.pop_front();
            if (event.kind == Event::kConnect)
                owner.OnTransportConnected(event.from);
            else if (event.kind == Event::kFrame)
            {
                owner.OnTransportFrame(event.from, event.bytes.data(), event.bytes.size());
                m_Network.GiveBackFrameBuffer(std::move(event.bytes));
            }
            else
                owner.OnTransportDisconnected(event.from, event.notified);
        }
    }

    size_t Pending() const { return m_Events.size(); }

private:
    struct Event
    {
        enum Kind
        {
            kConnect,
            kFrame,
            kDisconnect,
        } kind;
        SystemAddress from;
        std::vector<uint8_t> bytes;
        bool notified;
    };

    // Null unless the port is both linked here and still bound. Only the port of the target is
    // compared.
    LoopbackTransport* Linked(const SystemAddress& target) const
    {
        if (m_Links.count(target.port) == 0)
            return nullptr;
        return m_Network.Find(target.port);
    }

    LoopbackNetwork& m_Network;
    uint16_t m_Port = 0;
    std::set<uint16_t> m_Links;
    std::deque<Event> m_Events;
};

LoopbackNetwork::~LoopbackNetwork() = default;

std::unique_ptr<Peer> LoopbackNetwork::CreatePeer()
{
    return std::make_unique<Peer>(std::make_unique<LoopbackTransport>(*this));
}

// Counts queued connects and disconnects as well as frames.
size_t LoopbackNetwork::PendingFrames() const
{
    size_t count = 0;
    for (const auto& entry : m_Bound)
        count += entry.second->Pending();
    return count;
}

std::vector<uint8_t> LoopbackNetwork::TakeFrameBuffer()
{
    if (m_SpareFrameBuffers.empty())
        return {};
    std::vector<uint8_t> buffer = std::move(m_SpareFrameBuffers.back());
    m_SpareFrameBuffers.pop_back();
    m_SpareFrameBytes -= buffer.capacity();
    return buffer;
}

void LoopbackNetwork::GiveBackFrameBuffer(std::vector<uint8_t>&& buffer)
{
    // Enough for a pass over a few thousand views; the total held is capped, so a burst of large
    // frames does not stay held.
    constexpr size_t kMaxSpare = 4096;
    constexpr size_t kMaxKeptBytes = 64 * 1024;
    // Counted by capacity, the memory really held, and TakeFrameBuffer subtracts the same measure.
    // At 64 KiB each, 64 buffers fill the 4 MiB cap and the next is freed.
    const size_t bytes = buffer.capacity();
    if (m_SpareFrameBuffers.size() < kMaxSpare && bytes <= kMaxKeptBytes &&
        m_SpareFrameBytes + bytes <= kMaxSpareFrameBytes)
    {
        m_SpareFrameBytes += bytes;
        m_SpareFrameBuffers.push_back(std::move(buffer));
    }
}

uint16_t LoopbackNetwork::Bind(LoopbackTransport& transport, uint16_t port)
{
    if (port == 0)
    {
        // Skips ports bound by explicit number: with 41000 taken, the caller gets 41001 and the
        // next search starts at 41002.
        while (m_Bound.count(m_NextPort) != 0)
            ++m_NextPort;
        port = m_NextPort++;
    }
    if (m_Bound.count(port) != 0)
        return 0;
    m_Bound[port] = &transport;
    return port;
}

void LoopbackNetwork::Unbind(uint16_t port)
{
    m_Bound.erase(port);
}

LoopbackTransport* LoopbackNetwork::Find(uint16_t port) const
{
    auto it = m_Bound.find(port);
    return it == m_Bound.end() ? nullptr : it->second;
}
} // namespace NetKit

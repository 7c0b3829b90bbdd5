/*
 * Sends NAT requests through the attached peer and rewrites the facilitator's connect notice into
 * the result packet the engine reads. Both clients refuse to send while detached.
 */
#include "Platform/NetworkingKit/NatPunchthrough.h"

#include "Platform/NetworkingKit/BitStream.h"

namespace NetKit
{
bool NatPunchthroughClient::OpenNat(const PeerGuid& destination, const SystemAddress& facilitator)
{
    if (m_Peer == nullptr)
        return false;
    BitStream out;
    out.Write<uint8_t>(kIdNatOpenRequest);
    out.Write<uint64_t>(destination.g);
    return m_Peer->Send(out, kHighPriority, kReliableOrdered, 0, facilitator, false);
}

void NatPunchthroughClient::OnDetach(Peer& peer)
{
    // Detaching some other peer leaves the current one in place.
    if (m_Peer == &peer)
        m_Peer = nullptr;
}

// True swallows the packet, false passes it on, rewritten or untouched. A whole notice ending in 1
// becomes the two bytes 74, 1, with the other side as its sender.
bool NatPunchthroughClient::OnReceive(Peer&, Packet& packet)
{
    if (packet.data.empty() || packet.data[0] != kIdNatConnectTo)
        return false;
    // Consumed whatever it holds: a short notice is dropped, not handed to the engine.
    BitStream in(packet.data.data(), packet.data.size());
    uint8_t identifier = 0, asked = 0;
    uint64_t guid = 0;
    SystemAddress other;
    // All fields are read into locals before packet.data, the source of the stream, is replaced.
    if (in.Read(identifier) && in.Read(guid) && Peer::ReadAddress(in, other) && in.Read(asked))
    {
        // The path is open on loopback as soon as both sides know each other.
        packet.data = {kIdNatPunchthroughSucceeded, uint8_t(asked != 0 ? 1 : 0)};
        packet.systemAddress = other;
        packet.guid.g = guid;
        return false;
    }
    return true;
}

bool NatTypeDetectionClient::DetectNatType(const SystemAddress& tester)
{
    if (m_Peer == nullptr)
        return false;
    const uint8_t request = kIdNatTypeDetectionRequest;
    return m_Peer->Send(&request, 1, kHighPriority, kReliableOrdered, 0, tester, false);
}

void NatTypeDetectionClient::OnDetach(Peer& peer)
{
    if (m_Peer == &peer)
        m_Peer = nullptr;
}
} // namespace NetKit

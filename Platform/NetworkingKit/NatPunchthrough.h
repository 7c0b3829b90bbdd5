#pragma once
// NAT punch-through and NAT type detection, as peer plugins. A client asks a facilitator it is
// connected to to open a path to a peer known by GUID; the facilitator tells both sides
// (kIdNatConnectTo), and each side's plugin turns that into the kit's result packet: 74 with byte 1
// set on the side that asked, clear on the other, the sender being the other side. A facilitator
// that does not know the GUID answers 69 [69][u64 GUID]; 71 and 73 come from the facilitator too.
// Type detection asks a tester (kIdNatTypeDetectionRequest) and gets 108 with the type in byte 1.
//
// Our requests: [kIdNatOpenRequest][u64 GUID] to the facilitator; [kIdNatConnectTo][u64 GUID of
// the other side][address of the other side][u8 1 when this side asked]; [kIdNatTypeDetectionRequest].

#include "Platform/NetworkingKit/NetKitTypes.h"
#include "Platform/NetworkingKit/Peer.h"

#include <cstdint>

namespace NetKit
{
enum PacketIdentifierNat : uint8_t
{
    kIdNatConnectTo = 66,
    kIdNatOpenRequest = 67,
    kIdNatTargetNotConnected = 69,
    kIdNatTargetUnresponsive = 71,
    kIdNatConnectionToTargetLost = 72,
    kIdNatPunchthroughFailed = 73,
    kIdNatPunchthroughSucceeded = 74,
    kIdNatTypeDetectionRequest = 107,
    kIdNatTypeDetectionResult = 108,
};

class NatPunchthroughClient : public PluginInterface
{
public:
    // False when the request could not be sent (not connected to the facilitator).
    bool OpenNat(const PeerGuid& destination, const SystemAddress& facilitator);
    void OnAttach(Peer& peer) override { m_Peer = &peer; }
    void OnDetach(Peer& peer) override;
    bool OnReceive(Peer& peer, Packet& packet) override;

private:
    Peer* m_Peer = nullptr;
};

class NatTypeDetectionClient : public PluginInterface
{
public:
    bool DetectNatType(const SystemAddress& tester);
    void OnAttach(Peer& peer) override { m_Peer = &peer; }
    void OnDetach(Peer& peer) override;
    bool OnReceive(Peer&, Packet&) override { return false; }

private:
    Peer* m_Peer = nullptr;
};
} // namespace NetKit

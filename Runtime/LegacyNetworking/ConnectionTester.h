#pragma once
// The connection tester: its own peer connects to an outside tester, which either reports this
// peer's NAT type (mode 1, NAT type detection) or tries to connect in to the network manager's
// port (any other positive mode, message 253). Status codes: -2 failed or timed out, -1 nothing
// known yet, 2 the tester connected in or type 0, 3 the tester answered 254, 5, 6, 7, 8 types 3,
// 4, 1, 2. A test that gets no answer fails after 61 seconds. Main thread only.

#include "Platform/NetworkingKit/NetKitTypes.h"

#include <cstdint>
#include <memory>

namespace NetKit
{
class NatPunchthroughClient;
class NatTypeDetectionClient;
class Peer;
} // namespace NetKit
class NetworkManager;

class ConnectionTester
{
public:
    ConnectionTester(NetworkManager& manager, std::unique_ptr<NetKit::Peer> peer, const NetKit::SystemAddress& tester);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    // Starts the peer and connects to the tester; the test itself starts once it accepts. `ownPort`
    // is the port the tester is asked to reach. False (status -2) when the connect is refused.
    bool Begin(int32_t mode, uint16_t ownPort);
    // The per-frame step: time-out, then the tester's packets; answers the status.
    int32_t Update();
    void StartTest();
    // Ends the test (mode 0), with the status given, and shuts the peer down.
    void Finish(int32_t status);

    int32_t GetStatus() const { return m_Status; }
    int32_t GetTestMode() const { return m_TestMode; }
    NetKit::Peer& GetPeer() const { return *m_Peer; }
    const NetKit::SystemAddress& GetAddress() const { return m_Address; }

private:
    void HandlePacket(const NetKit::Packet& packet);

    NetworkManager& m_Manager;
    int32_t m_Status = -1;
    int32_t m_TestMode = 0;
    std::unique_ptr<NetKit::Peer> m_Peer;
    std::unique_ptr<NetKit::NatPunchthroughClient> m_NatClient;
    std::unique_ptr<NetKit::NatTypeDetectionClient> m_Detection;
    NetKit::SystemAddress m_Address;
    uint16_t m_OwnPort = 0;
    double m_StartTime = 0.0;
};

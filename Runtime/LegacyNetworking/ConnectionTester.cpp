#include "Runtime/LegacyNetworking/ConnectionTester.h"

#include "Runtime/LegacyNetworking/NetworkManager.h"
#include "Runtime/PlatformServices/Log.h"

#include "Platform/NetworkingKit/NatPunchthrough.h"
#include "Platform/NetworkingKit/Peer.h"

namespace
{
constexpr double kTestTimeoutSeconds = 61.0;
constexpr uint8_t kMsgTestExternalPort = 253;
constexpr uint8_t kMsgTesterReached = 254;
} // namespace

ConnectionTester::ConnectionTester(NetworkManager& manager, std::unique_ptr<NetKit::Peer> peer,
                                   const NetKit::SystemAddress& tester)
    : m_Manager(manager), m_Peer(std::move(peer)), m_NatClient(std::make_unique<NetKit::NatPunchthroughClient>()),
      m_Address(tester)
{
    m_Peer->AttachPlugin(m_NatClient.get());
}

ConnectionTester::~ConnectionTester()
{
    if (m_Detection != nullptr)
    {
        m_Peer->DetachPlugin(m_Detection.get());
        m_Detection.reset();
    }
    m_Peer->DetachPlugin(m_NatClient.get());
    m_Peer.reset();
    m_NatClient.reset();
}

bool ConnectionTester::Begin(int32_t mode, uint16_t ownPort)
{
    m_TestMode = mode;
    m_OwnPort = ownPort;
    m_StartTime = NetworkRealTime();
    if (mode == 1 && m_Detection == nullptr)
    {
        m_Detection = std::make_unique<NetKit::NatTypeDetectionClient>();
        m_Peer->AttachPlugin(m_Detection.get());
    }
    const std::string host = m_Address.ToString(false);
    if ((!m_Peer->IsActive() && !m_Peer->Startup(1, 30, 0)) ||
        !m_Peer->Connect(host.c_str(), m_Address.port, nullptr, 0))
    {
        m_Manager.NetworkError(nullptr, "Failed to connect to connection tester at %s", m_Address.ToString().c_str());
        Finish(-2);
        return false;
    }
    return true;
}

void ConnectionTester::Finish(int32_t status)
{
    m_Status = status;
    m_TestMode = 0;
    m_Peer->Shutdown(200);
}

void ConnectionTester::StartTest()
{
    if (m_TestMode == 1)
    {
        m_Manager.NetworkLog(nullptr, "Starting NAT connection test.");
        if (m_Detection != nullptr)
            m_Detection->DetectNatType(m_Address);
        return;
    }
    NetKit::BitStream request;
    request.Write<uint8_t>(kMsgTestExternalPort);
    request.Write<int32_t>(int32_t(m_OwnPort));
    m_Peer->Send(request, NetKit::kHighPriority, NetKit::kReliable, 0, m_Address, false);
    m_Manager.NetworkLog(nullptr, "Connection Tester requesting test on external IP and port %d", int(m_OwnPort));
}

int32_t ConnectionTester::Update()
{
    if (m_TestMode != 0 && NetworkRealTime() - m_StartTime >= kTestTimeoutSeconds)
    {
        m_Manager.NetworkLog(nullptr, "Timeout during connection test");
        m_TestMode = 0;
        m_Status = -2;
    }
    if (!m_Peer->IsActive() || m_TestMode == 0)
        return m_Status;
    while (NetKit::Packet* packet = m_Peer->Receive())
    {
        HandlePacket(*packet);
        m_Peer->DeallocatePacket(packet);
        // A result shuts the peer down, which drops the packets behind it.
        if (!m_Peer->IsActive())
            break;
    }
    return m_Status;
}

void ConnectionTester::HandlePacket(const NetKit::Packet& packet)
{
    if (packet.data.empty())
        return;
    const uint8_t identifier = packet.data[0];
    const std::string from = packet.systemAddress.ToString();
    switch (identifier)
    {
    case NetKit::kIdConnectionRequestAccepted:
        StartTest();
        return;
    case NetKit::kIdAlreadyConnected:
        m_Manager.NetworkLog(nullptr, "Already connected to connection tester, attempting to trigger new test.");
        StartTest();
        return;
    case NetKit::kIdConnectionAttemptFailed:
        m_Manager.NetworkLog(nullptr, "Failed to connect to connection tester at %s", from.c_str());
        break;
    case NetKit::kIdNoFreeIncomingConnections:
        m_Manager.NetworkError(nullptr, "The connection tester is not accepting new connections, test finished.");
        break;
    case NetKit::kIdDisconnectionNotification:
        m_Manager.NetworkLog(nullptr, "Disconnected from connection tester.");
        break;
    case NetKit::kIdConnectionLost:
        m_Manager.NetworkError(nullptr, "Lost connection to connection tester.");
        break;
    case NetKit::kIdConnectionBanned:
        m_Manager.NetworkLog(nullptr, "The connection tester has banned this connection.");
        break;
    case NetKit::kIdNatTypeDetectionResult:
    {
        static const int32_t kStatusForType[] = {2, 7, 8, 5, 6};
        const uint8_t type = packet.data.size() >= 2 ? packet.data[1] : 0xFF;
        if (type < 5)
            Finish(kStatusForType[type]);
        else
        {
            m_Manager.NetworkError(nullptr, "Connection Tester returned invalid NAT type.");
            Finish(-2);
        }
        return;
    }
    case kMsgTesterReached:
        Finish(3);
        return;
    default:
        m_Manager.NetworkLog(nullptr, "Received invalid message type %d from connection tester at %s",
                             int(identifier), from.c_str());
        return;
    }
    // 15, 18, 19, 20 and 22 end the test.
    Finish(-2);
}

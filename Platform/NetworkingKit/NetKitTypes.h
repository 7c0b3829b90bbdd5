#pragma once
// The networking kit's plain records: addresses, peer GUIDs, packets, priorities, reliabilities and
// the kit's own packet identifiers (byte 0 of a packet, or byte 9 after a timestamp header).

#include <cstdint>
#include <string>
#include <vector>

namespace NetKit
{
// IPv4 address in network byte order as it sits in memory, and the port in host order.
struct SystemAddress
{
    uint32_t binaryAddress = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;

    bool operator==(const SystemAddress& other) const
    {
        return binaryAddress == other.binaryAddress && port == other.port;
    }
    bool operator!=(const SystemAddress& other) const { return !(*this == other); }
    bool IsUnassigned() const { return binaryAddress == 0xFFFFFFFFu && port == 0xFFFF; }
    // "a.b.c.d:port", or "a.b.c.d" without the port.
    std::string ToString(bool withPort = true) const;
    // Parses dotted IPv4 text; false (address unchanged) for anything else.
    bool SetBinaryAddress(const char* text);
};

inline const SystemAddress kUnassignedSystemAddress{};

// A peer's 64-bit identity, made at start-up.
struct PeerGuid
{
    uint64_t g = 0;
    bool operator==(const PeerGuid& other) const { return g == other.g; }
    std::string ToString() const;
};

enum Priority : int32_t
{
    kImmediatePriority = 0,
    kHighPriority = 1,
    kMediumPriority = 2,
    kLowPriority = 3,
};

enum Reliability : int32_t
{
    kUnreliable = 0,
    kUnreliableSequenced = 1,
    kReliable = 2,
    kReliableOrdered = 3,
};

// The kit's identifiers the engine sees.
enum PacketIdentifier : uint8_t
{
    kIdInternalPing = 1,
    kIdRpc = 11,
    kIdConnectionRequestAccepted = 14,
    kIdConnectionAttemptFailed = 15,
    kIdAlreadyConnected = 16,
    kIdNewIncomingConnection = 17,
    kIdNoFreeIncomingConnections = 18,
    kIdDisconnectionNotification = 19,
    kIdConnectionLost = 20,
    kIdRsaPublicKeyMismatch = 21,
    kIdConnectionBanned = 22,
    kIdInvalidPassword = 23,
    kIdModifiedPacket = 26,
    kIdTimestamp = 27,
    kIdPong = 28,
};

struct Packet
{
    SystemAddress systemAddress;
    PeerGuid guid;
    std::vector<uint8_t> data;

    uint32_t Length() const { return uint32_t(data.size()); }
    uint32_t BitSize() const { return uint32_t(data.size()) * 8u; }
};

// Milliseconds since the kit's clock started; tests may fix it (nullptr restores the real clock).
uint64_t GetTimeMs();
void SetTimeSourceForTests(uint64_t (*source)());
void SleepMs(uint32_t ms);
} // namespace NetKit

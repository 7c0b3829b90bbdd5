#pragma once
// What the engine asks of the operating system's IPv4 sockets beside the peers: resolving a host
// name, listing the network interfaces, and an ICMP echo socket. Each has a seam that tests fill
// (this machine refuses ICMP datagram sockets to unprivileged users).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace NetKit
{
// Dotted text or a name, to an IPv4 address in network byte order; false when it does not resolve.
bool ResolveHostName(const char* host, uint32_t& binaryAddress);

struct NetworkInterface
{
    std::string name;
    bool up = false;
    bool hasIPv4 = false;
    uint32_t binaryAddress = 0;
};
// The interfaces in the system's order; false when the system cannot list them.
using InterfaceLister = bool (*)(std::vector<NetworkInterface>& interfaces);
bool ListNetworkInterfaces(std::vector<NetworkInterface>& interfaces);
// Null restores the system's list.
void SetInterfaceListerForTests(InterfaceLister lister);
// Dotted text of an address; false when it cannot be written.
bool AddressToText(uint32_t binaryAddress, char* text, size_t size);

// An ICMP datagram socket, shaped as the calls it stands for: -1 with errno set on failure.
class EchoSocket
{
public:
    virtual ~EchoSocket() = default;
    virtual int Open() = 0;
    virtual int SetReceiveTimeout(int32_t milliseconds) = 0;
    virtual int Connect(uint32_t binaryAddress) = 0;
    virtual ssize_t Send(const uint8_t* bytes, size_t length) = 0;
    virtual ssize_t Receive(uint8_t* bytes, size_t capacity) = 0;
    virtual int Close() = 0;
};
using EchoSocketFactory = std::unique_ptr<EchoSocket> (*)();
// The system's socket, or the one the tests' factory makes.
std::unique_ptr<EchoSocket> CreateEchoSocket();
std::unique_ptr<EchoSocket> CreateSystemEchoSocket();
// Null restores the system's socket. Read by the ping worker thread: set it while no ping runs.
void SetEchoSocketFactoryForTests(EchoSocketFactory factory);
} // namespace NetKit

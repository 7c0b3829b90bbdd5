/*
 * Wraps the system's IPv4 calls for name lookup, interface listing and ICMP echo. Listing and echo
 * sockets first look for a test replacement in an atomic pointer and fall back to the system when
 * it is null. Addresses stay in network byte order throughout, as the socket structures hold them.
 */
#include "Platform/NetworkingKit/NetKitSockets.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace NetKit
{
namespace
{
std::atomic<InterfaceLister> s_InterfaceLister{nullptr};
std::atomic<EchoSocketFactory> s_EchoSocketFactory{nullptr};

bool ListSystemInterfaces(std::vector<NetworkInterface>& interfaces)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    // The system gives an entry per address, so one interface can appear several times, and
    // entries of other families are kept with hasIPv4 false. An entry may have no address at all,
    // hence the null check.
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        NetworkInterface item;
        item.name = entry->ifa_name != nullptr ? entry->ifa_name : "";
        item.up = (entry->ifa_flags & IFF_UP) != 0;
        if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET)
        {
            item.hasIPv4 = true;
            item.binaryAddress = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
        }
        interfaces.push_back(std::move(item));
    }
    freeifaddrs(list);
    return true;
}

// Owns one descriptor, with -1 meaning none; the destructor closes whatever Close has not.
class SystemEchoSocket : public EchoSocket
{
public:
    ~SystemEchoSocket() override
    {
        if (m_Socket >= 0)
            ::close(m_Socket);
    }
    int Open() override
    {
        m_Socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
        return m_Socket >= 0 ? 0 : -1;
    }
    int SetReceiveTimeout(int32_t milliseconds) override
    {
        // Split into seconds and microseconds: 1500 ms gives 1 s and 500000 us. Zero means Receive
        // waits without limit.
        timeval timeout{};
        timeout.tv_sec = milliseconds / 1000;
        timeout.tv_usec = (milliseconds % 1000) * 1000;
        return ::setsockopt(m_Socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    }
    int Connect(uint32_t binaryAddress) override
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = binaryAddress;
        // Fixes the destination, which lets Send and Receive work without an address.
        return ::connect(m_Socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    }
    ssize_t Send(const uint8_t* bytes, size_t length) override { return ::send(m_Socket, bytes, length, 0); }
    ssize_t Receive(uint8_t* bytes, size_t capacity) override { return ::recv(m_Socket, bytes, capacity, 0); }
    int Close() override
    {
        const int result = ::close(m_Socket);
        // Forgotten even when close fails, so the destructor cannot close a number the system has
        // since given to something else.
        m_Socket = -1;
        return result;
    }

private:
    int m_Socket = -1;
};
} // namespace

// Takes the first address found and leaves binaryAddress unchanged on failure. The lookup can
// block while a name server answers.
bool ResolveHostName(const char* host, uint32_t& binaryAddress)
{
    if (host == nullptr || *host == '\0')
        return false;
    addrinfo hints{};
    // Restricting the family to IPv4 is what makes the sockaddr_in cast below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0 || result == nullptr)
        return false;
    binaryAddress = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(result);
    return true;
}

bool ListNetworkInterfaces(std::vector<NetworkInterface>& interfaces)
{
    // Emptied first, so entries from an earlier call never mix with the new list.
    interfaces.clear();
    if (InterfaceLister lister = s_InterfaceLister.load(std::memory_order_acquire))
        return lister(interfaces);
    return ListSystemInterfaces(interfaces);
}

void SetInterfaceListerForTests(InterfaceLister lister)
{
    s_InterfaceLister.store(lister, std::memory_order_release);
}

bool AddressToText(uint32_t binaryAddress, char* text, size_t size)
{
    in_addr address{};
    address.s_addr = binaryAddress;
    return inet_ntop(AF_INET, &address, text, socklen_t(size)) != nullptr;
}

std::unique_ptr<EchoSocket> CreateSystemEchoSocket()
{
    return std::make_unique<SystemEchoSocket>();
}

// The factory is looked up on each call, so a change affects only sockets made afterwards.
std::unique_ptr<EchoSocket> CreateEchoSocket()
{
    if (EchoSocketFactory factory = s_EchoSocketFactory.load(std::memory_order_acquire))
        return factory();
    return CreateSystemEchoSocket();
}

void SetEchoSocketFactoryForTests(EchoSocketFactory factory)
{
    s_EchoSocketFactory.store(factory, std::memory_order_release);
}
} // namespace NetKit

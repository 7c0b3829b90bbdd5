#pragma once
// Network reachability from the machine's interfaces: reachable when any interface other than
// loopback is up and running with an address; through the carrier network (WWAN) when every such
// interface is cellular ("wwan..." or "ppp..."). The interface list comes from getifaddrs, or from
// a list the caller injects (tests).

#include <cstdint>
#include <string>
#include <vector>

namespace Foundation
{
enum ReachabilityFlags : uint32_t
{
    kReachabilityReachable = 1u << 1,
    kReachabilityConnectionRequired = 1u << 2,
    kReachabilityIsWWAN = 1u << 18,
};

struct NetworkInterface
{
    std::string m_Name;
    bool m_Up;
    bool m_Running;
    bool m_Loopback;
    bool m_HasAddress; // an IPv4 or IPv6 address
};

// Whether an interface of that name is a cellular one.
bool IsCellularInterfaceName(const std::string& name);
// Flags for the zero address (the default route). False when the interface list cannot be read.
bool ReadReachabilityFlags(uint32_t& flags);
// Flags computed from a list (what ReadReachabilityFlags does with the list it reads).
uint32_t ReachabilityFlagsFromInterfaces(const std::vector<NetworkInterface>& interfaces);

// Replaces the getifaddrs list with a fixed one (tests); SetNetworkInterfacesFromSystem goes back.
// Either counts as a change of the interfaces, which running monitors read at once.
void SetInjectedNetworkInterfaces(const std::vector<NetworkInterface>& interfaces);
void SetNetworkInterfacesFromSystem();
// Grows by one whenever the interface list is replaced. Any thread.
unsigned NetworkInterfacesGeneration();
} // namespace Foundation

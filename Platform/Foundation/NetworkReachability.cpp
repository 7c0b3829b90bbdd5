#include "Platform/Foundation/NetworkReachability.h"

#include <atomic>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <sys/socket.h>

namespace Foundation
{
namespace
{
struct InjectedList
{
    std::mutex m_Mutex;
    bool m_Active = false;
    std::vector<NetworkInterface> m_Interfaces;
};

std::atomic<unsigned> s_InterfacesGeneration{0};

InjectedList& Injected()
{
    static InjectedList* s_List = new InjectedList;
    return *s_List;
}

bool ReadSystemInterfaces(std::vector<NetworkInterface>& out)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (ifaddrs* a = list; a != nullptr; a = a->ifa_next)
    {
        // getifaddrs lists an interface once per address (and once for its link layer).
        const bool hasAddress =
            a->ifa_addr != nullptr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6);
        if (!hasAddress)
            continue;
        NetworkInterface entry;
        entry.m_Name = a->ifa_name != nullptr ? a->ifa_name : "";
        entry.m_Up = (a->ifa_flags & IFF_UP) != 0;
        entry.m_Running = (a->ifa_flags & IFF_RUNNING) != 0;
        entry.m_Loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        entry.m_HasAddress = true;
        out.push_back(entry);
    }
    freeifaddrs(list);
    return true;
}
} // namespace

bool IsCellularInterfaceName(const std::string& name)
{
    return name.rfind("wwan", 0) == 0 || name.rfind("ppp", 0) == 0;
}

uint32_t ReachabilityFlagsFromInterfaces(const std::vector<NetworkInterface>& interfaces)
{
    bool local = false;
    bool cellular = false;
    for (const NetworkInterface& i : interfaces)
    {
        if (i.m_Loopback || !i.m_Up || !i.m_Running || !i.m_HasAddress)
            continue;
        if (IsCellularInterfaceName(i.m_Name))
            cellular = true;
        else
            local = true;
    }
    if (local)
        return kReachabilityReachable; // a local network is preferred over the carrier's
    if (cellular)
        return kReachabilityReachable | kReachabilityIsWWAN;
    return 0;
}

bool ReadReachabilityFlags(uint32_t& flags)
{
    std::vector<NetworkInterface> interfaces;
    bool injectedActive = false;
    {
        InjectedList& injected = Injected();
        std::lock_guard<std::mutex> lock(injected.m_Mutex);
        injectedActive = injected.m_Active;
        if (injectedActive)
            interfaces = injected.m_Interfaces;
    }
    // An injected empty list is airplane mode, not a failure; only the system read can fail.
    if (!injectedActive && !ReadSystemInterfaces(interfaces))
    {
        flags = 0;
        return false;
    }
    flags = ReachabilityFlagsFromInterfaces(interfaces);
    return true;
}

void SetInjectedNetworkInterfaces(const std::vector<NetworkInterface>& interfaces)
{
    InjectedList& injected = Injected();
    std::lock_guard<std::mutex> lock(injected.m_Mutex);
    injected.m_Active = true;
    injected.m_Interfaces = interfaces;
    s_InterfacesGeneration.fetch_add(1);
}

void SetNetworkInterfacesFromSystem()
{
    InjectedList& injected = Injected();
    std::lock_guard<std::mutex> lock(injected.m_Mutex);
    injected.m_Active = false;
    injected.m_Interfaces.clear();
    s_InterfacesGeneration.fetch_add(1);
}

unsigned NetworkInterfacesGeneration()
{
    return s_InterfacesGeneration.load();
}
} // namespace Foundation

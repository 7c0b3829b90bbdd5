#include "Platform/Foundation/ReachabilityMonitor.h"

#include "Platform/Foundation/NetworkReachability.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace Foundation
{
const char* const kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

namespace
{
uint32_t ReachabilityMonitorFlags()
{
    uint32_t flags = 0;
    // An unreadable list reads as not reachable.
    ReadReachabilityFlags(flags);
    return flags;
}
} // namespace

std::unique_ptr<ReachabilityMonitor> ReachabilityMonitor::WithHostName(const char* hostName)
{
    if (hostName == nullptr || hostName[0] == '\0')
        return nullptr;
    return std::unique_ptr<ReachabilityMonitor>(new ReachabilityMonitor(hostName));
}

ReachabilityMonitor::~ReachabilityMonitor()
{
    StopNotifier();
}

bool ReachabilityMonitor::StartNotifier()
{
    if (m_Notifying)
        return true;
    m_LastFlags = ReachabilityMonitorFlags();
    m_LastGeneration = NetworkInterfacesGeneration();
    m_NextReading = RunLoop::Now() + kPollSeconds;
    RunLoop::Main().AddSource(this);
    m_Notifying = true;
    return true;
}

void ReachabilityMonitor::StopNotifier()
{
    if (!m_Notifying)
        return;
    RunLoop::Main().RemoveSource(this);
    m_Notifying = false;
}

ReachabilityStatus ReachabilityMonitor::CurrentReachabilityStatus() const
{
    const uint32_t flags = ReachabilityMonitorFlags();
    if ((flags & kReachabilityReachable) == 0 || (flags & kReachabilityConnectionRequired) != 0)
        return ReachabilityStatus::kNotReachable;
    return (flags & kReachabilityIsWWAN) != 0 ? ReachabilityStatus::kReachableViaWWAN
                                              : ReachabilityStatus::kReachableViaWiFi;
}

double ReachabilityMonitor::NextFireTime()
{
    // A replaced interface list is read in the coming iteration.
    return NetworkInterfacesGeneration() != m_LastGeneration ? 0.0 : m_NextReading;
}

void ReachabilityMonitor::Fire()
{
    const unsigned generation = NetworkInterfacesGeneration();
    const uint32_t flags = ReachabilityMonitorFlags();
    const bool replaced = generation != m_LastGeneration;
    m_LastGeneration = generation;
    m_NextReading = RunLoop::Now() + kPollSeconds;
    if (!replaced && flags == m_LastFlags)
        return;
    m_LastFlags = flags;
    NotificationCenter::Default().Post(kReachabilityChangedNotification, this);
}
} // namespace Foundation

#pragma once
// A reachability monitor for a host: its status (not reachable, through Wi-Fi or the local
// network, through the carrier network) read from the machine's interfaces, and, once its notifier
// is started, the change notification posted on the main run loop whenever the status may have
// changed: when the interface list is replaced (tests) or when the periodic reading differs.
// The host name is kept; the status is that of the default route, as the interface reading gives
// it. Main thread.

#include "Platform/Foundation/RunLoop.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Foundation
{
// Posted through the default notification centre with the monitor as object.
extern const char* const kReachabilityChangedNotification;

enum class ReachabilityStatus : int32_t
{
    kNotReachable = 0,
    kReachableViaWiFi = 1,
    kReachableViaWWAN = 2,
};

class ReachabilityMonitor : private RunLoopSource
{
public:
    // Seconds between the notifier's readings of the interfaces.
    static constexpr double kPollSeconds = 1.0;

    // Null for a null or empty host name.
    static std::unique_ptr<ReachabilityMonitor> WithHostName(const char* hostName);
    ~ReachabilityMonitor() override;

    const std::string& HostName() const { return m_HostName; }
    // Starts watching on the main run loop; true when it runs.
    bool StartNotifier();
    void StopNotifier();
    bool IsNotifying() const { return m_Notifying; }
    ReachabilityStatus CurrentReachabilityStatus() const;

private:
    explicit ReachabilityMonitor(const char* hostName) : m_HostName(hostName) {}
    double NextFireTime() override;
    void Fire() override;

    std::string m_HostName;
    bool m_Notifying = false;
    uint32_t m_LastFlags = 0;
    unsigned m_LastGeneration = 0;
    double m_NextReading = 0.0;
};
} // namespace Foundation

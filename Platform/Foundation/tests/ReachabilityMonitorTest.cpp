// The reachability monitor: its status from the interfaces, and its change notification on the
// main run loop once its notifier runs (a replaced interface list is read in the next iteration).

#include "Platform/Foundation/ReachabilityMonitor.h"
#include "Platform/Foundation/NetworkReachability.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Foundation::ReachabilityStatus;

// Sets the first two flags together, so up = false describes an interface that is wholly down; it
// is never a loopback and always has an address.
Foundation::NetworkInterface ReachabilityTestInterface(const char* name, bool up = true)
{
    return Foundation::NetworkInterface{name, up, up, false, true};
}

// Starts each test with one working eth0 and an observer that records the sender of every
// reachability post, so a test can check both how many came and from which monitor.
class ReachabilityMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Foundation::RunLoop::Main().Reset();
        Foundation::SetInjectedNetworkInterfaces({ReachabilityTestInterface("eth0")});
        Foundation::NotificationCenter::Default().AddObserver(
            this, Foundation::kReachabilityChangedNotification, nullptr,
            [this](const Foundation::Notification& n) { m_Posts.push_back(n.m_Object); });
    }
    void TearDown() override
    {
        // The observer's block captures this fixture, so it has to leave the shared centre before
        // the fixture is destroyed.
        Foundation::NotificationCenter::Default().RemoveObserver(this);
        Foundation::RunLoop::Main().Reset();
        Foundation::SetNetworkInterfacesFromSystem();
    }
    static void Pump()
    {
        // Runs iterations without waiting until one finds nothing to do. The limit of 10 keeps a
        // source that stays due from hanging the test.
        for (int i = 0; i < 10 && Foundation::RunLoop::Main().RunOnce(0.0) > 0; ++i)
        {
        }
    }
    std::vector<const void*> m_Posts;
};
} // namespace

TEST_F(ReachabilityMonitorTest, TheStatusFollowsTheInterfaces)
{
    // An empty or null host name yields no monitor at all, so callers have to check the result.
    EXPECT_EQ(Foundation::ReachabilityMonitor::WithHostName(""), nullptr);
    EXPECT_EQ(Foundation::ReachabilityMonitor::WithHostName(nullptr), nullptr);
    auto monitor = Foundation::ReachabilityMonitor::WithHostName("reachability.example.com");
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->HostName(), "reachability.example.com");
    struct Case
    {
        std::vector<Foundation::NetworkInterface> interfaces;
        ReachabilityStatus status;
    };
    // Anything usable that is not recognised as cellular reports Wi-Fi: eth0 does, and so does
    // pdp_ip0, which outweighs the wwan0 beside it.
    const Case cases[] = {
        {{ReachabilityTestInterface("eth0")}, ReachabilityStatus::kReachableViaWiFi},
        {{ReachabilityTestInterface("pdp_ip0"), ReachabilityTestInterface("wwan0")},
         ReachabilityStatus::kReachableViaWiFi},
        {{ReachabilityTestInterface("wwan0")}, ReachabilityStatus::kReachableViaWWAN},
        {{ReachabilityTestInterface("wlan0", false)}, ReachabilityStatus::kNotReachable},
        {{}, ReachabilityStatus::kNotReachable},
    };
    for (const Case& c : cases)
    {
        Foundation::SetInjectedNetworkInterfaces(c.interfaces);
        // The notifier was never started, so the status has to be read from the interfaces at the
        // time of the call.
        EXPECT_EQ(monitor->CurrentReachabilityStatus(), c.status);
    }
}

TEST_F(ReachabilityMonitorTest, ARunningNotifierPostsWhenTheInterfacesChange)
{
    auto monitor = Foundation::ReachabilityMonitor::WithHostName("reachability.example.com");
    // This change comes before the start, so the empty list becomes the state that later changes
    // are measured against.
    Foundation::SetInjectedNetworkInterfaces({});
    Pump();
    EXPECT_TRUE(m_Posts.empty()); // not started
    ASSERT_TRUE(monitor->StartNotifier());
    Pump();
    EXPECT_TRUE(m_Posts.empty()); // nothing changed since it started
    Foundation::SetInjectedNetworkInterfaces({ReachabilityTestInterface("wwan0")});
    Pump();
    // Going from no interface to wwan0 is one change and gives one post, even though Pump may run
    // several iterations.
    ASSERT_EQ(m_Posts.size(), 1u);
    EXPECT_EQ(m_Posts[0], monitor.get());
    // Its periodic reading alone posts nothing while the status holds.
    Foundation::RunLoop::AdvanceClockForTesting(Foundation::ReachabilityMonitor::kPollSeconds * 3);
    // Three polling periods have gone by on the test clock, but the status is still WWAN.
    Pump();
    EXPECT_EQ(m_Posts.size(), 1u);
    monitor->StopNotifier();
    // From wwan0 to eth0 the status does change, so the unchanged count shows that the notifier
    // has stopped.
    Foundation::SetInjectedNetworkInterfaces({ReachabilityTestInterface("eth0")});
    Pump();
    EXPECT_EQ(m_Posts.size(), 1u);
    // A monitor that goes leaves the run loop.
    ASSERT_TRUE(monitor->StartNotifier());
    // Destroyed with its notifier still running. Had it stayed registered, the next Pump would
    // call into a dead object; emptying the list provides a change it would have reported.
    monitor.reset();
    Foundation::SetInjectedNetworkInterfaces({});
    Pump();
    EXPECT_EQ(m_Posts.size(), 1u);
}

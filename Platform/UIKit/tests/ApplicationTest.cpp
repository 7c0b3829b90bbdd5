#include "Platform/Foundation/CallRecords.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "Platform/UIKit/Device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace UIKit;

namespace
{
// This program's tests read the opened addresses: the call records are on before they start.
const bool s_ApplicationTestsKeepCallRecords = (Foundation::SetCallRecordsKept(true), true);

std::vector<std::string> g_Trace;

// Records each message, and what the application's state was when it arrived.
class RecordingDelegate : public ApplicationDelegate
{
public:
    bool willFinishLaunchingWithOptions(Application&, const void*) override { return Note("willFinish"); }
    bool didFinishLaunchingWithOptions(Application&, const void*) override { return Note("didFinish"); }
    void applicationDidBecomeActive(Application&) override { Note("becomeActive"); }
    void applicationWillResignActive(Application&) override { Note("resignActive"); }
    void applicationDidEnterBackground(Application&) override { Note("enterBackground"); }
    void applicationWillEnterForeground(Application&) override { Note("enterForeground"); }
    void applicationDidReceiveMemoryWarning(Application&) override { Note("memoryWarning"); }
    void applicationWillTerminate(Application&) override { Note("terminate"); }

private:
    bool Note(const char* what)
    {
        g_Trace.push_back(what);
        return true;
    }
};

ApplicationDelegate* MakeRecordingDelegate()
{
    return new RecordingDelegate;
}

ClassRegistration s_Registration("RecordingDelegate", &MakeRecordingDelegate);

int g_TerminationStatus = -1;
void RecordTermination(int status)
{
    g_TerminationStatus = status;
}

class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Trace.clear();
        g_TerminationStatus = -1;
        Foundation::RunLoop::Main().Reset();
        Foundation::NotificationCenter::Default().RemoveAllObservers();
        SetTerminationHandler(&RecordTermination);
    }
    void TearDown() override
    {
        DestroySharedApplication();
        SetTerminationHandler(nullptr);
        Foundation::NotificationCenter::Default().RemoveAllObservers();
        Foundation::RunLoop::Main().Reset();
    }
};
} // namespace

TEST_F(ApplicationTest, DelegateIsMadeFromItsClassName)
{
    EXPECT_TRUE(IsDelegateClassRegistered("RecordingDelegate"));
    EXPECT_EQ(nullptr, CreateSharedApplication("NoSuchDelegate"));
    EXPECT_EQ(nullptr, Application::Shared());
    Application* application = CreateSharedApplication("RecordingDelegate");
    ASSERT_NE(nullptr, application);
    EXPECT_EQ(application, Application::Shared());
    EXPECT_NE(nullptr, dynamic_cast<RecordingDelegate*>(application->Delegate()));
}

TEST_F(ApplicationTest, EachEventCallsTheDelegateThenPostsItsNotification)
{
    Application* application = CreateSharedApplication("RecordingDelegate");
    ASSERT_NE(nullptr, application);
    struct Case
    {
        LifecycleEvent event;
        const char* notification;
        std::vector<std::string> calls;
        ApplicationState stateAfter;
    };
    const Case cases[] = {
        {LifecycleEvent::kDidFinishLaunching, kApplicationDidFinishLaunchingNotification, {"willFinish", "didFinish"},
         ApplicationState::kInactive},
        {LifecycleEvent::kDidBecomeActive, kApplicationDidBecomeActiveNotification, {"becomeActive"},
         ApplicationState::kActive},
        {LifecycleEvent::kWillResignActive, kApplicationWillResignActiveNotification, {"resignActive"},
         ApplicationState::kInactive},
        {LifecycleEvent::kDidEnterBackground, kApplicationDidEnterBackgroundNotification, {"enterBackground"},
         ApplicationState::kBackground},
        {LifecycleEvent::kWillEnterForeground, kApplicationWillEnterForegroundNotification, {"enterForeground"},
         ApplicationState::kInactive},
        {LifecycleEvent::kDidReceiveMemoryWarning, kApplicationDidReceiveMemoryWarningNotification, {"memoryWarning"},
         ApplicationState::kInactive},
    };
    int observer = 0;
    for (const Case& c : cases)
    {
        g_Trace.clear();
        Foundation::NotificationCenter::Default().AddObserver(
            &observer, c.notification, nullptr, [application](const Foundation::Notification& n) {
                EXPECT_EQ(application, n.m_Object);
                g_Trace.push_back("posted");
            });
        application->DeliverLifecycleEvent(c.event);
        std::vector<std::string> expected = c.calls;
        expected.push_back("posted");
        EXPECT_EQ(expected, g_Trace) << LifecycleEventName(c.event);
        EXPECT_EQ(c.stateAfter, application->State()) << LifecycleEventName(c.event);
    }
    EXPECT_EQ(6u, application->DeliveredEvents().size());
}

TEST_F(ApplicationTest, PostedEventsArriveThroughTheMainQueueAndTerminationEndsDelivery)
{
    Application* application = CreateSharedApplication("RecordingDelegate");
    ASSERT_NE(nullptr, application);
    application->PostLifecycleEvent(LifecycleEvent::kWillResignActive);
    EXPECT_TRUE(g_Trace.empty());
    Foundation::RunLoop::Main().RunOnce();
    EXPECT_EQ((std::vector<std::string>{"resignActive"}), g_Trace);

    application->Terminate();
    application->PostLifecycleEvent(LifecycleEvent::kDidBecomeActive);
    Foundation::RunLoop::Main().RunOnce();
    EXPECT_EQ((std::vector<std::string>{"resignActive", "terminate"}), g_Trace);
    EXPECT_EQ(0, g_TerminationStatus);
}

TEST_F(ApplicationTest, MainLoopLaunchesActivatesAndReturnsAfterTermination)
{
    // The injected events of a free-running session: a resign and activation, then the end.
    Foundation::DispatchAsyncMain([] {
        Application* application = Application::Shared();
        ASSERT_NE(nullptr, application);
        application->PostLifecycleEvent(LifecycleEvent::kWillResignActive);
        application->PostLifecycleEvent(LifecycleEvent::kDidBecomeActive);
        application->Terminate();
    });
    char name[] = "player";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(0, ApplicationMain(1, argv, nullptr, "RecordingDelegate"));
    EXPECT_EQ((std::vector<std::string>{"willFinish", "didFinish", "becomeActive", "resignActive", "becomeActive",
                                        "terminate"}),
              g_Trace);
    EXPECT_EQ(nullptr, Application::Shared());
}

TEST_F(ApplicationTest, MainLoopWithAnUnknownClassFailsWithALogLine)
{
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
    Foundation::ClearRecordedSystemLog();
    char name[] = "player";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(1, ApplicationMain(1, argv, nullptr, "Missing"));
    EXPECT_EQ(1, ApplicationMain(1, argv, "CustomApplication", "RecordingDelegate"));
    const std::vector<std::string> lines = Foundation::GetRecordedSystemLog();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("ApplicationMain: unable to instantiate the application delegate class Missing\n", lines[0]);
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kSyslog);
}

TEST(ApplicationDeathTest, SystemTerminationExitsWithStatusZero)
{
    EXPECT_EXIT(
        {
            SetTerminationHandler(nullptr);
            Application* application = CreateSharedApplication("RecordingDelegate");
            application->DeliverLifecycleEvent(LifecycleEvent::kWillTerminate);
            _exit(5); // not reached
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(LifecycleEventNameTest, NamesRoundTrip)
{
    for (LifecycleEvent e : {LifecycleEvent::kDidFinishLaunching, LifecycleEvent::kDidBecomeActive,
                             LifecycleEvent::kWillResignActive, LifecycleEvent::kDidEnterBackground,
                             LifecycleEvent::kWillEnterForeground, LifecycleEvent::kDidReceiveMemoryWarning,
                             LifecycleEvent::kWillTerminate})
    {
        LifecycleEvent parsed;
        ASSERT_TRUE(LifecycleEventFromName(LifecycleEventName(e), parsed));
        EXPECT_EQ(e, parsed);
    }
    LifecycleEvent parsed;
    EXPECT_FALSE(LifecycleEventFromName("explode", parsed));
    EXPECT_FALSE(LifecycleEventFromName(nullptr, parsed));
}

TEST_F(ApplicationTest, OpeningAUrlIsRecordedWhenTheTextIsAUrl)
{
    Application* application = CreateSharedApplication("RecordingDelegate");
    ASSERT_NE(nullptr, application);
    struct Case
    {
        const char* text;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.org/a?b=c", true}, {"mailto:someone@example.org", true}, {"itms-apps://x", true},
        {"", false}, {nullptr, false}, {"no scheme", false}, {"://x", false}, {"http://a b", false},
        {"1http://x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.opened, application->OpenURL(c.text)) << (c.text ? c.text : "(null)");
    EXPECT_EQ((std::vector<std::string>{"https://example.org/a?b=c", "mailto:someone@example.org", "itms-apps://x"}),
              application->OpenedURLs());
}

// As the player has it (no records): each address is logged and handed to the desktop's opener when
// a display is there, and no list is kept. The opener here is a script first on the path that
// writes its argument to a file of the test's own folder.
TEST_F(ApplicationTest, ThePlayerLogsEachAddressAndHandsItToTheDesktopsOpener)
{
    namespace fs = std::filesystem;
    ASSERT_TRUE(s_ApplicationTestsKeepCallRecords);
    Application* application = CreateSharedApplication("RecordingDelegate");
    ASSERT_NE(nullptr, application);
    char pattern[] = "/tmp/orvex-open-url-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    const fs::path opened = folder / "opened";
    {
        std::ofstream opener(folder / "xdg-open");
        opener << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
    }
    fs::permissions(folder / "xdg-open", fs::perms::owner_all);
    const char* pathBefore = std::getenv("PATH");
    const std::string path = pathBefore != nullptr ? pathBefore : "";
    const char* displayBefore = std::getenv("DISPLAY");
    const std::string display = displayBefore != nullptr ? displayBefore : "";
    const char* waylandBefore = std::getenv("WAYLAND_DISPLAY");
    const std::string wayland = waylandBefore != nullptr ? waylandBefore : "";
    setenv("PATH", (folder.string() + ":" + path).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    const Foundation::SystemLogSink sink = Foundation::GetSystemLogSink();
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
    Foundation::ClearRecordedSystemLog();
    Foundation::SetCallRecordsKept(false);

    unsetenv("DISPLAY");
    EXPECT_TRUE(application->OpenURL("https://example.org/without-a-display"));
    setenv("DISPLAY", ":97", 1);
    EXPECT_TRUE(application->OpenURL("https://example.org/follow?us=1"));
    EXPECT_FALSE(application->OpenURL("not a url"));
    const auto readOpened = [&] {
        std::ifstream in(opened);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // The opener runs on its own: wait for its line (a loaded machine may take a while).
    for (int i = 0; i < 2000 && readOpened().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    Foundation::SetCallRecordsKept(true);
    const std::vector<std::string> log = Foundation::GetRecordedSystemLog();
    Foundation::SetSystemLogSink(sink);
    setenv("PATH", path.c_str(), 1);
    if (displayBefore != nullptr)
        setenv("DISPLAY", display.c_str(), 1);
    else
        unsetenv("DISPLAY");
    if (waylandBefore != nullptr)
        setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    EXPECT_EQ(readOpened(), "https://example.org/follow?us=1\n") << "only the address opened with a display reaches the opener";
    EXPECT_EQ(log, (std::vector<std::string>{"Opening https://example.org/without-a-display\n",
                                             "Opening https://example.org/follow?us=1\n"}));
    EXPECT_TRUE(application->OpenedURLs().empty()) << "the player keeps no list";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

TEST_F(ApplicationTest, NotificationSettingsAndTheSettingsPageFollowTheSystemAndTheUser)
{
    Application* application = CreateSharedApplication("RecordingDelegate");
    ASSERT_NE(nullptr, application);
    Device::Current().Reset();
    EXPECT_TRUE(application->RespondsToUserNotificationSettings());
    EXPECT_STREQ(Application::OpenSettingsURLString(), "app-settings:");
    // Nothing is granted before the application asks; then what the user allows of what it asked.
    EXPECT_EQ(application->CurrentUserNotificationTypes(), 0u);
    DeviceFacts facts;
    facts.m_NotificationTypes = 5;
    Device::Current().SetFacts(facts);
    application->RegisterUserNotificationSettings(7);
    EXPECT_EQ(application->CurrentUserNotificationTypes(), 5u);
    application->RegisterUserNotificationSettings(2);
    EXPECT_EQ(application->CurrentUserNotificationTypes(), 0u);
    EXPECT_EQ(application->RegisteredNotificationTypes(), (std::vector<unsigned>{7, 2}));
    application->RegisterForRemoteNotifications();
    EXPECT_EQ(application->RemoteNotificationRegistrations(), 1);
    // An older system has neither.
    facts.m_SystemVersion = "7.1";
    Device::Current().SetFacts(facts);
    EXPECT_FALSE(application->RespondsToUserNotificationSettings());
    EXPECT_EQ(Application::OpenSettingsURLString(), nullptr);
    Device::Current().Reset();
}

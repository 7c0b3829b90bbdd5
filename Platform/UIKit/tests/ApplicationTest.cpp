/*
 * Drives the shared application through launch, lifecycle events, termination, URL opening and
 * notification settings, and compares the effects with expected traces. A delegate registered by
 * class name and the notification observers write into one global trace, which makes the order
 * between them visible. The base fixture resets the process-wide run loop, observers and
 * termination handler around each of its tests. A derived fixture turns the call records off, puts
 * a shell script in the place of the desktop's opener and reads back the file that the script
 * writes.
 */
#include "Platform/Foundation/CallRecords.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "Platform/UIKit/Device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

using namespace UIKit;

namespace
{
// This program's tests read the opened addresses: the call records are on before they start.
const bool s_ApplicationTestsKeepCallRecords = (Foundation::SetCallRecordsKept(true), true);

// Shared by the delegate and the notification observers, so a test sees which of the two came
// first. The fixture clears it before each test.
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
    // Returns true so that the two launch messages, which must answer a bool, can pass the result
    // straight on.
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

// Runs during static initialisation, before any test starts. The tests find the delegate by this
// exact string, so the two must stay the same.
ClassRegistration s_Registration("RecordingDelegate", &MakeRecordingDelegate);

// -1 means that no termination was reported. Zero could not serve here, because it is the status
// an ordinary termination gives.
int g_TerminationStatus = -1;
void RecordTermination(int status)
{
    g_TerminationStatus = status;
}

// The run loop, the notification center and the termination handler belong to the whole process.
// Both ends of a test put them back, so that queued work or an observer of one test cannot show up
// in the trace of the next.
class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Trace.clear();
        g_TerminationStatus = -1;
        Foundation::RunLoop::Main().Reset();
        Foundation::NotificationCenter::Default().RemoveAllObservers();
        // With a handler set, a termination only records its status. With none it exits the
        // process, as the death test below checks, and would take the whole test program with it.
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
    // An unknown class name gives null and also leaves no shared application behind, so the
    // creation that follows starts from nothing.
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
    // The cases run in this order on one application, so each starts in the state the one before
    // left. Entering the foreground gives inactive, not active, and the memory warning that comes
    // last leaves that state unchanged.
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
    // Only its address matters: it identifies the observer to the notification center.
    int observer = 0;
    for (const Case& c : cases)
    {
        g_Trace.clear();
        // The observers of earlier cases stay registered, but each listens to a different
        // notification. One event therefore adds a single "posted" to the trace.
        Foundation::NotificationCenter::Default().AddObserver(
            &observer, c.notification, nullptr, [application](const Foundation::Notification& n) {
                EXPECT_EQ(application, n.m_Object);
                g_Trace.push_back("posted");
            });
        application->DeliverLifecycleEvent(c.event);
        // The delegate's calls must come before the notification. For the launch that makes
        // "willFinish", "didFinish", "posted".
        std::vector<std::string> expected = c.calls;
        expected.push_back("posted");
        EXPECT_EQ(expected, g_Trace) << LifecycleEventName(c.event);
        EXPECT_EQ(c.stateAfter, application->State()) << LifecycleEventName(c.event);
    }
    // Six events for six cases: the launch counts once although it calls two delegate methods.
    EXPECT_EQ(6u, application->DeliveredEvents().size());
}

TEST_F(ApplicationTest, PostedEventsArriveThroughTheMainQueueAndTerminationEndsDelivery)
{
    Application* application = CreateSharedApplication("RecordingDelegate");
    ASSERT_NE(nullptr, application);
    // Posting only queues the event. The trace stays empty until the main run loop has made a
    // pass.
    application->PostLifecycleEvent(LifecycleEvent::kWillResignActive);
    EXPECT_TRUE(g_Trace.empty());
    Foundation::RunLoop::Main().RunOnce();
    EXPECT_EQ((std::vector<std::string>{"resignActive"}), g_Trace);

    application->Terminate();
    // Posted after the termination, so it must never arrive: the trace ends with "terminate" and
    // has no "becomeActive" behind it.
    application->PostLifecycleEvent(LifecycleEvent::kDidBecomeActive);
    Foundation::RunLoop::Main().RunOnce();
    EXPECT_EQ((std::vector<std::string>{"resignActive", "terminate"}), g_Trace);
    // The fixture set this to -1, so a zero also proves that the handler was called.
    EXPECT_EQ(0, g_TerminationStatus);
}

TEST_F(ApplicationTest, MainLoopLaunchesActivatesAndReturnsAfterTermination)
{
    // The injected events of a free-running session: a resign and activation, then the end.
    Foundation::DispatchAsyncMain([] {
        // Looked up when the block runs, because no application exists yet when the block is
        // queued; ApplicationMain makes it.
        Application* application = Application::Shared();
        ASSERT_NE(nullptr, application);
        application->PostLifecycleEvent(LifecycleEvent::kWillResignActive);
        application->PostLifecycleEvent(LifecycleEvent::kDidBecomeActive);
        // Termination takes its turn behind the events already posted: the trace below has the
        // resign and the activation before "terminate", though all three were asked for in one
        // block.
        application->Terminate();
    });
    // A writable array, since argv holds pointers to non-const char and a string literal does not
    // convert to that.
    char name[] = "player";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(0, ApplicationMain(1, argv, nullptr, "RecordingDelegate"));
    EXPECT_EQ((std::vector<std::string>{"willFinish", "didFinish", "becomeActive", "resignActive", "becomeActive",
                                        "terminate"}),
              g_Trace);
    // ApplicationMain takes the shared application down itself before it returns; the fixture's
    // teardown has not run yet at this point.
    EXPECT_EQ(nullptr, Application::Shared());
}

TEST_F(ApplicationTest, MainLoopWithAnUnknownClassFailsWithALogLine)
{
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
    Foundation::ClearRecordedSystemLog();
    char name[] = "player";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(1, ApplicationMain(1, argv, nullptr, "Missing"));
    // The delegate class is registered this time, yet the call fails too: a custom application
    // class name in the third argument is refused. Each failed call writes one log line.
    EXPECT_EQ(1, ApplicationMain(1, argv, "CustomApplication", "RecordingDelegate"));
    const std::vector<std::string> lines = Foundation::GetRecordedSystemLog();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("ApplicationMain: unable to instantiate the application delegate class Missing\n", lines[0]);
    // The sink is process-wide and the fixture does not restore it, so the test has to.
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kSyslog);
}

TEST(ApplicationDeathTest, SystemTerminationExitsWithStatusZero)
{
    // The statement runs in a child process, so the null handler and the application made there do
    // not reach the tests that follow. If the delivery returned, the child would exit with 5 and
    // the check for 0 would fail.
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
        // Fatal on failure, so that the comparison below never reads a value the parser did not
        // set.
        ASSERT_TRUE(LifecycleEventFromName(LifecycleEventName(e), parsed));
        EXPECT_EQ(e, parsed);
    }
    LifecycleEvent parsed;
    // An unknown name and a null one are both answered with false.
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
    // The six refused texts leave no entry; the three opened ones are kept in call order.
    EXPECT_EQ((std::vector<std::string>{"https://example.org/a?b=c", "mailto:someone@example.org", "itms-apps://x"}),
              application->OpenedURLs());
}

// As the player has it (no records): the desktop's opener is a script of the test's own folder,
// named through the application's test seam (the process's environment stays as it is), that
// writes what it was given and what it inherited to a file there.
class DeskOpenerTest : public ApplicationTest
{
protected:
    // The order matters for cleanup: each member is set once its resource exists, and TearDown
    // runs even when an assertion here stops the setup. The members' initial values then tell it
    // what there is to undo.
    void SetUp() override
    {
        ApplicationTest::SetUp();
        ASSERT_TRUE(s_ApplicationTestsKeepCallRecords);
        m_Application = CreateSharedApplication("RecordingDelegate");
        ASSERT_NE(nullptr, m_Application);
        // mkdtemp writes the folder's real name over the X characters, so this has to be a
        // writable array.
        char pattern[] = "/tmp/orvex-open-url-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        // A descriptor the game holds open without close-on-exec, at a number no shell takes.
        int pipe[2] = {-1, -1};
        // The global qualifier is needed because the local array has the same name as the
        // function.
        ASSERT_EQ(::pipe(pipe), 0);
        // F_DUPFD picks the lowest free number from 100 upwards and leaves close-on-exec clear on
        // the copy. Unless the application closes it, the opener would inherit it, which is what
        // the script looks for.
        m_GameDescriptor = fcntl(pipe[0], F_DUPFD, 100);
        ::close(pipe[0]);
        ::close(pipe[1]);
        ASSERT_GE(m_GameDescriptor, 100);
        const std::string out = (m_Folder / "opened").string();
        const std::string fd = std::to_string(m_GameDescriptor);
        // The stream is a temporary, closed when the statement ends, so the script is complete
        // before anything runs it. The script notes its streams before the block's output is
        // redirected, since its own standard output would otherwise show the file. The session is
        // the sixth field of the stat line, after five that are skipped. The result goes to a
        // ".part" file and is then renamed, so a waiting test never reads half of it.
        std::ofstream(m_Folder / "opener")
            << "#!/bin/sh\n"
               "streams=\"$(readlink /proc/$$/fd/0) $(readlink /proc/$$/fd/1) $(readlink /proc/$$/fd/2)\"\n"
               "read -r _ _ _ _ _ session _ < /proc/$$/stat\n"
               "{\n"
               "  printf 'pid %s\\n' \"$$\"\n"
               "  printf 'arguments %s\\n' \"$#\"\n"
               "  printf 'address %s\\n' \"$1\"\n"
               "  printf 'streams %s\\n' \"$streams\"\n"
               "  if [ -e /proc/$$/fd/" << fd << " ]; then echo 'game descriptor open'; else echo 'game descriptor closed'; fi\n"
               "  if [ \"$session\" = \"$$\" ]; then echo 'own session'; else echo 'game session'; fi\n"
               "} > '" << out << ".part'\n"
               "mv '" << out << ".part' '" << out << "'\n";
        // A file made by an output stream has no execute permission, and without it the script
        // could not be started.
        std::filesystem::permissions(m_Folder / "opener", std::filesystem::perms::owner_all);
        m_Sink = Foundation::GetSystemLogSink();
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
        Foundation::ClearRecordedSystemLog();
        // Turned off last. From here on OpenURL behaves as in the player: it uses the opener and
        // keeps no list of addresses.
        Foundation::SetCallRecordsKept(false);
    }
    void TearDown() override
    {
        // Back to what the rest of this program's tests rely on; the URL test above, for one,
        // reads the recorded addresses.
        Foundation::SetCallRecordsKept(true);
        Foundation::SetSystemLogSink(m_Sink);
        Application::ResetDeskOpenerForTesting();
        if (m_GameDescriptor >= 0)
            ::close(m_GameDescriptor);
        // With an error code the removal reports a file system failure there instead of throwing,
        // so the base teardown still runs.
        std::error_code ignored;
        // Empty when the setup stopped before it had a folder.
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder, ignored);
        ApplicationTest::TearDown();
    }

    std::string Opener() const { return (m_Folder / "opener").string(); }

    // What the opener wrote, once it has (a loaded machine may take a while); "" if it never ran.
    std::string WaitForTheOpener() const
    {
        const std::filesystem::path opened = m_Folder / "opened";
        // Looks every 5 ms, at most 4000 times, which makes about 20 seconds before it gives up.
        // If the file never appears, the stream below fails to open and the result is empty.
        for (int i = 0; i < 4000 && !std::filesystem::exists(opened); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ifstream in(opened);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    Application* m_Application = nullptr;
    std::filesystem::path m_Folder;
    int m_GameDescriptor = -1;
    Foundation::SystemLogSink m_Sink = Foundation::SystemLogSink::kSyslog;
};

// Each address is logged and handed to the desktop's opener when a display is there; no list is
// kept.
TEST_F(DeskOpenerTest, ThePlayerLogsEachAddressAndHandsItToTheDesktopsOpener)
{
    // The second argument says whether a display is there. Without one the call still succeeds and
    // is logged, but the opener is not started.
    Application::SetDeskOpenerForTesting(Opener().c_str(), false);
    EXPECT_TRUE(m_Application->OpenURL("https://example.org/without-a-display"));
    Application::SetDeskOpenerForTesting(Opener().c_str(), true);
    EXPECT_TRUE(m_Application->OpenURL("https://example.org/follow?us=1"));
    EXPECT_FALSE(m_Application->OpenURL("not a url"));
    const std::string opened = WaitForTheOpener();

    EXPECT_NE(opened.find("\naddress https://example.org/follow?us=1\n"), std::string::npos) << opened;
    EXPECT_EQ(opened.find("without-a-display"), std::string::npos) << "only the address opened with a display reaches the opener";
    // The text that is not a URL is refused before any logging, so two lines remain for three
    // calls.
    EXPECT_EQ(Foundation::GetRecordedSystemLog(), (std::vector<std::string>{"Opening https://example.org/without-a-display\n",
                                                                             "Opening https://example.org/follow?us=1\n"}));
    EXPECT_TRUE(m_Application->OpenedURLs().empty()) << "the player keeps no list";
}

// An address is the opener's one argument, as given: quotes, back-quotes, ';', '|', '&' and "$(...)"
// run nothing. The opener inherits nothing of the game: /dev/null for its streams, none of the
// game's descriptors, a session of its own; and it is reaped once it ends.
TEST_F(DeskOpenerTest, TheOpenerGetsTheAddressAloneAndNothingOfTheGame)
{
    const std::filesystem::path pwned = m_Folder / "pwned";
    // A shell that expanded this text would run touch and create the file checked below. ${IFS}
    // takes the place of the space between command and path, because a URL with a real space is
    // refused.
    const std::string address = "https://e.org/?a='\"`id`;x|y&$(touch${IFS}" + pwned.string() + ")";
    // Must hold first: a refused address would never reach the opener, and the checks below would
    // say nothing about quoting.
    ASSERT_TRUE(Application::IsValidURL(address.c_str()));
    Application::SetDeskOpenerForTesting(Opener().c_str(), true);
    EXPECT_TRUE(m_Application->OpenURL(address.c_str()));
    const std::string opened = WaitForTheOpener();

    // Count and text are matched as two neighbouring lines, so an address split into several
    // arguments would fail even if its pieces were all there.
    EXPECT_NE(opened.find("\narguments 1\naddress " + address + "\n"), std::string::npos) << opened;
    EXPECT_NE(opened.find("\nstreams /dev/null /dev/null /dev/null\n"), std::string::npos) << opened;
    EXPECT_NE(opened.find("\ngame descriptor closed\n"), std::string::npos) << opened;
    EXPECT_NE(opened.find("\nown session\n"), std::string::npos) << opened;
    EXPECT_FALSE(std::filesystem::exists(pwned)) << "the address ran a command";
    const pid_t pid = static_cast<pid_t>(std::atoi(opened.c_str() + std::strlen("pid ")));
    ASSERT_GT(pid, 0) << opened;
    // Gone, not a zombie: the process table forgets it once it is reaped.
    bool reaped = false;
    for (int i = 0; i < 4000 && !reaped; ++i)
    {
        // Signal 0 sends nothing and only asks whether the process exists. A zombie still exists,
        // so ESRCH comes only after its parent has waited for it. That may take a moment after the
        // file appears, hence the loop.
        reaped = kill(pid, 0) != 0 && errno == ESRCH;
        if (!reaped)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(reaped) << "the opener was left unreaped";
    EXPECT_EQ(Foundation::GetRecordedSystemLog(), (std::vector<std::string>{"Opening " + address + "\n"}));
}

TEST_F(DeskOpenerTest, AnOpenerThatCannotStartLogsTheFailure)
{
    Application::SetDeskOpenerForTesting((m_Folder / "missing-opener").c_str(), true);
    // True although nothing could be started: the result speaks of the address, not of the opener.
    // The failure is in the log by the time the call returns, since the test reads it without
    // waiting.
    EXPECT_TRUE(m_Application->OpenURL("https://example.org/a"));
    EXPECT_EQ(Foundation::GetRecordedSystemLog(),
              (std::vector<std::string>{"Opening https://example.org/a\n",
                                        "Opening https://example.org/a failed: No such file or directory\n"}));
}

TEST_F(ApplicationTest, NotificationSettingsAndTheSettingsPageFollowTheSystemAndTheUser)
{
    Application* application = CreateSharedApplication("RecordingDelegate");
    ASSERT_NE(nullptr, application);
    // The device is process-wide, and this fixture does not reset it by itself; the test does so
    // at both ends.
    Device::Current().Reset();
    EXPECT_TRUE(application->RespondsToUserNotificationSettings());
    EXPECT_STREQ(Application::OpenSettingsURLString(), "app-settings:");
    // Nothing is granted before the application asks; then what the user allows of what it asked.
    EXPECT_EQ(application->CurrentUserNotificationTypes(), 0u);
    DeviceFacts facts;
    facts.m_NotificationTypes = 5;
    Device::Current().SetFacts(facts);
    // The grant is the part of the request that the user allows, bit by bit: 7 asked and 5 allowed
    // gives 5.
    application->RegisterUserNotificationSettings(7);
    EXPECT_EQ(application->CurrentUserNotificationTypes(), 5u);
    // A new request replaces the old grant instead of adding to it. 2 shares no bit with the
    // allowed 5, so nothing is left.
    application->RegisterUserNotificationSettings(2);
    EXPECT_EQ(application->CurrentUserNotificationTypes(), 0u);
    // The list holds what was asked for, not what was granted.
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

/*
 * Checks how events raised by the shell become script calls. The Mark functions set flags and call
 * no script; DeliverPlatformEvents, run once a frame, calls the script method for each raised flag
 * and lowers it. The flags and the script manager belong to the process and outlive a test, so the
 * fixture lowers leftover flags first and puts the manager back afterwards. Tests that need the ad
 * methods reload the manager with an extra image, and the last test replaces the shell's display
 * functions to follow a display list from report to rebuild.
 */
#include "Runtime/IosPlayerGlue/PlatformEventsToScripts.h"

#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/ShellEntries.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using RecordingScripts::CallLog;

// The optional ad classes, in an image of their own: a script manager whose assemblies list it
// has them in its common table, the usual one does not.
constexpr const char* kAdImage = "PlatformEventsAds.dll";

// Empty because the methods registered for it are static. The two shells are separate types, which
// gives each ad class its own ClassBuilder instantiation.
struct AdShell : Managed::ObjectHeader
{
};
struct InterstitialShell : Managed::ObjectHeader
{
};

// Registers a class whose methods are public, static, without parameters and void. They share the
// recording invoker, so a call leaves the method's name in the call log.
template <class Shell>
void RegisterStaticRecordingClass(const char* name, std::initializer_list<const char*> methods)
{
    Managed::ClassBuilder<Shell> builder(kAdImage, "OrvexEngine.iOS", name);
    for (const char* method : methods)
        Managed::Detail::AddMethod(builder.Record(), method, uint16_t(Managed::kMethodPublic | Managed::kMethodStatic),
                                   &RecordingScripts::RecordInvoker)
            ->m_ReturnType = &Managed::Corlib().m_Void->m_Type;
    // Completes the class, so it has to follow the loop that adds the methods.
    builder.Done();
}

void RegisterAdClasses()
{
    // Two tests ask for the ad classes. The initializer of a local static runs a single time, so
    // the second request does not register them again.
    static const bool once = []
    {
        RegisterStaticRecordingClass<AdShell>("ADBannerView", {"FireBannerWasClicked", "FireBannerWasLoaded"});
        RegisterStaticRecordingClass<InterstitialShell>("ADInterstitialAd", {"FireInterstitialWasLoaded"});
        return true;
    }();
    (void)once;
}

// Names the events as plain values, so a table row can list them in the order they are raised.
enum Raise
{
    kDisplay,
    kBannerAction,
    kBannerLoaded,
    kInterstitial,
};

void RaiseEvent(Raise event)
{
    switch (event)
    {
    case kDisplay:
        MarkDisplayListChanged();
        break;
    case kBannerAction:
        MarkAdBannerActionFinished();
        break;
    case kBannerLoaded:
        MarkAdBannerLoaded();
        break;
    case kInterstitial:
        MarkInterstitialLoaded();
        break;
    }
}

// The loaded script manager, its common table taken with or without the ad image; the display
// method (a declaration in the scripting API) gets a recording body for the test.
class PlatformEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager = &ScriptComponentTest::EnsureLoadedManager();
        // Kept for TearDown, which compares against it to learn whether the test changed the
        // assemblies.
        m_Names = m_Manager->GetAssemblyNames();
        m_Display = m_Manager->GetCommonClasses().display_FireDisplaysUpdated.method;
        ASSERT_NE(nullptr, m_Display);
        m_DisplayBody = m_Display->m_Invoker;
        // The recorder goes in before the delivery below, so a display flag left over from another
        // test reaches it instead of the method's own body. Clearing the log then drops that call.
        m_Display->m_Invoker = &RecordingScripts::RecordInvoker;
        DeliverPlatformEvents(); // lowers whatever an earlier test left raised
        CallLog().clear();
    }

    void TearDown() override
    {
        m_Display->m_Invoker = m_DisplayBody;
        // Just the tests that loaded the ad image pay for a second load. AfterLoad has to follow
        // the names, since it takes the common table from the assemblies listed at that time.
        if (m_Manager->GetAssemblyNames() != m_Names)
        {
            m_Manager->SetAssemblyNames(m_Names);
            m_Manager->AfterLoad(0);
        }
        RecordingScripts::ResetRecording();
    }

    // Registered only here: the image is the runtime's to free once a domain has opened it.
    void LoadWithAdClasses()
    {
        // The classes must exist before AfterLoad looks for them in the listed image. The name is
        // added to a copy, so m_Names still holds the original list for TearDown.
        RegisterAdClasses();
        std::vector<std::string> names = m_Names;
        names.push_back(kAdImage);
        m_Manager->SetAssemblyNames(names);
        m_Manager->AfterLoad(0);
        ASSERT_NE(nullptr, m_Manager->GetCommonClasses().adBannerView_FireBannerWasClicked.method);
    }

    MonoManager* m_Manager = nullptr;
    std::vector<std::string> m_Names;
    ScriptingMethodPtr m_Display = nullptr;
    Managed::InvokerFunction m_DisplayBody = nullptr;
};

// A shell with two connected displays.
int TwoDisplays()
{
    return 2;
}
// Makes up distinct handles that are not null: display 0 gets 0x10 and display 1 gets 0x20.
void* DisplayHandle(int index)
{
    return reinterpret_cast<void*>(uintptr_t(0x10) * uintptr_t(index + 1));
}

// The calls are compared as a whole, so a row fixes their order and number as well as their names.
struct EventCase
{
    const char* label;
    std::vector<Raise> raised;
    std::vector<std::string> calls;
};

// The last row raises five events in mixed order, one of them twice, and expects four calls: a
// flag cannot count, and the order of raising is lost.
const EventCase kEventCases[] = {
    {"nothing raised calls nothing", {}, {}},
    {"two display changes in one frame give one call", {kDisplay, kDisplay}, {"FireDisplaysUpdated"}},
    {"each raised flag once, in the table's order",
     {kInterstitial, kBannerLoaded, kBannerAction, kDisplay, kBannerLoaded},
     {"FireDisplaysUpdated", "FireBannerWasClicked", "FireBannerWasLoaded", "FireInterstitialWasLoaded"}},
};
} // namespace

TEST_F(PlatformEventsTest, RaisedFlagsReachTheirScriptMethodsOncePerFrame)
{
    LoadWithAdClasses();
    for (const EventCase& c : kEventCases)
    {
        SCOPED_TRACE(c.label);
        CallLog().clear();
        for (Raise event : c.raised)
            RaiseEvent(event);
        EXPECT_TRUE(CallLog().empty()) << "raising calls no script";
        DeliverPlatformEvents();
        EXPECT_EQ(c.calls, CallLog());
        CallLog().clear();
        // A second delivery with nothing raised in between must stay silent, which shows that the
        // first one lowered the flags.
        DeliverPlatformEvents();
        EXPECT_TRUE(CallLog().empty()) << "the flags were lowered";
    }
}

TEST_F(PlatformEventsTest, EventsRaisedWhilePausedArriveAtTheFirstFrameAfter)
{
    // While paused the loop does not deliver; the flags stay raised until it does.
    MarkDisplayListChanged();
    // Marking a raised flag again changes nothing, so the single delivery below makes one call.
    MarkDisplayListChanged();
    EXPECT_TRUE(CallLog().empty());
    DeliverPlatformEvents();
    EXPECT_EQ((std::vector<std::string>{"FireDisplaysUpdated"}), CallLog());
}

TEST_F(PlatformEventsTest, AMissingAdClassLowersItsFlagAndCallsNothing)
{
    // The test needs the usual assembly list, without the ad image. Tests that load the image rely
    // on TearDown to take it out again.
    ASSERT_EQ(nullptr, m_Manager->GetCommonClasses().adBannerView);
    // The Mark functions return the address of the flag they raise, so the test can watch it go
    // from 1 to 0. The display flag is raised too, to show that the delivery still calls the
    // methods it does have.
    unsigned char* flags[] = {MarkAdBannerActionFinished(), MarkAdBannerLoaded(), MarkInterstitialLoaded()};
    MarkDisplayListChanged();
    for (unsigned char* flag : flags)
        EXPECT_EQ(1, *flag);
    DeliverPlatformEvents();
    EXPECT_EQ((std::vector<std::string>{"FireDisplaysUpdated"}), CallLog());
    for (unsigned char* flag : flags)
        EXPECT_EQ(0, *flag);
}

TEST_F(PlatformEventsTest, AThrowingMethodIsLoggedAndTheNextEventStillArrives)
{
    LoadWithAdClasses();
    // The recorder logs the call before this action throws, so the failing method appears in the
    // call log as well.
    RecordingScripts::SetAction("FireDisplaysUpdated",
                                [](RecordingScripts::RecordingCall&) -> Managed::ObjectHeader*
                                { RecordingScripts::ThrowFromScript("display handler failed"); });
    // Opened before the delivery so that it catches the message logged for the exception.
    RecordingScripts::LogCapture capture;
    MarkDisplayListChanged();
    MarkInterstitialLoaded();
    DeliverPlatformEvents();
    EXPECT_EQ((std::vector<std::string>{"FireDisplaysUpdated", "FireInterstitialWasLoaded"}), CallLog());
    bool logged = false;
    // Looks for the exception's text anywhere in an entry, so whatever the log adds around it does
    // not matter.
    for (const RecordingScripts::LogCapture::Entry& entry : RecordingScripts::LogCapture::Entries())
        logged = logged || entry.message.find("display handler failed") != std::string::npos;
    EXPECT_TRUE(logged);
    CallLog().clear();
    DeliverPlatformEvents();
    EXPECT_TRUE(CallLog().empty()) << "a throwing call lowers its flag too";
}

TEST_F(PlatformEventsTest, ADisplayListTheScriptsCouldNotTakeYetIsRebuiltAtTheNextStep)
{
    // The fixture looks after the FireDisplaysUpdated method only. This test changes the invoker
    // of a second method and the shell's entries, so it saves both here and puts them back at its
    // end.
    ScriptingMethodPtr recreate = m_Manager->GetCommonClasses().display_RecreateDisplayList.method;
    ASSERT_NE(nullptr, recreate);
    const Managed::InvokerFunction body = recreate->m_Invoker;
    const ShellEntries saved = GetShellEntries();
    ShellEntries shell = saved;
    shell.getDisplayCount = &TwoDisplays;
    shell.getDisplayHandle = &DisplayHandle;
    shell.isDisplayAvailable = nullptr;
    SetShellEntries(shell);

    // Without an invoker the method cannot be called, so this report leaves the rebuild pending
    // along with the raised display flag.
    recreate->m_Invoker = nullptr; // the shell reports its displays before the scripts load
    PlayerUpdateDisplayList();
    recreate->m_Invoker = &RecordingScripts::RecordInvoker;
    DeliverPlatformEvents();
    // The rebuild comes before the notification, so a script that handles the notification already
    // finds the new list.
    EXPECT_EQ((std::vector<std::string>{"RecreateDisplayList(IntPtr[])", "FireDisplaysUpdated"}), CallLog());
    CallLog().clear();
    DeliverPlatformEvents();
    EXPECT_TRUE(CallLog().empty()) << "rebuilt once";

    // Once the scripts can take it, a report rebuilds at once and the step only notifies.
    PlayerUpdateDisplayList();
    EXPECT_EQ((std::vector<std::string>{"RecreateDisplayList(IntPtr[])"}), CallLog());
    DeliverPlatformEvents();
    // The log was not cleared after the report, so its first entry is the rebuild from then. A
    // second RecreateDisplayList entry would mean that the step had rebuilt the list again.
    EXPECT_EQ((std::vector<std::string>{"RecreateDisplayList(IntPtr[])", "FireDisplaysUpdated"}), CallLog());

    recreate->m_Invoker = body;
    SetShellEntries(saved);
}

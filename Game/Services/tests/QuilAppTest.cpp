// The app plugin's script front over the plugin itself: the version file, the system's major
// version, the online status as the plugin pushes it (a short loss never reaches the scripts),
// alerts and what their answers open, the wallpaper's save answers, the notification permission
// check. The plugin's answers reach the script through the message queue.

#include "Game/Services/QuilApp.h"
#include "Game/Economy/tests/EconomyTestSupport.h"
#include "Libraries/Plugins/iOS/QuilApp/QuilAppEntryPoints.h"
#include "Platform/Foundation/NetworkReachability.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UserFolders.h"
#include "Platform/ManagedRuntime/Base64.h"
#include "Platform/UIKit/AlertView.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/PhotoAlbum.h"
#include "Runtime/IosPlayerGlue/ShellEntries.h"
#include "Runtime/IosPlayerGlue/ShellServices.h"
#include "Runtime/Mono/TextAsset.h"
#include "ScriptApi/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// Handed to the class registry as a plain function, so it takes no arguments and returns a new
// delegate on each call.
UIKit::ApplicationDelegate* MakeQuilAppGameTestDelegate()
{
    return new UIKit::ApplicationDelegate;
}
// Registered at static initialisation, before a test runs. The name must stay the same as the one
// passed to CreateSharedApplication in SetUp and in DestroySharedApplicationAndMakeAnother.
UIKit::ClassRegistration s_QuilAppGameTestDelegate("QuilAppGameTestDelegate", &MakeQuilAppGameTestDelegate);

// This name and the version below are what the shell reports as the system. SetUp does not put
// them back, so a test that changes them must restore both itself.
std::string s_QuilAppTestSystemName = "iPhone OS";
std::string s_QuilAppTestSystemVersion = "8.1";
const char* QuilAppTestSystemName()
{
    // The pointer is good only until the string is next assigned, so a test that changes the
    // string must also call ResetShellServiceCaches.
    return s_QuilAppTestSystemName.c_str();
}
const char* QuilAppTestSystemVersion()
{
    return s_QuilAppTestSystemVersion.c_str();
}

// Each of the five elements holds a different number, so a part read from the wrong element shows
// up in the result: P4 100 and build 1.2.3.4.
const char* const kQuilAppTestVersionFile =
    "<Version><P4>100</P4><StringVersionMajor>1</StringVersionMajor>"
    "<StringVersionMinor>2</StringVersionMinor><StringVersionBuild>3</StringVersionBuild>"
    "<TestFlightVersion>4</TestFlightVersion></Version>";

// A minimal valid PNG (1 x 1, opaque black), as a texture's encoding would give.
const uint8_t kQuilAppTestPNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3a, 0x7e, 0x9b, 0x55, 0x00,
    0x00, 0x00, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01,
    0x48, 0xaf, 0xa4, 0x71, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// What one raise of the status event heard.
std::vector<int>& HeardStatuses()
{
    // A static list, because the listener below is a plain function and has no fixture to write
    // to. It outlives a test, hence the clear in SetUp.
    static std::vector<int> s_Heard;
    return s_Heard;
}
void QuilAppTestHearStatus(Managed::ObjectHeader*, eOnlineStatus status)
{
    // Kept as int so that a whole history can be compared with a short list such as {1, 2, 0}: 1
    // is Wi-Fi, 2 carrier data, 0 offline.
    HeardStatuses().push_back(int(status));
}
} // namespace

// Fixture that swaps process-wide state (user folder root, shell entries, device facts, network
// interfaces, run loop, shared application) for test values and puts it back afterwards. Tests
// normally call MakeApp, change the fake device or network, then call PumpAndStep to let the
// consequences reach the script.
class QuilAppTest : public EconomyTest
{
protected:
    // The order matters: the network, device and run loop are set before the application and any
    // QuilApp exist, so the first status a test hears is the Wi-Fi injected here.
    void SetUp() override
    {
        EconomyTest::SetUp();
        RegisterSystemInfoInternalCalls();
        char pattern[] = "/tmp/orvex-quilapp-game-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, which is why the pattern is a
        // writable array and not a pointer to a literal.
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        // Read before the next line replaces it, as TearDown restores the root from this copy.
        m_SavedRoot = Foundation::GetUserFoldersRoot();
        Foundation::SetUserFoldersRoot(m_Folder);
        m_SavedEntries = GetShellEntries();
        // Starts from a copy of the current entries, so those not overridden below keep working as
        // before.
        ShellEntries entries = m_SavedEntries;
        entries.systemName = &QuilAppTestSystemName;
        entries.systemVersion = &QuilAppTestSystemVersion;
        // The engine's reachability reads the interfaces, as the shell's entry does.
        entries.readReachabilityFlags = [](uint32_t* flags)
        { return Foundation::ReadReachabilityFlags(*flags); };
        SetShellEntries(entries);
        // The shell keeps its answers once read, so without this the system name and version could
        // still be those given by the previous entries.
        ResetShellServiceCaches();
        UIKit::Device::Current().Reset();
        Foundation::SetInjectedNetworkInterfaces(kWiFi());
        QuilAppNative::ResetForTesting();
        Foundation::RunLoop::Main().Reset();
        // The instance and the event are static and would otherwise carry an object or a listener
        // over from an earlier test.
        QuilApp::s_Instance = nullptr;
        QuilApp::OnReachabilityChanged.Clear();
        HeardStatuses().clear();
        m_Application = UIKit::CreateSharedApplication("QuilAppGameTestDelegate");
        ASSERT_NE(m_Application, nullptr);
    }

    // Listeners and the instance are dropped before EconomyTest::TearDown ends the base fixture.
    // The entries go back before the caches are cleared, so the next reader asks the restored
    // ones.
    void TearDown() override
    {
        QuilApp::OnReachabilityChanged.Clear();
        QuilApp::s_Instance = nullptr;
        QuilAppNative::ResetForTesting();
        Foundation::RunLoop::Main().Reset();
        UIKit::DestroySharedApplication();
        // Ends the injection from SetUp or from the test, so later tests see the machine's own
        // interfaces again.
        Foundation::SetNetworkInterfacesFromSystem();
        UIKit::Device::Current().Reset();
        SetShellEntries(m_SavedEntries);
        ResetShellServiceCaches();
        EconomyTest::TearDown();
        Foundation::SetUserFoldersRoot(m_SavedRoot);
        // Comes last, once the user folder root no longer points into this folder.
        std::filesystem::remove_all(m_Folder);
    }

    // A function in spite of its constant-like name. Its four flags equal those given to wwan0 in
    // the polling test, so the interface name alone separates Wi-Fi from carrier data.
    static std::vector<Foundation::NetworkInterface> kWiFi() { return {{"wlan0", true, true, false, true}}; }

    // A fresh application, so its record of opened addresses starts empty.
    void DestroySharedApplicationAndMakeAnother()
    {
        // The old m_Application pointer is dead from here until the next line replaces it. A
        // failed ASSERT in this helper leaves only the helper, not the calling test.
        UIKit::DestroySharedApplication();
        m_Application = UIKit::CreateSharedApplication("QuilAppGameTestDelegate");
        ASSERT_NE(m_Application, nullptr);
    }

    // The app's front, woken (the plugin set up), named as the plugin's messages address it.
    QuilApp* MakeApp()
    {
        // The listener is added after the wake and still hears the plugin's first report, because
        // that report waits in the message queue until the next frame.
        QuilApp* app = Make<QuilApp>("QuilApp");
        QuilApp::OnReachabilityChanged.Add(app, &QuilAppTestHearStatus);
        return app;
    }

    // The version file as the component's asset.
    void UseVersionFile(QuilApp* app, const char* text)
    {
        // The asset is produced on first use and then shared by later calls, which only change its
        // text. Calling this does not parse anything; the test must call ReadVersionXML
        // afterwards.
        if (m_VersionText == nullptr)
            m_VersionText = static_cast<TextAsset*>(
                ProduceObject(TextAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_VersionText->SetScriptText(text);
        app->m_VersionXML = static_cast<OrvexEngine::TextAsset*>(ScriptingWrapperFor(m_VersionText));
    }

    // The plugin's run loop work, then one frame (which delivers its messages).
    void PumpAndStep()
    {
        // Runs until a pass handles nothing. The limit of 100 passes keeps work that queues itself
        // again from hanging the test.
        for (int i = 0; i < 100 && Foundation::RunLoop::Main().RunOnce(0.0) > 0; ++i)
        {
        }
        // Must follow the loop above: the run loop work is what queues the plugin's messages, and
        // this frame hands them to the script.
        Step();
    }

    static bool LoggedText(const std::string& text)
    {
        // Compares whole lines, not parts of them. Lines gathers output over the test, so a test
        // expecting the same text twice has to clear it in between.
        for (const auto& line : Lines())
            if (line.m_Text == text)
                return true;
        return false;
    }

    std::string m_Folder;
    std::string m_SavedRoot;
    ShellEntries m_SavedEntries;
    // Not owned by the fixture: DestroySharedApplication ends its life, and the pointer changes
    // when a test asks for a fresh application.
    UIKit::Application* m_Application = nullptr;
    // Null until the first UseVersionFile, so a test that never calls it runs without a version
    // file.
    TextAsset* m_VersionText = nullptr;
};

TEST_F(QuilAppTest, TheVersionFileGivesTheP4AndTheBuildVersion)
{
    struct Case
    {
        const char* name;
        const char* text;
        int p4;
        const char* build;
    };
    const Case cases[] = {
        {"whole", kQuilAppTestVersionFile, 100, "1.2.3.4"},
        {"no TestFlight version",
         "<Version><P4>7</P4><StringVersionMajor>2</StringVersionMajor>"
         "<StringVersionMinor>0</StringVersionMinor><StringVersionBuild>9</StringVersionBuild></Version>",
         7, "2.0.9.0"},
        {"parts missing", "<Version><StringVersionMinor>5</StringVersionMinor></Version>", 0, "0.5.0.0"},
        {"a P4 that is no number", "<Version><P4>12a</P4></Version>", 0, "0.0.0.0"},
        {"no Version element", "<Build><P4>5</P4></Build>", 0, ""},
    };
    QuilApp* app = MakeApp();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        app->m_P4Version = 0;
        app->m_BuildVersion = S("");
        UseVersionFile(app, c.text);
        app->ReadVersionXML();
        EXPECT_EQ(app->GetP4Version(), c.p4);
        EXPECT_EQ(T(app->GetBuildVersion()), c.build);
    }
}

TEST_F(QuilAppTest, WithoutAVersionFileTheComponentSaysSoAndKeepsNoVersion)
{
    QuilApp* app = MakeApp();
    // ReadVersionXML is not called here, so the line must come from the component's own wake.
    EXPECT_TRUE(LoggedText("Unable to read Versions XML! Ensure this is assigned in the QuilApp component"));
    EXPECT_EQ(app->GetP4Version(), 0);
    EXPECT_EQ(T(app->GetBuildVersion()), "");
    // The app ID does not depend on the version file and is present without it.
    EXPECT_EQ(T(app->GetAppID()), "000000000");
}

TEST_F(QuilAppTest, TheSystemsMajorVersionComesFromTheOperatingSystemName)
{
    struct Case
    {
        const char* name;
        const char* version;
        float major;
    };
    // The major is the whole number before the first dot: 10.2 gives 10, not 1, and a bare 9 is
    // enough. With no number there, as in junk, an empty text or .5, the answer is -1.
    const Case cases[] = {
        {"iPhone OS", "10.2", 10.0f}, {"iPhone OS", "8.1.3", 8.0f}, {"iPhone OS", "9", 9.0f},
        {"iPhone OS", "junk", -1.0f}, {"iPhone OS", "", -1.0f},     {"iPhone OS", ".5", -1.0f},
    };
    QuilApp* app = MakeApp();
    for (const Case& c : cases)
    {
        s_QuilAppTestSystemName = c.name;
        s_QuilAppTestSystemVersion = c.version;
        ResetShellServiceCaches(); // the shell's answers are read once
        EXPECT_EQ(app->GetIOSVersionNumber(), c.major) << c.version;
    }
    // Restored by hand because SetUp leaves these two strings alone, and the last case would leave
    // .5 for the next test.
    s_QuilAppTestSystemName = "iPhone OS";
    s_QuilAppTestSystemVersion = "8.1";
    ResetShellServiceCaches();
}

TEST_F(QuilAppTest, TheStatusMessageSetsTheStatusAndIsRaisedEvenUnchanged)
{
    QuilApp* app = MakeApp();
    PumpAndStep(); // the plugin's first report: Wi-Fi
    EXPECT_EQ(app->m_OnlineStatus, ONLINE_STATUS_WIFI);
    EXPECT_TRUE(app->IsOnline());
    // Drops the plugin's first report so that only the five direct messages below are counted.
    HeardStatuses().clear();
    const char* texts[] = {"2", "", "x", "2", "0"};
    for (const char* text : texts)
        app->onReachabilityChanged(S(text));
    // Five messages give three raises. The empty text and x are not numbers and raise nothing,
    // while the second 2 is raised although the status is already 2.
    EXPECT_EQ(HeardStatuses(), (std::vector<int>{2, 2, 0}));
    EXPECT_FALSE(app->IsOnline());
}

TEST_F(QuilAppTest, WiFiLostAndBackWithinThreeSecondsNeverReachesTheScriptsAsOffline)
{
    QuilApp* app = MakeApp();
    PumpAndStep();
    // An empty list means no connection. The pump lets the plugin's monitor see the loss and start
    // its waiting time.
    Foundation::SetInjectedNetworkInterfaces({});
    PumpAndStep();
    // 2.5 seconds stays inside the three-second grace, so the loss is still being held back when
    // Wi-Fi returns.
    Foundation::RunLoop::AdvanceClockForTesting(2.5);
    PumpAndStep();
    Foundation::SetInjectedNetworkInterfaces(kWiFi());
    PumpAndStep();
    // Moves well past the moment when the held loss would have been due, which shows that the
    // return cancelled it and did not merely come first.
    Foundation::RunLoop::AdvanceClockForTesting(10.0);
    PumpAndStep();
    // Three reports, all of them Wi-Fi. A 0 anywhere would mean the short loss had got through.
    EXPECT_EQ(HeardStatuses(), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(app->IsOnline());

    // A loss that lasts is reported once the grace has passed.
    Foundation::SetInjectedNetworkInterfaces({});
    PumpAndStep();
    // 3.5 seconds is just over the grace, so this time the loss is passed on.
    Foundation::RunLoop::AdvanceClockForTesting(3.5);
    PumpAndStep();
    // Only the last report is checked, since the Wi-Fi reports from the first half are still in
    // the list.
    EXPECT_EQ(HeardStatuses().back(), 0);
    EXPECT_FALSE(app->IsOnline());
}

TEST_F(QuilAppTest, AlertAnswersOpenWhatTheirTypeSays)
{
    struct Case
    {
        eNativeMessageType type;
        bool twoButtons;
        int tapped;
        Strings opened;
    };
    const std::string store = "https://apps.example.com/app/id000000000";
    // Buttons count from 0 in the order given. With two, 0 is Not Now and 1 is OK; with one, 0 is
    // OK. So tapping 0 opens the store for a forced update but nothing for a suggested one.
    const Case cases[] = {
        {NATIVE_MESSAGE_FORCE_UPDATE_VERSION, false, 0, {store}},
        {NATIVE_MESSAGE_SUGGEST_UPDATE_VERSION, true, 0, {}},
        {NATIVE_MESSAGE_SUGGEST_UPDATE_VERSION, true, 1, {store}},
        {NATIVE_MESSAGE_GO_TO_SETTINGS, true, 0, {}},
        {NATIVE_MESSAGE_GO_TO_SETTINGS, true, 1, {"app-settings:"}},
        {NATIVE_MESSAGE_STANDARD, true, 1, {}},
        {NATIVE_MESSAGE_NO_CONNECTION_FOR_PURCHASE, false, 0, {}},
    };
    QuilApp* app = MakeApp();
    PumpAndStep();
    for (const Case& c : cases)
    {
        // The last digit of the trace is the tapped button, the digits before it the message type.
        SCOPED_TRACE(int(c.type) * 10 + c.tapped);
        DestroySharedApplicationAndMakeAnother();
        if (c.twoButtons)
            app->ShowNativeAlert(c.type, S("New Version"), S("A new version is available. Update now?"),
                                 S("Not Now"), S("OK"));
        else
            app->ShowNativeAlert(c.type, S("New Version"),
                                 S("A new version is available. Update now to continue playing."), S("OK"));
        // Checked before any pumping: the flag and the type are set by the call itself, not by a
        // later message.
        EXPECT_TRUE(app->IsShowingNativeMessage());
        EXPECT_EQ(app->GetLastShownNativeMessage(), c.type);
        ASSERT_TRUE(UIKit::AlertView::TapButtonOfLatestAlert(c.tapped));
        // Cleared between the tap and the pump, so the log line below can only come from this
        // answer and not from an earlier case with the same button.
        Lines().clear();
        PumpAndStep();
        EXPECT_FALSE(app->IsShowingNativeMessage());
        EXPECT_TRUE(LoggedText("Button pressed = " + std::to_string(c.tapped)));
        EXPECT_EQ(m_Application->OpenedURLs(), c.opened);
    }
    // An answer that is no number only clears the alert.
    app->ShowNativeAlert(NATIVE_MESSAGE_FORCE_UPDATE_VERSION, S("New Version"), S("Update"), S("OK"));
    DestroySharedApplicationAndMakeAnother();
    // Called directly, as a tap on a real button gives a number. The alert is a forced update,
    // whose normal answer opens the store, so the empty list below shows that the answer was not
    // acted on.
    app->onNativeAlertCallback(S("one"));
    EXPECT_TRUE(LoggedText("Can't determine the button press"));
    EXPECT_FALSE(app->IsShowingNativeMessage());
    EXPECT_TRUE(m_Application->OpenedURLs().empty());
}

TEST_F(QuilAppTest, TheWallpaperSaveAnswersWithTheSavedOrTheErrorAlert)
{
    struct Case
    {
        const char* name;
        bool photosFail;
        const char* systemVersion;
        const char* logged;
        const char* title;
        Strings buttons;
        eNativeMessageType type;
    };
    const std::string failed =
        "The wallpaper could not be saved to your camera roll. Please check your settings to "
        "ensure Brisko has permission to save to your photos and you have enough free space.";
    // The failure alert depends on whether the system has a settings page: on 8.1 it offers Cancel
    // and Settings, on 7.1 only OK with the standard type, which opens nothing.
    const Case cases[] = {
        {"saved", false, "8.1", "Image Save Succeeded", "Saved", {"OK"}, NATIVE_MESSAGE_STANDARD},
        {"failed with a settings page",
         true,
         "8.1",
         "Image Save Failed",
         "Error",
         {"Cancel", "Settings"},
         NATIVE_MESSAGE_GO_TO_SETTINGS},
        {"failed without one", true, "7.1", "Image Save Failed", "Error", {"OK"}, NATIVE_MESSAGE_STANDARD},
    };
    const std::string png = Managed::Base64Encode(kQuilAppTestPNG, sizeof(kQuilAppTestPNG));
    QuilApp* app = MakeApp();
    PumpAndStep();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Fresh facts for each case, so a failure set by one case does not carry over to the next.
        UIKit::DeviceFacts facts;
        facts.m_PhotosFail = c.photosFail;
        facts.m_SystemVersion = c.systemVersion;
        UIKit::Device::Current().SetFacts(facts);
        // As the component's wake reads it on that system.
        app->m_CanAccessIOSSettings = _CanOpenSettings();
        // Alerts are never answered in this test, so the one from the case before would still be
        // visible and break the count of 1.
        UIKit::AlertView::ResetForTesting();
        // The picture saved by the first case would otherwise still exist when the failing cases
        // check that there is none.
        std::filesystem::remove_all(UIKit::SavedPhotosFolder());
        Lines().clear();
        // What SaveTextureToCameraRoll hands the plugin: the texture's PNG as Base64.
        _SaveTextureToCameraRoll(png.c_str());
        PumpAndStep();
        EXPECT_TRUE(LoggedText(c.logged));
        // Fatal on purpose: the next line reads element 0 and needs it to exist.
        ASSERT_EQ(UIKit::AlertView::VisibleAlerts().size(), 1u);
        const UIKit::AlertRecord alert = UIKit::AlertView::VisibleAlerts()[0]->Record();
        EXPECT_EQ(alert.m_Title, c.title);
        EXPECT_EQ(alert.m_Message,
                  c.photosFail ? failed : std::string("The wallpaper has been saved to your Camera Roll"));
        EXPECT_EQ(alert.m_Buttons, c.buttons);
        EXPECT_EQ(app->GetLastShownNativeMessage(), c.type);
        EXPECT_EQ(std::filesystem::exists(UIKit::SavedPhotosFolder() + "/IMG_0001.PNG"), !c.photosFail);
    }
    // A null texture is ignored.
    app->SaveTextureToCameraRoll(nullptr);
    PumpAndStep();
    // The count is still 1 because the last case's alert stays open. A reaction to the null
    // texture would have made it 2.
    EXPECT_EQ(UIKit::AlertView::VisibleAlerts().size(), 1u);
}

TEST_F(QuilAppTest, WithoutAlertPermissionThePlayerIsSentToTheSettings)
{
    UIKit::DeviceFacts facts;
    facts.m_NotificationTypes = 1; // badges only
    UIKit::Device::Current().SetFacts(facts);
    QuilApp* app = MakeApp();
    PumpAndStep();
    app->RegisterLocalNotificationService();
    // 7 is 1 + 2 + 4, UIKit's badge, sound and alert types together. The device grants only 1, so
    // the alert type is what the later check finds missing.
    EXPECT_EQ(m_Application->RegisteredNotificationTypes(), (std::vector<unsigned>{7}));
    // The check waits for 4 seconds of frames.
    for (int frame = 0; frame < 200; ++frame)
        Step();
    // At 60 frames a second, 200 frames are about 3.3 seconds, short of the 4. The 60 that follow
    // bring the total to 260, about 4.3 seconds.
    EXPECT_TRUE(UIKit::AlertView::VisibleAlerts().empty());
    for (int frame = 0; frame < 60; ++frame)
        Step();
    ASSERT_EQ(UIKit::AlertView::VisibleAlerts().size(), 1u);
    const UIKit::AlertRecord alert = UIKit::AlertView::VisibleAlerts()[0]->Record();
    EXPECT_EQ(alert.m_Title, "Notifications");
    EXPECT_EQ(alert.m_Message,
              "To ensure you receive notifications, open Settings - Notifications and set Allow "
              "Notifications for Brisko.");
    EXPECT_EQ(alert.m_Buttons, (Strings{"Not Now", "Settings"}));
    // Button 1 is Settings. The answer takes the same path as in the alert test and opens the
    // settings page.
    ASSERT_TRUE(UIKit::AlertView::TapButtonOfLatestAlert(1));
    PumpAndStep();
    EXPECT_EQ(m_Application->OpenedURLs(), (Strings{"app-settings:"}));
}

TEST_F(QuilAppTest, WithAlertPermissionNothingIsShown)
{
    QuilApp* app = MakeApp();
    PumpAndStep();
    app->RegisterLocalNotificationService();
    for (int frame = 0; frame < 260; ++frame)
        Step();
    // 260 frames is the same wait that brings up the alert in the test above, so an empty list
    // means the check has run and found the permission.
    EXPECT_TRUE(UIKit::AlertView::ShownAlerts().empty());
}

TEST_F(QuilAppTest, OtherAudioIsAskedOfThePlugin)
{
    QuilApp* app = MakeApp();
    EXPECT_FALSE(app->IsOtherAudioPlaying());
    // Changed after the first question, so the second answer shows that the plugin is asked again
    // each time and no earlier answer is kept.
    UIKit::DeviceFacts facts;
    facts.m_OtherAudioPlaying = true;
    UIKit::Device::Current().SetFacts(facts);
    EXPECT_TRUE(app->IsOtherAudioPlaying());
}

TEST_F(QuilAppTest, TheEnginesReachabilityIsPolledEveryThreeSecondsAndRaisedOnChange)
{
    QuilApp* app = MakeApp();
    // Frames with the component's own Update after each (as the mission screen's tests run theirs).
    auto frames = [this, app](int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Step();
            app->Update();
        }
    };
    frames(1); // the plugin's first report (Wi-Fi) arrives
    EXPECT_EQ(HeardStatuses(), (std::vector<int>{1}));
    // The plugin's monitor is not run here: what follows is the script's own poll.
    Foundation::SetInjectedNetworkInterfaces({{"wwan0", true, true, false, true}});
    // The interface has already changed, but the script does not notice until its next poll.
    frames(60); // one second: not yet
    EXPECT_EQ(HeardStatuses(), (std::vector<int>{1}));
    // 60 + 125 = 185 frames, just over the 180 that make three seconds, so one poll has now seen
    // the change.
    frames(125);
    EXPECT_EQ(HeardStatuses(), (std::vector<int>{1, 2}));
    EXPECT_EQ(app->m_AppReachability, OrvexEngine::NetworkReachability::ReachableViaCarrierDataNetwork);
    // 200 frames outlast the polling interval, so at least one more poll has run and found the
    // same state. Unlike the plugin's message, the poll raises nothing when unchanged.
    frames(200); // unchanged: nothing more
    EXPECT_EQ(HeardStatuses(), (std::vector<int>{1, 2}));
    Foundation::SetInjectedNetworkInterfaces({});
    // Again long enough for a poll, which finds no interface and raises 0.
    frames(200);
    EXPECT_EQ(HeardStatuses(), (std::vector<int>{1, 2, 0}));
    EXPECT_FALSE(app->IsOnline());
}

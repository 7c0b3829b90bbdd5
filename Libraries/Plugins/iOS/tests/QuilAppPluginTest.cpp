// The app plugin's native half: the online status it sends (a loss only after the grace period),
// alerts and their answers, the wallpaper's save to the photo album, the notification permission
// and the settings page. Every answer is read from the script-message queue.

#include "Libraries/Plugins/iOS/QuilApp/QuilAppEntryPoints.h"
#include "Libraries/Plugins/iOS/QuilApp/QuilAppNative.h"
#include "Platform/Foundation/NetworkReachability.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/UserFolders.h"
#include "Platform/ManagedRuntime/Base64.h"
#include "Platform/UIKit/AlertView.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/PhotoAlbum.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// Factory for a plain delegate, called when an application is created under the registered name.
UIKit::ApplicationDelegate* MakeQuilAppTestDelegate()
{
    return new UIKit::ApplicationDelegate;
}
// Registered during static initialization, before any test runs. The name must match the one SetUp
// passes to CreateSharedApplication.
UIKit::ClassRegistration s_QuilAppTestDelegate("QuilAppPluginTestDelegate", &MakeQuilAppTestDelegate);

// The flags are the same for every interface made here, so only the name can tell Wi-Fi from the
// carrier network: "wlan0" leads to status 1 and "wwan0" to status 2.
Foundation::NetworkInterface QuilAppInterface(const char* name)
{
    return Foundation::NetworkInterface{name, true, true, false, true};
}

const std::vector<Foundation::NetworkInterface> kWiFi = {QuilAppInterface("wlan0")};
const std::vector<Foundation::NetworkInterface> kCellular = {QuilAppInterface("wwan0")};
const std::vector<Foundation::NetworkInterface> kNoNetwork = {};

// A 2 x 1 PNG made through libpng.
std::vector<uint8_t> QuilAppSmallPNG()
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_RGBA;
    // Two pixels of four channels, 2 x 4 = 8 bytes: one opaque red, one opaque blue.
    const uint8_t pixels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    png_alloc_size_t size = 0;
    // libpng is called twice: with a null buffer it only reports the size needed, then the second
    // call fills a buffer of that size. The row stride of 0 lets libpng work it out from width and
    // format.
    EXPECT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr), 0);
    std::vector<uint8_t> bytes(size);
    EXPECT_NE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, nullptr), 0);
    // The second call sets size to the bytes really written, so the vector is cut to match; the
    // album test compares the file byte by byte.
    bytes.resize(size);
    return bytes;
}

std::string QuilAppBase64(const std::vector<uint8_t>& bytes)
{
    return Managed::Base64Encode(bytes.data(), bytes.size());
}
} // namespace

// Gives each test its own folder, network, device facts and application. All of these are
// process-wide, so SetUp saves or resets them and TearDown puts them back.
class QuilAppPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/orvex-quilapp-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        m_SavedRoot = Foundation::GetUserFoldersRoot();
        Foundation::SetUserFoldersRoot(m_Folder);
        m_SavedSink = Foundation::GetSystemLogSink();
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
        Foundation::ClearRecordedSystemLog();
        UIKit::Device::Current().Reset();
        // Injected interfaces keep the machine's real network out of the results; TearDown goes
        // back to the system's own.
        Foundation::SetInjectedNetworkInterfaces(kWiFi);
        // The plugin is reset before the run loop and the queue, so that anything its reset might
        // leave in either is cleared as well.
        QuilAppNative::ResetForTesting();
        Foundation::RunLoop::Main().Reset();
        GetNativeMessageQueue().TakeQueuedForTesting();
        m_Application = UIKit::CreateSharedApplication("QuilAppPluginTestDelegate");
        ASSERT_NE(m_Application, nullptr);
    }

    void TearDown() override
    {
        // Same order as in SetUp, and ahead of the application, so the plugin is gone before the
        // application it works with.
        QuilAppNative::ResetForTesting();
        Foundation::RunLoop::Main().Reset();
        GetNativeMessageQueue().TakeQueuedForTesting();
        UIKit::DestroySharedApplication();
        Foundation::SetNetworkInterfacesFromSystem();
        UIKit::Device::Current().Reset();
        Foundation::SetSystemLogSink(m_SavedSink);
        Foundation::SetUserFoldersRoot(m_SavedRoot);
        // Deleted last, once the user folders no longer point into it.
        std::filesystem::remove_all(m_Folder);
    }

    // Runs the main run loop until nothing more is due now.
    static void Pump()
    {
        // A time of 0.0 means no waiting: delayed steps run only if the test clock has already
        // reached them. The limit of 100 rounds ends the loop even if some work keeps scheduling
        // itself again.
        for (int i = 0; i < 100 && Foundation::RunLoop::Main().RunOnce(0.0) > 0; ++i)
        {
        }
    }

    // "method(text)" for every queued message to "QuilApp"; the queue is emptied.
    static Strings Sent()
    {
        // A bare call serves to throw away what set-up sent. A message to another object fails the
        // check but is still listed, so it also shows in the comparison.
        Strings sent;
        for (const NativeMessage& message : GetNativeMessageQueue().TakeQueuedForTesting())
        {
            EXPECT_EQ(message.objectName, "QuilApp");
            sent.push_back(message.methodName + "(" + message.text + ")");
        }
        return sent;
    }

    // Compares whole lines; a line that merely contains the text doesn't count.
    static bool Logged(const std::string& line)
    {
        for (const std::string& recorded : Foundation::GetRecordedSystemLog())
            if (recorded == line)
                return true;
        return false;
    }

    // The folder may not exist before the first save, which counts as no photos. Directory order
    // is unspecified, so an index is meaningful only when there is a single file.
    std::vector<std::filesystem::path> SavedPhotos() const
    {
        std::vector<std::filesystem::path> files;
        const std::filesystem::path folder = UIKit::SavedPhotosFolder();
        if (std::filesystem::exists(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                files.push_back(entry.path());
        return files;
    }

    std::string m_Folder;
    std::string m_SavedRoot;
    Foundation::SystemLogSink m_SavedSink = Foundation::SystemLogSink::kSyslog;
    // Not owned through this pointer: DestroySharedApplication ends the application in TearDown,
    // after which the pointer must not be used.
    UIKit::Application* m_Application = nullptr;
};

TEST_F(QuilAppPluginTest, EntryPointsDoNothingBeforeSetUp)
{
    EXPECT_FALSE(_CanOpenSettings());
    _ShowNativeAlert("Title", "Message", "OK");
    _SaveTextureToCameraRoll(QuilAppBase64(QuilAppSmallPNG()).c_str());
    _EnableLocalNotificationIOS8();
    _CheckNotificationPermissions();
    _OpenSettings();
    // Runs whatever a call might have put off to the run loop, so the empty results below cover
    // delayed effects too.
    Pump();
    EXPECT_TRUE(UIKit::AlertView::ShownAlerts().empty());
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(m_Application->RegisteredNotificationTypes().empty());
    EXPECT_TRUE(m_Application->OpenedURLs().empty());
}

TEST_F(QuilAppPluginTest, SetUpSendsTheStatusOnceAndOnlyOnce)
{
    _SetupQuilApp();
    // No Pump before this: the first status is sent during the set-up call itself.
    EXPECT_EQ(Sent(), (Strings{"onReachabilityChanged(1)"}));
    ASSERT_NE(QuilAppNative::Shared(), nullptr);
    EXPECT_EQ(QuilAppNative::Shared()->reachability()->HostName(), QuilAppNative::ReachabilityHost());
    // Kept to show that the second set-up call neither replaces the object nor sends the status
    // again.
    QuilAppNative::QuilApp* first = QuilAppNative::Shared();
    _SetupQuilApp();
    EXPECT_EQ(QuilAppNative::Shared(), first);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(QuilAppPluginTest, TheCarrierNetworkIsStatusTwo)
{
    Foundation::SetInjectedNetworkInterfaces(kCellular);
    _SetupQuilApp();
    EXPECT_EQ(Sent(), (Strings{"onReachabilityChanged(2)"}));
    Foundation::SetInjectedNetworkInterfaces(kWiFi);
    // A change of interfaces reaches the plugin through the run loop. Going from one working
    // network to another has no grace period, so a single pump is enough.
    Pump();
    EXPECT_EQ(Sent(), (Strings{"onReachabilityChanged(1)"}));
}

TEST_F(QuilAppPluginTest, ALossIsReportedOnlyAfterTheGracePeriod)
{
    _SetupQuilApp();
    Sent();
    Foundation::SetInjectedNetworkInterfaces(kNoNetwork);
    Pump();
    // The old status again, and the offline step waiting.
    EXPECT_EQ(Sent(), (Strings{"onReachabilityChanged(1)"}));
    EXPECT_EQ(Foundation::RunLoop::Main().PendingPerformCount(QuilAppNative::Shared(), "goOffline"), 1);
    // Stops half a second short of the grace period, where nothing may be sent. The next step of
    // 1.0 ends half a second past it, so the two checks enclose the limit whatever the constant's
    // value.
    Foundation::RunLoop::AdvanceClockForTesting(QuilAppNative::kOfflineGraceSeconds - 0.5);
    Pump();
    EXPECT_TRUE(Sent().empty());
    Foundation::RunLoop::AdvanceClockForTesting(1.0);
    Pump();
    EXPECT_EQ(Sent(), (Strings{"onReachabilityChanged(0)"}));
    EXPECT_EQ(QuilAppNative::LastSentStatus(), 0);
    // The step has run and must not stay queued, or a second offline message could follow.
    EXPECT_EQ(Foundation::RunLoop::Main().PendingPerformCount(QuilAppNative::Shared(), "goOffline"), 0);
}

TEST_F(QuilAppPluginTest, WiFiLostAndBackWithinTheGraceNeverSendsOffline)
{
    _SetupQuilApp();
    Sent();
    Foundation::SetInjectedNetworkInterfaces(kNoNetwork);
    Pump();
    // Must stay below kOfflineGraceSeconds; with a shorter grace the offline step would already
    // run here and the test would fail.
    Foundation::RunLoop::AdvanceClockForTesting(2.0);
    Pump();
    Foundation::SetInjectedNetworkInterfaces(kWiFi);
    Pump();
    // Long after the first loss's grace would have ended.
    Foundation::RunLoop::AdvanceClockForTesting(10.0);
    Pump();
    const Strings sent = Sent();
    // The first entry is the old status repeated at the loss, the second comes from the return of
    // Wi-Fi. Had the return not cancelled the waiting step, "onReachabilityChanged(0)" would
    // follow after the 10 seconds.
    EXPECT_EQ(sent, (Strings{"onReachabilityChanged(1)", "onReachabilityChanged(1)"}));
    EXPECT_EQ(Foundation::RunLoop::Main().PendingPerformCount(QuilAppNative::Shared(), "goOffline"), 0);
}

TEST_F(QuilAppPluginTest, AlertsShowTheirButtonsAndSendTheTappedIndex)
{
    struct Case
    {
        const char* cancel;
        const char* other;
        bool twoButtons;
        Strings buttons;
    };
    // The cancel text decides the first button. When it is null the other text is dropped too, so
    // {nullptr, "Settings"} shows only "OK"; when only the other text is null, the cancel button
    // stands alone.
    const Case cases[] = {
        {"Not Now", "Settings", true, {"Not Now", "Settings"}},
        {nullptr, "Settings", true, {"OK"}}, // a null cancel gives the one "OK" button
        {"Cancel", nullptr, true, {"Cancel"}},
        {"Close", nullptr, false, {"Close"}},
        {nullptr, nullptr, false, {"OK"}},
    };
    _SetupQuilApp();
    Sent();
    for (const Case& c : cases)
    {
        // Clears the alerts of the case before, so that the count of 1 and index 0 below refer to
        // this one.
        UIKit::AlertView::ResetForTesting();
        if (c.twoButtons)
            _ShowNativeAlertTwoButtons("Title", "Message", c.cancel, c.other);
        else
            _ShowNativeAlert("Title", "Message", c.cancel);
        ASSERT_EQ(UIKit::AlertView::ShownAlerts().size(), 1u);
        const UIKit::AlertRecord alert = UIKit::AlertView::ShownAlerts()[0];
        EXPECT_EQ(alert.m_Title, "Title");
        EXPECT_EQ(alert.m_Message, "Message");
        EXPECT_EQ(alert.m_Buttons, c.buttons);
        EXPECT_TRUE(alert.m_HasCancelButton);
        // With "Not Now" and "Settings" this is 1: tapping index 2 is refused and sends nothing,
        // tapping 1 sends "onNativeAlertCallback(1)". With one button the tapped index is 0.
        const int last = int(c.buttons.size()) - 1;
        EXPECT_FALSE(UIKit::AlertView::TapButtonOfLatestAlert(last + 1));
        ASSERT_TRUE(UIKit::AlertView::TapButtonOfLatestAlert(last));
        EXPECT_EQ(Sent(), (Strings{"onNativeAlertCallback(" + std::to_string(last) + ")"}));
        EXPECT_TRUE(UIKit::AlertView::VisibleAlerts().empty());
    }
}

TEST_F(QuilAppPluginTest, ASavedWallpaperIsAPNGFileInTheAlbum)
{
    _SetupQuilApp();
    Sent();
    const std::vector<uint8_t> png = QuilAppSmallPNG();
    _SaveTextureToCameraRoll(QuilAppBase64(png).c_str());
    EXPECT_TRUE(Sent().empty()); // the album answers on the run loop
    Pump();
    EXPECT_EQ(Sent(), (Strings{"onImageSaveSuccess()"}));
    EXPECT_TRUE(Logged("image saved"));
    const auto files = SavedPhotos();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename(), "IMG_0001.PNG");
    std::ifstream in(files[0], std::ios::binary);
    // The extra parentheses around the first argument keep the line from being parsed as a
    // function declaration.
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
    // The album must hold the very bytes that were sent, not a re-encoded picture.
    EXPECT_EQ(written, png);
    png_image check{};
    check.version = PNG_IMAGE_VERSION;
    // Reads only the header, enough for the size. As the read is never finished, png_image_free
    // has to release what libpng allocated for it.
    ASSERT_NE(png_image_begin_read_from_file(&check, files[0].c_str()), 0);
    EXPECT_EQ(check.width, 2u);
    EXPECT_EQ(check.height, 1u);
    png_image_free(&check);

    // Two saves before the album answers: each is answered, each takes the next name.
    _SaveTextureToCameraRoll(QuilAppBase64(png).c_str());
    _SaveTextureToCameraRoll(QuilAppBase64(png).c_str());
    Pump();
    EXPECT_EQ(Sent(), (Strings{"onImageSaveSuccess()", "onImageSaveSuccess()"}));
    // One file from the first save plus two from this pair; fewer would mean that a save had
    // overwritten another.
    EXPECT_EQ(SavedPhotos().size(), 3u);
}

TEST_F(QuilAppPluginTest, SavesThatCannotSucceedAnswerWithTheFailureAndWriteNothing)
{
    // The image data's first byte changed: its chunk's CRC no longer holds.
    std::vector<uint8_t> damaged = QuilAppSmallPNG();
    const std::string idat = "IDAT";
    const auto at = std::search(damaged.begin(), damaged.end(), idat.begin(), idat.end());
    ASSERT_NE(at, damaged.end());
    // The iterator stands on the "I" of the chunk type, so index 4 is the first byte after the
    // four letters. XOR with a nonzero value is certain to change it, while length and stored CRC
    // stay as they were.
    at[4] ^= 0x5a;
    struct Case
    {
        const char* name;
        std::string base64;
        bool photosFail;
    };
    // Only the first case sends a good picture, so its failure can come from the album alone. The
    // line break goes in at offset 8, after two whole groups of four characters, which leaves the
    // rest valid and tests that the decoder doesn't skip white space.
    const Case cases[] = {
        {"the fail switch", QuilAppBase64(QuilAppSmallPNG()), true},
        {"not a PNG", QuilAppBase64({'G', 'I', 'F', '8', '9', 'a', 0, 0}), false},
        {"a damaged PNG", QuilAppBase64(damaged), false},
        {"Base64 with a line break", QuilAppBase64(QuilAppSmallPNG()).insert(8, "\n"), false},
        {"not Base64", "%%%%", false},
        {"empty", "", false},
    };
    _SetupQuilApp();
    Sent();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool fail = c.photosFail;
        UIKit::DeviceFacts facts = UIKit::Device::Current().Facts();
        // Set in every pass, so the true of the first case doesn't carry over and hide the reason
        // the later ones fail.
        facts.m_PhotosFail = fail;
        UIKit::Device::Current().SetFacts(facts);
        Foundation::ClearRecordedSystemLog();
        _SaveTextureToCameraRoll(c.base64.c_str());
        Pump();
        EXPECT_EQ(Sent(), (Strings{"onImageSaveFailed()"}));
        bool logged = false;
        // rfind from position 0 is a starts-with test. Only the prefix is required, because the
        // reason after it differs from case to case.
        for (const std::string& line : Foundation::GetRecordedSystemLog())
            logged |= line.rfind("image not saved: ", 0) == 0;
        EXPECT_TRUE(logged);
        EXPECT_TRUE(SavedPhotos().empty());
    }
}

TEST_F(QuilAppPluginTest, TheNotificationPermissionCheck)
{
    struct Case
    {
        const char* name;
        unsigned granted;
        Strings sent;
        const char* logged;
    };
    // The granted types are bits: 1 is badges, 2 sounds, 4 alerts. Only the alert bit matters, so
    // 7 and 4 pass while 1 and 0 send the message. Badges alone produce neither log line, which
    // the null stands for.
    const Case cases[] = {
        {"alerts allowed", 7, {}, "Alert Permission Granted"},
        {"only alerts", 4, {}, "Alert Permission Granted"},
        {"badges only", 1, {"onDontHaveLocalNotificationPermissions()"}, nullptr},
        {"nothing", 0, {"onDontHaveLocalNotificationPermissions()"}, "No permissions granted"},
    };
    _SetupQuilApp();
    Sent();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UIKit::DeviceFacts facts = UIKit::Device::Current().Facts();
        facts.m_NotificationTypes = c.granted;
        UIKit::Device::Current().SetFacts(facts);
        Foundation::ClearRecordedSystemLog();
        _EnableLocalNotificationIOS8();
        // The request is always for all three types, 1 + 2 + 4 = 7, whatever the device grants.
        // The list grows with each pass, so the newest entry is the one to read.
        EXPECT_EQ(m_Application->RegisteredNotificationTypes().back(), 7u);
        _CheckNotificationPermissions();
        EXPECT_EQ(Sent(), c.sent);
        // Comparing two booleans also checks that the line is absent in the cases that don't
        // expect it.
        EXPECT_EQ(Logged("Alert Permission Granted"),
                  c.logged != nullptr && std::string(c.logged) == "Alert Permission Granted");
        EXPECT_EQ(Logged("No permissions granted"),
                  c.logged != nullptr && std::string(c.logged) == "No permissions granted");
    }
    // One registration for each of the four passes above.
    EXPECT_EQ(m_Application->RemoteNotificationRegistrations(), 4);
}

TEST_F(QuilAppPluginTest, BeforeSystemEightThereIsNoPermissionNorSettingsPage)
{
    UIKit::DeviceFacts facts = UIKit::Device::Current().Facts();
    facts.m_SystemVersion = "7.1.2";
    // With nothing granted, a newer system would send the missing-permission message, so the
    // silence below comes from the version alone.
    facts.m_NotificationTypes = 0;
    UIKit::Device::Current().SetFacts(facts);
    _SetupQuilApp();
    Sent();
    EXPECT_FALSE(_CanOpenSettings());
    _EnableLocalNotificationIOS8();
    _CheckNotificationPermissions();
    _OpenSettings();
    EXPECT_TRUE(m_Application->RegisteredNotificationTypes().empty());
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(m_Application->OpenedURLs().empty());

    // "10.0" is newer than "8.0" compared as numbers.
    facts.m_SystemVersion = "10.0";
    // There is no second set-up call: the version is looked up when an entry point is called, not
    // stored at set-up.
    UIKit::Device::Current().SetFacts(facts);
    EXPECT_TRUE(_CanOpenSettings());
    _OpenSettings();
    // Exactly one page: the call made under 7.1.2 has added nothing to the list.
    EXPECT_EQ(m_Application->OpenedURLs(), (Strings{UIKit::Application::OpenSettingsURLString()}));
}

TEST_F(QuilAppPluginTest, OtherAudioComesFromTheDeviceFacts)
{
    // Asked without _SetupQuilApp, as this entry point works without the plugin object. The first
    // answer relies on the device reset in SetUp.
    EXPECT_FALSE(_IsOtherAudioPlaying());
    UIKit::DeviceFacts facts = UIKit::Device::Current().Facts();
    facts.m_OtherAudioPlaying = true;
    UIKit::Device::Current().SetFacts(facts);
    EXPECT_TRUE(_IsOtherAudioPlaying());
}

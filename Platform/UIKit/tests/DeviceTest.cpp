/*
 * Checks the simulated device's facts, read from settings text or set directly, and the screens,
 * windows and system version checks that depend on them. A test parses settings, applies them to
 * the one current device and reads the result back through the device or the main screen. Device
 * and screens are shared by the whole process, so the fixture resets both around each test.
 */
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"

#include <gtest/gtest.h>

using namespace UIKit;

namespace
{
// The device is reset before the screens because the main screen takes its size and scale from the
// device's facts.
class DeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Device::Current().Reset();
        Screen::Reset();
    }
    void TearDown() override
    {
        Device::Current().Reset();
        Screen::Reset();
    }
};
} // namespace

TEST_F(DeviceTest, DefaultsAndSettingsFile)
{
    Device& device = Device::Current();
    EXPECT_EQ("iPhone7,2", device.MachineIdentifier());
    EXPECT_EQ("8.1", device.SystemVersion());
    EXPECT_GE(device.ProcessorCount(), 1);

    Foundation::SettingsFile settings;
    // An empty value differs from a missing key. The empty identifierForVendor means that the
    // device has none, while the absent system name keeps its default.
    ASSERT_TRUE(settings.Parse("machine = iPad3,4\nsystemVersion = 7.1.2\nidiom = pad\nidentifierForVendor =\n"
                               "screenWidth = 768\nscreenHeight = 1024\nscreenScale = 2\nprocessorCount = 2\n"));
    std::string error;
    ASSERT_TRUE(device.ApplySettings(settings, &error)) << error;
    EXPECT_EQ("iPad3,4", device.MachineIdentifier());
    EXPECT_EQ("7.1.2", device.SystemVersion());
    EXPECT_EQ("iPhone OS", device.SystemName()); // absent: the default stays
    EXPECT_EQ(UserInterfaceIdiom::kPad, device.Idiom());
    std::string vendor;
    EXPECT_FALSE(device.IdentifierForVendor(vendor));
    EXPECT_EQ(2, device.ProcessorCount());
    // The main screen follows the facts.
    ASSERT_NE(nullptr, Screen::Main());
    // Bounds are in points and the native size is in pixels: with scale 2, 768 x 1024 becomes 1536
    // x 2048.
    EXPECT_EQ(MakeRect(0, 0, 768, 1024), Screen::Main()->Bounds());
    EXPECT_EQ(1536.0f, Screen::Main()->NativeSize().width);
    EXPECT_EQ(2048.0f, Screen::Main()->NativeSize().height);
}

TEST_F(DeviceTest, BadValuesLeaveTheFactsAsTheyWere)
{
    // Each text has one value of the wrong kind or out of range. The limits are narrow: memory
    // takes -1 in a later test but not -2 here, and notification types go up to 7, so 8 fails.
    const char* bad[] = {"idiom = watch\n", "screenWidth = 0\n", "screenScale = 9\n", "screenHeight = tall\n",
                         "processorCount = -2\n", "physicalMemory = -2\n", "physicalMemory = 1.5\n",
                         "physicalMemory = lots\n", "hostStatistics = maybe\n", "otherAudioPlaying = loud\n",
                         "photos.fail = sometimes\n", "notificationTypes = 8\n", "notificationTypes = 1.5\n",
                         "notificationTypes = all\n"};
    for (const char* text : bad)
    {
        Foundation::SettingsFile settings;
        // The valid machine line comes first to show that settings apply as a whole or not at all:
        // the bad value after it must leave the default machine in place. Parsing succeeds either
        // way, because the values are judged only when they are applied.
        ASSERT_TRUE(settings.Parse(std::string("machine = iPod5,1\n") + text));
        std::string error;
        EXPECT_FALSE(Device::Current().ApplySettings(settings, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ("iPhone7,2", Device::Current().MachineIdentifier()) << text;
    }
    std::string error;
    EXPECT_FALSE(Device::Current().LoadSettings("/nonexistent/device.settings", &error));
}

TEST_F(DeviceTest, ScreensAndWindows)
{
    Screen* second = Screen::ConnectScreen(1920, 1080, 1);
    ASSERT_EQ(2u, Screen::Screens().size());
    EXPECT_EQ(Screen::Main(), Screen::Screens()[0]);
    Screen::DisconnectScreen(second);
    // Taking the main screen away empties the list; no null entry stays in it.
    Screen::SetMainScreenPresent(false);
    EXPECT_EQ(nullptr, Screen::Main());
    EXPECT_TRUE(Screen::Screens().empty());
    Screen::SetMainScreenPresent(true);

    Window window(Screen::Main()->Bounds());
    EXPECT_EQ(Screen::Main(), window.GetScreen());
    EXPECT_TRUE(window.Hidden());
    // Starts at 10 x 10, so the frame check below can only pass if the window resized it.
    View view(MakeRect(0, 0, 10, 10));
    ViewController controller;
    controller.SetView(&view);
    // Puts the controller's view into the window and stretches it to the window's bounds.
    window.SetRootViewController(&controller);
    EXPECT_EQ(&window, view.Superview());
    EXPECT_EQ(window.Bounds(), view.Frame());
    {
        // Lives only in this block, so that its destructor runs while the parent still exists.
        View child(MakeRect(1, 1, 2, 2));
        view.AddSubview(&child);
        EXPECT_EQ(1u, view.Subviews().size());
    }
    EXPECT_TRUE(view.Subviews().empty()); // a destroyed view leaves its parent
    // Setting no root controller takes the old one's view out of the window, while both objects
    // are still alive.
    window.SetRootViewController(nullptr);
    EXPECT_EQ(nullptr, view.Superview());
    // Without an application there is no key window to become.
    window.MakeKeyAndVisible();
    EXPECT_FALSE(window.Hidden());
    EXPECT_FALSE(window.IsKeyWindow());
}

TEST_F(DeviceTest, ProcessorNameAndMemory)
{
    Device& device = Device::Current();
    // The machine's own by default.
    std::string name;
    // Depends on the machine running the test, so only a non-empty name can be expected.
    EXPECT_TRUE(device.ProcessorName(name));
    EXPECT_FALSE(name.empty());
    uint64_t memory = 0;
    EXPECT_TRUE(device.PhysicalMemory(memory));
    EXPECT_GT(memory, 0u);
    HostMemoryStatistics statistics;
    EXPECT_TRUE(device.HostStatistics(statistics));
    EXPECT_GT(statistics.m_PageSize, 0u);

    Foundation::SettingsFile settings;
    ASSERT_TRUE(settings.Parse("processorName = armv7\nphysicalMemory = 1073741824\n"));
    std::string error;
    ASSERT_TRUE(device.ApplySettings(settings, &error)) << error;
    ASSERT_TRUE(device.ProcessorName(name));
    EXPECT_EQ("armv7", name);
    ASSERT_TRUE(device.PhysicalMemory(memory));
    EXPECT_EQ(1073741824u, memory);
    ASSERT_TRUE(device.HostStatistics(statistics));
    // A configured memory size also shapes the statistics: the free pages times the page size make
    // up the full 1073741824 bytes, whatever the page size is.
    EXPECT_EQ(1073741824u, statistics.m_FreePages * statistics.m_PageSize);

    // A device without the information, and a failing memory query with no statistics either.
    ASSERT_TRUE(settings.Parse("processorName = none\nphysicalMemory = -1\nhostStatistics = no\n"));
    // "none", -1 and "no" are accepted as values. Applying them succeeds, and it is the queries
    // afterwards that answer false.
    ASSERT_TRUE(device.ApplySettings(settings, &error)) << error;
    EXPECT_FALSE(device.ProcessorName(name));
    EXPECT_FALSE(device.PhysicalMemory(memory));
    EXPECT_FALSE(device.HostStatistics(statistics));
}

TEST_F(DeviceTest, TheAudioPhotoAndNotificationFacts)
{
    Device& device = Device::Current();
    EXPECT_FALSE(device.Facts().m_OtherAudioPlaying);
    EXPECT_FALSE(device.Facts().m_PhotosFail);
    // 7 is the highest value the settings accept, so by default the user allows every type.
    EXPECT_EQ(device.Facts().m_NotificationTypes, 7u);
    Foundation::SettingsFile settings;
    ASSERT_TRUE(settings.Parse("otherAudioPlaying = yes\nphotos.fail = true\nnotificationTypes = 5\n"));
    std::string error;
    ASSERT_TRUE(device.ApplySettings(settings, &error)) << error;
    EXPECT_TRUE(device.Facts().m_OtherAudioPlaying);
    EXPECT_TRUE(device.Facts().m_PhotosFail);
    EXPECT_EQ(device.Facts().m_NotificationTypes, 5u);
}

TEST_F(DeviceTest, SystemVersionsCompareAsNumbers)
{
    struct Case
    {
        const char* system;
        const char* version;
        bool atLeast;
    };
    // The parts compare as numbers: 10.2 is above 8.0, although as text "1" sorts before "8".
    // Missing parts are not filled up with zeros, so "8" is below "8.0", while "8.1.3" is above
    // "8.1".
    const Case cases[] = {{"8.0", "8.0", true},  {"10.2", "8.0", true}, {"7.1.2", "8.0", false},
                          {"8.1.3", "8.1", true}, {"8", "8.0", false},   {"9.0", "10.0", false}};
    for (const Case& c : cases)
    {
        DeviceFacts facts;
        facts.m_SystemVersion = c.system;
        Device::Current().SetFacts(facts);
        EXPECT_EQ(Device::Current().SystemVersionAtLeast(c.version), c.atLeast) << c.system << " " << c.version;
    }
}

// Screens: modes, scales, overscan and the connect and disconnect notifications.

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// The observers are registered under the fixture's address, so one RemoveObserver call drops them
// all. They go before the screens are reset, because their lambdas refer to locals of a test body
// that has already ended.
class ScreenTest : public testing::Test
{
protected:
    void SetUp() override { UIKit::Screen::Reset(); }
    void TearDown() override
    {
        Foundation::NotificationCenter::Default().RemoveObserver(this);
        UIKit::Screen::Reset();
    }
};

TEST_F(ScreenTest, TheMainScreenHasOneModeOfItsPixelSizeAndItIsCurrent)
{
    UIKit::Screen* screen = UIKit::Screen::Main();
    screen->SetSize(375.3f, 667.0f, 2.5f);
    ASSERT_EQ(screen->AvailableModes().size(), 1u);
    // Both calls return pointers, so this asks for the same mode object and not just an equal one.
    EXPECT_EQ(screen->PreferredMode(), screen->CurrentMode());
    EXPECT_EQ(screen->CurrentMode()->size.width, 938.0f); // 938.25 rounded
    EXPECT_EQ(screen->NativeScale(), 2.5f);
    screen->SetNativeScale(3.0f);
    // SetSize set both scales to 2.5; SetNativeScale moves the native one alone.
    EXPECT_EQ(screen->NativeScale(), 3.0f);
    EXPECT_EQ(screen->Scale(), 2.5f);
    // Null is a valid choice and leaves the screen without a current mode until Reset.
    screen->SetCurrentMode(nullptr);
    EXPECT_EQ(screen->CurrentMode(), nullptr);
    screen->SetOverscanCompensation(UIKit::kScreenOverscanCompensationInsetApplicationFrame);
    EXPECT_EQ(screen->OverscanCompensation(), 2);
    // Reset brings the device facts and the defaults back.
    UIKit::Screen::Reset();
    EXPECT_EQ(UIKit::Screen::Main()->NativeScale(), UIKit::Screen::Main()->Scale());
    EXPECT_NE(UIKit::Screen::Main()->CurrentMode(), nullptr);
    EXPECT_EQ(UIKit::Screen::Main()->OverscanCompensation(), 0);
}

TEST_F(ScreenTest, ConnectAndDisconnectPostWhileTheScreenIsListed)
{
    std::vector<const void*> connected;
    // Gets one entry per disconnect notification, telling whether the screen was still listed at
    // that moment. Its size therefore also counts the notifications.
    std::vector<bool> listedAtDisconnect;
    Foundation::NotificationCenter& center = Foundation::NotificationCenter::Default();
    center.AddObserver(this, UIKit::kScreenDidConnectNotification, nullptr,
                       [&](const Foundation::Notification& n) { connected.push_back(n.m_Object); });
    center.AddObserver(this, UIKit::kScreenDidDisconnectNotification, nullptr, [&](const Foundation::Notification& n) {
        const auto& screens = UIKit::Screen::Screens();
        listedAtDisconnect.push_back(std::find(screens.begin(), screens.end(), n.m_Object) != screens.end());
    });
    UIKit::Screen* external = UIKit::Screen::ConnectScreen(1920.0f, 1080.0f, 1.0f);
    // The notification is posted inside ConnectScreen, so no run loop turn is needed before
    // checking.
    ASSERT_EQ(connected.size(), 1u);
    EXPECT_EQ(connected[0], external);
    EXPECT_EQ(UIKit::Screen::Screens().size(), 2u);
    EXPECT_EQ(external->AddMode(1280.0f, 720.0f)->size.height, 720.0f);
    // The mode the screen was connected with, plus the one just added.
    EXPECT_EQ(external->AvailableModes().size(), 2u);
    UIKit::Screen::DisconnectScreen(external);
    EXPECT_EQ(listedAtDisconnect, std::vector<bool>{true});
    EXPECT_EQ(UIKit::Screen::Screens().size(), 1u);
    // The main screen and unknown screens do not disconnect.
    UIKit::Screen::DisconnectScreen(UIKit::Screen::Main());
    UIKit::Screen::DisconnectScreen(nullptr);
    // Still one entry, so neither of the two calls above posted anything.
    EXPECT_EQ(listedAtDisconnect.size(), 1u);
}
} // namespace

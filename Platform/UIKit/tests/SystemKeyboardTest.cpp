/*
 * Drives text inputs through gaining and losing first responder and checks what the shared
 * keyboard posts, then covers text editing, toolbars and converting rectangles from the window.
 * The fixture listens to three keyboard notifications and keeps their names, the last end frame
 * and whether an input was editing at that moment. Showing waits for a turn of the main run loop,
 * while hiding posts inside the resigning call, so the tests check before and after RunOnce.
 */
#include "Platform/UIKit/SystemKeyboard.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/TextInput.h"
#include "Platform/UIKit/Toolbar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UIKit;

namespace
{
class SystemKeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Foundation::RunLoop::Main().Reset();
        SystemKeyboard::Shared().Reset();
        Screen::Reset();
        // The expected keyboard frames follow from this size: a keyboard 216 high on a screen 480
        // high starts at 480 - 216 = 264.
        Screen::Main()->SetSize(320.0f, 480.0f, 2.0f);
        for (const char* name : {kKeyboardDidShowNotification, kKeyboardWillHideNotification,
                                 kKeyboardDidChangeFrameNotification})
        {
            Foundation::NotificationCenter::Default().AddObserver(
                this, name, nullptr,
                [this](const Foundation::Notification& n)
                {
                    m_Posted.push_back(n.m_Name);
                    // m_UserInfo is untyped. The cast holds for the keyboard notifications
                    // registered here, so a name may join the list only if it carries the same
                    // structure.
                    m_LastEnd = static_cast<const KeyboardNotificationInfo*>(n.m_UserInfo)->m_FrameEnd;
                    m_EditingWhenPosted = TextInputView::FirstResponder() != nullptr;
                });
        }
    }

    void TearDown() override
    {
        // The handlers capture this fixture, so they must be gone before it is destroyed. Removing
        // them first also keeps the resets below out of m_Posted.
        Foundation::NotificationCenter::Default().RemoveObserver(this);
        SystemKeyboard::Shared().Reset();
        Foundation::RunLoop::Main().Reset();
        Screen::Reset();
    }

    std::vector<std::string> m_Posted;
    Rect m_LastEnd;
    bool m_EditingWhenPosted = false;
};
} // namespace

TEST_F(SystemKeyboardTest, FirstResponderBringsTheKeyboardUpOnTheMainQueueAndResigningTakesItDown)
{
    TextField field(MakeRect(0, 0, 100, 30));
    EXPECT_TRUE(field.BecomeFirstResponder());
    EXPECT_TRUE(field.IsFirstResponder());
    EXPECT_TRUE(m_Posted.empty()); // the keyboard animates in later
    Foundation::RunLoop::Main().RunOnce();
    EXPECT_EQ((std::vector<std::string>{kKeyboardDidShowNotification, kKeyboardDidChangeFrameNotification}), m_Posted);
    EXPECT_TRUE(SystemKeyboard::Shared().IsShown());
    EXPECT_EQ(MakeRect(0, 264, 320, 216), m_LastEnd);

    m_Posted.clear();
    EXPECT_TRUE(field.ResignFirstResponder());
    // The field is no longer first responder, so the second call returns false, and the single
    // entry below shows that it posts nothing.
    EXPECT_FALSE(field.ResignFirstResponder());
    EXPECT_EQ((std::vector<std::string>{kKeyboardWillHideNotification}), m_Posted);
    EXPECT_FALSE(m_EditingWhenPosted); // observers see the input no longer editing
    EXPECT_FALSE(SystemKeyboard::Shared().IsShown());
    // The frame keeps its size and starts at 480, just under the lower edge of the screen.
    EXPECT_EQ(MakeRect(0, 480, 320, 216), m_LastEnd);
}

TEST_F(SystemKeyboardTest, ResigningBeforeTheKeyboardCameUpStillPostsWillHideAndCancelsTheShow)
{
    TextView view(MakeRect(0, 0, 100, 30));
    view.BecomeFirstResponder();
    view.ResignFirstResponder();
    // Will-hide is posted although no did-show came before it, so an observer cannot count on the
    // two arriving in pairs.
    EXPECT_EQ((std::vector<std::string>{kKeyboardWillHideNotification}), m_Posted);
    Foundation::RunLoop::Main().RunOnce();
    EXPECT_FALSE(SystemKeyboard::Shared().IsShown());
    // The turn of the run loop added nothing: the waiting show was cancelled, not merely undone.
    EXPECT_EQ(1u, m_Posted.size());
}

TEST_F(SystemKeyboardTest, DestroyingTheFirstResponderResigns)
{
    {
        TextField field(MakeRect(0, 0, 100, 30));
        field.BecomeFirstResponder();
    }
    // The first responder is held as a plain pointer, which would point at a dead field if the
    // destructor did not resign.
    EXPECT_EQ(nullptr, TextInputView::FirstResponder());
}

TEST_F(SystemKeyboardTest, InsertTextReplacesTheSelection)
{
    TextField field(MakeRect(0, 0, 100, 30));
    field.SetText("abc");
    field.Type("d");
    EXPECT_EQ("abcd", field.Text());
    field.SelectAll();
    field.InsertText("xy");
    // All of "abcd" was selected, so "xy" takes its place, and the selection collapses to length
    // 0. With nothing selected, Type had added its letter at the end.
    EXPECT_EQ("xy", field.Text());
    EXPECT_EQ(0u, field.SelectionLength());
}

TEST_F(SystemKeyboardTest, ToolbarItemsRunTheirActionsAndCustomViewsJoinTheToolbar)
{
    int done = 0;
    TextField field(MakeRect(0, 0, 100, 30));
    BarButtonItem custom(&field);
    BarButtonItem doneItem(BarButtonSystemItem::kDone, [&done] { ++done; });
    // Declared last and so destroyed first, while the items and the field it refers to are still
    // alive.
    Toolbar toolbar(MakeRect(0, 0, 320, 48));
    toolbar.SetItems({&custom, &doneItem});
    EXPECT_EQ(&toolbar, field.Superview());
    EXPECT_TRUE(toolbar.TapItem(BarButtonSystemItem::kDone));
    // No item of this kind is in the toolbar, so nothing runs and the count stays at 1.
    EXPECT_FALSE(toolbar.TapItem(BarButtonSystemItem::kCancel));
    EXPECT_EQ(1, done);
    toolbar.SetItems({&doneItem});
    // Items left out of a new list lose their place: the custom view is taken off the toolbar.
    EXPECT_EQ(nullptr, field.Superview());
}

TEST(ConvertRectFromWindowTest, SubtractsTheFrameOriginsBelowTheRoot)
{
    View root(MakeRect(0, 0, 320, 480));
    View child(MakeRect(10, 20, 100, 100));
    View grandChild(MakeRect(1, 2, 10, 10));
    root.AddSubview(&child);
    child.AddSubview(&grandChild);
    // The origins of the view and its parent are taken away: 100 - 10 - 1 = 89 and 200 - 20 - 2 =
    // 178. The size does not change.
    EXPECT_EQ(MakeRect(89, 178, 5, 5), ConvertRectFromWindow(grandChild, MakeRect(100, 200, 5, 5)));
    EXPECT_EQ(MakeRect(100, 200, 5, 5), ConvertRectFromWindow(root, MakeRect(100, 200, 5, 5)));
}

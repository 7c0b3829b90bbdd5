/*
 * Drives the on-screen keyboard through the glue's entry functions and checks the single
 * KeyboardDelegate against simulated text inputs, a toolbar and a system keyboard. KeyboardShow
 * prepares the input, but the input gets the focus and the toolbar its place only later, so tests
 * call Settle before looking at either. From then on, frame changes of the system keyboard drive
 * the layout and the active state. Ending an input leaves its text and its done and canceled
 * answers readable until the next show.
 */
#include "Runtime/IosPlayerGlue/KeyboardDelegate.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/UIKit/Toolbar.h"
#include "Runtime/IosPlayerGlue/tests/KeyboardTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>

using UIKit::MakeRect;
using UIKit::Rect;

namespace
{
// Compares addresses, so it finds this very view and not one that merely looks the same.
bool Contains(const std::vector<UIKit::View*>& views, const UIKit::View* view)
{
    return std::find(views.begin(), views.end(), view) != views.end();
}
} // namespace

// Queries and hiding must not create the delegate as a side effect, since creating it is left to
// showing a keyboard or to Initialize.
TEST_F(KeyboardTest, EntryPointsWithoutAnInstanceAnswerFalseAndMakeNone)
{
    KeyboardHide();
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_FALSE(KeyboardIsDone());
    EXPECT_FALSE(KeyboardWasCanceled());
    KeyboardSetInputHidden(true);
    EXPECT_EQ(nullptr, KeyboardDelegate::ExistingInstance());
}

TEST_F(KeyboardTest, ShowPutsTheOneLineInputOnTheMainViewAndTheKeyboardUp)
{
    KeyboardShow(3, true, false, true, true, "hello", "name");
    // The keyboard already counts as active before anything is visible, so a caller asking right
    // after showing it gets true.
    EXPECT_TRUE(KeyboardIsActive());
    EXPECT_FALSE(KeyboardIsDone());
    EXPECT_TRUE(Keyboard().GetToolbar().Hidden()); // until the keyboard is laid out
    Settle();

    UIKit::TextField& field = Keyboard().GetTextField();
    EXPECT_TRUE(field.IsFirstResponder());
    EXPECT_EQ("hello", field.Text());
    EXPECT_EQ("name", field.Placeholder());
    EXPECT_EQ(3, field.KeyboardType());
    EXPECT_EQ(UIKit::kTextAutocorrectionTypeNo, field.AutocorrectionType()); // not "yes" (2)
    EXPECT_EQ(UIKit::kKeyboardAppearanceAlert, field.KeyboardAppearance());
    EXPECT_TRUE(field.SecureTextEntry());
    EXPECT_TRUE(Contains(MainView().Subviews(), &Keyboard().GetToolbar()));
    // The text view belongs to multiline input and must stay out of the view tree here.
    EXPECT_FALSE(Contains(MainView().Subviews(), &Keyboard().GetTextView()));
    EXPECT_FALSE(Keyboard().GetToolbar().Hidden());
    EXPECT_EQ(3u, Keyboard().GetToolbar().Items().size());
    EXPECT_TRUE(KeyboardIsActive());
    // The toolbar's touches are not the game's.
    const auto& calls = PlayerStandInCalls();
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "SetViewTouchProcessing 0"));
}

// Multiline input places the text view on the main view itself, and its toolbar has two items
// where the one-line toolbar has three.
TEST_F(KeyboardTest, MultilineInputUsesTheTextViewWithTwoToolbarItems)
{
    KeyboardShow(0, false, true, false, false, nullptr, "");
    Settle();
    UIKit::TextView& view = Keyboard().GetTextView();
    EXPECT_TRUE(view.IsFirstResponder());
    EXPECT_EQ("", view.Text()); // null text: empty
    EXPECT_EQ(UIKit::kTextAutocorrectionTypeDefault, view.AutocorrectionType());
    EXPECT_TRUE(Contains(MainView().Subviews(), &view));
    EXPECT_FALSE(view.Hidden());
    EXPECT_EQ(2u, Keyboard().GetToolbar().Items().size());
    // The line break has to survive both setting and reading the text.
    KeyboardSetText("two\nlines");
    EXPECT_EQ("two\nlines", KeyboardGetText());
}

// One way of ending an input, with the text and the canceled answer it should leave.
struct EndingCase
{
    const char* name;
    std::function<void(KeyboardDelegate&)> end;
    const char* text;
    bool canceled;
};

// Typing turns "hi" into "hi there". Cancel brings back the text the input was opened with, while
// the other three endings keep what was typed.
TEST_F(KeyboardTest, DoneReturnAndCancelEndTheInput)
{
    const EndingCase cases[] = {
        {"Done", [](KeyboardDelegate& k) { k.GetToolbar().TapItem(UIKit::BarButtonSystemItem::kDone); }, "hi there",
         false},
        {"Return", [](KeyboardDelegate& k) { EXPECT_TRUE(k.GetTextField().PressReturn()); }, "hi there", false},
        {"Cancel", [](KeyboardDelegate& k) { k.GetToolbar().TapItem(UIKit::BarButtonSystemItem::kCancel); }, "hi",
         true},
        {"engine hide", [](KeyboardDelegate&) { KeyboardHide(); }, "hi there", false},
    };
    // The same delegate serves all cases, so each ending must also leave it ready to be shown
    // again.
    for (const EndingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShowOneLine("hi");
        Keyboard().GetTextField().Type(" there");
        c.end(Keyboard());
        EXPECT_TRUE(KeyboardIsDone());
        EXPECT_EQ(c.canceled, KeyboardWasCanceled());
        EXPECT_FALSE(KeyboardIsActive());
        EXPECT_EQ(c.text, KeyboardGetText());
        EXPECT_FALSE(UIKit::SystemKeyboard::Shared().IsShown());
        EXPECT_EQ(nullptr, Keyboard().GetToolbar().Superview());
        // With nothing on screen, the covered area has to be an empty rectangle.
        EXPECT_EQ(Rect{}, Keyboard().queryArea());
    }
}

TEST_F(KeyboardTest, KeyboardTypesOutsideZeroToSevenOpenTypeZero)
{
    const struct
    {
        int asked;
        int opened;
    } cases[] = {{8, 0}, {-1, 0}, {INT_MIN, 0}, {1000, 0}, {7, 7}, {4, 4}, {0, 0}};
    for (const auto& c : cases)
    {
        // The type is applied by the call itself, so no settling is needed before reading it. From
        // the second case on, the call also meets an input that is still active.
        KeyboardShow(c.asked, false, false, false, false, "", "");
        EXPECT_EQ(c.opened, Keyboard().GetTextField().KeyboardType()) << c.asked;
        EXPECT_EQ(c.opened, Keyboard().KeyboardType()) << c.asked;
    }
}

// Types 4, 5 and 6 keep their toolbar and field visible even when hiding was asked for; the other
// types in range honour the request.
TEST_F(KeyboardTest, HiddenInputAskedBeforeShowingIsAppliedWhenShownButThePadsKeepTheirInput)
{
    const struct
    {
        int type;
        bool hidden;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {5, false}, {6, false}, {7, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Each case starts without a delegate, so the request to hide comes before there is one.
        // It has to be remembered outside the instance and picked up when the keyboard is shown.
        KeyboardDelegate::DestroyInstanceForTesting();
        UIKit::SystemKeyboard::Shared().Reset();
        KeyboardSetInputHidden(true);
        ShowOneLine("x", c.type);
        EXPECT_EQ(c.hidden, Keyboard().InputHidden());
        EXPECT_EQ(c.hidden, Keyboard().GetToolbar().Hidden());
        EXPECT_EQ(c.hidden, Keyboard().GetTextField().Hidden());
        // With the toolbar hidden its Done button cannot be tapped, so the return key takes over
        // that label.
        EXPECT_EQ(c.hidden ? UIKit::kReturnKeyDone : UIKit::kReturnKeyDefault, Keyboard().GetTextField().ReturnKeyType());
    }
}

TEST_F(KeyboardTest, HiddenInputAskedWhileActiveAppliesAtOnce)
{
    ShowOneLine("x");
    ASSERT_FALSE(Keyboard().GetToolbar().Hidden());
    // No settling follows, so the toolbar must change within the call, in both directions.
    KeyboardSetInputHidden(true);
    EXPECT_TRUE(Keyboard().GetToolbar().Hidden());
    KeyboardSetInputHidden(false);
    EXPECT_FALSE(Keyboard().GetToolbar().Hidden());
}

TEST_F(KeyboardTest, OneLineLayoutSitsOnTheKeyboardBelowTheStatusBar)
{
    // The fraction is dropped before the layout: 20.7 counts as 20. Used as it is, it would put
    // the toolbar at 195.3 and not at 196.
    UIKit::SystemKeyboard::Shared().SetStatusBarHeight(20.7f);
    ShowOneLine("x");
    // Keyboard (0, 264, 320, 216): the toolbar's 48 points above it, less the status bar's 20.
    EXPECT_EQ(MakeRect(0, 196, 320, 48), Keyboard().GetToolbar().Frame());
    EXPECT_EQ(MakeRect(0, 0, 166, 30), Keyboard().GetTextField().Frame());
    // Runs from the toolbar's top at 196 to the keyboard's bottom at 264 + 216 = 480, hence 284
    // high. It also takes in the gap the status bar height leaves between the two.
    EXPECT_EQ(MakeRect(0, 196, 320, 284), Keyboard().queryArea()); // keyboard and toolbar
    KeyboardSetInputHidden(true);
    EXPECT_EQ(MakeRect(0, 264, 320, 216), Keyboard().queryArea()); // the keyboard alone
}

// The height depends on the screen density derived from the machine name; an unknown machine gets
// the 100 points of the lower densities.
TEST_F(KeyboardTest, MultilineTextViewIs75PointsHighAbove300DotsPerInchElse100)
{
    const struct
    {
        const char* machine;
        float height;
    } cases[] = {{"iPhone7,1", 75.0f}, {"iPhone5,1", 75.0f}, {"iPad2,1", 100.0f}, {"Unknown1,1", 100.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.machine);
        // A static can be read by a lambda without captures, and the lambda returns whatever the
        // current pass stored in it.
        static const char* s_Machine;
        s_Machine = c.machine;
        ShellEntries entries;
        entries.machineIdentifier = [] { return s_Machine; };
        SetShellEntries(entries);
        // The machine name is cached, so without this reset every pass would see the first
        // machine.
        ResetShellServiceCaches();
        KeyboardShow(0, false, true, false, false, "", "");
        Settle();
        // No status bar height is set here, so the toolbar lies directly on the keyboard: 264 - 48
        // = 216. The text view ends where the toolbar begins, which puts its top at 141 or 116.
        EXPECT_EQ(MakeRect(0, 216, 320, 48), Keyboard().GetToolbar().Frame());
        EXPECT_EQ(MakeRect(0, 216 - c.height, 320, c.height), Keyboard().GetTextView().Frame());
        KeyboardHide();
    }
}

TEST_F(KeyboardTest, AFrameChangeBelowTheViewHidesTheToolbarAndDeactivatesOnceNotEditing)
{
    ShowOneLine("x");
    // The main view is 480 points high, so a keyboard starting at 480 is entirely below it.
    UIKit::SystemKeyboard::Shared().ChangeFrame(MakeRect(0, 480, 320, 216));
    EXPECT_TRUE(Keyboard().GetToolbar().Hidden());
    EXPECT_TRUE(KeyboardIsActive()); // the field still edits

    // Losing the focus is only noticed at the next frame change, so another change below the view
    // follows.
    Keyboard().GetTextField().ResignFirstResponder();
    UIKit::SystemKeyboard::Shared().ChangeFrame(MakeRect(0, 500, 320, 216));
    EXPECT_FALSE(KeyboardIsActive());
    // Sliding out of view makes the keyboard inactive but does not finish the input, so done stays
    // false.
    EXPECT_FALSE(KeyboardIsDone());

    // Back above the bottom: laid out again.
    UIKit::SystemKeyboard::Shared().ChangeFrame(MakeRect(0, 200, 320, 280));
    EXPECT_TRUE(KeyboardIsActive());
    // The toolbar follows the new keyboard top: 200 - 48 = 152.
    EXPECT_EQ(MakeRect(0, 152, 320, 48), Keyboard().GetToolbar().Frame());
}

// Switches from the one-line field to the text view. The old field has lost the focus as soon as
// the call returns, and done is already false again because it now speaks for the new input.
TEST_F(KeyboardTest, ShowWhileActiveEndsTheCurrentInputFirst)
{
    ShowOneLine("first");
    KeyboardShow(0, false, true, false, false, "second", "");
    EXPECT_FALSE(Keyboard().GetTextField().IsFirstResponder());
    EXPECT_FALSE(KeyboardIsDone());
    Settle();
    EXPECT_TRUE(Keyboard().GetTextView().IsFirstResponder());
    EXPECT_EQ("second", KeyboardGetText());
    EXPECT_TRUE(KeyboardIsActive());
}

// The hide falls between the show and the moment the input would take the focus. It has to cancel
// that pending step, or the keyboard would come up after the game had closed it.
TEST_F(KeyboardTest, AHideBeforeTheInputCameUpKeepsItDown)
{
    KeyboardShow(0, false, false, false, false, "x", "");
    KeyboardHide();
    Settle();
    EXPECT_FALSE(Keyboard().GetTextField().IsFirstResponder());
    EXPECT_FALSE(UIKit::SystemKeyboard::Shared().IsShown());
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_TRUE(KeyboardIsDone());
}

// The new text replaces the old one and is not inserted into it, whatever system version the shell
// reports.
TEST_F(KeyboardTest, SetTextReplacesTheInputTextOnEverySystemVersion)
{
    for (const char* version : {"7.1", "8.1", "6.0"})
    {
        SCOPED_TRACE(version);
        static const char* s_Version;
        s_Version = version;
        ShellEntries entries;
        entries.systemVersion = [] { return s_Version; };
        SetShellEntries(entries);
        // The version is cached as well and has to be read anew in each pass.
        ResetShellServiceCaches();
        ShowOneLine("old text");
        KeyboardSetText("new");
        EXPECT_EQ("new", Keyboard().GetTextField().Text());
        EXPECT_EQ("new", KeyboardGetText());
    }
}

// Starting hides the toolbar and the input for the rotation. Finishing brings the keyboard up
// again, but only after settling, with the same input focused.
TEST_F(KeyboardTest, ReorientationHidesTheInputAndLaysTheKeyboardOutAgain)
{
    KeyboardShow(0, false, true, false, false, "x", "");
    Settle();
    KeyboardDelegate::StartReorientation();
    EXPECT_TRUE(Keyboard().GetToolbar().Hidden());
    EXPECT_TRUE(Keyboard().GetTextView().Hidden());
    KeyboardDelegate::FinishReorientation();
    Settle();
    EXPECT_TRUE(Keyboard().GetTextView().IsFirstResponder());
    EXPECT_TRUE(UIKit::SystemKeyboard::Shared().IsShown());
    EXPECT_FALSE(Keyboard().GetToolbar().Hidden());
    EXPECT_FALSE(Keyboard().GetTextView().Hidden());
    EXPECT_TRUE(KeyboardIsActive());
}

// Without a keyboard both halves must do nothing, and above all not create a delegate.
TEST_F(KeyboardTest, ReorientationWithoutAnActiveKeyboardDoesNothing)
{
    KeyboardDelegate::StartReorientation();
    KeyboardDelegate::FinishReorientation();
    EXPECT_EQ(nullptr, KeyboardDelegate::ExistingInstance());
}

// The single instance is guarded twice: Initialize refuses a second call, and the constructor
// refuses a second object made directly. Each has its own message.
TEST_F(KeyboardTest, ASecondDelegateIsAnAssertionFailure)
{
    KeyboardDelegate::Initialize();
    try
    {
        KeyboardDelegate::Initialize();
        // Reached only if nothing was thrown, so a missing assertion fails the test and does not
        // pass unnoticed.
        ADD_FAILURE() << "no assertion";
    }
    catch (const Foundation::Exception& e)
    {
        EXPECT_EQ("[KeyboardDelegate Initialize] called after creating keyboard", e.Reason());
    }
    try
    {
        // The instance from the first Initialize still exists, which is what makes this
        // constructor throw.
        KeyboardDelegate second;
        ADD_FAILURE() << "no assertion";
    }
    catch (const Foundation::Exception& e)
    {
        EXPECT_EQ("You can have only one instance of KeyboardDelegate", e.Reason());
    }
}

/*
 * Drives the native functions behind the script keyboard object and compares what they report with
 * the one keyboard the shell owns. A test builds a managed object whose pointer field leads to a
 * native record of the requested options, lets the opening finish with Settle, then reads state
 * through the natives or straight from the shell's text field. Text and visibility belong to that
 * shared keyboard and not to the record, so several objects see the same state, and freeing a
 * record leaves the keyboard open.
 */
#include "Runtime/IosPlayerGlue/TouchScreenKeyboard.h"

#include "Platform/UIKit/Toolbar.h"
#include "Runtime/IosPlayerGlue/tests/KeyboardTestSupport.h"
#include "Runtime/IosPlayerGlue/tests/TouchScreenKeyboardTestSupport.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Arguments = TouchScreenKeyboard_InternalConstructorHelperArguments;

std::string TextOf(ScriptingStringPtr s)
{
    return ScriptingStringToCpp(s);
}
} // namespace

TEST_F(KeyboardTest, ConstructorHelperRecordsTheRequestAndOpensTheKeyboard)
{
    // The words are, in order, keyboard type, autocorrection, multiline, secure and alert, so 5,
    // 0, 1 and 2 must come out as true, false, true and true.
    ScriptingObjectPtr o = NewManagedKeyboard(Arguments{7, 5, 0, 1, 2}, "start", "hint");
    const NativeTouchScreenKeyboard* native = GetNativeTouchScreenKeyboard(o);
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(native, KeyboardPointerFieldOf(o));
    EXPECT_EQ(7, native->keyboardType);
    EXPECT_EQ("hint", native->placeholder);
    EXPECT_TRUE(native->autocorrection); // any non-zero word is true
    EXPECT_FALSE(native->multiline);
    EXPECT_TRUE(native->secure);
    EXPECT_TRUE(native->alert);

    Settle();
    EXPECT_TRUE(TouchScreenKeyboard_get_active(o));
    EXPECT_FALSE(TouchScreenKeyboard_get_done(o));
    EXPECT_EQ("start", TextOf(TouchScreenKeyboard_get_text(o)));
    EXPECT_EQ("hint", Keyboard().GetTextField().Placeholder());
    EXPECT_EQ(7, Keyboard().GetTextField().KeyboardType());
    TouchScreenKeyboard_Destroy(o);
}

TEST_F(KeyboardTest, AScriptKeyboardTypeOutsideTheTableIsKeptButOpensTypeZero)
{
    // As int32_t the two values read back as 8 and -1. Type 7 still reaches the field unchanged in
    // the test above, so 8 is just past it, while -1 would slip through a signed check of the
    // upper bound alone.
    for (uint32_t type : {8u, 0xFFFFFFFFu})
    {
        ScriptingObjectPtr o = NewManagedKeyboard(Arguments{type, 0, 0, 0, 0}, nullptr, nullptr);
        EXPECT_EQ(static_cast<int32_t>(type), GetNativeTouchScreenKeyboard(o)->keyboardType);
        // No Settle comes before this read, so the constructor call itself has to configure the
        // field. The streamed type tells which round failed.
        EXPECT_EQ(0, Keyboard().GetTextField().KeyboardType()) << type;
        TouchScreenKeyboard_Destroy(o);
    }
}

TEST_F(KeyboardTest, CancelReportsDoneCancelledAndTheInitialText)
{
    ScriptingObjectPtr o = NewManagedKeyboard(Arguments{0, 0, 0, 0, 0}, "initial", "");
    Settle();
    // The typed text has to replace the initial one first, or the last check could pass without
    // cancel restoring anything.
    TouchScreenKeyboard_set_text(o, ScriptingStringNew("typed"));
    EXPECT_EQ("typed", TextOf(TouchScreenKeyboard_get_text(o)));
    Keyboard().GetToolbar().TapItem(UIKit::BarButtonSystemItem::kCancel);
    EXPECT_TRUE(TouchScreenKeyboard_get_done(o));
    EXPECT_TRUE(TouchScreenKeyboard_get_wasCanceled(o));
    EXPECT_FALSE(TouchScreenKeyboard_get_active(o));
    EXPECT_EQ("initial", TextOf(TouchScreenKeyboard_get_text(o)));
    TouchScreenKeyboard_Destroy(o);
}

TEST_F(KeyboardTest, DestroyFreesTheRecordButLeavesTheShellKeyboardUp)
{
    ScriptingObjectPtr o = NewManagedKeyboard(Arguments{0, 0, 0, 0, 0}, "x", "");
    Settle();
    TouchScreenKeyboard_Destroy(o);
    TouchScreenKeyboard_Destroy(o); // nothing left to free
    // The field is cleared along with the free, which is how the second call can tell that no
    // record is left.
    EXPECT_EQ(nullptr, KeyboardPointerFieldOf(o));
    EXPECT_TRUE(KeyboardIsActive());

    // Without a native object the natives answer their empty results and reach no keyboard.
    ScriptingStringPtr text = TouchScreenKeyboard_get_text(o);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("", TextOf(text));
    EXPECT_FALSE(TouchScreenKeyboard_get_active(o));
    EXPECT_FALSE(TouchScreenKeyboard_get_done(o));
    EXPECT_FALSE(TouchScreenKeyboard_get_wasCanceled(o));
    // Either setter would show on the shared keyboard if it got through, so the checks after them
    // read that keyboard directly and not through the object.
    TouchScreenKeyboard_set_text(o, ScriptingStringNew("ignored"));
    TouchScreenKeyboard_set_active(o, false);
    EXPECT_EQ("x", KeyboardGetText());
    EXPECT_TRUE(KeyboardIsActive());
    EXPECT_EQ("", TextOf(TouchScreenKeyboard_get_text(nullptr)));
}

TEST_F(KeyboardTest, SetActiveHidesAndReopensWithTheStoredOptionsAndNoInitialText)
{
    ScriptingObjectPtr o = NewManagedKeyboard(Arguments{3, 1, 0, 0, 1}, "first", "where");
    Settle();
    TouchScreenKeyboard_set_active(o, false);
    EXPECT_TRUE(TouchScreenKeyboard_get_done(o));
    EXPECT_FALSE(TouchScreenKeyboard_get_active(o));

    // Overwriting the field's placeholder makes sure that "where" is written again from the record
    // on reopening and has not simply survived from the first opening.
    Keyboard().GetTextField().SetPlaceholder("changed elsewhere");
    TouchScreenKeyboard_set_active(o, true);
    Settle();
    EXPECT_TRUE(TouchScreenKeyboard_get_active(o));
    EXPECT_FALSE(TouchScreenKeyboard_get_done(o));
    EXPECT_EQ("where", Keyboard().GetTextField().Placeholder());
    EXPECT_EQ(3, Keyboard().GetTextField().KeyboardType());
    EXPECT_EQ(UIKit::kKeyboardAppearanceAlert, Keyboard().GetTextField().KeyboardAppearance());
    // The initial text is not brought back: the reopened field is empty and does not show "first"
    // again.
    EXPECT_EQ("", TextOf(TouchScreenKeyboard_get_text(o)));
    TouchScreenKeyboard_Destroy(o);
}

TEST_F(KeyboardTest, SetHideInputNeedsNoKeyboardObject)
{
    TouchScreenKeyboard_set_hideInput(true);
    // Setting the flag must not create the delegate; the keyboard created afterwards has to pick
    // the value up.
    EXPECT_EQ(nullptr, KeyboardDelegate::ExistingInstance());
    ScriptingObjectPtr o = NewManagedKeyboard(Arguments{0, 0, 0, 0, 0}, "", "");
    Settle();
    EXPECT_TRUE(Keyboard().InputHidden());
    TouchScreenKeyboard_Destroy(o);
}

TEST_F(KeyboardTest, SeveralKeyboardsDriveTheOneShellKeyboardAndTheLastRequestWins)
{
    ScriptingObjectPtr a = NewManagedKeyboard(Arguments{0, 0, 0, 0, 0}, "a", "");
    ScriptingObjectPtr b = NewManagedKeyboard(Arguments{0, 0, 1, 0, 0}, "b", "");
    Settle();
    // Object a reads "b" because the text comes from the shared keyboard, which the second request
    // took over. Multiline likewise follows b's arguments, where the third word is 1.
    EXPECT_EQ("b", TextOf(TouchScreenKeyboard_get_text(a)));
    EXPECT_TRUE(Keyboard().Multiline());
    TouchScreenKeyboard_Destroy(a);
    TouchScreenKeyboard_Destroy(b);
}

TEST_F(KeyboardTest, HideTouchScreenKeyboardClosesTheKeyboard)
{
    HideTouchScreenKeyboard(); // without a keyboard: nothing
    // The hide call must not create a delegate just to close it.
    EXPECT_EQ(nullptr, KeyboardDelegate::ExistingInstance());
    ScriptingObjectPtr o = NewManagedKeyboard(Arguments{0, 0, 0, 0, 0}, "", "");
    Settle();
    HideTouchScreenKeyboard();
    EXPECT_TRUE(TouchScreenKeyboard_get_done(o));
    EXPECT_FALSE(TouchScreenKeyboard_get_active(o));
    TouchScreenKeyboard_Destroy(o);
}

TEST(TouchScreenKeyboardCallsTest, TheNineCallsAreRegisteredWithTheirSignatures)
{
    RegisterTouchScreenKeyboardInternalCalls();
    const char* prefix = "OrvexEngine.TouchScreenKeyboard::";
    const auto name = [prefix](const char* method) { return std::string(prefix) + method; };
    // This call is looked up by its full signature, the others by name alone. The extra
    // parentheses keep the commas in the template arguments from being read as separators between
    // macro arguments.
    EXPECT_EQ(&TouchScreenKeyboard_InternalConstructorHelper,
              (ResolveInternalCall<void(ScriptingObjectPtr, Arguments*, ScriptingStringPtr, ScriptingStringPtr)>(
                  "OrvexEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(OrvexEngine."
                  "TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)")));
    EXPECT_EQ(&TouchScreenKeyboard_Destroy, ResolveInternalCall<void(ScriptingObjectPtr)>(name("Destroy").c_str()));
    EXPECT_EQ(&TouchScreenKeyboard_get_text,
              ResolveInternalCall<ScriptingStringPtr(ScriptingObjectPtr)>(name("get_text").c_str()));
    EXPECT_EQ(&TouchScreenKeyboard_set_text,
              (ResolveInternalCall<void(ScriptingObjectPtr, ScriptingStringPtr)>(name("set_text").c_str())));
    EXPECT_EQ(&TouchScreenKeyboard_set_hideInput, ResolveInternalCall<void(bool)>(name("set_hideInput").c_str()));
    EXPECT_EQ(&TouchScreenKeyboard_get_active, ResolveInternalCall<bool(ScriptingObjectPtr)>(name("get_active").c_str()));
    EXPECT_EQ(&TouchScreenKeyboard_set_active,
              (ResolveInternalCall<void(ScriptingObjectPtr, bool)>(name("set_active").c_str())));
    EXPECT_EQ(&TouchScreenKeyboard_get_done, ResolveInternalCall<bool(ScriptingObjectPtr)>(name("get_done").c_str()));
    EXPECT_EQ(&TouchScreenKeyboard_get_wasCanceled,
              ResolveInternalCall<bool(ScriptingObjectPtr)>(name("get_wasCanceled").c_str()));
}

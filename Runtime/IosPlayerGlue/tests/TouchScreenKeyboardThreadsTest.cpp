#include "Runtime/IosPlayerGlue/TouchScreenKeyboard.h"

#include "Runtime/IosPlayerGlue/tests/KeyboardTestSupport.h"
#include "Runtime/IosPlayerGlue/tests/TouchScreenKeyboardTestSupport.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

// The managed finalizer calls Destroy on the collector's thread: the record is freed there, and the
// shell's keyboard, which belongs to the main thread, is left alone.
TEST_F(KeyboardTest, DestroyOnTheFinalizerThreadFreesOnlyTheRecord)
{
    ScriptingObjectPtr o = NewManagedKeyboard(TouchScreenKeyboard_InternalConstructorHelperArguments{0, 0, 0, 0, 0},
                                              "kept", "placeholder");
    Settle();
    ASSERT_TRUE(KeyboardIsActive());

    std::thread finalizer(
        [o]
        {
            ScriptingThreadPtr attached = ScriptingThreadAttach();
            TouchScreenKeyboard_Destroy(o);
            TouchScreenKeyboard_Destroy(o);
            ScriptingThreadDetach(attached);
        });
    finalizer.join();

    EXPECT_EQ(nullptr, KeyboardPointerFieldOf(o));
    EXPECT_TRUE(KeyboardIsActive());
    EXPECT_EQ("kept", KeyboardGetText());
}

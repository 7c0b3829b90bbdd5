#include "Runtime/IosPlayerGlue/EngineLayerHelpers.h"

#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

TEST(ScriptingThreadAttachScopeTest, DoesNothingOnTheMainThread)
{
    ScriptingThreadPtr before = ScriptingThreadCurrent();
    {
        ScriptingThreadAttachScope scope(ScriptingGetRootDomain());
        EXPECT_EQ(before, ScriptingThreadCurrent());
    }
    EXPECT_EQ(before, ScriptingThreadCurrent());
}

TEST(ScriptingThreadAttachScopeTest, AttachesAPlatformThreadForTheScope)
{
    bool attachedBefore = true;
    bool attachedInside = false;
    bool attachedAfter = true;
    std::string madeInside;
    std::thread platform(
        [&]
        {
            attachedBefore = ScriptingThreadCurrent() != nullptr;
            {
                ScriptingThreadAttachScope scope(ScriptingGetRootDomain());
                attachedInside = ScriptingThreadCurrent() != nullptr;
                ScriptingArrayPtr array = StringVectorToScriptingArray({"from", "a platform thread"});
                madeInside = ScriptingStringToCpp(static_cast<ScriptingStringPtr>(ScriptingArrayGetElement(array, 1)));
            }
            attachedAfter = ScriptingThreadCurrent() != nullptr;
        });
    platform.join();
    EXPECT_FALSE(attachedBefore);
    EXPECT_TRUE(attachedInside);
    EXPECT_EQ("a platform thread", madeInside);
    EXPECT_FALSE(attachedAfter);
}

TEST(ScriptingThreadAttachScopeTest, LeavesAThreadItsOwnerAttachedAttached)
{
    bool sameInside = false;
    bool stillAttached = false;
    std::thread worker(
        [&]
        {
            ScriptingThreadPtr own = ScriptingThreadAttach();
            {
                ScriptingThreadAttachScope scope(ScriptingGetRootDomain());
                sameInside = ScriptingThreadCurrent() == own;
            }
            stillAttached = ScriptingThreadCurrent() == own;
            ScriptingThreadDetach(own);
        });
    worker.join();
    EXPECT_TRUE(sameInside);
    EXPECT_TRUE(stillAttached);
}

/*
 * Drives the native plugin registry through its free functions and reads the records back by
 * index. The fixture creates the registry before a test body and destroys it afterwards, so a body
 * starts with no records and ends with no registry. Registering appends, and the position in that
 * order is the index the getters take.
 */
#include "Runtime/PlayerAndLoading/NativePlugins.h"

#include "Runtime/PlatformServices/StaticInitializers.h"

#include <gtest/gtest.h>

namespace
{
// Made-up addresses: nothing dereferences them, since the checks compare just the array's own
// address.
AudioEffectDefinition* s_Definitions[2] = {reinterpret_cast<AudioEffectDefinition*>(0x10),
                                            reinterpret_cast<AudioEffectDefinition*>(0x20)};

int32_t TwoDefinitions(AudioEffectDefinition*** slot)
{
    *slot = s_Definitions;
    return 2;
}

class NativePluginsTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateNativePluginRegistry(); }
    void TearDown() override { DestroyNativePluginRegistry(); }
};

TEST_F(NativePluginsTest, OnePairAtOrderZeroCreatesAndDestroysTheList)
{
    EXPECT_TRUE(IsStaticInitializerRegistered(&CreateNativePluginRegistry, &DestroyNativePluginRegistry));
    for (int i = 0; i < GetStaticInitializerCount(); ++i)
    {
        if (GetStaticInitializerEntry(i).init == &CreateNativePluginRegistry)
        {
            EXPECT_EQ(GetStaticInitializerEntry(i).order, 0);
        }
    }
    // TearDown destroys once more after the body, so destroying an absent registry has to stay
    // harmless.
    DestroyNativePluginRegistry();
    EXPECT_FALSE(NativePluginRegistryExists());
    DestroyNativePluginRegistry(); // absent: nothing
    EXPECT_EQ(GetNativePluginCount(), 0u);
    EXPECT_FALSE(RegisterNativePlugin(NativePluginRecord{}));
}

TEST_F(NativePluginsTest, EffectDefinitionsByIndex)
{
    AudioEffectDefinition** slot = nullptr;
    EXPECT_EQ(GetNativePluginCount(), 0u);
    EXPECT_EQ(GetNativePluginEffectDefinitions(0, &slot), 0);

    NativePluginRecord withDefinitions;
    withDefinitions.effectDefinitions = &TwoDefinitions;
    ASSERT_TRUE(RegisterNativePlugin(NativePluginRecord{})); // no effect function
    ASSERT_TRUE(RegisterNativePlugin(withDefinitions));
    ASSERT_EQ(GetNativePluginCount(), 2u);

    struct Row
    {
        uint32_t index;
        int32_t count;
        bool slotSet;
    };
    // Record 0 has no effect function and gives 0, record 1 gives 2, and indices 2 and 1000 lie
    // past the end.
    for (const Row& row : {Row{0, 0, false}, Row{1, 2, true}, Row{2, 0, false}, Row{1000, 0, false}})
    {
        // Neither null nor a real array, so a getter that cleared the slot while returning 0 would
        // be noticed.
        AudioEffectDefinition** sentinel = reinterpret_cast<AudioEffectDefinition**>(0x1);
        slot = sentinel;
        EXPECT_EQ(GetNativePluginEffectDefinitions(row.index, &slot), row.count) << row.index;
        EXPECT_EQ(slot, row.slotSet ? s_Definitions : sentinel) << row.index;
    }
    // Registration order is index order.
    EXPECT_EQ(GetNativePluginRecord(1)->effectDefinitions, &TwoDefinitions);
    EXPECT_EQ(GetNativePluginRecord(2), nullptr);
}
} // namespace
